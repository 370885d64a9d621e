// The message procedure of CWnd: the one place where messages turn into
// handler calls, and the default handling of DefWindowProc.
#include "SystemMenuInternal.h"
#include "WindowInternal.h"

#include "platform/GdiDC.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "platform/WindowDC.h"

#include <QPainter>

#include <cstring>
#include <vector>

namespace {
// The messages being handled on this thread, innermost last.
thread_local std::vector<MSG> t_current;

// Puts a message on the thread's stack for as long as its handler runs. Messages nest when a
// handler sends another one, so the destructor's pop makes the outer message current again, on
// early returns and exceptions too.
struct CurrentMessage {
    CurrentMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        t_current.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    }
    ~CurrentMessage() { t_current.pop_back(); }
};

// Covers the keyboard and mouse ranges, bounds included; DefWindowProc uses it to pick what may be
// handed on to Qt.
bool IsInputMessage(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}
} // namespace

// The pointer leads into the vector, so it holds only until the next message is pushed or this one
// ends. Copy the MSG to keep it longer. Outside any message the answer is null.
const MSG* CWnd::GetCurrentMessage() {
    return t_current.empty() ? nullptr : &t_current.back();
}

// Replays the innermost message with its original parameters, so it belongs inside a handler of
// this same window.
LRESULT CWnd::Default() {
    if (t_current.empty()) return 0;
    // A copy, because default handling can send further messages, and a push may reallocate the
    // vector under a reference.
    MSG m = t_current.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// The message is pushed before OnWndMsg so that a handler can reach it through Default().
// DefWindowProc runs here just for messages that OnWndMsg reports as unhandled; a handler that
// wants default handling asks for it itself.
LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    CurrentMessage current(m_hWnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (!OnWndMsg(msg, wParam, lParam, &result)) result = DefWindowProc(msg, wParam, lParam);
    return result;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// FALSE leaves a control's notification to the parent, whose OnCommand is asked next.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// Unpacks the parameters and calls the matching handler. TRUE means the message is finished and
// result is set; FALSE sends WindowProc on to DefWindowProc. Handlers without a return value give
// 0.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    // The coordinates are signed 16-bit halves: a low word of 0xFFF6 is x = -10, as happens when
    // the mouse is left of the origin. LOWORD would make it 65526.
    auto point = [lParam] { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); };
    auto repeat = static_cast<UINT>(LOWORD(lParam));
    auto keyFlags = static_cast<UINT>(HIWORD(lParam));
    auto flags = static_cast<UINT>(wParam);
    switch (msg) {
    case WM_CREATE:
        r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_ERASEBKGND:
        r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case WM_SIZE:
        OnSize(flags, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), FromHandle(static_cast<HWND>(lParam)), HIWORD(wParam) != 0);
        break;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(static_cast<HWND>(wParam)));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(static_cast<HWND>(wParam)));
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point());
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point());
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point());
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point());
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point());
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point());
        break;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(flags, point());
        break;
    case WM_MBUTTONDOWN:
        OnMButtonDown(flags, point());
        break;
    case WM_MBUTTONUP:
        OnMButtonUp(flags, point());
        break;
    case WM_MOUSEWHEEL:
        r = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point());
        break;
    case WM_KEYDOWN:
        OnKeyDown(flags, repeat, keyFlags);
        break;
    case WM_KEYUP:
        OnKeyUp(flags, repeat, keyFlags);
        break;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(flags, repeat, keyFlags);
        break;
    case WM_SYSKEYUP:
        OnSysKeyUp(flags, repeat, keyFlags);
        break;
    case WM_CHAR:
        OnChar(flags, repeat, keyFlags);
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_COMMAND: {
        // A control's notification is offered to the control first.
        if (CWnd* control = FromHandle(static_cast<HWND>(lParam)); control && lParam) {
            // The control has written its answer to result itself, so this returns at once and
            // skips the assignment of r below.
            if (control->OnChildNotify(msg, wParam, lParam, result)) return TRUE;
        }
        // An unclaimed command counts as unhandled; DefWindowProc has no case for it and answers
        // 0.
        if (!OnCommand(wParam, lParam)) return FALSE;
        r = 1;
        break;
    }
    case WM_SYSCOMMAND:
        OnSysCommand(flags, lParam);
        break;
    case WM_COPYDATA:
        r = OnCopyData(FromHandle(static_cast<HWND>(wParam)),
                       reinterpret_cast<COPYDATASTRUCT*>(lParam));
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(static_cast<HWND>(lParam)));
        break;
    default:
        return FALSE;
    }
    *result = r;
    return TRUE;
}

