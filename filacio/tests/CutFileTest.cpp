// Files cut short (a recording that lost power, a copy that stopped): they
// open, say that they end early, and every FIFO offers the scans stored
// whole, which read as the description wrote them.
#include "TestFiles.h"

using namespace filacio_test;
using kqfixture::Order;

namespace {

int SampleSize(const kqfixture::Channel& ch) {
    return (ch.type & 0xFF) + 2;
}

long long ScansOf(const KQFileFifoHeaderR0102& h) {
    return h.firstScan == -1 || h.lastScan == -1 ? 0 : h.lastScan - h.firstScan + 1;
}

// Every scan the FIFO offers reads back as the description's scan of the
// same number, and the header's last time is that of the last one offered.
void ExpectWholeScans(CFilacio& file, const kqfixture::File& d, int unit, int fifo) {
    SCOPED_TRACE("unit " + std::to_string(unit) + " fifo " + std::to_string(fifo));
    const auto& fi = d.units[unit].fifos[fifo];
    KQFileFifoHeaderR0102 h{};
    ASSERT_EQ(file.GetKqFileFifoHeader(unit, fifo, &h), 0);
    const long long count = ScansOf(h);
    if (count == 0) return;
    const long long skip = h.firstScan - fi.firstScan;
    ASSERT_GE(skip, 0);
    ASSERT_LE(skip + count, static_cast<long long>(fi.scans.size()));
    const auto& last = fi.scans[skip + count - 1];
    if (fi.kqTimes && count < static_cast<long long>(fi.scans.size())) {
        EXPECT_EQ(h.lastTime.seconds, last.seconds);
        EXPECT_EQ(h.lastTime.milliseconds, last.milliseconds);
    }
    const auto channels = kqfixture::FifoChannels(d, unit, fifo);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const int size = SampleSize(*channels[c]);
        std::vector<LONGLONG> pc(count);
        std::vector<KQTime> kq(count);
        std::vector<char> samples(size * count);
        ASSERT_EQ(file.GetKqFileFifoData(unit, fifo, channels[c]->scanPosition, pc.data(),
                                         kq.data(), samples.data(), static_cast<int>(count), size,
                                         0),
                  0);
        const auto got = Decode(samples, size);
        for (long long k = 0; k < count; ++k) {
            const auto& scan = fi.scans[skip + k];
            if (fi.pcTimes) EXPECT_EQ(pc[k], scan.pcTime) << "scan " << k;
            if (fi.kqTimes) EXPECT_EQ(kq[k].seconds, scan.seconds) << "scan " << k;
            EXPECT_EQ(got[k].status, scan.samples[c].status) << "scan " << k;
        }
    }
}

long long TotalScans(CFilacio& file, const kqfixture::File& d) {
    long long total = 0;
    for (int u = 0; u < static_cast<int>(d.units.size()); ++u)
        for (int f = 0; f < static_cast<int>(d.units[u].fifos.size()); ++f) {
            KQFileFifoHeaderR0102 h{};
            EXPECT_EQ(file.GetKqFileFifoHeader(u, f, &h), 0);
            total += ScansOf(h);
        }
    return total;
}

} // namespace

