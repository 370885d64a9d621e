// Scan reads from rings and channel blocks, in both byte orders.
#include "TestFiles.h"

using namespace filacio_test;
using kqfixture::Order;

namespace {

// Writes the described file into its own folder and opens it for reading, keeping the description
// beside the reader so that results can be compared with it. Members are destroyed in reverse
// order, so the reader goes before the folder that holds its file.
struct Opened {
    TempFolder dir;
    kqfixture::File d;
    CFilacio file;
    explicit Opened(kqfixture::File description) : d(std::move(description)) {
        // Builds from the member d, since the parameter has already been moved from. EXPECT is
        // used because a fatal assertion returns from its function and cannot stand in a
        // constructor; a test therefore runs on after a failed open.
        EXPECT_EQ(file.openReadFileInfo(dir.write(kqfixture::Build(d)).c_str()), 0);
    }
};

int SampleSize(const kqfixture::Channel& ch) {
    // The low byte of the type plus two bytes: a low byte of 2 gives samples of 4 bytes, one of 4
    // gives samples of 6.
    return (ch.type & 0xFF) + 2;
}

// Reads count scans from start of every channel of (unit, fifo) and compares
// time stamps and samples with the description's scans in time order.
void ExpectRange(CFilacio& file, const kqfixture::File& d, int unit, int fifo, int start,
                 int count) {
    const auto& fi = d.units[unit].fifos[fifo];
    const auto channels = kqfixture::FifoChannels(d, unit, fifo);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const int size = SampleSize(*channels[c]);
        // Each array has one slot more than asked for. The fill value -42 serves twice: it shows a
        // write past the end, and it shows that a time column was left alone when the FIFO has no
        // such times. With count 0 the arrays still have a valid address.
        std::vector<LONGLONG> pc(count + 1, -42);
        std::vector<KQTime> kq(count + 1, KQTime{-42, -42});
        std::vector<char> samples(size * (count + 1), 0x5A);
        // A failed ASSERT leaves this helper alone, so the calling test goes on with its next
        // range.
        ASSERT_EQ(file.GetKqFileFifoData(unit, fifo, channels[c]->scanPosition, pc.data(),
                                         kq.data(), samples.data(), count, size, start),
                  0);
        const auto got = Decode(samples, size);
        for (int k = 0; k < count; ++k) {
            // The description lists scans oldest first, so scan start + k must land in slot k
            // wherever it is stored in the file.
            const auto& scan = fi.scans[start + k];
            SCOPED_TRACE("channel " + std::to_string(c) + " scan " + std::to_string(start + k));
            EXPECT_EQ(pc[k], fi.pcTimes ? scan.pcTime : -42);
            EXPECT_EQ(kq[k].seconds, fi.kqTimes ? scan.seconds : -42);
            EXPECT_EQ(kq[k].milliseconds, fi.kqTimes ? scan.milliseconds : -42);
            EXPECT_EQ(got[k].status, scan.samples[c].status);
            // A 4-byte sample has room for a 16-bit value, so the described value is cut to SHORT
            // before comparing: 40000 would be expected as -25536. Samples of 6 bytes are compared
            // with the full value.
            EXPECT_EQ(got[k].value, size == 4 ? static_cast<SHORT>(scan.samples[c].value)
                                              : scan.samples[c].value);
        }
        // Nothing is written past the scans asked for.
        EXPECT_EQ(pc[count], -42);
        // First byte of the spare slot: with size 6 and count 2 this is byte 12.
        EXPECT_EQ(samples[size * count], 0x5A);
    }
}

} // namespace

// Runs through all 21 pairs of start and count for five scans, among them empty reads, which must
// succeed even at start 5. Start 2 with count 2 crosses the wrap: scan 2 lies at position 5 and
// scan 3 at position 0, so one call has to join two stretches of storage.
TEST(FilacioRead, EveryRangeOfAWrappedRingReadsInTimeOrder) {
    // Capacity 6, oldest at position 3: scans 0-2 lie at 3-5, scans 3-4 at 0-1.
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        Opened o(kqfixture::SampleRingFile(order));
        for (int start = 0; start <= 5; ++start)
            for (int count = 0; start + count <= 5; ++count)
                ExpectRange(o.file, o.d, 0, 0, start, count);
    }
}

