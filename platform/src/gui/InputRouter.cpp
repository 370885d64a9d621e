// Input routing: Qt's mouse, wheel and key events for the program's windows
// become window messages. Posted messages that wait are delivered first;
// each message passes the PreTranslateMessage walk and then the window
// procedure. Controls get the original Qt event back when their handler
// leaves the message to the default handling.
#include "WindowInternal.h"

#include "platform/Input.h"
#include "platform/Text.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <array>
#include <memory>
#include <vector>

namespace kq {
namespace {

// Holds the focus, activation, capture and key state of the program's windows and turns Qt input
// events into window messages that keep this state current. An application-wide event filter sees
// an event first, finds its window and hands it to the mouse, wheel or key route. A route notes
// the event in g_routing while the message runs, so that the default handling can ask
// DeliverCurrentInputToQt to give a copy back to Qt. That copy is marked in g_bypass and passes
// the filter untouched. The Win32-style functions at the end answer from the same variables, which
// have no lock.
HWND g_focus = 0;
HWND g_active = 0;
HWND g_capture = 0;
HWND g_mouseWindow = 0;
// While set, this position wins over all other sources in GetCursorPos.
std::optional<POINT> g_cursorOverride;
std::function<HWND(POINT)> g_windowFromPoint;
// Position of the last routed mouse event or SetCursorPos call; it counts only once
// g_haveLastCursor is true.
POINT g_lastCursor{0, 0};
bool g_haveLastCursor = false;
std::array<BYTE, 256> g_keys{}; // bit 7 down, bit 0 toggled

// The input event being routed now, for DefWindowProc of controls.
struct RoutedInput {
    // The object Qt aimed the event at, which can be a widget inside the window rather than the
    // window's own widget.
    QObject* target;
    QEvent* event;
    HWND hwnd;
    UINT msg;
    // Set once the event went back to Qt, so that a second request for the same message does not
    // replay it.
    bool delivered;
};
// A stack, because a handler can run a nested loop that routes further input; the innermost event
// is at the back. Entries hold bare pointers and must be popped before the event handler returns
// to Qt.
std::vector<RoutedInput> g_routing;
// Compared by address in the event filter. Without it the copy given back to Qt would be routed as
// new input again.
QEvent* g_bypass = nullptr;

// The toggle bit flips only when the key goes from up to down, so auto-repeat does not disturb it.
// From 0x00 a press gives 0x81, a repeat keeps 0x81, the release leaves 0x01, and the next press
// gives 0x80.
void SetKey(int vk, bool down) {
    BYTE& k = g_keys[static_cast<size_t>(vk & 0xFF)];
    if (down && !(k & 0x80)) k ^= 0x01;
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// Takes the modifiers from each event, which also corrects a Shift, Ctrl or Alt whose press or
// release went to another program.
void NoteModifiers(Qt::KeyboardModifiers mods) {
    SetKey(VK_SHIFT, mods & Qt::ShiftModifier);
    SetKey(VK_CONTROL, mods & Qt::ControlModifier);
    SetKey(VK_MENU, mods & Qt::AltModifier);
}

void NoteButtons(Qt::MouseButtons buttons) {
    SetKey(VK_LBUTTON, buttons & Qt::LeftButton);
    SetKey(VK_RBUTTON, buttons & Qt::RightButton);
    SetKey(VK_MBUTTON, buttons & Qt::MiddleButton);
}

// Builds the MK_ bits for the low word of wParam. Alt has no such bit; a handler has to ask
// GetKeyState for it.
UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Qt names the symbol typed, while a virtual key names the key itself, so shifted symbols fold
// back to their key by the US layout: '!' gives '1', and ':' gives VK_OEM_1 just as ';' does. A
// result of 0 means no match, and RouteKey then leaves the event to Qt.
int VirtualKey(const QKeyEvent* e) {
    int key = e->key();
    bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    // The keypad flag separates the two rows of digits: 5 on the keypad becomes VK_NUMPAD5, 5 on
    // the main block becomes '5'.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. The program sees VK_TAB and learns of the Shift
    // from the key state.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Meta:
        return VK_LWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    default:
        return 0;
    }
}

// The reverse mapping for key messages that have no Qt event behind them. It covers fewer keys
// than VirtualKey; for the rest Key_unknown makes DeliverCurrentInputToQt give up.
Qt::Key QtKeyOf(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (vk - 'A'));
    if (vk >= '0' && vk <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (vk - '0'));
    if (vk >= VK_F1 && vk <= VK_F12) return static_cast<Qt::Key>(Qt::Key_F1 + (vk - VK_F1));
    switch (vk) {
    case VK_TAB:
        return shift ? Qt::Key_Backtab : Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_END:
        return Qt::Key_End;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    default:
        return Qt::Key_unknown;
    }
}

// Reads the tracked key table, so a key event made here agrees with what GetKeyState tells the
// program.
Qt::KeyboardModifiers CurrentModifiers() {
    Qt::KeyboardModifiers m;
    if (g_keys[VK_SHIFT] & 0x80) m |= Qt::ShiftModifier;
    if (g_keys[VK_CONTROL] & 0x80) m |= Qt::ControlModifier;
    if (g_keys[VK_MENU] & 0x80) m |= Qt::AltModifier;
    return m;
}

bool IsMouse(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
}

// Relies on the down, up and double-click messages of a button having consecutive numbers: for the
// left button 0x0201, 0x0202 and 0x0203. Other buttons give 0, and RouteMouse then drops the
// event.
UINT MouseMessage(QEvent::Type t, Qt::MouseButton b) {
    int base;
    switch (b) {
    case Qt::LeftButton:
        base = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        base = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        base = WM_MBUTTONDOWN;
        break;
    default:
        return 0;
    }
    if (t == QEvent::MouseButtonPress) return static_cast<UINT>(base);
    if (t == QEvent::MouseButtonRelease) return static_cast<UINT>(base + 1);
    return static_cast<UINT>(base + 2);
}

// Routes one message made from a Qt event: the PreTranslateMessage walk and
// the window procedure, with the event remembered for the default handling.
void Route(QObject* target, QEvent* event, const MSG& msg) {
    g_routing.push_back(RoutedInput{target, event, msg.hwnd, msg.message, false});
    DispatchMessage(&msg);
    g_routing.pop_back();
}

// The position comes from GetCursorPos, so a cursor override shows up in the message too.
MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{hwnd, message, wParam, lParam, 0, {0, 0}};
    GetCursorPos(&m.pt);
    return m;
}

