/*
 * Keeps the message kinds and the library's own messages in constant tables and finds rows in
 * them, a kind by its position and a message by a search for its number. The pointers returned
 * lead into the tables themselves, so callers neither free nor change them.
 */
#include "MessageTable.h"

#include <iterator>

namespace errdeck {
namespace {

// The position is the kind number, so the order must match the MESSAGE_KIND constants.
const MessageKind kKinds[] = {
    {"Error", "E", 0x10},       // the stop icon
    {"Warning", "W", 0x30},     // the exclamation icon
    {"Information", "M", 0x40}, // the information icon
};

// The second value is an index into kKinds. Numbers have gaps and are searched for, so a new row
// can go anywhere as long as its number is unique.
const MessageEntry kMessages[] = {
    {1, 0, "Insufficient Memory."},
    {2, 0, "Insufficient Memory.Please close at once."},
    {3, 0, "Can't open shared memory."},
    {101, 0, "Can't be executed by itself."},
    {201, 0, "Can't open.No HALVERN binary file."},
    {202, 0, "Can't open.No SARVEL binary file."},
    {203, 0, "No data available."},
    {211, 0, "Can't write to file."},
    {212, 0, "Can't read file."},
    {213, 0, "Can't open file."},
    {214, 0, "Insufficient disk capacity."},
    {215, 0, "No such file."},
    {216, 0, "Illegal file name."},
    {217, 0, "Unsupported file."},
    {401, 0, "Communication error."},
    {402, 0, "Communication error."},
    {403, 0, "Can't open communication port."},
    {404, 0, "Can't load DLL of GPIB."},
    {1102, 1, "Converted data file will be overwritten. OK?"},
};

} // namespace

const MessageKind* FindKind(int kind) {
    // The cast keeps the comparison signed. Kind 3 equals the table's size and is refused.
    if (kind < 0 || kind >= static_cast<int>(std::size(kKinds))) return nullptr;
    return &kKinds[kind];
}

const MessageEntry* FindMessage(int number) {
    for (const MessageEntry& entry : kMessages)
        if (entry.number == number) return &entry;
    return nullptr;
}

} // namespace errdeck
