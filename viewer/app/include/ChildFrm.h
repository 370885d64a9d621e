// The MDI child frame of every viewer template. Its title is set by the
// data document's windows, so the frame adds none of its own.
#pragma once

#include "platform/Frame.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Keeps the title the window was given.
    void OnUpdateFrameTitle(BOOL addToTitle) override;
};