// Returns true on every path: Qt acts on the event only if the default handling asks for the copy.
bool RouteMouse(QObject* object, QMouseEvent* e, CWnd* wnd) {
    QPoint global = e->globalPosition().toPoint();
    // Must be stored before MakeMsg runs, which may read it back through GetCursorPos.
    g_lastCursor = {global.x(), global.y()};
    g_haveLastCursor = true;
    NoteButtons(e->buttons());
    NoteModifiers(e->modifiers());
    // With the capture set, the capturing window gets the input of all of
    // the program's windows.
    if (CWnd* cap = LookupWindow(g_capture); cap && cap != wnd) wnd = cap;
    QWidget* widget = wnd->GetWidget();
    if (!widget) return true;
    // The event's own position is relative to the object it was sent to. For an inner widget or a
    // capturing window it has to be mapped from the global position. With the capture set it can
    // lie outside the window: x = -5 is packed as 0xFFFB, so handlers must read the words as
    // signed.
    QPoint local = object == widget ? e->position().toPoint() : widget->mapFromGlobal(global);
    UINT message =
        e->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessage(e->type(), e->button());
    if (!message) return true;
    // The class cursor is applied on every move, and also when a click reaches another window
    // without a move before it.
    if (g_mouseWindow != wnd->m_hWnd || e->type() == QEvent::MouseMove) {
        g_mouseWindow = wnd->m_hWnd;
        ApplyClassCursor(wnd);
    }
    Route(object, e,
          MakeMsg(wnd->m_hWnd, message, KeyFlags(e->buttons(), e->modifiers()),
                  MAKELPARAM(local.x(), local.y())));
    return true;
}

bool RouteWheel(QObject* object, QWheelEvent* e, CWnd* wnd) {
    NoteModifiers(e->modifiers());
    NoteButtons(e->buttons());
    if (CWnd* cap = LookupWindow(g_capture); cap && cap != wnd) wnd = cap;
    WindowState* st = WindowState::Of(wnd);
    // Touch pads send small steps: they add up to whole notches of 120.
    int total = st->wheelRemainder + e->angleDelta().y();
    // The division truncates towards zero, so the remainder keeps its sign. Three steps of 50 add
    // up to 50, 100 and 150: the first two send nothing, the third sends 120 and keeps 30. A total
    // of -150 sends -120 and keeps -30.
    int delta = total / WHEEL_DELTA * WHEEL_DELTA;
    st->wheelRemainder = total - delta;
    if (delta == 0) return true;
    QPoint global = e->globalPosition().toPoint();
    // The high word carries the signed delta; -120 is stored as 0xFF88.
    WPARAM wParam = MAKEWPARAM(KeyFlags(e->buttons(), e->modifiers()),
                               static_cast<WORD>(static_cast<short>(delta)));
    // A wheel message carries screen coordinates, unlike the other mouse messages, which carry
    // client coordinates.
    Route(object, e,
          MakeMsg(wnd->m_hWnd, WM_MOUSEWHEEL, wParam, MAKELPARAM(global.x(), global.y())));
    return true;
}