// The base handlers from here on mostly pass the current message to Default(), not their
// arguments: an override that calls the base with changed values still gets default handling of
// the original ones. For WM_CREATE that yields 0.
int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
// The default destroys the window, so an override that doesn't call the base keeps it open.
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
// The default sends the wheel to the parent and returns the parent's answer.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
// Returns FALSE instead of calling Default(), because OnWndMsg takes FALSE as "not handled" and
// lets WindowProc run the default once.
BOOL CWnd::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
// FALSE becomes the message's result, 0; the message still counts as handled, so DefWindowProc
// doesn't see it.
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) {
    return FALSE;
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}

// Cases that return are complete. Those that break fall to the last step, where keyboard and mouse
// input may go to Qt.
LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    kq::WindowState& st = *m_state;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_PAINT: {
        CPaintDC dc(this);
        return 0;
    }
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        // Without a DC the window's own surface is filled. A missing or null image gives 0,
        // meaning nothing was erased.
        QImage* target = dc ? dc->Image() : &st.surface;
        if (!target || target->isNull()) return 0;
        // Starts as the whole image, which a DC may then narrow to its clip box. QRect wants a
        // width and height: a clip of 10, 20, 110, 70 fills 100 by 50 pixels from (10, 20).
        RECT clip{0, 0, target->width(), target->height()};
        if (dc) dc->GetClipBox(&clip);
        QPainter p(target);
        p.fillRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top),
                   QColor::fromRgb(kq::kWindowBackground));
        return 1;
    }
    case WM_SETTEXT: {
        st.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Only a window without WS_CHILD has its text shown as the widget's title; for a child
        // just the stored text changes here.
        if (st.widget && !(st.style & WS_CHILD))
            st.widget->setWindowTitle(QString::fromStdString(kq::ToUtf8(st.text)));
        return TRUE;
    }
    case WM_GETTEXT: {
        // wParam is the size of the caller's buffer; with no room or no buffer nothing is copied.
        if (wParam == 0 || !lParam) return 0;
        return static_cast<LRESULT>(
            kq::CopyText(reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam), st.text));
    }
    case WM_GETTEXTLENGTH:
        // The length is in bytes of the stored text, which can exceed the number of characters.
        return static_cast<LRESULT>(st.text.size());
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        // lParam asks for a redraw; without it the new font is stored and no update is requested
        // here.
        if (lParam && st.widget) st.widget->update();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(st.font);
    case WM_ACTIVATE:
        // An activated window takes the focus unless a window inside it has it.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            CWnd* focus = FromHandle(kq::CurrentFocus());
            // Climbs from the focused window through child windows to this one. A window without
            // WS_CHILD ends the climb, so focus in a separate top-level window doesn't count as
            // inside.
            while (focus && focus != this)
                focus = (focus->GetStyle() & WS_CHILD) ? focus->GetParent() : nullptr;
            if (!focus) SetFocus();
        }
        return 0;
    case WM_MOUSEWHEEL:
        // An unhandled wheel goes on to the parent.
        if (st.parent) return ::SendMessage(st.parent, msg, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+Space asks the top-level window for its window menu.
        if (wParam == VK_SPACE) {
            if (CWnd* top = GetTopLevelParent()) top->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return 0;
        }
        // Other Alt keys go on to the Qt step below.
        break;
    case WM_SYSCOMMAND:
        kq::DefaultSysCommand(this, static_cast<UINT>(wParam), lParam);
        return 0;
    default:
        break;
    }
    // Reached by input that no case above finished; the wheel and Alt+Space have already returned.
    // Windows that don't handle input themselves get 0 and Qt isn't called.
    if (IsInputMessage(msg) && HandlesInputItself()) kq::DeliverCurrentInputToQt(this, msg);
    return 0;
}
