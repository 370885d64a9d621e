// A program written the framework way that plays every side of the exchange
// between the viewer and a program it starts, with the plain window calls
// only (the way the programs of the suite are written):
//   parent              a frame of class "KqBusViewer"; when told to start
//                       (WM_USER + 1) it starts "child" hidden with its own
//                       m_hWnd on the command line, finds the child's window
//                       by the probe, starts an "impostor", then asks the
//                       child for its job and takes results only from it.
//                       Ends with 0 when every check held, else with the
//                       number of the first check that failed (all failed
//                       checks are named on stderr).
//   child /PWH=<hex>    a hidden frame that answers the probe; on 0x700 a
//                       worker thread sends the parent a release request
//                       and the result by WM_COPYDATA; on 0x703 it ends with
//                       the result 15 (anything else names a failed check).
//   impostor /PWH=<hex> finds the parent by class and sends it a result that
//                       it must refuse; ends with 100 when it was refused.
#include "platform/App.h"
#include "platform/Process.h"
#include "platform/Thread.h"
#include "platform/WindowBus.h"

#include "ChildProbe.h"
#include "kqproto/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT UM_START_TEST = WM_USER + 1;
constexpr DWORD kResult = 15;
constexpr const char* kViewerClass = "KqBusViewer";

// The path record: a NUL-terminated path, the rest filled with a
// pattern so that the receiver can tell every byte arrived.
void MakePathRecord(char (&record)[kCopyDataBytes], const char* path) {
    for (int i = 0; i < kCopyDataBytes; ++i)
        record[i] = static_cast<char>(0xA0 + i % 37);
    std::strcpy(record, path);
}
bool IsPathRecord(const COPYDATASTRUCT* cds, const char* path) {
    if (!cds || cds->cbData != kCopyDataBytes || !cds->lpData) return false;
    char expected[kCopyDataBytes];
    MakePathRecord(expected, path);
    return std::memcmp(expected, cds->lpData, kCopyDataBytes) == 0;
}
constexpr const char* kOutputPath = "/home/user/data/measurement 01.kqs";

HWND ParentFromCommandLine(const char* line) {
    const char* flag = line ? std::strstr(line, "/PWH=") : nullptr;
    return flag ? static_cast<HWND>(std::strtoul(flag + 5, nullptr, 16)) : 0;
}

// ---- parent ----------------------------------------------------------------

int g_firstFailed = 0;

void Check(bool ok, int number, const char* what) {
    if (ok) return;
    if (!g_firstFailed) g_firstFailed = number;
    std::fprintf(stderr, "kqbus_app parent: check %d failed: %s\n", number, what);
}

class ViewerFrame : public CFrameWnd {
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
        cs.lpszClass = kViewerClass;
        return TRUE;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == UM_START_TEST) {
            StartTest();
            return 0;
        }
        return CFrameWnd::WindowProc(msg, wParam, lParam);
    }

    BOOL OnCopyData(CWnd*, COPYDATASTRUCT* cds) override {
        // Only the program this window started may report to it.
        if (!m_child.hProcess || kq::CurrentMessageSenderPid() != m_child.dwProcessId) {
            ++m_refused;
            return FALSE;
        }
        switch (cds ? cds->dwData & 0xFFFF : 0) {
        case CD_RELEASE_FILE & 0xFFFF:
            Check(cds->dwData == CD_RELEASE_FILE, 2, "release request code");
            Check(IsPathRecord(cds, kOutputPath), 3, "release request path arrived whole");
            m_releaseAsked = true;
            return TRUE;
        case CD_SYNC_RESULT:
            Check((cds->dwData >> 16) == kResult, 4, "result word");
            Check(IsPathRecord(cds, kOutputPath), 5, "result path arrived whole");
            Check(m_releaseAsked, 6, "release request came first");
            m_resultTaken = true;
            Check(::PostMessage(m_childWnd, UM_JOB_DONE), 7, "post job done to the child");
            m_state = State::WaitChildExit;
            return TRUE;
        default:
            return FALSE;
        }
    }

    void OnTimer(UINT_PTR) override {
        DWORD code = STILL_ACTIVE;
        if (m_state == State::WaitImpostor) {
            GetExitCodeProcess(m_impostor.hProcess, &code);
            if (code == STILL_ACTIVE && !TimedOut()) return;
            Check(code == 100, 8, "the impostor's result was refused");
            Check(m_refused == 1, 9, "one refused report");
            Check(!m_resultTaken, 10, "no result taken from the impostor");
            m_state = State::WaitResult;
            Check(::PostMessage(m_childWnd, UM_START_SYNC), 11, "post job start to the child");
        } else if (m_state == State::WaitChildExit) {
            GetExitCodeProcess(m_child.hProcess, &code);
            if (code == STILL_ACTIVE && !TimedOut()) return;
            Check(code == kResult, 12, "the child's exit code is its result");
            Check(!::IsWindow(m_childWnd), 13, "the child's window is gone with it");
            Finish();
        } else if (TimedOut()) {
            Check(false, 14, "the child reported within the bound");
            Finish();
        }
    }