// Runs the steps of DispatchMessage itself instead of calling Route, because it must know whether
// the message was taken before it makes characters.
bool RouteKey(QObject* object, QKeyEvent* e, CWnd* wnd) {
    bool down = e->type() == QEvent::KeyPress;
    int vk = VirtualKey(e);
    NoteModifiers(e->modifiers());
    // Comes after NoteModifiers, so that for Shift, Ctrl or Alt the key's own press or release has
    // the last word.
    if (vk) SetKey(vk, down);
    if (!vk) return false;
    // Ctrl+Alt together counts as ordinary input, not as a system key.
    bool alt = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // Low word: repeat count 1; bits 16 to 23: scan code. Bit 29 marks Alt, bit 30 that the key
    // was down before, bit 31 a release. Releasing a key with scan code 0x1E without Alt gives
    // 0xC01E0001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(e->nativeScanCode() & 0xFF) << 16);
    if (alt) lParam |= 1L << 29;
    if (e->isAutoRepeat() || !down) lParam |= 1L << 30;
    if (!down) lParam |= static_cast<LPARAM>(1UL << 31);
    HWND hwnd = wnd->m_hWnd;
    MSG msg = MakeMsg(hwnd, message, static_cast<WPARAM>(vk), lParam);
    g_routing.push_back(RoutedInput{object, e, hwnd, message, false});
    // DispatchMessage would do this; here it has to be called directly so that idle work is armed
    // after key input too.
    MessageHandled();
    // The walk decides whether the key is translated into characters.
    bool taken = false;
    // Goes from the window up through its parents and ends with the first one that is not a child
    // window.
    for (CWnd* w = wnd; w; w = (w->GetStyle() & WS_CHILD) ? w->GetParent() : nullptr) {
        if (w->PreTranslateMessage(&msg)) {
            taken = true;
            break;
        }
    }
    if (!taken) taken = FilterMessage(&msg);
    // A handler in the walk may have destroyed the window, so the handle is looked up again before
    // wnd is used. The message goes on as the walk left it, since the handlers got a pointer to
    // it.
    if (!taken && LookupWindow(hwnd) == wnd) wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    g_routing.pop_back();
    // The lookup must stand before HandlesInputItself, which would otherwise be called on a
    // destroyed window.
    if (taken || !down || alt || LookupWindow(hwnd) != wnd || wnd->HandlesInputItself())
        return true;
    // Characters for drawn windows, one message per code-page byte.
    std::string bytes = FromUtf8(e->text().toStdString());
    // The unsigned type keeps bytes above 0x7F from turning negative in wParam. A character
    // converted to the bytes 0x82 0xA0 arrives as two WM_CHAR messages.
    for (unsigned char ch : bytes) {
        // The handler of an earlier byte may have closed the window; the remaining bytes are then
        // dropped.
        if (LookupWindow(hwnd) != wnd) break;
        MSG charMsg = MakeMsg(hwnd, WM_CHAR, ch, lParam);
        DispatchMessage(&charMsg);
    }
    return true;
}

