/*
 * Writes absolute and relative times with milliseconds into a caller's buffer and returns the
 * length, or 0 with an empty string when the text does not fit.
 */
#include "gadget/GTimeText.h"

#include <cstdio>

namespace {
// The formatted text when it fits, else an empty one.
int Finish(char* buffer, size_t size, int written) {
    // snprintf returns the length without the terminator, so a result equal to size has already
    // lost a character.
    if (written < 0 || static_cast<size_t>(written) >= size) {
        buffer[0] = '\0';
        return 0;
    }
    return written;
}
} // namespace

int FormatAbsTimeMs(char* buffer, size_t size, const CTime& time, int milliseconds) {
    if (!buffer || size == 0) return 0;
    struct tm t {};
    if (!time.GetLocalTm(&t)) {
        buffer[0] = '\0';
        return 0;
    }
    int n = std::snprintf(buffer, size, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.tm_year + 1900,
                          t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, milliseconds);
    return Finish(buffer, size, n);
}

int FormatRelTimeMs(char* buffer, size_t size, long long seconds, int milliseconds) {
    if (!buffer || size == 0) return 0;
    // For 90061 seconds: 1 day, 25 - 24 = 1 hour, 1501 - 1500 = 1 minute and 1 second, giving 001
    // 01:01:01.
    long long days = seconds / 86400;
    long long hours = seconds / 3600 - days * 24;
    long long minutes = seconds / 60 - (seconds / 3600) * 60;
    int n = std::snprintf(buffer, size, "%03lld %02lld:%02lld:%02lld.%03d", days, hours, minutes,
                          seconds % 60, milliseconds);
    return Finish(buffer, size, n);
}
