#include "SyncChannelData.h"

#include "ChannelDataManager.h"
#include "SPDocument.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KQ_RESAMPLE_AVX2 1
#endif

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

#ifdef KQ_RESAMPLE_AVX2
std::atomic<bool> g_vectorAllowed{true};

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512dq");
    return has;
}

bool HasAvx512Bytes() {
    static const bool has =
        HasAvx512() && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return has;
}

// Byte picks for the eight-lane loop of 6-byte samples: the 6-byte samples
// s .. s + 7 of a run spread to 4-byte lanes (statuses in the low half,
// values in the high half), and those halves packed back into eight 6-byte
// samples.
struct BytePicks {
    alignas(64) uint8_t spread[2][64];
    alignas(64) uint8_t pack[64];
};
constexpr BytePicks MakeBytePicks() {
    BytePicks p{};
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 8; ++j) {
            const int at = 6 * (j + s);
            p.spread[s][4 * j] = static_cast<uint8_t>(at);
            p.spread[s][4 * j + 1] = static_cast<uint8_t>(at + 1);
            for (int c = 0; c < 4; ++c)
                p.spread[s][32 + 4 * j + c] = static_cast<uint8_t>(at + 2 + c);
        }
    for (int j = 0; j < 8; ++j) {
        p.pack[6 * j] = static_cast<uint8_t>(4 * j);
        p.pack[6 * j + 1] = static_cast<uint8_t>(4 * j + 1);
        for (int c = 0; c < 4; ++c)
            p.pack[6 * j + 2 + c] = static_cast<uint8_t>(32 + 4 * j + c);
    }
    return p;
}
constexpr BytePicks kBytePicks = MakeBytePicks();
// The spread keeps the two status bytes of each lane and clears the other two.
constexpr __mmask64 kSpreadKeep = 0xFFFFFFFF33333333ULL;

// The compiler's own 512-bit conversion helpers start from undefined
// registers, which it then reports as maybe uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// A product kept rounded on its own: where fused multiply-add is at hand
// the compiler would join it to the sum that follows, which rounds once
// instead of twice and so differs from the plain loop.
__attribute__((target("avx2,avx512f"))) inline __m512d Rounded(__m512d v) {
    asm("" : "+v"(v));
    return v;
}

// Where eight neighbouring outputs i .. i + 7 fall in a window that starts
// at source sample w0: for each, the source sample on its left (k, counted
// from the window's start), its distance past that sample (q) and whether
// the right-hand neighbour is the nearer; `run` when they are k0 .. k0 + 7.
// The same arithmetic as the four-lane loop.
struct EightPlaces {
    __m512d q;
    __m256i k;
    __mmask8 right;
    int k0;
    bool run;
};

class EightPlacer {
public:
    // Fails (`usable` false) for a window too large for 32-bit lanes.
    __attribute__((target("avx2,avx512f,avx512vl,avx512dq"))) EightPlacer(
        const ResampleGrid& grid, long long w0, long long w1) {
        const long long lo = std::max<long long>(w0, 0);
        const long long hi = std::min<long long>(w1, grid.columnLength) - 1;
        usable = !(hi <= lo || hi - w0 > (1LL << 27) || hi > (1LL << 30));
        vf = _mm512_set1_pd(grid.f), vg = _mm512_set1_pd(grid.g), vh = _mm512_set1_pd(grid.h);
        vHalf = _mm512_set1_pd(grid.h / 2);
        vlo = _mm512_set1_pd(static_cast<double>(lo));
        vhi = _mm512_set1_pd(static_cast<double>(hi));
        lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        vw0 = _mm256_set1_epi32(static_cast<int>(w0));
    }
    // False when an output falls outside the window's interior (or its
    // timing is damaged: NaN fails both tests), for the plain way.
    __attribute__((target("avx2,avx512f,avx512vl,avx512dq"))) bool Place(LONG i,
                                                                        EightPlaces& p) const {
        const __m512d t = Rounded(
            _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_add_epi32(_mm256_set1_epi32(i), lanes)), vf));
        const __m512d x = _mm512_div_pd(_mm512_sub_pd(t, vg), vh);
        const __mmask8 inside =
            _mm512_cmp_pd_mask(x, vlo, _CMP_GE_OQ) & _mm512_cmp_pd_mask(x, vhi, _CMP_LT_OQ);
        if (inside != 0xFF) return false;
        const __m256i m = _mm512_cvttpd_epi32(x);
        p.q = _mm512_sub_pd(t,
                            _mm512_add_pd(vg, Rounded(_mm512_mul_pd(_mm512_cvtepi32_pd(m), vh))));
        p.right = _mm512_cmp_pd_mask(p.q, vHalf, _CMP_GE_OQ);
        p.k = _mm256_sub_epi32(m, vw0);
        p.k0 = _mm256_cvtsi256_si32(p.k);
        p.run = _mm256_cmpeq_epi32_mask(p.k, _mm256_add_epi32(_mm256_set1_epi32(p.k0), lanes)) ==
                0xFF;
        return true;
    }

    bool usable;
    __m512d vh;

