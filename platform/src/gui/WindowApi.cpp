// Focus, activation, capture and painting of CWnd, and the token versions of
// the window operations.
#include "WindowInternal.h"

#include "platform/Desktop.h"
#include "platform/Input.h"
#include "platform/Loop.h"

#include <QApplication>

// ---- focus, activation, capture -----------------------------------------------

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    // The leading :: is needed here, since inside the class the plain name would find this member
    // again and recurse without end.
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}
CWnd* CWnd::GetForegroundWindow() {
    return FromHandle(::GetForegroundWindow());
}
void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

// Moves the focus record and the Qt focus together and returns the previous holder. A nonzero
// handle that names no window changes nothing and returns 0, while a zero handle is valid and
// takes the focus away.
HWND SetFocus(HWND hwnd) {
    HWND old = kq::CurrentFocus();
    CWnd* wnd = kq::LookupWindow(hwnd);
    if (hwnd && !wnd) return 0;
    // The record changes before Qt is asked to move the focus, so code run by Qt's focus events
    // already reads the new handle from GetFocus.
    kq::NoteFocus(hwnd);
    // A window without a widget only gets the record. For a zero handle, Qt's focus is cleared
    // only if the focused widget belongs to a known window, so other Qt widgets keep theirs.
    if (wnd && wnd->GetWidget())
        wnd->GetWidget()->setFocus(Qt::OtherFocusReason);
    else if (!hwnd && QApplication::focusWidget() &&
             kq::WindowOfWidget(QApplication::focusWidget()))
        QApplication::focusWidget()->clearFocus();
    return old;
}

HWND GetFocus() {
    return kq::CurrentFocus();
}

// Activation belongs to top-level windows, so a child's handle activates its top-level parent. The
// return value is the window that was active before, and 0 also stands for an unknown handle.
HWND SetActiveWindow(HWND hwnd) {
    HWND old = kq::CurrentActive();
    CWnd* wnd = kq::LookupWindow(hwnd);
    if (!wnd) return 0;
    CWnd* top = wnd->GetTopLevelParent();
    kq::NoteActive(top->m_hWnd);
    // A hidden window is still recorded as active, but Qt is asked to activate only a visible one.
    if (top->GetWidget() && top->GetWidget()->isVisible()) top->GetWidget()->activateWindow();
    return old;
}

HWND GetActiveWindow() {
    return kq::CurrentActive();
}

BOOL SetForegroundWindow(HWND hwnd) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    // A handle without a CWnd may belong to another program, so the request is passed on instead
    // of failing at once.
    if (!wnd) return kq::SetOtherProgramsWindowForeground(hwnd);
    SetActiveWindow(hwnd);
    // SetActiveWindow does not change the stacking order, so the top-level widget is raised
    // separately.
    if (QWidget* w = wnd->GetTopLevelParent()->GetWidget()) w->raise();
    return TRUE;
}

HWND GetForegroundWindow() {
    // Reads the same record as GetActiveWindow, so the two always agree.
    return kq::CurrentActive();
}

BOOL BringWindowToTop(HWND hwnd) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    if (!wnd || !wnd->GetWidget()) return FALSE;
    wnd->GetWidget()->raise();
    // Raising a child only reorders it among its siblings; any other window is activated as well.
    if (!(wnd->GetStyle() & WS_CHILD)) SetActiveWindow(hwnd);
    return TRUE;
}

// ---- painting --------------------------------------------------------------------

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

// Adds a client area to the pending region and schedules a paint; a null rect means the whole
// client area. The rectangle is clipped first: with a 200 by 100 client, {150, 50, 250, 150} adds
// only {150, 50, 200, 100}. If nothing remains, neither the erase flag nor the schedule is
// touched.
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    WindowState* st = kq::WindowState::Of(this);
    if (!m_hWnd || !st->widget) return;
    QRect client(QPoint(0, 0), st->widget->size());
    QRect area =
        rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) &
                   client
             : client;
    if (area.isEmpty()) return;
    st->updateRegion += area;
    // The flag is only ever set here, so a later call without erase does not cancel an earlier
    // request. StartPaint or a full validation clears it.
    if (erase) st->erasePending = true;
    kq::SchedulePaint(m_hWnd);
}

