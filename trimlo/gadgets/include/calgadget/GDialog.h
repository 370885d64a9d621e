// In-window dialogs drawn inside the root: CGDialog is a framed group that
// registers itself with its CGDialogRoot while shown; CGMessageBox shows a
// wrapped, centred text; CGProgressBox adds a progress bar under the text.
// A box is built hidden; CreateContents makes its children once.
#pragma once

#include "gadget/GGroup.h"

class CGDialog : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGDialog(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
             int frameWidth, int backgroundFlag, COLORREF backgroundColour);
    ~CGDialog() override;

    void Draw(CDC* dc) override;
    // Arranges the children whether or not the dialog is shown.
    void ArrangeTree() override;

    // Shown: the root's open dialog, drawn and put on the screen at once.
    // Hidden: the root is repainted under it and no longer has it open.
    virtual void Show(BOOL show);
    // Centres the dialog in a drawn parent.
    virtual void CenterInParent();
};

class CGMessageBox : public CGDialog {
    GADGET_DECLARE_CLASS()

public:
    using CGDialog::CGDialog;

    void ArrangeChildren() override;
    void SetText(const char* text) override;
    void SetTextFromResource(UINT stringId) override;
    // Makes the text label and arranges the tree.
    virtual void CreateContents();
};

class CGProgressBox : public CGMessageBox {
    GADGET_DECLARE_CLASS()

public:
    using CGMessageBox::CGMessageBox;

    void ArrangeChildren() override;
    // The bar's percentage (limited to 0..100).
    void SetIntValue(int percent) override;
    // Makes the text label and a bar at 0 %, and arranges the tree.
    void CreateContents() override;
};