private:
    __m512d vf, vg, vHalf, vlo, vhi;
    __m256i lanes, vw0;
};

// Eight outputs at a time of 16-bit channels stored and written as 4-byte
// samples, the common case: the same arithmetic and lane choices as the
// four-lane loop, in 512-bit registers with mask registers for the choices.
template <Kind kind>
__attribute__((target("avx2,avx512f,avx512vl,avx512dq"))) LONG
ResampleShortInterior8(const ResampleGrid& grid, const BYTE* window, long long w0, long long w1,
                       LONG i, LONG stop, LONG begin, BYTE* out, bool nearestOnly,
                       uint16_t& lastStatusByte) {
    static_assert(kind == Kind::Int16 || kind == Kind::UInt16);
    const EightPlacer placer(grid, w0, w1);
    if (!placer.usable) return i;
    const __m512d vh = placer.vh;
    const __m256i low16 = _mm256_set1_epi32(0xFFFF), flagBits = _mm256_set1_epi32(0x8700);
    const __m512d half = _mm512_set1_pd(0.5);
    for (; i + 8 <= stop; i += 8) {
        EightPlaces place;
        if (!placer.Place(i, place)) break;
        const __m512d q = place.q;
        const __mmask8 right = place.right; // b is nearer
        const __m256i k = place.k;
        // Outputs on neighbouring source samples read them with plain loads.
        const bool run = place.run;
        const BYTE* at = window + static_cast<std::ptrdiff_t>(place.k0) * 4;
        const __m256i wa = run ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
                               : _mm256_i32gather_epi32(reinterpret_cast<const int*>(window), k, 4);
        const __m256i wb =
            run ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4))
                : _mm256_i32gather_epi32(reinterpret_cast<const int*>(window + 4), k, 4);
        const __m256i sa = _mm256_and_si256(wa, low16), sb = _mm256_and_si256(wb, low16);
        const __m256i ra = _mm256_srai_epi32(wa, 16), rb = _mm256_srai_epi32(wb, 16);
        const __mmask8 flagged = nearestOnly
                                     ? __mmask8(0xFF)
                                     : _mm256_test_epi32_mask(_mm256_or_si256(sa, sb), flagBits);
        const __m256i status = _mm256_mask_blend_epi32(right, sa, sb);
        const __m256i nearer = _mm256_mask_blend_epi32(right, ra, rb);
        __m256i value = nearer;
        if (flagged != 0xFF) {
            __m256i a = ra, b = rb;
            if constexpr (kind == Kind::UInt16) {
                a = _mm256_and_si256(ra, low16);
                b = _mm256_and_si256(rb, low16);
            }
            const __m512d v = _mm512_add_pd(
                _mm512_cvtepi32_pd(a),
                _mm512_div_pd(Rounded(_mm512_mul_pd(q, _mm512_cvtepi32_pd(_mm256_sub_epi32(b, a)))),
                              vh));
            const __mmask8 negative = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_LT_OQ);
            const __m512d rounded =
                _mm512_mask_blend_pd(negative, _mm512_add_pd(v, half), _mm512_sub_pd(v, half));
            const __m256i r = _mm512_cvttpd_epi32(rounded);
            const __m256i mixed = _mm256_srai_epi32(_mm256_slli_epi32(r, 16), 16);
            value = _mm256_mask_blend_epi32(flagged, mixed, nearer);
        }
        lastStatusByte = static_cast<uint16_t>(_mm256_extract_epi32(sb, 7) & 0xFF);
        const __m256i word = _mm256_or_si256(status, _mm256_slli_epi32(value, 16));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + static_cast<std::size_t>(i - begin) * 4), word);
    }
    return i;
}

