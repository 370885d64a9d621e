/*
 * Turns three environment texts into the broadcast address, port and wait of the unit requests.
 * ReadUnitNetSettings starts from the defaults and replaces a field only when its text parses
 * whole, so one bad text leaves the other two in force. GetUnitNetSettings does this once; later
 * changes to the environment have no effect.
 */
#include "UnitNetSettings.h"

#include <cstdlib>

namespace {
constexpr UnitNetSettings kDefaults = {0xFFFFFFFFu, 34323, 3000};
constexpr long kLongestWaitMs = 600000;

// A decimal number of at most 9 digits and nothing else; -1 otherwise.
long ReadNumber(const char* text, const char** end) {
    long value = 0;
    int digits = 0;
    while (*text >= '0' && *text <= '9') {
        // Nine digits, at most 999999999, fit a 32-bit long; a tenth returns before end is set.
        if (++digits > 9) return -1;
        value = value * 10 + (*text++ - '0');
    }
    *end = text;
    return digits ? value : -1;
}

bool ReadWhole(const char* text, long low, long high, long* value) {
    if (!text) return false;
    const char* end;
    long n = ReadNumber(text, &end);
    // The range test comes first: low is 1 in both calls, so a -1 leaves here before the unset end
    // is read.
    if (n < low || n > high || *end != '\0') return false;
    *value = n;
    return true;
}

bool ReadDotted(const char* text, DWORD* address) {
    if (!text) return false;
    DWORD word = 0;
    for (int part = 0; part < 4; ++part) {
        const char* end;
        long n = ReadNumber(text, &end);
        if (n < 0 || n > 255) return false;
        word = (word << 8) | static_cast<DWORD>(n);
        if (*end != (part < 3 ? '.' : '\0')) return false;
        text = end + 1;
    }
    *address = word;
    return true;
}
} // namespace

UnitNetSettings ReadUnitNetSettings(const char* broadcast, const char* port, const char* waitMs) {
    UnitNetSettings settings = kDefaults;
    DWORD address;
    if (ReadDotted(broadcast, &address)) settings.broadcast = address;
    long value;
    if (ReadWhole(port, 1, 65535, &value)) settings.port = static_cast<USHORT>(value);
    if (ReadWhole(waitMs, 1, kLongestWaitMs, &value)) settings.waitMs = static_cast<int>(value);
    return settings;
}

const UnitNetSettings& GetUnitNetSettings() {
    static const UnitNetSettings settings =
        ReadUnitNetSettings(std::getenv("KQ_UNIT_BROADCAST"), std::getenv("KQ_UNIT_UDP_PORT"),
                            std::getenv("KQ_UNIT_UDP_WAIT_MS"));
    return settings;
}
