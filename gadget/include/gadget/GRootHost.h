// A window class whose client area is a gadget root: the mouse, wheel,
// timer, lost-capture and edit-end messages go to the root that HostedRoot()
// names (none before it is built). Paint, size and the background stay with
// each host, since roots and their frames differ there.
#pragma once

#include "gadget/GRoot.h"
#include "platform/Messages.h"
#include "platform/Window.h"

template <class Base>
class CGRootHost : public Base {
protected:
    virtual CGRoot* HostedRoot() const = 0;

    void OnLButtonDown(UINT flags, CPoint p) override {
        if (CGRoot* root = HostedRoot()) root->OnLButtonDown(flags, p.x, p.y);
        Base::OnLButtonDown(flags, p);
    }
    void OnLButtonUp(UINT flags, CPoint p) override {
        if (CGRoot* root = HostedRoot()) root->OnLButtonUp(flags, p.x, p.y);
        Base::OnLButtonUp(flags, p);
    }
    void OnLButtonDblClk(UINT flags, CPoint p) override {
        if (CGRoot* root = HostedRoot()) root->OnLButtonDblClk(flags, p.x, p.y);
        Base::OnLButtonDblClk(flags, p);
    }
    void OnMouseMove(UINT flags, CPoint p) override {
        if (CGRoot* root = HostedRoot()) root->OnMouseDrag(flags, p.x, p.y);
        Base::OnMouseMove(flags, p);
    }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override {
        if (CGRoot* root = HostedRoot()) {
            root->RequestScroll(static_cast<int>(flags), delta, p.x, p.y);
            return TRUE;
        }
        return Base::OnMouseWheel(flags, delta, p);
    }
    // The root's tool tips, repeating buttons and drags run on the host's
    // timers.
    void OnTimer(UINT_PTR id) override {
        if (CGRoot* root = HostedRoot()) root->OnTimer(id);
    }
    void OnCaptureChanged(CWnd* other) override {
        if (CGRoot* root = HostedRoot(); root && other != this) root->OnCaptureLost();
        Base::OnCaptureChanged(other);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GADGET_EDIT_END) {
            if (CGRoot* root = HostedRoot()) root->FinishEdit(wParam, lParam);
            return 0;
        }
        return Base::WindowProc(msg, wParam, lParam);
    }
};
