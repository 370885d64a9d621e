// Alarm intervals from the alarm bits of a channel's status words.
#include "TestFiles.h"

using namespace filacio_test;
using kqfixture::Order;

namespace {

// One FIFO: a 4-byte channel at position 0 and the watched int16 channel at
// position 1 whose status words are given in time order.
kqfixture::File AlarmFile(const std::vector<uint16_t>& statuses, bool ring, Order order,
                          int oldest = 0, bool pcTimes = true) {
    kqfixture::File f;
    f.order = order;
    kqfixture::Channel other, watched;
    other.type = 0x0004;
    watched.number = 7;
    watched.scanPosition = 1;
    f.channels = {other, watched};
    kqfixture::Unit u;
    kqfixture::Fifo fi;
    fi.ring = ring;
    fi.pcTimes = pcTimes;
    fi.oldest = oldest;
    for (std::size_t k = 0; k < statuses.size(); ++k) {
        kqfixture::Scan s;
        s.pcTime = 1000 + 100 * static_cast<int64_t>(k);
        s.samples = {{0x00FF, 1}, {statuses[k], static_cast<int32_t>(k)}};
        fi.scans.push_back(s);
    }
    f.endPC = fi.scans.back().pcTime;
    u.fifos = {fi};
    f.units = {u};
    return f;
}

struct Found {
    int result;
    std::vector<KQDllAlarmData> alarms;
};

Found Extract(const kqfixture::File& d, int levels = 4, int capacity = 16, int already = 0) {
    TempFolder dir;
    CFilacio file;
    EXPECT_EQ(file.openReadFileInfo(dir.write(kqfixture::Build(d)).c_str()), 0);
    KQFileAlarmR0100 settings[4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {5, 0, 0, 0}, {8, 0, 0, 0}};
    std::vector<KQDllAlarmData> alarms(capacity + 1, KQDllAlarmData{-9, -9, -9, -9, -9});
    int count = already;
    Found out;
    out.result =
        file.GetKqFileChAlarmData(0, 0, 1, 7, 4, levels, settings, alarms.data(), &count, capacity);
    EXPECT_EQ(alarms[capacity].channel, -9) << "nothing written past the buffer";
    out.alarms.assign(alarms.begin() + already, alarms.begin() + count);
    return out;
}

// {level, type, first, last} of every interval found.
std::vector<std::array<int, 4>> Intervals(const Found& f) {
    std::vector<std::array<int, 4>> out;
    for (const auto& a : f.alarms) {
        EXPECT_EQ(a.channel, 7);
        out.push_back({a.level, a.type, a.first, a.last});
    }
    return out;
}

using Expected = std::vector<std::array<int, 4>>;

} // namespace

TEST(FilacioAlarm, IntervalsFromStatusBitsInEveryFifoKind) {
    struct Case {
        const char* what;
        std::vector<uint16_t> statuses;
        Expected intervals;
    } cases[] = {
        {"on, off, on again", {0, 1, 1, 0, 1}, {{1, 1, 1, 2}, {1, 1, 4, -1}}},
        {"on from the first scan", {1, 1, 1}, {{1, 1, 0, -1}}},
        {"two levels overlapping", {0, 2, 3, 1, 0}, {{2, 2, 1, 2}, {1, 1, 2, 3}}},
        {"data state changes only", {0x0100, 0x8600, 0x0000, 0x8300}, {}},
        {"level 4", {8, 0, 0}, {{4, 8, 0, 0}}},
    };
    for (Order order : kOrders) {
        for (const Case& c : cases) {
            for (bool ring : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (ring ? ", ring, " : ", channel block, ") +
                             OrderName(order));
                const Found f = Extract(AlarmFile(c.statuses, ring, order));
                EXPECT_EQ(f.result, 0);
                EXPECT_EQ(Intervals(f), c.intervals);
            }
        }
    }
}

TEST(FilacioAlarm, WrappedRingIsWalkedInTimeOrder) {
    // Full ring of 5 with its oldest record at position 2.
    const Found f = Extract(AlarmFile({0, 1, 1, 0, 1}, true, Order::Big, 2));
    EXPECT_EQ(Intervals(f), (Expected{{1, 1, 1, 2}, {1, 1, 4, -1}}));
}

TEST(FilacioAlarm, ChannelBlocksIgnoreTheRingPosition) {
    const Found f = Extract(AlarmFile({0, 1, 1, 0, 1}, false, Order::Little, 3));
    EXPECT_EQ(Intervals(f), (Expected{{1, 1, 1, 2}, {1, 1, 4, -1}}));
}

TEST(FilacioAlarm, LevelsBeyondTheCountAreNotWatched) {
    EXPECT_TRUE(Extract(AlarmFile({0, 4, 0}, true, Order::Little), 2).alarms.empty());
    // Counts from the file beyond the four status levels are held to four.
    const Found f = Extract(AlarmFile({0, 0x10, 0x18, 0}, true, Order::Little), 9);
    EXPECT_EQ(Intervals(f), (Expected{{4, 8, 2, 2}}));
}

TEST(FilacioAlarm, FullBufferStopsOnceNothingIsOpen) {
    // Already full: the first scan is looked at, nothing is added.
    Found f = Extract(AlarmFile({1, 1}, true, Order::Little), 4, 2, 2);
    EXPECT_EQ(f.result, 18);
    EXPECT_TRUE(f.alarms.empty());
    // Room for one: the open interval is still closed, the other level never opens.
    f = Extract(AlarmFile({1, 3, 2, 0, 1}, true, Order::Big), 4, 1);
    EXPECT_EQ(f.result, 18);
    EXPECT_EQ(Intervals(f), (Expected{{1, 1, 0, 1}}));
    // Appended after the intervals already in the buffer.
    f = Extract(AlarmFile({0, 2}, false, Order::Big), 4, 4, 1);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(Intervals(f), (Expected{{2, 2, 1, -1}}));
}

TEST(FilacioAlarm, NewestScanAfterTheEndIsLeftOutOnlyWithPCTimes) {
    auto d = AlarmFile({0, 1, 1, 0}, true, Order::Little);
    d.endPC = d.units[0].fifos[0].scans[2].pcTime; // the newest scan lies after the end
    EXPECT_EQ(Intervals(Extract(d)), (Expected{{1, 1, 1, -1}}));

    auto noPC = AlarmFile({0, 1, 1, 0}, true, Order::Little, 0, false);
    noPC.endPC = -5;
    EXPECT_EQ(Intervals(Extract(noPC)), (Expected{{1, 1, 1, 2}}));
}

// An empty ring keeps whatever its storage and its oldest position held
// before; none of it is a scan. The ring's storage here holds alarm bits and
// a position beyond its capacity, which once made the walk read records
// from the storage's start.
TEST(FilacioAlarm, EmptyRingGivesNoIntervalsWhateverItsOldestPosition) {
    for (int oldest : {0, 2, 34}) {
        auto d = AlarmFile({1, 0, 1}, true, Order::Little, oldest);
        d.units[0].fifos[0].firstScan = -1; // no scan recorded
        const Found f = Extract(d);
        EXPECT_EQ(f.result, 0) << oldest;
        EXPECT_TRUE(f.alarms.empty()) << oldest;
    }
}
