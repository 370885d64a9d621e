// Waits that keep the windows painted.
//
// A program that waits on its GUI thread (Sleep, a process wait, a socket
// select) would otherwise leave its windows as the window system last saw
// them: a box shown before the wait stays an empty frame, and whatever a
// closed message box covered stays covered. The core's blocking waits
// therefore wait in short slices and call PumpWhileWaiting between them.
// The window layer registers the pump when it starts: on the GUI thread it
// lets the window system expose and repaint the windows from what has been
// drawn on them, and takes no user input, no posted message and no timer.
// Without a window layer, or on any other thread, the pump does nothing and
// the waits behave as plain waits.
#pragma once

#include "platform/WinTypes.h"

namespace kq {
// Answers true when it pumped (the caller is the GUI thread of a process
// with windows), false when the caller should simply wait.
using WaitPump = bool (*)();
// Whether the pump would pump on the calling thread.
using WaitPumpApplies = bool (*)();
void SetWaitPump(WaitPump pump, WaitPumpApplies applies);
bool PumpWhileWaiting();
bool WaitPumpAppliesHere();
// The longest slice a pumping wait blocks before pumping again.
constexpr DWORD kWaitPumpSliceMs = 15;
} // namespace kq
