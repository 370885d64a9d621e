// The demos' main window: a gadget root draws its client area and takes its
// input (paint, size, mouse, wheel, keys, timers, lost capture, the end of
// an edit); closing the window ends the message loop.
#pragma once

#include "gadget/GRoot.h"
#include "gadget/GRootHost.h"
#include "platform/Messages.h"
#include "platform/Window.h"

class CDemoRootWindow : public CGRootHost<CWnd> {
public:
    CGRoot* m_root = nullptr;

protected:
    CGRoot* HostedRoot() const override { return m_root; }
    void OnPaint() override {
        if (m_root)
            m_root->OnPaint();
        else
            CWnd::OnPaint();
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override {
        if (m_root) m_root->OnSize(type, cx, cy);
        Invalidate(FALSE);
    }
    void OnKeyDown(UINT k, UINT r, UINT f) override {
        if (m_root) m_root->OnKeyDown(k, r, f);
    }
    void OnDestroy() override { PostQuitMessage(0); }
};
