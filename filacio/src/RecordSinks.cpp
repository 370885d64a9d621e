// Spreading scan records into the caller's arrays. Each field of a batch of
// records goes out as a packed run; large reads store past the cache. Where
// the machine has 512-bit registers, every array is written in whole 64-byte
// lines: a line streamed whole is never read in first, and leaves no
// write-combining buffer part-filled. The samples of a line a batch does not
// fill wait for the next batch's records (or the end of the walk).
#include "RecordSinks.h"

#include "ByteOrder.h"
#include "HeaderLayout.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Machines with 512-bit vectors and byte permutes spread a whole 64-byte
// output line per store; the code for them is chosen when the library runs.
#define FILACIO_WIDE 1
#define FILACIO_WIDE_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
// The compiler's own 512-bit helpers start from undefined registers, which
// it then reports as maybe uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

namespace filacio {

namespace {

// Outputs from this size on outgrow a core's share of the last-level cache.
constexpr long long kStreamBytes = 8LL << 20;
// Records are spread in slices small enough to stay in the first-level cache
// while every channel is taken from them.
constexpr LONG kSlice = 64;
// The wide path takes longer slices: each array then gets several whole
// lines in a row, which the memory writes in fewer, longer bursts (measured
// better than slices that stay in the first-level cache).
constexpr LONG kWideSlice = 256;
// Samples held back per channel between batches, at most a block of
// thirty-two 6-byte ones.
constexpr int kHeldBytes = 192;

// Copies one field of every record of a batch into a packed array.
template <int Size>
void Gather(BYTE* out, const BYTE* records, LONG count, LONG stride, int offset) {
    const BYTE* p = records + offset;
    for (LONG i = 0; i < count; ++i, p += stride, out += Size)
        std::memcpy(out, p, Size);
}

std::uintptr_t Phase(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) & 15;
}

// Records before the next 16-byte boundary of an array of Size-byte values.
template <int Size> LONG Lead(const void* out, LONG count) {
    return std::min<LONG>(count, static_cast<LONG>(((16 - Phase(out)) & 15) / Size));
}

#ifdef __SSE2__
// Gather of an 8- or 4-byte field with stores that bypass the cache: the
// records up to a 16-byte boundary of the array one by one, then 16 bytes at
// a time. False (nothing done) when the array is not aligned to its values.
template <int Size>
bool GatherStreamed(BYTE* out, const BYTE* records, LONG count, LONG stride, int offset) {
    static_assert(Size == 4 || Size == 8);
    if (reinterpret_cast<std::uintptr_t>(out) % Size) return false;
    constexpr LONG kPerStore = 16 / Size;
    LONG i = Lead<Size>(out, count);
    Gather<Size>(out, records, i, stride, offset);
    const BYTE* p = records + static_cast<std::size_t>(i) * stride + offset;
    for (; i + kPerStore <= count; i += kPerStore, p += kPerStore * stride) {
        __m128i v;
        if constexpr (Size == 8) {
            v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)));
        } else {
            int w[4];
            for (int j = 0; j < 4; ++j)
                std::memcpy(&w[j], p + j * stride, 4);
            v = _mm_setr_epi32(w[0], w[1], w[2], w[3]);
        }
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(i) * Size), v);
    }
    Gather<Size>(out + static_cast<std::size_t>(i) * Size,
                 records + static_cast<std::size_t>(i) * stride, count - i, stride, offset);
    return true;
}

// A 4-byte sample (two 16-bit words) copied, the bytes of each word
// reversed when the file's order differs from the host's.
template <bool Swap> inline void CopySample4(BYTE* out, const BYTE* in) {
    uint32_t v;
    std::memcpy(&v, in, 4);
    if constexpr (Swap) v = ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
    std::memcpy(out, &v, 4);
}

inline void CopySample4(BYTE* out, const BYTE* in, bool swap) {
    if (swap)
        CopySample4<true>(out, in);
    else
        CopySample4<false>(out, in);
}

// A 6-byte sample (a 16-bit status and a 32-bit value) read into the low
// six bytes of a register, its parts reversed when the file's order differs
// from the host's. Records that hold two bytes beyond the field are read with
// one 8-byte load.
template <bool Swap, bool Wide> inline uint64_t LoadSample6(const BYTE* in) {
    uint64_t v;
    if constexpr (Wide) {
        std::memcpy(&v, in, 8);
    } else {
        // Two loads of the field's own bytes: a 6-byte copy into a register
        // goes through memory and stalls the load that follows it.
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, in, 4);
        std::memcpy(&high, in + 4, 2);
        v = low | static_cast<uint64_t>(high) << 32;
    }
    if constexpr (Swap) {
        const uint64_t status = static_cast<uint16_t>((v << 8) | ((v >> 8) & 0xFF));
        const uint64_t value = __builtin_bswap32(static_cast<uint32_t>(v >> 16));
        return status | (value << 16);
    }
    return v & 0xFFFF'FFFF'FFFFull;
}

template <bool Swap, bool Wide> inline void CopySample6(BYTE* out, const BYTE* in) {
    const uint64_t v = LoadSample6<Swap, Wide>(in);
    std::memcpy(out, &v, 6);
}

template <bool Stream> inline void Store16(BYTE* at, __m128i v) {
    if constexpr (Stream)
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}

