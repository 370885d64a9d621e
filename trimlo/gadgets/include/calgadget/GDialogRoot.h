// The root of a program that shows in-window dialogs (CGDialog): it keeps
// the dialog currently shown, which alone takes the mouse while it is open.
#pragma once

#include "gadget/GRoot.h"

class CGDialog;

class CGDialogRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    using CGRoot::CGRoot;

    CGDialog* GetOpenDialog() const { return m_openDialog; }
    void SetOpenDialog(CGDialog* dialog) { m_openDialog = dialog; }

protected:
    CGDialog* m_openDialog = nullptr;
};
