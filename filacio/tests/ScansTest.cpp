// The public read of several channels with their time stamps in one pass,
// against the single-channel and time reads of the same scans, and the
// header facts in one record against the description of the file.
#include "TestFiles.h"

using namespace filacio_test;
using kqfixture::Order;

namespace {

// What one read of `channels` channels from the FIFO's channel number
// `firstChannel` on leaves behind: stamps and sample columns, each with
// room for one more element, filled with a marker, so a write past the end
// shows.
struct ScanRead {
    // Both arrays start with -7 in every element, so an element the read leaves alone still holds
    // -7 afterwards.
    std::vector<LONGLONG> pc;
    std::vector<KQTime> kq;
    std::vector<std::vector<char>> columns;
    // Bytes of one sample in each column, in the order of the columns; with zero channels this and
    // `columns` stay empty.
    std::vector<int> sizes;

    ScanRead(const std::vector<const kqfixture::Channel*>& fifoChannels, int firstChannel,
             int channels, int count)
        : pc(count + 1, -7), kq(count + 1, KQTime{-7, -7}) {
        for (int c = firstChannel; c < firstChannel + channels; ++c) {
            // A sample is two status bytes followed by the value, whose width is the low byte of
            // the type: 0x0002 gives 4 bytes, 0x0104 gives 6.
            sizes.push_back((fifoChannels[c]->type & 0xFF) + 2);
            columns.emplace_back(static_cast<std::size_t>(sizes.back()) * (count + 1), 0x5A);
        }
    }
};

// Times are equal when seconds and milliseconds both agree. The length check comes first because
// the loop indexes b by the size of a.
bool SameTimes(const std::vector<KQTime>& a, const std::vector<KQTime>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].seconds != b[i].seconds || a[i].milliseconds != b[i].milliseconds) return false;
    return true;
}

// The one-pass read and the separate reads of the same scans agree, and
// the buffers' `next` end past the samples written.
void ExpectSameAsSeparateReads(CFilacio& file, const kqfixture::File& d, int unit, int fifo,
                               int start, int count, int firstChannel, int channels) {
    // The tests call this helper many times with different ranges, so the trace puts the arguments
    // into the message of a failing check.
    SCOPED_TRACE(::testing::Message()
                 << "unit " << unit << " fifo " << fifo << " start " << start << " count " << count
                 << " channels " << firstChannel << "+" << channels);
    const auto fifoChannels = kqfixture::FifoChannels(d, unit, fifo);
    // The one-pass result and the separate results start from the same markers. Whole vectors can
    // therefore be compared later: a stamp neither read delivers stays -7 on both sides, and an
    // extra element overwritten by just one of them makes the vectors differ.
    ScanRead one(fifoChannels, firstChannel, channels, count);
    std::vector<KQDllChReadBuffer> buffers;
    // The buffers point into the columns of `one`, which must not be resized from here on. The
    // read moves `next` forward, so the start of a column has to be taken from `columns`
    // afterwards.
    for (int k = 0; k < channels; ++k)
        buffers.push_back({0, one.sizes[k], one.columns[k].data(), 0});
    // The read is told where to begin by scan position, not by index in the channel list. With
    // zero channels there is no first channel to look up, so 0 is passed and just the stamps are
    // read.
    const int firstPosition = channels ? fifoChannels[firstChannel]->scanPosition : 0;
    ASSERT_EQ(file.GetKqFileFifoScans(unit, fifo, firstPosition, start, count, channels,
                                      buffers.data(), one.pc.data(), one.kq.data()),
              0);

    ScanRead apart(fifoChannels, firstChannel, channels, count);
    // A null sample pointer with sample size 0 makes this a read of the time stamps alone. The
    // count comes before the sample size and the start scan is last, unlike in the one-pass call.
    ASSERT_EQ(file.GetKqFileFifoData(unit, fifo, 0, apart.pc.data(), apart.kq.data(), nullptr,
                                     count, 0, start),
              0);
    // The samples are fetched one channel at a time, with null for both stamp arrays so that the
    // stamps already read stay as they are.
    for (int k = 0; k < channels; ++k)
        ASSERT_EQ(file.GetKqFileFifoData(unit, fifo, fifoChannels[firstChannel + k]->scanPosition,
                                         nullptr, nullptr, apart.columns[k].data(), count,
                                         apart.sizes[k], start),
                  0);
    EXPECT_EQ(one.pc, apart.pc);
    EXPECT_TRUE(SameTimes(one.kq, apart.kq));
    EXPECT_EQ(one.columns, apart.columns);
    // For a 4-byte sample and five scans `next` must have moved 20 bytes, to the start of the
    // extra element.
    for (int k = 0; k < channels; ++k)
        EXPECT_EQ(buffers[k].next, one.columns[k].data() + one.sizes[k] * count);
}

