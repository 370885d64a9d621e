// The record walk of the scan reads: runs read in pieces at once, and the
// sinks that spread records into the caller's arrays, with plain or streamed
// stores, at every alignment of those arrays and in either byte order.
#include "CoreChoice.h"
#include "ByteOrder.h"
#include "RecordSinks.h"
#include "RecordWalk.h"

#include "TestFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <numeric>

using namespace filacio;
using filacio_test::TempFolder;

namespace {

// Records whose bytes differ from record to record and place to place.
std::vector<BYTE> MakeRecords(LONG count, LONG stride) {
    // Widened before the multiplication so that the size is not limited by the range of LONG.
    std::vector<BYTE> r(static_cast<std::size_t>(count) * stride);
    // The byte depends on its place and, through i / stride, on its record, so a sample from a
    // neighbouring record or offset shows up. With stride 20, byte 0 is 1 and byte 20 is 131 * 20
    // + 7 + 1 = 2628, cut to 68.
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<BYTE>(i * 131 + i / stride * 7 + 1);
    return r;
}

// An array of `bytes` starting `phase` bytes past a 64-byte boundary, with
// guard bytes on both sides.
struct Placed {
    std::vector<BYTE> storage;
    // Points into the heap block of storage. Moving a Placed hands that block over, so start stays
    // valid when a vector of them grows; a copy would still point into the block of the original.
    BYTE* start;
    std::size_t bytes;
    // The 192 extra bytes pay for the front guard, for up to 63 bytes of rounding and for the
    // phase. What remains is the guard behind the array.
    Placed(std::size_t n, int phase) : storage(n + 192, 0xEE), bytes(n) {
        // Leaves at least 16 guard bytes in front even if the storage itself begins on a 64-byte
        // boundary.
        auto at = reinterpret_cast<std::uintptr_t>(storage.data()) + 16;
        // Rounds up to a multiple of 64: an address of 100 becomes 128, and 128 stays 128.
        at = (at + 63) & ~std::uintptr_t{63};
        start = reinterpret_cast<BYTE*>(at) + phase;
    }
    // Looks at the bytes before start and those from start + bytes to the end of the storage. The
    // array itself is left out, since its contents are compared elsewhere.
    bool guardsIntact() const {
        for (const BYTE* p = storage.data(); p < start; ++p)
            if (*p != 0xEE) return false;
        for (const BYTE* p = start + bytes; p < storage.data() + storage.size(); ++p)
            if (*p != 0xEE) return false;
        return true;
    }
};

// One field of every record, each value reversed as the file's order asks.
std::vector<BYTE> Field(const std::vector<BYTE>& records, LONG stride, int offset, int size,
                        void (*swap)(BYTE*)) {
    // Builds the expected column one value at a time, without the sinks, so that it can serve as
    // the reference for them.
    std::vector<BYTE> out;
    for (std::size_t r = 0; r + stride <= records.size(); r += stride) {
        // Room for the largest field, an 8-byte time; size must not be larger.
        BYTE v[8];
        std::memcpy(v, records.data() + r + offset, size);
        // A null function means that the bytes stay as they lie in the record.
        if (swap) swap(v);
        out.insert(out.end(), v, v + size);
    }
    return out;
}

// Hands the records over in uneven batches, as chunked reads do, and ends
// the walk.
void Feed(RecordSink& sink, const std::vector<BYTE>& records, LONG stride) {
    const LONG count = static_cast<LONG>(records.size() / stride);
    // The five sizes add up to 205 records and then repeat. For 517 records the last batch is cut
    // to 33, so the walk also ends on a batch that fits no pattern.
    const LONG batches[] = {1, 3, 70, 129, 2};
    LONG at = 0;
    for (int b = 0; at < count; b = (b + 1) % 5) {
        const LONG n = std::min(batches[b], count - at);
        sink.take(records.data() + static_cast<std::size_t>(at) * stride, n, stride);
        at += n;
    }
    // A sink may hold samples back between batches, so the arrays are complete only after this
    // call.
    sink.finish();
}

// The channel sizes of the common mixed file: of every eight channels six
// 16-bit ones and two 32-bit ones.
std::vector<int> Mixed32() {
    std::vector<int> sizes;
    // Channels 6, 7, 14, 15 and so on are long: 24 channels of 4 bytes and 8 of 6 bytes, 144 bytes
    // in each record.
    for (int k = 0; k < 32; ++k)
        sizes.push_back(k % 8 < 6 ? 4 : 6);
    return sizes;
}

// Field wants a function that takes nothing but the pointer, so the two sample sizes get a wrapper
// each.
void Swap4Sample(BYTE* p) {
    SwapSample(p, 4);
}
void Swap6Sample(BYTE* p) {
    SwapSample(p, 6);
}

} // namespace

