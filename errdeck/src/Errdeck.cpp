/*
 * Composes the text of a message box in a fixed buffer and shows it, with the caller's text or one
 * from the library's table. DisplayMessage passes through DisplayMessage2 to ShowMessageBox, so
 * the length limit, caption, icon and language are settled in one place. An unknown number or kind
 * returns 0 before any box is shown.
 */
#include "Errdeck.h"

#include "MessageContext.h"
#include "MessageTable.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The box text: letter, number line, message text and the terminator.
constexpr size_t kBoxTextSize = 276;
// The longest 32-bit number, -2147483648, needs 13 bytes with its line break and terminator.
constexpr size_t kNumberLineSize = 20;

// Appends as much of text as fits (leaving room for the terminator), never
// splitting a double-byte character of the program's code page.
void AppendBounded(char* box, size_t* used, const char* text) {
    // used never exceeds 275, so this unsigned subtraction cannot wrap; a full box gives room 0
    // and nothing more is added.
    size_t room = kBoxTextSize - 1 - *used;
    size_t length = kq::MbcsPrefixLength(text, room);
    std::memcpy(box + *used, text, length);
    *used += length;
    box[*used] = '\0';
}

} // namespace

int ShowMessageBox(HWND owner, int number, int kind, const char* text, UINT style) {
    const errdeck::MessageKind* messageKind = errdeck::FindKind(kind);
    if (!messageKind) return 0;

    char box[kBoxTextSize] = {};
    size_t used = 0;
    AppendBounded(box, &used, messageKind->letter);
    char numberLine[kNumberLineSize];
    // Pads to four digits but does not cut: 7 gives 0007 and 12345 stays whole.
    std::snprintf(numberLine, sizeof numberLine, "%04d\n", number);
    AppendBounded(box, &used, numberLine);
    // Added last, so this is the part that gets cut. It is copied as plain data, so percent signs
    // in it have no effect.
    AppendBounded(box, &used, text ? text : "");

    // Stays 0, the neutral language, when there is no context.
    WORD language = 0;
    if (const errdeck::CMessageContext* context = errdeck::Context())
        language =
            MAKELANGID(PRIMARYLANGID(LANGIDFROMLCID(context->UserLocale())), SUBLANG_NEUTRAL);
    return MessageBoxEx(owner, box, messageKind->caption,
                        style | static_cast<UINT>(messageKind->iconStyle), language);
}

int DisplayMessage(HWND owner, int number, UINT style) {
    return DisplayMessage2(owner, number, style, nullptr);
}

int DisplayMessage2(HWND owner, int number, UINT style, const char* extra) {
    const errdeck::MessageEntry* entry = errdeck::FindMessage(number);
    if (!entry) return 0;
    std::string text = entry->text;
    if (extra) {
        text += '\n';
        text += extra;
    }
    return ShowMessageBox(owner, number, entry->kind, text.c_str(), style);
}

BOOL GetMessageInfo(int number, int* kind, char* text) {
    const errdeck::MessageEntry* entry = errdeck::FindMessage(number);
    if (!entry) return FALSE;
    if (kind) *kind = entry->kind;
    // Copies the whole 256-byte field whatever the text's length, so a smaller buffer would be
    // overrun. Either pointer may be null to skip that value.
    if (text) std::memcpy(text, entry->text, sizeof entry->text);
    return TRUE;
}
