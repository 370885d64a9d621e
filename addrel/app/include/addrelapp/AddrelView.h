// The address-setting program's view: hosts the window's gadget root, built
// at the first update, and hands it the mouse, size, paint, timer and
// edit-end messages. The root paints the whole client area, so the
// background is never erased.
#pragma once

#include "platform/View.h"

class CGAddrelRoot;

class CAddrelView : public CView {
    DECLARE_DYNCREATE(CAddrelView)
public:
    CAddrelView();
    ~CAddrelView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    CGAddrelRoot* GetRoot() const { return m_root; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnCaptureChanged(CWnd* other) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CGAddrelRoot* m_root = nullptr;
};