// Each case runs with wide and narrow registers, both byte orders, plain and streamed stores and
// four shifts, 32 runs in all. Each column is compared with the one Field picks out, and the bytes
// around the array must stay as they were.
TEST(FilacioRecordWalk, AdjacentChannelsAtEveryAlignment) {
    struct Case {
        const char* name;
        std::vector<int> sizes; // sample size of each channel
        int first;              // offset of the first channel in the record
        bool nullNext;          // channel 1 is skipped
        // Gives the distance of a channel's array from a 64-byte boundary, which Placed then sets
        // up.
        int (*phase)(int channel, int shift);
    };
    auto same = [](int, int shift) { return 4 * shift; };
    // Four neighbouring channels share a phase and the next four get another: at shift 1, channels
    // 0-3 start at 4, 4-7 at 8, 8-11 at 12 and 12-15 at 0.
    auto byGroup = [](int k, int shift) { return 4 * ((k / 4 + shift) % 4); };
    // Neighbours differ: at shift 0, channels 0 to 3 start at 0, 12, 8 and 4, so the arrays of a
    // group of four do not reach a 16-byte boundary at the same sample.
    auto mixed = [](int k, int shift) { return 4 * ((k * 3 + shift) % 4); };
    // Channel 2 starts at 1, 2, 3 and again 1 for the four shifts, so none of its samples is
    // aligned to 4 bytes. The other channels stay aligned.
    auto odd = [](int k, int shift) { return k == 2 ? 1 + shift % 3 : 4 * shift; };
    const std::vector<Case> cases = {
        {"16 short channels, one phase", std::vector<int>(16, 4), 16, false, same},
        {"16 short channels, a phase per group", std::vector<int>(16, 4), 16, false, byGroup},
        {"16 short channels, phases within a group", std::vector<int>(16, 4), 16, false, mixed},
        {"16 short channels, one array not 4-aligned", std::vector<int>(16, 4), 8, false, odd},
        {"6 short channels after no stamps", std::vector<int>(6, 4), 0, false, byGroup},
        {"3 short channels", std::vector<int>(3, 4), 4, false, same},
        {"short and long channels", {4, 6, 4, 4, 6}, 16, false, same},
        {"a channel without array", std::vector<int>(8, 4), 16, true, same},
        {"six short, two long, four times", Mixed32(), 16, false, byGroup},
        {"long channels only", std::vector<int>(5, 6), 16, false, mixed},
    };
    const LONG count = 517;
    for (const Case& c : cases) {
        const int channelBytes = std::accumulate(c.sizes.begin(), c.sizes.end(), 0);
        // Four bytes follow the last sample, so the records do not end with the channels: 16 short
        // channels after 16 bytes make a stride of 84.
        const LONG stride = c.first + channelBytes + 4;
        const auto records = MakeRecords(count, stride);
        for (bool wide : {false, true})
            for (bool swap : {false, true})
                for (bool stream : {false, true})
                    for (int shift = 0; shift < 4; ++shift) {
                        UseWideSpreading(wide);
                        SCOPED_TRACE(std::string(c.name) + (wide ? ", wide" : "") +
                                     (swap ? ", swapped" : "") + (stream ? ", streamed" : "") +
                                     ", shift " + std::to_string(shift));
                        std::vector<Placed> out;
                        std::vector<KQDllChReadBuffer> buffers;
                        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
                            // Growing out moves the elements but not their heap blocks, so the
                            // start pointers already given to buffers stay good.
                            out.emplace_back(static_cast<std::size_t>(count) * c.sizes[k],
                                             c.phase(static_cast<int>(k), shift));
                            // Long channels are passed with size 2 here, and the checks below
                            // still expect 6 bytes per sample.
                            buffers.push_back({7, c.sizes[k] == 4 ? 4 : 2, out[k].start, 9});
                        }
                        if (c.nullNext) buffers[1].next = nullptr;
                        ChannelsTake sink(buffers.data(), static_cast<LONG>(buffers.size()),
                                          c.first, swap);
                        // The sink goes by the announced number, not by what arrives: a huge one
                        // asks for streamed stores while the test hands over just 517 records.
                        sink.expectRecords(stream ? 1LL << 40 : count);
                        Feed(sink, records, stride);
                        int offset = c.first;
                        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
                            const int size = c.sizes[k];
                            const bool skipped = c.nullNext && k == 1;
                            // The sink must leave each write position behind the last sample, and
                            // a null one must stay null.
                            EXPECT_EQ(buffers[k].next,
                                      skipped ? nullptr : out[k].start + std::size_t(count) * size)
                                << "channel " << k;
                            if (!skipped) {
                                const auto want =
                                    Field(records, stride, offset, size,
                                          swap ? (size == 4 ? Swap4Sample : Swap6Sample) : nullptr);
                                EXPECT_EQ(std::memcmp(out[k].start, want.data(), want.size()), 0)
                                    << "channel " << k;
                            }
                            EXPECT_TRUE(out[k].guardsIntact()) << "channel " << k;
                            // A skipped channel still takes up its bytes in the record, so the
                            // offset moves on for it too. Otherwise the expected columns after it
                            // would be taken from the wrong place.
                            offset += size;
                        }
                    }
    }
    // The switch outlives the loop, so it is turned on again for the tests that follow.
    UseWideSpreading(true);
}

