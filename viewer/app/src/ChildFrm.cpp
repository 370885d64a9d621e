/*
 * Keeps the MDI child's title as its window text stands, so the framework adds no document name.
 */
#include "ChildFrm.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~FWS_ADDTOTITLE;
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CChildFrame::OnUpdateFrameTitle(BOOL) {
    CString title;
    GetWindowText(title);
    m_strTitle = title;
    CMDIChildWnd::OnUpdateFrameTitle(FALSE);
}
