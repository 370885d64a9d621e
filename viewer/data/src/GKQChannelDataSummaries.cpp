#include "GKQChannelDataSummaries.h"

#include "KqFormat.h"

#include "platform/WorkerPool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

namespace chsummary {

namespace {

// Flags of a summary block.
constexpr uint8_t kHasLow = 1;   // a value follows the block's last "-OVER" (or it has none)
constexpr uint8_t kHasHigh = 2;  // a value follows the block's last "+OVER" (or it has none)
constexpr uint8_t kSetsLowF = 4; // the block has a "-OVER"
constexpr uint8_t kSetsHighF = 8;

constexpr SampleRole RoleOfState(int state) {
    switch (state) {
    case kqformat::kStatePlusOver:
        return kSetsHigh;
    case kqformat::kStateMinusOver:
        return kSetsLow;
    case kqformat::kStateNoValue:
    case kqformat::kStateSkip:
    case kqformat::kStateIllegal:
    case kqformat::kStateLack:
    case kqformat::kStateInvalid:
        return kSkipped;
    default:
        return kTakesValue;
    }
}

// The state depends only on the status word's high byte.
constexpr std::array<SampleRole, 256> MakeRoles() {
    std::array<SampleRole, 256> roles{};
    for (int b = 0; b < 256; ++b)
        roles[b] = RoleOfState(kqformat::SampleStateOf(static_cast<uint16_t>(b << 8)));
    return roles;
}
constexpr std::array<SampleRole, 256> kRoles = MakeRoles();

inline uint16_t WordAt(const uint8_t* p) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

template <typename S> inline S ValueAt(const uint8_t* p) {
    S v;
    std::memcpy(&v, p + 2, sizeof v);
    return v;
}

template <typename S> inline bool Ignored(S v) {
    // A NaN never moves a fold's minimum or maximum.
    if constexpr (std::is_floating_point_v<S>)
        return std::isnan(v);
    else
        return false;
}

template <typename S> struct Block {
    S lo{}, hi{};
    uint8_t flags = kHasLow | kHasHigh;
    uint8_t alarms = 0;
};

// Status word bits that, when clear in every sample of a run, make every
// sample a plain value: bit 15 and the state bits.
constexpr uint16_t kStateBits = 0x8700;

// The extremes and status OR of n integer samples, in one tight pass that
// the compiler can vectorise. A 16-bit sample is read as one 32-bit word
// (status in the low half on a little-endian machine).
template <typename S> struct Run {
    S lo, hi;
    uint16_t words;
};
// Eight 16-bit lanes: four samples of a 16-bit channel, status words in the
// even lanes and values in the odd ones on a little-endian machine.
using Lanes16 = int16_t __attribute__((vector_size(16)));

template <typename S>
__attribute__((always_inline)) inline Run<S> ScanRun(const uint8_t* p, int stride, int n) {
    if constexpr (sizeof(S) == 2 && std::endian::native == std::endian::little) {
        if (n % 4 == 0) {
            // Unsigned values compare as signed ones once their top bit is
            // flipped.
            constexpr int16_t flip = std::is_signed_v<S> ? 0 : INT16_MIN;
            constexpr int16_t kLowest = INT16_MIN, kHighest = INT16_MAX;
            Lanes16 lo = Lanes16{} + kHighest, hi = Lanes16{} + kLowest, words = Lanes16{};
            for (int k = 0; k < n; k += 4) {
                Lanes16 x;
                std::memcpy(&x, p + 4 * k, 16);
                words |= x;
                x ^= flip;
                lo = x < lo ? x : lo;
                hi = x > hi ? x : hi;
            }
            int16_t l = INT16_MAX, h = INT16_MIN;
            uint16_t w = 0;
            for (int i = 0; i < 8; i += 2) {
                w |= static_cast<uint16_t>(words[i]);
                l = std::min<int16_t>(l, lo[i + 1]);
                h = std::max<int16_t>(h, hi[i + 1]);
            }
            return {static_cast<S>(l ^ flip), static_cast<S>(h ^ flip), w};
        }
        using Wide = std::conditional_t<std::is_signed_v<S>, int32_t, uint32_t>;
        Wide lo = std::numeric_limits<S>::max(), hi = std::numeric_limits<S>::lowest();
        uint32_t words = 0;
        for (int k = 0; k < n; ++k) {
            uint32_t x;
            std::memcpy(&x, p + 4 * k, 4);
            words |= x;
            const Wide v = static_cast<Wide>(x) >> 16;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return {static_cast<S>(lo), static_cast<S>(hi), static_cast<uint16_t>(words)};
    } else {
        S lo = std::numeric_limits<S>::max(), hi = std::numeric_limits<S>::lowest();
        uint16_t words = 0;
        for (int k = 0; k < n; ++k) {
            const uint8_t* q = p + static_cast<int64_t>(k) * stride;
            words |= WordAt(q);
            const S v = ValueAt<S>(q);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return {lo, hi, words};
    }
}

// A block's summary from its samples. Its flags start without kHasLow and
// kHasHigh; they are set by the first value.
template <typename S> Block<S> Summarise(const uint8_t* p, int stride, int64_t n) {
    if constexpr (std::is_integral_v<S>) {
        // Most blocks hold nothing but values.
        if (n > 0 && n <= kLargeBlock && stride == static_cast<int>(sizeof(S)) + 2) {
            const Run<S> r = ScanRun<S>(p, stride, static_cast<int>(n));
            if ((r.words & kStateBits) == 0) {
                Block<S> b;
                b.lo = r.lo;
                b.hi = r.hi;
                b.alarms = static_cast<uint8_t>(r.words);
                return b;
            }
        }
    }
    Block<S> b;
    b.flags = 0;
    for (; n > 0; --n, p += stride) {
        const uint16_t w = WordAt(p);
        b.alarms |= static_cast<uint8_t>(w);
        switch (kRoles[w >> 8]) {
        case kTakesValue: {
            const S v = ValueAt<S>(p);
            if (Ignored(v)) break;
            b.lo = (b.flags & kHasLow) ? std::min(b.lo, v) : v;
            b.hi = (b.flags & kHasHigh) ? std::max(b.hi, v) : v;
            b.flags |= kHasLow | kHasHigh;
            break;
        }
        case kSetsLow:
            b.flags = (b.flags | kSetsLowF) & ~kHasLow;
            break;
        case kSetsHigh:
            b.flags = (b.flags | kSetsHighF) & ~kHasHigh;
            break;
        default:
            break;
        }
    }
    return b;
}

// The summary of block a followed by block b.
template <typename S> Block<S> Join(const Block<S>& a, const Block<S>& b) {
    Block<S> r;
    r.alarms = a.alarms | b.alarms;
    r.flags = 0;
    if (b.flags & kSetsLowF) {
        r.flags |= kSetsLowF | (b.flags & kHasLow);
        r.lo = b.lo;
    } else {
        r.flags |= a.flags & kSetsLowF;
        if ((a.flags & kHasLow) && (b.flags & kHasLow))
            r.lo = std::min(a.lo, b.lo);
        else
            r.lo = (a.flags & kHasLow) ? a.lo : b.lo;
        r.flags |= (a.flags | b.flags) & kHasLow;
    }
    if (b.flags & kSetsHighF) {
        r.flags |= kSetsHighF | (b.flags & kHasHigh);
        r.hi = b.hi;
    } else {
        r.flags |= a.flags & kSetsHighF;
        if ((a.flags & kHasHigh) && (b.flags & kHasHigh))
            r.hi = std::max(a.hi, b.hi);
        else
            r.hi = (a.flags & kHasHigh) ? a.hi : b.hi;
        r.flags |= (a.flags | b.flags) & kHasHigh;
    }
    return r;
}

template <typename Q, typename S> inline void Apply(MinMaxFold<Q>& f, uint8_t flags, S lo, S hi) {
    if (flags & kSetsLowF) f.lo = std::numeric_limits<Q>::lowest();
    if (flags & kHasLow) f.lo = std::min(f.lo, static_cast<Q>(lo));
    if (flags & kSetsHighF) f.hi = std::numeric_limits<Q>::max();
    if (flags & kHasHigh) f.hi = std::max(f.hi, static_cast<Q>(hi));
}

// The plain fold over n samples from p, sample by sample.
template <typename S, typename Q>
void FoldEachSample(const uint8_t* p, int stride, int64_t n, MinMaxFold<Q>& f) {
    Q lo = f.lo, hi = f.hi;
    for (; n > 0; --n, p += stride) {
        switch (kRoles[WordAt(p) >> 8]) {
        case kTakesValue: {
            const Q v = static_cast<Q>(ValueAt<S>(p));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            break;
        }
        case kSetsLow:
            lo = std::numeric_limits<Q>::lowest();
            break;
        case kSetsHigh:
            hi = std::numeric_limits<Q>::max();
            break;
        default:
            break;
        }
    }
    f.lo = lo;
    f.hi = hi;
}

// The plain fold over n samples from p: runs of plain integer values take
// the tight pass, any other run is read sample by sample.
template <typename S, typename Q>
void FoldSamples(const uint8_t* p, int stride, int64_t n, MinMaxFold<Q>& f) {
    if constexpr (std::is_integral_v<S>) {
        if (stride == static_cast<int>(sizeof(S)) + 2) {
            const int64_t run = static_cast<int64_t>(kSmallBlock) * stride;
            for (; n >= kSmallBlock; n -= kSmallBlock, p += run) {
                const Run<S> r = ScanRun<S>(p, stride, kSmallBlock);
                if (r.words & kStateBits) {
                    FoldEachSample<S>(p, stride, kSmallBlock, f);
                } else {
                    f.lo = std::min(f.lo, static_cast<Q>(r.lo));
                    f.hi = std::max(f.hi, static_cast<Q>(r.hi));
                }
            }
        }
    }
    FoldEachSample<S>(p, stride, n, f);
}

// A block's extremes and flags side by side, so that a column's answer
// reads one cache line per block it takes.
template <typename S> struct Packed {
    S lo, hi;
    uint8_t flags;
};

template <typename S> class TypedSummaries : public Summaries {
public:
    TypedSummaries(Storage storage, int64_t count) : Summaries(storage, count) {
        for (int level = 0; level < 2; ++level) {
            const int64_t n = count / (level ? kLargeBlock : kSmallBlock);
            m_blocks[level] = n;
            m_packed[level].reset(new Packed<S>[n]);
            m_alarms[level].reset(new uint8_t[n]);
        }
        m_heads.reset(new uint8_t[static_cast<size_t>(m_blocks[0]) * kHead]);
    }

    void Put(int level, int64_t k, const Block<S>& b) {
        m_packed[level][k] = {b.lo, b.hi, b.flags};
        m_alarms[level][k] = b.alarms;
    }
    Block<S> Get(int level, int64_t k) const {
        Block<S> b;
        const Packed<S>& p = m_packed[level][k];
        b.lo = p.lo;
        b.hi = p.hi;
        b.flags = p.flags;
        b.alarms = m_alarms[level][k];
        return b;
    }

    // Small blocks first .. end - 1 from the samples, and the large blocks
    // made wholly of them; first is a multiple of 10. A large block is made
    // while its small ones are read: when all of them hold plain values its
    // extremes are theirs, else the small blocks are joined in order.
    void BuildPart(const uint8_t* buffer, int stride, int64_t first, int64_t end) {
        constexpr int per = kLargeBlock / kSmallBlock;
        const SmallOut out{m_packed[0].get(), m_alarms[0].get(), m_heads.get()};
        int64_t k = first;
        for (; k + per <= end && k / per < m_blocks[1]; k += per) {
            const Block<S> head = SmallBlock(out, buffer, stride, k);
            bool plain = head.flags == (kHasLow | kHasHigh);
            S lo = head.lo, hi = head.hi;
            uint8_t alarms = head.alarms;
            for (int i = 1; i < per; ++i) {
                const Block<S> b = SmallBlock(out, buffer, stride, k + i);
                plain = plain && b.flags == (kHasLow | kHasHigh);
                lo = std::min(lo, b.lo);
                hi = std::max(hi, b.hi);
                alarms |= b.alarms;
            }
            if (plain) {
                Block<S> b;
                b.lo = lo;
                b.hi = hi;
                b.alarms = alarms;
                Put(1, k / per, b);
            } else {
                Block<S> b = Get(0, k);
                for (int i = 1; i < per; ++i)
                    b = Join(b, Get(0, k + i));
                Put(1, k / per, b);
            }
        }
        for (; k < end; ++k)
            SmallBlock(out, buffer, stride, k);
    }

    // Where the small blocks go, held apart from the object: stores through
    // the byte arrays would otherwise make the compiler reload every array
    // pointer per block.
    struct SmallOut {
        Packed<S>* packed;
        uint8_t* alarms;
        uint8_t* heads;
    };
    // Small block k from the samples, kept with its first sample.
    static Block<S> SmallBlock(const SmallOut& out, const uint8_t* buffer, int stride, int64_t k) {
        const uint8_t* p = buffer + k * kSmallBlock * stride;
        const Block<S> b = Summarise<S>(p, stride, kSmallBlock);
        out.packed[k] = {b.lo, b.hi, b.flags};
        out.alarms[k] = b.alarms;
        std::memcpy(out.heads + static_cast<size_t>(k) * kHead, p, kHead);
        return b;
    }

    template <typename Q>
    void Fold(const uint8_t* buffer, int stride, int64_t first, int64_t last,
              MinMaxFold<Q>& f) const {
        int64_t i = first;
        const int64_t end = last + 1;
        const int64_t head = std::min(end, (i + kSmallBlock - 1) / kSmallBlock * kSmallBlock);
        if (head > i) FoldSamples<S>(buffer + i * stride, stride, head - i, f);
        i = head;
        while (i + kSmallBlock <= end) {
            if (i % kLargeBlock == 0 && i + kLargeBlock <= end) {
                const Packed<S>& b = m_packed[1][i / kLargeBlock];
                Apply(f, b.flags, b.lo, b.hi);
                i += kLargeBlock;
            } else {
                const Packed<S>& b = m_packed[0][i / kSmallBlock];
                Apply(f, b.flags, b.lo, b.hi);
                i += kSmallBlock;
            }
        }
        if (end == i + 1 && i / kSmallBlock < m_blocks[0]) {
            // A graph column reaches the first sample of the next column to
            // join the line; that sample is a block's first, kept beside the
            // summaries, so the column reads no sample at all.
            FoldEachSample<S>(&m_heads[static_cast<size_t>(i / kSmallBlock) * kHead], kHead, 1, f);
            return;
        }
        if (end > i) FoldSamples<S>(buffer + i * stride, stride, end - i, f);
    }

private:
    // A head holds a sample's status word and value, as a fold reads them.
    static constexpr int kHead = 2 + static_cast<int>(sizeof(S));
    int64_t m_blocks[2] = {0, 0};
    std::unique_ptr<Packed<S>[]> m_packed[2];
    // The first sample of each small block, as the buffer holds it.
    std::unique_ptr<uint8_t[]> m_heads;
};

template <typename S>
std::shared_ptr<const Summaries> BuildTyped(Storage storage, const uint8_t* buffer, int stride,
                                            int64_t count) {
    // Samples narrower than the kind's value (a channel whose type and
    // size disagree) are not summarised: the blocks would read past them.
    if (stride < 2 + static_cast<int>(sizeof(S))) return nullptr;
    auto s = std::make_shared<TypedSummaries<S>>(storage, count);
    const int64_t blocks = count / kSmallBlock;
    // Parts of 5000 small blocks (500,000 samples), a whole number of large
    // blocks each, run on the process's worker threads. A part is some tens
    // of microseconds of work: smaller ones cost more in waking the workers
    // on a busy machine than they spread.
    constexpr int64_t perPart = 5000;
    const int64_t parts = (blocks + perPart - 1) / perPart;
    auto part = [&](unsigned, size_t p) {
        const int64_t first = static_cast<int64_t>(p) * perPart;
        s->BuildPart(buffer, stride, first, std::min(blocks, first + perPart));
    };
    if (parts <= 1)
        part(0, 0);
    else
        kq::WorkerPool::Shared().Run(static_cast<size_t>(parts), part);
    return s;
}

template <typename S> const TypedSummaries<S>* As(const Summaries* s, Storage storage) {
    return s && s->GetStorage() == storage ? static_cast<const TypedSummaries<S>*>(s) : nullptr;
}

template <typename S, typename Q>
void FoldTyped(Storage storage, const uint8_t* buffer, int stride, int64_t count, int64_t first,
               int64_t last, const Summaries* summaries, MinMaxFold<Q>& f) {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, count - 1);
    if (first > last || !buffer) return;
    const TypedSummaries<S>* typed = As<S>(summaries, storage);
    if (typed && typed->GetCount() == count)
        typed->Fold(buffer, stride, first, last, f);
    else
        FoldSamples<S>(buffer + first * stride, stride, last - first + 1, f);
}

template <typename S>
void FoldTypedColumns(Storage storage, const uint8_t* buffer, int stride, int64_t count,
                      int64_t first, int64_t step, int64_t length, int n,
                      const Summaries* summaries, MinMaxFold<int32_t>* folds) {
    if (!buffer) return;
    const TypedSummaries<S>* typed = As<S>(summaries, storage);
    if (typed && typed->GetCount() != count) typed = nullptr;
    for (int k = 0; k < n; ++k) {
        const int64_t from = std::max<int64_t>(first + k * step, 0);
        const int64_t to = std::min<int64_t>(first + k * step + length - 1, count - 1);
        if (from > to) continue;
        if (typed)
            typed->Fold(buffer, stride, from, to, folds[k]);
        else
            FoldSamples<S>(buffer + from * stride, stride, to - from + 1, folds[k]);
    }
}

template <typename S> bool Extremes16(const uint8_t* p, int64_t n, int32_t& lo, int32_t& hi) {
    int32_t l = INT32_MAX, h = INT32_MIN;
    while (n > 0) {
        const int k = static_cast<int>(std::min<int64_t>(n, kSmallBlock));
        const Run<S> r = ScanRun<S>(p, 4, k);
        if ((r.words & kStateBits) == 0) {
            l = std::min<int32_t>(l, r.lo);
            h = std::max<int32_t>(h, r.hi);
        } else {
            for (int i = 0; i < k; ++i) {
                const uint8_t* q = p + 4 * i;
                if (WordAt(q) & kStateBits) continue;
                const int32_t v = ValueAt<S>(q);
                l = std::min(l, v);
                h = std::max(h, v);
            }
        }
        p += 4 * static_cast<int64_t>(k);
        n -= k;
    }
    if (h < l) return false;
    lo = l;
    hi = h;
    return true;
}

} // namespace

bool ValueExtremes16(Storage storage, const uint8_t* p, int64_t n, int32_t& lo, int32_t& hi) {
    if (!p || n <= 0) return false;
    if (storage == Storage::kInt16) return Extremes16<int16_t>(p, n, lo, hi);
    if (storage == Storage::kUInt16) return Extremes16<uint16_t>(p, n, lo, hi);
    return false;
}

SampleRole RoleOf(uint16_t statusWord) {
    return kRoles[statusWord >> 8];
}

Storage StorageOf(int32_t dataType) {
    switch (kqformat::ValueType(dataType)) {
    case kqformat::kTypeInt16:
        return Storage::kInt16;
    case kqformat::kTypeUInt16:
        return Storage::kUInt16;
    case kqformat::kTypeInt32:
        return Storage::kInt32;
    case kqformat::kTypeUInt32:
        return Storage::kUInt32;
    case kqformat::kTypeFloat:
        return Storage::kFloat;
    default:
        return Storage::kNone;
    }
}

Summaries::Summaries(Storage storage, int64_t count) : m_storage(storage), m_count(count) {}

bool Summaries::AnyAlarm(const uint8_t* buffer, int stride, int64_t first, int64_t last,
                         uint8_t mask) const {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, m_count - 1);
    if (first > last || !buffer || !mask) return false;
    auto scan = [&](int64_t from, int64_t to) {
        for (const uint8_t* p = buffer + from * stride; from < to; ++from, p += stride)
            if (WordAt(p) & mask) return true;
        return false;
    };
    const int64_t end = last + 1;
    int64_t i = std::min(end, (first + kSmallBlock - 1) / kSmallBlock * kSmallBlock);
    if (scan(first, i)) return true;
    while (i + kSmallBlock <= end) {
        const bool large = i % kLargeBlock == 0 && i + kLargeBlock <= end;
        const int size = large ? kLargeBlock : kSmallBlock;
        // A block whose OR misses the mask is skipped; one that has the bits
        // holds a sample that has some of them.
        if (m_alarms[large ? 1 : 0][i / size] & mask) return true;
        i += size;
    }
    return scan(i, end);
}

uint8_t Summaries::AlarmBits(const uint8_t* buffer, int stride, int64_t first, int64_t last) const {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, m_count - 1);
    if (first > last || !buffer) return 0;
    uint8_t bits = 0;
    auto scan = [&](int64_t from, int64_t to) {
        for (const uint8_t* p = buffer + from * stride; from < to; ++from, p += stride)
            bits |= static_cast<uint8_t>(WordAt(p));
    };
    const int64_t end = last + 1;
    int64_t i = std::min(end, (first + kSmallBlock - 1) / kSmallBlock * kSmallBlock);
    scan(first, i);
    while (i + kSmallBlock <= end) {
        const bool large = i % kLargeBlock == 0 && i + kLargeBlock <= end;
        const int size = large ? kLargeBlock : kSmallBlock;
        bits |= m_alarms[large ? 1 : 0][i / size];
        i += size;
    }
    scan(i, end);
    return bits;
}

