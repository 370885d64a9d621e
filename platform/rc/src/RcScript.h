// What a resource script declares, as the compiler reads it. Texts are
// UTF-8; numbers are already resolved from the script's #defines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kqrc {

// A resource or type name: a 16-bit number or a string.
struct Name {
    bool isString = false;
    std::string text;
    uint32_t id = 0;
    bool present = false; // false for an optional name that was not given

    bool operator==(const Name& other) const;
};

struct StringEntry {
    uint32_t id;
    std::string text;
};

// Flags use the menu-flag bit values of the platform (grayed 0x1,
// disabled 0x2, checked 0x8, popup 0x10, separator 0x800, ...).
struct MenuItem {
    std::string text;
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t helpId = 0;
    std::vector<MenuItem> children;
};

struct Menu {
    Name name;
    bool extended = false;
    std::vector<MenuItem> items;
};

struct Accelerator {
    uint8_t flags = 0; // virtkey 0x1, noinvert 0x2, shift 0x4, control 0x8, alt 0x10
    uint16_t key = 0;
    uint16_t command = 0;
};

struct AcceleratorTable {
    Name name;
    std::vector<Accelerator> entries;
};

struct Control {
    std::string className;
    Name text; // a caption, or the image resource of an icon or bitmap static
    int32_t id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t helpId = 0;
};

struct Dialog {
    Name name;
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t helpId = 0;
    std::string caption;
    Name menu;
    Name windowClass;
    bool hasFont = false;
    uint16_t fontSize = 0;
    uint16_t fontWeight = 0;
    uint8_t fontItalic = 0;
    uint8_t fontCharset = 1;
    std::string fontFace;
    std::vector<Control> controls;
};

struct Toolbar {
    Name name;
    uint16_t buttonWidth = 0;
    uint16_t buttonHeight = 0;
    std::vector<uint32_t> commands; // 0 marks a separator
};

// A resource whose content is a file's bytes (bitmaps, icons, cursors and
// user-defined types).
struct BinaryResource {
    Name type;
    Name name;
    std::string path;
    std::string bytes;
};

struct Script {
    std::vector<StringEntry> strings;
    std::vector<Menu> menus;
    std::vector<AcceleratorTable> accelerators;
    std::vector<Dialog> dialogs;
    std::vector<Toolbar> toolbars;
    std::vector<BinaryResource> binaries;
    // Every file the result depends on: the script, its includes, the files
    // its resources embed.
    std::vector<std::string> dependencies;
    // Suspicious but valid input, as "file:line: warning: text".
    std::vector<std::string> warnings;
};

// Numbers of the predefined resource types.
enum ResourceTypeId : uint32_t {
    kTypeCursor = 1,
    kTypeBitmap = 2,
    kTypeIcon = 3,
    kTypeRcData = 10,
};

} // namespace kqrc
