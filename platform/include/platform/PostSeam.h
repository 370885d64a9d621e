// Posting a window message from a library that has no window layer (the
// conversion library's progress). The window layer installs its PostMessage
// as the backend when the process loads it; without one a post goes nowhere
// and answers FALSE.
#pragma once

#include "platform/WinTypes.h"

#include <functional>

namespace kq {
using PostMessageHandler = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

// Installs the backend (an empty handler removes it). Returns the previous one.
PostMessageHandler SetPostMessageBackend(PostMessageHandler backend);

// Posts through the backend; FALSE when there is none.
BOOL PostThroughBackend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
} // namespace kq
