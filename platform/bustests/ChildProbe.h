// How the test programs find the window of a child they started, the way the
// viewer finds its sync-processor's: a top-level window of the child's
// process and thread, without a parent, that answers the ping with non-zero.
#pragma once

#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/WindowBus.h"

namespace kqtest {

constexpr UINT kChildPing = 0x702;

struct ChildProbe {
    DWORD pid;
    DWORD tid;
    HWND found;
};

// EnumWindows callback; lParam points at a ChildProbe.
inline BOOL ProbeChildWindow(HWND hwnd, LPARAM lParam) {
    auto* probe = reinterpret_cast<ChildProbe*>(lParam);
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(hwnd, &pid);
    if (pid != probe->pid || tid != probe->tid || GetParent(hwnd)) return TRUE;
    if (SendMessage(hwnd, kChildPing, 0, 0) == 0) return TRUE;
    probe->found = hwnd;
    return FALSE;
}

} // namespace kqtest
