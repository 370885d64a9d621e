// Mapping a source column onto the output grid: lead, nearest and
// interpolated samples by type, and the samples past the source's end.
#include "ChannelDataManager.h"
#include "SPDocument.h"
#include "SyncChannelData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The value is held at 32 bits here and narrowed to 16 when the column's type stores four-byte
// samples.
struct Source {
    uint16_t status;
    int32_t value;
};

// One channel column of the given type, on a source step h with source
// sample 0 at g on the output grid (step f = 100 ms).
class Resampled {
public:
    // Lays the samples out in column 0 of the manager and resamples at once, so a test only has to
    // read Status and Value. The sample size follows from the type's low byte: 0x0202 gives 2 + 2
    // = 4 bytes, 0x0104 gives 6, which is two of status and four of value.
    Resampled(LONG type, const std::vector<Source>& column, double h, double g, LONG n) {
        const int size = (type & 0xFF) + 2 == 4 ? 4 : 6;
        // A fatal ASSERT cannot be used in a constructor, so a failed Setup is recorded and the
        // code runs on.
        EXPECT_EQ(m_manager.Setup(static_cast<LONG>(column.size()), 1), 0);
        m_manager.m_descriptors[0] = KQDllChReadBuffer{type, size, nullptr, 0};
        m_manager.m_batchCount = 1;
        for (std::size_t i = 0; i < column.size(); ++i) {
            BYTE* p = m_manager.Column(0) + i * size;
            std::memcpy(p, &column[i].status, 2);
            if (size == 4) {
                const int16_t v = static_cast<int16_t>(column[i].value);
                std::memcpy(p + 2, &v, 2);
            } else {
                std::memcpy(p + 2, &column[i].value, 4);
            }
        }
        m_manager.m_clockRatio = 1.0;
        m_manager.m_unitPerScan = h;
        // The output times set below start at 1000000, so adding g puts source sample 0 that far
        // after output 0. The cast drops a fraction, so an offset passed to this class has to be
        // whole to mean what it says.
        m_manager.m_pcScan0 = 1000000 + static_cast<LONGLONG>(g);
        m_manager.m_currentChannel = 0;
        m_data.Prepare(n, n, type, 2);
        m_data.SetGrid(100, 1, 0);
        m_data.SetTimes(KQTime{1000, 0}, KQTime{2000, 0}, KQTime{1000, 0}, KQTime{2000, 0}, 1000000,
                        2000000, 1.0);
        m_data.Resample(m_manager, 0);
    }
    uint16_t Status(int i) const {
        uint16_t s;
        std::memcpy(&s, m_data.Samples() + i * m_data.SampleSize(), 2);
        return s;
    }
    // Four-byte samples are sign-extended whatever their type: a stored 0xFFF2 comes back as -14
    // even from an unsigned column, and expectations must be written that way. Six-byte samples
    // return their four value bytes unchanged, so a float arrives as its raw bits.
    int32_t Value(int i) const {
        const BYTE* p = m_data.Samples() + i * m_data.SampleSize() + 2;
        if (m_data.SampleSize() == 4) {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    float Float(int i) const {
        const int32_t raw = Value(i);
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }

private:
    CGKQSPChannelDataManager m_manager;
    CGKQSPSyncChannelData m_data;
};

// Copies the bits so that floats can travel through the int32_t fields; a plain conversion would
// turn 1.5 into 1.
int32_t Bits(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// Equal steps and g = 0 put output i exactly on sample i, so interpolation changes nothing. Five
// outputs for three samples leave outputs 3 and 4 beyond the column.
TEST(Resample, SameStepCopiesAndMarksThePastEnd) {
    const Resampled r(0x0002, {{0x0001, 5}, {0x0003, 6}, {0x0012, 7}}, 100, 0, 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.Value(i), 5 + i);
    EXPECT_EQ(r.Status(2), 0x0012);
    // Past the end: no value, carrying the last sample's low status byte.
    EXPECT_EQ(r.Status(3), 0x8612);
    // The carried byte persists: output 4 still has 0x12 although the output before it was missing
    // as well.
    EXPECT_EQ(r.Status(4), 0x8612);
    EXPECT_EQ(r.Value(3), 0);
}

// Outputs 0 and 1 lie 250 and 150 before sample 0, more than the source step of 100, so they are
// missing; output 2 lies only 50 before it. The value 40 is expected even of the float type
// 0x0104, because a sample taken whole keeps its bits.
TEST(Resample, LeadBeforeTheSourceIsMissingForEveryType) {
    for (LONG type : {0x0002, 0x0202, 0x0004, 0x0204, 0x0104}) {
        // Source sample 0 lies 2.5 steps into the grid.
        const Resampled r(type, {{0, 40}, {0, 41}, {0, 42}, {0, 43}}, 100, 250, 6);
        EXPECT_EQ(r.Status(0), 0x8600) << type;
        EXPECT_EQ(r.Status(1), 0x8600) << type;
        // Half a step before sample 0: sample 0 itself.
        EXPECT_EQ(r.Status(2), 0) << type;
        EXPECT_EQ(r.Value(2), 40) << type;
    }
}

TEST(Resample, OutputOnTheFirstSourceSampleTakesIt) {
    // Source sample 0 lies exactly on output k: output k is sample 0,
    // whatever the source step; outputs before it have no value unless
    // they lie within one source step of it.
    const struct {
        double h, g;
        int k;
    } cases[] = {{100, 100, 1}, {100, 300, 3}, {99, 500, 5}, {101, 400, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "h " << c.h << " g " << c.g);
        const Resampled r(0x0002, {{0x0001, 40}, {0x0001, 41}, {0x0001, 42}}, c.h, c.g, c.k + 2);
        // With h 101 and g 400, output 3 lies 100 before sample 0, less than one step, and takes
        // it. With h 99 and g 500, output 4 is also 100 before, but that exceeds the step and it
        // is missing. A distance equal to the step counts as missing, as the two cases with h 100
        // show.
        for (int i = 0; i < c.k; ++i)
            EXPECT_EQ(r.Status(i), c.g - i * 100 < c.h ? 0x0001 : 0x8600) << i;
        EXPECT_EQ(r.Status(c.k), 0x0001);
        EXPECT_EQ(r.Value(c.k), 40);
    }
}

TEST(Resample, LeadNeverRunsPastTheOutput) {
    // Sample 0 lies 1000 output steps in while only three outputs exist, so the lead must be cut
    // to the output's length or it would write past the buffer.
    const Resampled r(0x0002, {{0, 1}}, 100, 100000, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.Status(i), 0x8600);
}

TEST(Resample, InterpolatesInEachTypesArithmetic) {
    struct Case {
        LONG type;
        int32_t a, b;
        int32_t expected; // at q = h / 2 with h = 2 f
    };
    // For 0x0202 the inputs count as 65520 and 65523; the middle, 65521.5, rounds to 65522 or
    // 0xFFF2, and the cast matches the sign extension in Value. The pair -2147483647 and
    // 2147483647 differs by 4294967294, which a signed 32-bit difference cannot hold, so the
    // result 0 needs wider arithmetic.
    const Case cases[] = {
        {0x0002, 10, 13, 12}, // 11.5 rounds half away from zero
        {0x0002, -10, -13, -12},
        {0x0202, 0xFFF0, 0xFFF3, static_cast<int16_t>(0xFFF2)}, // read unsigned
        {0x0004, 2000000001, 2000000004, 2000000003},
        {0x0004, -2147483647, 2147483647, 0},
        {0x0204, static_cast<int32_t>(4000000000u), static_cast<int32_t>(4000000003u),
         static_cast<int32_t>(4000000002u)},
        {0x0104, Bits(1.0f), Bits(2.0f), Bits(1.5f)},
        // Interpolation switched off: the nearer (right) sample.
        {0x0802, 10, 13, 13},
    };
    for (const Case& c : cases) {
        // Source step 200 ms: output 1 lies midway between samples 0 and 1.
        const Resampled r(c.type, {{0, c.a}, {0, c.b}}, 200, 0, 2);
        EXPECT_EQ(r.Value(1), c.expected) << std::hex << c.type;
        EXPECT_EQ(r.Status(1), 0) << std::hex << c.type;
    }
}

TEST(Resample, FlaggedNeighboursAreTakenWholeNotInterpolated) {
    // Output 1 is a quarter step after sample 0: the nearer is sample 0.
    const Resampled flagged(0x0002, {{0x0200, 10}, {0, 20}}, 400, 0, 2);
    // Status 0x0200 has a flag in its high byte, so output 1 copies sample 0 with its value and
    // status.
    EXPECT_EQ(flagged.Value(1), 10);
    EXPECT_EQ(flagged.Status(1), 0x0200);
    const Resampled plain(0x0002, {{0x0010, 10}, {0, 20}}, 400, 0, 2);
    // Status 0x0010 lies in the low byte and does not stop interpolation: 10 + 100 * 10 / 400 =
    // 12.5. The status itself is not mixed but comes from the nearer sample.
    EXPECT_EQ(plain.Value(1), 13); // 12.5 rounded
    EXPECT_EQ(plain.Status(1), 0x0010);
}

TEST(Resample, EmptyColumnGivesNoValues) {
    // With no last sample there is no low status byte to carry, so the status is a bare 0x8600.
    const Resampled r(0x0104, {}, 100, 0, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Status(i), 0x8600);
        EXPECT_EQ(r.Value(i), 0);
    }
}

} // namespace

namespace {

TEST(Resample, LongChannelsReportProgressEveryPercent) {
    // The two lengths test the limit from both sides: 2000000 samples report progress, exactly
    // 1500000 do not. A single source sample is enough, since only the reports are checked.
    for (LONG n : {2000000, 1500000}) {
        CGKQSPChannelDataManager manager;
        ASSERT_EQ(manager.Setup(1, 1), 0);
        manager.m_descriptors[0] = KQDllChReadBuffer{2, 4, nullptr, 0};
        std::memset(manager.Column(0), 0, 4);
        manager.m_clockRatio = 1.0;
        manager.m_unitPerScan = 100;
        manager.m_pcScan0 = 1000000;
        CHeadlessViewerLink viewer;
        CHeadlessStatusDisplay status;
        CGKQSPDocument document(&viewer, &status);
        CGKQSPSyncChannelData data;
        // Resample finds the status display through the document, so this has to be set before the
        // call.
        data.m_document = &document;
        data.Prepare(n, n, 2, 2);
        // The last argument, 4, reappears in the progress text as Ch.00005, one higher.
        data.SetGrid(100, 1, 4);
        data.SetTimes(KQTime{1000, 0}, KQTime{2000, 0}, KQTime{1000, 0}, KQTime{2000, 0}, 1000000,
                      2000000, 1.0);
        data.Resample(manager, 0);
        if (n > 1500000) {
            // One hundred reports with 99 as the last fit a count from 0 to 99; a closing 100
            // percent is not expected.
            EXPECT_EQ(status.m_channelReports, 100);
            EXPECT_EQ(status.m_channelText, "Processing Ch.00005 data... ");
            EXPECT_EQ(status.m_channelPercent, 99);
        } else {
            EXPECT_EQ(status.m_channelReports, 0) << "only channels above 1,500,000 samples";
        }
    }
}

} // namespace

namespace {

// A column resampled window by window, in pieces of any size, equals the
// column resampled whole: lead, interpolation, flagged and missing
// neighbours, the carried status byte and the samples past the end.
TEST(Resample, WindowsAndPiecesGiveTheWholeColumn) {
    struct GridCase {
        double h, g;
    };
    const GridCase grids[] = {{100, 0}, {97.3, 250.5}, {103.1, -180.2}, {100, 40}, {250, 1000}};
    const LONG types[] = {0x0002, 0x0202, 0x0004, 0x0204, 0x0104, 0x0802};
    // The fixed seed makes each run draw the same data and cuts, so a failure can be repeated. The
    // shift drops the low bits, which repeat with short periods in a generator of this kind.
    uint32_t seed = 12345;
    auto random = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (LONG type : types) {
        const int size = (type & 0xFF) + 2 == 4 ? 4 : 6;
        const long long c = 700;
        std::vector<BYTE> column(c * size);
        for (long long k = 0; k < c; ++k) {
            // The last four statuses have flag bits in the high byte and the first four do not.
            // Half the samples are therefore flagged, and about one pair of neighbours in four is
            // interpolated.
            const uint16_t statuses[] = {0, 0, 0, 0x0013, 0x0200, 0x8600, 0x0400, 0x8000};
            const uint16_t status = statuses[random() % 8];
            // random() yields only 24 bits; the multiplication, which wraps at 32 bits, spreads
            // them so that the sign and the top byte vary too.
            const int32_t value = static_cast<int32_t>(random() * 2654435761u);
            std::memcpy(&column[k * size], &status, 2);
            if (size == 4) {
                const int16_t v = static_cast<int16_t>(value);
                std::memcpy(&column[k * size + 2], &v, 2);
            } else {
                std::memcpy(&column[k * size + 2], &value, 4);
            }
        }
        for (const GridCase& gc : grids) {
            ResampleGrid grid;
            grid.f = 100;
            grid.g = gc.g;
            grid.h = gc.h;
            grid.columnLength = c;
            // At step 100 the 700 samples run out before output 760, which covers the tail past
            // the source. At step 250 the source outlasts the output, and the later windows must
            // add nothing.
            grid.count = 760;
            grid.type = type;
            grid.sourceSize = grid.outputSize = size;
            // For g 250.5 and h 97.3 this is floor(3.57) = 3. With g at or below 0 the default
            // stays.
            if (grid.g > 0) grid.leadEnd = static_cast<LONG>(std::floor(grid.g / grid.h + 1));

            std::vector<BYTE> whole(grid.count * size), pieces(grid.count * size);
            ResampleCursor cursor;
            ASSERT_EQ(ResampleWindow(grid, cursor, column.data(), 0, c, whole.data(), grid.count),
                      grid.count);

            ResampleCursor pieceCursor;
            // Windows of 1 to 90 samples follow each other without overlap, so the two neighbours
            // of one output can fall into different windows. Only the cursor links the calls, so
            // whatever the earlier window contributes must pass through it.
            for (long long first = 0; first < c;) {
                const long long end = std::min<long long>(c, first + 1 + random() % 90);
                for (;;) {
                    const LONG room = 1 + random() % 40;
                    // The index of the first output not yet written, read before the call because
                    // ResampleWindow moves it on.
                    const LONG at = pieceCursor.next;
                    const LONG got =
                        ResampleWindow(grid, pieceCursor, column.data() + first * size, first, end,
                                       pieces.data() + static_cast<std::size_t>(at) * size, room);
                    // A filled room may mean that more outputs are ready, so the same window is
                    // offered again. If the room was filled exactly by the last output, the next
                    // call returns 0, which still ends the loop because room is at least 1.
                    if (got < room) break;
                }
                // Has to run before first moves on: the next call is given samples from end onward
                // only.
                EndWindow(grid, pieceCursor, column.data() + first * size, first, end);
                first = end;
            }
            EXPECT_EQ(pieceCursor.next, grid.count);
            EXPECT_EQ(pieces, whole)
                << std::hex << type << std::dec << " h " << gc.h << " g " << gc.g;
        }
    }
}

} // namespace

namespace {

// The mapping written out sample by sample, as the resampling is defined.
std::vector<BYTE> ReferenceResample(const ResampleGrid& grid, const std::vector<BYTE>& column) {
    // One size serves for reading and writing, and the interpolation below works on 16-bit values
    // only, so this reference suits 16-bit types with equal source and output sizes.
    const int size = grid.sourceSize;
    auto load = [&](long long k, uint16_t* status, int32_t* raw) {
        std::memcpy(status, &column[k * size], 2);
        if (size == 4) {
            int16_t v;
            std::memcpy(&v, &column[k * size + 2], 2);
            *raw = v;
        } else {
            std::memcpy(raw, &column[k * size + 2], 4);
        }
    };
    // Adds half away from zero before the cast drops the fraction: 11.5 gives 12 and -11.5 gives
    // -12.
    auto round = [](double v) { return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5); };
    std::vector<BYTE> out(static_cast<std::size_t>(grid.count) * size);
    auto put = [&](LONG i, uint16_t status, int32_t value) {
        std::memcpy(&out[i * size], &status, 2);
        if (size == 4) {
            const int16_t v = static_cast<int16_t>(value);
            std::memcpy(&out[i * size + 2], &v, 2);
        } else {
            std::memcpy(&out[i * size + 2], &value, 4);
        }
    };
    const double f = grid.f, g = grid.g, h = grid.h;
    const long long c = grid.columnLength;
    uint16_t lastLow = 0;
    for (LONG i = 0; i < grid.count; ++i) {
        const double t = i * f;
        uint16_t s0 = 0;
        int32_t r0 = 0;
        if (c > 0) load(0, &s0, &r0);
        if (i < grid.leadEnd) {
            // With h 100 and g 50, leadEnd is 1 and output 0, lying 50 before sample 0, takes that
            // sample.
            if (c > 0 && t < g && g - t < h)
                put(i, s0, r0);
            else
                put(i, 0x8600, 0);
            continue;
        }
        // Once t has reached g, m is the sample at or before the output and q below is the
        // distance past it. For t 300, g 25 and h 50, m is 5 and q is 25, exactly half a step,
        // which goes to the right sample.
        const long long m = static_cast<long long>((t - g) / h);
        uint16_t sa = 0x8600 | lastLow, sb = sa;
        int32_t ra = 0, rb = 0;
        const bool aIn = m >= 0 && m < c;
        if (aIn) load(m, &sa, &ra);
        if (m + 1 >= 0 && m + 1 < c) {
            load(m + 1, &sb, &rb);
        } else if (aIn) {
            // The last sample has no right neighbour, so it stands in for it and interpolation
            // returns it unchanged. Further out both sides stay missing.
            sb = sa;
            rb = ra;
        }
        // Stored after sa and sb are settled, so it takes effect from the next output. When both
        // are missing, sb already holds the old byte and passes it along.
        lastLow = sb & 0xFF;
        const double q = t - (g + m * h);
        const bool right = q >= h / 2;
        // The mask 0x87 matches high bytes such as 0x02, 0x04 and 0x86, so a missing neighbour is
        // never blended into a value, while 0x0013 has no high byte and lets interpolation go on.
        if ((grid.type & 0x0800) || ((sa >> 8) & 0x87) || ((sb >> 8) & 0x87)) {
            put(i, right ? sb : sa, right ? rb : ra);
            continue;
        }
        int32_t value;
        // The loader sign-extends, so the unsigned type is cast back to uint16_t before mixing.
        // Halfway from 0xFFF0 to 0x0010 is then 32768, where signed arithmetic would give 0.
        if ((grid.type & 0xF3FF) == 0x0202) {
            const long long va = static_cast<uint16_t>(ra), vb = static_cast<uint16_t>(rb);
            value = static_cast<int16_t>(static_cast<uint16_t>(round(va + q * (vb - va) / h)));
        } else {
            value = static_cast<int16_t>(
                round(static_cast<int16_t>(ra) +
                      q * (static_cast<int16_t>(rb) - static_cast<int16_t>(ra)) / h));
        }
        put(i, right ? sb : sa, value);
    }
    return out;
}

// The 16-bit types against the arithmetic written out plainly, over many
// grids: exact ones, where outputs meet source samples and midpoints, and
// ones where a step's inverse would round differently from the division.
TEST(Resample, SixteenBitTypesMatchThePlainArithmetic) {
    uint32_t seed = 99;
    auto random = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const long long c = 3000;
    std::vector<BYTE> column(c * 4);
    for (long long k = 0; k < c; ++k) {
        // Only about one sample in fifty is flagged, so nearly all outputs go through the
        // arithmetic. Every seventh value is drawn from the full 16 bits, which makes large jumps
        // in an otherwise regular ramp.
        const uint16_t status = random() % 50 == 0 ? 0x0200 : 0;
        const int16_t value = static_cast<int16_t>(k % 7 == 0 ? random() : (k * 37) % 2000);
        std::memcpy(&column[k * 4], &status, 2);
        std::memcpy(&column[k * 4 + 2], &value, 2);
    }
    // With the last three an output times the step's inverse falls just
    // short of the whole number the division gives.
    std::vector<std::pair<double, double>> steps = {
        {100, 0},        {100, 50},     {200, 0},  {50, 25},  {100, -300},
        {1000.0 / 3, 0}, {100.3, 12.5}, {90.2, 0}, {90.4, 0}, {90.7, 0}};
    // Adds steps from 90 to 109.99 with offsets from -200 to 199.99. A braced list is evaluated
    // left to right, so the two draws of a pair keep their order.
    for (int k = 0; k < 40; ++k)
        steps.push_back({90 + (random() % 2000) / 100.0, (random() % 40000) / 100.0 - 200});
    for (LONG type : {0x0002, 0x0202}) {
        for (const auto& [h, g] : steps) {
            ResampleGrid grid;
            grid.f = 100;
            grid.g = g;
            grid.h = h;
            grid.columnLength = c;
            grid.count = 3100;
            grid.type = type;
            grid.sourceSize = grid.outputSize = 4;
            if (g > 0) grid.leadEnd = static_cast<LONG>(std::floor(g / h + 1));
            std::vector<BYTE> out(grid.count * 4);
            ResampleCursor cursor;
            ASSERT_EQ(ResampleWindow(grid, cursor, column.data(), 0, c, out.data(), grid.count),
                      grid.count);
            EXPECT_EQ(out, ReferenceResample(grid, column))
                << std::hex << type << std::dec << " h " << h << " g " << g;
        }
    }
}

} // namespace

