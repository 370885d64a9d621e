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

Neighbour LoadSample(const BYTE* column, long long index, int size) {
    const BYTE* p = column + static_cast<std::size_t>(index) * size;
    Neighbour n{};
    std::memcpy(&n.status, p, 2);
    if (size == 4) {
        int16_t v;
        std::memcpy(&v, p + 2, 2);
        n.raw = v;
    } else {
        std::memcpy(&n.raw, p + 2, 4);
    }
    return n;
}

// Half away from zero.
long long RoundHalfAway(double v) {
    return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5);
}

enum class Kind { Int16, UInt16, Int32, UInt32, Float };

Kind KindOf(LONG type) {
    switch (type & 0xF3FF) {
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
int32_t Interpolate(Kind kind, int32_t a, int32_t b, double q, double h) {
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

} // namespace

void CGKQSPSyncChannelData::Prepare(LONG largestScans, LONG n, LONG type, LONG flags) {
    m_type = type;
    m_flags = flags;
    m_largeChannel = n > kLargeChannelScans;
    m_sampleSize = (type & 0xFF) + 2 == 4 ? 4 : 6;
    const std::size_t room = static_cast<std::size_t>(std::max(largestScans, n)) * 6;
    if (m_samples.size() < room) m_samples.resize(room);
    std::memset(m_samples.data(), 0, static_cast<std::size_t>(std::max<LONG>(n, 0)) * 6);
    m_count = std::max<LONG>(n, 0);
    m_lastStatusByte = 0;
}

void CGKQSPSyncChannelData::SetGrid(LONG interval, LONG factor, LONG channelNumber) {
    m_interval = interval;
    m_factor = factor;
    m_channelNumber = channelNumber + 1;
}

void CGKQSPSyncChannelData::SetTimes(const KQTime& kqStart, const KQTime& kqEnd,
                                     const KQTime& fifoFirst, const KQTime& fifoLast,
                                     LONGLONG pcStart, LONGLONG pcEnd, double clockRatio) {
    m_pcFirst =
        pcStart + static_cast<LONGLONG>((TimeMillis(fifoFirst) - TimeMillis(kqStart)) * clockRatio);
    m_pcLast =
        pcEnd + static_cast<LONGLONG>((TimeMillis(fifoLast) - TimeMillis(kqEnd)) * clockRatio);
}

void CGKQSPSyncChannelData::Reset() {
    m_pcFirst = m_pcLast = 0;
    m_lastStatusByte = 0;
    m_largeChannel = false;
}

void CGKQSPSyncChannelData::WriteSample(LONG i, uint16_t status, int32_t value) {
    BYTE* p = m_samples.data() + static_cast<std::size_t>(i) * m_sampleSize;
    std::memcpy(p, &status, 2);
    if (m_sampleSize == 4) {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(p + 2, &v, 2);
    } else {
        std::memcpy(p + 2, &value, 4);
    }
}

void CGKQSPSyncChannelData::ReportProgress(LONG i) {
    if (!m_largeChannel || !m_document) return;
    const LONG step = m_count / 100;
    if (step > 0 && i % step == 0)
        m_document->ShowChannelProgress(std::min<LONG>(i / step, 100), 12, m_channelNumber);
}

void CGKQSPSyncChannelData::Resample(const CGKQSPChannelDataManager& manager,
                                     LONG timeOffsetMicros) {
    const LONG n = m_count;
    const double r = manager.m_clockRatio != 0 ? manager.m_clockRatio : 1.0;
    const double h = manager.m_unitPerScan;
    const double f = static_cast<double>(static_cast<long long>(m_interval) * m_factor);
    const double d = manager.m_descriptors.empty() ? 0.0 : timeOffsetMicros * 0.001;
    const double g = d + static_cast<double>(manager.m_pcScan0 - m_pcFirst) / r;
    const long long c = manager.m_columnLength;
    const int size = manager.SampleSize(manager.m_currentChannel);
    const BYTE* column = manager.Column(manager.m_currentChannel);
    const Kind kind = KindOf(m_type);
    const bool nearestOnly = (m_type & kTypeNoInterpolation) != 0;

    LONG first = 0;
    if (g > 0 && h > 0) {
        // Outputs before source sample 0: within one source step they take
        // it, earlier ones have no value.
        const double lead = std::floor(g / h + 1);
        first = static_cast<LONG>(std::min<double>(lead, n));
        for (LONG i = 0; i < first; ++i) {
            const double t = i * f;
            if (c > 0 && t < g && g - t < h) {
                const Neighbour s = LoadSample(column, 0, size);
                WriteSample(i, s.status, s.raw);
            } else {
                WriteSample(i, kMissingStatus, 0);
            }
            ReportProgress(i);
        }
    }
    if (c == 0 || h <= 0) {
        for (LONG i = first; i < n; ++i)
            WriteSample(i, kMissingStatus, 0);
        return;
    }
    for (LONG i = first; i < n; ++i) {
        const double t = i * f;
        const long long m = static_cast<long long>((t - g) / h);
        const Neighbour missing{static_cast<uint16_t>(kMissingStatus | m_lastStatusByte), 0};
        const Neighbour a = (m >= 0 && m < c) ? LoadSample(column, m, size) : missing;
        Neighbour b = missing;
        if (m + 1 >= 0 && m + 1 < c)
            b = LoadSample(column, m + 1, size);
        else if (m >= 0 && m < c)
            b = a;
        m_lastStatusByte = b.status & 0xFF;

        const double q = t - (g + m * h);
        const Neighbour& nearer = q >= h / 2 ? b : a;
        const bool flagged = ((a.status >> 8) & 0x87) || ((b.status >> 8) & 0x87);
        if (nearestOnly || flagged)
            WriteSample(i, nearer.status, nearer.raw);
        else
            WriteSample(i, nearer.status, Interpolate(kind, a.raw, b.raw, q, h));
        ReportProgress(i);
    }
}