TEST(FilacioRead, EveryRangeOfChannelBlocksWithAndWithoutTimeColumns) {
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        Opened o(kqfixture::SampleTwoUnitFile(order));
        // The third number is how many scans the FIFO holds and bounds both loops. It must agree
        // with the sample file: a larger one would ask for scans that are refused, a smaller one
        // would leave ranges untested.
        for (auto [unit, fifo, scans] :
             {std::tuple{0, 1, 4}, std::tuple{1, 0, 7}, std::tuple{0, 0, 3}})
            for (int start = 0; start <= scans; ++start)
                for (int count = 0; start + count <= scans; ++count)
                    ExpectRange(o.file, o.d, unit, fifo, start, count);
    }
}

TEST(FilacioRead, ReadsPastTheScansHeldAreRefusedUntouched) {
    Opened o(kqfixture::SampleTwoUnitFile(Order::Big));
    // The limit is the scans held, not the room for them: FIFO (0, 0) has 4 records but 3 scans,
    // so count 4 from 0 is refused. Start 3 with count 1 begins just past the last scan, and 6 + 2
    // exceeds the 7 scans of unit 1. Negative starts and counts are refused as well.
    const int cases[][4] = {// unit, fifo, start, count
                            {0, 0, 0, 4},  {0, 0, 2, 2}, {0, 0, 3, 1}, {0, 0, -1, 1},
                            {0, 0, 0, -1}, {0, 1, 1, 4}, {1, 0, 6, 2}, {1, 0, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c[0] << "," << c[1] << " start " << c[2] << " count " << c[3]);
        // The initializer sets the first element to -42 and the rest to 0, which is why the check
        // below looks at pc[0]. Eight slots cover the largest count in the table.
        LONGLONG pc[8] = {-42};
        std::vector<char> samples(64, 0x5A);
        EXPECT_EQ(
            o.file.GetKqFileFifoData(c[0], c[1], 0, pc, nullptr, samples.data(), c[3], 4, c[2]),
            -1);
        // The lookup by index must refuse the same ranges as the lookup by scan position, and the
        // arrays are checked after both calls.
        EXPECT_EQ(o.file.GetKqFileFifoDataByIndex(c[0], c[1], 0, pc, nullptr, samples.data(), c[3],
                                                  4, c[2]),
                  -1);
        EXPECT_EQ(pc[0], -42);
        EXPECT_EQ(samples[0], 0x5A);
    }
    // A scan position that matches no channel has no sample inside the record.
    char sample[6];
    EXPECT_EQ(o.file.GetKqFileFifoData(0, 0, 5, nullptr, nullptr, sample, 1, 4, 0), -1);
}

// A sample size of 5 is not an error for a ring: the call returns 0 and fills the times, while the
// sample array keeps its contents. The null unit time array shows that an output can be left out.
TEST(FilacioRead, RingSampleSizeOtherThanFourOrSixReadsOnlyTimes) {
    Opened o(kqfixture::SampleRingFile(Order::Little));
    LONGLONG pc[5];
    char samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(o.file.GetKqFileFifoData(0, 0, 0, pc, nullptr, samples, 2, 5, 0), 0);
    EXPECT_EQ(pc[1], o.d.units[0].fifos[0].scans[1].pcTime);
    EXPECT_EQ(samples[0], 1);
}

