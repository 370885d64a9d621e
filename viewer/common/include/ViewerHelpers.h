// Small helpers shared by the viewer, the conversion library and the
// convertor: sample status words, rounding of times and values.
#pragma once

#include "platform/WinTypes.h"

// Status codes of a sample.
enum SampleStatusCode : int {
    SAMPLE_VALUE = 0,
    SAMPLE_OTHER = 1, // a state without a name
    SAMPLE_NO_VALUE = 3,
    SAMPLE_PLUS_OVER = 6,
    SAMPLE_MINUS_OVER = 7,
    SAMPLE_SKIP = 8,
    SAMPLE_ILLEGAL = 9,
    SAMPLE_LACK = 10,
    SAMPLE_INVALID = 11,
};

// The status code of a stored 16-bit status word: bits 8-10 name the state,
// bit 15 separates the measured states from the missing ones.
int StatusWordToCode(WORD status);

// Half up: the floor when the fraction is below 0.5, else the ceiling.
LONGLONG RoundToNearest(double value);

// Rounds a time of seconds and milliseconds up to the next multiple of
// 100 ms; a time already on a multiple stays as it is.
void RoundUpTo100ms(LONG* seconds, LONG* milliseconds);

// The same for any time record with `seconds` and `milliseconds` fields.
template <typename Time> void RoundUpTo100ms(Time& time) {
    RoundUpTo100ms(&time.seconds, &time.milliseconds);
}