// Eight outputs at a time of 32-bit channels (integers and floats) stored
// and written as 6-byte samples: the lane choices of the four-lane loop; a
// run of neighbouring source samples is read with one load and spread to
// lanes by a byte permutation, and the outputs packed the same way.
// Integers interpolate in double precision: a lane whose value lies too
// near a half for that precision to tell which way the plain loop's
// extended precision rounds is done the plain way.
template <Kind kind>
__attribute__((target("avx2,avx512f,avx512vl,avx512dq,avx512bw,avx512vbmi"))) LONG
ResampleLongInterior8(const ResampleGrid& grid, const BYTE* window, long long w0, long long w1,
                      LONG i, LONG stop, LONG begin, BYTE* out, bool nearestOnly,
                      uint16_t& lastStatusByte) {
    static_assert(kind == Kind::Int32 || kind == Kind::UInt32 || kind == Kind::Float);
    const EightPlacer placer(grid, w0, w1);
    if (!placer.usable) return i;
    const __m512d vh = placer.vh;
    const __m256i flagBits = _mm256_set1_epi32(0x8700);
    const __m512i low16 = _mm512_set1_epi64(0xFFFF);
    const __m512i spreadA = _mm512_load_si512(kBytePicks.spread[0]);
    const __m512i spreadB = _mm512_load_si512(kBytePicks.spread[1]);
    const __m512i pack = _mm512_load_si512(kBytePicks.pack);
    const __m512d half = _mm512_set1_pd(0.5);
    for (; i + 8 <= stop; i += 8) {
        EightPlaces place;
        if (!placer.Place(i, place)) break;
        const __m512d q = place.q;
        const __mmask8 right = place.right; // b is nearer
        const __m256i k = place.k;
        const int k0 = place.k0;
        __m256i sa, ra, sb, rb;
        if (place.run) {
            // Samples k0 .. k0 + 8, the last being lane 7's right-hand
            // neighbour: nothing past it is read.
            const __m512i raw = _mm512_maskz_loadu_epi8(
                (__mmask64{1} << 54) - 1, window + static_cast<std::ptrdiff_t>(k0) * 6);
            const __m512i a = _mm512_maskz_permutexvar_epi8(kSpreadKeep, spreadA, raw);
            const __m512i b = _mm512_maskz_permutexvar_epi8(kSpreadKeep, spreadB, raw);
            sa = _mm512_castsi512_si256(a);
            ra = _mm512_extracti64x4_epi64(a, 1);
            sb = _mm512_castsi512_si256(b);
            rb = _mm512_extracti64x4_epi64(b, 1);
        } else {
            // Sample k is the 6 bytes at 6k: a is read from 6k, b from 6k + 4,
            // both within the two samples.
            const __m256i k6 = _mm256_add_epi32(_mm256_slli_epi32(k, 2), _mm256_slli_epi32(k, 1));
            const __m512i wa = _mm512_i32gather_epi64(k6, window, 1);
            const __m512i wb = _mm512_i32gather_epi64(k6, window + 4, 1);
            sa = _mm512_cvtepi64_epi32(_mm512_and_si512(wa, low16));
            ra = _mm512_cvtepi64_epi32(_mm512_srli_epi64(wa, 16));
            sb = _mm512_cvtepi64_epi32(_mm512_and_si512(_mm512_srli_epi64(wb, 16), low16));
            rb = _mm512_cvtepi64_epi32(_mm512_srli_epi64(wb, 32));
        }
        const __mmask8 flagged = nearestOnly
                                     ? __mmask8(0xFF)
                                     : _mm256_test_epi32_mask(_mm256_or_si256(sa, sb), flagBits);
        const __m256i status = _mm256_mask_blend_epi32(right, sa, sb);
        const __m256i nearer = _mm256_mask_blend_epi32(right, ra, rb);
        __m256i value = nearer;
        if (flagged != 0xFF) {
            __m256i mixed;
            if constexpr (kind == Kind::Float) {
                // Non-finite values take the plain way, which also fixes
                // which NaN a sum of two gives.
                const __m256i exp = _mm256_set1_epi32(0x7F800000);
                const __mmask8 special = _mm256_cmpeq_epi32_mask(_mm256_and_si256(ra, exp), exp) |
                                         _mm256_cmpeq_epi32_mask(_mm256_and_si256(rb, exp), exp);
                if (special & ~flagged) break;
                const __m512d fa = _mm512_cvtps_pd(_mm256_castsi256_ps(ra));
                const __m512d fb = _mm512_cvtps_pd(_mm256_castsi256_ps(rb));
                const __m512d v = _mm512_add_pd(
                    fa, _mm512_div_pd(Rounded(_mm512_mul_pd(q, _mm512_sub_pd(fb, fa))), vh));
                mixed = _mm256_castps_si256(_mm512_cvtpd_ps(v));
            } else {
                const __m512d va =
                    kind == Kind::Int32 ? _mm512_cvtepi32_pd(ra) : _mm512_cvtepu32_pd(ra);
                const __m512d vb =
                    kind == Kind::Int32 ? _mm512_cvtepi32_pd(rb) : _mm512_cvtepu32_pd(rb);
                // The difference is exact; the double result lies within
                // (|a| + 3 |step|) 2^-52 of the exact one, the plain loop's
                // far nearer.
                const __m512d s =
                    _mm512_div_pd(Rounded(_mm512_mul_pd(q, _mm512_sub_pd(vb, va))), vh);
                const __m512d v = _mm512_add_pd(va, s);
                const __mmask8 negative = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_LT_OQ);
                const __m512d rounded =
                    _mm512_mask_blend_pd(negative, _mm512_add_pd(v, half), _mm512_sub_pd(v, half));
                mixed = _mm512_cvtepi64_epi32(_mm512_cvttpd_epi64(rounded));
                const __m512d below =
                    _mm512_roundscale_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
                const __m512d fromHalf =
                    _mm512_abs_pd(_mm512_sub_pd(_mm512_sub_pd(v, below), half));
                const __m512d margin = _mm512_mul_pd(
                    _mm512_add_pd(_mm512_add_pd(_mm512_abs_pd(va),
                                                _mm512_mul_pd(_mm512_abs_pd(s), _mm512_set1_pd(4))),
                                  _mm512_set1_pd(1)),
                    _mm512_set1_pd(0x1p-46));
                // Too near a half, or too large (or NaN) for the check.
                const __mmask8 unsure =
                    (_mm512_cmp_pd_mask(fromHalf, margin, _CMP_LE_OQ) |
                     _mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(0x1p40), _CMP_NLT_UQ)) &
                    static_cast<__mmask8>(~flagged);
                if (unsure) {
                    alignas(32) int32_t a[8], b[8], r[8];
                    alignas(64) double qs[8];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(a), ra);
                    _mm256_store_si256(reinterpret_cast<__m256i*>(b), rb);
                    _mm256_store_si256(reinterpret_cast<__m256i*>(r), mixed);
                    _mm512_store_pd(qs, q);
                    for (int j = 0; j < 8; ++j)
                        if (unsure >> j & 1) r[j] = Interpolate<kind>(a[j], b[j], qs[j], grid.h);
                    mixed = _mm256_load_si256(reinterpret_cast<const __m256i*>(r));
                }
            }
            value = _mm256_mask_blend_epi32(flagged, mixed, nearer);
        }
        lastStatusByte = static_cast<uint16_t>(_mm256_extract_epi32(sb, 7) & 0xFF);
        const __m512i both = _mm512_inserti64x4(_mm512_castsi256_si512(status), value, 1);
        _mm512_mask_storeu_epi8(out + static_cast<std::size_t>(i - begin) * 6,
                                (__mmask64{1} << 48) - 1, _mm512_permutexvar_epi8(pack, both));
    }
    return i;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Four outputs at a time for as long as every output's two neighbours lie