// Records lo to hi of N adjacent 4-byte channels (N is 1, 2 or 4): four
// records by N channels are loaded as four rows, transposed, and stored as N
// 16-byte runs, one per channel. Streamed stores need the runs 16-byte
// aligned at record lo.
template <int N, bool Stream, bool Swap>
void Transpose(BYTE* const out[], const BYTE* records, LONG stride, int offset, LONG lo, LONG hi) {
    static_assert(N == 1 || N == 2 || N == 4);
    const BYTE* p = records + static_cast<std::size_t>(lo) * stride + offset;
    auto load = [](const BYTE* at) {
        if constexpr (N == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if constexpr (N == 2) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
        int w;
        std::memcpy(&w, at, 4);
        return _mm_cvtsi32_si128(w);
    };
    auto store = [](BYTE* at, __m128i v) {
        if constexpr (Swap) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        Store16<Stream>(at, v);
    };
    LONG i = lo;
    for (; i + 4 <= hi; i += 4, p += 4 * stride) {
        const __m128i r0 = load(p), r1 = load(p + stride);
        const __m128i r2 = load(p + 2 * stride), r3 = load(p + 3 * stride);
        const __m128i a = _mm_unpacklo_epi32(r0, r1), b = _mm_unpacklo_epi32(r2, r3);
        store(out[0] + 4 * i, _mm_unpacklo_epi64(a, b));
        if constexpr (N >= 2) store(out[1] + 4 * i, _mm_unpackhi_epi64(a, b));
        if constexpr (N == 4) {
            const __m128i c = _mm_unpackhi_epi32(r0, r1), d = _mm_unpackhi_epi32(r2, r3);
            store(out[2] + 4 * i, _mm_unpacklo_epi64(c, d));
            store(out[3] + 4 * i, _mm_unpackhi_epi64(c, d));
        }
    }
    for (; i < hi; ++i, p += stride)
        for (int j = 0; j < N; ++j)
            CopySample4<Swap>(out[j] + 4 * i, p + 4 * j);
}

// Records lo to hi of one 6-byte channel: eight samples are packed into six
// 64-bit words in registers and stored as three 16-byte blocks. Records from
// `wideEnd` on are read without running past their field.
template <bool Swap>
void SpreadLong(BYTE* out, const BYTE* records, LONG stride, int offset, LONG lo, LONG hi,
                LONG wideEnd) {
    const BYTE* p = records + static_cast<std::size_t>(lo) * stride + offset;
    LONG i = lo;
    const LONG packedEnd = std::min(hi, wideEnd);
    for (; i + 8 <= packedEnd; i += 8, p += 8 * stride) {
        uint64_t v[8];
        for (int j = 0; j < 8; ++j)
            v[j] = LoadSample6<Swap, true>(p + j * stride);
        const uint64_t w0 = v[0] | (v[1] << 48), w1 = (v[1] >> 16) | (v[2] << 32),
                       w2 = (v[2] >> 32) | (v[3] << 16), w3 = v[4] | (v[5] << 48),
                       w4 = (v[5] >> 16) | (v[6] << 32), w5 = (v[6] >> 32) | (v[7] << 16);
        auto pair = [](uint64_t lo, uint64_t hi) {
            return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
        };
        BYTE* at = out + 6 * static_cast<std::size_t>(i);
        Store16<false>(at, pair(w0, w1));
        Store16<false>(at + 16, pair(w2, w3));
        Store16<false>(at + 32, pair(w4, w5));
    }
    for (; i < hi; ++i, p += stride) {
        if (i < wideEnd)
            CopySample6<Swap, true>(out + 6 * static_cast<std::size_t>(i), p);
        else
            CopySample6<Swap, false>(out + 6 * static_cast<std::size_t>(i), p);
    }
}

// The way a batch's channels are spread: runs of adjacent 4-byte channels
// transposed four, two or one at a time, each 6-byte channel on its own.
struct ChannelStep {
    int width;   // the 4-byte channels taken together, or 0 for a 6-byte one
    int offset;  // in the record
    LONG buffer; // the first channel's
    LONG lead;   // records stored one by one until streamed stores line up
    bool stream;
};

template <int N>
void Transpose(bool stream, bool swap, BYTE* const out[], const BYTE* records, LONG stride,
               int offset, LONG lo, LONG hi) {
    if (stream && swap)
        Transpose<N, true, true>(out, records, stride, offset, lo, hi);
    else if (stream)
        Transpose<N, true, false>(out, records, stride, offset, lo, hi);
    else if (swap)
        Transpose<N, false, true>(out, records, stride, offset, lo, hi);
    else
        Transpose<N, false, false>(out, records, stride, offset, lo, hi);
}

std::atomic<bool> g_vectorSpreading{true};
#endif

#ifdef FILACIO_WIDE
bool HasWide() {
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    return has;
}
std::atomic<bool> g_wideSpreading{HasWide()};

// Records before the first whole 64-byte line of an array of Size-byte
// values, or -1 when no record boundary of the array meets one.
int LineLead(const void* out, int size) {
    const int phase = static_cast<int>(reinterpret_cast<std::uintptr_t>(out) & 63);
    for (int lead = 0; lead < 64; ++lead)
        if ((phase + lead * size) % 64 == 0) return lead;
    return -1;
}

template <bool Stream> FILACIO_WIDE_TARGET inline void StoreLine(BYTE* at, __m512i v) {
    if constexpr (Stream)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(at), v);
    else
        _mm512_storeu_si512(at, v);
}

FILACIO_WIDE_TARGET inline __m128i Load16(const BYTE* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// 16 bytes of each of four records, one record per 128-bit lane.
FILACIO_WIDE_TARGET inline __m512i LoadLanes(const BYTE* p, LONG step) {
    __m512i v = _mm512_castsi128_si512(Load16(p));
    v = _mm512_inserti32x4(v, Load16(p + step), 1);
    v = _mm512_inserti32x4(v, Load16(p + 2 * static_cast<std::ptrdiff_t>(step)), 2);
    return _mm512_inserti32x4(v, Load16(p + 3 * static_cast<std::ptrdiff_t>(step)), 3);
}

template <bool Stream, bool Swap>
FILACIO_WIDE_TARGET inline void StoreSamples(BYTE* at, __m512i v) {
    if constexpr (Swap) v = _mm512_or_si512(_mm512_slli_epi16(v, 8), _mm512_srli_epi16(v, 8));
    StoreLine<Stream>(at, v);
}

// Sixteen records of N adjacent 4-byte channels (N is 1 to 4; 16 bytes are
// read from each record's first) stored as one 64-byte line per channel.
// Records 4k to 4k + 3 share lane k, so the transposes inside the lanes
// leave each channel's sixteen samples in record order.
template <int N, bool Stream, bool Swap>
FILACIO_WIDE_TARGET inline void TransposeLines(BYTE* const out[], const BYTE* p, LONG stride) {
    const LONG four = 4 * stride;
    const __m512i r0 = LoadLanes(p, four), r1 = LoadLanes(p + stride, four);
    const __m512i r2 = LoadLanes(p + 2 * stride, four), r3 = LoadLanes(p + 3 * stride, four);
    const __m512i a = _mm512_unpacklo_epi32(r0, r1), b = _mm512_unpacklo_epi32(r2, r3);
    constexpr auto store = StoreSamples<Stream, Swap>;
    store(out[0], _mm512_unpacklo_epi64(a, b));
    if constexpr (N >= 2) store(out[1], _mm512_unpackhi_epi64(a, b));
    if constexpr (N >= 3) {
        const __m512i c = _mm512_unpackhi_epi32(r0, r1), d = _mm512_unpackhi_epi32(r2, r3);
        store(out[2], _mm512_unpacklo_epi64(c, d));
        if constexpr (N == 4) store(out[3], _mm512_unpackhi_epi64(c, d));
    }
}

// The 8 bytes at p of eight records, one per 64-bit lane.
FILACIO_WIDE_TARGET inline __m128i LoadPair(const BYTE* q, LONG stride) {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q));
    return _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(q + stride)));
}

