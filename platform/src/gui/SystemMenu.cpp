// The window menu (GetSystemMenu) and the window icons (SetIcon) of
// top-level windows. Both live in a table beside the window table, keyed by
// the window's token; entries of windows that are gone are dropped whenever
// an entry is added.
#include "SystemMenuInternal.h"
#include "WindowInternal.h"

#include "platform/Flavour.h"
#include "platform/GdiImage.h"
#include "platform/Menu.h"
#include "platform/Resources.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>

namespace kq {
namespace {

// Builds the window menu on demand, opens it, carries out the system commands it yields and keeps
// the icons given to a window. OpenSystemMenu gets the menu from GetSystemMenu, which creates it
// on first request, and sends the chosen id as WM_SYSCOMMAND; DefaultSysCommand turns such ids
// into close, minimise, maximise or restore. The menu and icon functions share one table: Find
// only looks, while Take adds a missing entry, so reading an icon or dropping a menu leaves no new
// entry behind.
struct WindowExtras {
    std::unique_ptr<CMenu> systemMenu;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
};

std::map<HWND, WindowExtras>& Extras() {
    // Allocated and not deleted, so the table is still there for windows that go away while static
    // objects are being destroyed.
    static auto* table = new std::map<HWND, WindowExtras>;
    return *table;
}

WindowExtras* Find(HWND hwnd) {
    auto it = Extras().find(hwnd);
    return it == Extras().end() ? nullptr : &it->second;
}

// The reference stays good when other entries are added, since a std::map does not move its nodes.
// The sweep runs only when the window has no entry yet.
WindowExtras& Take(HWND hwnd) {
    auto& table = Extras();
    if (table.find(hwnd) == table.end()) {
        for (auto it = table.begin(); it != table.end();)
            it = LookupWindow(it->first) ? std::next(it) : table.erase(it);
    }
    return table[hwnd];
}

// The standard items in the language of the build; those the window's
// style rules out are greyed.
void FillSystemMenu(CMenu& menu, DWORD style) {
    const bool japanese = IsJapaneseBuild();
    auto item = [&](UINT id, bool enabled, const char* english, const char* japaneseUtf8) {
        std::string text = japanese ? ResourceText(japaneseUtf8) : english;
        menu.AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text.c_str());
    };
    // Restore starts greyed; OpenSystemMenu sets its real state at each opening.
    item(SC_RESTORE, false, "&Restore", "元のサイズに戻す(&R)");
    item(SC_MINIMIZE, style & WS_MINIMIZEBOX, "Mi&nimize", "最小化(&N)");
    item(SC_MAXIMIZE, style & WS_MAXIMIZEBOX, "Ma&ximize", "最大化(&X)");
    menu.AppendMenu(MF_SEPARATOR);
    item(SC_CLOSE, true, "&Close\tAlt+F4", "閉じる(&C)\tAlt+F4");
}

void ApplyIcons(CWnd* wnd, const WindowExtras& extras) {
    QWidget* widget = wnd->GetWidget();
    // For a child window the icons stay in the table and can be read back, but the widget is left
    // alone.
    if (!widget || (wnd->GetStyle() & WS_CHILD)) return;
    QIcon icon;
    // Both sizes go into one QIcon, from which Qt picks by the size needed. With no image for
    // either, an empty icon is set.
    for (HICON h : {extras.bigIcon, extras.smallIcon})
        if (QImage* image = IconImage(h)) icon.addPixmap(QPixmap::fromImage(*image));
    widget->setWindowIcon(icon);
}

} // namespace

void OpenSystemMenu(CWnd* wnd) {
    // One comparison checks two things: WS_SYSMENU must be set and WS_CHILD must be clear.
    if (!wnd || !wnd->m_hWnd || (wnd->GetStyle() & (WS_CHILD | WS_SYSMENU)) != WS_SYSMENU) return;
    CMenu* menu = wnd->GetSystemMenu(FALSE);
    QMenu* q = menu ? menu->GetQMenu() : nullptr;
    QWidget* widget = wnd->GetWidget();
    if (!q || !widget) return;
    // Restore is offered while the window is minimised or maximised.
    const bool changed = wnd->IsIconic() || wnd->IsZoomed();
    menu->EnableMenuItem(SC_RESTORE, MF_BYCOMMAND | (changed ? MF_ENABLED : MF_GRAYED));
    // exec runs an event loop of its own, in which the window may be destroyed. The handle is
    // copied first and looked up again afterwards, and wnd is not used after that.
    HWND hwnd = wnd->m_hWnd;
    QAction* chosen = q->exec(widget->mapToGlobal(QPoint(0, 0)));
    if (!chosen || !LookupWindow(hwnd)) return;
    bool ok = false;
    UINT id = chosen->data().toUInt(&ok);
    if (ok && id) ::SendMessage(hwnd, WM_SYSCOMMAND, id, 0);
}

void DefaultSysCommand(CWnd* wnd, UINT command, LPARAM lParam) {
    // The low four bits of a system command are reserved for the system, so 0xF063 is handled as
    // 0xF060.
    switch (command & 0xFFF0) {
    case SC_KEYMENU:
        // Alt+Space arrives as SC_KEYMENU with a space in lParam; other menu keys are ignored
        // here.
        if (lParam == ' ') OpenSystemMenu(wnd);
        break;
    case SC_CLOSE:
        wnd->SendMessage(WM_CLOSE);
        break;
    case SC_MINIMIZE:
        wnd->ShowWindow(SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        wnd->ShowWindow(SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        wnd->ShowWindow(SW_RESTORE);
        break;
    default:
        break;
    }
}

} // namespace kq

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
    if (!m_hWnd) return nullptr;
    if (revert) {
        // Pointers handed out earlier become invalid here. The next call without revert builds a
        // fresh standard menu.
        if (kq::WindowExtras* extras = kq::Find(m_hWnd)) extras->systemMenu.reset();
        return nullptr;
    }
    kq::WindowExtras& extras = kq::Take(m_hWnd);
    if (!extras.systemMenu) {
        auto menu = std::make_unique<CMenu>();
        if (!menu->CreatePopupMenu()) return nullptr;
        kq::FillSystemMenu(*menu, GetStyle());
        extras.systemMenu = std::move(menu);
    }
    // The table keeps ownership, so the caller may change the menu but must not delete it.
    return extras.systemMenu.get();
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    if (!m_hWnd) return nullptr;
    kq::WindowExtras& extras = kq::Take(m_hWnd);
    HICON& slot = bigIcon ? extras.bigIcon : extras.smallIcon;
    HICON previous = slot;
    slot = icon;
    kq::ApplyIcons(this, extras);
    return previous;
}

HICON CWnd::GetIcon(BOOL bigIcon) const {
    kq::WindowExtras* extras = m_hWnd ? kq::Find(m_hWnd) : nullptr;
    if (!extras) return nullptr;
    return bigIcon ? extras->bigIcon : extras->smallIcon;
}