void CWnd::ValidateRect(LPCRECT rect) {
    WindowState* st = kq::WindowState::Of(this);
    // StartPaint advances this counter too, as both take area out of the update region.
    ++st->paintStarts;
    if (!rect) {
        st->updateRegion = QRegion();
        st->erasePending = false;
        return;
    }
    // No clipping to the client is needed, because subtracting can only shrink the region.
    st->updateRegion -=
        QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    // A pending erase survives as long as some area is still waiting to be painted.
    if (st->updateRegion.isEmpty()) st->erasePending = false;
}

void CWnd::UpdateWindow() {
    if (!m_hWnd) return;
    kq::PaintNow(this);
    // The screen shows the new surface at once, even for a window shown
    // just before and not yet exposed by the window system.
    kq::PresentNow(this);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT flags) {
    // Invalidation comes before the update so that one call with both flags paints the area it has
    // just added.
    if (flags & RDW_INVALIDATE) InvalidateRect(rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_UPDATENOW) UpdateWindow();
    return TRUE;
}

// Reports the bounding box of the pending area without validating it. A null rect just asks
// whether anything is pending.
BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL) {
    QRect b = kq::WindowState::Of(this)->updateRegion.boundingRect();
    // Right and bottom are exclusive in RECT, but QRect::right() is the last column inside. A box
    // at 10, 20 sized 30 by 40 gives {10, 20, 40, 60}, where right() would give 39.
    if (rect) *rect = {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return !b.isEmpty();
}

// ---- token versions ---------------------------------------------------------------

namespace {
// Runs f on the window behind a handle, or returns the fallback when there is none. The decltype
// is not evaluated, so f never runs with null; it only makes the fallback take f's result type.
template <typename F> auto WithWindow(HWND hwnd, F f, decltype(f(nullptr)) fallback) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    return wnd ? f(wnd) : fallback;
}
} // namespace

