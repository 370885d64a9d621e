// Getting what windows show onto the screen while the program is busy: a
// window shown before blocking work is mapped, exposed and painted before
// the call that showed it returns, and drawing through a context that a
// program holds reaches the screen without waiting for the event loop.
#include "WindowInternal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <set>

#ifdef KQ_HAVE_XKB
#include <X11/Xlib.h>
#endif

namespace kq {
namespace {

// How long a shown window may take to be mapped and exposed by the window
// system and its manager before the caller goes on without it.
constexpr int kExposeWaitMs = 1000;

std::set<HWND>& StaleWindows() {
    static std::set<HWND> windows;
    return windows;
}

bool Exposed(QWidget* top) {
    QWindow* window = top->windowHandle();
    return window && window->isExposed() && top->testAttribute(Qt::WA_Mapped);
}

// Waits until the window system has exposed a shown top-level window,
// handling no user input meanwhile. False when it was not exposed in time
// (hidden again, minimised, or no window manager answer).
bool WaitExposed(QWidget* top) {
    if (Exposed(top)) return true;
    static bool waiting = false;
    if (waiting || !OnGuiThreadWithPump()) return false;
    waiting = true;
    {
        HoldMessages hold;
        // Wakes the wait now and then: the expose comes as a window-system
        // event, which wakes it by itself.
        QTimer wake;
        wake.start(5);
        QElapsedTimer elapsed;
        elapsed.start();
        while (!Exposed(top) && top->isVisible() && !top->isMinimized() &&
               elapsed.elapsed() < kExposeWaitMs)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    waiting = false;
    return Exposed(top);
}

// The display server has every request made so far: a picture put on a
// window is on the screen when this returns.
void SyncDisplay() {
#ifdef KQ_HAVE_XKB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* display = x11 ? x11->display() : nullptr) XSync(display, False);
#endif
}

// Repaints the widget from its surface now when its window is on the
// screen; otherwise the next paint shows it.
bool RepaintNow(QWidget* widget) {
    if (!widget->isVisible() || widget->paintingActive() || !widget->updatesEnabled() ||
        !Exposed(widget->window())) {
        widget->update();
        return false;
    }
    widget->repaint();
    return true;
}

} // namespace

void ShowDrawing(WindowState* st) {
    if (!st || !st->widget) return;
    // Whatever other contexts are still held: each call finished its pixels.
    StaleWindows().erase(st->wnd->m_hWnd);
    RepaintNow(st->widget);
}

void NoteSurfaceDrawn(HWND hwnd) {
    if (!StaleWindows().insert(hwnd).second) return;
    // The event loop shows it if nothing flushes it sooner.
    if (CWnd* wnd = LookupWindow(hwnd))
        if (QWidget* widget = wnd->GetWidget()) widget->update();
}

void FlushDrawing() {
    std::set<HWND> stale = std::move(StaleWindows());
    StaleWindows().clear();
    bool flushed = false;
    for (HWND hwnd : stale)
        if (CWnd* wnd = LookupWindow(hwnd))
            if (QWidget* widget = wnd->GetWidget()) flushed = RepaintNow(widget) || flushed;
    if (flushed) SyncDisplay();
}

void PresentNow(CWnd* wnd) {
    WindowState* st = WindowState::Of(wnd);
    if (!st || !st->widget || !st->widget->isVisible()) return;
    QWidget* widget = st->widget;
    QWidget* top = widget->window();
    if (top->isMinimized() || top->windowType() == Qt::ToolTip) return;
    StaleWindows().erase(wnd->m_hWnd);
    if (!WaitExposed(top)) {
        widget->update();
        return;
    }
    RepaintNow(widget);
    SyncDisplay();
}

} // namespace kq
