/*
 * The program's main window: it owns the bars and the tool dialogs, opens and finds document
 * windows, and answers messages from other processes. Dialogs are created on first use or hidden
 * in OnCreate and then kept, so their values can be read after they close. Other code reaches the
 * frame through the service and host pointers it registers in OnCreate and withdraws in OnDestroy.
 * While m_jobRunning is 1, activating the frame passes the foreground on to the job's window; the
 * job's result arrives through HandleCopyData, which clears that state and posts a message to open
 * the output.
 */
#include "MainFrm.h"

#include "ControlDialog.h"
#include "GKQCursorControl.h"

#include "GKQVWRootMaster.h"
#include "GKQWindows.h"
#include "KQVWApp.h"
#include "KQVWDoc.h"
#include "KQVWView.h"
#include "MarkDialog.h"
#include "MessageHelper.h"
#include "StatisticsDialog.h"
#include "StatusDialog.h"
#include "ViewerAppResource.h"
#include "ViewerCopyData.h"

#include "kqproto/Messages.h"

#include "platform/CmdUI.h"
#include "platform/DocTemplate.h"
#include "platform/Print.h"
#include "platform/Resources.h"
#include "platform/WindowBus.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr UINT kOpenStoredPath = 0x70A;
constexpr UINT kOpenProcessResult = 0x70B;
constexpr UINT kToolBarId = 0xE800;
constexpr UINT kStatusBarId = 59393;
constexpr DWORD kToolBarStyle = 0x50402834;
constexpr DWORD kStatusBarStyle = 0x50008200;
// The separator comes first and makes pane 0, the text pane that SetStatusText writes to.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                            ID_INDICATOR_SCRL};

// Bar state and window placement both build their profile section here, so saving and loading must
// pass the same suffix, leading space included.
CString Section(const char* suffix) {
    CKQVWApp* app = ViewerApp();
    return app ? app->SectionName(suffix) : CString(suffix);
}

// On failure *out keeps its value, which lets RestoreWindowPlacement fall back to the current
// placement. Trailing text is ignored: "12abc" gives 12.
bool ReadUnsigned(const CString& text, UINT* out) {
    unsigned value = 0;
    if (std::sscanf(text.GetString(), "%u", &value) != 1) return false;
    *out = value;
    return true;
}

bool ReadPoint(const CString& text, POINT* out) {
    long x = 0, y = 0;
    // Both numbers must be present: "10,20" is taken, while "10" alone fails and leaves *out as it
    // was.
    if (std::sscanf(text.GetString(), "%ld,%ld", &x, &y) != 2) return false;
    *out = {static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

bool ReadRect(const CString& text, RECT* out) {
    long l = 0, t = 0, r = 0, b = 0;
    // All four numbers are needed, in the order left, top, right, bottom that SaveWindowPlacement
    // writes.
    if (std::sscanf(text.GetString(), "%ld,%ld,%ld,%ld", &l, &t, &r, &b) != 4) return false;
    *out = {static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    return true;
}
} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_ACTIVATE()
ON_WM_DROPFILES()
ON_WM_COPYDATA()
ON_MESSAGE(UM_PING, OnProbeMainWindow)
ON_MESSAGE(UM_BRING_TO_FRONT, OnActivateInstance)
ON_MESSAGE(kOpenStoredPath, OnOpenStoredPath)
ON_MESSAGE(kOpenProcessResult, OnOpenProcessResult)
ON_MESSAGE(UM_CHILD_CLOSED, OnProcessMessage)
ON_COMMAND(ID_WINDOW_GRAPH, OnWindowGraph)
ON_COMMAND(ID_WINDOW_SHEET, OnWindowSheet)
ON_COMMAND(ID_WINDOW_ALARM_MARK, OnWindowAlarmMark)
ON_UPDATE_COMMAND_UI(ID_WINDOW_GRAPH, OnUpdateWindowCommand)
ON_UPDATE_COMMAND_UI(ID_WINDOW_SHEET, OnUpdateWindowCommand)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ALARM_MARK, OnUpdateWindowCommand)
ON_COMMAND(ID_WINDOW_STATISTICS, OnWindowStatistics)
ON_UPDATE_COMMAND_UI(ID_WINDOW_STATISTICS, OnUpdateWindowStatistics)
ON_COMMAND(ID_WINDOW_CONTROL, OnWindowControl)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CONTROL, OnUpdateWindowCommand)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

