// Cursors: system and resource cursors as Qt cursors, SetCursor, the class
// cursor of each window and the wait cursor.
#include "WindowInternal.h"

#include "platform/Input.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <cstring>
#include <map>
#include <memory>
#include <string>

// Hands out cursor handles that each wrap a Qt cursor, and tracks the current one. LoadCursor
// builds a handle on first use and stores it in one of two maps; later calls for the same name
// return the same pointer, which stays valid because a filled entry is not removed. SetCursor and
// ApplyClassCursor record the handle in g_current and put its cursor on a widget, while
// SetClassLongPtr changes a window's class cursor without touching g_current. Resource cursors
// need a provider, set through SetCursorProvider, before LoadCursor can find them. CWaitCursor
// works apart from this, on Qt's override cursor.
struct HCURSOR__ {
    QCursor cursor;
    UINT systemId = 0;
};

namespace kq {
namespace {
CursorProvider g_provider;
HCURSOR g_current = nullptr;

std::map<UINT, std::unique_ptr<HCURSOR__>>& SystemCursors() {
    static std::map<UINT, std::unique_ptr<HCURSOR__>> cursors;
    return cursors;
}

std::map<std::string, std::unique_ptr<HCURSOR__>>& ResourceCursors() {
    static std::map<std::string, std::unique_ptr<HCURSOR__>> cursors;
    return cursors;
}

// Values up to 0xFFFF are integer ids carried in the pointer itself and must not be read as text.
bool IsIntResource(LPCSTR name) {
    return reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF;
}

Qt::CursorShape ShapeOf(UINT id) {
    switch (id) {
    case 32512:
        return Qt::ArrowCursor;
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    default:
        // BitmapCursor marks an id without a shape here; LoadCursor turns it into a null handle.
        return Qt::BitmapCursor;
    }
}
} // namespace

void SetCursorProvider(CursorProvider provider) {
    g_provider = std::move(provider);
}

UINT SystemCursorId(HCURSOR cursor) {
    return cursor ? cursor->systemId : 0;
}

QCursor CursorOf(HCURSOR cursor) {
    return cursor ? cursor->cursor : QCursor(Qt::ArrowCursor);
}

void ApplyClassCursor(CWnd* wnd) {
    WindowState* st = WindowState::Of(wnd);
    // A window without a class cursor leaves both g_current and the widget as they are.
    if (!st || !st->classCursor || !st->widget) return;
    g_current = st->classCursor;
    st->widget->setCursor(st->classCursor->cursor);
}

} // namespace kq

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!instance && kq::IsIntResource(name)) {
        auto id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        Qt::CursorShape shape = kq::ShapeOf(id);
        if (shape == Qt::BitmapCursor) return nullptr;
        auto& slot = kq::SystemCursors()[id];
        if (!slot) slot.reset(new HCURSOR__{QCursor(shape), id});
        return slot.get();
    }
    // An integer id becomes text, so id 101 is stored under "#101" and shares its entry with a
    // resource named "#101".
    std::string key = kq::IsIntResource(name)
                          ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                          : std::string(name ? name : "");
    auto& slot = kq::ResourceCursors()[key];
    if (slot) return slot.get();
    kq::CursorResource res;
    // The lookup above has already made an empty entry. It is removed on failure, so a later call
    // asks the provider again.
    if (!kq::g_provider || !kq::g_provider(name, res) || !res.image || res.image->isNull()) {
        kq::ResourceCursors().erase(key);
        return nullptr;
    }
    slot.reset(new HCURSOR__{QCursor(QPixmap::fromImage(*res.image), res.hotX, res.hotY), 0});
    return slot.get();
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = kq::g_current;
    kq::g_current = cursor;
    // A null cursor is recorded as the current one, but no widget changes.
    if (!cursor) return old;
    // While a window has the capture it gets the cursor, even if the mouse is over another window.
    HWND target = GetCapture() ? GetCapture() : kq::MouseWindow();
    if (CWnd* wnd = kq::LookupWindow(target); wnd && wnd->GetWidget())
        wnd->GetWidget()->setCursor(cursor->cursor);
    return old;
}

HCURSOR GetCursor() {
    return kq::g_current;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    kq::WindowState* st = kq::WindowState::Of(kq::LookupWindow(hwnd));
    if (!st || index != GCLP_HCURSOR) return 0;
    return reinterpret_cast<ULONG_PTR>(st->classCursor);
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    CWnd* wnd = kq::LookupWindow(hwnd);
    kq::WindowState* st = kq::WindowState::Of(wnd);
    if (!st || index != GCLP_HCURSOR) return 0;
    auto old = reinterpret_cast<ULONG_PTR>(st->classCursor);
    st->classCursor = reinterpret_cast<HCURSOR>(value);
    // A null class cursor unsets the widget's own cursor, and Qt then shows that of the parent
    // widget.
    if (st->widget) {
        if (st->classCursor)
            st->widget->setCursor(st->classCursor->cursor);
        else
            st->widget->unsetCursor();
    }
    return old;
}

DWORD GetClassLong(HWND hwnd, int index) {
    return static_cast<DWORD>(GetClassLongPtr(hwnd, index));
}

DWORD SetClassLong(HWND hwnd, int index, LONG value) {
    return static_cast<DWORD>(SetClassLongPtr(hwnd, index, value));
}

CWaitCursor::CWaitCursor() {
    // Override cursors need a GUI application. Without one nothing is pushed and m_active is not
    // set, so Restore has nothing to undo.
    if (!QCoreApplication::instance() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_active = true;
}

CWaitCursor::~CWaitCursor() {
    Restore();
}

void CWaitCursor::Restore() {
    // Qt keeps override cursors on a stack, so one push must meet exactly one pop. After an early
    // Restore the destructor does nothing.
    if (!m_active) return;
    QApplication::restoreOverrideCursor();
    m_active = false;
}
