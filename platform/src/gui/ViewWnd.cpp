// CView: a drawn child window of a frame that shows its document.
#include "FrameInternal.h"

#include "platform/App.h"
#include "platform/Document.h"
#include "platform/GdiDC.h"
#include "platform/Print.h"
#include "platform/View.h"
#include "platform/WindowDC.h"

// Runs a view from creation to deletion: it joins its document, keeps the frame's active view in
// step with focus and clicks, and handles paint, command and print requests. OnCreate takes the
// document from the creation context and the destructor leaves it again. OnWndMsg activates the
// frame and view before it dispatches a click, and commands try the view's own handlers before the
// document. PostNcDestroy deletes the object, so a view must be made with new and not be touched
// after its window is destroyed.
IMPLEMENT_DYNAMIC(CView, CObject)

BEGIN_MESSAGE_MAP(CView, CCmdTarget)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
    // The nearest frame wins, so a view in an MDI child gets the child frame and not the main one.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
    return nullptr;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // The cast is unchecked: the creation parameter of a view has to be a CCreateContext or null.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // Must happen while the window still knows its parent; otherwise the frame would keep pointing
    // to a deleted view.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->m_pViewActive == this)
        frame->m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    delete this;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
    if (activate && activateView == this) SetFocus();
}

void CView::OnPaint() {
    CPaintDC dc(this);
    // Comes before OnDraw so that the mapping or origin it sets applies to the drawing.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnSetFocus(CWnd* oldWnd) {
    CWnd::OnSetFocus(oldWnd);
    // FALSE asks for no notification, since OnActivateView would set the focus this view has just
    // received.
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this, FALSE);
}

BOOL CView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A click into the view activates its frame first.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(GetParentFrame())) {
            if (CMDIFrameWnd* main = child->GetMDIFrame(); main && main->MDIGetActive() != child)
                child->MDIActivate();
        }
        if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
    }
    if (DispatchMappedMessage(msg, wParam, lParam, result)) return TRUE;
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- printing ----------------------------------------------------------------

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    return kq::DoPreparePrinting(this, info);
}

void CView::OnFilePrint() {
    const MSG* msg = GetCurrentMessage();
    // Printing is direct for the direct-print command, and below also when the command line asked
    // for printing.
    bool direct = msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT;
    if (CWinApp* app = AfxGetApp(); app && app->m_pCmdInfo) {
        int command = app->m_pCmdInfo->m_nShellCommand;
        if (command == CCommandLineInfo::FilePrint || command == CCommandLineInfo::FilePrintTo)
            direct = true;
    }
    kq::PrintView(this, direct);
}

void CView::OnFilePrintPreview() {
    kq::PrintPreview(this);
}
