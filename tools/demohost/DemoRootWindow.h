// The demos' main window: a gadget root draws its client area and takes its
// input (paint, size, mouse, wheel, keys, timers, lost capture, the end of
// an edit); closing the window ends the message loop.
#pragma once

#include "gadget/GRoot.h"
#include "platform/Messages.h"
#include "platform/Window.h"

class CDemoRootWindow : public CWnd {
public:
    CGRoot* m_root = nullptr;

protected:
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
    void OnLButtonDown(UINT f, CPoint p) override {
        if (m_root) m_root->OnLButtonDown(f, p.x, p.y);
    }
    void OnLButtonUp(UINT f, CPoint p) override {
        if (m_root) m_root->OnLButtonUp(f, p.x, p.y);
    }
    void OnLButtonDblClk(UINT f, CPoint p) override {
        if (m_root) m_root->OnLButtonDblClk(f, p.x, p.y);
    }
    void OnMouseMove(UINT f, CPoint p) override {
        if (m_root) m_root->OnMouseDrag(f, p.x, p.y);
    }
    BOOL OnMouseWheel(UINT f, short delta, CPoint p) override {
        if (m_root) m_root->RequestScroll(static_cast<int>(f), delta, p.x, p.y);
        return TRUE;
    }
    void OnKeyDown(UINT k, UINT r, UINT f) override {
        if (m_root) m_root->OnKeyDown(k, r, f);
    }
    void OnTimer(UINT_PTR id) override {
        if (m_root) m_root->OnTimer(id);
    }
    void OnCaptureChanged(CWnd* other) override {
        if (m_root && other != this) m_root->OnCaptureLost();
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GADGET_EDIT_END) {
            if (m_root) m_root->FinishEdit(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    void OnDestroy() override { PostQuitMessage(0); }
};