class InputRouter : public QObject {
public:
    // Returning true ends the event here, returning false lets Qt go on with it. Input to the
    // program's windows is consumed unless RouteKey declines a key; of the other events only a
    // handled close is.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event == g_bypass) return false;
        QEvent::Type t = event->type();
        bool mouse = IsMouse(t);
        bool key = t == QEvent::KeyPress || t == QEvent::KeyRelease;
        bool wheel = t == QEvent::Wheel;
        if (mouse || key || wheel) {
            // Input to a window Qt made stays with it.
            if (!InputWindowOfObject(object)) {
                // The modifiers are still noted, so GetKeyState is right once a window of the
                // program takes input again.
                if (key) NoteModifiers(static_cast<QKeyEvent*>(event)->modifiers());
                return false;
            }
            // Messages posted before this input come first.
            DrainPosted();
            // Looked up a second time because a posted message just delivered may have destroyed
            // the window. Its input is then dropped.
            CWnd* wnd = InputWindowOfObject(object);
            if (!wnd) return true;
            // A disabled top-level window (the owner of a modal window) and
            // everything in it take no input.
            if (CWnd* top = wnd->GetTopLevelParent(); top && !top->IsWindowEnabled()) {
                if (key) NoteModifiers(static_cast<QKeyEvent*>(event)->modifiers());
                return true;
            }
            if (mouse) return RouteMouse(object, static_cast<QMouseEvent*>(event), wnd);
            if (wheel) return RouteWheel(object, static_cast<QWheelEvent*>(event), wnd);
            return RouteKey(object, static_cast<QKeyEvent*>(event), wnd);
        }
        switch (t) {
        case QEvent::FocusIn:
            if (CWnd* wnd = WindowOfObject(object)) NoteFocus(wnd->m_hWnd);
            break;
        case QEvent::WindowActivate:
            // Several widgets of one top-level window can report the same activation. They all
            // lead to the same handle, and NoteActive ignores the repeats.
            if (CWnd* wnd = WindowOfObject(object); wnd && object == wnd->GetWidget())
                NoteActive(wnd->GetTopLevelParent()->m_hWnd);
            break;
        case QEvent::WindowDeactivate:
            // The program lost the activation (not to another of its windows).
            if (CWnd* wnd = WindowOfObject(object); wnd && object == wnd->GetWidget() &&
                                                    wnd->m_hWnd == g_active &&
                                                    !WindowOfWidget(QApplication::activeWindow()))
                NoteActive(0);
            break;
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (CWnd* wnd = WindowOfObject(object); wnd && object == wnd->GetWidget())
                WindowState::Of(wnd)->SyncClientSize();
            break;
        case QEvent::Close:
            // A window Qt made content for (the file dialog) closes by
            // itself: its close is also how Qt ends it after an answer.
            if (CWnd* wnd = WindowOfObject(object);
                wnd && object == wnd->GetWidget() && !WindowState::Of(wnd)->qtOwnsInput) {
                // Refusing the event keeps Qt from closing the widget by itself; what happens to
                // the window is up to the WM_CLOSE handler.
                event->ignore();
                // A disabled window cannot be closed by the user.
                if (wnd->IsWindowEnabled()) wnd->SendMessage(WM_CLOSE);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

// Needs the application object and does nothing without it. Later calls change nothing, so an
// event is not filtered twice.
void InstallInputRouter() {
    static InputRouter* router = nullptr;
    if (router || !QCoreApplication::instance()) return;
    router = new InputRouter;
    QCoreApplication::instance()->installEventFilter(router);
}

// Returns true when Qt got an event. It first looks for the routed event behind this window and
// message, newest first, and failing that builds a key event from the current message.
bool DeliverCurrentInputToQt(CWnd* wnd, UINT msg) {
    QWidget* widget = wnd->GetWidget();
    if (!widget) return false;
    for (auto it = g_routing.rbegin(); it != g_routing.rend(); ++it) {
        if (it->hwnd != wnd->m_hWnd || it->msg != msg || it->delivered) continue;
        // Marked before sending, since the receiver can lead back into this function.
        it->delivered = true;
        // The copy has an address of its own, so g_bypass exempts it alone and not the original
        // event.
        std::unique_ptr<QEvent> copy(it->event->clone());
        g_bypass = copy.get();
        QCoreApplication::sendEvent(it->target, copy.get());
        g_bypass = nullptr;
        return true;
    }
    // A key message a program sent itself: made into a Qt key event.
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
        const MSG* cur = CWnd::GetCurrentMessage();
        if (!cur) return false;
        // Shift decides between Tab and Backtab, which are different keys to Qt.
        bool shift = GetKeyState(VK_SHIFT) < 0;
        Qt::Key key = QtKeyOf(static_cast<int>(cur->wParam), shift);
        if (key == Qt::Key_unknown) return false;
        QString text;
        if (key == Qt::Key_Return) text = "\r";
        QKeyEvent e(msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key,
                    CurrentModifiers(), text);
        // An event sent directly does not follow the focus proxy, so the widget that really takes
        // the keys is chosen here.
        QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
        g_bypass = &e;
        QCoreApplication::sendEvent(target, &e);
        g_bypass = nullptr;
        return true;
    }
    return false;
}

// Drops every reference to the handle without sending WM_KILLFOCUS, WM_ACTIVATE or
// WM_CAPTURECHANGED.
void ForgetWindowInput(HWND hwnd) {
    if (g_capture == hwnd) g_capture = 0;
    if (g_focus == hwnd) g_focus = 0;
    if (g_active == hwnd) g_active = 0;
    if (g_mouseWindow == hwnd) g_mouseWindow = 0;
}

void NoteFocus(HWND newFocus) {
    HWND old = g_focus;
    if (old == newFocus) return;
    // Set before the messages go out, so their handlers already see the new focus.
    g_focus = newFocus;
    if (old) SendMessage(old, WM_KILLFOCUS, newFocus, 0);
    // The WM_KILLFOCUS handler may move the focus on. If focus goes from A to B and A's handler
    // moves it to C, the nested call has already told B and C, and B must not get a late
    // WM_SETFOCUS.
    if (newFocus && g_focus == newFocus) SendMessage(newFocus, WM_SETFOCUS, old, 0);
}

// Works like NoteFocus, including the second check. A handle of 0 means that none of the program's
// windows is active; only the old one is told then.
void NoteActive(HWND newActive) {
    HWND old = g_active;
    if (old == newActive) return;
    g_active = newActive;
    CWnd* n = LookupWindow(newActive);
    // Read before any message is sent, because the old window's handler could destroy the window n
    // points to.
    bool minimized = n && n->IsIconic();
    if (old)
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(newActive));
    if (newActive && g_active == newActive)
        SendMessage(newActive, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized ? 1 : 0),
                    static_cast<LPARAM>(old));
}

