// The calibrator's view: the window of the gadget root and all its screens,
// built when the view is first shown. Paint, mouse, size, timer and
// edit-end messages go to the root; the background is never erased (the
// root paints every pixel). Timer 1025 keeps the connection alive.
#pragma once

#include "platform/View.h"

class CGCalibRoot;
class CKQCalibDoc;

// The keep-alive period of the connection.
constexpr UINT kKeepAlivePeriod = 30000;

class CKQCalibView : public CView {
    DECLARE_DYNCREATE(CKQCalibView)
public:
    CKQCalibView();
    ~CKQCalibView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    CGCalibRoot* GetRoot() const { return m_root; }
    CKQCalibDoc* GetCalibDoc() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnCaptureChanged(CWnd* other) override;
    void OnDestroy() override;

private:
    CGCalibRoot* m_root = nullptr;
};
