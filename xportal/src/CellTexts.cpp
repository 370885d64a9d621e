#include "CellTexts.h"

#include "ConvChannel.h"

#include "platform/Time.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>

namespace xportal {
namespace {

// value >= 0 with at least width digits ("%0<width>d").
char* PutPadded(char* p, long long value, int width) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    int count = static_cast<int>(end - digits);
    for (int i = count; i < width; ++i)
        *p++ = '0';
    std::memcpy(p, digits, static_cast<size_t>(count));
    return p + count;
}

// "%02d:%02d:%02d" of three values; printf for any negative one.
void FormatClock(int hour, int minute, int second, char* clock) {
    if (hour < 0 || minute < 0 || second < 0) {
        std::snprintf(clock, 32, "%02d:%02d:%02d", hour, minute, second);
        return;
    }
    char* p = PutPadded(clock, hour, 2);
    *p++ = ':';
    p = PutPadded(p, minute, 2);
    *p++ = ':';
    p = PutPadded(p, second, 2);
    *p = '\0';
}

} // namespace

void FormatDateTime(LONG seconds, char* date, char* clock) {
    struct tm local {};
    if (!CTime(static_cast<time_t>(seconds)).GetLocalTm(&local)) {
        date[0] = clock[0] = '\0';
        return;
    }
    const int year = local.tm_year + 1900;
    if (year < 0 || local.tm_mon < 0 || local.tm_mday < 0) {
        std::snprintf(date, 32, "%04d/%02d/%02d", year, local.tm_mon + 1, local.tm_mday);
    } else {
        char* p = PutPadded(date, year, 4);
        *p++ = '/';
        p = PutPadded(p, local.tm_mon + 1, 2);
        *p++ = '/';
        p = PutPadded(p, local.tm_mday, 2);
        *p = '\0';
    }
    FormatClock(local.tm_hour, local.tm_min, local.tm_sec, clock);
}

void FormatElapsed(LONGLONG whole, int dayDigits, char* days, char* clock) {
    const LONGLONG inDay = whole % 86400;
    const int day = static_cast<int>(whole / 86400);
    if (day < 0) {
        std::snprintf(days, 32, dayDigits == 5 ? "%05d" : "%03d", day);
    } else {
        *PutPadded(days, day, dayDigits) = '\0';
    }
    FormatClock(static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                static_cast<int>(inDay % 60), clock);
}

void FormatExponent(double value, char* buffer, size_t size) {
    char text[64];
    char* end;
    if (std::isfinite(value)) {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 3).ptr;
    } else {
        // printf's own words for infinities and NaN ("INF", "-NAN").
        end = text + std::snprintf(text, sizeof text, "%.3E", value);
    }
    *end = '\0';
    char out[72];
    const char* from = text;
    size_t length = static_cast<size_t>(end - text);
    char* e = std::strpbrk(text, "eE");
    if (e && (e[1] == '+' || e[1] == '-')) {
        *e = 'E';
        const size_t head = static_cast<size_t>(e + 2 - text); // mantissa, E, sign
        const size_t digits = static_cast<size_t>(end - (e + 2));
        const size_t zeros = digits < 3 ? 3 - digits : 0;
        std::memcpy(out, text, head);
        std::memset(out + head, '0', zeros);
        std::memcpy(out + head + zeros, e + 2, digits);
        from = out;
        length = head + zeros + digits;
    }
    length = std::min(length, size - 1);
    std::memcpy(buffer, from, length);
    buffer[length] = '\0';
}

const char* PaddedStatusText(int status) {
    static const struct Table {
        char texts[16][16];
        Table() {
            for (int code = 0; code < 16; ++code)
                std::snprintf(texts[code], sizeof texts[code], "%10s",
                              CConvChannel::GetStatusText(code));
        }
    } table;
    // Codes without a text all show ten blanks, as code 0 does.
    return table.texts[status >= 0 && status < 16 ? status : 0];
}

} // namespace xportal
