// "General Display Settings": a dialog without controls whose client area
// is the display groups' gadget tree. The tree comes from the root
// master's stock (or is built) and goes back to it with the dialog; the
// document is changed only by Store after OK.
#pragma once

#include "GDetailRoot.h"
#include "GadgetRootDialog.h"

class CGKQDocument;

class CDisplaySettingsDialog : public CGadgetRootDialog {
public:
    explicit CDisplaySettingsDialog(CWnd* parent = nullptr);
    ~CDisplaySettingsDialog() override;

    void Load(CGKQDocument* document);
    void Store(CGKQDocument* document);
    CGDetailRoot* GetRoot() const { return m_root; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    CGRoot* HostedRoot() const override { return m_root; }
    BOOL OnInitDialog() override;
    // Enter does not end the dialog: its OK is the gadget button, and Enter
    // belongs to the cell being edited.
    void OnOK() override {}
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CGDetailRoot* m_root = nullptr;
};
