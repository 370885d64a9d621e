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

long long FloorDiv(long long a, long long b) {
    const long long q = a / b;
    return q * b > a ? q - 1 : q;
}

// "%04d/%02d/%02d" and "%02d:%02d:%02d"; printf for any negative field.
void FormatFields(int year, int month, int day, int hour, int minute, int second, char* date,
                  char* clock) {
    if (year < 0 || month < 0 || day < 0) {
        std::snprintf(date, 32, "%04d/%02d/%02d", year, month, day);
    } else {
        char* p = PutPadded(date, year, 4);
        *p++ = '/';
        p = PutPadded(p, month, 2);
        *p++ = '/';
        p = PutPadded(p, day, 2);
        *p = '\0';
    }
    FormatClock(hour, minute, second, clock);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back: whole 400-year eras of 146,097 days, years starting in March so that
// the leap day ends the year.
long long DaysOf(long long year, int month, int day) {
    year -= month <= 2;
    const long long era = FloorDiv(year, 400);
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    long long year;
    int month, day, hour, minute, second;
};

Civil CivilOf(long long localSeconds) {
    const long long days = FloorDiv(localSeconds, 86400);
    const int inDay = static_cast<int>(localSeconds - days * 86400);
    const long long z = days + 719468;
    const long long era = FloorDiv(z, 146097);
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    Civil c;
    c.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yearOfEra + era * 400 + (c.month <= 2);
    c.hour = inDay / 3600;
    c.minute = inDay / 60 % 60;
    c.second = inDay % 60;
    return c;
}

// The fields of a local time as seconds since 1970-01-01 of a clock without
// offsets.
long long LocalSecondsOf(const struct tm& t) {
    return DaysOf(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday) * 86400 + t.tm_hour * 3600LL +
           t.tm_min * 60LL + t.tm_sec;
}

} // namespace

void FormatDateTime(LONG seconds, char* date, char* clock) {
    struct tm local {};
    if (!CTime(static_cast<time_t>(seconds)).GetLocalTm(&local)) {
        date[0] = clock[0] = '\0';
        return;
    }
    FormatFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec, date, clock);
}

void LocalClock::Format(LONG seconds, char* date, char* clock) {
    const long long span = FloorDiv(seconds, kSpanSeconds) * kSpanSeconds;
    if (span != m_span) Learn(span);
    if (!m_even) {
        FormatDateTime(seconds, date, clock);
        return;
    }
    const Civil c = CivilOf(seconds + m_offset);
    FormatFields(static_cast<int>(c.year), c.month, c.day, c.hour, c.minute, c.second, date, clock);
}

// The offset of the span's first second, taken from the fields localtime_r
// gives; the span is even when the last second's fields follow from the same
// offset. A change of offset or a leap second inside the span shows at its
// end, and such a span keeps asking localtime_r.
void LocalClock::Learn(long long span) {
    m_span = span;
    m_even = false;
    struct tm first {}, last {};
    const time_t start = static_cast<time_t>(span);
    const time_t end = static_cast<time_t>(span + kSpanSeconds - 1);
    if (!localtime_r(&start, &first) || !localtime_r(&end, &last)) return;
    const long long local = LocalSecondsOf(first);
    m_offset = local - span;
    const Civil c = CivilOf(span + kSpanSeconds - 1 + m_offset);
    m_even = c.year == last.tm_year + 1900 && c.month == last.tm_mon + 1 &&
             c.day == last.tm_mday && c.hour == last.tm_hour && c.minute == last.tm_min &&
             c.second == last.tm_sec;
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
