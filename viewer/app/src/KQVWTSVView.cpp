/*
 * Shows and prints manual-sample and report documents. The base view forwards painting, sizing,
 * keys, the wheel and printing to the root it gets from GetReportRoot, and tests it each time
 * because there is none before OnInitialUpdate builds it or after DestroyRoot. Each derived view
 * owns its root, builds it from its document and the client size, and supplies the file name for
 * the titles. Printing and preview use two flags outside the view, one on the main frame and one
 * in CKQVWRootView, which have to be reset at the end.
 */
#include "KQVWTSVView.h"

#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "GRMVRoots.h"
#include "KQVWTSVDoc.h"
#include "KQVWView.h"
#include "MainFrm.h"
#include "ViewerAppResource.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "platform/App.h"
#include "platform/CmdUI.h"
#include "platform/Print.h"

namespace {
constexpr DWORD kRootState = 3;
} // namespace

IMPLEMENT_DYNCREATE(CKQVWTSVView, CView)
IMPLEMENT_DYNCREATE(CKQVWTSVManualView, CKQVWTSVView)
IMPLEMENT_DYNCREATE(CKQVWTSVReportView, CKQVWTSVView)

BEGIN_MESSAGE_MAP(CKQVWTSVView, CView)
ON_COMMAND(ID_FILE_PRINT, OnFilePrintCommand)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrint)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CKQVWTSVManualView, CKQVWTSVView)
ON_COMMAND(ID_VIEW_CHANNEL_NO, OnChannelLabels)
ON_COMMAND(ID_VIEW_TAG_NO, OnTagLabels)
ON_UPDATE_COMMAND_UI(ID_VIEW_CHANNEL_NO, OnUpdateChannelLabels)
ON_UPDATE_COMMAND_UI(ID_VIEW_TAG_NO, OnUpdateTagLabels)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CKQVWTSVReportView, CKQVWTSVView)
ON_COMMAND(ID_VIEW_CHANNEL_NO, OnChannelLabels)
ON_COMMAND(ID_VIEW_TAG_NO, OnTagLabels)
ON_UPDATE_COMMAND_UI(ID_VIEW_CHANNEL_NO, OnUpdateChannelLabels)
ON_UPDATE_COMMAND_UI(ID_VIEW_TAG_NO, OnUpdateTagLabels)
END_MESSAGE_MAP()

// ---- CKQVWTSVView -----------------------------------------------------------------------

CKQVWTSVView::~CKQVWTSVView() = default;

bool CKQVWTSVView::IsReportPreviewRunning() {
    // The flag is a static of CKQVWRootView, so it is shared between views and does not tell which
    // of them is being previewed.
    return CKQVWRootView::IsPreviewShowing();
}

// The flag is a plain 0 or 1, not a count: with nested on and off calls, the first "off" clears it
// for the outer one too.
void CKQVWTSVView::SetFramePrinting(bool on) {
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) frame->m_printing = on ? 1 : 0;
}

void CKQVWTSVView::SetClientSize(int width, int height) {
    m_clientWidth = width;
    m_clientHeight = height;
}

CGRoot* CKQVWTSVView::HostedRoot() const {
    return GetReportRoot();
}

void CKQVWTSVView::OnDraw(CDC* dc) {
    if (CGRMVRoot* root = GetReportRoot()) root->PaintTo(dc);
}

void CKQVWTSVView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
    // The hint becomes the root's notification code, so it must fit in an int; the hint object
    // goes along as its data. The sending view is ignored.
    NotifyRoot(static_cast<int>(hint), hintObject);
}

void CKQVWTSVView::NotifyRoot(int code, void* data) {
    if (CGRMVRoot* root = GetReportRoot()) root->OnNotify(code, data);
}

void CKQVWTSVView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // A size message can arrive before the root exists; then just the size is stored.
    if (CGRMVRoot* root = GetReportRoot()) root->OnSize(type, cx, cy);
    SetClientSize(cx, cy);
}

void CKQVWTSVView::OnDestroy() {
    // The root goes while the window still exists. The derived destructors call DestroyRoot again,
    // which does nothing then because the pointer is already null.
    DestroyRoot();
    CView::OnDestroy();
}

BOOL CKQVWTSVView::OnMouseWheel(UINT flags, short delta, CPoint point) {
    CGRMVRoot* root = GetReportRoot();
    return root ? root->RequestScroll(static_cast<int>(flags), delta, point.x, point.y) : 0;
}

void CKQVWTSVView::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (CGRMVRoot* root = GetReportRoot()) root->OnKeyDown(key, repeatCount, flags);
}

void CKQVWTSVView::OnKeyUp(UINT key, UINT repeatCount, UINT flags) {
    if (CGRMVRoot* root = GetReportRoot()) root->OnKeyUp(key, repeatCount, flags);
}