// Defined here, where the dialog classes are complete, as destroying their owning pointers
// requires.
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    // Without this style the framework does not add the document's name to the frame title.
    cs.style &= ~FWS_ADDTOTITLE;
    m_strTitle = CString(kq::LoadStringText(IDR_MAINFRAME));
    // The pointer refers to the member's own buffer, so the title outlives this call and is still
    // valid when the window is created.
    cs.lpszName = m_strTitle;
    if (!CMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
    // The class the single-instance check looks for; the icon comes with
    // the frame's resource.
    cs.lpszClass = kViewerInstanceName;
    return TRUE;
}

// A result of -1 cancels the creation of the window. That is the answer when a bar fails; a tool
// dialog that fails is merely dropped.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, kToolBarStyle, CRect(0, 0, 0, 0), kToolBarId) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, kStatusBarId) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    // Restoring the layout works on bars that already exist, so it comes after both have been
    // created.
    LoadBarState(Section(" ToolBar"));
    // The Statistics window lives with the frame, hidden until its command.
    m_statisticsDialog = std::make_unique<CStatisticsDialog>(this, &m_statisticsShown);
    // A null pointer is how the rest of the frame knows that the window is unavailable; its
    // command then does nothing.
    if (!m_statisticsDialog->CreateHidden()) m_statisticsDialog.reset();
    SetViewerFrameServices(this);
    SetViewerWindowHost(this);
    SetPrintoutSettingHost(this);
    SetConversionDialogHost(this);
    // The Control window: made hidden now, shown by its command.
    m_controlDialog = std::make_unique<CControlDialog>(this);
    // The dialog is given the address of the frame's flag, the same one that OnWindowControl and
    // the graph print code read.
    m_controlDialog->SetShownFlag(&m_controlShown);
    if (!m_controlDialog->CreateHidden(this)) m_controlDialog.reset();
    return 0;
}

void CMainFrame::OnClose() {
    // During a print preview a close ends the preview, not the program.
    if (kq::ClosePrintPreview()) return;
    // State is saved before the base call, while the windows still exist to be measured. It
    // therefore stays written even if the user then cancels the close.
    SaveBarState(Section(" ToolBar"));
    SaveWindowPlacement();
    CMDIFrameWnd::OnClose();
}

void CMainFrame::OnDestroy() {
    // The tool windows go first, while the frame and its services are still in place for anything
    // they call on the way out.
    if (m_controlDialog) m_controlDialog->DestroyWindow();
    if (m_statusDialog) m_statusDialog->Close();
    if (m_statisticsDialog && m_statisticsDialog->GetSafeHwnd()) m_statisticsDialog->DestroyWindow();
    SetViewerFrameServices(nullptr);
    // Each of these three hosts is cleared only while it still names this frame, so a host set by
    // someone else is kept.
    if (ViewerWindowHost() == this) SetViewerWindowHost(nullptr);
    if (&PrintoutSettingHost() == this) SetPrintoutSettingHost(nullptr);
    if (&ConversionDialogHost() == this) SetConversionDialogHost(nullptr);
    CMDIFrameWnd::OnDestroy();
}

// ---- placement ----------------------------------------------------------------