TEST(FilacioRead, AdjacentChannelsInOnePass) {
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        Opened o(kqfixture::SampleRingFile(order));
        const auto& scans = o.d.units[0].fifos[0].scans;
        // Channels at positions 1 and 2: a uint16 and a 4-byte value.
        std::vector<char> a(4 * 5), b(6 * 5);
        // The fields are type, sample size, write position and time offset. The types and time
        // offsets are arbitrary marks here; two of them are checked afterwards to show that the
        // read leaves them as they were.
        KQDllChReadBuffer buffers[2] = {{7, 4, a.data(), 8}, {9, 6, b.data(), 10}};
        ASSERT_EQ(o.file.GetKqFileFifoData(0, 0, 1, 5, 2, buffers), 0);
        // The read moves each write position past what it stored, here 5 samples of 4 bytes and 5
        // of 6, so a following read could go on from there.
        EXPECT_EQ(buffers[0].next, a.data() + a.size());
        EXPECT_EQ(buffers[1].next, b.data() + b.size());
        EXPECT_EQ(buffers[0].type, 7);
        EXPECT_EQ(buffers[1].timeOffset, 10);
        const auto ga = Decode(a, 4), gb = Decode(b, 6);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(ga[k].value, scans[k].samples[1].value);
            EXPECT_EQ(gb[k].value, scans[k].samples[2].value);
        }
        // Fewer scans than asked, or a channel block: nothing read.
        KQDllChReadBuffer again[1] = {{0, 4, a.data(), 0}};
        // Six scans would fit the ring's capacity of 6, but five are held, so the request is
        // refused as a whole and the write position stays at the start of the array.
        EXPECT_EQ(o.file.GetKqFileFifoData(0, 0, 0, 6, 1, again), -1);
        EXPECT_EQ(again[0].next, a.data());
    }
    // Channel blocks are read column by column, in either byte order.
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        Opened two(kqfixture::SampleTwoUnitFile(order));
        const auto channels = kqfixture::FifoChannels(two.d, 0, 1);
        const auto& scans = two.d.units[0].fifos[1].scans;
        ASSERT_EQ(channels.size(), 2u);
        std::vector<char> first(SampleSize(*channels[0]) * 4), second(SampleSize(*channels[1]) * 4);
        KQDllChReadBuffer block[2] = {{0, SampleSize(*channels[0]), first.data(), 0},
                                      {0, SampleSize(*channels[1]), second.data(), 0}};
        // The call names the scan position of the first channel and the number of channels; the
        // second buffer takes the channel that follows it.
        ASSERT_EQ(two.file.GetKqFileFifoData(0, 1, channels[0]->scanPosition, 4, 2, block), 0);
        EXPECT_EQ(block[0].next, first.data() + first.size());
        EXPECT_EQ(block[1].next, second.data() + second.size());
        const auto g0 = Decode(first, SampleSize(*channels[0]));
        const auto g1 = Decode(second, SampleSize(*channels[1]));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(g0[k].status, scans[k].samples[0].status);
            EXPECT_EQ(g1[k].value, SampleSize(*channels[1]) == 4
                                       ? static_cast<SHORT>(scans[k].samples[1].value)
                                       : scans[k].samples[1].value);
        }
        // More scans than held: nothing read.
        char column[40];
        KQDllChReadBuffer beyond[1] = {{0, SampleSize(*channels[0]), column, 0}};
        // The FIFO holds 4 scans and 5 are asked for. The 40 bytes of the array would hold five
        // samples of either size.
        EXPECT_EQ(two.file.GetKqFileFifoData(0, 1, 0, 5, 1, beyond), -1);
        EXPECT_EQ(beyond[0].next, column);
    }
}

