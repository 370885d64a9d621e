// The program's resources: string tables, menus, accelerators, dialog
// templates, tool bars and the bytes of its bitmaps, icons and cursors.
// The resource compiler (kqrc, run by kq_add_resources in CMake) turns a
// resource script into constant tables that register themselves here when
// the program starts; one program links one set (English or Japanese).
//
// Texts are stored as UTF-8 and handed to the program in its code page
// (GetACP(): 1252 or 932) by LoadString and LoadStringText; the templates
// keep UTF-8 and ResourceText converts one of their texts.
//
// Resource names are 16-bit numbers or strings. The LPCSTR lookups take
// MAKEINTRESOURCE(id), a name ("IDD_ABOUT", compared without case) or
// "#123" for the number 123.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

#ifndef MAKEINTRESOURCE
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#endif
#ifndef RT_CURSOR
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#endif

namespace kq {

// A resource or type name: text is null for a number.
struct ResourceName {
    const char* text;
    UINT id;

    bool IsString() const { return text != nullptr; }
    // A name that was not given (a dialog without menu or class).
    bool IsEmpty() const { return text == nullptr && id == 0; }
};

struct StringResource {
    UINT id;
    const char* text; // UTF-8
};

// Item flags carry the platform's menu-flag bits.
namespace menu_flag {
constexpr UINT Grayed = 0x0001;
constexpr UINT Disabled = 0x0002;
constexpr UINT Checked = 0x0008;
constexpr UINT Popup = 0x0010;
constexpr UINT MenuBarBreak = 0x0020;
constexpr UINT MenuBreak = 0x0040;
constexpr UINT RadioCheck = 0x0200;
constexpr UINT Separator = 0x0800;
constexpr UINT Default = 0x1000;
constexpr UINT Help = 0x4000; // right-justified in the menu bar
} // namespace menu_flag

struct MenuItemTemplate {
    const char* text; // UTF-8 with its & mnemonic and \t accelerator text
    UINT id;          // command id; 0 for popups of plain menus and separators
    UINT flags;       // menu_flag bits (MENUEX type and state bits as written)
    DWORD helpId;
    const MenuItemTemplate* items; // a popup's items
    UINT itemCount;
};

struct MenuTemplate {
    ResourceName name;
    bool extended; // written as MENUEX
    const MenuItemTemplate* items;
    UINT itemCount;
};

namespace accel_flag {
constexpr BYTE VirtKey = 0x01;
constexpr BYTE NoInvert = 0x02;
constexpr BYTE Shift = 0x04;
constexpr BYTE Control = 0x08;
constexpr BYTE Alt = 0x10;
} // namespace accel_flag

struct AcceleratorEntry {
    BYTE flags; // accel_flag bits; without VirtKey the key is a character code
    WORD key;
    WORD command;
};

struct AcceleratorTemplate {
    ResourceName name;
    const AcceleratorEntry* entries;
    UINT count;
};

// A control of a dialog template. Positions and sizes are dialog units.
// The shorthand statements are already resolved: an LTEXT is class "Static"
// with SS_LEFT | WS_GROUP | WS_CHILD | WS_VISIBLE, and so on.
struct DialogControlTemplate {
    const char* className; // "Button", "Edit", "Static", "ComboBox", "ListBox",
                           // "ScrollBar" or a class name such as "SysTabControl32"
    ResourceName text;     // caption (UTF-8), or the image of an icon static
    int id;                // -1 for IDC_STATIC
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    DWORD helpId;
};

struct DialogTemplate {
    ResourceName name;
    bool extended; // written as DIALOGEX
    DWORD style;   // DS_SETFONT is set when the template names a font
    DWORD exStyle;
    short x, y, cx, cy;
    DWORD helpId;
    const char* caption;      // UTF-8, "" when none
    ResourceName menu;        // empty when none
    ResourceName windowClass; // empty when none
    WORD fontSize;            // points; 0 without FONT
    WORD fontWeight;
    BYTE fontItalic;
    BYTE fontCharset;
    const char* fontFace; // UTF-8; null without FONT
    const DialogControlTemplate* controls;
    UINT controlCount;
};

struct ToolbarTemplate {
    ResourceName name;
    WORD buttonWidth;
    WORD buttonHeight;
    const UINT* commands; // 0 marks a separator
    UINT count;
};

// The bytes of a file embedded by the script (PNG, BMP, ICO or CUR for
// BITMAP, ICON and CURSOR; anything for user-defined types).
struct BinaryResource {
    ResourceName type; // 1 cursor, 2 bitmap, 3 icon, 10 raw data, or a type name
    ResourceName name;
    const BYTE* data;
    size_t size;
};

// The build a set of resources belongs to. A test program may link the
// English and the Japanese set of one program: lookups prefer the set of the
// current build flavour, then sets for any flavour, then the other set.
enum class ResourceFlavour { Any, English, Japanese };

// Everything one compiled script holds (written by kqrc).
struct ResourceSet {
    const StringResource* strings; // sorted by id
    size_t stringCount;
    const MenuTemplate* menus;
    size_t menuCount;
    const AcceleratorTemplate* accelerators;
    size_t acceleratorCount;
    const DialogTemplate* dialogs;
    size_t dialogCount;
    const ToolbarTemplate* toolbars;
    size_t toolbarCount;
    const BinaryResource* binaries;
    size_t binaryCount;
    ResourceFlavour flavour;
};

// Called by the generated tables while the program starts. Sets of equal
// preference are searched in the order they registered; the first match
// wins.
void RegisterResources(const ResourceSet& set);
// Drops a set again (a test that registers its own tables).
void UnregisterResources(const ResourceSet& set);

// The UTF-8 text of a string-table entry; null when there is none.
const char* FindStringUtf8(UINT id);
// The text of a string-table entry in the program's code page; empty when
// there is none.
std::string LoadStringText(UINT id);
// A resource text (UTF-8) in the program's code page. Characters the code
// page cannot hold become '?'.
std::string ResourceText(std::string_view utf8);
std::string ResourceText(std::string_view utf8, UINT codePage);

const MenuTemplate* FindMenu(UINT id);
const MenuTemplate* FindMenu(LPCSTR name);
const AcceleratorTemplate* FindAccelerators(UINT id);
const AcceleratorTemplate* FindAccelerators(LPCSTR name);
const DialogTemplate* FindDialog(UINT id);
const DialogTemplate* FindDialog(LPCSTR name);
const ToolbarTemplate* FindToolbar(UINT id);
const ToolbarTemplate* FindToolbar(LPCSTR name);
// type is RT_BITMAP, RT_ICON, RT_CURSOR (RT_GROUP_ICON and RT_GROUP_CURSOR
// find the same), RT_RCDATA or a type name.
const BinaryResource* FindBinaryResource(LPCSTR type, LPCSTR name);
const BinaryResource* FindBinaryResource(LPCSTR type, UINT id);

} // namespace kq

// Copies string-table entry id into buffer in the program's code page,
// cut to bufferMax - 1 bytes without splitting a double-byte character, and
// terminates it. Returns the number of bytes copied; a missing id gives 0
// and an empty buffer. The instance is ignored: a program has one set.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