BOOL CMainFrame::RestoreWindowPlacement() {
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // The present placement is the starting point, so a missing or unreadable value leaves that
    // one field as it is now.
    GetWindowPlacement(&wp);
    const CString section = Section(" WindowPlacement");
    auto text = [&](const char* key) { return app->GetProfileString(section, key, ""); };
    CString value;
    if (!(value = text("Length")).IsEmpty()) ReadUnsigned(value, &wp.length);
    if (!(value = text("Flags")).IsEmpty()) ReadUnsigned(value, &wp.flags);
    if (!(value = text("ShowCommand")).IsEmpty()) ReadUnsigned(value, &wp.showCmd);
    if (!(value = text("PointMinPosition")).IsEmpty()) ReadPoint(value, &wp.ptMinPosition);
    if (!(value = text("PointMaxPosition")).IsEmpty()) ReadPoint(value, &wp.ptMaxPosition);
    if (!(value = text("RectNormalPosition")).IsEmpty()) ReadRect(value, &wp.rcNormalPosition);
    // A program closed while minimised comes back at normal size instead of starting as an icon.
    if (wp.showCmd == SW_SHOWMINIMIZED) wp.showCmd = SW_SHOWNORMAL;

    // A hand-edited record that no window can take is refused, so that the
    // caller shows the window rather than leaving it invisible.
    const RECT& r = wp.rcNormalPosition;
    // For example, a stored rectangle of 100,100,100,500 has no width and is refused. The length
    // must also match this build's structure.
    if (wp.length != sizeof(WINDOWPLACEMENT) || r.right <= r.left || r.bottom <= r.top ||
        wp.showCmd == SW_HIDE)
        return FALSE;
    // Shown first, so that the stored outer size is measured against the
    // frame the window really has.
    if (!IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
    return SetWindowPlacement(&wp);
}

// Each field is written as text under the key that RestoreWindowPlacement reads, so names and
// formats must change together. A normal rectangle from 10,20 to 810,620 becomes "10,20,810,620".
// If the placement cannot be read, the earlier record stays.
void CMainFrame::SaveWindowPlacement() {
    CWinApp* app = AfxGetApp();
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!app || !GetWindowPlacement(&wp)) return;
    const CString section = Section(" WindowPlacement");
    CString value;
    value.Format("%d", static_cast<int>(wp.length));
    app->WriteProfileString(section, "Length", value);
    value.Format("%d", static_cast<int>(wp.flags));
    app->WriteProfileString(section, "Flags", value);
    value.Format("%d", static_cast<int>(wp.showCmd));
    app->WriteProfileString(section, "ShowCommand", value);
    value.Format("%ld,%ld", static_cast<long>(wp.ptMinPosition.x),
                 static_cast<long>(wp.ptMinPosition.y));
    app->WriteProfileString(section, "PointMinPosition", value);
    value.Format("%ld,%ld", static_cast<long>(wp.ptMaxPosition.x),
                 static_cast<long>(wp.ptMaxPosition.y));
    app->WriteProfileString(section, "PointMaxPosition", value);
    const RECT& r = wp.rcNormalPosition;
    value.Format("%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                 static_cast<long>(r.right), static_cast<long>(r.bottom));
    app->WriteProfileString(section, "RectNormalPosition", value);
}

// ---- front ----------------------------------------------------------------------

void CMainFrame::BringToFront() {
    // A disabled frame normally means that a modal dialog is open, so that popup gets the
    // foreground rather than a window that takes no input.
    HWND target = IsWindowEnabled() ? m_hWnd : ::GetLastActivePopup(m_hWnd);
    if (!target) target = m_hWnd;
    // Only a minimised or maximised frame is shown again here; a maximised one keeps its size
    // instead of dropping to normal.
    if (IsIconic()) {
        ShowWindow(SW_RESTORE);
    } else if (IsZoomed()) {
        ShowWindow(SW_SHOWMAXIMIZED);
    }
    ::SetForegroundWindow(target);
}

void CMainFrame::BringJobWindowToFront() {
    // Without a running job this does nothing, so the activation handlers can call it
    // unconditionally.
    if (m_jobRunning != 1) return;
    CGKQVWRootMaster* master = ProcessMaster();
    if (!master) return;
    // The child may be known before it has a window, hence the second test.
    if (CGProcess* child = master->FindProcess(SyncProgramName()); child && child->m_window)
        kq::BusSetForegroundWindow(child->m_window);
}

// Null without an application object, so each caller tests the result before using it.
CGKQVWRootMaster* CMainFrame::ProcessMaster() const {
    CKQVWApp* app = ViewerApp();
    return app ? app->ProcessMaster() : nullptr;
}

// ---- dialogs and status -------------------------------------------------------------

int CMainFrame::DoMarkDialog(const char* mark, int groupScope, int kind, int displayTime,
                             int editable) {
    // The dialog object is kept after DoModal returns, because the GetMark functions below read
    // the user's entries from it. Any nonzero displayTime is passed on as 1.
    if (!m_markDialog) m_markDialog = std::make_unique<CMarkDialog>(this);
    m_markDialog->Fill(mark, groupScope, kind, displayTime ? 1 : 0, editable);
    return static_cast<int>(m_markDialog->DoModal());
}

CString CMainFrame::GetMarkText() const {
    // Before the mark dialog was first used there is nothing to read, so this and the next three
    // functions return an empty text or 0.
    return m_markDialog ? m_markDialog->m_text : CString();
}

int CMainFrame::GetMarkGroupOnDisplay() const {
    return m_markDialog ? m_markDialog->m_groupScope : 0;
}

int CMainFrame::GetMarkKind() const {
    return m_markDialog ? m_markDialog->GetKind() : 0;
}

int CMainFrame::GetMarkDisplayTime() const {
    return m_markDialog ? m_markDialog->m_showTime : 0;
}

bool CMainFrame::DoPrintoutSettingDialog(int firstTab, KQPrintSettings& graph,
                                         KQPrintSettings& sheet, KQPrintSettings& list,
                                         CString& comment) {
    // The settings and the comment are passed by reference, so the dialog's choices can go
    // straight back to the caller's objects.
    if (!m_printoutDialog) m_printoutDialog = std::make_unique<CPrintoutSettingDialog>(this);
    return RunPrintoutSettingDialog(*m_printoutDialog, firstTab, graph, sheet, list, comment);
}

int CMainFrame::DoConversionDetailsDialog(CGKQDocument* document, int kind) {
    if (!m_conversionDialog) m_conversionDialog = std::make_unique<CConversionDetailsDialog>(this);
    // The dialog is reused, so it is set up anew for the document and kind before each run.
    m_conversionDialog->Setup(document, kind);
    return static_cast<int>(m_conversionDialog->DoModal());
}

void CMainFrame::ShowStatusDialog(UINT stringId) {
    if (!m_statusDialog) m_statusDialog = std::make_unique<CStatusDialog>(this);
    m_statusDialog->Show(kq::LoadStringText(stringId).c_str());
    // The same dialog serves successive jobs, so the progress of the last one is reset.
    m_statusDialog->SetProgress(0);
}

void CMainFrame::SetStatusProgress(int percent) {
    // Progress reported before the dialog was first created is dropped.
    if (m_statusDialog) m_statusDialog->SetProgress(percent);
}

void CMainFrame::CloseStatusDialog() {
    if (m_statusDialog) m_statusDialog->Close();
    if (m_statisticsDialog && m_statisticsDialog->GetSafeHwnd()) m_statisticsDialog->DestroyWindow();
    BringToFront();
}

// Creates the dialog if needed but does not show it. The frame keeps ownership, so the caller must
// not delete the result.
CStatusDisplay* CMainFrame::GetStatusDisplay() {
    if (!m_statusDialog) m_statusDialog = std::make_unique<CStatusDialog>(this);
    return m_statusDialog.get();
}

void CMainFrame::SetStatusText(const char* text) {
    // Text set before the status bar exists is ignored; null clears the pane.
    if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(0, text ? text : "");
}

BOOL CMainFrame::SetStatusPaneText(int index, const char* text, BOOL update) {
    const BOOL done = m_wndStatusBar.SetPaneText(index, text ? text : "", update);
    // Repaints at once, so the text appears even while the caller is busy and no messages are
    // being processed.
    m_wndStatusBar.UpdateWindow();
    return done;
}

int CMainFrame::ShowMessage(int row, const char* extra) {
    if (!m_messageHelper) m_messageHelper = std::make_unique<CMessageHelper>(this);
    return m_messageHelper->Show(row, extra);
}

// ---- messages ------------------------------------------------------------------------

LRESULT CMainFrame::OnProbeMainWindow(WPARAM, LPARAM) {
    // A window that does not know the message would normally answer 0, so 1 identifies this frame
    // to the sender.
    return 1;
}

LRESULT CMainFrame::OnActivateInstance(WPARAM, LPARAM) {
    // The frame is raised first and a running job's window after it, so that the job's window ends
    // up in front.
    BringToFront();
    BringJobWindowToFront();
    return 1;
}

LRESULT CMainFrame::OnOpenStoredPath(WPARAM, LPARAM) {
    // The path travels in a member, not in the message, so it has to be stored before the message
    // is posted.
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(m_openRequestPath);
    return 1;
}

LRESULT CMainFrame::OnOpenProcessResult(WPARAM, LPARAM) {
    // Opens the output path that HandleCopyData stored just before it posted this message.
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(m_jobPath.c_str());
    return 1;
}

LRESULT CMainFrame::OnProcessMessage(WPARAM wParam, LPARAM) {
    if (CGKQVWRootMaster* master = ProcessMaster())
        master->OnChildClosed(static_cast<HWND>(wParam));
    return 1;
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CMDIFrameWnd::OnActivate(state, other, minimized);
    // Runs on deactivation too, since the state is not examined; what matters is only whether a
    // job is running.
    BringJobWindowToFront();
}

void CMainFrame::OnDropFiles(HDROP drop) {
    if (kq::IsPrintPreviewShowing()) {
        BringToFront();
        // During a preview OnClose turns this into the end of the preview. It is sent, not posted,
        // so the preview is over before the file opens.
        SendMessage(WM_CLOSE);
    }
    SetActiveWindow();
    // The index 0xFFFFFFFF asks for the number of files. When several are dropped, the first one
    // is opened.
    if (DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        // Taken whole, so that a name too long to open is refused rather
        // than cut to another file's name.
        std::string path(DragQueryFile(drop, 0, nullptr, 0) + 1, '\0');
        DragQueryFile(drop, 0, path.data(), static_cast<UINT>(path.size()));
        path.resize(std::strlen(path.c_str()));
        if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path.c_str());
    }
    // Frees the memory the system allocated for the drop, whether or not a file was opened.
    DragFinish(drop);
}

BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* data) {
    return static_cast<BOOL>(HandleCopyData(kq::CurrentMessageSenderPid(), data));
}

LRESULT CMainFrame::HandleCopyData(DWORD senderPid, COPYDATASTRUCT* data) {
    if (!data) return 1;
    CGKQVWRootMaster* master = ProcessMaster();
    // A record counts as accepted only when the process manager recognises the sending process;
    // ReadCopyData weighs this together with the running job.
    const bool accepted = master && master->m_processManager &&
                          master->m_processManager->AcceptsChildRecord(senderPid, data);
    const CopyDataRequest request = ReadCopyData(data, accepted, m_jobRunning == 1);
    switch (request.kind) {
    case CopyDataKind::Release:
        // The answer tells the sender whether an open document was closed: 1 if so, 0 if the path
        // was not open here.
        if (CDocument* doc = FindOpenDocument(request.path.c_str())) {
            doc->OnCloseDocument();
            return 1;
        }
        return 0;
    case CopyDataKind::JobResult:
        // The job is over, so the frame takes input again, and with the flag at 0 activation no
        // longer raises the job's window.
        EnableWindow(TRUE);
        m_jobRunning = 0;
        if (request.opensOutput) {
            // A new output replaces the one an open window may still show.
            if (request.result == 0)
                if (CDocument* doc = FindOpenDocument(m_jobPath.c_str())) doc->OnCloseDocument();
            m_jobPath = request.path;
            // Posted so that the sender's call returns now instead of waiting for the document to
            // load.
            PostMessage(kOpenProcessResult, 0, 0);
        }
        if (CGProcess* child = master->FindProcess(SyncProgramName()))
            child->PostMessage(UM_JOB_DONE, 0, 0);
        return 1;
    // A refused release request answers 0, the same as one for a file that is not open; other
    // ignored records answer 1. Only the low 16 bits of the code are compared.
    case CopyDataKind::Ignored:
    default:
        // A release request that is not taken holds nothing for the sender.
        return (data->dwData & 0xFFFF) == (CD_RELEASE_FILE & 0xFFFF) ? 0 : 1;
    }
}