HWND CurrentFocus() {
    return g_focus;
}
HWND CurrentActive() {
    return g_active;
}
HWND MouseWindow() {
    return g_mouseWindow;
}

// An empty optional ends the override.
void OverrideCursorPos(std::optional<POINT> position) {
    g_cursorOverride = position;
}
void OverrideWindowFromPoint(std::function<HWND(POINT)> lookup) {
    g_windowFromPoint = std::move(lookup);
}
// Clears the toggle bits as well, so the lock keys read as off until they are set again.
void ResetKeyState() {
    g_keys.fill(0);
}
// Changes the toggle bit alone and leaves the pressed state. SyncLockKeys uses it to replace the
// toggles counted from key events with the system's.
void SetKeyToggled(int vk, bool on) {
    BYTE& k = g_keys[static_cast<size_t>(vk & 0xFF)];
    k = static_cast<BYTE>(on ? (k | 0x01) : (k & ~0x01));
}

} // namespace kq

// Answers from the events noted so far, not from the hardware. The left and right variants share
// the state of the common key, since VirtualKey does not tell them apart. A pressed key makes the
// result negative: 0x81 in the table gives 0x8001.
SHORT GetKeyState(int virtKey) {
    BYTE k = kq::g_keys[static_cast<size_t>(virtKey & 0xFF)];
    if (virtKey == VK_LSHIFT || virtKey == VK_RSHIFT) k = kq::g_keys[VK_SHIFT];
    if (virtKey == VK_LCONTROL || virtKey == VK_RCONTROL) k = kq::g_keys[VK_CONTROL];
    if (virtKey == VK_LMENU || virtKey == VK_RMENU) k = kq::g_keys[VK_MENU];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtKey) {
    return static_cast<SHORT>(GetKeyState(virtKey) & 0x8000);
}

HWND SetCapture(HWND hwnd) {
    HWND old = kq::g_capture;
    // A handle without a window leaves the capture as it is; giving it up takes ReleaseCapture.
    if (!kq::LookupWindow(hwnd)) return old;
    kq::g_capture = hwnd;
    // Sent after the change, so the old window's handler already sees the new owner. Capturing
    // again for the same window sends nothing.
    if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return old;
}

HWND GetCapture() {
    return kq::g_capture;
}

BOOL ReleaseCapture() {
    HWND old = kq::g_capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
    // release and the calls do not recurse.
    kq::g_capture = 0;
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    if (kq::g_cursorOverride) {
        *point = *kq::g_cursorOverride;
        return TRUE;
    }
    // On the offscreen platform the last routed or set position stands in for the pointer.
    if (kq::g_haveLastCursor && QGuiApplication::platformName() == "offscreen") {
        *point = kq::g_lastCursor;
        return TRUE;
    }
    QPoint p = QCursor::pos();
    *point = {p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    // Stored as well, so that GetCursorPos gives it back on the offscreen platform.
    kq::g_lastCursor = {x, y};
    kq::g_haveLastCursor = true;
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    // An installed lookup replaces Qt's completely, even when it answers 0.
    if (kq::g_windowFromPoint) return kq::g_windowFromPoint(point);
    if (!QCoreApplication::instance()) return 0;
    QWidget* w = QApplication::widgetAt(point.x, point.y);
    CWnd* wnd = kq::WindowOfWidget(w);
    return wnd ? wnd->m_hWnd : 0;
}

// Packs what GetCursorPos answers at the time of the call, x in the low word and y in the high
// word.
DWORD GetMessagePos() {
    POINT p;
    GetCursorPos(&p);
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}