FILACIO_WIDE_TARGET inline __m512i LoadEight(const BYTE* p, LONG stride) {
    const std::ptrdiff_t two = 2 * static_cast<std::ptrdiff_t>(stride);
    __m512i v = _mm512_castsi128_si512(LoadPair(p, stride));
    v = _mm512_inserti32x4(v, LoadPair(p + two, stride), 1);
    v = _mm512_inserti32x4(v, LoadPair(p + 2 * two, stride), 2);
    return _mm512_inserti32x4(v, LoadPair(p + 3 * two, stride), 3);
}

// Indexes joining the 48 packed bytes of two registers into one line: from
// `skip` bytes into the first, then the second's from its start.
FILACIO_WIDE_TARGET inline __m512i JoinIndex(int skip) {
    alignas(64) uint8_t index[64];
    for (int k = 0; k < 64; ++k)
        index[k] = static_cast<uint8_t>(skip + k < 48 ? skip + k : 64 + (skip + k - 48));
    return _mm512_load_si512(index);
}

// Byte indexes that pack the 6-byte samples at the start of each 128-bit
// lane of two registers (four records each) into 48 bytes, the status and
// the value of each reversed when Swap.
template <bool Swap> FILACIO_WIDE_TARGET inline __m512i LanePackIndex() {
    alignas(64) uint8_t index[64] = {};
    static constexpr int kSwapped[6] = {1, 0, 5, 4, 3, 2};
    for (int j = 0; j < 8; ++j)
        for (int b = 0; b < 6; ++b)
            index[6 * j + b] = static_cast<uint8_t>((j < 4 ? 16 * j : 64 + 16 * (j - 4)) +
                                                    (Swap ? kSwapped[b] : b));
    return _mm512_load_si512(index);
}

// Thirty-two records of one 6-byte channel (16 bytes are read at each
// record's sample) stored as three 64-byte lines.
template <bool Stream> struct LongLines {
    __m512i pack, join0, join1, join2;
    FILACIO_WIDE_TARGET explicit LongLines(bool swap)
        : pack(swap ? LanePackIndex<true>() : LanePackIndex<false>()), join0(JoinIndex(0)),
          join1(JoinIndex(16)), join2(JoinIndex(32)) {}
    // Eight records from p packed into 48 bytes.
    FILACIO_WIDE_TARGET inline __m512i Eight(const BYTE* p, LONG stride) const {
        return _mm512_permutex2var_epi8(LoadLanes(p, stride), pack,
                                        LoadLanes(p + 4 * stride, stride));
    }
    FILACIO_WIDE_TARGET inline void operator()(BYTE* out, const BYTE* p, LONG stride) const {
        const LONG eight = 8 * stride;
        const __m512i g0 = Eight(p, stride), g1 = Eight(p + eight, stride);
        const __m512i g2 = Eight(p + 2 * eight, stride), g3 = Eight(p + 3 * eight, stride);
        StoreLine<Stream>(out, _mm512_permutex2var_epi8(g0, join0, g1));
        StoreLine<Stream>(out + 64, _mm512_permutex2var_epi8(g1, join1, g2));
        StoreLine<Stream>(out + 128, _mm512_permutex2var_epi8(g2, join2, g3));
    }
};

// One 8-byte field of eight records as one line; Swap reverses the bytes of
// each 8-byte value (Swap8) or of each 4-byte half (Swap4).
enum class Swap8Kind { None, Whole, Halves };

template <bool Stream, Swap8Kind Swap>
FILACIO_WIDE_TARGET void GatherLines(BYTE* out, const BYTE* records, LONG stride, int offset,
                                     LONG lo, LONG hi) {
    __m512i order = _mm512_setzero_si512();
    if constexpr (Swap != Swap8Kind::None) {
        alignas(64) uint8_t index[64];
        for (int k = 0; k < 64; ++k)
            index[k] = static_cast<uint8_t>(Swap == Swap8Kind::Whole ? (k & ~7) + 7 - (k & 7)
                                                                     : (k & ~3) + 3 - (k & 3));
        order = _mm512_load_si512(index);
    }
    const BYTE* p = records + static_cast<std::size_t>(lo) * stride + offset;
    for (LONG i = lo; i + 8 <= hi; i += 8, p += 8 * stride) {
        __m512i v = LoadEight(p, stride);
        if constexpr (Swap != Swap8Kind::None) v = _mm512_shuffle_epi8(v, order);
        StoreLine<Stream>(out + 8 * static_cast<std::size_t>(i), v);
    }
}
#endif

// One field of a batch into its array; streamed where asked and possible.
template <int Size>
void GatherField(BYTE* out, const BYTE* records, LONG count, LONG stride, int offset, bool stream) {
#ifdef __SSE2__
    if constexpr (Size == 4 || Size == 8)
        if (stream && GatherStreamed<Size>(out, records, count, stride, offset)) return;
#endif
    Gather<Size>(out, records, count, stride, offset);
}

void StoreFence() {
#ifdef __SSE2__
    _mm_sfence(); // streamed stores are visible before the read returns
#endif
}

} // namespace

bool StreamsOutput(long long bytes) {
    return bytes >= kStreamBytes;
}

// ---- Single channel -----------------------------------------------------------