// ---- documents and their windows ------------------------------------------------------

namespace {
// The window kind of a child frame's active view.
int KindOfView(CView* view) {
    // A null view fails all three casts and so counts as kWindowOther.
    if (dynamic_cast<CKQVWGraphView*>(view)) return kWindowGraph;
    if (dynamic_cast<CKQVWSheetView*>(view)) return kWindowSheet;
    if (dynamic_cast<CKQVWListView*>(view)) return kWindowList;
    return kWindowOther;
}

CGKQDocument* DataDocumentOf(CView* view) {
    auto* doc = view ? dynamic_cast<CKQVWDoc*>(view->GetDocument()) : nullptr;
    return doc ? doc->GetDataDocument() : nullptr;
}

// The MFC document that owns the data document.
CKQVWDoc* OwnerOf(const CGKQDocument& document) {
    // Each template keeps its own list of documents, so all of them are walked. The match is by
    // address, not by path.
    CWinApp* app = AfxGetApp();
    if (!app) return nullptr;
    POSITION pos = app->GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = app->GetNextDocTemplate(pos);
        POSITION docPos = tmpl->GetFirstDocPosition();
        while (docPos) {
            auto* doc = dynamic_cast<CKQVWDoc*>(tmpl->GetNextDoc(docPos));
            if (doc && doc->GetDataDocument() == &document) return doc;
        }
    }
    return nullptr;
}

