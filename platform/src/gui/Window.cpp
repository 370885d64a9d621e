// CWnd: creation, destruction, geometry, state, text and relations.
#include "GdiInternal.h"
#include "WindowInternal.h"

#include "platform/Desktop.h"
#include "platform/GdiDC.h"
#include "platform/Loop.h"
#include "platform/Text.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace kq {
namespace {

// The drawn window: its paint only copies the surface to the screen.
class WindowWidget : public QWidget {
public:
    // Keeps the handle, not a CWnd pointer: the widget is deleted later than its window, and a
    // paint in between then finds no window and draws nothing.
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), m_hwnd(hwnd) {
        setMouseTracking(true);
        // Tells Qt not to clear the area before a paint, since the surface is copied over it.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        WindowState* st = WindowState::Of(LookupWindow(m_hwnd));
        if (!st || st->surface.isNull()) return;
        QPainter painter(this);
        // Only the damaged parts are copied. Source and target rectangle are the same because
        // surface and widget share one coordinate system.
        for (const QRect& r : event->region())
            painter.drawImage(r, st->surface, r);
    }

private:
    HWND m_hwnd;
};

// A QImage without width or height is null and cannot be drawn on, so a client area of 0 x 50 gets
// a surface of 1 x 50.
QSize SurfaceSize(QSize client) {
    return QSize(std::max(client.width(), 1), std::max(client.height(), 1));
}

QString FromCodePage(const std::string& text) {
    return QString::fromStdString(ToUtf8(text));
}

bool IsTopLevel(const WindowState* st) {
    return !(st->style & WS_CHILD);
}

} // namespace

// Brings the surface and the recorded size up to the widget's present size and then tells the
// window. With nothing changed it returns early, so callers may use it after any step that could
// have resized the widget without sending a needless WM_SIZE.
void WindowState::SyncClientSize() {
    if (!widget) return;
    QSize now = widget->size();
    if (now == clientSize && !surface.isNull()) return;
    QImage grown(SurfaceSize(now), QImage::Format_RGB32);
    grown.fill(kWindowBackground);
    // The old picture is kept at the top left; an area that was added shows the background until
    // it is drawn.
    if (!surface.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, surface);
    }
    // Surface and size are stored before WM_SIZE goes out, so a handler that draws or asks for the
    // size meets the new state, and a nested call returns early.
    surface = std::move(grown);
    clientSize = now;
    WPARAM type = widget->isMinimized()   ? SIZE_MINIMIZED
                  : widget->isMaximized() ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    wnd->SendMessage(WM_SIZE, type, MAKELPARAM(now.width(), now.height()));
    wnd->Invalidate(TRUE);
}

} // namespace kq

// The state exists from construction on, so style, id and widget can be asked for before a window
// is created.
CWnd::CWnd() : m_state(std::make_unique<WindowState>()) {
    m_state->wnd = this;
}

