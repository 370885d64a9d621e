// The time texts of copied lists: an absolute time in the PC's local time
// zone and a relative span, both with milliseconds. Each writes at most
// size bytes including the terminating zero; a text that does not fit, or
// a time that cannot be converted, gives an empty text. The answer is the
// length written.
#pragma once

#include "platform/Time.h"

#include <cstddef>

// "yyyy/mm/dd hh:mm:ss.mmm"
int FormatAbsTimeMs(char* buffer, size_t size, const CTime& time, int milliseconds);
// "ddd hh:mm:ss.mmm": whole days, then the hours, minutes and seconds left.
int FormatRelTimeMs(char* buffer, size_t size, long long seconds, int milliseconds);

template <size_t N> int FormatAbsTimeMs(char (&buffer)[N], const CTime& time, int milliseconds) {
    return FormatAbsTimeMs(buffer, N, time, milliseconds);
}
template <size_t N> int FormatRelTimeMs(char (&buffer)[N], long long seconds, int milliseconds) {
    return FormatRelTimeMs(buffer, N, seconds, milliseconds);
}