private:
    enum class State { Idle, WaitImpostor, WaitResult, WaitChildExit, Done };

    bool Start(const char* mode, PROCESS_INFORMATION* info) {
        char line[64];
        std::snprintf(line, sizeof(line), "kqbus_app.exe %s /PWH=%x", mode, m_hWnd);
        STARTUPINFO si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        return CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                             info) != FALSE;
    }

    // Finds the child's window as the viewer does: wait for it to become
    // idle in steps, then up to 50 probes 20 ms apart.
    HWND FindChildWindow() {
        kqtest::ChildProbe probe{m_child.dwProcessId, m_child.dwThreadId, 0};
        for (int step = 0; step < 6 && !probe.found; ++step) {
            if (WaitForInputIdle(m_child.hProcess, 5000) == WAIT_FAILED) break;
            for (int round = 0; round < 50 && !probe.found; ++round) {
                EnumWindows(kqtest::ProbeChildWindow, reinterpret_cast<LPARAM>(&probe));
                if (!probe.found) Sleep(20);
            }
        }
        return probe.found;
    }

    void StartTest() {
        if (m_state != State::Idle) return;
        m_started = GetTickCount();
        if (!Start("child", &m_child)) {
            Check(false, 15, "the child starts");
            return Finish();
        }
        m_childWnd = FindChildWindow();
        if (!m_childWnd) {
            Check(false, 16, "the child's window is found by the probe");
            return Finish();
        }
        DWORD pid = 0;
        GetWindowThreadProcessId(m_childWnd, &pid);
        Check(pid == m_child.dwProcessId, 17, "the child's window belongs to the child");
        // The child started hidden: its show command was SW_HIDE.
        Check(::SendMessage(m_childWnd, UM_SHOW_CHILD) == 1 + SW_HIDE, 18,
              "the child started hidden");
        if (!Start("impostor", &m_impostor)) {
            Check(false, 19, "the impostor starts");
            return Finish();
        }
        m_state = State::WaitImpostor;
        SetTimer(1, 20);
    }

    bool TimedOut() const { return GetTickCount() - m_started > 60000; }

    void Finish() {
        m_state = State::Done;
        KillTimer(1);
        for (PROCESS_INFORMATION* info : {&m_child, &m_impostor}) {
            if (!info->hProcess) continue;
            CloseHandle(info->hProcess);
            CloseHandle(info->hThread);
            *info = PROCESS_INFORMATION{};
        }
        PostMessage(WM_CLOSE);
    }

    State m_state = State::Idle;
    PROCESS_INFORMATION m_child{};
    PROCESS_INFORMATION m_impostor{};
    HWND m_childWnd = 0;
    DWORD m_started = 0;
    int m_refused = 0;
    bool m_releaseAsked = false;
    bool m_resultTaken = false;
};

// ---- child -----------------------------------------------------------------

HWND g_parent = 0;
int g_exitCode = 0;