CWnd::CWnd(HWND place) : CWnd() {
    m_hWnd = place;
}

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
    // Only the object the table holds for a handle destroys the window; one made from a bare
    // handle, such as wndBottom, merely carries it. Virtual calls now reach CWnd's own versions,
    // so a derived class that needs its OnDestroy must call DestroyWindow earlier.
    if (m_hWnd && kq::LookupWindow(m_hWnd) == this) DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    return kq::LookupWindow(hwnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
    // Turns corners into position and size: {10, 20, 110, 70} becomes 10, 20 with 100 x 50.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : 0, id,
                    param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR idOrMenu, LPVOID param) {
    // An object holds one window at a time; it can create another after DestroyWindow.
    if (m_hWnd) return FALSE;
    kq::StartGui();
    // The values follow the field order of CREATESTRUCT, which has height before width and y
    // before x.
    CREATESTRUCT cs{
        param, nullptr, reinterpret_cast<void*>(idOrMenu), parent,     height,    width,
        y,     x,       static_cast<LONG>(style),          windowName, className, exStyle};
    // PreCreateWindow may change any field, so the code below reads cs and not the parameters.
    if (!PreCreateWindow(cs)) return FALSE;
    CWnd* parentWnd = kq::LookupWindow(cs.hwndParent);
    if ((cs.style & WS_CHILD) && !parentWnd) return FALSE;
    if (!(cs.style & (WS_CHILD | WS_POPUP)) && cs.cx == CW_USEDEFAULT) {
        // A top-level window left to the system takes three quarters of the
        // work area, placed an eighth in, as the desktop gives a new
        // program's main window; 400 x 300 was too small to use.
        RECT work{0, 0, 1024, 768};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        const int w = work.right - work.left, h = work.bottom - work.top;
        // A work area of 1024 x 768 at the origin gives a window of 768 x 576 at (128, 96). The
        // size does not go below 400 x 300.
        cs.cx = std::max(w * 3 / 4, 400), cs.cy = std::max(h * 3 / 4, 300);
        if (cs.x == CW_USEDEFAULT) cs.x = work.left + w / 8, cs.y = work.top + h / 8;
    }
    // Serves children, popups and positions not settled above. A default in x or cx decides for y
    // or cy too, whatever those hold.
    if (cs.x == CW_USEDEFAULT) cs.x = 100, cs.y = 100;
    if (cs.cx == CW_USEDEFAULT) cs.cx = 400, cs.cy = 300;

    WindowState& st = *m_state;
    st.style = static_cast<DWORD>(cs.style);
    st.exStyle = cs.dwExStyle;
    // The menu field doubles as the control id of a child. For other windows the given parent is
    // only an owner: it is destroyed together with this window's owner but does not contain it.
    if (cs.style & WS_CHILD) {
        st.parent = cs.hwndParent;
        st.id = static_cast<int>(reinterpret_cast<UINT_PTR>(cs.hMenu));
    } else {
        st.owner = cs.hwndParent;
    }
    st.text = cs.lpszName ? cs.lpszName : "";
    // A class given by name (not by atom) is what FindWindow looks for.
    if (cs.lpszClass && reinterpret_cast<ULONG_PTR>(cs.lpszClass) > 0xFFFF)
        st.className = cs.lpszClass;
    // The handle must exist before the widget, because CreateWidget passes it on and the widget
    // finds its window through it.
    m_hWnd = kq::RegisterWindow(this);

    QWidget* widget = CreateWidget(cs, parentWnd ? parentWnd->GetWidget() : nullptr);
    st.widget = widget;
    kq::MapWidget(widget, m_hWnd);
    // Stays hidden until the end, so that WM_CREATE and the first WM_SIZE are handled before
    // anything shows.
    widget->setVisible(false);
    if (cs.style & WS_CHILD) {
        widget->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
    } else {
        widget->move(cs.x, cs.y);
        widget->resize(std::max(cs.cx, 0), std::max(cs.cy, 0));
        widget->setWindowTitle(kq::FromCodePage(st.text));
        kq::ApplyFrameStyle(widget, st.style, widget->windowType());
    }
    // A disabled top-level window keeps its widget enabled, the same rule as in EnableWindow.
    if ((cs.style & WS_DISABLED) && (cs.style & WS_CHILD)) widget->setEnabled(false);
    // The first surface is set up by hand, since SyncClientSize would send WM_SIZE ahead of
    // WM_CREATE.
    st.clientSize = widget->size();
    st.surface = QImage(kq::SurfaceSize(st.clientSize), QImage::Format_RGB32);
    st.surface.fill(kq::kWindowBackground);

    // A handler that answers -1 refuses the window, and what has been set up so far is undone.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // A handler may also have destroyed the window itself; the handle is then 0 and nothing is
    // left to size or show.
    if (!m_hWnd) return FALSE;
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(st.clientSize.width(), st.clientSize.height()));
    SendMessage(WM_MOVE, 0, MAKELPARAM(cs.x, cs.y));
    if (cs.style & WS_VISIBLE) {
        // The bit is taken away first so that ShowWindow sees a hidden window becoming visible and
        // sends WM_SHOWWINDOW.
        st.style &= ~WS_VISIBLE;
        ShowWindow((cs.style & WS_CHILD) || (cs.dwExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA
                                                                              : SW_SHOW);
    }
    // Other programs see a new top-level window at once.
    if (m_hWnd && !(cs.style & WS_CHILD)) kq::PublishWindowsNow();
    return TRUE;
}