// Flag 0x10 puts PC times into the records and 0x20 unit times; the four flag values cover both,
// either and none. Both time arrays are handed over each time, so a column that the records lack
// must be left untouched.
TEST(FilacioRecordWalk, StampsAndOneChannelAtEveryAlignment) {
    const LONG count = 301;
    for (bool wide : {false, true})
        for (LONG flags : {0x30, 0x10, 0x20, 0x00})
            for (int sampleSize : {4, 6})
                for (bool swap : {false, true})
                    for (bool stream : {false, true})
                        for (int shift = 0; shift < 4; ++shift) {
                            UseWideSpreading(wide);
                            SCOPED_TRACE(std::string(wide ? "wide, " : "") + "flags " +
                                         std::to_string(flags) + ", size " +
                                         std::to_string(sampleSize) + (swap ? ", swapped" : "") +
                                         (stream ? ", streamed" : "") + ", shift " +
                                         std::to_string(shift));
                            const int stamps = StampBytes(flags);
                            // Twelve bytes that belong to no output lie between the stamps and the
                            // sample, and the sample ends the record. A read beyond the sample of
                            // the last record would leave the data.
                            const LONG stride = stamps + 12 + sampleSize;
                            const int sampleOffset = stamps + 12;
                            const auto records = MakeRecords(count, stride);
                            // Shifts 0 to 3 give the PC and unit time arrays the phases 0/0, 8/0,
                            // 0/8 and 8/8, so each pairing of the two alignments occurs. The
                            // phases are multiples of 8, as the casts to 8-byte types below
                            // require.
                            Placed pcs(8 * count, 8 * (shift % 2));
                            Placed kqs(8 * count, 8 * (shift / 2));
                            Placed samples(static_cast<std::size_t>(sampleSize) * count,
                                           sampleSize * shift);
                            ScanTake sink(flags, reinterpret_cast<LONGLONG*>(pcs.start),
                                          reinterpret_cast<KQTime*>(kqs.start), samples.start,
                                          sampleSize, sampleOffset, swap);
                            sink.expectRecords(stream ? 1LL << 40 : count);
                            Feed(sink, records, stride);
                            // Unit times follow the 8-byte PC time if there is one and otherwise
                            // begin the record.
                            const int kqOffset = (flags & 0x10) ? 8 : 0;
                            // Also built when the records have no PC times. That is harmless, as
                            // the shortest record has 16 bytes, and the result is then not
                            // compared.
                            const auto wantPc =
                                Field(records, stride, 0, 8, swap ? Swap8 : nullptr);
                            const auto wantKq =
                                Field(records, stride, kqOffset, 8, swap ? SwapTime : nullptr);
                            const auto wantSamples = Field(
                                records, stride, sampleOffset, sampleSize,
                                swap ? (sampleSize == 4 ? Swap4Sample : Swap6Sample) : nullptr);
                            if (flags & 0x10) {
                                EXPECT_EQ(std::memcmp(pcs.start, wantPc.data(), wantPc.size()), 0);
                            } else {
                                EXPECT_EQ(pcs.start[0], 0xEE) << "no PC times in the records";
                            }
                            if (flags & 0x20) {
                                EXPECT_EQ(std::memcmp(kqs.start, wantKq.data(), wantKq.size()), 0);
                            } else {
                                EXPECT_EQ(kqs.start[0], 0xEE) << "no unit times in the records";
                            }
                            EXPECT_EQ(
                                std::memcmp(samples.start, wantSamples.data(), wantSamples.size()),
                                0);
                            EXPECT_TRUE(pcs.guardsIntact());
                            EXPECT_TRUE(kqs.guardsIntact());
                            EXPECT_TRUE(samples.guardsIntact());
                        }
    UseWideSpreading(true);
}

