// Small helpers shared by the viewer, the conversion library and the
// convertor: rounding of times and values, the clock ratio of a file. (Sample states are the data
// file format's: KqFormat.h.)
#pragma once

#include "platform/WinTypes.h"

// Half up: the floor when the fraction is below 0.5, else the ceiling.
LONGLONG RoundToNearest(double value);

// Rounds a time of seconds and milliseconds up to the next multiple of
// 100 ms; a time already on a multiple stays as it is.
void RoundUpTo100ms(LONG* seconds, LONG* milliseconds);

// The same for any time record with `seconds` and `milliseconds` fields.
template <typename Time> void RoundUpTo100ms(Time& time) {
    RoundUpTo100ms(&time.seconds, &time.milliseconds);
}

// PC milliseconds per file millisecond of a recording from its creator type,
// start and end PC times and start and end times (seconds * 1000 + ms): 1.0
// for creators 1 and 6, for an empty span on either clock and for a ratio
// more than 2 % off 1; the ratio otherwise.
double ComputeClockRatio(LONG creator, LONGLONG startPC, LONGLONG endPC, LONGLONG startMs,
                         LONGLONG endMs);
