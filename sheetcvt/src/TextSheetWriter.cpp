#include "TextSheetWriter.h"

#include "Sheetcvt.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KQ_TEXT_AVX512 1
#endif

namespace sheetcvt {
namespace {
// A pending row below the current one is written out once this many writes
// have passed without touching it.
constexpr uint64_t kIdleWrites = 64;

bool NeedsQuotes(std::string_view text) {
    for (char c : text)
        if (c == '\t' || c == '\r' || c == '\n' || c == '"') return true;
    return false;
}

void AddSpan(std::vector<std::pair<int32_t, int32_t>>& spans, int32_t column) {
    if (!spans.empty() && spans.back().second + 1 == column) {
        spans.back().second = column;
        return;
    }
    if (spans.empty() || spans.back().second < column) {
        spans.emplace_back(column, column);
        return;
    }
    auto it = std::lower_bound(spans.begin(), spans.end(), column,
                               [](const auto& s, int32_t c) { return s.second < c; });
    spans.insert(it, {column, column});
    // Join neighbours that now touch.
    for (size_t i = 1; i < spans.size();) {
        if (spans[i - 1].second + 1 >= spans[i].first) {
            spans[i - 1].second = std::max(spans[i - 1].second, spans[i].second);
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool InSpans(const std::vector<std::pair<int32_t, int32_t>>& spans, int32_t column) {
    auto it = std::lower_bound(spans.begin(), spans.end(), column,
                               [](const auto& s, int32_t c) { return s.second < c; });
    return it != spans.end() && it->first <= column;
}

// "00" "01" .. "99": two digits at a time.
constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} kPairs;
constexpr const char* kDigitPairs = kPairs.text;

// The digits of n ending at end, a point before the last `decimals` of
// them, at least one digit before the point; returns where they start.
template <typename Unsigned>
[[gnu::always_inline]] inline char* PutDigitsBackward(char* end, Unsigned n, int decimals) {
    char* p = end;
    int left = decimals;
    while (left >= 2) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
        left -= 2;
    }
    if (left == 1) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0) *--p = '.';
    while (n >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * n, 2);
    } else {
        *--p = static_cast<char>('0' + n);
    }
    return p;
}

// Fixed form with few decimals without the general algorithm: the value is
// scaled to an integer; when the scaled value is safely away from a rounding
// boundary the result equals the correctly rounded decimal text.
[[gnu::always_inline]] inline size_t FormatFixedFast(char* buffer, double value, int decimals,
                                                     bool& done) {
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    done = false;
    if (decimals > 9) return 0;
    double scaled = value * kScale[decimals];
    // The product rounded on its own, also where this is inlined into code
    // that may fuse a multiply with the add after it.
    asm("" : "+x"(scaled));
    // Integers up to 1e15 are exact, and the product carries at most one
    // rounding error of 2^-53 relative; keep well clear of both.
    if (!(std::fabs(scaled) < 1e15)) return 0;
    // Round to the nearest integer, ties to even, as nearbyint does in the
    // default rounding mode: below 2^52 adding and taking away 2^52 leaves
    // exactly the rounded value.
    constexpr double kTwo52 = 4503599627370496.0;
    double rounded = scaled >= 0 ? (scaled + kTwo52) - kTwo52 : -((-scaled + kTwo52) - kTwo52);
    double distance = std::fabs(std::fabs(scaled - rounded) - 0.5);
    double relative = std::fabs(scaled) * 1e-15;
    asm("" : "+x"(relative));
    if (distance <= relative + 1e-300) return 0;
    const bool negative = std::signbit(value);
    uint64_t n = static_cast<uint64_t>(std::fabs(rounded));
    // The digits of n with at least decimals + 1 of them, the point before
    // the last decimals digits; written from the end, two digits at a time.
    static constexpr uint64_t kPow10[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL};
    // Digits of n: about log10(2) x its bit width, corrected by one compare.
    const int estimate = (std::bit_width(n | 1) * 1233) >> 12;
    int digits = estimate + (n >= kPow10[estimate] ? 1 : 0);
    digits = std::max(digits, decimals + 1);
    const size_t length =
        static_cast<size_t>(negative) + static_cast<size_t>(digits) + (decimals > 0 ? 1 : 0);
    char* p = buffer + length;
    // Most numbers fit 32 bits, whose divisions are cheaper.
    if (n <= 0xFFFFFFFFu)
        p = PutDigitsBackward(p, static_cast<uint32_t>(n), decimals);
    else
        p = PutDigitsBackward(p, n, decimals);
    if (negative) *--p = '-';
    done = true;
    return length;
}

#ifdef KQ_TEXT_AVX512
// The compiler's own headers leave the "undefined" source of unmasked
// operations uninitialised on purpose.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
bool HasAvx512Text() {
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("popcnt");
    return has;
}

// Up to eight fixed-form number cells side by side, each preceded by a
// tab, at p, which moves to the end of the last; returns how many were
// written. It stops before the first cell that is not a number with at most
// six decimals whose scaled value is below 10^8 and safely away from a
// rounding boundary; the texts it writes equal FormatFixedFast's, as the
// same scaled and rounded integer is written.
//
// Each cell's eight digits (zero padded) are made in a 64-bit lane by
// splitting in halves, hundreds and tens; then each cell gets a 16-byte slot
// holding its text at the right end, a point before its decimals, a sign and
// the tab before it, and the used bytes of the slots are packed together.
#define KQ_TEXT_TARGET                                                                             \
    __attribute__((                                                                                \
        target("avx512f,avx512bw,avx512dq,avx512cd,avx512vl,avx512vbmi,avx512vbmi2,popcnt")))
KQ_TEXT_TARGET inline size_t PutEightNumbers(char*& p, const SheetcvtCell* cells) {
    static_assert(sizeof(SheetcvtCell) == 16, "a cell is a value and two 32-bit words");
    const __m512i first4 = _mm512_loadu_si512(cells);
    const __m512i last4 = _mm512_loadu_si512(cells + 4);
    const __m512i even = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14);
    const __m512i one = _mm512_set1_epi64(1);
    const __m512d value = _mm512_castsi512_pd(_mm512_permutex2var_epi64(first4, even, last4));
    const __m512i words = _mm512_permutex2var_epi64(first4, _mm512_add_epi64(even, one), last4);
    const __m512i decimals = _mm512_srli_epi64(words, 32);
    const __mmask8 numbers =
        _mm512_cmpeq_epi64_mask(_mm512_and_si512(words, _mm512_set1_epi64(0xFFFFFFFF)),
                                _mm512_set1_epi64(SHEETCVT_CELL_DOUBLE)) &
        _mm512_cmple_epu64_mask(decimals, _mm512_set1_epi64(6));
    if (!(numbers & 1)) return 0;
    const __m512d scale =
        _mm512_permutexvar_pd(decimals, _mm512_setr_pd(1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1));
    // Products kept rounded on their own, as in the plain code: where fused
    // multiply-add is at hand the compiler would join them to the sums that
    // follow.
    __m512d scaled = _mm512_mul_pd(value, scale);
    asm("" : "+v"(scaled));
    const __m512d rounded =
        _mm512_roundscale_pd(scaled, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m512d distance = _mm512_abs_pd(
        _mm512_sub_pd(_mm512_abs_pd(_mm512_sub_pd(scaled, rounded)), _mm512_set1_pd(0.5)));
    __m512d relative = _mm512_mul_pd(_mm512_abs_pd(scaled), _mm512_set1_pd(1e-15));
    asm("" : "+v"(relative));
    const __m512d margin = _mm512_add_pd(relative, _mm512_set1_pd(1e-300));
    const __mmask8 fit =
        numbers & _mm512_cmp_pd_mask(_mm512_abs_pd(rounded), _mm512_set1_pd(1e8), _CMP_LT_OQ) &
        _mm512_cmp_pd_mask(distance, margin, _CMP_NLE_UQ);
    const int count = std::countr_one(static_cast<unsigned>(fit));
    if (count == 0) return 0;
    const __m512i n = _mm512_cvttpd_epu64(_mm512_abs_pd(rounded));
    const __mmask8 negative = _mm512_movepi64_mask(_mm512_castpd_si512(value));

    // Digits, most significant first in memory: n / 10^4 and n % 10^4 in
    // the two 32-bit halves, each of them split into hundreds (x / 100 is
    // x * 5243 >> 19 below 43,699), those into tens (x / 10 is x * 103 >> 10
    // below 179).
    const __m512i high4 = _mm512_srli_epi64(_mm512_mul_epu32(n, _mm512_set1_epi64(0xD1B71759)), 45);
    const __m512i low4 = _mm512_sub_epi64(n, _mm512_mul_epu32(high4, _mm512_set1_epi64(10000)));
    const __m512i fours = _mm512_or_si512(high4, _mm512_slli_epi64(low4, 32));
    const __m512i high2 = _mm512_srli_epi32(_mm512_mullo_epi32(fours, _mm512_set1_epi32(5243)), 19);
    const __m512i low2 = _mm512_sub_epi32(fours, _mm512_mullo_epi32(high2, _mm512_set1_epi32(100)));
    const __m512i twos = _mm512_or_si512(high2, _mm512_slli_epi32(low2, 16));
    const __m512i high1 = _mm512_srli_epi16(_mm512_mullo_epi16(twos, _mm512_set1_epi16(103)), 10);
    const __m512i low1 = _mm512_sub_epi16(twos, _mm512_mullo_epi16(high1, _mm512_set1_epi16(10)));
    const __m512i digits =
        _mm512_add_epi8(_mm512_or_si512(high1, _mm512_slli_epi16(low1, 8)), _mm512_set1_epi8('0'));

    // Digits shown: those of n, at least one more than the decimals.
    const __m512i bits =
        _mm512_sub_epi64(_mm512_set1_epi64(64), _mm512_lzcnt_epi64(_mm512_or_si512(n, one)));
    const __m512i estimate = _mm512_srli_epi64(_mm512_mul_epu32(bits, _mm512_set1_epi64(1233)), 12);
    const __m512i power = _mm512_permutex2var_epi64(
        _mm512_setr_epi64(1, 10, 100, 1000, 10000, 100000, 1000000, 10000000), estimate,
        _mm512_set1_epi64(100000000));
    const __m512i counted =
        _mm512_mask_add_epi64(estimate, _mm512_cmpge_epu64_mask(n, power), estimate, one);
    const __m512i shown = _mm512_max_epu64(counted, _mm512_add_epi64(decimals, one));
    const __mmask8 point = _mm512_cmpneq_epi64_mask(decimals, _mm512_setzero_si512());
    const __m512i withPoint = _mm512_mask_add_epi64(shown, point, shown, one);
    const __m512i length = _mm512_mask_add_epi64(withPoint, negative, withPoint, one);
    // Places in a slot, one byte each in the lane: the point (15 - decimals,
    // or -1 without one), the sign (-1 without one) and the tab.
    const __m512i none = _mm512_set1_epi64(0xFF);
    const __m512i fifteen = _mm512_set1_epi64(15);
    const __m512i pointAt = _mm512_mask_sub_epi64(none, point, fifteen, decimals);
    const __m512i tabAt = _mm512_sub_epi64(fifteen, length);
    const __m512i signAt = _mm512_mask_add_epi64(none, negative, tabAt, one);
    const __m512i places = _mm512_or_si512(
        pointAt, _mm512_or_si512(_mm512_slli_epi64(signAt, 8), _mm512_slli_epi64(tabAt, 16)));

    alignas(64) static const struct Slots {
        int8_t at[64];       // byte of the slot
        int8_t place[2][64]; // the lane of the slot's cell, for each half
        int8_t digit[2][64]; // that cell's digit bytes, ending at the slot's end
        constexpr Slots() : at(), place(), digit() {
            for (int i = 0; i < 64; ++i) {
                at[i] = static_cast<int8_t>(i % 16);
                for (int half = 0; half < 2; ++half) {
                    const int cell = 4 * half + i / 16;
                    place[half][i] = static_cast<int8_t>(8 * cell);
                    digit[half][i] = static_cast<int8_t>((8 * cell + i % 16 - 7) & 63);
                }
            }
        }
    } kSlots;
    const __m512i at = _mm512_load_si512(kSlots.at);
    for (int half = 0; half < 2 && count > 4 * half; ++half) {
        // Bytes of the slots of cells written, 16 a cell.
        const int slots = std::min(count - 4 * half, 4);
        const __mmask64 written = slots == 4 ? ~0ull : (1ull << (16 * slots)) - 1;
        const __m512i place = _mm512_load_si512(kSlots.place[half]);
        const __m512i pointByte = _mm512_permutexvar_epi8(place, places);
        const __m512i signByte =
            _mm512_permutexvar_epi8(_mm512_add_epi8(place, _mm512_set1_epi8(1)), places);
        const __m512i tabByte =
            _mm512_permutexvar_epi8(_mm512_add_epi8(place, _mm512_set1_epi8(2)), places);
        // Digits after the point come one byte later than those before it.
        const __mmask64 afterPoint = _mm512_cmpgt_epi8_mask(at, pointByte);
        const __m512i from =
            _mm512_mask_sub_epi8(_mm512_load_si512(kSlots.digit[half]), afterPoint,
                                 _mm512_load_si512(kSlots.digit[half]), _mm512_set1_epi8(1));
        __m512i text = _mm512_permutexvar_epi8(from, digits);
        text = _mm512_mask_mov_epi8(text, _mm512_cmpeq_epi8_mask(at, pointByte),
                                    _mm512_set1_epi8('.'));
        text =
            _mm512_mask_mov_epi8(text, _mm512_cmpeq_epi8_mask(at, signByte), _mm512_set1_epi8('-'));
        text =
            _mm512_mask_mov_epi8(text, _mm512_cmpeq_epi8_mask(at, tabByte), _mm512_set1_epi8('\t'));
        const __mmask64 used = _mm512_mask_cmpge_epi8_mask(written, at, tabByte);
        _mm512_storeu_si512(p, _mm512_maskz_compress_epi8(used, text));
        p += _mm_popcnt_u64(used);
    }
    return static_cast<size_t>(count);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// Blocks of at least this many cells are formatted by several threads, in
// parts of at least kPartCells cells.
constexpr size_t kParallelCells = 16384;
constexpr size_t kPartCells = 4096;
} // namespace

char* TextBuffer::Grow(size_t size) {
    size_t capacity = std::max(capacity_ * 2, size_ + size);
    capacity = std::max<size_t>(capacity, 4096);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
    return data_.get() + size_;
}

namespace {
// Texts longer than this get their own reservation; shorter ones fit the
// room reserved for every cell of a row.
constexpr size_t kCellRoom = TextSheetWriter::kNumberTextMax;
// Texts up to this length are copied in one pass.
constexpr size_t kShortText = kCellRoom / 2 - 1;

// Writes the field text of one cell of a block, as the single writes put
// it, at p; returns its end. Room for kCellRoom bytes is there.
char* PutShortCell(char* p, const SheetcvtCell& cell, std::string_view text) {
    if (cell.kind != SHEETCVT_CELL_STRING)
        return p + TextSheetWriter::FormatNumber(p, cell.u.value, SheetWriter::FormatOf(cell));
    if (!NeedsQuotes(text)) {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    *p++ = '"';
    for (char c : text) {
        if (c == '"') *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

// Short plain texts met before in the same block, by address: a block's
// rows share a few texts (a date, a clock time, a status word) that the
// cells point to row after row, and a text's bytes do not change while its
// block is written. A hit is copied in one fixed-size move.
class PlainTexts {
public:
    static constexpr size_t kLength = 32; // bytes moved, text and what follows
    struct Entry {
        const char* text = nullptr;
        size_t length = 0;
        char bytes[kLength];
    };
    Entry* Find(const char* text) {
        Entry& e = entries_[(reinterpret_cast<uintptr_t>(text) >> 3) % kEntries];
        return e.text == text ? &e : nullptr;
    }
    // A plain text of fewer than kLength bytes, as written at `from`.
    void Keep(const char* text, const char* from, size_t length) {
        Entry& e = entries_[(reinterpret_cast<uintptr_t>(text) >> 3) % kEntries];
        e.text = text;
        e.length = length;
        std::memcpy(e.bytes, from, length);
        std::memset(e.bytes + length, 0, kLength - length);
    }

private:
    static constexpr size_t kEntries = 16;
    Entry entries_[kEntries];
};
// A hit moves kLength bytes; the room of the row's cells still to come holds them.
static_assert(PlainTexts::kLength <= kCellRoom, "a cell's room holds a hit's bytes");

// Rows [first, end) of a block of columnCount cells per row, each preceded
// by the tabs of the columns before the block and ended with CR LF.
// kEight: runs of number cells go eight at a time (PutEightNumbers).
template <bool kEight>
[[gnu::always_inline]] inline void AppendRowsOf(TextBuffer& out, const SheetcvtCell* cells,
                                                size_t columnCount, size_t leadingTabs,
                                                size_t first, size_t end) {
    const size_t rowRoom = leadingTabs + columnCount * (kCellRoom + 1) + 2;
    PlainTexts known;
    for (size_t r = first; r < end; ++r) {
        const SheetcvtCell* row = cells + r * columnCount;
        char* start = out.Reserve(rowRoom);
        char* p = start;
        std::memset(p, '\t', leadingTabs);
        p += leadingTabs;
        for (size_t c = 0; c < columnCount; ++c) {
#ifdef KQ_TEXT_AVX512
            // Number cells after the first go eight at a time; the cell
            // that stops a run goes the plain way.
            if (kEight && c > 0 && c + 8 <= columnCount) {
                const size_t written = PutEightNumbers(p, row + c);
                if (written == 8) {
                    c += 7;
                    continue;
                }
                c += written;
            }
#endif
            if (c) *p++ = '\t';
            const SheetcvtCell& cell = row[c];
            if (cell.kind == SHEETCVT_CELL_DOUBLE && cell.digits >= 0) {
                bool done;
                size_t n = FormatFixedFast(p, cell.u.value, cell.digits, done);
                if (done) {
                    p += n;
                    continue;
                }
            } else if (cell.kind == SHEETCVT_CELL_STRING) {
                const char* s = cell.u.text;
                if (const PlainTexts::Entry* hit = known.Find(s)) {
                    std::memcpy(p, hit->bytes, PlainTexts::kLength);
                    p += hit->length;
                    continue;
                }
                // Most texts are short and plain: copied while looking for
                // characters that need quotes.
                bool special = false;
                size_t i = 0;
                for (; i < kShortText && s[i]; ++i) {
                    const char ch = s[i];
                    special |= ch == '\t' || ch == '\r' || ch == '\n' || ch == '"';
                    p[i] = ch;
                }
                if (!special && !s[i]) {
                    if (i < PlainTexts::kLength) known.Keep(s, p, i);
                    p += i;
                    continue;
                }
            }
            std::string_view text;
            if (cell.kind == SHEETCVT_CELL_STRING) {
                text = cell.u.text;
                if (text.size() * 2 + 2 > kCellRoom) {
                    // A long text: room of its own after what the row has so far.
                    out.Commit(static_cast<size_t>(p - start));
                    const size_t left = (columnCount - c) * (kCellRoom + 1) + 2;
                    start = out.Reserve(text.size() * 2 + 2 + left);
                    p = start;
                }
            }
            p = PutShortCell(p, cell, text);
        }
        *p++ = '\r';
        *p++ = '\n';
        out.Commit(static_cast<size_t>(p - start));
    }
}

#ifdef KQ_TEXT_AVX512
// The whole loop in the vector instruction set, so that the eight-cell step
// is inlined with its constants kept in registers from row to row.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KQ_TEXT_TARGET void AppendRowsEight(TextBuffer& out, const SheetcvtCell* cells, size_t columnCount,
                                    size_t leadingTabs, size_t first, size_t end) {
    AppendRowsOf<true>(out, cells, columnCount, leadingTabs, first, end);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

void AppendRows(TextBuffer& out, const SheetcvtCell* cells, size_t columnCount, size_t leadingTabs,
                size_t first, size_t end) {
#ifdef KQ_TEXT_AVX512
    // A run of eight needs nine columns, the first of a row going the plain way.
    if (columnCount > 8 && HasAvx512Text())
        return AppendRowsEight(out, cells, columnCount, leadingTabs, first, end);
#endif
    AppendRowsOf<false>(out, cells, columnCount, leadingTabs, first, end);
}
} // namespace

TextSheetWriter::~TextSheetWriter() = default;

size_t TextSheetWriter::FormatNumber(char* buffer, double value, NumberFormat format) {
    char* end = buffer + kNumberTextMax;
    if (!std::isfinite(value)) {
        const char* text = std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
        size_t n = std::strlen(text);
        std::memcpy(buffer, text, n);
        return n;
    }
    if (format.exponent) {
        auto r =
            std::to_chars(buffer, end, value, std::chars_format::scientific, format.digits - 1);
        for (char* p = buffer; p != r.ptr; ++p)
            if (*p == 'e') *p = 'E';
        return static_cast<size_t>(r.ptr - buffer);
    }
    bool done;
    size_t n = FormatFixedFast(buffer, value, format.digits, done);
    if (done) return n;
    auto r = std::to_chars(buffer, end, value, std::chars_format::fixed, format.digits);
    return static_cast<size_t>(r.ptr - buffer);
}

void AppendField(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::vector<std::string> SplitTextRow(std::string_view line) {
    std::vector<std::string> fields(1);
    size_t i = 0;
    while (i < line.size()) {
        std::string& field = fields.back();
        if (line[i] == '"' && field.empty()) {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.push_back(line[i++]);
            }
            continue;
        }
        if (line[i] == '\t')
            fields.emplace_back();
        else
            field.push_back(line[i]);
        ++i;
    }
    return fields;
}

TextSheetWriter::PendingRow* TextSheetWriter::RowFor(int32_t row) {
    if (row < baseRow_) return nullptr;
    size_t index = static_cast<size_t>(row - baseRow_);
    while (pending_.size() <= index) {
        pending_.emplace_back();
        if (!spareTexts_.empty()) {
            pending_.back().text = std::move(spareTexts_.back());
            spareTexts_.pop_back();
        }
    }
    return &pending_[index];
}

bool TextSheetWriter::WasEmitted(int32_t row, int32_t column) const {
    auto it = std::upper_bound(emitted_.begin(), emitted_.end(), row,
                               [](int32_t r, const EmittedRun& run) { return r < run.firstRow; });
    if (it == emitted_.begin()) return false;
    --it;
    if (row > it->lastRow) return false;
    return InSpans(patterns_[it->pattern], column);
}

int TextSheetWriter::AddCell(int32_t row, int32_t column, std::string_view field) {
    if (!claims_.empty()) {
        // Single writes never run beside a block write.
        std::unique_lock lock(stateMutex_);
        if (int rc = SettleClaims(lock)) return rc;
    }
    ++writeCount_;
    if (row != lastWriteRow_) {
        EmitIdleRows(row);
        lastWriteRow_ = row;
    }
    PendingRow* p = RowFor(row);
    if (!p) {
        // The row is already in the file: keep the cell for the merge at close.
        auto& cells = late_[row];
        if (WasEmitted(row, column) || cells.count(column)) return SHEETCVT_E_TWICE;
        cells.emplace(column, std::string(field));
        return 0;
    }
    p->lastTouch = writeCount_;
    if (column > p->lastColumn) {
        size_t tabs = static_cast<size_t>(p->lastColumn < 0 ? column : column - p->lastColumn);
        p->text.append(tabs, '\t');
        p->text.append(field);
        p->lastColumn = column;
        AddSpan(p->spans, column);
        return 0;
    }
    if (InSpans(p->spans, column)) return SHEETCVT_E_TWICE;
    AddSpan(p->spans, column);
    p->strays.emplace_back(column, std::string(field));
    return 0;
}

int TextSheetWriter::PutString(int32_t row, int32_t column, std::string_view text) {
    if (!NeedsQuotes(text)) return AddCell(row, column, text);
    std::string field;
    AppendField(field, text);
    return AddCell(row, column, field);
}

int TextSheetWriter::PutNumber(int32_t row, int32_t column, double value, NumberFormat format) {
    char buffer[kNumberTextMax];
    size_t n = FormatNumber(buffer, value, format);
    return AddCell(row, column, std::string_view(buffer, n));
}

void TextSheetWriter::EmitIdleRows(int32_t currentRow) {
    while (!pending_.empty() && baseRow_ < currentRow) {
        const PendingRow& front = pending_.front();
        if (front.lastTouch != 0 && writeCount_ - front.lastTouch < kIdleWrites) break;
        EmitFront();
    }
}

void TextSheetWriter::EmitFront() {
    Settle();
    PendingRow& p = pending_.front();
    if (p.strays.empty()) {
        out_.Write(p.text);
    } else {
        // Rebuild the row in column order.
        std::vector<std::string> fields = SplitTextRow(p.text);
        for (auto& [column, field] : p.strays) {
            if (fields.size() <= static_cast<size_t>(column))
                fields.resize(static_cast<size_t>(column) + 1);
            fields[static_cast<size_t>(column)] = SplitTextRow(field).front();
        }
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) line.push_back('\t');
            AppendField(line, fields[i]);
        }
        out_.Write(line);
    }
    out_.Write("\r\n", 2);
    NoteEmitted(baseRow_, baseRow_, p.spans);
    p.text.clear();
    spareTexts_.push_back(std::move(p.text));
    pending_.pop_front();
    ++baseRow_;
}

void TextSheetWriter::NoteEmitted(int32_t first, int32_t last, const Spans& spans) {
    if (!emitted_.empty() && emitted_.back().lastRow + 1 == first &&
        patterns_[emitted_.back().pattern] == spans) {
        emitted_.back().lastRow = last;
        return;
    }
    if (patterns_.empty() || patterns_.back() != spans) patterns_.push_back(spans);
    emitted_.push_back({first, last, patterns_.size() - 1});
}

// A block of several rows none of which has been written, pending or
// claimed is claimed at once and formatted outside the lock, so that several
// threads can format blocks at the same time; claims reach the file in row
// order (EmitReadyClaims). Every other block waits for the claims to settle
// and joins the rows as single cells would: a single row joins its pending
// record, so that a row written in pieces from left to right stays one row;
// a first row that holds cells left of the block takes the block's first
// row. Anything else goes cell by cell.
int TextSheetWriter::PutCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                              const SheetcvtCell* cells) {
    std::unique_lock lock(stateMutex_);
    const size_t width = static_cast<size_t>(columnCount);
    const int32_t lastRow = row + rowCount - 1;
    const bool fresh = rowCount > 1 && row >= baseRow_ + static_cast<int64_t>(pending_.size()) &&
                       !ClaimsOverlap(row, lastRow);
    if (!fresh) {
        if (int rc = SettleClaims(lock)) return rc;
        const int64_t pendingEnd = baseRow_ + static_cast<int64_t>(pending_.size());
        if (row < baseRow_) return kCellByCell;
        if (row < pendingEnd && pending_[static_cast<size_t>(row - baseRow_)].lastColumn >= column)
            return kCellByCell;
        if (rowCount > 1 && row + 1 < pendingEnd) return kCellByCell;

        writeCount_ += static_cast<uint64_t>(rowCount) * width;
        auto appendToPending = [&](PendingRow& p) {
            TextBuffer& text = scratch_;
            text.Clear();
            AppendRows(text, cells, width, 0, 0, 1);
            p.text.append(static_cast<size_t>(p.lastColumn < 0 ? column : column - p.lastColumn),
                          '\t');
            p.text.append(text.Data(), text.Size() - 2); // without its line end
            p.lastColumn = column + columnCount - 1;
            if (!p.spans.empty() && p.spans.back().second + 1 == column)
                p.spans.back().second = p.lastColumn;
            else
                p.spans.emplace_back(column, p.lastColumn);
            p.lastTouch = writeCount_;
        };
        if (rowCount == 1) {
            if (row != lastWriteRow_) {
                EmitIdleRows(row);
                lastWriteRow_ = row;
            }
            appendToPending(*RowFor(row));
            return 0;
        }
        if (row < pendingEnd) {
            appendToPending(pending_[static_cast<size_t>(row - baseRow_)]);
            cells += width;
            ++row;
            --rowCount;
        }
    } else {
        writeCount_ += static_cast<uint64_t>(rowCount) * width;
    }
    lastWriteRow_ = lastRow;
    // Rows before the block that are still pending go first; while claims
    // are outstanding nothing is pending.
    while (!pending_.empty())
        EmitFront();

    Claim* claim = NewClaim(row, lastRow, column, columnCount);
    // The threads of the pool help a caller that writes its blocks alone;
    // callers that take turns format their blocks side by side already, so
    // once blocks have come from a second thread the pool is left out, also
    // when one of them happens to write two blocks in a row.
    const std::thread::id caller = std::this_thread::get_id();
    if (lastCaller_ != std::thread::id() && caller != lastCaller_) severalCallers_ = true;
    const bool alone = formatting_++ == 0 && claims_.size() == 1;
    const bool usePool = alone && !severalCallers_ && caller == lastCaller_;
    lastCaller_ = caller;
    lock.unlock();
    bool formatted = FormatClaim(*claim, cells, usePool);
    lock.lock();
    --formatting_;
    claim->ready = true;
    if (!formatted) {
        // Out of memory: the claim is given up and the failure sticks.
        claim->parts.clear();
        claim->count = 0;
    }
    EmitReadyClaims();
    claimsChanged_.notify_all();
    lock.unlock();
    WriteQueued();
    if (!formatted) return SHEETCVT_E_MEMORY;
    return writeFailed_ ? SHEETCVT_E_WRITE : 0;
}

bool TextSheetWriter::ClaimsOverlap(int32_t first, int32_t last) const {
    auto it = claims_.upper_bound(last);
    if (it == claims_.begin()) return false;
    --it;
    return it->second->lastRow >= first;
}

TextSheetWriter::Claim* TextSheetWriter::NewClaim(int32_t first, int32_t last, int32_t column,
                                                  int32_t columnCount) {
    std::unique_ptr<Claim> claim;
    if (spareClaims_.empty()) {
        std::lock_guard lock(writeMutex_);
        for (auto& written : written_)
            spareClaims_.push_back(std::move(written));
        written_.clear();
    }
    if (!spareClaims_.empty()) {
        claim = std::move(spareClaims_.back());
        spareClaims_.pop_back();
    } else {
        claim = std::make_unique<Claim>();
    }
    claim->firstRow = first;
    claim->lastRow = last;
    claim->spans = {{column, column + columnCount - 1}};
    claim->column = column;
    claim->ready = false;
    claim->count = 0;
    Claim* raw = claim.get();
    claims_.emplace(first, std::move(claim));
    return raw;
}

bool TextSheetWriter::FormatClaim(Claim& claim, const SheetcvtCell* cells, bool usePool) {
    const size_t rowCount = static_cast<size_t>(claim.lastRow - claim.firstRow + 1);
    const size_t width = static_cast<size_t>(claim.spans.front().second - claim.column + 1);
    const size_t leadingTabs = static_cast<size_t>(claim.column);
    const size_t total = rowCount * width;
    try {
        size_t count = 1;
        // Split only over threads that can run side by side: on one core
        // the parts would merely take turns.
        const size_t threads =
            std::min(kq::WorkerPool::Shared().Threads(), kq::WorkerPool::UsableCores());
        if (usePool && threads > 1 && total >= kParallelCells) {
            count = std::min<size_t>({total / kPartCells, size_t{2} * threads, rowCount});
            count = std::max<size_t>(count, 1);
        }
        if (claim.parts.size() < count) claim.parts.resize(count);
        claim.count = count;
        // Room for the text of rows a quarter longer than the rows before,
        // so that the buffers rarely grow (and copy) while they are filled.
        const size_t rowBytes = rowBytes_.load(std::memory_order_relaxed);
        // Emptied first, so that a buffer that grows copies nothing of the
        // block it held before.
        for (size_t part = 0; part < count; ++part) {
            claim.parts[part].Clear();
            claim.parts[part].Reserve((rowCount / count + 1) * (rowBytes + rowBytes / 4));
        }
        auto job = [&](unsigned, size_t part) {
            TextBuffer& text = claim.parts[part];
            text.Clear();
            AppendRows(text, cells, width, leadingTabs, rowCount * part / count,
                       rowCount * (part + 1) / count);
        };
        if (count == 1)
            job(0, 0);
        else
            kq::WorkerPool::Shared().Run(count, job);
        size_t bytes = 0;
        for (size_t part = 0; part < count; ++part)
            bytes += claim.parts[part].Size();
        rowBytes_.store(bytes / rowCount + 1, std::memory_order_relaxed);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Writes the claims at the head of the sheet whose text is ready. Claims
// that wait behind rows nobody claimed are kept until the claims settle,
// unless too many of them wait: then those rows are taken as empty.
void TextSheetWriter::EmitReadyClaims() {
    constexpr size_t kMaxWaiting = 64;
    while (!claims_.empty()) {
        Claim& head = *claims_.begin()->second;
        if (!head.ready) return;
        if (head.firstRow != baseRow_ && claims_.size() <= kMaxWaiting) return;
        EmitHeadClaim();
    }
}

void TextSheetWriter::EmitHeadClaim() {
    auto it = claims_.begin();
    std::unique_ptr<Claim> claim = std::move(it->second);
    claims_.erase(it);
    if (claim->firstRow > baseRow_) {
        // Rows never written before the claim: empty lines.
        Settle();
        for (int32_t r = baseRow_; r < claim->firstRow; ++r)
            out_.Write("\r\n", 2);
        NoteEmitted(baseRow_, claim->firstRow - 1, {});
        baseRow_ = claim->firstRow;
    }
    NoteEmitted(claim->firstRow, claim->lastRow, claim->spans);
    baseRow_ = claim->lastRow + 1;
    WriteBehind(std::move(claim));
}

int TextSheetWriter::SettleClaims(std::unique_lock<std::mutex>& lock) {
    claimsChanged_.wait(lock, [&] { return formatting_ == 0; });
    while (!claims_.empty())
        EmitHeadClaim();
    return writeFailed_ ? SHEETCVT_E_WRITE : 0;
}

// Claims queue up in row order, a few at most: when the queue is full the
// caller waits for the thread writing it, or writes it itself when no
// thread does, so that a file system slower than the formatting holds up
// the blocks that follow rather than letting them pile up in memory.
void TextSheetWriter::WriteBehind(std::unique_ptr<Claim> claim) {
    constexpr size_t kMaxQueued = 32;
    std::unique_lock lock(writeMutex_);
    while (toWrite_.size() >= kMaxQueued) {
        if (!writerBusy_)
            DrainQueue(lock);
        else
            writeChanged_.wait(lock);
    }
    toWrite_.push_back(std::move(claim));
}

void TextSheetWriter::WriteQueued() {
    std::unique_lock lock(writeMutex_);
    if (!writerBusy_ && !toWrite_.empty()) DrainQueue(lock);
}

void TextSheetWriter::DrainQueue(std::unique_lock<std::mutex>& lock) {
    writerBusy_ = true;
    while (!toWrite_.empty()) {
        Claim& claim = *toWrite_.front();
        lock.unlock();
        for (size_t part = 0; part < claim.count; ++part)
            out_.Write(claim.parts[part].Data(), claim.parts[part].Size());
        if (out_.Failed()) writeFailed_ = true;
        lock.lock();
        try {
            written_.push_back(std::move(toWrite_.front()));
        } catch (const std::bad_alloc&) {
            // Not kept for reuse: the claim is freed below.
        }
        toWrite_.pop_front();
        writeChanged_.notify_all();
    }
    writerBusy_ = false;
    writeChanged_.notify_all();
}

void TextSheetWriter::Settle() {
    std::unique_lock lock(writeMutex_);
    while (writerBusy_ || !toWrite_.empty()) {
        if (!writerBusy_)
            DrainQueue(lock);
        else
            writeChanged_.wait(lock);
    }
}

int TextSheetWriter::Finish() {
    {
        std::unique_lock lock(stateMutex_);
        if (int rc = SettleClaims(lock)) return rc;
    }
    Settle();
    while (!pending_.empty())
        EmitFront();
    // Rows never written still get their (empty) line.
    while (baseRow_ < rows_) {
        out_.Write("\r\n", 2);
        ++baseRow_;
    }
    if (!out_.Flush()) return SHEETCVT_E_WRITE;
    if (!late_.empty()) return MergeLateCells();
    return 0;
}

// Rewrites the file with the cells that arrived after their row was written.
int TextSheetWriter::MergeLateCells() {
    // The rows written so far are read back from the temporary itself; the
    // merged file is a second temporary that then takes its place.
    const int copy = ::dup(out_.Descriptor());
    FILE* in = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
    if (!in) {
        if (copy >= 0) ::close(copy);
        return SHEETCVT_E_WRITE;
    }
    std::rewind(in);
    OutputFile merged;
    if (!merged.Create(out_.Path())) {
        std::fclose(in);
        return SHEETCVT_E_WRITE;
    }
    std::string line;
    int32_t row = 0;
    bool inQuotes = false;
    int c;
    auto finishRow = [&] {
        auto it = late_.find(row);
        if (it == late_.end()) {
            merged.Write(line);
        } else {
            std::vector<std::string> fields = SplitTextRow(line);
            for (auto& [column, field] : it->second) {
                if (fields.size() <= static_cast<size_t>(column))
                    fields.resize(static_cast<size_t>(column) + 1);
                fields[static_cast<size_t>(column)] = SplitTextRow(field).front();
            }
            std::string out;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) out.push_back('\t');
                AppendField(out, fields[i]);
            }
            merged.Write(out);
        }
        merged.Write("\r\n", 2);
        line.clear();
        ++row;
    };
    while ((c = std::getc(in)) != EOF) {
        if (c == '"') inQuotes = !inQuotes;
        if (!inQuotes && c == '\r') {
            int next = std::getc(in);
            if (next == '\n') {
                finishRow();
                continue;
            }
            if (next != EOF) std::ungetc(next, in);
        }
        line.push_back(static_cast<char>(c));
    }
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed) return SHEETCVT_E_WRITE;
    if (!line.empty()) finishRow();
    if (!merged.Flush()) return SHEETCVT_E_WRITE;
    out_.ReplaceWith(merged);
    return 0;
}

} // namespace sheetcvt