ScanTake::ScanTake(LONG flags, LONGLONG* pcTimes, KQTime* kqTimes, BYTE* samples, int sampleSize,
                   int sampleOffset, bool swap)
    : m_flags(flags), m_pcTimes(pcTimes), m_kqTimes(kqTimes), m_samples(samples),
      m_sampleSize(sampleSize), m_sampleOffset(sampleOffset), m_swap(swap) {}

void ScanTake::expectRecords(long long count) {
    int perRecord = 0;
    if ((m_flags & kPCTimesFlag) && m_pcTimes) perRecord += 8;
    if ((m_flags & kKQTimesFlag) && m_kqTimes) perRecord += 8;
    if (m_samples) perRecord += m_sampleSize;
    m_stream = StreamsOutput(count * perRecord);
}

std::unique_ptr<RecordSink> ScanTake::from(LONG index) const {
    auto t = std::make_unique<ScanTake>(*this);
    t->skip(index);
    return t;
}

void ScanTake::skip(LONG count) {
    if ((m_flags & kPCTimesFlag) && m_pcTimes) m_pcTimes += count;
    if ((m_flags & kKQTimesFlag) && m_kqTimes) m_kqTimes += count;
    if (m_samples) m_samples += static_cast<std::size_t>(count) * m_sampleSize;
}

#ifdef FILACIO_WIDE
namespace {

// One 8-byte stamp field of a batch into its array in whole lines, its bytes
// put in host order on the way (Swap8 or SwapTime).
template <bool Stream, Swap8Kind Swap>
FILACIO_WIDE_TARGET void GatherStampLines(BYTE* out, const BYTE* records, LONG count, LONG stride,
                                          int offset, LONG lead) {
    auto one = [&](LONG i) {
        BYTE* at = out + 8 * static_cast<std::size_t>(i);
        std::memcpy(at, records + static_cast<std::size_t>(i) * stride + offset, 8);
        if constexpr (Swap == Swap8Kind::Whole) Swap8(at);
        if constexpr (Swap == Swap8Kind::Halves) SwapTime(at);
    };
    lead = std::min(lead, count);
    for (LONG i = 0; i < lead; ++i)
        one(i);
    const LONG whole = lead + (count - lead) / 8 * 8;
    GatherLines<Stream, Swap>(out, records, stride, offset, lead, whole);
    for (LONG i = whole; i < count; ++i)
        one(i);
}

template <Swap8Kind Swap>
void GatherStampWide(BYTE* out, const BYTE* records, LONG count, LONG stride, int offset,
                     bool stream) {
    const int lead = reinterpret_cast<std::uintptr_t>(out) % 8 ? -1 : LineLead(out, 8);
    if (stream && lead >= 0)
        GatherStampLines<true, Swap>(out, records, count, stride, offset, lead);
    else
        GatherStampLines<false, Swap>(out, records, count, stride, offset, 0);
}

// Both stamps of a batch (the PC time at 0, the unit time at 8) in one pass:
// eight records' 16 bytes in two registers, split into a line of each.
template <bool Stream, bool Swap>
FILACIO_WIDE_TARGET void GatherStampPairLines(BYTE* pcs, BYTE* kqs, const BYTE* records,
                                              LONG stride, LONG lo, LONG hi) {
    const __m512i pcIndex = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
    const __m512i kqIndex = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    alignas(64) uint8_t whole[64], halves[64];
    for (int k = 0; k < 64; ++k) {
        whole[k] = static_cast<uint8_t>((k & ~7) + 7 - (k & 7));
        halves[k] = static_cast<uint8_t>((k & ~3) + 3 - (k & 3));
    }
    const __m512i wholeOrder = _mm512_load_si512(whole), halvesOrder = _mm512_load_si512(halves);
    const BYTE* p = records + static_cast<std::size_t>(lo) * stride;
    for (LONG i = lo; i + 8 <= hi; i += 8, p += 8 * stride) {
        const __m512i a = LoadLanes(p, stride), b = LoadLanes(p + 4 * stride, stride);
        __m512i pc = _mm512_permutex2var_epi64(a, pcIndex, b);
        __m512i kq = _mm512_permutex2var_epi64(a, kqIndex, b);
        if constexpr (Swap) {
            pc = _mm512_shuffle_epi8(pc, wholeOrder);
            kq = _mm512_shuffle_epi8(kq, halvesOrder);
        }
        StoreLine<Stream>(pcs + 8 * static_cast<std::size_t>(i), pc);
        StoreLine<Stream>(kqs + 8 * static_cast<std::size_t>(i), kq);
    }
}

template <bool Swap>
void GatherStampPair(BYTE* pcs, BYTE* kqs, const BYTE* records, LONG count, LONG stride, LONG lead,
                     bool stream) {
    auto one = [&](LONG i) {
        const BYTE* p = records + static_cast<std::size_t>(i) * stride;
        BYTE* pc = pcs + 8 * static_cast<std::size_t>(i);
        BYTE* kq = kqs + 8 * static_cast<std::size_t>(i);
        std::memcpy(pc, p, 8);
        std::memcpy(kq, p + 8, 8);
        if constexpr (Swap) {
            Swap8(pc);
            SwapTime(kq);
        }
    };
    lead = std::min(lead, count);
    for (LONG i = 0; i < lead; ++i)
        one(i);
    const LONG whole = lead + (count - lead) / 8 * 8;
    if (stream)
        GatherStampPairLines<true, Swap>(pcs, kqs, records, stride, lead, whole);
    else
        GatherStampPairLines<false, Swap>(pcs, kqs, records, stride, lead, whole);
    for (LONG i = whole; i < count; ++i)
        one(i);
}

} // namespace
#endif

