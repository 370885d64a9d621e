// The window form of the viewer link: the job's reports reach the viewer's
// window over the window bus, and the job-done post reaches the dialog.
#pragma once

#include "ViewerLink.h"

#include "platform/Window.h"

class CWindowViewerLink : public IViewerLink {
public:
    explicit CWindowViewerLink(CWnd* dialog) : m_dialog(dialog) {}

    bool ParentExists(HWND parent) override;
    LRESULT SendCopyData(HWND parent, DWORD dwData, const char* path) override;
    void PostJobDone() override;
    void SendChildClosed(HWND parent) override;
    // Message boxes belong to the dialog while it is shown; a silent run
    // (no messages) shows none.
    HWND Owner() override { return m_owner; }
    void SetOwner(HWND owner) { m_owner = owner; }

private:
    CWnd* m_dialog;
    HWND m_owner = 0;
};