TEST(FilacioCutFile, ACutFileOpensWithItsWholeScans) {
    struct Sample {
        const char* name;
        kqfixture::File (*make)(Order);
    } samples[] = {
        {"wrapped ring", kqfixture::SampleRingFile},
        {"ring and channel blocks", kqfixture::SampleTwoUnitFile},
    };
    for (Order order : kOrders) {
        for (const Sample& sample : samples) {
            const kqfixture::File d = sample.make(order);
            kqfixture::Layout layout;
            const std::vector<uint8_t> bytes = kqfixture::Build(d, &layout);
            TempFolder dir;
            CFilacio whole;
            ASSERT_EQ(whole.openReadFileInfo(dir.write(bytes, "whole.kqd").c_str()), 0);
            EXPECT_FALSE(whole.EndsEarly());
            const long long all = TotalScans(whole, d);
            // From one byte short to the start of the last FIFO's data.
            const std::size_t lastData = layout.fifoStart.back().back() + 4 + 72;
            for (std::size_t cut : {bytes.size() - 1, (bytes.size() + lastData) / 2, lastData}) {
                SCOPED_TRACE(::testing::Message() << sample.name << " " << OrderName(order)
                                                  << " cut to " << cut << " of " << bytes.size());
                const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
                CFilacio file;
                ASSERT_EQ(file.openReadFileInfo(dir.write(part, "cut.kqs").c_str()), 0);
                EXPECT_TRUE(file.EndsEarly());
                const long long kept = TotalScans(file, d);
                EXPECT_LT(kept, all);
                for (int u = 0; u < static_cast<int>(d.units.size()); ++u)
                    for (int f = 0; f < static_cast<int>(d.units[u].fifos.size()); ++f)
                        ExpectWholeScans(file, d, u, f);
            }
        }
    }
}

// A ring that has wrapped keeps the longer whole run in time order, the
// newer one on a tie, and says which scans those are.
TEST(FilacioCutFile, AWrappedRingKeepsOneRunInTimeOrder) {
    // Capacity 6, five scans from position 3: positions 3, 4, 5, 0, 1.
    const kqfixture::File d = kqfixture::SampleRingFile(Order::Little);
    kqfixture::Layout layout;
    const std::vector<uint8_t> bytes = kqfixture::Build(d, &layout);
    const std::size_t data = layout.fifoStart[0][0] + 4 + 72;
    const std::size_t record = static_cast<std::size_t>(kqfixture::BytesPerScan(d, 0, 0));
    const int64_t first = d.units[0].fifos[0].firstScan;
    struct Case {
        std::size_t records; // whole records left in the file
        int64_t firstKept, count;
    } cases[] = {
        {5, first + 3, 2}, // positions 3, 4 and 0, 1: a tie, the newer run
        {4, first + 3, 2}, // 0, 1 against 3
        {3, first + 3, 2}, {1, first + 3, 1}, {0, -1, 0},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + data + c.records * record);
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(dir.write(part).c_str()), 0);
        KQFileFifoHeaderR0102 h{};
        ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &h), 0);
        EXPECT_EQ(h.firstScan, c.firstKept);
        EXPECT_EQ(ScansOf(h), c.count);
        ExpectWholeScans(file, d, 0, 0);
    }
}

// Cut inside the unit and FIFO headers: the units whose headers are whole
// stay, the rest are left out, and a file with its header alone has no
// units at all (the viewer then says it holds no data).
TEST(FilacioCutFile, UnitsCutInTheirHeadersAreLeftOut) {
    for (Order order : kOrders) {
        SCOPED_TRACE(OrderName(order));
        const kqfixture::File d = kqfixture::SampleTwoUnitFile(order);
        kqfixture::Layout layout;
        const std::vector<uint8_t> bytes = kqfixture::Build(d, &layout);
        struct Case {
            std::size_t size;
            LONG units;
        } cases[] = {
            {layout.headerSize, 0},           {layout.unitStart[0] + 10, 0},
            {layout.fifoStart[0][1] + 40, 0}, {layout.unitStart[1] + 4, 1},
            {layout.fifoStart[1][0] + 20, 1},
        };
        TempFolder dir;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.size);
            const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + c.size);
            CFilacio file;
            ASSERT_EQ(file.openReadFileInfo(dir.write(part).c_str()), 0);
            EXPECT_TRUE(file.EndsEarly());
            KQFileFacts facts{};
            ASSERT_EQ(file.GetKqFileFacts(&facts), 0);
            EXPECT_EQ(facts.unitCount, c.units);
            KQFileUnitHeaderR0100 unit{};
            EXPECT_EQ(file.GetKqFileUnitDataHeader(c.units, &unit) == 0, false);
            if (c.units > 0) ExpectWholeScans(file, d, 0, 0);
        }
    }
}
