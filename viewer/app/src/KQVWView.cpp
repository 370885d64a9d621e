/*
 * Each view here is a thin MFC shell around a drawing root held in m_root. OnInitialUpdate has the
 * derived class build the root for the data document, the message handlers then forward painting,
 * sizing, copying and printing to it, and OnDestroy takes it away from the document and deletes
 * it. Handlers test m_root, because a view exists before its root is built, after it is deleted,
 * and when building it failed. The graph, sheet and list views differ in the root they build, in
 * how they prepare a print job and in the commands they update.
 */
#include "KQVWView.h"

#include "ControlDialog.h"
#include "GKQDocument.h"
#include "GKQGraphRoot.h"
#include "GKQWindows.h"
#include "GYAxis.h"
#include "MainFrm.h"
#include "StatisticsDialog.h"
#include "KQVWDoc.h"
#include "ViewerAppResource.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "platform/App.h"
#include "platform/CmdUI.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"

namespace {
constexpr DWORD kRootState = 3; // visible and enabled

// Before a graph prints: the settings it prints with, from the document and
// the main frame.
void PrepareGraphPrint(CGKQDocument* document, CGKQGraphRoot* root) {
    if (!document || !root) return;
    // The document's graph print settings: the range into the root, the
    // colour choice program-wide, the groups to print into the root.
    const KQPrintSettings& settings = document->m_graphPrint;
    // These values are copied into the root on each print, so a later change in the document
    // reaches the root only through another call.
    root->m_printOption = settings.range;
    SetPrintOptionFlag(settings.colour ? 1 : 0);
    CGYAxis::SetColourPrinting(settings.colour != 0);
    root->m_printGroupMode = settings.groupMode;
    // The length comes from the settings array, so m_printFlags must hold at least as many
    // entries.
    std::copy(std::begin(settings.groups), std::end(settings.groups), root->m_printFlags);
    // The Control window's panel and the Statistics window's table print
    // with the graph while those windows are shown.
    CGKQCursorRoot* control = nullptr;
    CGKQCalculateRoot* statistics = nullptr;
    // If the main window is not a CMainFrame, both tool roots stay null.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        // Both tests are needed: the flag says whether the window is on show, and the dialog
        // pointer is null when its creation failed.
        if (frame->m_controlShown && frame->GetControlDialog())
            control = frame->GetControlDialog()->GetRoot();
        if (frame->m_statisticsShown && frame->GetStatisticsDialog())
            statistics = frame->GetStatisticsDialog()->GetRoot();
    }
    // Called with nulls too, so a tool window hidden since the last print is not handed on again.
    root->SetPrintedToolRoots(control, statistics);
}
} // namespace

bool CKQVWRootView::s_previewShowing = false;

IMPLEMENT_DYNAMIC(CKQVWRootView, CView)
IMPLEMENT_DYNCREATE(CKQVWGraphView, CKQVWRootView)
IMPLEMENT_DYNCREATE(CKQVWSheetView, CKQVWRootView)
IMPLEMENT_DYNCREATE(CKQVWListView, CKQVWRootView)
IMPLEMENT_DYNCREATE(CKQVWDefaultView, CView)

BEGIN_MESSAGE_MAP(CKQVWRootView, CView)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CKQVWGraphView, CKQVWRootView)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrint)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CKQVWSheetView, CKQVWRootView)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrint)
ON_COMMAND_RANGE(ID_FORMAT_YYYYMMDD, ID_FORMAT_DATA_NO, OnFormatCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_FORMAT_YYYYMMDD, ID_FORMAT_DATA_NO, OnUpdateFormatCommand)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
END_MESSAGE_MAP()

CKQVWRootView::~CKQVWRootView() = default;

// Null when the view has no document or one of another class, so callers test the result.
CGKQDocument* CKQVWRootView::GetDataDocument() const {
    auto* doc = dynamic_cast<CKQVWDoc*>(GetDocument());
    return doc ? doc->GetDataDocument() : nullptr;
}

void CKQVWRootView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // A repeated initial update keeps the existing root; building another would leak the first and
    // leave the document with two.
    if (m_root) return;
    m_root = BuildRoot(GetDataDocument());
    if (!m_root) {
        ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
        return;
    }
    CRect client;
    GetClientRect(&client);
    // Sizes that arrived before the root existed were dropped by OnSize, so the current client
    // size is handed over once here.
    m_root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
}

void CKQVWRootView::OnDestroy() {
    if (m_root) {
        // The document stays active while another of its windows remains
        // (the Control window and the tools keep showing it); it is let go
        // with its last window.
        if (CGKQDocument* document = GetDataDocument()) {
            if (HasOtherViews())
                document->ForgetRoot(m_root);
            else
                document->Deactivate();
        }
        // The root is deleted after the document has been told of it, and m_root is cleared before
        // the base call so that later messages find no root.
        delete m_root;
        m_root = nullptr;
    }
    CView::OnDestroy();
}

// True as soon as the document lists a view other than this one. With a graph and a sheet open,
// destroying the graph finds the sheet and only forgets the graph's root; destroying the sheet
// afterwards finds nothing else and deactivates the document.
bool CKQVWRootView::HasOtherViews() const {
    CDocument* owner = GetDocument();
    if (!owner) return false;
    POSITION pos = owner->GetFirstViewPosition();
    while (pos)
        if (owner->GetNextView(pos) != this) return true;
    return false;
}

CGRoot* CKQVWRootView::HostedRoot() const {
    return m_root;
}

