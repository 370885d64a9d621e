// The address-setting program's main frame: a window of fixed size (no
// sizing border, no maximize box) titled "Address Setting", with a status
// bar of one pane under the view.
#pragma once

#include "platform/Frame.h"
#include "platform/StatusBar.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CStatusBar& StatusBar() { return m_wndStatusBar; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;

    CStatusBar m_wndStatusBar;
};