// in the window and in the column: the same double arithmetic as the plain
// loop (the target adds no fused multiply-add, so every product and sum is
// rounded as there), with the neighbours gathered and the status choices
// made per lane. Returns the first output not done; lastStatusByte follows
// the outputs done.
template <int In, int Out, Kind kind>
__attribute__((target("avx2"))) LONG
ResampleInterior(const ResampleGrid& grid, const BYTE* window, long long w0, long long w1, LONG i,
                 LONG stop, LONG begin, BYTE* out, bool nearestOnly, uint16_t& lastStatusByte) {
    // Neighbour a = m needs m >= max(w0, 0); b = m + 1 needs m + 1 < min(w1, c).
    const long long lo = std::max<long long>(w0, 0);
    const long long hi = std::min<long long>(w1, grid.columnLength) - 1;
    // Lane offsets into the window must fit 32 bits, scaled by the sample size.
    if (hi <= lo || hi - w0 > (1LL << 27) || hi > (1LL << 30)) return i;
    const __m256d vf = _mm256_set1_pd(grid.f), vg = _mm256_set1_pd(grid.g),
                  vh = _mm256_set1_pd(grid.h), vHalf = _mm256_set1_pd(grid.h / 2);
    const __m256d vlo = _mm256_set1_pd(static_cast<double>(lo)),
                  vhi = _mm256_set1_pd(static_cast<double>(hi));
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), vw0 = _mm_set1_epi32(static_cast<int>(w0));
    const __m128i flagBits = _mm_set1_epi32(0x8700);
    const __m128i all = _mm_set1_epi32(-1);
    const __m128i keep = nearestOnly ? all : _mm_setzero_si128();
    alignas(16) int32_t statusOut[4], valueOut[4];
    for (; i + 4 <= stop; i += 4) {
        const __m256d t =
            _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(i), lanes)), vf);
        const __m256d x = _mm256_div_pd(_mm256_sub_pd(t, vg), vh);
        // NaN fails both tests, so damaged timings go the plain way.
        const __m256d inside =
            _mm256_and_pd(_mm256_cmp_pd(x, vlo, _CMP_GE_OQ), _mm256_cmp_pd(x, vhi, _CMP_LT_OQ));
        if (_mm256_movemask_pd(inside) != 0xF) break;
        const __m128i m = _mm256_cvttpd_epi32(x);
        const __m256d q =
            _mm256_sub_pd(t, _mm256_add_pd(vg, _mm256_mul_pd(_mm256_cvtepi32_pd(m), vh)));
        const __m128i right = _mm256_cvtpd_epi32(_mm256_and_pd(
            _mm256_cmp_pd(q, vHalf, _CMP_GE_OQ), _mm256_set1_pd(-1.0))); // -1 where b is nearer
        const __m128i k = _mm_sub_epi32(m, vw0);
        __m128i sa, sb, ra, rb;
        if constexpr (In == 4) {
            // Outputs on neighbouring source samples (a grid about as fine
            // as the source) read them with two plain loads.
            const int k0 = _mm_cvtsi128_si32(k);
            const bool run =
                _mm_movemask_epi8(_mm_cmpeq_epi32(k, _mm_add_epi32(_mm_set1_epi32(k0), lanes))) ==
                0xFFFF;
            const BYTE* at = window + static_cast<std::ptrdiff_t>(k0) * 4;
            const __m128i wa =
                run ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at))
                    : _mm_i32gather_epi32(reinterpret_cast<const int*>(window), k, 4);
            const __m128i wb =
                run ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 4))
                    : _mm_i32gather_epi32(reinterpret_cast<const int*>(window + 4), k, 4);
            sa = _mm_and_si128(wa, _mm_set1_epi32(0xFFFF));
            sb = _mm_and_si128(wb, _mm_set1_epi32(0xFFFF));
            ra = _mm_srai_epi32(wa, 16);
            rb = _mm_srai_epi32(wb, 16);
        } else {
            // Sample k is the 6 bytes at 6k: a is read from 6k, b from 6k + 4,
            // both within the two samples.
            const __m128i k6 = _mm_add_epi32(_mm_slli_epi32(k, 2), _mm_slli_epi32(k, 1));
            const __m256i qa =
                _mm256_i32gather_epi64(reinterpret_cast<const long long*>(window), k6, 1);
            const __m256i qb =
                _mm256_i32gather_epi64(reinterpret_cast<const long long*>(window + 4), k6, 1);
            // Low 32 bits of each 64-bit lane, then the next 32.
            const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
            const __m256i la = _mm256_permutevar8x32_epi32(qa, pick);
            const __m256i lb = _mm256_permutevar8x32_epi32(qb, pick);
            const __m128i aLow = _mm256_castsi256_si128(la),
                          aHigh = _mm256_extracti128_si256(la, 1);
            const __m128i bLow = _mm256_castsi256_si128(lb),
                          bHigh = _mm256_extracti128_si256(lb, 1);
            sa = _mm_and_si128(aLow, _mm_set1_epi32(0xFFFF));
            ra = _mm_or_si128(_mm_srli_epi32(aLow, 16), _mm_slli_epi32(aHigh, 16));
            sb = _mm_srli_epi32(bLow, 16);
            rb = bHigh;
        }
        const __m128i flagged = _mm_or_si128(
            keep, _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(sa, sb), flagBits),
                                                _mm_setzero_si128()),
                                all));
        const __m128i status = _mm_blendv_epi8(sa, sb, right);
        const __m128i nearer = _mm_blendv_epi8(ra, rb, right);
        __m128i value = nearer;
        if (_mm_movemask_epi8(flagged) != 0xFFFF) {
            __m128i mixed;
            if constexpr (kind == Kind::Int16 || kind == Kind::UInt16) {
                __m128i a, b;
                if constexpr (kind == Kind::Int16) {
                    a = _mm_srai_epi32(_mm_slli_epi32(ra, 16), 16);
                    b = _mm_srai_epi32(_mm_slli_epi32(rb, 16), 16);
                } else {
                    a = _mm_and_si128(ra, _mm_set1_epi32(0xFFFF));
                    b = _mm_and_si128(rb, _mm_set1_epi32(0xFFFF));
                }
                const __m256d v = _mm256_add_pd(
                    _mm256_cvtepi32_pd(a),
                    _mm256_div_pd(_mm256_mul_pd(q, _mm256_cvtepi32_pd(_mm_sub_epi32(b, a))), vh));
                const __m256d half = _mm256_set1_pd(0.5);
                const __m256d rounded =
                    _mm256_blendv_pd(_mm256_add_pd(v, half), _mm256_sub_pd(v, half),
                                     _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ));
                const __m128i r = _mm256_cvttpd_epi32(rounded);
                mixed = _mm_srai_epi32(_mm_slli_epi32(r, 16), 16);
            } else if constexpr (kind == Kind::Float) {
                // Non-finite values take the plain way, which also fixes
                // which NaN a sum of two gives.
                const __m128i exp = _mm_set1_epi32(0x7F800000);
                const __m128i special = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(ra, exp), exp),
                                                     _mm_cmpeq_epi32(_mm_and_si128(rb, exp), exp));
                if (_mm_movemask_epi8(_mm_andnot_si128(flagged, special))) break;
                const __m256d fa = _mm256_cvtps_pd(_mm_castsi128_ps(ra));
                const __m256d fb = _mm256_cvtps_pd(_mm_castsi128_ps(rb));
                const __m256d v =
                    _mm256_add_pd(fa, _mm256_div_pd(_mm256_mul_pd(q, _mm256_sub_pd(fb, fa)), vh));
                mixed = _mm_castps_si128(_mm256_cvtpd_ps(v));
            } else {
                // 32-bit integers interpolate in extended precision, lane by lane.
                alignas(16) int32_t a[4], b[4], r[4];
                alignas(32) double qs[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(a), ra);
                _mm_store_si128(reinterpret_cast<__m128i*>(b), rb);
                _mm256_store_pd(qs, q);
                for (int j = 0; j < 4; ++j)
                    r[j] = Interpolate<kind>(a[j], b[j], qs[j], grid.h);
                mixed = _mm_load_si128(reinterpret_cast<const __m128i*>(r));
            }
            value = _mm_blendv_epi8(mixed, nearer, flagged);
        }
        lastStatusByte = static_cast<uint16_t>(_mm_extract_epi32(sb, 3) & 0xFF);
        BYTE* o = out + static_cast<std::size_t>(i - begin) * Out;
        if constexpr (Out == 4) {
            const __m128i word = _mm_or_si128(status, _mm_slli_epi32(value, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), word);
        } else {
            _mm_store_si128(reinterpret_cast<__m128i*>(statusOut), status);
            _mm_store_si128(reinterpret_cast<__m128i*>(valueOut), value);
            for (int j = 0; j < 4; ++j)
                StoreSample<6>(o, j, static_cast<uint16_t>(statusOut[j]), valueOut[j]);
        }
    }
    return i;
}
#endif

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
#ifdef KQ_RESAMPLE_AVX2
    // Outputs the vector loop leaves (window edges, damaged timings) go the
    // plain way a few at a time before it is tried again.
    const bool vector = HasAvx2() && g_vectorAllowed.load(std::memory_order_relaxed);
    LONG plainUntil = i;
    // On the source's own grid (the same step, no offset) output i lies on
    // source sample i (i * f is exact, so the division gives i back) with
    // no fraction left, and an integer sample interpolates to itself: the
    // outputs whose two neighbours lie in the window and the column are the
    // stored samples as they are, where the stored width is the type's own.
    // Floats are left out (a -0 plus 0 is +0).
    constexpr bool kOwnWidth =
        (In == 4 && Out == 4 && (kind == Kind::Int16 || kind == Kind::UInt16)) ||
        (In == 6 && Out == 6 && (kind == Kind::Int32 || kind == Kind::UInt32));
    const bool ownGrid = kOwnWidth && g == 0 && f == h && f > 0 && f * stop < 0x1p53;
    const long long ownFirst = std::max<long long>(w0, 0), ownEnd = std::min<long long>(w1, c) - 1;