BOOL IsWindow(HWND hwnd) {
    return kq::LookupWindow(hwnd) != nullptr || kq::IsOtherProgramsWindow(hwnd);
}
BOOL DestroyWindow(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->DestroyWindow(); }, FALSE);
}
BOOL ShowWindow(HWND hwnd, int cmd) {
    return WithWindow(
        hwnd, [cmd](CWnd* w) { return w->ShowWindow(cmd); }, FALSE);
}
BOOL IsWindowVisible(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->IsWindowVisible(); }, FALSE);
}
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return WithWindow(
        hwnd, [enable](CWnd* w) { return w->EnableWindow(enable); }, FALSE);
}
BOOL IsWindowEnabled(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->IsWindowEnabled(); }, FALSE);
}
BOOL IsIconic(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->IsIconic(); }, FALSE);
}
BOOL IsZoomed(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->IsZoomed(); }, FALSE);
}
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // The comma drops the member's own result, so a known handle gives TRUE and only an unknown
    // one gives FALSE. The other wrappers written this way behave the same.
    return WithWindow(
        hwnd, [&](CWnd* w) { return w->MoveWindow(x, y, width, height, repaint), TRUE; }, FALSE);
}
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return WithWindow(
        hwnd,
        [&](CWnd* w) {
            // HWND_TOPMOST and friends name no window: raise for them.
            CWnd* after = kq::LookupWindow(insertAfter);
            // This also covers a zero insertAfter and handles with no CWnd: all but HWND_BOTTOM
            // raise the widget.
            if (!after && !(flags & SWP_NOZORDER) && w->GetWidget()) {
                if (insertAfter == HWND_BOTTOM)
                    w->GetWidget()->lower();
                else
                    w->GetWidget()->raise();
                // The stacking is settled by now, so the member call must not act on the null
                // window in after.
                flags |= SWP_NOZORDER;
            }
            return w->SetWindowPos(after, x, y, cx, cy, flags);
        },
        FALSE);
}
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    return WithWindow(
        hwnd, [wp](CWnd* w) { return w->GetWindowPlacement(wp); }, FALSE);
}
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
    return WithWindow(
        hwnd, [wp](CWnd* w) { return w->SetWindowPlacement(wp); }, FALSE);
}
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    return WithWindow(
        hwnd, [rect](CWnd* w) { return w->GetClientRect(rect), TRUE; }, FALSE);
}
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    // The desktop is answered from the screen size, before the window lookup.
    if (hwnd == GetDesktopWindow() && rect) {
        *rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    return WithWindow(
        hwnd, [rect](CWnd* w) { return w->GetWindowRect(rect), TRUE; }, FALSE);
}
BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    return WithWindow(
        hwnd, [point](CWnd* w) { return w->ScreenToClient(point), TRUE; }, FALSE);
}
BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    return WithWindow(
        hwnd, [point](CWnd* w) { return w->ClientToScreen(point), TRUE; }, FALSE);
}
BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    return WithWindow(
        hwnd, [text](CWnd* w) { return w->SetWindowText(text), TRUE; }, FALSE);
}
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
    return WithWindow(
        hwnd, [&](CWnd* w) { return w->GetWindowText(buffer, maxCount); }, 0);
}
int GetWindowTextLength(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->GetWindowTextLength(); }, 0);
}
HWND GetParent(HWND hwnd) {
    if (CWnd* w = kq::LookupWindow(hwnd)) return w->GetParent() ? w->GetParent()->m_hWnd : 0;
    return kq::ParentOfOtherProgramsWindow(hwnd);
}
HWND GetAncestor(HWND hwnd, UINT flags) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    if (!wnd) return 0;
    switch (flags) {
    case GA_PARENT:
        // Only a WS_CHILD window has a parent in this sense. For other styles this gives 0, even
        // where GetParent returns a window.
        return (wnd->GetStyle() & WS_CHILD) && wnd->GetParent() ? wnd->GetParent()->m_hWnd : 0;
    case GA_ROOT:
        return wnd->GetTopLevelParent()->m_hWnd;
    case GA_ROOTOWNER: {
        CWnd* w = wnd->GetTopLevelParent();
        // An owner may itself be a child, so each step climbs to the owner's top-level window
        // before asking for the next owner. A dialog owned by a control in a frame thus ends at
        // the frame, if that has no owner. The chain must not form a circle.
        while (CWnd* owner = w->GetOwner())
            w = owner->GetTopLevelParent();
        return w->m_hWnd;
    }
    default:
        return 0;
    }
}
HWND GetDlgItem(HWND hwnd, int id) {
    return WithWindow(
        hwnd, [id](CWnd* w) { return w->GetDlgItem(id) ? w->GetDlgItem(id)->m_hWnd : 0; }, HWND{0});
}
int GetDlgCtrlID(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->GetDlgCtrlID(); }, 0);
}
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    return WithWindow(
        hwnd, [&](CWnd* w) { return w->InvalidateRect(rect, erase), TRUE; }, FALSE);
}
BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
    return WithWindow(
        hwnd, [rect](CWnd* w) { return w->ValidateRect(rect), TRUE; }, FALSE);
}
BOOL UpdateWindow(HWND hwnd) {
    return WithWindow(
        hwnd, [](CWnd* w) { return w->UpdateWindow(), TRUE; }, FALSE);
}
// Unsupported indices and unknown handles both return 0, which a caller cannot tell from a value
// that is really 0.
LONG GetWindowLong(HWND hwnd, int index) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    if (!wnd) return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(wnd->GetStyle());
    case GWL_EXSTYLE:
        return static_cast<LONG>(wnd->GetExStyle());
    case GWL_ID:
        return wnd->GetDlgCtrlID();
    default:
        return 0;
    }
}
