// The window bus between the programs of one user. Each process with a Qt
// application serves one Unix-domain socket in the private runtime folder on
// its GUI thread and publishes its top-level windows there (token, process,
// thread, parent, class name, title). Other programs find those windows with
// EnumWindows and FindWindow.
//
// Window tokens are unique among all programs of the user, so a window's
// m_hWnd may be handed to another program (on a command line, in a file),
// and the plain SendMessage, PostMessage, IsWindow, GetParent and
// SetForegroundWindow reach another program's window through the bus.
// Across programs, SendMessage waits for the answer; the GUI thread still
// serves sends that arrive meanwhile (so two programs may send to each
// other); a peer that has gone or stays silent past the reply time-out gives
// 0 with ERROR_INVALID_WINDOW_HANDLE (gone) or ERROR_TIMEOUT (silent).
// WM_COPYDATA carries the COPYDATASTRUCT's bytes whole, WM_SETTEXT and
// WM_GETTEXT their text; the programs' own messages (WM_USER and above) and
// the few system messages of numbers (WM_CLOSE, WM_COMMAND, ...) carry
// wParam and lParam as numbers. Every other system message, and the
// platform's dialog and control messages that hold pointers, give 0 with
// ERROR_INVALID_PARAMETER, as does a post of anything but numbers. A program
// never takes a pointer out of a message another program could send.
// The serving side reads frames as they come without waiting for the rest,
// drops a connection whose frame or reply is late, and takes a bounded
// number of connections from each peer.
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
// Whether the token names a live window of another program.
bool IsRemoteWindow(HWND hwnd);
// Sets the class name the bus publishes for a window (CreateEx records the
// class name it is given; this names windows made without one).
void SetWindowClassName(HWND hwnd, const char* className);

// The plain calls under names of their own, for code that wants to say that
// the window may belong to another program.
LRESULT BusSendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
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