void CKQVWTSVView::SetTitles(UINT titleId, UINT printNameId) {
    CGRMVRoot* root = GetReportRoot();
    if (!root) return;
    CString name, ext;
    GetFileParts(name, ext);
    CString format, title;
    format.LoadString(titleId);
    // The string resource has to hold two %s fields, file name first and extension second.
    title.Format(format, name.GetString(), ext.GetString());
    root->SetText(title);
    CString printName, printTitle;
    printName.LoadString(printNameId);
    // Name and extension are joined without a separator, so the dot must come with the extension:
    // "P", "A1" and ".x" give "P [ A1.x ]".
    printTitle.Format("%s [ %s%s ]", printName.GetString(), name.GetString(), ext.GetString());
    root->SetPrintTitle(printTitle);
}

BOOL CKQVWTSVView::OnPreparePrinting(CPrintInfo* info) {
    CGRMVRoot* root = GetReportRoot();
    // A file without a table (no blocks or no channels) prints nothing, not
    // a blank page.
    if (!root || !root->GetTableSheet()) return FALSE;
    // During a preview OnFilePrintPreview has already set the printing flag, and clearing it here
    // would end it too early. So the flag is switched here just for direct printing, and it covers
    // the preparation step alone.
    const bool marks = !IsReportPreviewRunning();
    if (marks) SetFramePrinting(true);
    BOOL result = root->OnPreparePrinting(info, this);
    if (marks) SetFramePrinting(false);
    return result;
}

void CKQVWTSVView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
    if (CGRMVRoot* root = GetReportRoot()) root->BeginPrinting(dc, info);
}

void CKQVWTSVView::OnPrint(CDC* dc, CPrintInfo* info) {
    if (CGRMVRoot* root = GetReportRoot()) root->Print(dc, info);
}

void CKQVWTSVView::OnEndPrinting(CDC* dc, CPrintInfo* info) {
    if (CGRMVRoot* root = GetReportRoot()) root->EndPrinting(dc, info);
}

void CKQVWTSVView::OnFilePrintCommand() {
    CView::OnFilePrint();
}

void CKQVWTSVView::OnFilePrintPreview() {
    // A preview already showing ends before this one begins.
    kq::ClosePrintPreview();
    // Set after the old preview is closed, because OnEndPrintPreview clears both flags and would
    // wipe out values set earlier.
    SetFramePrinting(true);
    if (CGRMVRoot* root = GetReportRoot()) {
        // Must be set before the preview starts, since OnPreparePrinting reads it to decide
        // whether to leave the printing flag alone.
        CKQVWRootView::SetPreviewShowing(true);
        root->MinimizeFrame();
    }
    // A preview that could not start ends at once.
    if (!kq::PrintPreview(this)) OnEndPrintPreview(nullptr, nullptr, POINT{}, this);
}

// Undoes OnFilePrintPreview, also when the preview failed to start, in which case dc and info are
// null. Both flags are cleared even if the root has gone, so the frame does not stay marked as
// printing.
void CKQVWTSVView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CView* view) {
    CView::OnEndPrintPreview(dc, info, point, view);
    if (CGRMVRoot* root = GetReportRoot()) root->RestoreFrame();
    CKQVWRootView::SetPreviewShowing(false);
    SetFramePrinting(false);
}

void CKQVWTSVView::OnUpdateFilePrint(CCmdUI* cmdUI) {
    CGRMVRoot* root = GetReportRoot();
    // The same condition as in OnPreparePrinting, so Print and Preview are not offered for a file
    // without a table.
    cmdUI->Enable(root && root->GetTableSheet());
}

// ---- manual-sample view -----------------------------------------------------------------

CKQVWTSVManualView::~CKQVWTSVManualView() {
    // Releases the root of a view that is deleted without having received OnDestroy.
    DestroyRoot();
}

void CKQVWTSVManualView::DestroyRoot() {
    delete m_root;
    m_root = nullptr;
}

CGRMVRoot* CKQVWTSVManualView::GetReportRoot() const {
    return m_root;
}

CGRMCManualDocument* CKQVWTSVManualView::GetManualDocument() const {
    auto* doc = dynamic_cast<CKQVWTSVManualDoc*>(GetDocument());
    return doc ? doc->GetManualDocument() : nullptr;
}

// Without a document the strings are left as the caller passed them; SetTitles passes empty ones.
void CKQVWTSVManualView::GetFileParts(CString& name, CString& ext) const {
    if (CGRMCManualDocument* document = GetManualDocument()) {
        name = document->GetFileName();
        ext = document->GetExt();
    }
}

LRESULT CKQVWTSVManualView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Swallowed here, so the message does not reach the base classes. The report view does not
    // intercept it.
    if (msg == WM_GADGET_EDIT_END) return 0;
    return CKQVWTSVView::WindowProc(msg, wParam, lParam);
}

