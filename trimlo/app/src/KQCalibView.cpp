#include "KQCalibView.h"

#include "KQCalibDoc.h"

#include "CalibScreens.h"

#include "gadget/GPrimitive.h"

IMPLEMENT_DYNCREATE(CKQCalibView, CView)

CKQCalibView::CKQCalibView() = default;

CKQCalibView::~CKQCalibView() {
    delete m_root;
    m_root = nullptr;
}

CKQCalibDoc* CKQCalibView::GetCalibDoc() const {
    return dynamic_cast<CKQCalibDoc*>(GetDocument());
}

void CKQCalibView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    if (m_root) return;
    CKQCalibDoc* document = GetCalibDoc();
    if (!document) return;
    m_root = BuildScreens(document->GetCalibDocument(), this);
    if (!m_root) return;
    m_root->AttachWindow(this);
    SetTimer(kKeepAliveTimer, kKeepAlivePeriod, nullptr);
}

void CKQCalibView::OnDraw(CDC* dc) {
    if (m_root) m_root->PaintTo(dc);
}

LRESULT CKQCalibView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GADGET_EDIT_END) {
        if (m_root) m_root->FinishEdit(wParam, lParam);
        return 0;
    }
    return CView::WindowProc(msg, wParam, lParam);
}

BOOL CKQCalibView::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CKQCalibView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (!m_root) return;
    m_root->OnSize(type, cx, cy);
    Invalidate(FALSE);
}

void CKQCalibView::OnLButtonDown(UINT flags, CPoint point) {
    if (m_root) m_root->OnLButtonDown(flags, point.x, point.y);
}

void CKQCalibView::OnLButtonUp(UINT flags, CPoint point) {
    if (m_root) m_root->OnLButtonUp(flags, point.x, point.y);
}

void CKQCalibView::OnLButtonDblClk(UINT flags, CPoint point) {
    if (m_root) m_root->OnLButtonDblClk(flags, point.x, point.y);
}

void CKQCalibView::OnMouseMove(UINT flags, CPoint point) {
    if (m_root) m_root->OnMouseDrag(flags, point.x, point.y);
}

BOOL CKQCalibView::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (m_root) m_root->RequestScroll(static_cast<int>(flags), delta, point.x, point.y);
    return TRUE;
}

void CKQCalibView::OnTimer(UINT_PTR id) {
    if (m_root) m_root->OnTimer(id);
}

void CKQCalibView::OnCaptureChanged(CWnd* other) {
    if (m_root && other != this) m_root->OnCaptureLost();
}

void CKQCalibView::OnDestroy() {
    KillTimer(kKeepAliveTimer);
    // The root draws into this window and goes with it, before the
    // document (its parent) is deleted.
    delete m_root;
    m_root = nullptr;
    CView::OnDestroy();
}