// One ring FIFO of three channels (int16, int32, float) that has wrapped,
// large enough (over 4 MB) that its reads go in several pieces.
kqfixture::File LargeWrappedRing(Order order) {
    kqfixture::File f;
    f.order = order;
    f.channels.resize(3);
    // The low byte is the width of the value, so the three samples take 4, 6 and 6 bytes. With 16
    // bytes of stamps a scan has 32 bytes, and 150000 scans come to 4,800,000 bytes.
    const int32_t types[] = {0x0002, 0x0004, 0x0104};
    for (int c = 0; c < 3; ++c) {
        f.channels[c].type = types[c];
        f.channels[c].number = c;
        f.channels[c].scanPosition = c;
    }
    kqfixture::Fifo ring;
    ring.capacity = 150000;
    // Scan 0 lies at position 87654, so the first 62346 scans fill the ring to its end and scan
    // 62346 is the one at position 0. The test relies on that number for its read starting at the
    // wrap; change both together.
    ring.oldest = 87654;
    for (int k = 0; k < ring.capacity; ++k) {
        kqfixture::Scan s;
        s.pcTime = 1'000'000'000'000LL + 100LL * k;
        // Ten scans make a second: scan 25 gets 1700000002 seconds and 500 milliseconds.
        s.seconds = 1700000000 + k / 10;
        s.milliseconds = (k % 10) * 100;
        // Each column follows its own pattern, so swapped channels or shifted scans show. The
        // first value stays within -15000 to 14999 to fit 16 bits, for example scan 5000 gives
        // 35000 % 30000 - 15000 = -10000. The second reaches at most 149999 * 1001 = 150148999,
        // which fits 32 bits. The third is given as raw bits, a different pattern for each scan.
        s.samples = {{static_cast<uint16_t>(k % 3 ? 0 : 0x0101), (k * 7) % 30000 - 15000},
                     {static_cast<uint16_t>(k % 5 ? 0 : 0x8600), k * 1001},
                     {0, 0x3F800000 + k}};
        ring.scans.push_back(s);
    }
    kqfixture::Unit u;
    u.fifos = {ring};
    f.units = {u};
    return f;
}

// The marks a reader hands out: the stored records less the empty ones.
LONG MarksHeld(const kqfixture::File& d) {
    // A mark counts as empty when its flags are zero, whatever its other fields hold; each
    // comparison adds 0 or 1.
    LONG n = 0;
    for (const kqfixture::Mark& m : d.marks)
        n += m.flags != 0;
    return n;
}

} // namespace

