/*
 * Shows a job's progress in a window on the program's thread while a worker runs the conversion.
 * Open builds the window first, and Run then serves its messages until the window is destroyed.
 * Progress and the job's end both arrive as messages: the one moves the bar, the other leads
 * through OnJobDone to a close. OnDestroy then frees the screen and ends the loop.
 */
#include "ConvaroDlg.h"

#include "ConvaroIds.h"

#include "Errdeck.h"
#include "kqproto/Messages.h"

#include "gadget/GBarProgress.h"
#include "gadget/GLabel.h"
#include "gadget/GRootMaster.h"

#include "platform/Frame.h"
#include "platform/Loop.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/WindowBus.h"

#include <cstring>
#include <new>

GADGET_IMPLEMENT_CLASS(CGKQCVRoot, CGRoot);

namespace {
constexpr DWORD kPollMs = 50;
constexpr int kBarId = 2;
} // namespace

CGKQCVRoot::CGKQCVRoot(CGCore* parent, CWnd* window)
    : CGRoot(parent, 0, GS_ACTIVE, 1, 0x02C0C0C0, window, FALSE) {}

CConvaroDlg::CConvaroDlg() : CDialog(IDD_CONVARO_DIALOG) {}

CConvaroDlg::~CConvaroDlg() {
    // Done here, while virtual calls still reach this class, so that its own OnDestroy runs and
    // deletes m_root.
    if (m_hWnd) DestroyWindow();
}

HWND CConvaroDlg::Open(const ConversionRequest& request) {
    if (!Create(IDD_CONVARO_DIALOG)) return 0;
    DragAcceptFiles(m_hWnd, FALSE);
    BuildStatusScreen(request.showProgress);
    SetWindowText(kq::LoadStringText(IDS_STATUS_TITLE).c_str());
    m_working = true;
    return m_hWnd;
}

void CConvaroDlg::BuildStatusScreen(bool showProgress) {
    try {
        m_root = new CGKQCVRoot(GetRootMaster(), this);
        m_root->SetSize(300, 90);
        new CGLabel(m_root, 1, GS_ACTIVE, 25, 10, 250, 20, 0, 0x02CACACA, GA_CENTRE, 0x02000000, 14,
                    0, kq::LoadStringText(IDS_CONVERTING).c_str());
        new CGBarProgress(m_root, kBarId, GS_ACTIVE, 25, 40, 250, 15);
    } catch (const std::bad_alloc&) {
        delete m_root;
        m_root = nullptr;
        DisplayMessage(0, 2, 0);
    }
    if (showProgress) {
        MoveWindow(0, 0, 300, 90, TRUE);
        ShowWindow(SW_SHOW);
    } else {
        // The window stays hidden and without size, but it exists and still receives the progress
        // and end messages.
        if (m_root) m_root->SetState(0);
        MoveWindow(0, 0, 0, 0, FALSE);
    }
}

// Runs on the worker and has to post, not send: OnJobDone waits until the worker has ended, and a
// worker waiting for that handler to return would never get there.
void CConvaroDlg::JobDone(int) {
    ::PostMessage(m_hWnd, UM_JOB_DONE, 0, 0);
}

void CConvaroDlg::Run(const CGKQCVDocument& document, const std::function<bool()>& jobEnded) {
    if (!m_hWnd) return;
    m_document = &document;
    m_jobEnded = jobEnded;
    m_running = true;
    kq::RunMessageLoop();
    m_running = false;
    m_document = nullptr;
}

void CConvaroDlg::NotifyParent(LONG window, const std::string& resultPath) {
    const HWND parent = static_cast<HWND>(window);
    // A cut path would name another file: such a result is not sent.
    if (resultPath.size() >= static_cast<size_t>(kCopyDataBytes) || !::IsWindow(parent)) return;
    // The record is sent at its full fixed size. Zero-filling it and refusing longer paths above
    // leave at least one NUL after the path.
    char record[kCopyDataBytes] = {};
    std::memcpy(record, resultPath.data(), resultPath.size());
    COPYDATASTRUCT data{};
    data.dwData = CD_CONVERT_RESULT;
    data.cbData = kCopyDataBytes;
    data.lpData = record;
    ::SendMessage(parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

LRESULT CConvaroDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case UM_JOB_DONE:
        // Only the own worker ends the job.
        if (kq::CurrentMessageSenderPid() != 0) return 0;
        return OnJobDone();
    case UM_CONVERT_PROGRESS:
        if (kq::CurrentMessageSenderPid() != 0) return 0;
        return OnConvertProgress(lParam);
    default:
        return CDialog::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CConvaroDlg::OnJobDone() {
    ShowWindow(SW_HIDE);
    if (m_jobEnded)
        while (!m_jobEnded())
            Sleep(kPollMs);
    // Cleared before the close is posted, because OnOK, OnCancel and OnSysCommand do nothing while
    // it is set.
    m_working = false;
    PostMessage(WM_CLOSE);
    return 1;
}

LRESULT CConvaroDlg::OnConvertProgress(LPARAM percent) {
    // Outside Run there is no document and one file is assumed. With two planned files, 100 from
    // the first shows 50, and 50 from the second makes 150 / 2 = 75.
    const int planned = m_document ? m_document->m_plannedFiles : 1;
    const int shown = m_progress.Add(static_cast<int>(percent), planned);
    m_shownPercent = shown;
    if (m_root) {
        if (auto* bar = static_cast<CGBarProgress*>(m_root->FindChildById(kBarId)))
            bar->SetPercent(shown);
    }
    return 1;
}

void CConvaroDlg::OnOK() {
    if (m_working) return;
    DestroyWindow();
}

void CConvaroDlg::OnCancel() {
    if (m_working) return;
    DestroyWindow();
}

void CConvaroDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if (m_working) return;
    CDialog::OnSysCommand(id, lParam);
}

void CConvaroDlg::OnPaint() {
    if (m_root)
        m_root->OnPaint();
    else
        CDialog::OnPaint();
}

BOOL CConvaroDlg::OnEraseBkgnd(CDC* dc) {
    return m_root ? TRUE : CDialog::OnEraseBkgnd(dc);
}

void CConvaroDlg::OnDestroy() {
    delete m_root;
    m_root = nullptr;
    CDialog::OnDestroy();
    // Quits only a loop that Run has started; otherwise the quit message would stay queued and end
    // a later loop at once.
    if (m_running) PostQuitMessage(0);
}
