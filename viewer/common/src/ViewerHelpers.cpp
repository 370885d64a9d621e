#include "ViewerHelpers.h"

#include <cmath>
#include <limits>

LONGLONG RoundToNearest(double value) {
    double floor = std::floor(value);
    double rounded = (value - floor < 0.5) ? floor : std::ceil(value);
    // Values beyond the 64-bit range (or not numbers) end at its limits.
    if (std::isnan(rounded)) return 0;
    if (rounded >= 9223372036854775807.0) return std::numeric_limits<LONGLONG>::max();
    if (rounded <= -9223372036854775808.0) return std::numeric_limits<LONGLONG>::min();
    return static_cast<LONGLONG>(rounded);
}

void RoundUpTo100ms(LONG* seconds, LONG* milliseconds) {
    // Work in 64 bits so that a time near the end of the 32-bit range does
    // not overflow while carrying into the seconds.
    LONGLONG total = static_cast<LONGLONG>(*seconds) * 1000 + *milliseconds;
    LONGLONG rest = total % 100;
    if (rest < 0) rest += 100;
    if (rest == 0) return;
    total += 100 - rest;
    LONGLONG s = total / 1000;
    LONGLONG ms = total % 1000;
    if (ms < 0) {
        ms += 1000;
        --s;
    }
    *seconds = static_cast<LONG>(s);
    *milliseconds = static_cast<LONG>(ms);
}

double ComputeClockRatio(LONG creator, LONGLONG startPC, LONGLONG endPC, LONGLONG startMs,
                         LONGLONG endMs) {
    if (creator == 1 || creator == 6) return 1.0;
    // Wide enough for any header's values, however damaged.
    const __int128 pcSpan = static_cast<__int128>(endPC) - startPC;
    const __int128 unitSpan = static_cast<__int128>(endMs) - startMs;
    if (pcSpan == 0 || unitSpan == 0) return 1.0;
    // |ratio - 1| <= 0.02, the bound included, without rounding errors.
    const __int128 difference = pcSpan > unitSpan ? pcSpan - unitSpan : unitSpan - pcSpan;
    const __int128 bound = unitSpan < 0 ? -unitSpan : unitSpan;
    if (difference * 50 > bound) return 1.0;
    return static_cast<double>(pcSpan) / static_cast<double>(unitSpan);
}