namespace {

// Keeps the records a walk hands on, in place.
class CopySink final : public RecordSink {
public:
    // Writes to memory that the caller owns and does not check its size, so the array must have
    // room for all records of the run.
    CopySink(BYTE* out, LONG stride) : m_out(out), m_stride(stride) {}
    void take(const BYTE* records, LONG count, LONG stride) override {
        EXPECT_EQ(stride, m_stride);
        std::memcpy(m_out, records, static_cast<std::size_t>(count) * stride);
        m_out += static_cast<std::size_t>(count) * stride;
    }
    // Gives a second sink whose writes begin index records further on, so that pieces of one run
    // can fill the same array without overlapping. This sink does not move by what the new one
    // takes; skip() brings it forward.
    std::unique_ptr<RecordSink> from(LONG index) const override {
        return std::make_unique<CopySink>(m_out + static_cast<std::size_t>(index) * m_stride,
                                          m_stride);
    }
    // Moves the position without writing, for records that a sink made by from() has already
    // stored.
    void skip(LONG count) override { m_out += static_cast<std::size_t>(count) * m_stride; }
    BYTE* at() const { return m_out; }

private:
    BYTE* m_out;
    LONG m_stride;
};

// A file of `lead` bytes followed by `bytes` bytes of records.
int OpenRecords(const TempFolder& dir, const std::vector<BYTE>& records, std::size_t bytes,
                std::size_t lead) {
    std::vector<uint8_t> file(lead, 0x11);
    // The byte count may end inside a record, which is how a file cut short is made.
    file.insert(file.end(), records.begin(), records.begin() + bytes);
    // The caller owns the descriptor and closes it. A failed open gives -1, which the tests check
    // before they read.
    return ::open(dir.write(file, "records.bin").c_str(), O_RDONLY);
}

} // namespace

TEST(FilacioRecordWalk, PiecesDeliverTheRunInOrder) {
    TempFolder dir;
    const LONG stride = 20, count = 1000;
    const auto records = MakeRecords(count, stride);
    // Thirteen bytes in front make the records begin at an odd file offset, so a piece that forgot
    // the start offset would deliver other bytes.
    const int fd = OpenRecords(dir, records, records.size(), 13);
    ASSERT_GE(fd, 0);
    // More pieces than records: one record each.
    for (auto [pieces, run] : {std::pair{1, count}, {2, count}, {3, count}, {5, count}, {8, 3}}) {
        SCOPED_TRACE(std::to_string(pieces) + " pieces of " + std::to_string(run) + " records");
        const std::size_t bytes = static_cast<std::size_t>(run) * stride;
        // One record more than the run, as a guard behind the output.
        std::vector<BYTE> out(bytes + stride, 0xEE);
        CopySink sink(out.data(), stride);
        EXPECT_EQ(ReadRecordPieces(fd, 13, run, stride, sink, pieces), run);
        // However many pieces were read, the sink handed in must end up behind the whole run, as
        // after a plain walk.
        EXPECT_EQ(sink.at(), out.data() + bytes);
        EXPECT_EQ(std::memcmp(out.data(), records.data(), bytes), 0);
        EXPECT_EQ(out[bytes], 0xEE);
    }
    ::close(fd);
}

