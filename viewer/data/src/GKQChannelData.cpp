/*
 * Holds the samples of one channel in a packed buffer and answers single reads, extremes, means
 * and alarm queries on them. Each sample is a 2-byte status word, with the alarm bits in its low
 * byte, followed by a 2- or 4-byte value. Load allocates, reads and then builds the range
 * summaries, which some range queries use while the global switch is on. Value type and scale come
 * from the parent channel, so that must hold its record before loading. A buffer is either owned
 * or borrowed through ReferTo, and only an owner frees it or builds summaries.
 */
#include "GKQChannelData.h"

#include "GKQChannel.h"
#include "GKQChannelDataSummaries.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "KqFormat.h"

#include "platform/LargeBuffer.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

using namespace kqformat;

GADGET_IMPLEMENT_CLASS(CGKQChannelData, CGChannel);

namespace {

// Shared by all buffers. Turning it off just hides built summaries from the queries; they stay in
// memory and serve again once it is on.
bool g_rangeSummaries = true;

// Relies on the order of the state codes: whatever is numbered from kStateSkip to kStateInvalid is
// skipped.
bool IsSkipped(int status) {
    return status == kqformat::kStateNoValue || (status >= kStateSkip && status <= kStateInvalid);
}

// A value of another number kind, saturated at its ends (0 for a NaN), for
// the queries asked in a kind the channel does not store.
template <typename T> T Saturated(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined. For int32_t, 3e9 gives 2147483647; for uint32_t, -5 gives 0.
    if (v <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// The answer of a range query from its fold: the extremes, or 0, 0 and
// "no value" when no sample gave one.
template <typename Q, typename R>
void Answer(const chsummary::MinMaxFold<Q>& fold, R* min, R* max, int* status) {
    // An untouched fold starts inverted (for example lo INT32_MAX, hi INT32_MIN), so hi below lo
    // means nothing was taken. A lone plus-over sample sets hi to INT32_MAX, which equals the
    // initial lo, and so counts as an answer with both ends at that limit.
    if (fold.hi >= fold.lo) {
        *min = fold.lo;
        *max = fold.hi;
        *status = kqformat::kStateValue;
    } else {
        *min = *max = 0;
        *status = kqformat::kStateNoValue;
    }
}

// One sample of a query asked in another kind than the stored one.
template <typename Q> void TakeInto(chsummary::MinMaxFold<Q>& fold, Q v, int status) {
    // An over-range sample moves just its own end and its v is ignored: 5, plus-over and 9 give lo
    // 5 and hi at the type's maximum.
    if (status == kStatePlusOver) {
        fold.hi = std::numeric_limits<Q>::max();
    } else if (status == kStateMinusOver) {
        fold.lo = std::numeric_limits<Q>::lowest();
    } else if (!IsSkipped(status)) {
        // The fold is the first argument of min and max so that a NaN, which compares false,
        // leaves it unchanged.
        fold.lo = std::min(fold.lo, v);
        fold.hi = std::max(fold.hi, v);
    }
}

// A status word with a value: bit 15 and the state bits clear.
inline bool HasValue(uint16_t word) {
    // 0x8700 is bit 15 and bits 8 to 10; the alarm bits in the low byte do not matter. 0x0003 has
    // a value, 0x0100 has none.
    return (word & 0x8700) == 0;
}

// The pass over 16-bit values. Without sums, packed samples go through the
// block scan of the summaries, which reads runs of plain values a vector
// at a time; with sums, every value is added exactly in 64 bits.
template <typename T>
void Pass16(const BYTE* p, int stride, LONGLONG first, LONGLONG last, bool withSums,
            CGKQChannelData::ValueFold& fold) {
    // The block scan is used for samples of exactly 4 bytes and fills no sums, so fold.n, fold.sum
    // and fold.squares stay as the caller set them. Longer samples take the loop below.
    if (!withSums && stride == 4) {
        const chsummary::Storage storage =
            std::is_signed_v<T> ? chsummary::Storage::kInt16 : chsummary::Storage::kUInt16;
        int32_t lo = 0, hi = 0;
        fold.found =
            chsummary::ValueExtremes16(storage, p + first * stride, last - first + 1, lo, hi);
        fold.lo = fold.found ? lo : 0;
        fold.hi = fold.found ? hi : 0;
        return;
    }
    int64_t s = 0;
    // 64 bits are enough: the largest square, 65535 * 65535, is just under 2^32, and an int count
    // of samples stays below 2^31, so the total is under 2^63.
    uint64_t q = 0;
    int lo = 0, hi = 0;
    bool found = false;
    LONGLONG n = 0;
    for (LONGLONG i = first; i <= last; ++i) {
        const BYTE* sample = p + i * stride;
        uint16_t word;
        T v;
        std::memcpy(&word, sample, 2);
        std::memcpy(&v, sample + 2, 2);
        if (!HasValue(word)) continue;
        const int x = v;
        if (!found) {
            lo = hi = x;
            found = true;
        } else {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        if (withSums) {
            s += x;
            // Widened before multiplying, as 65535 * 65535 overflows an int.
            q += static_cast<uint64_t>(static_cast<int64_t>(x) * x);
            ++n;
        }
    }
    fold.found = found;
    fold.lo = lo;
    fold.hi = hi;
    fold.n = n;
    fold.sum = static_cast<double>(s);
    fold.squares = static_cast<double>(q);
}

// The pass over 32-bit values, compared and summed as doubles in index
// order: a NaN met first stays the answer, as in the single queries.
template <typename T>
void PassWide(const BYTE* p, int stride, LONGLONG first, LONGLONG last, bool withSums,
              CGKQChannelData::ValueFold& fold) {
    // Adds to the fold it is given rather than replacing it, so the caller must pass an empty one.
    // The 32-bit kinds convert to double exactly; their squares and sums may round.
    for (LONGLONG i = first; i <= last; ++i) {
        const BYTE* sample = p + i * stride;
        uint16_t word;
        T raw;
        std::memcpy(&word, sample, 2);
        // The value starts 2 bytes into the sample and may lie unaligned; memcpy reads it at any
        // address.
        std::memcpy(&raw, sample + 2, 4);
        if (!HasValue(word)) continue;
        const double v = raw;
        if (!fold.found) {
            fold.lo = fold.hi = v;
            fold.found = true;
        } else {
            // A later NaN fails both comparisons and leaves the extremes alone, though it still
            // enters the sums.
            if (v < fold.lo) fold.lo = v;
            if (v > fold.hi) fold.hi = v;
        }
        if (withSums) {
            fold.sum += v;
            fold.squares += v * v;
            ++fold.n;
        }
    }
}

} // namespace

void CGKQChannelData::SetRangeSummariesEnabled(bool enabled) {
    g_rangeSummaries = enabled;
}

bool CGKQChannelData::RangeSummariesEnabled() {
    return g_rangeSummaries;
}

const chsummary::Summaries* CGKQChannelData::ActiveSummaries() const {
    return g_rangeSummaries ? m_summaries.get() : nullptr;
}

// Must run again after the samples change, since the alarm queries compare just the count and
// would trust stale summaries. The old ones are dropped first, so an empty buffer or an
// unsupported type ends up with none. Calling this on a borrowed buffer drops the shared summaries
// and builds nothing.
void CGKQChannelData::BuildRangeSummaries() {
    m_summaries.reset();
    if (!m_owner || !m_buffer || m_count <= 0) return;
    const chsummary::Storage storage = chsummary::StorageOf(ValueType());
    if (storage == chsummary::Storage::kNone) return;
    m_summaries = chsummary::Build(storage, m_buffer, m_sampleSize, m_count);
}

void CGKQChannelData::BuildRangeSummaries(CGKQChannelData* const* list, int count) {
    if (count <= 0) return;
    if (count == 1) {
        list[0]->BuildRangeSummaries();
        return;
    }
    // A buffer's own build inside a part runs on that part's thread.
    kq::WorkerPool::Shared().Run(static_cast<size_t>(count), [list](unsigned, size_t i) {
        if (list[i]) list[i]->BuildRangeSummaries();
    });
}

const char* GetStatusName(int code) {
    return SampleStateName(code);
}

CGKQChannelData::CGKQChannelData(CGCore* parent, int id) : CGChannel(parent, id) {}

CGKQChannelData::~CGKQChannelData() {
    ReleaseSamples();
}

// Null when the parent is missing or of another class. ValueType then gives 0 and the scaling
// helpers 0.0, so scaled answers of a detached buffer are zero rather than raw numbers.
CGKQChannel* CGKQChannelData::Channel() const {
    CGCore* p = GetParent();
    return p && p->IsKindOf(GRECORD(CGKQChannel)) ? static_cast<CGKQChannel*>(p) : nullptr;
}

LONG CGKQChannelData::ValueType() const {
    CGKQChannel* c = Channel();
    return c ? kqformat::ValueType(c->GetDataType()) : 0;
}

int CGKQChannelData::GetDecimals() {
    CGKQChannel* c = Channel();
    return c ? c->GetDecimals() : 0;
}

double CGKQChannelData::ScaleDouble(double x) const {
    CGKQChannel* c = Channel();
    return c ? c->ScaleDouble(x) : 0.0;
}

double CGKQChannelData::ScaleUnsigned(DWORD raw) const {
    CGKQChannel* c = Channel();
    return c ? c->ScaleUnsigned(raw) : 0.0;
}

double CGKQChannelData::ScaleInt(LONG raw) const {
    CGKQChannel* c = Channel();
    return c ? c->ScaleInt(raw) : 0.0;
}

// Checks nothing: callers make sure that the buffer exists and that i lies in 0..m_count - 1.
WORD CGKQChannelData::StatusWord(LONGLONG i) const {
    WORD word;
    std::memcpy(&word, m_buffer + i * m_sampleSize, 2);
    return word;
}

void CGKQChannelData::GetStatusAt(LONGLONG index, int* alarms, int* status) {
    if (index < 0 || index >= m_count || !m_buffer) {
        *alarms = 0;
        *status = kqformat::kStateNoValue;
        return;
    }
    const WORD word = StatusWord(index);
    *alarms = word & 0xFF;
    *status = SampleStateOf(word);
}

int CGKQChannelData::Read16(LONGLONG index, int* status) const {
    // The size test keeps the 2 bytes read at offset 2 inside the sample; the 4-byte readers ask
    // for 6 for the same reason.
    if (index < 0 || index >= m_count || !m_buffer || m_sampleSize < 4) {
        *status = kqformat::kStateNoValue;
        return 0;
    }
    const BYTE* p = m_buffer + index * m_sampleSize;
    *status = SampleStateOf(StatusWord(index));
    // The same bytes have two readings: FF FF is 65535 as unsigned and -1 as signed. Both fit the
    // int returned.
    if (ValueType() == kTypeUInt16) {
        uint16_t v;
        std::memcpy(&v, p + 2, 2);
        return v;
    }
    int16_t v;
    std::memcpy(&v, p + 2, 2);
    return v;
}

float CGKQChannelData::ReadFloat(LONGLONG index, int* status) const {
    if (index < 0 || index >= m_count || !m_buffer || m_sampleSize < 6) {
        *status = kqformat::kStateNoValue;
        return 0;
    }
    float v;
    std::memcpy(&v, m_buffer + index * m_sampleSize + 2, 4);
    *status = SampleStateOf(StatusWord(index));
    return v;
}

int CGKQChannelData::ReadInt32(LONGLONG index, int* status) const {
    // Reinterprets the bits, so 0xFFFFFFFF comes back as -1.
    return static_cast<int>(ReadUInt32(index, status));
}

DWORD CGKQChannelData::ReadUInt32(LONGLONG index, int* status) const {
    if (index < 0 || index >= m_count || !m_buffer || m_sampleSize < 6) {
        *status = kqformat::kStateNoValue;
        return 0;
    }
    uint32_t v;
    std::memcpy(&v, m_buffer + index * m_sampleSize + 2, 4);
    *status = SampleStateOf(StatusWord(index));
    return v;
}

// Calls take(raw value as a double, status) for every sample of first..last
// that lies inside the buffer; indices outside it would read as "no value"
// and are not walked. Answers how many samples were visited.
template <typename Take>
int CGKQChannelData::ForEachValue(LONGLONG first, LONGLONG last, Take take) const {
    // With 100 samples, the range -5..3 is cut to 0..3 and visits 4; a range wholly outside visits
    // none.
    first = std::max<LONGLONG>(first, 0);
    last = std::min<LONGLONG>(last, static_cast<LONGLONG>(m_count) - 1);
    const LONG type = ValueType();
    int visited = 0;
    for (LONGLONG i = first; i <= last; ++i, ++visited) {
        int status = kqformat::kStateNoValue;
        double value = 0;
        switch (type) {
        case kTypeInt16:
        case kTypeUInt16:
            value = Read16(i, &status);
            break;
        case kTypeInt32:
            value = ReadInt32(i, &status);
            break;
        case kTypeUInt32:
            value = ReadUInt32(i, &status);
            break;
        case kTypeFloat:
            value = ReadFloat(i, &status);
            break;
        // An unknown type still calls take, with value 0 and "no value", so the callback must look
        // at the status.
        default:
            break;
        }
        take(value, status);
    }
    return visited;
}

// The stored kinds each query folds directly: the values as the buffer
// holds them, compared in the query's number kind. A query in another kind
// converts every value (saturated) and reads every sample.
void CGKQChannelData::GetMinMaxInt(LONGLONG first, LONGLONG last, LONG* min, LONG* max,
                                   int* status) const {
    GetMinMaxIntOfType(ValueType(), first, last, min, max, status);
}

// valueType selects the direct fold, while the fallback reads by the parent's own type. Pass the
// type the buffer really holds, or the two ways would disagree.
void CGKQChannelData::GetMinMaxIntOfType(LONG valueType, LONGLONG first, LONGLONG last, LONG* min,
                                         LONG* max, int* status) const {
    chsummary::MinMaxFold<int32_t> fold{INT32_MAX, INT32_MIN};
    const chsummary::Storage storage = chsummary::StorageOf(valueType);
    // The direct fold takes packed samples of kinds that fit int32_t: 0..65535 does, the unsigned
    // 32-bit kind does not and is converted instead.
    const bool direct =
        ((storage == chsummary::Storage::kInt16 || storage == chsummary::Storage::kUInt16) &&
         m_sampleSize == 4) ||
        (storage == chsummary::Storage::kInt32 && m_sampleSize == 6);
    if (direct) {
        chsummary::FoldInt(storage, m_buffer, m_sampleSize, m_count, first, last, ActiveSummaries(),
                           fold);
    } else {
        ForEachValue(first, last,
                     [&](double v, int s) { TakeInto(fold, Saturated<int32_t>(v), s); });
    }
    Answer(fold, min, max, status);
}

// Step and length are independent, so columns may overlap or leave gaps: with step 10 and length
// 11, column 1 covers first + 10 to first + 20 and shares its first sample with column 0.
void CGKQChannelData::GetMinMaxIntColumns(LONG valueType, LONGLONG first, LONGLONG step,
                                          LONGLONG length, int count, LONG* min, LONG* max,
                                          int* status) const {
    const chsummary::Storage storage = chsummary::StorageOf(valueType);
    const bool direct =
        ((storage == chsummary::Storage::kInt16 || storage == chsummary::Storage::kUInt16) &&
         m_sampleSize == 4) ||
        (storage == chsummary::Storage::kInt32 && m_sampleSize == 6);
    if (!direct) {
        for (int k = 0; k < count; ++k) {
            const LONGLONG from = first + k * step;
            GetMinMaxIntOfType(valueType, from, from + length - 1, &min[k], &max[k], &status[k]);
        }
        return;
    }
    constexpr int kPiece = 256;
    chsummary::MinMaxFold<int32_t> folds[kPiece];
    for (int done = 0; done < count; done += kPiece) {
        const int n = std::min(kPiece, count - done);
        // Refilled for each piece, or the extremes of the former columns would leak into the next
        // ones.
        std::fill(folds, folds + n, chsummary::MinMaxFold<int32_t>{INT32_MAX, INT32_MIN});
        chsummary::FoldIntColumns(storage, m_buffer, m_sampleSize, m_count, first + done * step,
                                  step, length, n, ActiveSummaries(), folds);
        for (int k = 0; k < n; ++k)
            Answer(folds[k], &min[done + k], &max[done + k], &status[done + k]);
    }
}

void CGKQChannelData::GetMinMaxUInt32(LONGLONG first, LONGLONG last, DWORD* min, DWORD* max,
                                      int* status) const {
    chsummary::MinMaxFold<uint32_t> fold{0xFFFFFFFFu, 0};
    if (chsummary::StorageOf(ValueType()) == chsummary::Storage::kUInt32 && m_sampleSize == 6) {
        chsummary::FoldUInt32(m_buffer, m_sampleSize, m_count, first, last, ActiveSummaries(),
                              fold);
    } else {
        // Negative values of a signed channel saturate to 0 here, and a minus-over sample also
        // sets the minimum to 0.
        ForEachValue(first, last,
                     [&](double v, int s) { TakeInto(fold, Saturated<uint32_t>(v), s); });
    }
    Answer(fold, min, max, status);
}

void CGKQChannelData::GetMinMaxFloat(LONGLONG first, LONGLONG last, double* min, double* max,
                                     int* status) const {
    chsummary::MinMaxFold<float> fold{FLT_MAX, -FLT_MAX};
    if (chsummary::StorageOf(ValueType()) == chsummary::Storage::kFloat && m_sampleSize == 6) {
        chsummary::FoldFloat(m_buffer, m_sampleSize, m_count, first, last, ActiveSummaries(), fold);
    } else {
        // Other kinds are narrowed to float on the way, which rounds beyond 24 bits: 16777217
        // becomes 16777216. The answer is not scaled.
        ForEachValue(first, last,
                     [&](double v, int s) { TakeInto(fold, static_cast<float>(v), s); });
    }
    Answer(fold, min, max, status);
}

bool CGKQChannelData::AnyAlarmInRange(LONGLONG first, LONGLONG last, BYTE mask) const {
    // Summaries are used only if they cover as many samples as the buffer now holds; otherwise the
    // status words are read one by one.
    if (const chsummary::Summaries* s = ActiveSummaries(); s && s->GetCount() == m_count)
        return s->AnyAlarm(m_buffer, m_sampleSize, first, last, mask);
    first = std::max<LONGLONG>(first, 0);
    last = std::min<LONGLONG>(last, static_cast<LONGLONG>(m_count) - 1);
    // A BYTE mask reaches just the alarm byte, so the state bits above it cannot match. The buffer
    // is tested here because StatusWord does not do it.
    for (LONGLONG i = first; i <= last && m_buffer; ++i)
        if (StatusWord(i) & mask) return true;
    return false;
}

BYTE CGKQChannelData::AlarmBitsInRange(LONGLONG first, LONGLONG last) const {
    if (const chsummary::Summaries* s = ActiveSummaries(); s && s->GetCount() == m_count)
        return s->AlarmBits(m_buffer, m_sampleSize, first, last);
    first = std::max<LONGLONG>(first, 0);
    last = std::min<LONGLONG>(last, static_cast<LONGLONG>(m_count) - 1);
    BYTE bits = 0;
    // The cast drops the state byte: the words 0x0001 and 0x0104 together give 0x05.
    for (LONGLONG i = first; i <= last && m_buffer; ++i)
        bits |= static_cast<BYTE>(StatusWord(i));
    return bits;
}

// Unlike GetMinMaxInt, this takes plain values alone: over-range samples are passed over instead
// of moving an end to its limit. When nothing is found the status is kStateInvalid and the number
// 0.
double CGKQChannelData::MinOrMax(LONGLONG first, LONGLONG last, int* status, bool wantMax) const {
    const LONG type = ValueType();
    const bool known = type == kTypeInt16 || type == kTypeUInt16 || type == kTypeInt32 ||
                       type == kTypeUInt32 || type == kTypeFloat;
    bool found = false;
    double best = 0;
    if (known)
        ForEachValue(first, last, [&](double v, int s) {
            if (s != kqformat::kStateValue) return;
            // The first value is taken unconditionally, so the starting 0 does not compete: the
            // maximum of -7 and -3 is -3.
            if (!found || (wantMax ? v > best : v < best)) best = v;
            found = true;
        });
    *status = found ? kqformat::kStateValue : kStateInvalid;
    return type == kTypeFloat ? best : ScaleDouble(best);
}

// Returns whether the type is known, not whether a value was found; fold.found tells that. A range
// outside the buffer, or no buffer, gives true with an empty fold. Summaries are not consulted.
bool CGKQChannelData::FoldValues(LONGLONG first, LONGLONG last, bool withSums,
                                 ValueFold& fold) const {
    fold = ValueFold{};
    const LONG type = ValueType();
    first = std::max<LONGLONG>(first, 0);
    last = std::min<LONGLONG>(last, static_cast<LONGLONG>(m_count) - 1);
    const bool inside = m_buffer && first <= last;
    switch (type) {
    case kTypeInt16:
        if (inside && m_sampleSize >= 4)
            Pass16<int16_t>(m_buffer, m_sampleSize, first, last, withSums, fold);
        return true;
    case kTypeUInt16:
        if (inside && m_sampleSize >= 4)
            Pass16<uint16_t>(m_buffer, m_sampleSize, first, last, withSums, fold);
        return true;
    case kTypeInt32:
        // The size test guards against a channel type that needs more bytes than the buffer's
        // samples have.
        if (inside && m_sampleSize >= 6)
            PassWide<int32_t>(m_buffer, m_sampleSize, first, last, withSums, fold);
        return true;
    case kTypeUInt32:
        if (inside && m_sampleSize >= 6)
            PassWide<uint32_t>(m_buffer, m_sampleSize, first, last, withSums, fold);
        return true;
    case kTypeFloat:
        if (inside && m_sampleSize >= 6)
            PassWide<float>(m_buffer, m_sampleSize, first, last, withSums, fold);
        return true;
    default:
        return false;
    }
}

void CGKQChannelData::GetMinMax(LONGLONG first, LONGLONG last, double* min, double* max,
                                int* status) const {
    ValueFold fold;
    // No sums are asked for, so packed 16-bit samples go through the block scan. An empty range
    // ends as kStateInvalid, where the typed queries above answer kStateNoValue.
    const bool known = FoldValues(first, last, false, fold);
    *status = known && fold.found ? kqformat::kStateValue : kStateInvalid;
    const bool isFloat = ValueType() == kTypeFloat;
    *min = isFloat ? fold.lo : ScaleDouble(fold.lo);
    *max = isFloat ? fold.hi : ScaleDouble(fold.hi);
}

double CGKQChannelData::GetMin(LONGLONG first, LONGLONG last, int* status) const {
    return MinOrMax(first, last, status, false);
}

double CGKQChannelData::GetMax(LONGLONG first, LONGLONG last, int* status) const {
    return MinOrMax(first, last, status, true);
}

// Works on raw values and scales once at the end, which gives the same result as scaling every
// sample because the scale is a positive factor. Raw 3 and 4 have an RMS of sqrt(25 / 2), about
// 3.54, which one decimal turns into 0.354.
double CGKQChannelData::MeanOrRms(LONGLONG first, LONGLONG last, int* status, bool rms) const {
    double sum = 0;
    LONGLONG n = 0;
    ForEachValue(first, last, [&](double v, int s) {
        if (s != kqformat::kStateValue) return;
        sum += rms ? v * v : v;
        ++n;
    });
    // Returning here also keeps the divisions below from meeting a zero count.
    if (n == 0) {
        *status = kStateInvalid;
        return 0;
    }
    *status = kqformat::kStateValue;
    const double result = rms ? std::sqrt(sum / n) : sum / n;
    return ValueType() == kTypeFloat ? result : ScaleDouble(result);
}

double CGKQChannelData::GetMean(LONGLONG first, LONGLONG last, int* status) const {
    return MeanOrRms(first, last, status, false);
}

double CGKQChannelData::GetRms(LONGLONG first, LONGLONG last, int* status) const {
    return MeanOrRms(first, last, status, true);
}

// HasValue accepts a zeroed status word, so until they are filled the samples count as plain
// values of 0. AllocateForRead itself does not clear the memory and suits callers that overwrite
// all of it.
bool CGKQChannelData::AllocateSamples(int count, int valueSize) {
    if (!AllocateForRead(count, valueSize)) return false;
    if (m_buffer) std::memset(m_buffer, 0, static_cast<size_t>(m_count) * m_sampleSize);
    return true;
}

// Whatever was held is given up first, so it is gone even when the new allocation fails.
bool CGKQChannelData::AllocateForRead(int count, int valueSize) {
    ReleaseSamples();
    // ReleaseSamples leaves a borrowed buffer alone, so the pointer is cleared here. Without this,
    // setting m_owner below would make the next release free another object's memory.
    m_buffer = nullptr;
    m_summaries.reset();
    m_owner = true;
    if (count <= 0) return true;
    // Widened before multiplying: 400 million samples of 6 bytes need 2.4e9 bytes, more than an
    // int holds.
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(valueSize + 2);
    m_buffer = static_cast<BYTE*>(kq::AllocateLargeBuffer(bytes));
    if (!m_buffer) return false;
    m_count = count;
    m_sampleSize = valueSize + 2;
    return true;
}

void CGKQChannelData::ReleaseSamples() {
    // A borrower keeps its pointer here; DropReference is its way to let go.
    if (!m_owner) return;
    m_summaries.reset();
    kq::FreeLargeBuffer(m_buffer);
    m_buffer = nullptr;
    m_count = 0;
    m_sampleSize = 0;
}

// Borrows without counting: the owner must keep its buffer until DropReference is called, as
// releasing or reallocating it leaves this pointer dangling. The summaries are taken as they stand
// now, so ones the owner builds later are not seen. Type and scale still come from this object's
// own parent.
void CGKQChannelData::ReferTo(const CGKQChannelData& owner) {
    ReleaseSamples();
    m_buffer = owner.m_buffer;
    m_count = owner.m_count;
    m_sampleSize = owner.m_sampleSize;
    m_summaries = owner.m_summaries;
    m_owner = false;
}

void CGKQChannelData::DropReference() {
    if (m_owner) return;
    m_buffer = nullptr;
    m_count = 0;
    m_sampleSize = 0;
    m_summaries.reset();
    // Owning nothing is the neutral state, in which later allocations and releases work as usual.
    m_owner = true;
}

// Returns 1 on success, which includes having nothing to load, and 0 on failure. Samples held
// before the call are gone in either case.
int CGKQChannelData::Load(CFilacio& access, LONG type, int unit, int fifo, int scanPosition,
                          int count) {
    // The low byte of the type is the value size: 0x108 gives 8, so such a channel is emptied and
    // still reported as success.
    const int valueSize = type & 0xFF;
    // Only 2- and 4-byte values exist; anything else loads nothing.
    if (valueSize != 2 && valueSize != 4) {
        AllocateSamples(0, 0);
        return 1;
    }
    if (!AllocateForRead(count, valueSize)) {
        ReleaseSamples();
        ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
        return 0;
    }
    if (count <= 0) return 1;
    const int rc = access.GetKqFileFifoData(unit, fifo, scanPosition, nullptr, nullptr, m_buffer,
                                            count, m_sampleSize, 0);
    if (rc == 0) {
        // Must follow the read, since the summaries are computed from the samples in the buffer.
        BuildRangeSummaries();
        return 1;
    }
    // Samples that were not read must not show as values.
    ReleaseSamples();
    // Other codes fail without a message here; the caller sees just the 0.
    if (rc == 7) ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
    return 0;
}
