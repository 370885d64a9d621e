// The texts of time and value cells, written with integer arithmetic and
// std::to_chars: the same characters the printf formats named below give,
// without their cost on every row of a conversion.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

namespace xportal {

// Local date "%04d/%02d/%02d" and clock time "%02d:%02d:%02d" of unit
// seconds (since 1970-01-01 UTC); empty texts when the seconds cannot be
// converted. Both buffers hold 32 bytes.
void FormatDateTime(LONG seconds, char* date, char* clock);

// FormatDateTime for the many record times of one conversion. The offset of
// local time from UTC is learned once for each 15-minute span of UTC seconds
// (two calls of localtime_r, which take the C library's time-zone lock) and
// the date follows by arithmetic; a span that holds a change of offset asks
// localtime_r for every second. Each object learns afresh, so one made
// after a change of TZ follows it.
class LocalClock {
public:
    void Format(LONG seconds, char* date, char* clock);

private:
    static constexpr long long kSpanSeconds = 900;
    void Learn(long long span);

    long long m_span = -1; // first second of the span learned (a multiple of 900)
    bool m_even = false; // one offset holds over the whole span
    long long m_offset = 0;
};

// Whole elapsed seconds as days ("%03d" with dayDigits 3, "%05d" with 5) and
// the clock time "%02d:%02d:%02d" within the day. Both buffers hold 32 bytes.
void FormatElapsed(LONGLONG whole, int dayDigits, char* days, char* clock);

// "%.3E" with at least three exponent digits ("1.234E+005"), the exponent
// form of text output. size of at least 32.
void FormatExponent(double value, char* buffer, size_t size);

// "%10s" of a status code's text: right-aligned in ten characters, ten
// blanks for codes without a text.
const char* PaddedStatusText(int status);

} // namespace xportal
