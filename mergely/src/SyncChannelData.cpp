#include "SyncChannelData.h"

#include "ChannelDataManager.h"
#include "SPDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Neighbour {
    uint16_t status;
    int32_t raw; // the stored bits: int16/uint16 widened raw, or the 32-bit word
};

template <int Size> Neighbour LoadSample(const BYTE* column, long long index) {
    const BYTE* p = column + static_cast<std::size_t>(index) * Size;
    Neighbour n{};
    std::memcpy(&n.status, p, 2);
    if constexpr (Size == 4) {
        int16_t v;
        std::memcpy(&v, p + 2, 2);
        n.raw = v;
    } else {
        std::memcpy(&n.raw, p + 2, 4);
    }
    return n;
}

Neighbour LoadSample(const BYTE* column, long long index, int size) {
    return size == 4 ? LoadSample<4>(column, index) : LoadSample<6>(column, index);
}

template <int Size> void StoreSample(BYTE* out, LONG i, uint16_t status, int32_t value) {
    BYTE* p = out + static_cast<std::size_t>(i) * Size;
    std::memcpy(p, &status, 2);
    if constexpr (Size == 4) {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(p + 2, &v, 2);
    } else {
        std::memcpy(p + 2, &value, 4);
    }
}

// The source sample at or before a position counted in source steps. A
// position beyond any column (a damaged file's timing) stays far outside it.
inline long long SourceIndex(double position) {
    constexpr double kFar = 1e18;
    if (position >= kFar) return static_cast<long long>(kFar);
    if (!(position > -kFar)) return -static_cast<long long>(kFar);
    return static_cast<long long>(position);
}

// The first output index i (i * f >= g) at or after a time g > 0 on a grid
// of step f > 0, as the resampling computes output times.
double FirstOutputAtOrAfter(double g, double f) {
    double i = std::ceil(g / f);
    if (!(i < 1e15)) return 1e15;
    while (i > 0 && (i - 1) * f >= g)
        --i;
    while (i * f < g)
        ++i;
    return i;
}

// Half away from zero.
long long RoundHalfAway(double v) {
    return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5);
}

enum class Kind { Int16, UInt16, Int32, UInt32, Float };

Kind KindOf(LONG type) {
    switch (type & 0xFFFF & ~kqformat::kTypeFlagBits) {
    case kTypeInt16:
        return Kind::Int16;
    case kTypeUInt16:
        return Kind::UInt16;
    case kTypeInt32:
        return Kind::Int32;
    case kTypeUInt32:
        return Kind::UInt32;
    default:
        return Kind::Float;
    }
}

// The value between a and b at the fraction q / h, in the type's own
// arithmetic: integers exactly in 64 bits and rounded, floats as floats.
template <Kind kind> inline int32_t Interpolate(int32_t a, int32_t b, double q, double h) {
    switch (kind) {
    case Kind::Int16: {
        const long long r = RoundHalfAway(
            static_cast<int16_t>(a) + q * (static_cast<int16_t>(b) - static_cast<int16_t>(a)) / h);
        return static_cast<int16_t>(r);
    }
    case Kind::UInt16: {
        const long long va = static_cast<uint16_t>(a), vb = static_cast<uint16_t>(b);
        return static_cast<int16_t>(static_cast<uint16_t>(RoundHalfAway(va + q * (vb - va) / h)));
    }
    case Kind::Int32:
    case Kind::UInt32: {
        const long long va = kind == Kind::Int32 ? static_cast<long long>(a)
                                                 : static_cast<long long>(static_cast<uint32_t>(a));
        const long long vb = kind == Kind::Int32 ? static_cast<long long>(b)
                                                 : static_cast<long long>(static_cast<uint32_t>(b));
        // The difference needs up to 33 bits; long double keeps it and the
        // fraction exact enough for every 32-bit result.
        const long double v = va + static_cast<long double>(q) * (vb - va) / h;
        const long long r = static_cast<long long>(v < 0 ? v - 0.5L : v + 0.5L);
        return static_cast<int32_t>(static_cast<uint32_t>(r));
    }
    case Kind::Float: {
        float fa, fb;
        std::memcpy(&fa, &a, 4);
        std::memcpy(&fb, &b, 4);
        const float v = static_cast<float>(fa + q * (static_cast<double>(fb) - fa) / h);
        int32_t out;
        std::memcpy(&out, &v, 4);
        return out;
    }
    }
    return a;
}