QWidget* CWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    Qt::WindowFlags flags;
    if (!(cs.style & WS_CHILD)) {
        // A class given as an atom is a number up to 0xFFFF in a pointer's place, so the range is
        // tested before strcmp reads from it.
        bool tooltip = cs.lpszClass && reinterpret_cast<ULONG_PTR>(cs.lpszClass) > 0xFFFF &&
                       std::strcmp(cs.lpszClass, "tooltips_class32") == 0;
        if (tooltip) {
            flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
        } else if (cs.style & WS_POPUP) {
            flags = Qt::Tool | Qt::FramelessWindowHint;
            // A popup with a caption needs a frame from the window manager, so these flags replace
            // the frameless ones.
            if (cs.style & WS_CAPTION) flags = Qt::Dialog;
        } else {
            flags = Qt::Window;
        }
        if (cs.dwExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    }
    auto* widget = new kq::WindowWidget(m_hWnd, parentWidget, flags);
    if (flags & Qt::ToolTip) widget->setAttribute(Qt::WA_ShowWithoutActivating);
    return widget;
}

BOOL CWnd::DestroyWindow() {
    // The destroying flag turns away a second call made from a handler of the messages below.
    if (!m_hWnd || m_state->destroying) return FALSE;
    WindowState& st = *m_state;
    st.destroying = true;
    HWND self = m_hWnd;
    // Owned top-level windows go first, then this window, then its children.
    for (HWND owned : kq::RelatedWindows(self, false))
        ::DestroyWindow(owned);
    // WM_DESTROY is sent while the children still exist, so a handler can read its controls one
    // last time; WM_NCDESTROY follows when they are gone.
    SendMessage(WM_DESTROY);
    for (HWND child : kq::RelatedWindows(self, true))
        ::DestroyWindow(child);
    SendMessage(WM_NCDESTROY);
    kq::KillWindowTimers(self);
    kq::ForgetWindowInput(self);
    if (st.widget) {
        // Unmapped first, so that late events of the widget no longer lead to this window.
        // Deletion is put off because this call may come from inside one of the widget's own event
        // handlers.
        kq::UnmapWidget(st.widget);
        st.widget->hide();
        st.widget->deleteLater();
    }
    st.widget = nullptr;
    // Done after the messages above, which need the handle to find this object.
    kq::UnregisterWindow(self);
    m_hWnd = 0;
    // Read now, because the next step resets the style with the rest of the state.
    bool topLevel = !(st.style & WS_CHILD);
    // A fresh state clears the destroying flag and the old style, so the object can create a
    // window again; only the link back to it has to be set anew.
    st = WindowState{};
    st.wnd = this;
    // Other programs stop seeing a top-level window at once.
    if (topLevel) kq::PublishWindowsNow();
    // Must stay the last step: an override may delete the object, as CView's does, so no member is
    // used afterwards.
    PostNcDestroy();
    return TRUE;
}