// The job: asks the parent to release the output, then reports the result,
// both by a plain SendMessage from this worker thread.
UINT RunJob(LPVOID) {
    if (!IsWindow(g_parent)) return 1;
    char record[kCopyDataBytes];
    MakePathRecord(record, kOutputPath);
    COPYDATASTRUCT release{CD_RELEASE_FILE, sizeof(record), record};
    if (SendMessage(g_parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&release)) != 1) return 2;
    COPYDATASTRUCT result{CD_SYNC_RESULT | (kResult << 16), sizeof(record), record};
    if (SendMessage(g_parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&result)) != 1) return 3;
    return 0;
}

class ChildFrame : public CFrameWnd {
public:
    int initialShow = SW_SHOWNORMAL;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case UM_PING:
            return 1;
        case UM_SHOW_CHILD:
            ShowWindow(SW_SHOWNORMAL);
            return 1 + initialShow;
        case UM_START_SYNC:
            if (!m_worker) {
                m_worker = AfxBeginThread(RunJob, nullptr);
                m_worker->m_bAutoDelete = FALSE;
            }
            return 0;
        case UM_JOB_DONE: {
            // The parent answers the result while the worker is still in
            // its send: wait for the worker to return.
            DWORD code = 99;
            if (m_worker && WaitForSingleObject(m_worker->m_hThread, 30000) == WAIT_OBJECT_0)
                GetExitCodeThread(m_worker->m_hThread, &code);
            delete m_worker;
            m_worker = nullptr;
            g_exitCode = code == 0 ? static_cast<int>(kResult) : 40 + static_cast<int>(code);
            PostMessage(WM_CLOSE);
            return 0;
        }
        default:
            return CFrameWnd::WindowProc(msg, wParam, lParam);
        }
    }

private:
    CWinThread* m_worker = nullptr;
};

// ---- the application ---------------------------------------------------------

class BusApp : public CWinApp {
public:
    BOOL InitInstance() override {
        std::string line = m_lpCmdLine ? m_lpCmdLine : "";
        if (line == "parent") {
            // Started without a show command: the usual one.
            Check(m_nCmdShow == SW_SHOWNORMAL, 1, "the parent's show command is SW_SHOWNORMAL");
            auto* frame = new ViewerFrame;
            if (!frame->Create(nullptr, "Viewer")) return FALSE;
            m_pMainWnd = frame;
            frame->ShowWindow(m_nCmdShow);
            return TRUE;
        }
        g_parent = ParentFromCommandLine(line.c_str());
        if (line.rfind("child ", 0) == 0) {
            g_exitCode = 30;
            if (!IsWindow(g_parent)) return FALSE;
            g_exitCode = 31;
            if (FindWindow(kViewerClass, nullptr) != g_parent) return FALSE;
            auto* frame = new ChildFrame;
            frame->initialShow = m_nCmdShow;
            g_exitCode = 32;
            if (!frame->Create(nullptr, "Child")) return FALSE;
            m_pMainWnd = frame;
            frame->ShowWindow(m_nCmdShow);
            g_exitCode = 33;
            return TRUE;
        }
        if (line.rfind("impostor ", 0) == 0) {
            g_exitCode = 3;
            if (FindWindow(kViewerClass, nullptr) != g_parent) return FALSE;
            char record[kCopyDataBytes];
            MakePathRecord(record, kOutputPath);
            COPYDATASTRUCT result{CD_SYNC_RESULT | (kResult << 16), sizeof(record), record};
            LRESULT answer =
                SendMessage(g_parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&result));
            g_exitCode = answer == 0 ? 100 : 4;
            return FALSE;
        }
        g_exitCode = 2;
        return FALSE;
    }

    int ExitInstance() override {
        CWinApp::ExitInstance();
        if (m_lpCmdLine && std::strcmp(m_lpCmdLine, "parent") == 0) return g_firstFailed;
        return g_exitCode;
    }
};

BusApp theApp;

} // namespace

KQ_IMPLEMENT_APP_MAIN()