TEST(FilacioFifoScans, OnePassMatchesSeparateReadsInBothOrdersAndAcrossTheWrap) {
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        // Declared before the readers, so the folder object is destroyed after them. The three
        // files need different names because they share it.
        TempFolder dir;
        // Capacity 6, oldest at position 3: scans 0-2 lie at 3-5, 3-4 at 0-1.
        const kqfixture::File ring = kqfixture::SampleRingFile(order);
        CFilacio small;
        ASSERT_EQ(small.openReadFileInfo(dir.write(kqfixture::Build(ring), "ring.kqd").c_str()), 0);
        // In order: the whole ring, a read across the wrap without the first channel, the wrapped
        // part alone, one scan on either side of the wrap (positions 5 and 0), the newest scan
        // alone, and stamps without channels.
        const int reads[][4] = {// start, count, first channel, channels
                                {0, 5, 0, 3}, {1, 4, 1, 2}, {3, 2, 0, 3},
                                {2, 2, 2, 1}, {4, 1, 0, 2}, {0, 5, 0, 0}};
        for (const auto& r : reads)
            ExpectSameAsSeparateReads(small, ring, 0, 0, r[0], r[1], r[2], r[3]);

        // A ring and a FIFO of channel blocks.
        const kqfixture::File two = kqfixture::SampleTwoUnitFile(order);
        CFilacio blocks;
        ASSERT_EQ(blocks.openReadFileInfo(dir.write(kqfixture::Build(two), "two.kqd").c_str()), 0);
        // The first read covers the ring, the next two the FIFO of channel blocks. The last begins
        // at scan 1 and at the second channel, so neither the scan offset nor the channel offset
        // is zero.
        ExpectSameAsSeparateReads(blocks, two, 0, 0, 0, 3, 0, 1);
        ExpectSameAsSeparateReads(blocks, two, 0, 1, 0, 3, 0, 2);
        ExpectSameAsSeparateReads(blocks, two, 0, 1, 1, 2, 1, 1);

        const kqfixture::File large = LargeWrappedRing(order);
        CFilacio big;
        ASSERT_EQ(big.openReadFileInfo(dir.write(kqfixture::Build(large), "large.kqd").c_str()), 0);
        // The whole ring first, then scans 30000 to 129999, which cross the wrap at scan 62346,
        // and last a read from position 0 to 79999 that does not wrap.
        ExpectSameAsSeparateReads(big, large, 0, 0, 0, 150000, 0, 3);
        ExpectSameAsSeparateReads(big, large, 0, 0, 30000, 100000, 1, 2);
        ExpectSameAsSeparateReads(big, large, 0, 0, 62346, 80000, 0, 3); // starts at the wrap
    }
}

TEST(FilacioFifoScans, StampsTheFifoDoesNotHoldAndRefusedReadsLeaveBuffersAlone) {
    TempFolder dir;
    kqfixture::File d = kqfixture::SampleRingFile(Order::Big);
    // This has to be set before the file is built, since the description decides which stamps are
    // stored.
    d.units[0].fifos[0].pcTimes = false;
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(dir.write(kqfixture::Build(d)).c_str()), 0);
    // No PC times stored: the array is not touched, the unit times arrive.
    ExpectSameAsSeparateReads(file, d, 0, 0, 1, 4, 0, 3);
    // With zero channels null buffers are accepted, and null for the unit times too. The call
    // succeeds although the PC times asked for are not stored, so success alone does not mean that
    // the array was filled.
    std::vector<LONGLONG> pc(5, -7);
    ASSERT_EQ(file.GetKqFileFifoScans(0, 0, 0, 0, 5, 0, nullptr, pc.data(), nullptr), 0);
    EXPECT_EQ(pc, std::vector<LONGLONG>(5, -7));

    // One marked column serves all the refused reads, and a single comparison after the loop shows
    // whether one of them wrote samples.
    std::vector<char> column(64, 0x5A);
    KQDllChReadBuffer buffer{0, 4, column.data(), 0};
    // Each row has one argument out of range against a ring of five scans and three channels:
    // start 4 with count 2 would need scan 5, four channels are one too many, and scan position 3
    // follows the last one, 2.
    const int cases[][6] = {// unit, fifo, first position, start, count, channels
                            {0, 0, 0, -1, 1, 1}, {0, 0, 0, 0, -1, 1}, {0, 0, 0, 4, 2, 1},
                            {0, 0, 0, 0, 1, -1}, {0, 0, 0, 0, 1, 4},  {0, 1, 0, 0, 1, 1},
                            {1, 0, 0, 0, 1, 1},  {0, 0, 3, 0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c[0] << "," << c[1] << " from " << c[2] << " start "
                                          << c[3] << " count " << c[4] << " channels " << c[5]);
        // Four entries, so that the request for four channels still gets an array of that length.
        // They are made anew for each case, and all point to the same column.
        std::vector<KQDllChReadBuffer> buffers(4, buffer);
        EXPECT_EQ(file.GetKqFileFifoScans(c[0], c[1], c[2], c[3], c[4], c[5], buffers.data(),
                                          pc.data(), nullptr),
                  FILE_ACCESS_RANGE);
        EXPECT_EQ(buffers[0].next, column.data());
    }
    EXPECT_EQ(column, std::vector<char>(64, 0x5A));
}

