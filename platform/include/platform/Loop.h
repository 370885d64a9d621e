// The message loop of a GUI thread: pumping, running until PostQuitMessage,
// and the start-up of the GUI layer. Timers can be switched to manual ticks
// so that tests decide when they fire.
#pragma once

#include "platform/Messages.h"

#include <functional>

namespace kq {
// Makes sure the process has its Qt application object and that the window
// layer's input routing and message-box backend are installed. Called by
// every window creation; a program calls it before its first window.
void StartGui();

// Handles everything that is waiting: Qt events, posted messages and
// pending paints. Returns without waiting.
void PumpMessages();
// The paint-only pump for a program that waits on its GUI thread (for a
// unit's answer, a child process): call it between short waits. It lets the
// window system expose and repaint the windows, delivers WM_PAINT to
// windows with something to paint and puts what was drawn through window
// contexts on the screen. It takes no user input, and posted messages,
// timer ticks and idle work that fall due wait until the program's own loop
// runs again. Safe inside handlers (it does not nest); does nothing on
// another thread or in a process without windows.
void PumpPaintMessages();
// Runs the thread's message loop until PostQuitMessage and answers the exit
// code given to it. A quit posted before the loop starts ends it at once.
int RunMessageLoop();

// The thread's own look at every message before it is dispatched, after
// the PreTranslateMessage walk of the target window and its parents (the
// application's accelerators and tool tips); TRUE consumes the message. An
// empty filter removes it.
using MessageFilter = std::function<BOOL(MSG*)>;
void SetMessageFilter(MessageFilter filter);
// Idle processing: when a message loop starts, and once the queue has run
// empty after messages were handled, the handler is called with a count that starts at 0 and grows
// while it answers true (more idle work wanted); it is called again only
// after further messages.
using IdleHandler = std::function<bool(long count)>;
void SetIdleHandler(IdleHandler handler);

// Manual timers: while on, SetTimer starts no real timer and a timer fires
// only through FireTimer. Timers already running are not changed.
void SetManualTimers(bool manual);
// Delivers WM_TIMER for the window's timer now; false when that timer is
// not set (never set, or killed).
bool FireTimer(HWND hwnd, UINT_PTR id);
bool IsTimerSet(HWND hwnd, UINT_PTR id);
} // namespace kq