// ---- messages and timers -------------------------------------------------

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, msg, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void* unused) {
    return ::SetTimer(m_hWnd, id, elapse, unused);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

// ---- state and geometry --------------------------------------------------

namespace {
void ApplyPendingFrame(CWnd* wnd);
} // namespace

// Returns whether the window was visible before, not whether the call worked. Visibility is read
// from the WS_VISIBLE bit, which this method keeps in step with the widget.
BOOL CWnd::ShowWindow(int cmd) {
    WindowState& st = *m_state;
    QWidget* w = st.widget;
    if (!w) return FALSE;
    BOOL wasVisible = (st.style & WS_VISIBLE) != 0;
    bool top = kq::IsTopLevel(&st);
    // Tooltips never take the activation.
    bool activate = top && w->windowType() != Qt::ToolTip;
    switch (cmd) {
    case SW_HIDE:
        // Sent before the widget is hidden, and only if the window was visible.
        if (wasVisible) SendMessage(WM_SHOWWINDOW, FALSE, 0);
        w->hide();
        st.style &= ~WS_VISIBLE;
        return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // Of the three ways to minimise, only SW_SHOWMINIMIZED also activates.
        activate = activate && cmd == SW_SHOWMINIMIZED;
        if (top)
            w->showMinimized();
        else
            w->show();
        break;
    case SW_SHOWMAXIMIZED:
        if (top)
            w->showMaximized();
        else
            w->show();
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        activate = false;
        // Has to be set before the widget is shown, or Qt would activate the window with it.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        // SW_SHOWNOACTIVATE brings a minimised or maximised window back to normal size, while
        // SW_SHOWNA leaves it in that state.
        if (top && cmd == SW_SHOWNOACTIVATE && (w->isMinimized() || w->isMaximized()))
            w->showNormal();
        else
            w->show();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (top)
            w->showNormal();
        else
            w->show();
        break;
    default:
        w->show();
        break;
    }
    st.style |= WS_VISIBLE;
    // Showing a window that is already visible sends no WM_SHOWWINDOW and forces no redraw.
    if (!wasVisible) {
        SendMessage(WM_SHOWWINDOW, TRUE, 0);
        Invalidate(TRUE);
    }
    // Maximising or restoring may have changed the size, so the surface must follow before it is
    // presented.
    st.SyncClientSize();
    if (activate && !(st.exStyle & WS_EX_NOACTIVATE)) SetActiveWindow();
    // A top-level window is on the screen, drawn as its surface holds it,
    // when the call returns: the program may go straight into long work.
    if (top && m_hWnd) {
        kq::PresentNow(this);
        ApplyPendingFrame(this);
    }
    return wasVisible;
}

// A child counts as visible only if each window up to its top-level one is visible too. The walk
// ends at the first window without WS_CHILD, so a hidden owner makes no difference; a chain that
// breaks off gives FALSE.
BOOL CWnd::IsWindowVisible() const {
    for (const CWnd* w = this; w && w->m_hWnd; w = w->GetParent()) {
        if (!(w->m_state->style & WS_VISIBLE)) return FALSE;
        if (!(w->m_state->style & WS_CHILD)) return TRUE;
    }
    return FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    WindowState& st = *m_state;
    BOOL wasDisabled = (st.style & WS_DISABLED) != 0;
    if (enable)
        st.style &= ~WS_DISABLED;
    else
        st.style |= WS_DISABLED;
    // A disabled control greys; a disabled top-level window looks the same
    // and keeps its focus widget: the input router holds its input back.
    if (st.widget && !kq::IsTopLevel(&st)) st.widget->setEnabled(enable != 0);
    // No message goes out when nothing changes: enabling an enabled window compares 0 with 0 and
    // returns here.
    if (wasDisabled == !enable) return wasDisabled;
    SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
    // A disabled window must not go on receiving keys, so the recorded focus is dropped.
    if (!enable && kq::CurrentFocus() == m_hWnd) kq::NoteFocus(0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && !(m_state->style & WS_DISABLED);
}

BOOL CWnd::IsIconic() const {
    return m_state->widget && m_state->widget->isMinimized();
}

BOOL CWnd::IsZoomed() const {
    return m_state->widget && m_state->widget->isMaximized();
}

namespace {
// Whether the window system has mapped the window, so that its frame
// extents (title bar and borders of the window manager) are known.
bool FrameKnown(const QWidget* w) {
    return w->isVisible() && w->testAttribute(Qt::WA_Mapped);
}

// Whether the window manager puts a frame around the window.
bool Decorated(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return !(w->windowFlags() & Qt::FramelessWindowHint) && type != Qt::ToolTip &&
           type != Qt::Popup;
}

// The frame the window manager last put around a window of this program:
// the best guess for a window it has not framed yet.
QSize& SeenFrameExtra() {
    // Shared by the program's windows and 0 x 0 until the first frame has been measured.
    static QSize extra(0, 0);
    return extra;
}

// The size the frame adds around the client area of a top-level window.
// Before the window is mapped, it is the frame seen on the program's other
// windows, so that a program that sizes a window by its frame (window
// rectangle minus client rectangle) gets the client area it meant.
QSize FrameExtra(const QWidget* w) {
    if (w->parentWidget() && !w->isWindow()) return QSize(0, 0);
    if (!FrameKnown(w)) return Decorated(w) ? SeenFrameExtra() : QSize(0, 0);
    QRect frame = w->frameGeometry();
    // A frame of 808 x 627 around a client area of 800 x 600 gives 8 x 27.
    QSize extra(frame.width() - w->width(), frame.height() - w->height());
    // Noted only if both measures are above zero, so a window measured without a frame does not
    // overwrite the guess.
    if (Decorated(w) && !extra.isEmpty()) SeenFrameExtra() = extra;
    return extra;
}
} // namespace

// A frame rectangle given before the window was mapped counted no frame:
// now that the frame is known it is applied once more, so that the frame
// (not the client area) has the position and size asked for, and a placement
// saved and restored does not grow or creep by the frame each time.
namespace {
void ApplyPendingFrame(CWnd* wnd) {
    WindowState& st = *WindowState::Of(wnd);
    QWidget* w = st.widget;
    if (!w) return;
    if (FrameKnown(w)) FrameExtra(w); // notes the frame for the program's next windows
    if (!(st.framePosPending || st.frameSizePending) || !FrameKnown(w)) return;
    // The request stays pending, since moving or sizing now would disturb the minimised or
    // maximised state; a later ShowWindow tries again.
    if (w->isMinimized() || w->isMaximized()) return;
    if (st.frameSizePending) {
        QSize extra = FrameExtra(w);
        // A requested frame of 800 x 600 with 8 x 27 for the frame leaves a client area of 792 x
        // 573.
        QSize size(std::max(st.pendingFrameSize.width() - extra.width(), 0),
                   std::max(st.pendingFrameSize.height() - extra.height(), 0));
        if (size != w->size()) kq::ResizeFrame(w, st.style, size);
    }
    if (st.framePosPending && w->frameGeometry().topLeft() != st.pendingFramePos)
        w->move(st.pendingFramePos);
    // Cleared before SyncClientSize, whose WM_SIZE handler may place the window anew; the old
    // request must not be applied over that.
    st.framePosPending = st.frameSizePending = false;
    st.SyncClientSize();
}
} // namespace

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    SetWindowPos(nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// Moves, sizes, restacks and then hides or shows, each step unless its flag leaves it out. Size
// and position are thus settled before a window appears.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowState& st = *m_state;
    QWidget* w = st.widget;
    if (!w) return FALSE;
    bool top = kq::IsTopLevel(&st);
    const bool frameUnknown = top && !FrameKnown(w);
    if (!(flags & SWP_NOMOVE)) {
        w->move(x, y);
        // With the frame unknown, the position is also noted so that ApplyPendingFrame can put the
        // frame's corner there later.
        if (frameUnknown) st.pendingFramePos = QPoint(x, y), st.framePosPending = true;
        SendMessage(WM_MOVE, 0, MAKELPARAM(x, y));
    }
    if (!(flags & SWP_NOSIZE)) {
        // For a top-level window cx and cy include the frame, but a widget's size does not, so the
        // frame is taken off. A child has none to subtract.
        QSize extra = top ? FrameExtra(w) : QSize(0, 0);
        QSize size(std::max(cx - extra.width(), 0), std::max(cy - extra.height(), 0));
        if (top)
            kq::ResizeFrame(w, st.style, size);
        else
            w->resize(size);
        st.SyncClientSize();
    }
    if (!(flags & SWP_NOZORDER)) {
        // No window given means the top. Apart from the special values handled here, the handle
        // must belong to a window with a widget, or the order stays as it is.
        HWND after = insertAfter ? insertAfter->m_hWnd : HWND_TOP;
        if (after == HWND_TOPMOST || after == HWND_TOP)
            w->raise();
        else if (after == HWND_BOTTOM)
            w->lower();
        else if (CWnd* a = kq::LookupWindow(after); a && a->GetWidget())
            w->stackUnder(a->GetWidget());
    }
    if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return TRUE;
}

namespace {
// The MDI sub-window (title bar and frame inside the MDI client area) that
// holds a child frame's widget, if any: the child's placement is its own.
QMdiSubWindow* SubWindowOf(const QWidget* w) {
    return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

QRect NormalGeometryOf(const QMdiSubWindow* sub) {
    // A minimised or maximised sub-window reports its present rectangle, so the normal one comes
    // from the property SetWindowPlacement stores. Without that property the present rectangle has
    // to do.
    if (!sub->isMinimized() && !sub->isMaximized()) return sub->geometry();
    const QRect kept = sub->property("kqNormalGeometry").toRect();
    return kept.isValid() ? kept : sub->geometry();
}
} // namespace

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const {
    if (!wp || !m_state->widget) return FALSE;
    const QWidget* w = m_state->widget;
    if (const QMdiSubWindow* sub = SubWindowOf(w)) {
        wp->length = sizeof(WINDOWPLACEMENT);
        wp->flags = 0;
        wp->showCmd = sub->isMinimized()   ? SW_SHOWMINIMIZED
                      : sub->isMaximized() ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
        wp->ptMinPosition = {-1, -1};
        wp->ptMaxPosition = {-1, -1};
        const QRect g = NormalGeometryOf(sub);
        // Right and bottom are computed because QRect::right() is one less than a RECT's right:
        // left 10 and width 100 must give 110, not 109.
        wp->rcNormalPosition = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        return TRUE;
    }
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = 0;
    wp->showCmd = w->isMinimized()   ? SW_SHOWMINIMIZED
                  : w->isMaximized() ? SW_SHOWMAXIMIZED
                                     : SW_SHOWNORMAL;
    wp->ptMinPosition = {-1, -1};
    wp->ptMaxPosition = {-1, -1};
    if (kq::IsTopLevel(m_state.get())) {
        QRect normal = w->normalGeometry();
        // normalGeometry is used only while the window is minimised or maximised; otherwise the
        // present geometry is the normal one.
        if (!normal.isValid() || !(w->isMinimized() || w->isMaximized())) normal = w->geometry();
        QSize extra = FrameExtra(w);
        // Only a visible window in its normal state has a frame corner that can be used here; in
        // the other cases the corner of the normal geometry stands in.
        QPoint origin = w->isVisible() && !(w->isMinimized() || w->isMaximized())
                            ? w->frameGeometry().topLeft()
                            : normal.topLeft();
        // The frame is added to the client size: 800 x 600 with a frame of 8 x 27 at (100, 50)
        // gives {100, 50, 908, 677}, a rectangle that SetWindowPlacement takes back.
        wp->rcNormalPosition = {origin.x(), origin.y(), origin.x() + normal.width() + extra.width(),
                                origin.y() + normal.height() + extra.height()};
    } else {
        QRect g = w->geometry();
        wp->rcNormalPosition = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp) {
    if (!wp || !m_state->widget) return FALSE;
    QWidget* w = m_state->widget;
    if (QMdiSubWindow* sub = SubWindowOf(w)) {
        const RECT& r = wp->rcNormalPosition;
        const QRect normal(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // Restored first, so that the rectangle below is applied to the normal state and not to a
        // minimised or maximised one.
        if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
        if (normal.isValid()) sub->setGeometry(normal);
        // Recorded before the sub-window is minimised or maximised, as NormalGeometryOf cannot
        // read it from the sub-window after that. The geometry is read back so that it holds what
        // was really applied.
        sub->setProperty("kqNormalGeometry", sub->geometry());
        switch (wp->showCmd) {
        case SW_HIDE:
            sub->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            sub->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            sub->showMaximized();
            break;
        default:
            break;
        }
        m_state->SyncClientSize();
        return TRUE;
    }
    RECT r = wp->rcNormalPosition;
    if (kq::IsTopLevel(m_state.get())) {
        // A rectangle saved on a larger screen is brought onto this one.
        RECT work{0, 0, 0, 0};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        const LONG workW = work.right - work.left, workH = work.bottom - work.top;
        // If no work area is reported, both measures are 0 and the rectangle is used unchanged.
        if (workW > 0 && workH > 0) {
            // The size is cut first, which keeps the limits of the clamps below in order. On a
            // work area of 1024 x 768, {1500, 100, 2300, 700} keeps its 800 x 600 and moves to
            // {224, 100, 1024, 700}.
            const LONG width = std::min(r.right - r.left, workW);
            const LONG height = std::min(r.bottom - r.top, workH);
            const LONG left = std::clamp(r.left, work.left, work.right - width);
            const LONG top = std::clamp(r.top, work.top, work.bottom - height);
            r = RECT{left, top, left + width, top + height};
        }
    }
    if (w->isMinimized() || w->isMaximized()) w->showNormal();
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A placement is the frame's rectangle, whatever size came before.
    if (kq::IsTopLevel(m_state.get()) && !FrameKnown(w)) {
        // SetWindowPos has noted only the position. The size is kept with the frame included, and
        // ApplyPendingFrame subtracts the real frame once it is known.
        m_state->pendingFrameSize = QSize(r.right - r.left, r.bottom - r.top);
        m_state->frameSizePending = true;
    }
    switch (wp->showCmd) {
    case SW_HIDE:
        ShowWindow(SW_HIDE);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMAXIMIZED:
        ShowWindow(static_cast<int>(wp->showCmd));
        break;
    default:
        // A normal placement does not make a hidden window appear; the rectangle waits for a later
        // ShowWindow.
        if (m_state->style & WS_VISIBLE) ShowWindow(static_cast<int>(wp->showCmd));
        break;
    }
    return TRUE;
}

void CWnd::GetClientRect(LPRECT rect) const {
    QSize s = m_state->widget ? m_state->widget->size() : QSize();
    *rect = {0, 0, s.width(), s.height()};
}

void CWnd::GetWindowRect(LPRECT rect) const {
    const QWidget* w = m_state->widget;
    if (!w) {
        *rect = {0, 0, 0, 0};
        return;
    }
    if (kq::IsTopLevel(m_state.get())) {
        // frameGeometry has no frame in it before the window is mapped, so the expected one is
        // added below.
        QRect f = w->frameGeometry();
        // A window sized to nothing (a silent status window) has no frame
        // to count, framed or not.
        if (!FrameKnown(w) && !w->size().isEmpty()) f.setSize(w->size() + FrameExtra(w));
        *rect = {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
        return;
    }
    QPoint g = w->mapToGlobal(QPoint(0, 0));
    *rect = {g.x(), g.y(), g.x() + w->width(), g.y() + w->height()};
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (!m_state->widget) return;
    QPoint p = m_state->widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = {p.x(), p.y()};
}

// Treats the rectangle as two points, which works because left and top, and right and bottom, lie
// next to each other like the x and y of a POINT.
void CWnd::ScreenToClient(LPRECT rect) const {
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (!m_state->widget) return;
    QPoint p = m_state->widget->mapToGlobal(QPoint(point->x, point->y));
    *point = {p.x(), p.y()};
}

void CWnd::ClientToScreen(LPRECT rect) const {
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::SetWindowText(LPCTSTR text) {
    // Goes through a message so that a window with its own WM_SETTEXT handling sees the change.
    // Null becomes an empty text.
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int CWnd::GetWindowText(LPTSTR buffer, int maxCount) const {
    if (!buffer || maxCount <= 0) return 0;
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                          reinterpret_cast<LPARAM>(buffer)));
}

void CWnd::GetWindowText(CString& text) const {
    int length = GetWindowTextLength();
    // One character more than the length leaves room for the terminator; a text of 5 asks for 6.
    // The buffer is then cut to what was really copied.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowText(buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(got));
    text = buffer;
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

DWORD CWnd::GetStyle() const {
    return m_state->style;
}
DWORD CWnd::GetExStyle() const {
    return m_state->exStyle;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    DWORD before = m_state->style;
    m_state->style = (before & ~remove) | add;
    // True when the call flips the disabled bit. The old style is put back first, because
    // EnableWindow compares with it and would otherwise see no change and send no WM_ENABLE. The
    // other bits are written again afterwards.
    if ((before ^ m_state->style) & WS_DISABLED) {
        m_state->style = before;
        EnableWindow(!(add & WS_DISABLED));
        m_state->style = (before & ~remove) | add;
    }
    return before != m_state->style;
}

int CWnd::GetDlgCtrlID() const {
    return m_state->id;
}

int CWnd::SetDlgCtrlID(int id) {
    int old = m_state->id;
    m_state->id = id;
    return old;
}

CWnd* CWnd::GetDlgItem(int id) const {
    // Looks at this window's own children, not at theirs, and returns the first one with the id.
    for (HWND child : kq::RelatedWindows(m_hWnd, true)) {
        CWnd* c = kq::LookupWindow(child);
        if (c && c->m_state->id == id) return c;
    }
    return nullptr;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    // The object is remembered but not owned, so the caller must keep the font alive while the
    // window uses it.
    m_state->fontObject = font;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr),
                redraw);
}

CFont* CWnd::GetFont() const {
    auto font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    if (!font) return nullptr;
    // The remembered object is returned only if it still matches the handle; a WM_SETFONT sent
    // directly may have put another font in place.
    if (m_state->fontObject && m_state->fontObject->GetSafeHandle() == font)
        return m_state->fontObject;
    return CFont::FromHandle(font);
}

// ---- relations -----------------------------------------------------------

CWnd* CWnd::GetParent() const {
    // A child has a parent; for a top-level window the owner takes that role.
    return kq::LookupWindow(m_state->parent ? m_state->parent : m_state->owner);
}

CWnd* CWnd::SetParent(CWnd* newParent) {
    CWnd* old = GetParent();
    if (!m_state->widget) return nullptr;
    bool child = m_state->style & WS_CHILD;
    HWND h = newParent ? newParent->m_hWnd : 0;
    if (child) {
        // A child cannot be left without a parent, so such a call changes nothing.
        if (!newParent || !newParent->GetWidget()) return nullptr;
        m_state->parent = h;
        // Asks whether the widget would show if its parent did. Qt hides a widget when its parent
        // changes, so the answer is taken before and applied after.
        bool visible = m_state->widget->isVisibleTo(m_state->widget->parentWidget());
        m_state->widget->setParent(newParent->GetWidget());
        m_state->widget->setVisible(visible);
    } else {
        m_state->owner = h;
    }
    return old;
}

CWnd* CWnd::GetOwner() const {
    // An owner set with SetOwner comes first, even for a child.
    if (m_state->owner) return kq::LookupWindow(m_state->owner);
    return GetParent();
}

void CWnd::SetOwner(CWnd* owner) {
    m_state->owner = owner ? owner->m_hWnd : 0;
}

CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    // Returns null if a parent on the way up can no longer be found.
    while (w && (w->m_state->style & WS_CHILD))
        w = kq::LookupWindow(w->m_state->parent);
    return const_cast<CWnd*>(w);
}

// ---- surface -------------------------------------------------------------

QImage* CWnd::GetSurface() const {
    // The image object stays at the same address, but a resize replaces its contents, so pointers
    // to its pixels must not be kept.
    return &m_state->surface;
}
QWidget* CWnd::GetWidget() const {
    return m_state->widget;
}

// The caller must give the context back with ReleaseDC, which deletes it. It draws straight into
// the surface, so the drawing reaches the screen only when the surface is shown.
CDC* CWnd::GetDC() {
    if (!m_hWnd) return nullptr;
    auto* dc = new CDC;
    if (!dc->AttachImage(&m_state->surface)) {
        delete dc;
        return nullptr;
    }
    kq::MarkScreenContext(*dc, m_hWnd);
    ++m_state->dcCount;
    return dc;
}

int CWnd::ReleaseDC(CDC* dc) {
    if (!dc) return 0;
    // Detached before deletion, because the image belongs to the window and not to the context.
    dc->DetachImage();
    delete dc;
    if (m_state->dcCount > 0) --m_state->dcCount;
    // Has the window's state show what was drawn, now that the context is gone.
    kq::ShowDrawing(m_state.get());
    return 1;
}
