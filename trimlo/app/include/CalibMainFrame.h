// The calibrator's main window: a frame of fixed size (no sizing border, no
// maximize box) with the view and a status bar whose one pane shows the
// help text of the gadget or command under the mouse. Closing it with
// calibrated values not yet written offers to write them first.
#pragma once

#include "platform/Frame.h"
#include "platform/StatusBar.h"

class CGCalibDocument;

// The frame's outer size at creation.
constexpr int kCalibFrameWidth = 617;
constexpr int kCalibFrameHeight = 420;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Resizes the frame so that its view's client area has this size.
    void FitViewTo(int width, int height);

    CStatusBar& StatusBar() { return m_wndStatusBar; }
    // The gadget document of the frame's document; null before it exists.
    CGCalibDocument* CalibDocument();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnClose() override;

private:
    CStatusBar m_wndStatusBar;

    DECLARE_MESSAGE_MAP()
};
