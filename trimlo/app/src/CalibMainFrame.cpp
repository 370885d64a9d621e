#include "CalibMainFrame.h"

#include "CalibDialogs.h"
#include "KQCalibDoc.h"

#include "CalibDocument.h"

#include "platform/Resources.h"
#include "platform/View.h"

namespace {
constexpr UINT kStatusBarId = 59393;
constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM;
constexpr char kBarStateSection[] = "ToolBar";
const UINT kIndicators[] = {ID_SEPARATOR};
} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    m_strTitle = CString(kq::LoadStringText(AFX_IDS_APP_TITLE));
    cs.lpszName = m_strTitle;
    // Fixed in size: the screens are drawn for one client size.
    cs.style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX | FWS_ADDTOTITLE);
    cs.cx = kCalibFrameWidth;
    cs.cy = kCalibFrameHeight;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, kStatusBarId) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    LoadBarState(kBarStateSection);
    return 0;
}

void CMainFrame::FitViewTo(int width, int height) {
    CView* view = GetActiveView();
    if (!view) return;
    CRect client;
    view->GetClientRect(&client);
    if (client.Width() == width && client.Height() == height) return;
    CRect outer;
    GetWindowRect(&outer);
    SetWindowPos(nullptr, 0, 0, outer.Width() + width - client.Width(),
                 outer.Height() + height - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CGCalibDocument* CMainFrame::CalibDocument() {
    auto* document = dynamic_cast<CKQCalibDoc*>(GetActiveDocument());
    return document ? document->GetCalibDocument() : nullptr;
}

void CMainFrame::OnClose() {
    if (CGCalibDocument* calib = CalibDocument(); calib && calib->GetPending() == 1) {
        CWriteConfirmDialog dialog(this);
        const INT_PTR answer = dialog.DoModal();
        // NO closes without writing. A write that failed keeps the window
        // and the pending values, so that the user can try again (message
        // 4701 has told why); so does a prompt that could not be shown.
        if (answer != IDOK && answer != IDCANCEL) return;
        if (answer == IDOK && !calib->WriteAndReport()) return;
    }
    SaveBarState(kBarStateSection);
    CFrameWnd::OnClose();
}