TEST(FilacioRead, PCTimesOldestFirstAndNewestPCTime) {
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        Opened o(kqfixture::SampleTwoUnitFile(order));
        const auto& block = o.d.units[0].fifos[1].scans;
        LONGLONG pc[4] = {};
        ASSERT_EQ(o.file.GetKqFileFifoPCTime(0, 1, pc, 4), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(pc[k], block[k].pcTime);

        LONGLONG end = -1;
        // The third argument is a number of scans, not an index: 2 asks for the time of the second
        // scan, scans[1].
        EXPECT_EQ(o.file.GetKqFileFifoScanDataEndPCTime(0, 0, 2, &end), 0);
        EXPECT_EQ(end, o.d.units[0].fifos[0].scans[1].pcTime);
        // A FIFO without PC times answers a defined 0.
        end = -1;
        EXPECT_EQ(o.file.GetKqFileFifoScanDataEndPCTime(1, 0, 7, &end), 0);
        EXPECT_EQ(end, 0);
        // The longest FIFO (scans x factor x interval) is unit 0's channel
        // block: its newest PC time comes from its PC column.
        EXPECT_EQ(o.file.GetLastDataPCTime(), block[3].pcTime);
        // The largest scan count belongs to unit 1's FIFO with 7 scans, although that FIFO is not
        // the longest in time.
        EXPECT_EQ(o.file.GetKQFileMaxFifoDataNum(), 7);
    }
    Opened ring(kqfixture::SampleRingFile(Order::Big));
    LONGLONG pc[5];
    ASSERT_EQ(ring.file.GetKqFileFifoPCTime(0, 0, pc, 5), 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(pc[k], ring.d.units[0].fifos[0].scans[k].pcTime);
    // In the wrapped ring the newest scan is not the last record of the storage: scan 4 lies at
    // position 1.
    EXPECT_EQ(ring.file.GetLastDataPCTime(), pc[4]);
}

// Record k of the result comes from position offset + (start + k) * step. Start 0, step 2, offset
// 1 and count 3 give positions 1, 3 and 5, hence scans 4, 0 and 2. Here the storage order counts,
// unlike in the reads that go oldest first.
TEST(FilacioRead, EveryStepThRecordByStoragePosition) {
    // Storage of the sample ring: positions 0,1 hold scans 3,4; 2 is unused;
    // 3,4,5 hold scans 0,1,2.
    Opened o(kqfixture::SampleRingFile(Order::Big));
    const auto& scans = o.d.units[0].fifos[0].scans;
    struct Case {
        int start, step, offset, count, result;
        // The scan expected in each slot, with -1 for the unused record. Refused cases list none,
        // so just their result is checked. Count 4 with step 2 from offset 1 would reach position
        // 7, and count 6 is refused although positions 0 to 5 exist.
        std::vector<int> scans;
    } cases[] = {
        {0, 2, 1, 3, 0, {4, 0, 2}}, {1, 2, 0, 2, 0, {-1, 1}}, {0, 1, 3, 3, 0, {0, 1, 2}},
        {0, 2, 1, 4, -1, {}},       {0, 1, 4, 3, -1, {}},     {0, 1, 0, 6, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "start " << c.start << " step " << c.step << " offset " << c.offset);
        LONGLONG pc[6] = {};
        std::vector<char> samples(4 * 6);
        ASSERT_EQ(o.file.GetKqCfFileFifoScanDataByIndex(0, 0, 0, pc, nullptr, samples.data(),
                                                        c.count, 4, c.start, c.step, c.offset),
                  c.result);
        const auto got = Decode(samples, 4);
        for (std::size_t k = 0; k < c.scans.size(); ++k) {
            if (c.scans[k] < 0) {
                EXPECT_EQ(pc[k], 0); // the unused record
                continue;
            }
            EXPECT_EQ(pc[k], scans[c.scans[k]].pcTime);
            EXPECT_EQ(got[k].value, scans[c.scans[k]].samples[0].value);
        }
    }
}

// Opens the file without the Opened helper because the path is needed to shorten the file while
// the reader has it open.
TEST(FilacioRead, FailedReadClosesTheFileButKeepsTheHeader) {
    TempFolder dir;
    const auto d = kqfixture::SampleRingFile(Order::Little);
    const auto bytes = kqfixture::Build(d);
    const std::string path = dir.write(bytes);
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
    // The file shrinks under the open reader: the last two ring records go.
    std::filesystem::resize_file(path, bytes.size() - 30);
    LONGLONG pc[5] = {};
    // Scans 0-2 lie at positions 3-5, the end of the storage.
    EXPECT_EQ(file.GetKqFileFifoData(0, 0, 0, pc, nullptr, nullptr, 3, 4, 0), 2);
    EXPECT_EQ(pc[0], d.units[0].fifos[0].scans[0].pcTime) << "records before the failure arrive";
    // Scan 3 lies at position 0, which is still in the file, so this read fails because the
    // earlier failure closed the file and not because data is gone.
    EXPECT_EQ(file.GetKqFileFifoData(0, 0, 0, pc, nullptr, nullptr, 1, 4, 3), 2);
    // The header answers from what was read at opening, so it still matches the description.
    ExpectMatches(file, d);
}

namespace {
// Reaches the protected table helpers of the access object.
class FifoTables : public CFilacio {
public:
    using CFilacio::getFifoMaxScanNum;
    using CFilacio::getFifoScanNum;
    using CFilacio::getFileOffsetOfChData;
    using CFilacio::getFileOffsetOfFifoData;
    using CFilacio::getFileOffsetOfKQtimes;
    using CFilacio::getOffsetPerScan;
};
} // namespace

TEST(FilacioRead, FifoTablesLocateTheData) {
    TempFolder dir;
    kqfixture::Layout l;
    const auto d = kqfixture::SampleTwoUnitFile(Order::Little);
    const std::string path = dir.write(kqfixture::Build(d, &l));
    FifoTables file;
    ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
    // Unit 0, FIFO 0: a ring of 4 records of 20 bytes holding 3 scans.
    EXPECT_EQ(file.getFifoScanNum(0, 0), 3);
    EXPECT_EQ(file.getFifoMaxScanNum(0, 0), 4);
    // Record 3 is past the three scans held but within the four records of the ring, so it gets an
    // offset. The limit here is the capacity, and record 4 gives -1.
    EXPECT_EQ(file.getFileOffsetOfFifoData(0, 0, 3), static_cast<int>(l.fifoStart[0][0] + 76));
    EXPECT_EQ(file.getFileOffsetOfFifoData(0, 0, 4), -1);
    // Unit 0, FIFO 1: channel blocks storing 0 bytes per scan have no ring.
    EXPECT_EQ(file.getFifoMaxScanNum(0, 1), 0);
    const int data = static_cast<int>(l.fifoStart[0][1] + 76);
    // The PC times come first, 8 bytes for each of the 4 scans, so the unit times begin 32 bytes
    // into the data.
    EXPECT_EQ(file.getFileOffsetOfKQtimes(0, 1, 4), data + 4 * 8);
    // The channel in front has a 4-byte value, and with its 2-byte status it takes 6 bytes per
    // scan.
    EXPECT_EQ(file.getOffsetPerScan(0, 1, 1), 6); // after the 4-byte channel at position 0
    // Two time columns of 4 * 8 bytes and the first channel's column of 4 * 6 bytes come before
    // this one: 64 + 24 = 88 bytes into the data.
    EXPECT_EQ(file.getFileOffsetOfChData(0, 1, 1, 4), data + 4 * 16 + 4 * 6);
    // Unit 1: columns only, the 4-byte channel first.
    EXPECT_EQ(file.getFileOffsetOfChData(1, 0, 1, 7),
              static_cast<int>(l.fifoStart[1][0] + 76) + 7 * 6);
    EXPECT_EQ(file.getFifoScanNum(1, 1), 0);
}

TEST(FilacioRead, ManyShortChannelsInOnePass) {
    // Six int16 channels, eleven scans in a wrapped ring of thirteen.
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        kqfixture::File f;
        f.order = order;
        for (int c = 0; c < 6; ++c) {
            kqfixture::Channel ch;
            ch.number = c;
            ch.scanPosition = c;
            f.channels.push_back(ch);
        }
        kqfixture::Unit u;
        kqfixture::Fifo fi;
        // Eleven scans fill a capacity of 11. With the oldest at position 5, scans 0-5 lie at
        // positions 5-10 and scans 6-10 at positions 0-4.
        fi.capacity = 11;
        fi.oldest = 5;
        for (int k = 0; k < 11; ++k) {
            kqfixture::Scan s;
            // Status and value both tell where a sample came from: the status is the channel, and
            // scan 3 of channel 2 has the value 302. A sample put in the wrong row or column is
            // noticed.
            s.pcTime = k;
            for (int c = 0; c < 6; ++c)
                s.samples.push_back({static_cast<uint16_t>(c), static_cast<int32_t>(100 * k + c)});
            fi.scans.push_back(s);
        }
        // The braces copy the FIFO into the unit, and the next line copies the unit into the file,
        // so the scans must be complete by now.
        u.fifos = {fi};
        f.units = {u};
        Opened o(f);
        // Starting at position 1 leaves five channels, so the run of adjacent channels changes
        // both its length and its place in the record.
        for (int first : {0, 1}) {
            const int channels = 6 - first;
            // Eleven scans cover both sides of the wrap, seven go one record beyond it, and three
            // stop before it.
            for (int count : {11, 7, 3}) {
                // Four bytes more than the samples need, as a guard behind each column.
                std::vector<std::vector<char>> out(channels,
                                                   std::vector<char>(4 * count + 4, 0x5A));
                std::vector<KQDllChReadBuffer> buffers;
                // Taken by reference so that the pointers lead into the vectors in out, which are
                // not resized afterwards.
                for (auto& column : out)
                    buffers.push_back({0, 4, column.data(), 0});
                ASSERT_EQ(o.file.GetKqFileFifoData(0, 0, first, count, channels, buffers.data()),
                          0);
                for (int c = 0; c < channels; ++c) {
                    const auto got = Decode(out[c], 4);
                    for (int k = 0; k < count; ++k) {
                        EXPECT_EQ(got[k].status, first + c);
                        EXPECT_EQ(got[k].value, 100 * k + first + c)
                            << "channel " << c << " scan " << k;
                    }
                    EXPECT_EQ(out[c][4 * count], 0x5A);
                    EXPECT_EQ(buffers[c].next, out[c].data() + 4 * count);
                }
            }
        }
    }
}