TEST(FilacioRecordWalk, PiecesPastTheEndOfTheFileStopTheRunThere) {
    TempFolder dir;
    const LONG stride = 20, count = 1000;
    const auto records = MakeRecords(count, stride);
    // The file ends inside record 700 (the third piece of three) or inside
    // record 200 (the first, so the later pieces find nothing at all).
    for (LONG whole : {700, 200}) {
        SCOPED_TRACE(std::to_string(whole) + " whole records");
        // Seven bytes of one more record remain in the file. They must not count as a record: for
        // 700 the file has 14007 bytes, and the result is still 700.
        const int fd = OpenRecords(dir, records, whole * stride + 7, 0);
        ASSERT_GE(fd, 0);
        std::vector<BYTE> out(records.size(), 0xEE);
        CopySink sink(out.data(), stride);
        EXPECT_EQ(ReadRecordPieces(fd, 0, count, stride, sink, 3), whole);
        EXPECT_EQ(sink.at(), out.data() + whole * stride) << "the sink moved past whole records";
        // Compares the whole records alone. What lies behind them in the array is left open, since
        // the returned count marks where valid data ends.
        EXPECT_EQ(std::memcmp(out.data(), records.data(), whole * stride), 0);
        ::close(fd);
    }
}

TEST(FilacioRecordWalk, OnlyLongRunsAreSplit) {
    EXPECT_EQ(PiecesFor(0), 1);
    EXPECT_EQ(PiecesFor(64 * 1024), 1);
    // A range and not a number, because the count depends on where the thread may run: the same
    // length gives 1 on a single core, as the end of this test shows.
    EXPECT_GE(PiecesFor(1LL << 30), 1);
    EXPECT_LE(PiecesFor(1LL << 30), 8);
    EXPECT_FALSE(StreamsOutput(64 * 1024));
    EXPECT_TRUE(StreamsOutput(1LL << 30));

    // A thread kept to one core reads in one piece: threads there would
    // only take turns.
    const kqfixture::CoreChoice oneCore(true);
    // Without the pinning the last check would say nothing, so the test stops here if it did not
    // work.
    ASSERT_TRUE(oneCore.Pinned());
    EXPECT_EQ(PiecesFor(1LL << 30), 1);
}

