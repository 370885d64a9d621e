// The library's tables: the three message kinds and its own messages.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

namespace errdeck {

struct MessageKind {
    char caption[20];
    char letter[4];
    std::int32_t iconStyle;
};
static_assert(sizeof(MessageKind) == 28);

struct MessageEntry {
    std::int32_t number;
    std::int32_t kind;
    char text[256];
};

// The kind's record, or null for a kind outside the table.
const MessageKind* FindKind(int kind);
// The first row with that number, or null.
const MessageEntry* FindMessage(int number);

} // namespace errdeck
