// Ring reads of adjacent channel fields from any time-order index, as the
// sync-processor's readers use them: the wrapped part, across the wrap, the
// refusals, and rings placed beyond what a 32-bit file position reaches.
#include "TestFiles.h"

#include <fstream>

using namespace filacio_test;
using kqfixture::Order;

namespace {

class RingFields : public CFilacio {
public:
    using CFilacio::ReadRingFields;
    using CFilacio::RingBeyondLongPositions;
};

// Columns for `fields` channels of a ring description, each one sample
// longer than asked for so that a write past the end shows.
struct Columns {
    std::vector<std::vector<char>> storage;
    std::vector<KQDllChReadBuffer> buffers;
    Columns(const std::vector<int>& sizes, int count) {
        for (int size : sizes)
            storage.emplace_back(static_cast<std::size_t>(size) * (count + 1), 0x5A);
        for (std::size_t c = 0; c < sizes.size(); ++c)
            buffers.push_back({0, sizes[c], storage[c].data(), 0});
    }
    bool untouched() const {
        for (std::size_t c = 0; c < storage.size(); ++c) {
            if (buffers[c].next != storage[c].data()) return false;
            for (char b : storage[c])
                if (b != 0x5A) return false;
        }
        return true;
    }
};

int SampleSize(const kqfixture::Channel& ch) {
    return (ch.type & 0xFF) + 2;
}

// Reads count scans from start of the ring's channels from `firstChannel` on
// and compares them with the description's scans in time order.
void ExpectFields(RingFields& file, const kqfixture::File& d, int unit, int start, int count,
                  int firstChannel) {
    SCOPED_TRACE(::testing::Message()
                 << "start " << start << " count " << count << " from channel " << firstChannel);
    const auto channels = kqfixture::FifoChannels(d, unit, 0);
    const auto& scans = d.units[unit].fifos[0].scans;
    std::vector<int> sizes;
    int firstOffset = 16; // both time stamps come first
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (static_cast<int>(c) < firstChannel)
            firstOffset += SampleSize(*channels[c]);
        else
            sizes.push_back(SampleSize(*channels[c]));
    }
    Columns out(sizes, count);
    const LONG fields = static_cast<LONG>(sizes.size());
    ASSERT_EQ(file.ReadRingFields(unit, 0, start, count, firstOffset, fields, out.buffers.data()),
              0);
    for (LONG j = 0; j < fields; ++j) {
        const int c = firstChannel + j;
        const auto got = Decode(out.storage[j], sizes[j]);
        for (int k = 0; k < count; ++k) {
            const auto& sample = scans[start + k].samples[c];
            EXPECT_EQ(got[k].status, sample.status) << "channel " << c << " scan " << start + k;
            EXPECT_EQ(got[k].value, sizes[j] == 4 ? static_cast<SHORT>(sample.value) : sample.value)
                << "channel " << c << " scan " << start + k;
        }
        EXPECT_EQ(out.buffers[j].next, out.storage[j].data() + sizes[j] * count);
        EXPECT_EQ(out.storage[j][sizes[j] * count], 0x5A);
    }
}

// Writes the description with `gap` bytes of empty space (a hole) at the end
// of each of the units before `unit`, whose single FIFO each is an empty ring.
std::string WriteWithGaps(const TempFolder& dir, const kqfixture::File& d, int unit,
                          std::int64_t gap) {
    kqfixture::Layout l;
    std::vector<uint8_t> bytes = kqfixture::Build(d, &l);
    for (int u = 0; u < unit; ++u) {
        const auto unitSize = static_cast<int32_t>(kqfixture::UnitSize(d, u) + gap);
        const auto fifoSize = static_cast<int32_t>(kqfixture::FifoSize(d, u, 0) + gap);
        kqfixture::PutI32(bytes, l.unitStart[u], unitSize, d.order);
        kqfixture::PutI32(bytes, l.fifoStart[u][0], fifoSize, d.order);
    }
    const std::string path = dir.file("far.kqd");
    std::ofstream out(path, std::ios::binary);
    std::size_t from = 0;
    for (int u = 1; u <= unit; ++u) {
        out.write(reinterpret_cast<const char*>(bytes.data() + from),
                  static_cast<std::streamsize>(l.unitStart[u] - from));
        out.seekp(gap, std::ios::cur);
        from = l.unitStart[u];
    }
    out.write(reinterpret_cast<const char*>(bytes.data() + from),
              static_cast<std::streamsize>(bytes.size() - from));
    EXPECT_TRUE(out.good());
    return path;
}

} // namespace