// One stamp field of a batch into its array in host order; `time` tells a
// unit time (two 4-byte halves) from a PC time (one 8-byte value).
void ScanTake::takeStamps(BYTE* out, const BYTE* records, LONG count, LONG stride, int offset,
                          bool time) {
#ifdef FILACIO_WIDE
    if (g_wideSpreading.load(std::memory_order_relaxed)) {
        if (!m_swap)
            GatherStampWide<Swap8Kind::None>(out, records, count, stride, offset, m_stream);
        else if (time)
            GatherStampWide<Swap8Kind::Halves>(out, records, count, stride, offset, m_stream);
        else
            GatherStampWide<Swap8Kind::Whole>(out, records, count, stride, offset, m_stream);
        return;
    }
#endif
    // Swapping works on the stored values in place, so those stay cached.
    GatherField<8>(out, records, count, stride, offset, m_stream && !m_swap);
    if (m_swap)
        for (LONG i = 0; i < count; ++i) {
            if (time)
                SwapTime(out + 8 * i);
            else
                Swap8(out + 8 * i);
        }
}

// Both stamps in one pass where both are asked for and, when streamed,
// their arrays meet line boundaries at the same record.
bool ScanTake::takeStampPair(const BYTE* records, LONG count, LONG stride) {
#ifdef FILACIO_WIDE
    if (!g_wideSpreading.load(std::memory_order_relaxed)) return false;
    if ((m_flags & (kPCTimesFlag | kKQTimesFlag)) != (kPCTimesFlag | kKQTimesFlag)) return false;
    if (!m_pcTimes || !m_kqTimes) return false;
    BYTE* pcs = reinterpret_cast<BYTE*>(m_pcTimes);
    BYTE* kqs = reinterpret_cast<BYTE*>(m_kqTimes);
    LONG lead = 0;
    if (m_stream) {
        if (reinterpret_cast<std::uintptr_t>(pcs) % 8 ||
            (reinterpret_cast<std::uintptr_t>(pcs) & 63) !=
                (reinterpret_cast<std::uintptr_t>(kqs) & 63))
            return false;
        lead = LineLead(pcs, 8);
    }
    if (m_swap)
        GatherStampPair<true>(pcs, kqs, records, count, stride, lead, m_stream);
    else
        GatherStampPair<false>(pcs, kqs, records, count, stride, lead, m_stream);
    m_pcTimes += count;
    m_kqTimes += count;
    return true;
#else
    (void)records;
    (void)count;
    (void)stride;
    return false;
#endif
}

void ScanTake::take(const BYTE* records, LONG count, LONG stride) {
    const bool stream = m_stream && !m_swap;
    if (!takeStampPair(records, count, stride)) {
        int offset = 0;
        if (m_flags & kPCTimesFlag) {
            if (m_pcTimes) {
                takeStamps(reinterpret_cast<BYTE*>(m_pcTimes), records, count, stride, 0, false);
                m_pcTimes += count;
            }
            offset = 8;
        }
        if ((m_flags & kKQTimesFlag) && m_kqTimes) {
            takeStamps(reinterpret_cast<BYTE*>(m_kqTimes), records, count, stride, offset, true);
            m_kqTimes += count;
        }
    }
    if (m_samples) {
        if (m_sampleSize == 4)
            GatherField<4>(m_samples, records, count, stride, m_sampleOffset, stream);
        else
            Gather<6>(m_samples, records, count, stride, m_sampleOffset);
        if (m_swap)
            for (LONG i = 0; i < count; ++i)
                SwapSample(m_samples + i * m_sampleSize, m_sampleSize);
        m_samples += static_cast<std::size_t>(count) * m_sampleSize;
    }
    if (m_stream) StoreFence();
}

// ---- Adjacent channels ------------------------------------------------------------

ChannelsTake::ChannelsTake(KQDllChReadBuffer* buffers, LONG channels, int firstOffset, bool swap)
    : m_buffers(buffers), m_channels(channels), m_firstOffset(firstOffset), m_swap(swap) {}

void ChannelsTake::expectRecords(long long count) {
    long long perRecord = 0;
    for (LONG k = 0; k < m_channels; ++k)
        if (m_buffers[k].next) perRecord += SampleBytes(m_buffers[k]);
    m_stream = StreamsOutput(count * perRecord);
}

ChannelsTake::~ChannelsTake() {
    finish();
}

std::unique_ptr<RecordSink> ChannelsTake::from(LONG index) const {
    auto t = std::make_unique<ChannelsTake>(m_buffers, m_channels, m_firstOffset, m_swap);
    t->m_stream = m_stream;
    t->m_own.assign(m_buffers, m_buffers + m_channels);
    t->m_buffers = t->m_own.data();
    // Held samples come before the new sink's first.
    if (!m_heldCount.empty())
        for (LONG k = 0; k < m_channels; ++k)
            if (t->m_own[k].next)
                t->m_own[k].next =
                    static_cast<BYTE*>(t->m_own[k].next) +
                    static_cast<std::size_t>(m_heldCount[k]) * SampleBytes(m_buffers[k]);
    t->skip(index);
    return t;
}

void ChannelsTake::finish() {
    if (m_heldCount.empty()) return;
    const BYTE* held =
        m_held.data() + (64 - reinterpret_cast<std::uintptr_t>(m_held.data()) % 64) % 64;
    for (LONG k = 0; k < m_channels; ++k) {
        if (m_heldCount[k] == 0 || !m_buffers[k].next) continue;
        const std::size_t bytes =
            static_cast<std::size_t>(m_heldCount[k]) * SampleBytes(m_buffers[k]);
        std::memcpy(m_buffers[k].next, held + static_cast<std::size_t>(k) * kHeldBytes, bytes);
        m_buffers[k].next = static_cast<BYTE*>(m_buffers[k].next) + bytes;
        m_heldCount[k] = 0;
    }
}

void ChannelsTake::skip(LONG count) {
    finish();
    for (LONG k = 0; k < m_channels; ++k)
        if (m_buffers[k].next)
            m_buffers[k].next = static_cast<BYTE*>(m_buffers[k].next) +
                                static_cast<std::size_t>(count) * SampleBytes(m_buffers[k]);
}

bool UseVectorSpreading(bool on) {
#ifdef __SSE2__
    g_vectorSpreading = on;
    return on;
#else
    (void)on;
    return false;
#endif
}

