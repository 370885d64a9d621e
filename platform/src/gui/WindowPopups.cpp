// GetLastActivePopup over the window table's owner links.
#include "WindowInternal.h"

namespace {
// Owner chains are short; the bound only keeps a cycle made through
// SetOwner from hanging the caller.
constexpr int kMaxDepth = 64;

bool IsOwnedBy(HWND window, HWND owner) {
    CWnd* w = kq::LookupWindow(window);
    for (int depth = 0; w && depth < kMaxDepth; ++depth) {
        CWnd* up = w->GetOwner();
        if (!up || (w->GetStyle() & WS_CHILD)) return false;
        if (up->m_hWnd == owner) return true;
        w = up;
    }
    return false;
}
} // namespace

HWND GetLastActivePopup(HWND hwnd) {
    if (!kq::LookupWindow(hwnd)) return 0;
    const HWND active = kq::CurrentActive();
    if (active && active != hwnd && IsOwnedBy(active, hwnd)) return active;
    HWND current = hwnd;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        HWND newest = 0;
        for (HWND w : kq::RelatedWindows(current, false))
            if (::IsWindowVisible(w)) newest = w;
        if (!newest) return current;
        current = newest;
    }
    return current;
}