// The first child that is one of the display windows' roots.
CGKQRoot* FirstViewRoot(CGKQDocument& document) {
    CGCore* first = document.GetFirstChild();
    CGCore* child = first;
    while (child) {
        if (IsKindOf(child, &g_kqRootRecord)) return static_cast<CGKQRoot*>(child);
        child = child->GetNext();
        // The children may form a ring, so the walk stops on coming back to the first; a null link
        // ends it as well.
        if (child == first) break;
    }
    return nullptr;
}
} // namespace

// Returns the first document whose data matches the path, or null. A caller can leave out one
// document, such as the one it is working on; a null or empty path matches nothing.
CDocument* CMainFrame::FindOpenDocument(const char* path, CDocument* excluded) {
    CWinApp* app = AfxGetApp();
    if (!app || !path || !*path) return nullptr;
    POSITION pos = app->GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* tmpl = app->GetNextDocTemplate(pos);
        POSITION docPos = tmpl->GetFirstDocPosition();
        while (docPos) {
            auto* doc = dynamic_cast<CKQVWDoc*>(tmpl->GetNextDoc(docPos));
            // A document without data yet has no path to compare.
            if (!doc || doc == excluded || !doc->GetDataDocument()) continue;
            if (doc->GetDataDocument()->IsSamePath(path)) return doc;
        }
    }
    return nullptr;
}