// Fast path for samples of the common sizes: runs of adjacent 4-byte
// channels are transposed four records at a time, 6-byte channels packed
// eight records at a time, with the byte order fixed in registers.
bool ChannelsTake::takeGrouped(const BYTE* records, LONG count, LONG stride) {
#ifdef __SSE2__
    if (!g_vectorSpreading.load(std::memory_order_relaxed)) return false;
    if (m_channels > kMaxScanBytes / 4) return false;
    ChannelStep steps[kMaxScanBytes / 4];
    LONG stepCount = 0;
    int offset = m_firstOffset;
    for (LONG k = 0; k < m_channels;) {
        const int size = SampleBytes(m_buffers[k]);
        if (!m_buffers[k].next) {
            offset += size;
            ++k;
            continue;
        }
        if (size == 6) {
            steps[stepCount++] = {0, offset, k, 0, false};
            offset += 6;
            ++k;
            continue;
        }
        int run = 1;
        while (run < 4 && k + run < m_channels && m_buffers[k + run].sampleSize == 4 &&
               m_buffers[k + run].next)
            ++run;
        const int width = run == 3 ? 2 : run;
        steps[stepCount++] = {width, offset, k, 0, false};
        offset += 4 * width;
        k += width;
    }
    // Streamed stores need a run of four's arrays at one 16-byte phase; the
    // run's first records up to that boundary go one by one. Narrower steps
    // store plainly: streamed, they measured slower.
    for (LONG s = 0; s < stepCount && m_stream; ++s) {
        ChannelStep& step = steps[s];
        if (step.width != 4) continue;
        const KQDllChReadBuffer* b = m_buffers + step.buffer;
        bool stream = true;
        for (int j = 0; j < step.width; ++j)
            stream = stream && reinterpret_cast<std::uintptr_t>(b[j].next) % 4 == 0 &&
                     Phase(b[j].next) == Phase(b[0].next);
        if (!stream) continue;
        step.stream = true;
        step.lead = Lead<4>(b[0].next, count);
        for (LONG i = 0; i < step.lead; ++i)
            for (int j = 0; j < step.width; ++j)
                CopySample4(static_cast<BYTE*>(b[j].next) + 4 * i,
                            records + static_cast<std::size_t>(i) * stride + step.offset + 4 * j,
                            m_swap);
    }
    bool anyStreamed = false;
    for (LONG s = 0; s < stepCount; ++s)
        anyStreamed = anyStreamed || steps[s].stream;
    for (LONG i0 = 0; i0 < count; i0 += kSlice) {
        for (LONG s = 0; s < stepCount; ++s) {
            const ChannelStep& step = steps[s];
            const LONG lo = i0 + step.lead;
            if (lo >= count) continue;
            const LONG hi = std::min(lo + kSlice, count);
            KQDllChReadBuffer* b = m_buffers + step.buffer;
            if (step.width == 0) {
                // An 8-byte load may run into the next record, never past
                // the batch's last.
                const LONG wideEnd = step.offset + 8 <= stride ? count : count - 1;
                if (m_swap)
                    SpreadLong<true>(static_cast<BYTE*>(b->next), records, stride, step.offset, lo,
                                     hi, wideEnd);
                else
                    SpreadLong<false>(static_cast<BYTE*>(b->next), records, stride, step.offset, lo,
                                      hi, wideEnd);
                continue;
            }
            BYTE* const out[4] = {
                static_cast<BYTE*>(b[0].next),
                step.width > 1 ? static_cast<BYTE*>(b[1].next) : nullptr,
                step.width > 2 ? static_cast<BYTE*>(b[2].next) : nullptr,
                step.width > 3 ? static_cast<BYTE*>(b[3].next) : nullptr,
            };
            if (step.width == 4)
                Transpose<4>(step.stream, m_swap, out, records, stride, step.offset, lo, hi);
            else if (step.width == 2)
                Transpose<2>(false, m_swap, out, records, stride, step.offset, lo, hi);
            else
                Transpose<1>(false, m_swap, out, records, stride, step.offset, lo, hi);
        }
    }
    for (LONG k = 0; k < m_channels; ++k)
        if (m_buffers[k].next)
            m_buffers[k].next = static_cast<BYTE*>(m_buffers[k].next) +
                                static_cast<std::size_t>(count) * SampleBytes(m_buffers[k]);
    if (anyStreamed) StoreFence();
    return true;
#else
    return false;
#endif
}

#ifdef FILACIO_WIDE
namespace {

// How the wide path spreads one step of a batch: runs of one to four
// adjacent 4-byte channels sixteen records at a time, a 6-byte channel
// thirty-two at a time, each a whole 64-byte line per channel. Records
// before the arrays' first line boundary go one by one, so that streamed
// lines start on it.
struct WideStep {
    int width;   // the 4-byte channels taken together, or 0 for a 6-byte one
    int offset;  // in the record
    LONG buffer; // the first channel's
    LONG lead;
    bool stream;
    LONG wideEnd; // records from here on are read without running past the batch
    // Filled when the batch is spread:
    BYTE* out[4];  // record i of the batch goes to out[j] + i * sample size
    BYTE* hold[4]; // each channel's held samples
    LONG held;     // samples held back per channel, before and after the batch
    LONG start;    // the first record taken in whole blocks
};

// Record i's samples of one step to place `at` of its arrays.
template <bool Swap>
void CopyOne(const WideStep& step, BYTE* const out[], const BYTE* records, LONG stride, LONG i,
             LONG at) {
    const BYTE* p = records + static_cast<std::size_t>(i) * stride + step.offset;
    if (step.width == 0) {
        CopySample6<Swap, false>(out[0] + 6 * static_cast<std::size_t>(at), p);
        return;
    }
    for (int j = 0; j < step.width; ++j)
        CopySample4<Swap>(out[j] + 4 * static_cast<std::size_t>(at), p + 4 * j);
}

// A held block of a step (sixteen 4-byte samples or thirty-two 6-byte ones
// per channel) streamed out as whole lines to `out`.
FILACIO_WIDE_TARGET void StreamHeld(const WideStep& step, BYTE* const out[], BYTE* const held[]) {
    const int n = step.width == 0 ? 1 : step.width;
    const int bytes = step.width == 0 ? 192 : 64;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < bytes; k += 64)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out[j] + k),
                                _mm512_loadu_si512(held[j] + k));
}

