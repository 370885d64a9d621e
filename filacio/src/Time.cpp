// Time arithmetic: unit times on a PC-time line and rounding onto the grid of
// the scan interval.
#include "Filacio.h"

#include <algorithm>

namespace {

long long Millis(const KQTime& t) {
    return static_cast<long long>(t.seconds) * 1000 + t.milliseconds;
}

KQTime FromMillis(long long ms) {
    return KQTime{static_cast<LONG>(ms / 1000), static_cast<LONG>(ms % 1000)};
}

} // namespace

KQTime CFilacio::MakeEndTime(KQTime t1, LONGLONG p1, KQTime t2, LONGLONG p2, LONGLONG p) {
    const long long m1 = Millis(t1);
    const long long m2 = Millis(t2);
    if (p1 == p2) return FromMillis(m1);
    // The product needs up to about 108 bits; 128-bit integers keep it exact,
    // and their division truncates toward zero.
    const __int128 num = static_cast<__int128>(m2 - m1) * (static_cast<__int128>(p) - p1);
    const __int128 den = static_cast<__int128>(p2) - p1;
    const __int128 result = m1 + num / den;
    return FromMillis(static_cast<long long>(result));
}

void CFilacio::RoundStartEndTime(LONG interval, KQTime* start, KQTime* end) {
    const long long a = interval;
    if (a <= 0) return; // no grid to round onto
    if (start) {
        long long v = Millis(*start);
        const long long before = v;
        if (a <= 1000) {
            if (v % a != 0) v = v + a - (start->milliseconds % a);
        } else if (a <= 3600000) {
            const long long span = (a <= 60000) ? 60000 : 3600000;
            const long long g = (v % span) % a;
            if (g != 0) v = v + a - g;
        }
        if (v != before) *start = FromMillis(v);
    }
    if (end) {
        long long w = Millis(*end);
        const long long before = w;
        if (a <= 1000) {
            if (w % a != 0) w = w - (end->milliseconds % a);
        } else if (a <= 3600000) {
            const long long span = (a <= 60000) ? 60000 : 3600000;
            const long long r = w % span;
            if (r % a != 0) w = (w / span) * span + (r / a) * a;
        }
        if (w != before) *end = FromMillis(w);
    }
}

void CFilacio::GetRoundStartEndTime(KQTime* start, KQTime* end) {
    LONG a = 1000;
    for (const Unit& u : m_units)
        for (const Fifo& f : u.fifos)
            if (f.header.interval > 0) a = std::min(a, f.header.interval);
    RoundStartEndTime(a, start, end);
}
