#include "addrelapp/MainFrm.h"

#include "addrelapp/AddrelAppResource.h"

#include "platform/Resources.h"

#include <iterator>

namespace {
constexpr UINT kStatusBarId = 59393;
const UINT kIndicators[] = {ID_SEPARATOR};
} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    m_strTitle = CString(kq::LoadStringText(IDS_APP_TITLE));
    cs.lpszName = m_strTitle;
    // The window keeps the root's size: no sizing border, no maximize box,
    // and no document name in the title.
    cs.style &= ~(WS_MAXIMIZEBOX | WS_THICKFRAME | FWS_ADDTOTITLE);
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kStatusBarId) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    return 0;
}
