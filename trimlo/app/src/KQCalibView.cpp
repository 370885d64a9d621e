/*
 * Hosts the gadget root in a view window. OnInitialUpdate builds the root from the gadget document
 * and starts the keep-alive timer, OnDraw and OnSize forward to the root, and OnDestroy ends both.
 * Outside that span m_root is null.
 */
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
    // A repeated initial update keeps the root and timer already in place.
    if (m_root) return;
    CKQCalibDoc* document = GetCalibDoc();
    if (!document) return;
    m_root = BuildScreens(document->GetCalibDocument(), this);
    if (!m_root) return;
    m_root->AttachWindow(this);
    SetTimer(kKeepAliveTimer, kKeepAlivePeriod, nullptr);
}

CGRoot* CKQCalibView::HostedRoot() const {
    return m_root;
}

void CKQCalibView::OnDraw(CDC* dc) {
    if (m_root) m_root->PaintTo(dc);
}

BOOL CKQCalibView::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CKQCalibView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // Size messages can arrive while the window is being created, before the root is built.
    if (!m_root) return;
    m_root->OnSize(type, cx, cy);
    Invalidate(FALSE);
}

void CKQCalibView::OnDestroy() {
    KillTimer(kKeepAliveTimer);
    // The root draws into this window and goes with it, before the
    // document (its parent) is deleted.
    delete m_root;
    // Cleared so that the destructor does not delete the root again.
    m_root = nullptr;
    CView::OnDestroy();
}