// Whole blocks of sixteen records of a run of N 4-byte channels from record
// i on, up to `end`; answers where they stopped.
template <int N, bool Stream, bool Swap>
FILACIO_WIDE_TARGET LONG TransposeBlocks(BYTE* const out[], const BYTE* records, LONG stride,
                                         int offset, LONG i, LONG end) {
    const BYTE* p = records + static_cast<std::size_t>(i) * stride + offset;
    BYTE* o[N];
    for (int j = 0; j < N; ++j)
        o[j] = out[j] + 4 * static_cast<std::size_t>(i);
    for (; i + 16 <= end; i += 16, p += 16 * stride) {
        TransposeLines<N, Stream, Swap>(o, p, stride);
        for (int j = 0; j < N; ++j)
            o[j] += 64;
    }
    return i;
}

// Records lo to hi of one step in whole blocks of lines; answers where the
// blocks stopped.
template <bool Stream, bool Swap>
FILACIO_WIDE_TARGET LONG SpreadWide(const WideStep& step, const LongLines<Stream>& longs,
                                    BYTE* const out[], const BYTE* records, LONG stride, LONG lo,
                                    LONG hi) {
    const LONG end = std::min(hi, step.wideEnd);
    LONG i = lo;
    switch (step.width) {
    case 0: {
        const BYTE* p = records + static_cast<std::size_t>(i) * stride + step.offset;
        for (; i + 32 <= end; i += 32, p += 32 * stride)
            longs(out[0] + 6 * static_cast<std::size_t>(i), p, stride);
        return i;
    }
    case 1:
        return TransposeBlocks<1, Stream, Swap>(out, records, stride, step.offset, i, end);
    case 2:
        return TransposeBlocks<2, Stream, Swap>(out, records, stride, step.offset, i, end);
    case 3:
        return TransposeBlocks<3, Stream, Swap>(out, records, stride, step.offset, i, end);
    default:
        return TransposeBlocks<4, Stream, Swap>(out, records, stride, step.offset, i, end);
    }
}

// Spreads a batch over the steps. A streamed step writes only whole lines:
// the samples of a last block the batch does not fill are held back and go
// out with the next batch's first records, or by ChannelsTake::finish.
template <bool Swap>
void SpreadSteps(WideStep* steps, LONG stepCount, KQDllChReadBuffer* buffers, BYTE* held,
                 const BYTE* records, LONG count, LONG stride, LONG slice) {
    const LongLines<true> streamed(Swap);
    const LongLines<false> plain(Swap);
    for (LONG s = 0; s < stepCount; ++s) {
        WideStep& step = steps[s];
        const int size = step.width == 0 ? 6 : 4;
        const int n = step.width == 0 ? 1 : step.width;
        const LONG block = step.width == 0 ? 32 : 16;
        BYTE* line[4] = {};
        for (int j = 0; j < n; ++j) {
            line[j] = static_cast<BYTE*>(buffers[step.buffer + j].next);
            step.out[j] = line[j] + static_cast<std::size_t>(step.held) * size;
            // Only streamed steps hold samples back, and only they have room.
            step.hold[j] =
                held ? held + static_cast<std::size_t>(step.buffer + j) * kHeldBytes : nullptr;
        }
        if (step.held == 0) {
            step.start = std::min(step.lead, count);
            for (LONG i = 0; i < step.start; ++i)
                CopyOne<Swap>(step, step.out, records, stride, i, i);
            continue;
        }
        // The held block completed with this batch's first records.
        step.start = std::min(block - step.held, count);
        for (LONG i = 0; i < step.start; ++i)
            CopyOne<Swap>(step, step.hold, records, stride, i, step.held + i);
        step.held += step.start;
        if (step.held == block) {
            StreamHeld(step, line, step.hold);
            step.held = 0;
        }
    }
    for (LONG i0 = 0; i0 < count; i0 += slice) {
        for (LONG s = 0; s < stepCount; ++s) {
            WideStep& step = steps[s];
            const LONG lo = i0 + step.start;
            if (lo >= count) continue;
            const LONG hi = std::min(lo + slice, count);
            const LONG stop =
                step.stream
                    ? SpreadWide<true, Swap>(step, streamed, step.out, records, stride, lo, hi)
                    : SpreadWide<false, Swap>(step, plain, step.out, records, stride, lo, hi);
            if (!step.stream || hi < count) {
                for (LONG i = stop; i < hi; ++i)
                    CopyOne<Swap>(step, step.out, records, stride, i, i);
                continue;
            }
            // The batch's last records, which may be more than a block
            // where the last few cannot be read 16 bytes at a time: whole
            // blocks gathered one by one and streamed, the rest held back.
            const LONG block = step.width == 0 ? 32 : 16;
            const int size = step.width == 0 ? 6 : 4;
            LONG at = stop;
            for (;;) {
                const LONG n = std::min(hi - at, block);
                for (LONG i = 0; i < n; ++i)
                    CopyOne<Swap>(step, step.hold, records, stride, at + i, i);
                step.held = n;
                if (n < block) break;
                BYTE* line[4] = {};
                for (int j = 0; j < (step.width == 0 ? 1 : step.width); ++j)
                    line[j] = step.out[j] + static_cast<std::size_t>(at) * size;
                StreamHeld(step, line, step.hold);
                step.held = 0;
                at += block;
            }
        }
    }
}

} // namespace