TEST(FilacioFileFacts, EveryFactAsTheSingleGettersGiveIt) {
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        TempFolder dir;
        const kqfixture::File d = kqfixture::SampleRingFile(order);
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(dir.write(kqfixture::Build(d)).c_str()), 0);
        KQFileFacts f{};
        ASSERT_EQ(file.GetKqFileFacts(&f), 0);
        // The reader reports 0 for big-endian and 1 for little-endian.
        EXPECT_EQ(f.byteOrder, order == Order::Big ? 0 : 1);
        EXPECT_EQ(f.version, file.GetKqFileVersion());
        EXPECT_EQ(f.fileType, d.fileType);
        EXPECT_EQ(f.flags, d.flags);
        EXPECT_EQ(f.timeZone.words[0], d.timeZone[0]);
        EXPECT_EQ(f.timeZone.words[1], d.timeZone[1]);
        EXPECT_EQ(f.processingState, d.processing);
        EXPECT_EQ(f.creator, d.creator);
        // The identifier is compared as 16 bytes, so the same bytes are expected from files of
        // both byte orders.
        EXPECT_EQ(std::memcmp(&f.measurement, d.guid.data(), 16), 0);
        EXPECT_EQ(f.fileNumber, d.fileNumber);
        EXPECT_EQ(f.startCondition, d.startCondition);
        EXPECT_EQ(f.endCondition, d.endCondition);
        EXPECT_EQ(f.startPCTime, d.startPC);
        EXPECT_EQ(f.endPCTime, d.endPC);
        EXPECT_EQ(f.startTime.seconds, d.startTime[0]);
        EXPECT_EQ(f.endTime.milliseconds, d.endTime[1]);
        EXPECT_EQ(f.reserved96, d.reserved96);
        EXPECT_EQ(f.commentLength, static_cast<LONG>(d.comment.size()));
        // The record carries just the length; the text comes from the reader's own member. That
        // pointer is null for a file without a comment, and a std::string cannot be made from
        // null, so the sample file must have one.
        EXPECT_EQ(std::string(file.m_pComment), d.comment);
        // Each pair holds the reported number first and the expected one second. A failure names
        // the pair by its index from 0, so 14 is the count of marks.
        const LONG counts[][2] = {
            {f.channelCount, static_cast<LONG>(d.channels.size())},
            {f.channelRecordSize, d.channelRecordSize},
            {f.alarmsPerChannel, d.alarmsPerChannel},
            {f.alarmSize, kqformat::kAlarmSettingSize},
            {f.constantCount, static_cast<LONG>(d.constants.size())},
            {f.constantSize, kqformat::kConstantRecordSize},
            {f.mathCount, static_cast<LONG>(d.math.size())},
            {f.mathSize, kqformat::kMathRecordSize},
            {f.timerCount, static_cast<LONG>(d.timers.size())},
            {f.timerSize, kqformat::kTimerRecordSize},
            {f.groupCount, static_cast<LONG>(d.groups.size())},
            {f.groupSize, kqformat::kGroupRecordSize},
            {f.slotSize, kqformat::kSlotRecordSize},
            {f.slotsPerGroup, kqformat::kSlotsPerGroup},
            {f.markCount, MarksHeld(d)},
            {f.markSize, kqformat::kMarkRecordSize},
            {f.refFileCount, static_cast<LONG>(d.refFiles.size())},
            {f.unitCount, static_cast<LONG>(d.units.size())},
        };
        for (std::size_t i = 0; i < std::size(counts); ++i)
            EXPECT_EQ(counts[i][0], counts[i][1]) << "count or size " << i;
        EXPECT_EQ(std::memcmp(&f.refGuid, d.refGuid.data(), 16), 0);
        // The record blocks hold as many records as the facts say.
        KQFileChannelR0102 ch{};
        // The last index must work and the next one must fail, which ties the reported count to
        // what the getter accepts.
        EXPECT_EQ(file.GetKqFileChannelInfo(f.channelCount - 1, &ch), 0);
        EXPECT_NE(file.GetKqFileChannelInfo(f.channelCount, &ch), 0);
        KQFileMarkR0100 mark{};
        // Without a mark the index below would be -1, so the test stops here first.
        ASSERT_GT(f.markCount, 0);
        EXPECT_EQ(file.GetKqFileMarkData(f.markCount - 1, &mark), 0);
    }
}