#endif
    for (; i < stop; ++i) {
#ifdef KQ_RESAMPLE_AVX2
        if (vector && ownGrid && i >= ownFirst && i < ownEnd) {
            const LONG end = static_cast<LONG>(std::min<long long>(stop, ownEnd));
            std::memcpy(out + static_cast<std::size_t>(i - begin) * Out,
                        window + static_cast<std::size_t>(i - w0) * In,
                        static_cast<std::size_t>(end - i) * In);
            // The right-hand neighbour of the last output copied.
            lastStatusByte = LoadSample<In>(window, end - w0).status & 0xFF;
            i = end;
            if (i >= stop) break;
        }
        if (vector && i >= plainUntil) {
            if constexpr (In == 4 && Out == 4 && (kind == Kind::Int16 || kind == Kind::UInt16))
                if (HasAvx512())
                    i = ResampleShortInterior8<kind>(grid, window, w0, w1, i, stop, begin, out,
                                                     nearestOnly, lastStatusByte);
            if constexpr (In == 6 && Out == 6 &&
                          (kind == Kind::Int32 || kind == Kind::UInt32 || kind == Kind::Float))
                if (HasAvx512Bytes())
                    i = ResampleLongInterior8<kind>(grid, window, w0, w1, i, stop, begin, out,
                                                    nearestOnly, lastStatusByte);
            i = ResampleInterior<In, Out, kind>(grid, window, w0, w1, i, stop, begin, out,
                                                nearestOnly, lastStatusByte);
            if (i >= stop) break;
            plainUntil = i + 4;
        }
#endif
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

bool UseVectorResampling(bool on) {
#ifdef KQ_RESAMPLE_AVX2
    g_vectorAllowed = on;
    return on && HasAvx2();
#else
    (void)on;
    return false;
#endif
}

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
