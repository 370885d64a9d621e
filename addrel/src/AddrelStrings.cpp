// The English texts of the tool's string table that the text forms use.
// They are kept here until the tool's resource scripts exist.
#include "addrel/UnitTexts.h"

namespace {
struct StringEntry {
    UINT id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
    {kStringModelName, "Zorvex"}, {kStringSpecialVersion, "(Sp. %d)"},
    {kStringOptionY2, "/Y2"},     {kStringOptionF4, "/F4"},
    {kStringOptionF7, "/F7"},     {kStringOptionY5, "/Y5"},
};
} // namespace

const char* AddrelString(UINT id) {
    for (const StringEntry& entry : kStrings)
        if (entry.id == id) return entry.text;
    return "";
}
