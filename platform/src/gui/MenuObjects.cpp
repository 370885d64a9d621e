// Menus over QMenu: a menu handle is its QMenu. Command items carry their id
// in the action's data; a popup item is the action of its submenu.
#include "MenuInternal.h"

#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/Text.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QObject>

#include <map>

namespace {

// Builds menus from templates or item by item, and finds items in them to read or change. CMenu
// and the free functions work on the same QMenu objects: a template passes through BuildMenu and
// AddItems, an appended or inserted item through MakeItem, and both set marks with SetItemCheck.
// Reading or changing an existing item starts with FindItem. Wrappers made by FromHandle sit in a
// shared map until their QMenu is destroyed, while a CMenu that created, loaded or attached a menu
// deletes it unless Detach is called first.
QMenu* AsMenu(HMENU menu) {
    return reinterpret_cast<QMenu*>(menu);
}

HMENU AsHandle(QMenu* menu) {
    return reinterpret_cast<HMENU>(menu);
}

QString FromCodePage(LPCTSTR text) {
    return QString::fromStdString(kq::ToUtf8(text ? text : ""));
}

void AddItems(QMenu* menu, const kq::MenuItemTemplate* items, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        const kq::MenuItemTemplate& item = items[i];
        // An entry without the flag is still a separator when it has no submenu, id 0 and null or
        // empty text.
        if (item.flags & kq::menu_flag::Separator ||
            (!item.items && item.id == 0 && (!item.text || !*item.text))) {
            menu->addSeparator();
            continue;
        }
        // Template text is already UTF-8, so it skips the conversion in FromCodePage.
        QString text = QString::fromUtf8(item.text ? item.text : "");
        if (item.flags & kq::menu_flag::Popup || item.items) {
            // addMenu takes no ownership, so the parent given here is what deletes the submenu
            // along with its menu.
            auto* sub = new QMenu(text, menu);
            AddItems(sub, item.items, item.itemCount);
            menu->addMenu(sub);
            continue;
        }
        QAction* action = menu->addAction(text);
        action->setData(item.id);
        kq::SetItemCheck(action, item.flags & kq::menu_flag::Checked);
        action->setEnabled(!(item.flags & (kq::menu_flag::Grayed | kq::menu_flag::Disabled)));
    }
}

// The new menu has no parent: whoever receives the handle must destroy it. A null template gives a
// null handle, which the LoadMenu methods report as FALSE.
HMENU BuildMenu(const kq::MenuTemplate* tmpl) {
    if (!tmpl) return nullptr;
    auto* menu = new QMenu;
    AddItems(menu, tmpl->items, tmpl->itemCount);
    return AsHandle(menu);
}

// The action of an item, by command (searching popups too) or by position.
QAction* FindItem(QMenu* menu, UINT item, UINT flags) {
    if (!menu) return nullptr;
    const QList<QAction*> actions = menu->actions();
    // A negative position arrives here as a huge unsigned number, -1 as 4294967295, and fails the
    // range check.
    if (flags & MF_BYPOSITION)
        return item < static_cast<UINT>(actions.size()) ? actions[item] : nullptr;
    // Searches depth first and the first match wins. A popup's own action is never matched by
    // command, only the items inside it, and separators are skipped because their missing data
    // would read as id 0.
    for (QAction* a : actions) {
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindItem(sub, item, flags)) return found;
        } else if (!a->isSeparator() && a->data().toUInt() == item) {
            return a;
        }
    }
    return nullptr;
}

// A disabled item reports MF_GRAYED and never MF_DISABLED, so the previous state from
// EnableMenuItem is MF_GRAYED or 0.
UINT StateOf(const QAction* a) {
    UINT state = 0;
    if (!a->isEnabled()) state |= MF_GRAYED;
    if (a->isChecked()) state |= MF_CHECKED;
    if (a->isSeparator()) state |= MF_SEPARATOR;
    if (a->menu()) state |= MF_POPUP;
    return state;
}

