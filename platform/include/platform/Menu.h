// Menus: a menu bar or a popup built from a MENU resource or item by item.
// A CMenu owns a Qt menu; the menu bar of a frame shows the top-level items
// of the frame's current menu, and every command item carries its id.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class QMenu;
class QAction;
class CWnd;

struct HMENU__;
using HMENU = HMENU__*;

#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_POPUP 0x0010

class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The menu object of a handle (a lasting wrapper; never delete it).
    static CMenu* FromHandle(HMENU menu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Builds the menu from the MENU resource; FALSE when there is none.
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCTSTR name);
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();

    int GetMenuItemCount() const;
    // The command id at the position; -1 for a popup, 0 for a separator.
    UINT GetMenuItemID(int pos) const;
    CMenu* GetSubMenu(int pos) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    // MF_CHECKED | MF_GRAYED ... of the item, or 0xFFFFFFFF when missing.
    UINT GetMenuState(UINT item, UINT flags) const;
    // Both answer the previous state, or 0xFFFFFFFF when the item is missing.
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL DeleteMenu(UINT item, UINT flags);
    BOOL RemoveMenu(UINT item, UINT flags);

    QMenu* GetQMenu() const;
    // The action of a command item anywhere below this menu.
    QAction* FindCommand(UINT id) const;
};

HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
BOOL DestroyMenu(HMENU menu);
