/*
 * Starts a child program, finds its main window and keeps that window as the channel for later
 * messages. Start waits until the child is idle, searches its windows for one that answers
 * UM_PING, and fills the record only after one was found. From then on a non-zero m_window marks
 * the record as in use, and the send methods do nothing without it. Clear makes the record free
 * again.
 */
#include "GProcess.h"

#include "kqproto/Messages.h"

#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/WindowBus.h"

#include <vector>

GADGET_IMPLEMENT_CLASS(CGProcess, CGCore);

namespace {
// One turn of the loop in Start can take this wait plus a full search of about 50 x 20 ms, so
// roughly 6 seconds; the start bound is checked once per turn and can be overrun by that much.
constexpr DWORD kIdleStepMs = 5000;
constexpr int kProbeRounds = 50;
constexpr DWORD kProbePauseMs = 20;
// A child that stays busy is not waited for without end: after this long
// the start fails as for a program that cannot be started.
DWORD g_startBoundMs = 30000;

struct Probe {
    DWORD processId;
    DWORD threadId;
    HWND found;
};

BOOL ProbeWindow(HWND hwnd, LPARAM lParam) {
    auto* probe = reinterpret_cast<Probe*>(lParam);
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(hwnd, &processId);
    // Only a window without a parent, made by the child's first thread, is a candidate. TRUE lets
    // the enumeration go on, FALSE ends it.
    if (processId != probe->processId || threadId != probe->threadId || GetParent(hwnd))
        return TRUE;
    if (::SendMessage(hwnd, UM_PING, 0, 0) == 0) return TRUE;
    probe->found = hwnd;
    return FALSE;
}
} // namespace

HWND FindMainWindow(DWORD processId, DWORD threadId) {
    // The search state is the caller's own, so searches never meet.
    Probe probe{processId, threadId, 0};
    for (int round = 0; round < kProbeRounds; ++round) {
        EnumWindows(ProbeWindow, reinterpret_cast<LPARAM>(&probe));
        Sleep(kProbePauseMs);
        if (probe.found) break;
    }
    return probe.found;
}

// The name ends at the first blank and is upper-cased: "tool.exe /a" gives "TOOL.EXE". A line that
// starts with a blank is kept whole.
std::string ProgramNameOf(const std::string& commandLine) {
    const size_t blank = commandLine.find(' ');
    std::string name =
        blank == std::string::npos || blank == 0 ? commandLine : commandLine.substr(0, blank);
    std::vector<unsigned char> text(name.begin(), name.end());
    text.push_back(0);
    _mbsupr(text.data());
    return std::string(reinterpret_cast<const char*>(text.data()));
}

CGProcess::CGProcess(CGCore* parent, int id, const PROCESS_INFORMATION* info, LONG value)
    : CGCore(parent, id), m_value(value) {
    if (info) m_processInfo = *info;
}

BOOL CGProcess::Start(const std::string& commandLine, BOOL hidden) {
    STARTUPINFO startup{};
    startup.cb = sizeof(startup);
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    // CreateProcess takes a writable, terminated buffer, so the line is copied.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    PROCESS_INFORMATION info{};
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info))
        return FALSE;

    const DWORD started = GetTickCount();
    HWND window = 0;
    DWORD wait = WAIT_TIMEOUT;
    while ((wait = WaitForInputIdle(info.hProcess, kIdleStepMs)) == WAIT_TIMEOUT) {
        if ((window = FindMainWindow(info.dwProcessId, info.dwThreadId)) != 0) break;
        // The unsigned difference stays right when the tick count wraps past zero.
        if (GetTickCount() - started >= g_startBoundMs) break;
    }
    // A child that has ended has no window to find.
    if (wait != WAIT_FAILED) window = FindMainWindow(info.dwProcessId, info.dwThreadId);
    // The record keeps just the ids; the handles are closed on success and failure alike.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    info.hProcess = nullptr;
    info.hThread = nullptr;
    if (!window) return FALSE;

    m_window = window;
    m_processInfo = info;
    m_name = ProgramNameOf(commandLine);
    return TRUE;
}

LRESULT CGProcess::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return m_window ? ::SendMessage(m_window, msg, wParam, lParam) : 0;
}

LRESULT CGProcess::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_window) ::PostMessage(m_window, msg, wParam, lParam);
    return 0;
}

void CGProcess::SendShowChild(BOOL show) {
    SendMessage(UM_SHOW_CHILD, 0, show ? SW_RESTORE : 0);
}

void CGProcess::SetStartBound(DWORD milliseconds) {
    g_startBoundMs = milliseconds;
}

// m_value is left alone, as StartChild sets it anew on reuse.
void CGProcess::Clear() {
    m_window = 0;
    m_name.clear();
    m_word = 0;
    m_processInfo = PROCESS_INFORMATION{};
}