// Makes the action of a new or changed item.
QAction* MakeItem(QMenu* owner, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    if (flags & MF_SEPARATOR) {
        auto* sep = new QAction(owner);
        sep->setSeparator(true);
        return sep;
    }
    if (flags & MF_POPUP) {
        // With MF_POPUP the id argument carries a menu handle; a null one makes AppendMenu and
        // InsertMenu fail.
        QMenu* sub = AsMenu(reinterpret_cast<HMENU>(idOrPopup));
        if (!sub) return nullptr;
        sub->setTitle(FromCodePage(text));
        // This action belongs to the submenu, not to owner, which is why DeleteMenu disposes of a
        // popup item by deleting its submenu.
        return sub->menuAction();
    }
    auto* action = new QAction(FromCodePage(text), owner);
    action->setData(static_cast<UINT>(idOrPopup));
    kq::SetItemCheck(action, flags & MF_CHECKED);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return action;
}

std::map<QMenu*, CMenu*>& Wrappers() {
    static std::map<QMenu*, CMenu*> wrappers;
    return wrappers;
}

} // namespace

namespace kq {
void SetItemCheck(QAction* action, bool checked, bool radio) {
    // A bullet is Qt's mark of the checked item of an exclusive group; each
    // radio-checked item has a group of its own.
    QActionGroup* own = action->actionGroup();
    // Only a group parented to the action was made here; one from elsewhere must not be deleted
    // below.
    if (own && own->parent() != action) own = nullptr;
    if (checked && radio && !own) {
        own = new QActionGroup(action);
        own->setExclusive(true);
        action->setActionGroup(own);
    } else if (own && !(checked && radio)) {
        action->setActionGroup(nullptr);
        delete own;
    }
    action->setCheckable(checked);
    action->setChecked(checked);
}

// Call it once per click, after Qt's toggle: a ticked item has just lost its tick and gets it
// back, while a second call would take it away again. An unmarked item is not checkable, so
// nothing happens to it.
void KeepItemCheckOnClick(QAction* action) {
    // Qt has already turned the mark over (a radio item's group keeps it).
    if (action->isCheckable() && !action->actionGroup()) action->setChecked(!action->isChecked());
}
} // namespace kq

CMenu::~CMenu() {
    DestroyMenu();
}

// Repeated calls for one menu return the same wrapper, which the caller must not delete. Null
// gives null.
CMenu* CMenu::FromHandle(HMENU menu) {
    QMenu* q = AsMenu(menu);
    if (!q) return nullptr;
    auto& wrappers = Wrappers();
    auto it = wrappers.find(q);
    if (it != wrappers.end()) return it->second;
    auto* wrapper = new CMenu;
    wrapper->m_hMenu = menu;
    wrappers[q] = wrapper;
    // The wrapper goes with its menu and never destroys it itself.
    QObject::connect(q, &QObject::destroyed, [q, wrapper] {
        // The QMenu part is already gone when destroyed is emitted, so q may serve only as a map
        // key here.
        Wrappers().erase(q);
        // Must be cleared before the delete, or the destructor would delete the dying menu a
        // second time.
        wrapper->m_hMenu = nullptr;
        delete wrapper;
    });
    return wrapper;
}

BOOL CMenu::CreateMenu() {
    if (m_hMenu) return FALSE;
    m_hMenu = AsHandle(new QMenu);
    return TRUE;
}

// Menu bars and popups are both a plain QMenu here, so one creation path serves both.
BOOL CMenu::CreatePopupMenu() {
    return CreateMenu();
}

BOOL CMenu::LoadMenu(UINT id) {
    if (m_hMenu) return FALSE;
    m_hMenu = BuildMenu(kq::FindMenu(id));
    return m_hMenu != nullptr;
}

BOOL CMenu::LoadMenu(LPCTSTR name) {
    if (m_hMenu) return FALSE;
    m_hMenu = BuildMenu(kq::FindMenu(name));
    return m_hMenu != nullptr;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // On a wrapper from FromHandle, deleting the menu also deletes this object through the
    // destroyed signal, so no member may be touched after this call.
    return ::DestroyMenu(Detach());
}

