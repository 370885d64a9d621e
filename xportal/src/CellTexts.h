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