// One channel's outputs over one window, for one pairing of source and
// output sample sizes and one value type. The arithmetic is the same for
// every window, so a column resampled in pieces equals one resampled whole.
template <int In, int Out, Kind kind>
LONG ResampleSpan(const ResampleGrid& grid, ResampleCursor& cursor, const BYTE* window,
                  long long w0, long long w1, BYTE* out, LONG capacity) {
    const LONG begin = cursor.next;
    const LONG stop = static_cast<LONG>(std::min<long long>(grid.count, 0LL + begin + capacity));
    const double f = grid.f, g = grid.g, h = grid.h;
    const long long c = grid.columnLength;
    LONG i = begin;
    auto put = [&](LONG k, uint16_t status, int32_t value) {
        StoreSample<Out>(out, k - begin, status, value);
    };

    // Outputs before source sample 0: within one source step they take it,
    // earlier ones have no value.
    for (const LONG leadStop = std::min(grid.leadEnd, stop); i < leadStop; ++i) {
        const double t = i * f;
        if (c > 0 && t < g && g - t < h)
            put(i, cursor.firstStatus, cursor.firstRaw);
        else
            put(i, kMissingStatus, 0);
    }
    if (c == 0 || h <= 0) {
        for (; i < stop; ++i)
            put(i, kMissingStatus, 0);
        cursor.next = i;
        return i - begin;
    }

    const Neighbour carry{cursor.carryStatus, cursor.carryRaw};
    auto load = [&](long long k) { return k < w0 ? carry : LoadSample<In>(window, k - w0); };
    const bool nearestOnly = (grid.type & kTypeNoInterpolation) != 0;
    uint16_t lastStatusByte = cursor.lastStatusByte;
    for (; i < stop; ++i) {
        const double t = i * f;
        const long long m = SourceIndex((t - g) / h);
        // The right-hand neighbour is in a later window.
        if (m + 1 >= w1 && w1 < c) break;
        const Neighbour missing{static_cast<uint16_t>(kMissingStatus | lastStatusByte), 0};
        const bool aInside = m >= 0 && m < c;
        const Neighbour a = aInside ? load(m) : missing;
        Neighbour b = missing;
        if (m + 1 >= 0 && m + 1 < c)
            b = load(m + 1);
        else if (aInside)
            b = a;
        lastStatusByte = b.status & 0xFF;

        const double q = t - (g + m * h);
        const Neighbour& nearer = q >= h / 2 ? b : a;
        const bool flagged = ((a.status >> 8) & 0x87) || ((b.status >> 8) & 0x87);
        if (nearestOnly || flagged)
            put(i, nearer.status, nearer.raw);
        else
            put(i, nearer.status, Interpolate<kind>(a.raw, b.raw, q, h));
    }
    cursor.lastStatusByte = lastStatusByte;
    cursor.next = i;
    return i - begin;
}

using SpanFunction = LONG (*)(const ResampleGrid&, ResampleCursor&, const BYTE*, long long,
                              long long, BYTE*, LONG);

template <int In, int Out> SpanFunction SpanFor(Kind kind) {
    switch (kind) {
    case Kind::Int16:
        return ResampleSpan<In, Out, Kind::Int16>;
    case Kind::UInt16:
        return ResampleSpan<In, Out, Kind::UInt16>;
    case Kind::Int32:
        return ResampleSpan<In, Out, Kind::Int32>;
    case Kind::UInt32:
        return ResampleSpan<In, Out, Kind::UInt32>;
    case Kind::Float:
        break;
    }
    return ResampleSpan<In, Out, Kind::Float>;
}

} // namespace

LONG ResampleWindow(const ResampleGrid& grid, ResampleCursor& cursor, const BYTE* window,
                    long long windowFirst, long long windowEnd, BYTE* out, LONG capacity) {
    if (capacity <= 0 || cursor.next >= grid.count) return 0;
    const bool in4 = grid.sourceSize == 4, out4 = grid.outputSize == 4;
    if (windowFirst == 0 && windowEnd > 0) {
        const Neighbour first = LoadSample(window, 0, in4 ? 4 : 6);
        cursor.firstStatus = first.status;
        cursor.firstRaw = first.raw;
    }
    const Kind kind = KindOf(grid.type);
    const SpanFunction span = in4 ? (out4 ? SpanFor<4, 4>(kind) : SpanFor<4, 6>(kind))
                                  : (out4 ? SpanFor<6, 4>(kind) : SpanFor<6, 6>(kind));
    return span(grid, cursor, window, windowFirst, windowEnd, out, capacity);
}