// From here on the destructor deletes the attached menu, unless Detach hands it back.
BOOL CMenu::Attach(HMENU menu) {
    if (m_hMenu || !menu) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

QMenu* CMenu::GetQMenu() const {
    return AsMenu(m_hMenu);
}

int CMenu::GetMenuItemCount() const {
    QMenu* menu = GetQMenu();
    return menu ? static_cast<int>(menu->actions().size()) : -1;
}

// Gives -1 for a popup or a position out of range, and 0 for a separator.
UINT CMenu::GetMenuItemID(int pos) const {
    QAction* a = FindItem(GetQMenu(), static_cast<UINT>(pos), MF_BYPOSITION);
    if (!a) return static_cast<UINT>(-1);
    if (a->menu()) return static_cast<UINT>(-1);
    return a->isSeparator() ? 0 : a->data().toUInt();
}

CMenu* CMenu::GetSubMenu(int pos) const {
    QAction* a = FindItem(GetQMenu(), static_cast<UINT>(pos), MF_BYPOSITION);
    return a && a->menu() ? FromHandle(AsHandle(a->menu())) : nullptr;
}

// A missing item empties text and returns 0, the same result as an item with an empty label.
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    QAction* a = FindItem(GetQMenu(), item, flags);
    text = a ? CString(kq::FromUtf8(a->text().toStdString())) : CString();
    return text.GetLength();
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    QAction* a = FindItem(GetQMenu(), item, flags);
    return a ? StateOf(a) : 0xFFFFFFFF;
}

UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    QAction* a = FindItem(GetQMenu(), item, flags);
    if (!a) return 0xFFFFFFFF;
    UINT previous = StateOf(a) & (MF_GRAYED | MF_DISABLED);
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return previous;
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
    QAction* a = FindItem(GetQMenu(), item, flags);
    if (!a) return 0xFFFFFFFF;
    UINT previous = StateOf(a) & MF_CHECKED;
    // The radio argument stays false, so checking a radio-marked item here turns its bullet into a
    // tick.
    kq::SetItemCheck(a, flags & MF_CHECKED);
    return previous;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    QMenu* menu = GetQMenu();
    if (!menu) return FALSE;
    QAction* a = MakeItem(menu, flags, idOrPopup, text);
    if (!a) return FALSE;
    menu->addAction(a);
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    QMenu* menu = GetQMenu();
    if (!menu) return FALSE;
    QAction* before = FindItem(menu, item, flags);
    QAction* a = MakeItem(menu, flags, idOrPopup, text);
    if (!a) return FALSE;
    // A search by command may find an item inside a popup, which marks no place in this menu; the
    // new item then goes to the end. The contains test keeps a popup item as a valid place, since
    // its action's parent is its submenu.
    if (before && before->parent() != menu && !menu->actions().contains(before)) before = nullptr;
    menu->insertAction(before, a);
    return TRUE;
}

// Changes the action in place, so its position and any pointer from FindCommand stay valid.
BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    QAction* a = FindItem(GetQMenu(), item, flags);
    if (!a) return FALSE;
    a->setText(FromCodePage(text));
    if (!(flags & (MF_POPUP | MF_SEPARATOR))) a->setData(static_cast<UINT>(idOrPopup));
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    if (!(flags & (MF_POPUP | MF_SEPARATOR))) kq::SetItemCheck(a, flags & MF_CHECKED);
    return TRUE;
}

// Takes the item out without deleting it, so a removed popup can still be used through its handle.
BOOL CMenu::RemoveMenu(UINT item, UINT flags) {
    QAction* a = FindItem(GetQMenu(), item, flags);
    if (!a) return FALSE;
    // An item found by command may sit in a popup below this menu.
    for (QObject* o : a->associatedObjects())
        if (auto* owner = qobject_cast<QMenu*>(o)) owner->removeAction(a);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT item, UINT flags) {
    QAction* a = FindItem(GetQMenu(), item, flags);
    if (!a) return FALSE;
    // Read the submenu first, and call RemoveMenu while the item is still in place, because it
    // repeats the same search.
    QMenu* sub = a->menu();
    RemoveMenu(item, flags);
    if (sub)
        sub->deleteLater();
    else if (a->parent() == GetQMenu())
        a->deleteLater();
    return TRUE;
}

QAction* CMenu::FindCommand(UINT id) const {
    return FindItem(GetQMenu(), id, MF_BYCOMMAND);
}

// The name may be a number cast to a pointer: a value of 101 fits in 16 bits and is looked up as
// id 101, while a real pointer is looked up as a string.
HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    return BuildMenu(IS_INTRESOURCE(name)
                         ? kq::FindMenu(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)))
                         : kq::FindMenu(name));
}

// Deletes at once, together with child submenus and the FromHandle wrappers of the menus
// destroyed.
BOOL DestroyMenu(HMENU menu) {
    QMenu* q = AsMenu(menu);
    if (!q) return FALSE;
    delete q;
    return TRUE;
}