namespace {

// The vector loop against the plain one: every value type, every pairing of
// source and output sample sizes, grids finer and coarser than the source
// and shifted either way, random values (NaN and infinite floats among
// them) and statuses, the column whole and in random windows and pieces.
TEST(Resample, VectorLoopGivesThePlainLoopsBytes) {
    // The call switches the vector loop on and tells whether it is available. Without it both runs
    // would use the plain loop and the comparison would prove nothing.
    if (!UseVectorResampling(true)) GTEST_SKIP() << "no vector instructions here";
    uint32_t seed = 2024;
    auto random = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    struct GridCase {
        double f, h, g;
    };
    // With f 0 all outputs share one time, halfway between samples 0 and 1. With f 1000 the source
    // ends after about 160 of the 1700 outputs, and the rest lie past its end.
    const GridCase grids[] = {{100, 100, 0},        {100, 100, 37.25}, {100, 97.3, 250.5},
                              {100, 103.1, -180.2}, {100, 33.3, 0.4},  {100, 250, 1000},
                              {100, 1000.0 / 3, 7}, {10, 100, -95},    {1000, 100, 12345.6},
                              {100, 90.7, 0},       {0, 100, -50},     {100, 200, 0},
                              {100, 200, 50}};
    const LONG types[] = {0x0002, 0x0202, 0x0004, 0x0204, 0x0104, 0x0802, 0x0804};
    const uint16_t statuses[] = {0, 0, 0, 0, 0, 0x0013, 0x0200, 0x8600, 0x0400, 0x8000, 0x0100};
    // Infinities and NaNs of both signs, the smallest subnormal and the largest finite float,
    // given as bits.
    const int32_t specials[] = {0x7F800000, static_cast<int32_t>(0xFF800000),
                                0x7FC00001, static_cast<int32_t>(0xFFC12345),
                                0x00000001, 0x7F7FFFFF};
    for (LONG type : types) {
        // The sizes are set apart from the type, so even 0x0004 is run on four-byte samples, which
        // keep only the low 16 bits of the value.
        for (int in : {4, 6}) {
            for (int outSize : {4, 6}) {
                const long long c = 1500;
                std::vector<BYTE> column(c * in);
                for (long long k = 0; k < c; ++k) {
                    const uint16_t status = statuses[random() % 11];
                    int32_t value = static_cast<int32_t>(random() * 2654435761u);
                    // Four-byte types get a special value about once in 64 samples. Other float
                    // samples are scaled from an integer to within about 7158 of zero, as raw
                    // random bits would scatter over the whole exponent range.
                    if ((type & 0xFF) == 0x04 && random() % 64 == 0)
                        value = specials[random() % 6];
                    else if ((type & 0x0104) == 0x0104)
                        value = Bits(static_cast<float>(value) / 3.0e5f); // finite floats
                    std::memcpy(&column[k * in], &status, 2);
                    if (in == 4) {
                        const int16_t v = static_cast<int16_t>(value);
                        std::memcpy(&column[k * in + 2], &v, 2);
                    } else {
                        std::memcpy(&column[k * in + 2], &value, 4);
                    }
                }
                for (const GridCase& gc : grids) {
                    ResampleGrid grid;
                    grid.f = gc.f;
                    grid.g = gc.g;
                    grid.h = gc.h;
                    grid.columnLength = c;
                    grid.count = 1700;
                    grid.type = type;
                    grid.sourceSize = in;
                    grid.outputSize = outSize;
                    if (grid.g > 0)
                        grid.leadEnd = static_cast<LONG>(std::floor(grid.g / grid.h + 1));
                    // Uses whichever loop is switched on at the time of the call, so the same
                    // lambda yields both the plain and the vector result.
                    auto whole = [&] {
                        std::vector<BYTE> out(grid.count * outSize);
                        ResampleCursor cursor;
                        ResampleWindow(grid, cursor, column.data(), 0, c, out.data(), grid.count);
                        return out;
                    };
                    UseVectorResampling(false);
                    const std::vector<BYTE> plain = whole();
                    // Must come before the pieces and before the second whole() below, or the
                    // plain loop would be compared with itself.
                    UseVectorResampling(true);
                    std::vector<BYTE> pieces(grid.count * outSize);
                    ResampleCursor cursor;
                    for (long long first = 0; first < c;) {
                        const long long end = std::min<long long>(c, first + 1 + random() % 400);
                        for (;;) {
                            const LONG room = 1 + random() % 300;
                            // The output pointer uses cursor.next as it stands before the call,
                            // since arguments are evaluated before the function can advance it.
                            const LONG got = ResampleWindow(
                                grid, cursor, column.data() + first * in, first, end,
                                pieces.data() + static_cast<std::size_t>(cursor.next) * outSize,
                                room);
                            if (got < room) break;
                        }
                        EndWindow(grid, cursor, column.data() + first * in, first, end);
                        first = end;
                    }
                    const auto where = ::testing::Message()
                                       << std::hex << "type " << type << std::dec << " " << in
                                       << "->" << outSize << " f " << gc.f << " h " << gc.h << " g "
                                       << gc.g;
                    // The vectors are compared as bytes, so NaN results must agree bit for bit;
                    // compared as floats, a NaN would not even equal itself.
                    EXPECT_EQ(whole(), plain) << where;
                    EXPECT_EQ(pieces, plain) << where;
                }
            }
        }
    }
}

} // namespace