void CMainFrame::ActivateOpenDocument(const char* path) {
    // The frame comes forward even if the path turns out not to be open.
    BringToFront();
    auto* doc = dynamic_cast<CKQVWDoc*>(FindOpenDocument(path));
    if (!doc || !doc->GetDataDocument()) return;
    if (CGKQRoot* root = FirstViewRoot(*doc->GetDataDocument())) root->BringFrameToFront();
}

CGKQDocument* CMainFrame::GetActiveDataDocument() {
    auto* doc = dynamic_cast<CKQVWDoc*>(GetActiveDocument());
    return doc ? doc->GetDataDocument() : nullptr;
}

void CMainFrame::GetDocumentWindowPlacements(CGKQDocument& document, KQWindowLayout& out) {
    // Emptied first, so entries from an earlier use cannot remain beyond the new count.
    out = KQWindowLayout();
    for (CMDIChildWnd* child : GetChildFrames()) {
        // The layout has a fixed number of entries; windows beyond it are not recorded.
        if (out.count >= KQWindowLayout::kEntries) break;
        CView* view = child->GetActiveView();
        const int kind = KindOfView(view);
        if (kind == kWindowOther) break;
        if (DataDocumentOf(view) != &document) continue;
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        child->GetWindowPlacement(&wp);
        out.kinds[out.count] = kind;
        out.placements[out.count] = FromWindowPlacement(wp);
        ++out.count;
    }
}

// Closes the document's graph window when the stored layout has fewer windows and the first open
// kind it lacks is the graph. With a stored sheet and an open graph and sheet, 1 is less than 2
// and the graph is missing, so it closes. With a stored graph instead, the sheet is the missing
// kind and nothing closes.
void CMainFrame::CloseWindowsNotInLayout(CGKQDocument& document, const KQWindowLayout& stored) {
    KQWindowLayout current;
    GetDocumentWindowPlacements(document, current);
    if (stored.count >= current.count) return;
    int missing = kWindowOther;
    for (int i = 0; i < current.count && missing == kWindowOther; ++i) {
        bool listed = false;
        for (int j = 0; j < stored.count; ++j)
            listed = listed || stored.kinds[j] == current.kinds[i];
        if (!listed) missing = current.kinds[i];
    }
    if (missing != kWindowGraph) return;
    for (CMDIChildWnd* child : GetChildFrames()) {
        CView* view = child->GetActiveView();
        if (KindOfView(view) == kWindowGraph && DataDocumentOf(view) == &document) {
            child->SendMessage(WM_CLOSE);
            // Leaves at once, since closing the child changes the set of frames being walked.
            return;
        }
    }
}

// The frame returned is not yet initialised: the caller must pass it to InitialUpdateFrame, which
// leads to the view's OnInitialUpdate and so to its root. Kinds other than graph and sheet use the
// list template.
CFrameWnd* CMainFrame::NewDocumentFrame(CGKQDocument& document, int kind) {
    CKQVWApp* app = ViewerApp();
    CKQVWDoc* owner = OwnerOf(document);
    if (!app || !owner) return nullptr;
    CDocTemplate* tmpl = kind == kWindowGraph   ? app->m_graphTemplate
                         : kind == kWindowSheet ? app->m_sheetTemplate
                                                : app->m_listTemplate;
    if (!tmpl) return nullptr;
    return tmpl->CreateNewFrame(owner, MDIGetActive());
}

void CMainFrame::CreateDocumentWindow(CGKQDocument& document, int kind,
                                      const WINDOWPLACEMENT& placement) {
    CFrameWnd* frame = NewDocumentFrame(document, kind);
    if (!frame) return;
    // Placed before the initial update, so that the view builds its root at the final window size.
    frame->SetWindowPlacement(&placement);
    // No null tests are needed from here on: NewDocumentFrame has succeeded, so the application,
    // the template and the owner all exist.
    CKQVWApp* app = ViewerApp();
    CDocTemplate* tmpl = kind == kWindowGraph   ? app->m_graphTemplate
                         : kind == kWindowSheet ? app->m_sheetTemplate
                                                : app->m_listTemplate;
    tmpl->InitialUpdateFrame(frame, OwnerOf(document), TRUE);
}