// The vector path against the plain loop over random records: channel
// layouts of both sample sizes (runs of four, three, two and one broken by
// long channels or by a channel without array), records with and without
// stamps before the first channel and bytes after the last (down to records
// of one 4-byte sample), both byte orders, plain and streamed stores, 128-
// and 512-bit registers. Every batch is its own allocation, so a read past a
// batch's last record is caught by the sanitizer build; arrays start at any
// byte of a cache line, or all at one byte of their lines, so streamed runs
// begin and end inside lines and samples are held back between batches.
TEST(FilacioRecordWalk, VectorSpreadingGivesThePlainLoopsBytes) {
    struct Layout {
        const char* name;
        std::vector<int> sizes; // 0: a 4-byte channel without array
    };
    const std::vector<Layout> layouts = {
        {"one short", {4}},
        {"one long", {6}},
        {"five short", std::vector<int>(5, 4)},
        {"32 mixed", Mixed32()},
        {"long between runs", {4, 4, 4, 4, 6, 4, 4, 4, 4, 4, 6, 6, 4}},
        {"no array inside a run", {4, 4, 0, 4, 4, 4, 4, 4, 6}},
        {"long first and last", {6, 4, 4, 4, 4, 6}},
        {"runs of three and one between longs", {6, 4, 4, 4, 6, 6, 4, 6}},
    };
    uint32_t seed = 77;
    auto random = [&] {
        // The multiplication wraps modulo 2^32, which is well defined for unsigned numbers. The
        // low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const Layout& layout : layouts)
        for (int first : {16, 0})
            for (int tail : {0, 1, 2, 7})
                for (bool swap : {false, true})
                    for (bool stream : {false, true})
                        for (bool onePhase : {false, true}) {
                            SCOPED_TRACE(std::string(layout.name) + ", first " +
                                         std::to_string(first) + ", tail " + std::to_string(tail) +
                                         (swap ? ", swapped" : "") + (stream ? ", streamed" : "") +
                                         (onePhase ? ", arrays at one line phase" : ""));
                            int bytes = first + tail;
                            for (int size : layout.sizes)
                                bytes += size == 0 ? 4 : size;
                            const LONG stride = bytes;
                            const LONG count = 1 + static_cast<LONG>(random() % 900);
                            std::vector<BYTE> records(static_cast<std::size_t>(count) * stride);
                            for (BYTE& b : records)
                                b = static_cast<BYTE>(random());
                            // Each array with a guard byte on either side.
                            auto spread = [&](bool vector, bool wide) {
                                // Spreads the same records with the chosen loop and returns each
                                // array with one byte on either side. Start positions and batch
                                // sizes come from the shared generator, so two runs compare only
                                // if they begin with the same seed.
                                UseVectorSpreading(vector);
                                UseWideSpreading(wide);
                                std::vector<std::vector<BYTE>> storage;
                                std::vector<BYTE*> starts;
                                std::vector<KQDllChReadBuffer> buffers;
                                // Drawn even when the arrays get separate phases, so that the
                                // order of random numbers is simple to follow.
                                const int linePhase = static_cast<int>(random() % 64);
                                for (int size : layout.sizes) {
                                    // Sized for 6-byte samples whatever the channel has. A start
                                    // lies at most 64 + 63 + 63 = 190 bytes in, so with 192 extra
                                    // bytes there is still room for the guard byte behind the
                                    // longest array.
                                    storage.emplace_back(static_cast<std::size_t>(count) * 6 + 192,
                                                         0xEE);
                                    // Arrays start at any byte of a line, as callers' buffers may,
                                    // or all at one byte of their lines, as large buffers do.
                                    const auto base = reinterpret_cast<std::uintptr_t>(
                                        storage.back().data() + 64);
                                    // The first term goes up to the next line boundary and
                                    // linePhase is added to it: with base % 64 = 48 and linePhase
                                    // 5 the start moves by 16 + 5 = 21 bytes.
                                    BYTE* start = storage.back().data() + 64 +
                                                  (onePhase ? (64 - base % 64) % 64 + linePhase
                                                            : random() % 64);
                                    // Kept apart from the buffers, because the sink moves their
                                    // write positions and a channel without array has none.
                                    starts.push_back(start);
                                    buffers.push_back(
                                        {0, size == 6 ? 6 : 4, size == 0 ? nullptr : start, 0});
                                }
                                ChannelsTake sink(buffers.data(), static_cast<LONG>(buffers.size()),
                                                  first, swap);
                                sink.expectRecords(stream ? 1LL << 40 : count);
                                for (LONG at = 0; at < count;) {
                                    // About two batches in three have at most 200 records and the
                                    // rest up to 900, so short and long batches follow each other.
                                    const LONG most = random() % 3 ? 200 : 900;
                                    const LONG n = std::min<LONG>(count - at, 1 + random() % most);
                                    const std::vector<BYTE> batch(
                                        records.begin() + static_cast<std::ptrdiff_t>(at) * stride,
                                        records.begin() +
                                            static_cast<std::ptrdiff_t>(at + n) * stride);
                                    // The batch is freed at the end of this pass, so the sink has
                                    // to copy samples it holds back and must not keep pointers to
                                    // the records.
                                    sink.take(batch.data(), n, stride);
                                    at += n;
                                }
                                sink.finish();
                                std::vector<std::vector<BYTE>> out;
                                for (std::size_t k = 0; k < layout.sizes.size(); ++k) {
                                    // A channel without array is compared over 4 bytes per record,
                                    // so a write to its unused storage in one of the runs would
                                    // show.
                                    const int size = layout.sizes[k] == 6 ? 6 : 4;
                                    out.emplace_back(
                                        starts[k] - 1,
                                        starts[k] + static_cast<std::size_t>(count) * size + 1);
                                }
                                return out;
                            };
                            // Taken after the records have been filled, so going back to it
                            // repeats the batches and starts but leaves the data as it is.
                            const uint32_t start = seed;
                            // The plain loop gives the reference, and both register widths of the
                            // vector path must match it byte for byte, guards included.
                            const auto plain = spread(false, false);
                            for (bool wide : {false, true}) {
                                seed = start; // the same batches and array starts
                                EXPECT_EQ(spread(true, wide), plain) << (wide ? "wide" : "narrow");
                            }
                        }
    // Both switches are left on, since spread() changed them for the whole process.
    UseVectorSpreading(true);
    UseWideSpreading(true);
}