TEST(FilacioRingFields, WrappedPartAndAcrossTheWrapInBothByteOrders) {
    // Capacity 6, oldest at position 3: scans 0-2 lie at 3-5, scans 3-4 at 0-1.
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        TempFolder dir;
        const kqfixture::File d = kqfixture::SampleRingFile(order);
        RingFields file;
        ASSERT_EQ(file.openReadFileInfo(dir.write(kqfixture::Build(d)).c_str()), 0);
        EXPECT_FALSE(file.RingBeyondLongPositions(0, 0));
        for (int firstChannel : {0, 1}) {
            ExpectFields(file, d, 0, 3, 2, firstChannel); // the wrapped part alone
            ExpectFields(file, d, 0, 4, 1, firstChannel);
            ExpectFields(file, d, 0, 1, 4, firstChannel); // across the wrap
            ExpectFields(file, d, 0, 2, 2, firstChannel);
            ExpectFields(file, d, 0, 0, 5, firstChannel);
        }
    }
}

TEST(FilacioRingFields, ReadsOutsideTheRingAreRefusedUntouched) {
    TempFolder dir;
    RingFields file;
    ASSERT_EQ(file.openReadFileInfo(
                  dir.write(kqfixture::Build(kqfixture::SampleTwoUnitFile(Order::Big))).c_str()),
              0);
    // Unit 0 FIFO 0 is a ring of three scans with one 4-byte channel after
    // the stamps; unit 0 FIFO 1 is stored in channel blocks.
    const int cases[][6] = {// unit, fifo, start, count, first offset, fields
                            {0, 0, -1, 1, 16, 1}, {0, 0, 0, -1, 16, 1}, {0, 0, 2, 2, 16, 1},
                            {0, 0, 3, 1, 16, 1},  {0, 0, 0, 1, -1, 1},  {0, 0, 0, 1, 18, 1},
                            {0, 0, 0, 1, 16, 2},  {0, 1, 0, 1, 0, 1},   {2, 0, 0, 1, 16, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c[0] << "," << c[1] << " start " << c[2] << " count "
                                          << c[3] << " offset " << c[4] << " fields " << c[5]);
        Columns out({4, 4}, 4);
        EXPECT_EQ(file.ReadRingFields(c[0], c[1], c[2], c[3], c[4], c[5], out.buffers.data()), -1);
        EXPECT_TRUE(out.untouched());
    }
    Columns out({4}, 1);
    EXPECT_EQ(file.ReadRingFields(0, 0, 3, 0, 16, 1, out.buffers.data()), 0);
    EXPECT_EQ(file.ReadRingFields(0, 0, 0, 2, 16, 0, out.buffers.data()), 0);
    EXPECT_TRUE(out.untouched());
}

TEST(FilacioRingFields, RingBeyondA32BitPositionIsRefusedButReadsChannelByChannel) {
    // Two units of 1.2 GB of empty space put the ring of the third past 2 GB;
    // the space is a hole, so the file takes no room on disk.
    const kqfixture::File ring = kqfixture::SampleRingFile(Order::Little);
    kqfixture::File d = ring;
    kqfixture::Unit empty;
    empty.fifos.resize(1);
    empty.fifos[0].pcTimes = empty.fifos[0].kqTimes = false;
    d.units = {empty, empty, ring.units[0]};
    for (auto& ch : d.channels)
        ch.unit = 2;
    TempFolder dir;
    RingFields file;
    ASSERT_EQ(file.openReadFileInfo(WriteWithGaps(dir, d, 2, 0x48000000).c_str()), 0);
    EXPECT_TRUE(file.RingBeyondLongPositions(2, 0));
    EXPECT_FALSE(file.RingBeyondLongPositions(0, 0));

    Columns out({4, 4, 6}, 5);
    EXPECT_EQ(file.ReadRingFields(2, 0, 1, 4, 16, 3, out.buffers.data()), -1);
    EXPECT_TRUE(out.untouched());

    // The library's single-channel reads reach the ring all the same.
    std::vector<char> samples(6 * 4);
    ASSERT_EQ(file.GetKqFileFifoData(2, 0, 2, nullptr, nullptr, samples.data(), 4, 6, 1), 0);
    const auto got = Decode(samples, 6);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(got[k].value, ring.units[0].fifos[0].scans[1 + k].samples[2].value);
}