void CMainFrame::ShowWindowOfKind(int kind) {
    CGKQDocument* document = GetActiveDataDocument();
    if (!document) return;
    // The alarms must be there before the list window is found or built, since it shows them.
    if (kind == kWindowList) document->EnsureAlarms();
    CGCore* existing = kind == kWindowGraph   ? document->FindGraphRoot()
                       : kind == kWindowSheet ? document->FindSheetRoot()
                                              : document->FindListRoot();
    // A document that already has a window of this kind gets it raised instead of a second one.
    if (auto* root = dynamic_cast<CGKQRoot*>(existing)) {
        root->BringFrameToFront();
        return;
    }
    CFrameWnd* frame = NewDocumentFrame(*document, kind);
    if (!frame) return;
    CKQVWApp* app = ViewerApp();
    CDocTemplate* tmpl = kind == kWindowGraph   ? app->m_graphTemplate
                         : kind == kWindowSheet ? app->m_sheetTemplate
                                                : app->m_listTemplate;
    tmpl->InitialUpdateFrame(frame, OwnerOf(*document), TRUE);
}

void CMainFrame::OnWindowGraph() {
    ShowWindowOfKind(kWindowGraph);
}

void CMainFrame::OnWindowSheet() {
    ShowWindowOfKind(kWindowSheet);
}

void CMainFrame::OnWindowAlarmMark() {
    ShowWindowOfKind(kWindowList);
}

void CMainFrame::OnUpdateWindowCommand(CCmdUI* cmdUI) {
    // The window commands work on the active document's data, so they are greyed without it.
    cmdUI->Enable(GetActiveDataDocument() != nullptr);
}

// ---- Statistics window ---------------------------------------------------------

void CMainFrame::OnWindowStatistics() {
    if (!m_statisticsDialog) return;
    // Set before the document is handed over, because RefreshStatistics and the update handler act
    // only while this flag is set.
    m_statisticsShown = 1;
    m_statisticsDialog->ShowWindow(SW_RESTORE);
    m_statisticsDialog->SetDocument(GetActiveDataDocument());
}

void CMainFrame::OnUpdateWindowStatistics(CCmdUI* cmdUI) {
    CGKQDocument* active = GetActiveDataDocument();
    cmdUI->Enable(active != nullptr);
    // Command updates recur as the user works, so this one also keeps the visible window on the
    // active document.
    if (m_statisticsShown && m_statisticsDialog) m_statisticsDialog->Follow(active);
}

void CMainFrame::RefreshStatistics(CGKQDocument* document) {
    // A hidden window is left alone; OnWindowStatistics gives it the active document when it is
    // next shown.
    if (m_statisticsShown && m_statisticsDialog) m_statisticsDialog->SetDocument(document);
}

CGPrimitive* CMainFrame::GetControlRoot() const {
    // Null when the Control window could not be created.
    return m_controlDialog ? m_controlDialog->GetRoot() : nullptr;
}

void CMainFrame::OnWindowControl() {
    // A window already on show is left as it is, so repeating the command does not fill it again.
    if (m_controlShown || !m_controlDialog) return;
    m_controlShown = 1;
    m_controlDialog->ShowWindow(SW_RESTORE);
    CGKQDocument* document = GetActiveDataDocument();
    if (!document) return;
    // Passes the root that is already current, so opening the Control window does not change which
    // display window is active.
    document->Activate(CGKQDocument::ActiveRoot());
    // The window fills at once, also when that document was active already.
    if (CGKQCursorRoot* root = m_controlDialog->GetRoot())
        root->OnNotify(CGKQDocument::kActiveDocumentChanged, document);
}
