#include "MergelyStatusDlg.h"

#include "MergelyIds.h"

#include "Errdeck.h"

#include "gadget/GRootMaster.h"

#include "platform/Frame.h"
#include "platform/Process.h"
#include "platform/WindowBus.h"

namespace {
constexpr DWORD kPollMs = 50;
} // namespace

CMergelyStatusDlg::CMergelyStatusDlg()
    : CDialog(IDD_MERGELY_DIALOG), m_link(this), m_status(0, kStatusChanged),
      m_job(&m_link, &m_status) {}

CMergelyStatusDlg::~CMergelyStatusDlg() {
    if (m_hWnd) DestroyWindow();
    // The worker reports to this window's objects: it ends before they go.
    m_job.WaitForWorker();
}

int CMergelyStatusDlg::SetupCommandLine(const CMergelyCommandLineInfo& info) {
    m_job.SetMode(info.m_mode);
    const int rc = info.m_tooLong ? SYNC_INVALID_ARGUMENT
                                  : m_job.SetupCommandLine(info.m_input.c_str(),
                                                           info.m_output.c_str(), info.m_parent);
    m_job.SetShowMessages(info.m_showMessages != 0);
    return rc;
}

BOOL CMergelyStatusDlg::CreateDialogWindow() {
    return Create(IDD_MERGELY_DIALOG);
}

BOOL CMergelyStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_guiThread = GetCurrentThreadId();
    SetWindowText(MergelyString(m_job.Mode() != kModeSynchronise ? 29 : 28));
    DragAcceptFiles(m_hWnd, FALSE);
    m_status.SetDialog(m_hWnd);
    RouteWorkerBoxes();
    BuildStatusView();
    // Without a parent the job starts itself; with one, the viewer finds
    // this window by its ping and posts the start.
    if (!m_job.Parent()) {
        if (m_job.Mode() == kModeCombine)
            PostMessage(UM_START_COMBINE);
        else if (m_job.Mode() == kModeSynchronise)
            PostMessage(UM_START_SYNC);
    }
    return TRUE;
}

void CMergelyStatusDlg::BuildStatusView() {
    m_root = BuildStatusRoot(GetRootMaster(), this);
    if (!m_root) DisplayMessage(0, 2, 0);
    if (m_job.ShowsMessages()) {
        // Shown even when the viewer started the program hidden: nothing
        // answers the viewer's request to show it.
        MoveWindow(0, 0, 400, 150, TRUE);
        ShowWindow(SW_SHOW);
        m_link.SetOwner(m_hWnd);
    } else {
        if (m_root) m_root->SetState(0);
        MoveWindow(0, 0, 0, 0, FALSE);
    }
}

void CMergelyStatusDlg::RouteWorkerBoxes() {
    // The job asks its questions from the worker thread; boxes are windows
    // and belong to this thread, so the worker's requests are sent here and
    // wait for the answer.
    m_previousBackend = kq::SetMessageBoxBackend(nullptr);
    m_boxesRouted = true;
    const HWND self = m_hWnd;
    const DWORD gui = m_guiThread;
    kq::MessageBoxHandler shown = m_previousBackend;
    kq::SetMessageBoxBackend([self, gui, shown](const kq::MessageBoxRequest& request) {
        if (GetCurrentThreadId() != gui && ::IsWindow(self))
            return static_cast<int>(
                ::SendMessage(self, kShowBox, 0, reinterpret_cast<LPARAM>(&request)));
        return shown ? shown(request) : kq::DefaultButtonAnswer(request.style);
    });
}

LRESULT CMergelyStatusDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_START_SYNC:
        return m_job.OnStartSync();
    case UM_START_COMBINE:
        return m_job.OnStartCombine();
    case UM_PING:
        return 1;
    case UM_JOB_DONE:
        return OnJobDone();
    case UM_BRING_TO_FRONT:
        BringToFront();
        return 1;
    case kStatusChanged:
        ShowStatusState(m_root, m_status.TakeState());
        return 0;
    case kShowBox: {
        // Only this process's own worker puts a request here.
        if (kq::CurrentMessageSenderPid() != 0 || !lParam) return 0;
        const auto& request = *reinterpret_cast<const kq::MessageBoxRequest*>(lParam);
        return m_previousBackend ? m_previousBackend(request)
                                 : kq::DefaultButtonAnswer(request.style);
    }
    default:
        return CDialog::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CMergelyStatusDlg::OnJobDone() {
    ShowWindow(SW_HIDE);
    if (m_job.WorkerExists()) {
        while (!m_job.WorkerEnded())
            Sleep(kPollMs);
        m_job.WaitForWorker();
    }
    PostMessage(WM_CLOSE);
    return 1;
}

void CMergelyStatusDlg::BringToFront() {
    SetForegroundWindow();
    BringWindowToTop();
}

// While the job runs the dialog cannot be ended, moved or closed.
void CMergelyStatusDlg::OnOK() {
    if (m_job.WorkerExists()) return;
    DestroyWindow();
}

void CMergelyStatusDlg::OnCancel() {
    if (m_job.WorkerExists()) return;
    DestroyWindow();
}

void CMergelyStatusDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if (m_job.WorkerExists()) return;
    CDialog::OnSysCommand(id, lParam);
}

void CMergelyStatusDlg::OnPaint() {
    if (m_root)
        m_root->OnPaint();
    else
        CDialog::OnPaint();
}

BOOL CMergelyStatusDlg::OnEraseBkgnd(CDC* dc) {
    return m_root ? TRUE : CDialog::OnEraseBkgnd(dc);
}

void CMergelyStatusDlg::OnDestroy() {
    if (m_job.Parent()) m_link.SendChildClosed(m_job.Parent());
    if (m_boxesRouted) {
        kq::SetMessageBoxBackend(m_previousBackend);
        m_boxesRouted = false;
    }
    m_status.SetDialog(0);
    m_link.SetOwner(0);
    delete m_root;
    m_root = nullptr;
    CDialog::OnDestroy();
    if (m_quitOnDestroy) PostQuitMessage(0);
}
