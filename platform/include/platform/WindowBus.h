// The window bus between the programs of one user. Each process with a Qt
// application serves one Unix-domain socket in the private runtime folder on
// its GUI thread and publishes its top-level windows there (token, process,
// thread, class name, whether the window has a parent). Other programs find
// those windows with EnumWindows and FindWindow and reach them with the bus
// forms of SendMessage and PostMessage.
//
// Window tokens: a window's own token is known only in its process. The bus
// gives each top-level window a second, machine-wide token (BusHandle) that
// every program can use; EnumWindows and FindWindow answer it for windows of
// other programs and the local token for the caller's own windows. Pass
// BusHandle(hwnd) to another program (on a command line, in a file).
#pragma once
#include "platform/Window.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Every top-level window of every program of the user, the caller's first,
// until proc answers FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// The first top-level window with that class name (and that title when one
// is given), the caller's own windows first; 0 when there is none.
HWND FindWindow(LPCSTR className, LPCSTR windowName);
#define FindWindowA FindWindow
// The thread that owns the window; the process id goes to processId. 0 for a
// window that does not exist.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

namespace kq {
// The machine-wide token of a top-level window of this process (0 for a
// child window or a window that does not exist).
HWND BusHandle(HWND hwnd);
// Whether the token names a live window of another program.
bool IsRemoteWindow(HWND hwnd);
// The class name the bus publishes for a window (class names are not kept
// by the window layer; programs name their main windows here).
void SetWindowClassName(HWND hwnd, const char* className);

// SendMessage to any window: the caller's own windows directly, another
// program's through its socket. Waiting for the answer, the GUI thread
// still serves sends that arrive (so two programs may send to each other);
// a peer that has gone or stays silent past the reply time-out gives 0 with
// ERROR_TIMEOUT (silent) or ERROR_INVALID_WINDOW_HANDLE (gone). WM_COPYDATA
// carries the COPYDATASTRUCT's bytes; other messages carry wParam and
// lParam as numbers, so pointers in them cannot cross.
LRESULT BusSendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// PostMessage to any window; WM_COPYDATA cannot be posted.
BOOL BusPostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL BusIsWindow(HWND hwnd);
HWND BusGetParent(HWND hwnd);
BOOL BusSetForegroundWindow(HWND hwnd);

// While a message that came over the bus is being handled: the sending
// process's id; 0 for a message from the own process.
DWORD CurrentMessageSenderPid();
// The bound on waiting for another program's answer (30 s by default).
void SetBusReplyTimeout(DWORD milliseconds);
// Publishes the process's top-level windows now (it happens on its own
// every few tens of milliseconds while the message loop runs).
void PublishWindows();
} // namespace kq