void EndWindow(const ResampleGrid& grid, ResampleCursor& cursor, const BYTE* window,
               long long windowFirst, long long windowEnd) {
    if (windowEnd <= windowFirst) return;
    const Neighbour last =
        LoadSample(window, windowEnd - 1 - windowFirst, grid.sourceSize == 4 ? 4 : 6);
    cursor.carryStatus = last.status;
    cursor.carryRaw = last.raw;
}

void CGKQSPSyncChannelData::SetChannel(LONG n, LONG type, LONG flags) {
    m_type = type;
    m_flags = flags;
    m_largeChannel = n > kLargeChannelScans;
    m_sampleSize = kqformat::StoredSampleSize(type) == 4 ? 4 : 6;
    m_count = std::max<LONG>(n, 0);
}

void CGKQSPSyncChannelData::Prepare(LONG largestScans, LONG n, LONG type, LONG flags) {
    SetChannel(n, type, flags);
    const std::size_t room = static_cast<std::size_t>(std::max(largestScans, n)) * 6;
    if (m_samples.size() < room) m_samples.resize(room);
    std::memset(m_samples.data(), 0, static_cast<std::size_t>(std::max<LONG>(n, 0)) * 6);
}

void CGKQSPSyncChannelData::SetGrid(LONG interval, LONG factor, LONG channelNumber) {
    m_interval = interval;
    m_factor = factor;
    m_channelNumber = channelNumber + 1;
}

void CGKQSPSyncChannelData::SetTimes(const KQTime& kqStart, const KQTime& kqEnd,
                                     const KQTime& fifoFirst, const KQTime& fifoLast,
                                     LONGLONG pcStart, LONGLONG pcEnd, double clockRatio) {
    m_pcFirst = SaturatedSum(
        pcStart, ClampedLongLong((TimeMillis(fifoFirst) - TimeMillis(kqStart)) * clockRatio));
    m_pcLast = SaturatedSum(
        pcEnd, ClampedLongLong((TimeMillis(fifoLast) - TimeMillis(kqEnd)) * clockRatio));
}

void CGKQSPSyncChannelData::Reset() {
    m_pcFirst = m_pcLast = 0;
    m_largeChannel = false;
}

ResampleGrid CGKQSPSyncChannelData::MakeGrid(const CGKQSPChannelDataManager& manager,
                                             LONG timeOffsetMicros, int sourceSize) const {
    ResampleGrid grid;
    const double r = manager.m_clockRatio != 0 ? manager.m_clockRatio : 1.0;
    grid.h = manager.m_unitPerScan;
    grid.f = static_cast<double>(static_cast<long long>(m_interval) * m_factor);
    const double d = manager.m_descriptors.empty() ? 0.0 : timeOffsetMicros * 0.001;
    grid.g = d + PcDifference(manager.m_pcScan0, m_pcFirst) / r;
    grid.columnLength = manager.m_columnLength;
    grid.count = m_count;
    grid.type = m_type;
    grid.sourceSize = sourceSize == 4 ? 4 : 6;
    grid.outputSize = m_sampleSize;
    if (grid.g > 0 && grid.h > 0) {
        double leadEnd = std::min<double>(std::floor(grid.g / grid.h + 1), m_count);
        // The lead holds only outputs before source sample 0: an output at
        // or after it is the main pass's, which takes sample 0 exactly when
        // the output falls on it.
        if (grid.f > 0) leadEnd = std::min(leadEnd, FirstOutputAtOrAfter(grid.g, grid.f));
        grid.leadEnd = static_cast<LONG>(leadEnd);
    }
    return grid;
}

void CGKQSPSyncChannelData::Resample(const CGKQSPChannelDataManager& manager,
                                     LONG timeOffsetMicros) {
    const ResampleGrid grid =
        MakeGrid(manager, timeOffsetMicros, manager.SampleSize(manager.m_currentChannel));
    ResampleCursor cursor;
    const BYTE* column = manager.Column(manager.m_currentChannel);
    ResampleWindow(grid, cursor, column, 0, grid.columnLength, m_samples.data(), m_count);
    // Long channels report every percent of their samples; the fill after an
    // empty column or a step of zero counts for nothing.
    const LONG step = m_count / 100;
    if (!m_largeChannel || !m_document || step <= 0) return;
    const LONG reported =
        (grid.columnLength == 0 || grid.h <= 0) ? std::min(grid.leadEnd, m_count) : m_count;
    for (LONG i = 0; i < reported; i += step)
        m_document->ShowChannelProgress(std::min<LONG>(i / step, 100), 12, m_channelNumber);
}
