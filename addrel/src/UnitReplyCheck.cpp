/*
 * Decides from the raw bytes whether a datagram answers a request, and ends the texts of a
 * settings block. IsUnitAnswer compares the sizes before it reads a word, so short data is refused
 * unread. Numbers are put together byte by byte, which works at any alignment and host byte order.
 */
#include "UnitReplyCheck.h"

#include <cstring>

namespace {
DWORD ReadWord(const BYTE* p) {
    // Widened before the shift: a BYTE promotes to int, where 0x80 << 24 reaches the sign bit.
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) |
           (static_cast<DWORD>(p[2]) << 8) | p[3];
}

ULONGLONG ReadLong(const BYTE* p) {
    return (static_cast<ULONGLONG>(ReadWord(p)) << 32) | ReadWord(p + 4);
}

// A text without a NUL loses its last byte to one; others stay as they are.
void Terminate(char* text) {
    if (!std::memchr(text, '\0', kSettingsTextSize)) text[kSettingsTextSize - 1] = '\0';
}
} // namespace

bool IsUnitAnswer(const BYTE* data, int received, USHORT fromPort, USHORT unitPort,
                  const UnitReplyRule& rule) {
    if (!data || received != rule.size || received < static_cast<int>(sizeof(UnitDatagramHeader)))
        return false;
    if (fromPort != unitPort) return false;
    if (ReadWord(data) != static_cast<DWORD>(rule.size)) return false;
    if (ReadWord(data + 8) != kUnitHeaderWord || ReadWord(data + 16) != rule.command) return false;
    // The long fills bytes 32 to 39, hence 40.
    if (rule.checkSerial && (received < 40 || ReadLong(data + 32) != rule.serialNumber))
        return false;
    return true;
}

void TerminateSettingsTexts(NetworkSettingsBlock* block) {
    Terminate(block->hostName);
    Terminate(block->domain);
    Terminate(block->suffixes[0]);
    Terminate(block->suffixes[1]);
}