TEST(FilacioFormat, SampleDecoderStatesAndTexts) {
    struct Case {
        int32_t type;
        uint16_t status;
        uint32_t raw; // the value's bits, low bytes first for 2-byte values
        double value;
        int state;
        const char* text;
    };
    // The high byte of the status selects the state and the low byte holds the alarms: 0x0203 is
    // minus-over with alarms 3. The type decides how the bits are read: 0xFFFF is -1 as 0x0002 but
    // 65535 as 0x0202. The value is decoded even when the state is not a plain value, as in the
    // SKIP and LACK rows.
    const Case cases[] = {
        {0x0002, 0x0000, 0xFFFF, -1, kqformat::kStateValue, nullptr},
        {0x0202, 0x0100, 0xFFFF, 65535, kqformat::kStatePlusOver, "+OVER"},
        {0x0004 | 0x0C00, 0x0203, 0xFFFFFFFE, -2, kqformat::kStateMinusOver, "-OVER"},
        {0x0204, 0x8300, 0xFFFFFFFE, 4294967294.0, kqformat::kStateSkip, "SKIP"},
        {0x0104, 0x8400, 0x3FC00000, 1.5, kqformat::kStateLack, "LACK"},
        {0x0002, 0x8500, 0, 0, kqformat::kStateIllegal, "ILLEGAL"},
        {0x0002, 0x8600, 0, 0, kqformat::kStateNoValue, ""},
        {0x0002, 0x8700, 0, 0, kqformat::kStateInvalid, "INVALID"},
        {0x0002, 0x0300, 0, 0, kqformat::kStateOther, "- OFF -"},
        {0x0002, 0x8000, 0, 0, kqformat::kStateOther, "- OFF -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.type << " " << c.status);
        BYTE sample[6];
        std::memcpy(sample, &c.status, 2);
        // Narrowing first picks the low 16 bits on any host; copying two bytes straight from the
        // 32-bit number would depend on the host's byte order.
        if ((c.type & 0xFF) == 2) {
            const uint16_t v = static_cast<uint16_t>(c.raw);
            std::memcpy(sample + 2, &v, 2);
        } else {
            std::memcpy(sample + 2, &c.raw, 4);
        }
        const kqformat::DecodedSample d = kqformat::DecodeSample(c.type, sample);
        EXPECT_TRUE(d.typeKnown);
        // Exact comparison works because a double represents all these values exactly, 4294967294
        // and 1.5 included.
        EXPECT_EQ(d.value, c.value);
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.alarms, c.status & 0xFF);
        const char* text = kqformat::SampleStateText(d.state);
        // A plain value has no state text, which is null, while the no-value state has an empty
        // text. The two must stay distinct.
        if (c.text)
            EXPECT_STREQ(text, c.text);
        else
            EXPECT_EQ(text, nullptr);
    }
    // The type pairs the kind of 0x0104 with a width of two bytes, a combination the decoder must
    // report as unknown.
    const BYTE stored[6] = {};
    EXPECT_FALSE(kqformat::DecodeSample(0x0102, stored).typeKnown);
}