// The wide path: every step stored in whole lines, streamed past the cache
// when the read is large and the step's arrays meet line boundaries at the
// same record.
bool ChannelsTake::takeWide(const BYTE* records, LONG count, LONG stride) {
    if (!g_vectorSpreading.load(std::memory_order_relaxed) ||
        !g_wideSpreading.load(std::memory_order_relaxed))
        return false;
    if (m_channels > kMaxScanBytes / 4) return false;
    WideStep steps[kMaxScanBytes / 4];
    LONG stepCount = 0;
    int offset = m_firstOffset;
    bool anyStreamed = false;
    for (LONG k = 0; k < m_channels;) {
        const int size = SampleBytes(m_buffers[k]);
        if (!m_buffers[k].next) {
            offset += size;
            ++k;
            continue;
        }
        int width = 0;
        if (size == 4) {
            width = 1;
            while (width < 4 && k + width < m_channels && m_buffers[k + width].sampleSize == 4 &&
                   m_buffers[k + width].next)
                ++width;
        }
        WideStep step{};
        step.width = width;
        step.offset = offset;
        step.buffer = k;
        step.held = m_heldCount.empty() ? 0 : m_heldCount[k];
        // 16 bytes are read at each record's first sample of the step: the
        // batch's last records only as far as that stays inside it.
        const long long room = static_cast<long long>(count) * stride - offset - 16;
        step.wideEnd =
            room < 0 ? 0 : static_cast<LONG>(std::min<long long>(count, room / stride + 1));
        const int lead = LineLead(m_buffers[k].next, size);
        bool stream =
            m_stream && lead >= 0 &&
            reinterpret_cast<std::uintptr_t>(m_buffers[k].next) % (size == 4 ? 4 : 2) == 0;
        for (int j = 1; j < width; ++j)
            stream = stream && Phase(m_buffers[k + j].next) == Phase(m_buffers[k].next) &&
                     (reinterpret_cast<std::uintptr_t>(m_buffers[k + j].next) & 63) ==
                         (reinterpret_cast<std::uintptr_t>(m_buffers[k].next) & 63);
        if (stream || step.held > 0) {
            step.stream = true;
            step.lead = lead;
            anyStreamed = true;
        }
        steps[stepCount++] = step;
        offset += width == 0 ? 6 : 4 * width;
        k += width == 0 ? 1 : width;
    }
    if (anyStreamed && m_held.empty()) {
        m_held.resize(static_cast<std::size_t>(m_channels) * kHeldBytes + 64);
        m_heldCount.assign(m_channels, 0);
    }
    BYTE* held =
        m_held.empty()
            ? nullptr
            : m_held.data() + (64 - reinterpret_cast<std::uintptr_t>(m_held.data()) % 64) % 64;
    if (m_swap)
        SpreadSteps<true>(steps, stepCount, m_buffers, held, records, count, stride, kWideSlice);
    else
        SpreadSteps<false>(steps, stepCount, m_buffers, held, records, count, stride, kWideSlice);
    // Each array moves on past what reached it; held samples stay behind.
    for (LONG s = 0; s < stepCount; ++s) {
        const WideStep& step = steps[s];
        const int size = step.width == 0 ? 6 : 4;
        for (int j = 0; j < (step.width == 0 ? 1 : step.width); ++j) {
            KQDllChReadBuffer& b = m_buffers[step.buffer + j];
            const LONG before = m_heldCount.empty() ? 0 : m_heldCount[step.buffer + j];
            b.next = static_cast<BYTE*>(b.next) +
                     static_cast<std::size_t>(before + count - step.held) * size;
            if (!m_heldCount.empty()) m_heldCount[step.buffer + j] = step.held;
        }
    }
    if (anyStreamed) StoreFence();
    return true;
}
#else
bool ChannelsTake::takeWide(const BYTE*, LONG, LONG) {
    return false;
}
#endif

bool UseWideSpreading(bool on) {
#ifdef FILACIO_WIDE
    g_wideSpreading = on && HasWide();
    return g_wideSpreading;
#else
    (void)on;
    return false;
#endif
}

void ChannelsTake::take(const BYTE* records, LONG count, LONG stride) {
    if (takeWide(records, count, stride)) return;
    if (takeGrouped(records, count, stride)) return;
    for (LONG i0 = 0; i0 < count; i0 += kSlice) {
        const LONG n = std::min(kSlice, count - i0);
        const BYTE* slice = records + static_cast<std::size_t>(i0) * stride;
        int offset = m_firstOffset;
        for (LONG k = 0; k < m_channels; ++k) {
            KQDllChReadBuffer& b = m_buffers[k];
            const int size = SampleBytes(b);
            if (b.next) {
                BYTE* out = static_cast<BYTE*>(b.next);
                if (size == 4)
                    Gather<4>(out, slice, n, stride, offset);
                else
                    Gather<6>(out, slice, n, stride, offset);
                if (m_swap)
                    for (LONG i = 0; i < n; ++i)
                        SwapSample(out + i * size, size);
                b.next = out + static_cast<std::size_t>(n) * size;
            }
            offset += size;
        }
    }
}

// ---- Stamps and channels -------------------------------------------------------------

StampedChannelsTake::StampedChannelsTake(LONG flags, LONGLONG* pcTimes, KQTime* kqTimes,
                                         KQDllChReadBuffer* buffers, LONG channels, int firstOffset,
                                         bool swap) {
    if (((flags & kPCTimesFlag) && pcTimes) || ((flags & kKQTimesFlag) && kqTimes))
        m_stamps = std::make_unique<ScanTake>(flags, pcTimes, kqTimes, nullptr, 0, 0, swap);
    if (channels > 0 && buffers)
        m_channels = std::make_unique<ChannelsTake>(buffers, channels, firstOffset, swap);
}

StampedChannelsTake::StampedChannelsTake(std::unique_ptr<RecordSink> stamps,
                                         std::unique_ptr<RecordSink> channels)
    : m_stamps(std::move(stamps)), m_channels(std::move(channels)) {}

void StampedChannelsTake::expectRecords(long long count) {
    if (m_stamps) static_cast<ScanTake&>(*m_stamps).expectRecords(count);
    if (m_channels) static_cast<ChannelsTake&>(*m_channels).expectRecords(count);
}

void StampedChannelsTake::take(const BYTE* records, LONG count, LONG stride) {
    // The whole batch at once: each take stores whole lines from its
    // arrays' line boundaries on, and every new start costs a line or two
    // stored piecemeal per array.
    if (m_stamps) m_stamps->take(records, count, stride);
    if (m_channels) m_channels->take(records, count, stride);
}

std::unique_ptr<RecordSink> StampedChannelsTake::from(LONG index) const {
    return std::unique_ptr<RecordSink>(
        new StampedChannelsTake(m_stamps ? m_stamps->from(index) : nullptr,
                                m_channels ? m_channels->from(index) : nullptr));
}

void StampedChannelsTake::finish() {
    if (m_stamps) m_stamps->finish();
    if (m_channels) m_channels->finish();
}

void StampedChannelsTake::skip(LONG count) {
    if (m_stamps) m_stamps->skip(count);
    if (m_channels) m_channels->skip(count);
}

} // namespace filacio