void CKQVWTSVManualView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
    // On the first call the update above finds no root and does nothing. On a later call it
    // notifies the existing root, and this return prevents a second one from being built over it.
    if (m_root) return;
    ReportCaptionList captions(2);
    captions[0].LoadString(IDS_REPORT_SERIAL_NO);
    captions[1].LoadString(IDS_REPORT_UNIT_NO);
    CRect client;
    GetClientRect(&client);
    SetClientSize(client.Width(), client.Height());
    m_root = BuildManualView(GetManualDocument(), 0, kRootState, this, TRUE, m_clientWidth,
                             m_clientHeight, captions);
    // After the message the view stays open with a null root: it paints nothing, and printing is
    // greyed.
    if (!m_root) {
        ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
        return;
    }
    SetTitles(IDS_MANUAL_WINDOW_TITLE, IDS_MANUAL_PRINT_NAME);
}

void CKQVWTSVManualView::OnChannelLabels() {
    CGRMCManualDocument* document = GetManualDocument();
    if (!document) return;
    // The document keeps the label mode that the menu ticks read, and the root is told separately
    // so that the display follows. Changing one alone would leave tick and display apart. The root
    // takes 0 for channels and 2 for tags.
    document->SelectChannelLabels();
    if (m_root) m_root->SetLabelMode(0);
}

void CKQVWTSVManualView::OnTagLabels() {
    CGRMCManualDocument* document = GetManualDocument();
    if (!document) return;
    document->SelectTagLabels();
    if (m_root) m_root->SetLabelMode(2);
}

void CKQVWTSVManualView::OnUpdateChannelLabels(CCmdUI* cmdUI) {
    CGRMCManualDocument* document = GetManualDocument();
    cmdUI->Enable(document != nullptr);
    cmdUI->SetCheck(document && document->GetLabelMode() == kRMChannelLabels);
}

void CKQVWTSVManualView::OnUpdateTagLabels(CCmdUI* cmdUI) {
    CGRMCManualDocument* document = GetManualDocument();
    cmdUI->Enable(document != nullptr);
    cmdUI->SetCheck(document && document->GetLabelMode() == kRMTagLabels);
}

// ---- report view ------------------------------------------------------------------------

CKQVWTSVReportView::~CKQVWTSVReportView() {
    // The root is deleted before the captions it was built with are cleared.
    DestroyRoot();
    m_captions.clear();
}

void CKQVWTSVReportView::DestroyRoot() {
    delete m_root;
    m_root = nullptr;
}

CGRMVRoot* CKQVWTSVReportView::GetReportRoot() const {
    return m_root;
}

CGRMCReportDocument* CKQVWTSVReportView::GetReportDocument() const {
    auto* doc = dynamic_cast<CKQVWTSVReportDoc*>(GetDocument());
    return doc ? doc->GetReportFileDocument() : nullptr;
}

void CKQVWTSVReportView::GetFileParts(CString& name, CString& ext) const {
    if (CGRMCReportDocument* document = GetReportDocument()) {
        name = document->GetFileName();
        ext = document->GetExt();
    }
}

void CKQVWTSVReportView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
    if (m_root) return;
    // Resets the list to three empty strings, which makes indexes 0 to 2 valid and gives a clean
    // start if an earlier build failed. The manual view uses two captions; the third here is the
    // start time.
    m_captions.assign(3, CString());
    m_captions[0].LoadString(IDS_REPORT_SERIAL_NO);
    m_captions[1].LoadString(IDS_REPORT_UNIT_NO);
    m_captions[2].LoadString(IDS_REPORT_START_TIME);
    CRect client;
    GetClientRect(&client);
    SetClientSize(client.Width(), client.Height());
    m_root = BuildReportView(GetReportDocument(), 0, kRootState, this, TRUE, m_clientWidth,
                             m_clientHeight, m_captions);
    if (!m_root) {
        ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
        return;
    }
    SetTitles(IDS_REPORT_WINDOW_TITLE, IDS_REPORT_PRINT_NAME);
}

// Works as in the manual view: document first, then the root if there is one, with the same mode
// numbers.
void CKQVWTSVReportView::OnChannelLabels() {
    CGRMCReportDocument* document = GetReportDocument();
    if (!document) return;
    document->SelectChannelLabels();
    if (m_root) m_root->SetLabelMode(0);
}

void CKQVWTSVReportView::OnTagLabels() {
    CGRMCReportDocument* document = GetReportDocument();
    if (!document) return;
    document->SelectTagLabels();
    if (m_root) m_root->SetLabelMode(2);
}

void CKQVWTSVReportView::OnUpdateChannelLabels(CCmdUI* cmdUI) {
    CGRMCReportDocument* document = GetReportDocument();
    cmdUI->Enable(document != nullptr);
    // The tick follows the document, not the root, so it is right even when no root could be
    // built.
    cmdUI->SetCheck(document && document->GetLabelMode() == kRMChannelLabels);
}

void CKQVWTSVReportView::OnUpdateTagLabels(CCmdUI* cmdUI) {
    CGRMCReportDocument* document = GetReportDocument();
    cmdUI->Enable(document != nullptr);
    cmdUI->SetCheck(document && document->GetLabelMode() == kRMTagLabels);
}
