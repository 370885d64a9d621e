// The window menu of top-level windows, for the default window procedure.
#pragma once

#include "platform/WinTypes.h"

class CWnd;

namespace kq {
// Opens the window menu of a top-level window with WS_SYSMENU at its
// top-left corner and sends WM_SYSCOMMAND with the chosen item's id.
void OpenSystemMenu(CWnd* wnd);
// What DefWindowProc does with a WM_SYSCOMMAND.
void DefaultSysCommand(CWnd* wnd, UINT command, LPARAM lParam);
} // namespace kq
