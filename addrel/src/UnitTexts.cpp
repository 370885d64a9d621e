/*
 * Formats a unit's numbers as display texts in fields of the caller's size, and parses a dotted
 * address back into a number. Each formatter first calls Writable, which empties the field, so an
 * early return leaves an empty text and not the old contents. Writes are bounded by the size and
 * end in a NUL; a longer text is cut. Model and option names come from string resources.
 */
#include "addrel/UnitTexts.h"
#include "addrel/AddrelIds.h"
#include "addrel/UnitDatagrams.h"

#include "platform/Resources.h"

#include <cstdio>
#include <cstring>

namespace {
// Appends to the text already in the field, cut to the field's size.
void Append(char* text, size_t size, const char* more) {
    size_t used = std::strlen(text);
    if (used + 1 >= size) return;
    std::snprintf(text + used, size - used, "%s", more);
}

bool Writable(char* text, size_t size) {
    if (!text || size == 0) return false;
    text[0] = '\0';
    return true;
}
} // namespace

void SerialNumberText(ULONGLONG serial, char* text, size_t size) {
    if (!Writable(text, size)) return;
    size_t used = 0;
    for (int i = 0; i < 9 && used + 1 < size; ++i) {
        // Nine 7-bit characters, the first in bits 56-62 and the last in bits 0-6; a zero
        // character ends the text early.
        char c = static_cast<char>((serial >> (56 - 7 * i)) & 0x7F);
        if (c == 0) break;
        text[used++] = c;
    }
    text[used] = '\0';
}

void ModelText(DWORD modelCode, char* text, size_t size) {
    if (!Writable(text, size)) return;
    std::snprintf(text, size, "%s", kq::LoadStringText(IDS_MODEL_NAME).c_str());
    // The low 16 bits carry the special version: 0x00100003 gives 3, and 0 leaves the bare name.
    int special = static_cast<int>(modelCode & 0xFFFF);
    if (special == 0) return;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, kq::LoadStringText(IDS_SPECIAL_VERSION).c_str(), special);
    Append(text, size, suffix);
}

void FirmwareText(DWORD version, char* text, size_t size) {
    if (!Writable(text, size) || version == 0) return;
    // 0x01050000 gives "R 1.05"; the low 16 bits are not shown.
    std::snprintf(text, size, "R %d.%02d", static_cast<int>(version >> 24),
                  static_cast<int>((version >> 16) & 0xFF));
}

void OptionText(DWORD optionBits, char* text, size_t size) {
    if (!Writable(text, size)) return;
    if (optionBits & kUnitOptionF4) std::snprintf(text, size, "%s", kq::LoadStringText(IDS_OPTION_F4).c_str());
    // Overwrites the F4 text, so with both bits set only F7 shows; Y2 and Y5 below are appended
    // instead.
    if (optionBits & kUnitOptionF7) std::snprintf(text, size, "%s", kq::LoadStringText(IDS_OPTION_F7).c_str());
    const struct {
        DWORD bit;
        UINT string;
    } appended[] = {{kUnitOptionY2, IDS_OPTION_Y2}, {kUnitOptionY5, IDS_OPTION_Y5}};
    for (const auto& option : appended) {
        if (!(optionBits & option.bit)) continue;
        if (text[0] != '\0') Append(text, size, " ");
        Append(text, size, kq::LoadStringText(option.string).c_str());
    }
}

void MacAddressText(const BYTE* mac, char* text, size_t size) {
    if (!Writable(text, size) || !mac) return;
    bool allZero = true;
    for (int i = 0; i < 6; ++i)
        allZero = allZero && mac[i] == 0;
    // Six zero bytes leave the field empty, whereas AddressText writes a zero address as 0.0.0.0.
    if (allZero) return;
    std::snprintf(text, size, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
}

void AddressText(DWORD address, char* text, size_t size) {
    if (!Writable(text, size)) return;
    std::snprintf(text, size, "%d.%d.%d.%d", static_cast<int>(address >> 24),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
}

BOOL ParseAddressText(const char* text, DWORD* address) {
    if (!text || !address) return FALSE;
    DWORD word = 0;
    int parts = 0;
    const char* p = text;
    for (;;) {
        // The lowest 8 bits of the part's leading number: the remainder
        // modulo 256 can be kept digit by digit, so no length overflows.
        DWORD part = 0;
        // "300" goes 3, 30, 300 & 0xFF = 44; a part without a leading digit counts as 0.
        const char* digit = p;
        while (*digit >= '0' && *digit <= '9')
            part = (part * 10 + static_cast<DWORD>(*digit++ - '0')) & 0xFF;
        if (++parts > 4) return FALSE;
        word = (word << 8) | part;
        // Searched from the part's start, so characters between its digits and the next dot are
        // skipped.
        const char* dot = std::strchr(p, '.');
        if (!dot) break;
        p = dot + 1;
    }
    if (parts != 4) return FALSE;
    *address = word;
    return TRUE;
}