void CKQVWRootView::OnDraw(CDC* dc) {
    if (m_root) m_root->PaintTo(dc);
}

void CKQVWRootView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_root) m_root->OnSize(type, cx, cy);
}

void CKQVWRootView::OnEditCopy() {
    if (m_root) m_root->Copy();
}

// Losing activation tells the document nothing, so the last activated root stays current while a
// tool window has the focus.
void CKQVWRootView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    if (activate && m_root)
        if (CGKQDocument* document = GetDataDocument()) document->Activate(m_root);
    CView::OnActivateView(activate, activateView, deactiveView);
}

void CKQVWRootView::OnFilePrintPreview() {
    // A preview already showing ends before this one begins.
    kq::ClosePrintPreview();
    if (m_root) {
        // Set before the preview starts, so that work done while it starts already finds preview
        // mode on. OnEndPrintPreview undoes both steps, also when it is called directly after a
        // failed start.
        s_previewShowing = true;
        m_root->BeginPreview();
    }
    // A preview that could not start ends at once.
    if (!kq::PrintPreview(this)) OnEndPrintPreview(nullptr, nullptr, POINT{}, this);
}

void CKQVWRootView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CView* view) {
    CView::OnEndPrintPreview(dc, info, point, view);
    if (m_root) m_root->EndPreview();
    s_previewShowing = false;
}

void CKQVWRootView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
    // The root goes first because it may set the page range. If the range is then minimum 1 and
    // maximum 0, the maximum is raised to 1.
    if (m_root) m_root->BeginPrinting(dc, info);
    // A window with nothing to lay out still prints (and previews) one page.
    if (info && info->GetMaxPage() < info->GetMinPage()) info->SetMaxPage(info->GetMinPage());
}

void CKQVWRootView::OnPrint(CDC* dc, CPrintInfo* info) {
    if (m_root) m_root->Print(dc, info);
}

void CKQVWRootView::OnEndPrinting(CDC* dc, CPrintInfo* info) {
    if (m_root) m_root->EndPrinting(dc, info);
}

// ---- graph ------------------------------------------------------------------------

CGKQRoot* CKQVWGraphView::BuildRoot(CGKQDocument* document) {
    return BuildGraphWindow(document, 0, kRootState, this, 0);
}

// The update hint doubles as the root's notification code and the hint object as its data, so an
// UpdateAllViews call reaches the root as OnNotify.
void CKQVWGraphView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
    NotifyRoot(static_cast<int>(hint), hintObject);
}

void CKQVWGraphView::NotifyRoot(int code, void* data) {
    if (m_root) m_root->OnNotify(code, data);
}

BOOL CKQVWGraphView::OnPreparePrinting(CPrintInfo* info) {
    // PD_NOPAGENUMS disables the page range choice in the print dialog, so it has to be set before
    // DoPreparePrinting shows that dialog.
    if (info && info->m_pPD) info->m_pPD->m_pd.Flags |= PD_NOPAGENUMS;
    // The settings are copied before the dialog runs, so they stay in the root even if the user
    // cancels.
    if (auto* root = dynamic_cast<CGKQGraphRoot*>(m_root))
        PrepareGraphPrint(GetDataDocument(), root);
    return DoPreparePrinting(info);
}

void CKQVWGraphView::OnUpdateFilePrint(CCmdUI* cmdUI) {
    if (m_root)
        m_root->OnUpdateFilePrint(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

// ---- sheet ------------------------------------------------------------------------

CGKQRoot* CKQVWSheetView::BuildRoot(CGKQDocument* document) {
    return BuildSheetWindow(document, 0, kRootState, this, 0);
}

BOOL CKQVWSheetView::OnPreparePrinting(CPrintInfo* info) {
    // The sheet root takes over the whole preparation, including the result; a false result stops
    // the print job.
    if (auto* root = dynamic_cast<CGKQVWSheetRoot*>(m_root)) return root->PreparePrinting(info);
    return DoPreparePrinting(info);
}

void CKQVWSheetView::OnUpdateFilePrint(CCmdUI* cmdUI) {
    if (m_root)
        m_root->OnUpdateFilePrint(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

// One handler serves the whole range of format commands; the id tells the root which format was
// chosen.
void CKQVWSheetView::OnFormatCommand(UINT id) {
    if (auto* root = dynamic_cast<CGKQVWSheetRoot*>(m_root)) root->ApplyFormat(id);
}

void CKQVWSheetView::OnUpdateFormatCommand(CCmdUI* cmdUI) {
    if (auto* root = dynamic_cast<CGKQVWSheetRoot*>(m_root))
        root->UpdateFormat(cmdUI, cmdUI->m_nID);
    else
        cmdUI->Enable(FALSE);
}

void CKQVWSheetView::OnUpdateEditCopy(CCmdUI* cmdUI) {
    // Copy can be unavailable although a root exists, so the sheet root decides; without one the
    // command is greyed.
    if (auto* root = dynamic_cast<CGKQVWSheetRoot*>(m_root))
        root->OnUpdateEditCopy(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

// ---- list -------------------------------------------------------------------------

CGKQRoot* CKQVWListView::BuildRoot(CGKQDocument* document) {
    return BuildListWindow(document, 0, kRootState, this, 0);
}

BOOL CKQVWListView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

// CView leaves OnDraw pure virtual, so even a view that shows nothing has to define it.
void CKQVWDefaultView::OnDraw(CDC*) {}