std::shared_ptr<const Summaries> Build(Storage storage, const uint8_t* buffer, int stride,
                                       int64_t count) {
    if (!buffer || count <= 0) return nullptr;
    try {
        switch (storage) {
        case Storage::kInt16:
            return BuildTyped<int16_t>(storage, buffer, stride, count);
        case Storage::kUInt16:
            return BuildTyped<uint16_t>(storage, buffer, stride, count);
        case Storage::kInt32:
            return BuildTyped<int32_t>(storage, buffer, stride, count);
        case Storage::kUInt32:
            return BuildTyped<uint32_t>(storage, buffer, stride, count);
        case Storage::kFloat:
            return BuildTyped<float>(storage, buffer, stride, count);
        default:
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FoldInt(Storage storage, const uint8_t* buffer, int stride, int64_t count, int64_t first,
             int64_t last, const Summaries* summaries, MinMaxFold<int32_t>& fold) {
    switch (storage) {
    case Storage::kInt16:
        return FoldTyped<int16_t>(storage, buffer, stride, count, first, last, summaries, fold);
    case Storage::kUInt16:
        return FoldTyped<uint16_t>(storage, buffer, stride, count, first, last, summaries, fold);
    case Storage::kInt32:
        return FoldTyped<int32_t>(storage, buffer, stride, count, first, last, summaries, fold);
    default:
        return;
    }
}

void FoldIntColumns(Storage storage, const uint8_t* buffer, int stride, int64_t count,
                    int64_t first, int64_t step, int64_t length, int n, const Summaries* summaries,
                    MinMaxFold<int32_t>* folds) {
    switch (storage) {
    case Storage::kInt16:
        return FoldTypedColumns<int16_t>(storage, buffer, stride, count, first, step, length, n,
                                         summaries, folds);
    case Storage::kUInt16:
        return FoldTypedColumns<uint16_t>(storage, buffer, stride, count, first, step, length, n,
                                          summaries, folds);
    case Storage::kInt32:
        return FoldTypedColumns<int32_t>(storage, buffer, stride, count, first, step, length, n,
                                         summaries, folds);
    default:
        return;
    }
}

void FoldUInt32(const uint8_t* buffer, int stride, int64_t count, int64_t first, int64_t last,
                const Summaries* summaries, MinMaxFold<uint32_t>& fold) {
    FoldTyped<uint32_t>(Storage::kUInt32, buffer, stride, count, first, last, summaries, fold);
}

void FoldFloat(const uint8_t* buffer, int stride, int64_t count, int64_t first, int64_t last,
               const Summaries* summaries, MinMaxFold<float>& fold) {
    FoldTyped<float>(Storage::kFloat, buffer, stride, count, first, last, summaries, fold);
}

} // namespace chsummary
