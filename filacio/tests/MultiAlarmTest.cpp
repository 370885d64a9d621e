// Alarm intervals of many channels in one walk per FIFO, against the
// channel-by-channel extraction over the same files.
#include "TestFiles.h"

#include <algorithm>
#include <random>

using namespace filacio_test;
using kqfixture::Order;

namespace {

// A random file: one or two units, each with up to three FIFOs (rings, some
// wrapped, and channel blocks) of int16 and int32 channels whose alarm bits
// switch now and then, in a few levels at once.
kqfixture::File RandomFile(std::mt19937& rng, Order order) {
    // Both ends are included. Every draw advances the one shared generator, so adding, removing or
    // reordering a pick changes all the files that follow.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    kqfixture::File f;
    f.order = order;
    const int units = pick(1, 2);
    // Runs on through all units, so channel numbers stay unique: after 7 channels in unit 0, the
    // first of unit 1 is 1007.
    int number = 0;
    for (int u = 0; u < units; ++u) {
        kqfixture::Unit unit;
        const int fifos = pick(1, 3);
        for (int fi = 0; fi < fifos; ++fi) {
            kqfixture::Fifo fifo;
            fifo.ring = pick(0, 3) != 0;
            fifo.pcTimes = pick(0, 4) != 0;
            fifo.kqTimes = pick(0, 1) != 0;
            const int channels = pick(1, 6);
            const int scans = pick(0, 40);
            // An empty ring keeps the fixture's defaults; with no scans the capacity could come
            // out as 0 and the oldest position would be drawn from 0 to -1.
            if (fifo.ring && scans > 0) {
                fifo.capacity = scans + pick(0, 3);
                // The ring wraps when oldest plus scans exceeds the capacity: 10 scans in 12
                // places from position 5 fill 5 to 11, then 0 to 2.
                fifo.oldest = pick(0, fifo.capacity - 1);
            }
            std::vector<int> types;
            for (int c = 0; c < channels; ++c) {
                kqfixture::Channel ch;
                ch.type = pick(0, 2) ? 0x0002 : 0x0004;
                ch.number = u * 1000 + number++;
                ch.unit = u;
                ch.fifo = fi;
                // Must match the order in which the samples are pushed into each scan below.
                ch.scanPosition = c;
                for (int a = 0; a < 4; ++a)
                    ch.alarms[a].type = pick(0, 8);
                types.push_back(ch.type);
                f.channels.push_back(ch);
            }
            // Kept from scan to scan, so a bit stays set until it is flipped again and intervals
            // can span many scans.
            std::vector<uint16_t> status(channels, 0);
            // Drawn once per FIFO: a channel's low byte changes with a chance between 1 in 3 and 1
            // in 13 per scan.
            const int changeOdds = pick(2, 12);
            for (int s = 0; s < scans; ++s) {
                kqfixture::Scan scan;
                scan.pcTime = 1000 + 100LL * s;
                scan.seconds = 100 + s / 10;
                scan.milliseconds = (s % 10) * 100;
                for (int c = 0; c < channels; ++c) {
                    // The mask is never 0, so a change flips at least one bit and often several in
                    // the same scan.
                    if (pick(0, changeOdds) == 0) status[c] ^= static_cast<uint16_t>(pick(1, 0xFF));
                    if (pick(0, 10) == 0) status[c] ^= static_cast<uint16_t>(pick(1, 0xFF) << 8);
                    scan.samples.push_back({status[c], s * 3 + c});
                }
                fifo.scans.push_back(scan);
            }
            unit.fifos.push_back(fifo);
        }
        f.units.push_back(unit);
    }
    // Now and then the newest scan of the rings lies after the file's end.
    f.endPC = 1000 + 100LL * 40 - (pick(0, 3) == 0 ? 100LL * pick(1, 40) : 0);
    // endPC is normally 5000, above the latest possible scan time of 4900; in about one file of
    // four it drops to between 4900 and 1000.
    return f;
}

struct Outcome {
    std::vector<KQDllAlarmData> buffer;
    int count = 0;
    std::vector<std::array<int, 3>> channels; // result, first, count
};

} // namespace

// Intervals compare and print field by field.
static bool operator==(const KQDllAlarmData& a, const KQDllAlarmData& b) {
    // Kept outside the unnamed namespace so that the vector comparison finds it by
    // argument-dependent lookup.
    return a.channel == b.channel && a.level == b.level && a.type == b.type && a.first == b.first &&
           a.last == b.last;
}

[[maybe_unused]] static void PrintTo(const KQDllAlarmData& a, std::ostream* os) {
    *os << "{ch " << a.channel << " L" << a.level << " t" << a.type << " " << a.first << ".."
        << a.last << "}";
}

TEST(FilacioMultiAlarm, OneWalkPerFifoGivesWhatChannelByChannelCallsGive) {
    // The fixed seed makes a failing round repeatable with the same standard library; the
    // distributions may draw differently in another.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 300; ++round) {
        const Order order = (round % 2) ? Order::Big : Order::Little;
        const kqfixture::File d = RandomFile(rng, order);
        TempFolder dir;
        const std::string path = dir.write(kqfixture::Build(d));
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int capacity = pick(0, 3) ? pick(1, 40) : 1000;
        // Some rounds start with entries already counted, up to a buffer that is full before the
        // first channel.
        const int already = pick(0, 3) ? 0 : pick(0, capacity);

        // The listed channels: some of the file's, in any order, with their
        // own level counts and settings.
        std::vector<KQFileChannelR0102> records(d.channels.size());
        std::vector<KQDllAlarmChannel> list;
        {
            CFilacio file;
            ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
            for (std::size_t i = 0; i < records.size(); ++i)
                ASSERT_EQ(file.GetKqFileChannelInfo(static_cast<int>(i), &records[i]), 0);
        }
        std::vector<int> chosen(records.size());
        for (std::size_t i = 0; i < chosen.size(); ++i)
            chosen[i] = static_cast<int>(i);
        std::shuffle(chosen.begin(), chosen.end(), rng);
        chosen.resize(pick(1, static_cast<int>(chosen.size())));
        for (int i : chosen) {
            // A reference, because the list entry takes the alarm settings from this record;
            // records must stay unchanged until both extractions are done.
            KQFileChannelR0102& r = records[i];
            list.push_back(KQDllAlarmChannel{r.unitIndex, r.fifoIndex, r.scanPosition, r.number,
                                             (r.type & 0xFF) + 2, pick(0, 4), r.alarms, -7, -7,
                                             -7});
        }
        // FIFO 9 does not exist, as a unit has at most three. Both ways must answer alike for such
        // an entry too.
        if (pick(0, 5) == 0) list.push_back(KQDllAlarmChannel{0, 9, 0, 5, 4, 4, nullptr, 0, 0, 0});

        Outcome one, all;
        for (Outcome* o : {&one, &all}) {
            // One entry more than the capacity, so a write past the limit by just one of the two
            // ways shows up in the buffer comparison.
            o->buffer.assign(capacity + 1, KQDllAlarmData{-9, -9, -9, -9, -9});
            o->count = already;
        }
        {
            CFilacio file;
            ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
            for (const KQDllAlarmChannel& c : list) {
                // Each call appends behind the previous one through the shared count, so the count
                // before the call is where this channel's intervals begin.
                const int first = one.count;
                const int rc = file.GetKqFileChAlarmData(
                    c.unit, c.fifo, c.scanPosition, c.channel, c.sampleSize, c.alarmSettingCount,
                    c.settings, one.buffer.data(), &one.count, capacity);
                one.channels.push_back({rc, first, one.count - first});
            }
        }
        {
            CFilacio file;
            ASSERT_EQ(file.openReadFileInfo(path.c_str()), 0);
            // Starting at -1 lets a first report of 0 pass the check for growth, and tells later
            // whether any report came.
            long long lastDone = -1, total = -1;
            auto progress = [](void* context, LONGLONG done, LONGLONG all) {
                auto* seen = static_cast<std::pair<long long*, long long*>*>(context);
                EXPECT_GT(done, *seen->first) << "progress moves on";
                EXPECT_LE(done, all);
                *seen->first = done;
                *seen->second = all;
            };
            std::pair<long long*, long long*> seen{&lastDone, &total};
            const int answer = file.GetKqFileChsAlarmData(static_cast<LONG>(list.size()),
                                                          list.data(), all.buffer.data(),
                                                          &all.count, capacity, progress, &seen);
            int expected = 0;
            // The combined answer has to be the first nonzero result in list order: 0, 2, 4 gives
            // 2.
            for (const auto& c : one.channels)
                if (!expected) expected = c[0];
            EXPECT_EQ(answer, expected) << "round " << round;
            if (lastDone >= 0) {
                EXPECT_EQ(lastDone, total) << "progress ends at its total";
            }
            for (const KQDllAlarmChannel& c : list)
                all.channels.push_back({c.result, c.first, c.count});
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", capacity " + std::to_string(capacity));
        EXPECT_EQ(all.count, one.count);
        EXPECT_EQ(all.channels, one.channels);
        EXPECT_EQ(all.buffer, one.buffer);
        // The checks above do not stop the test, so this ends it at the first bad round.
        if (HasFailure()) return;
    }
}

TEST(FilacioMultiAlarm, FailedReadAddsNothingFromThatChannelOn) {
    // A ring whose records run past the end of the file, listed second.
    kqfixture::File d = kqfixture::SampleRingFile(Order::Little);
    for (auto& ch : d.channels)
        ch.alarms[0].type = 1;
    // Status 1 in every scan makes one unbroken interval, so the two list entries for the same
    // channel give two in all.
    for (auto& s : d.units[0].fifos[0].scans)
        s.samples[0].status = 1;
    std::vector<uint8_t> bytes = kqfixture::Build(d);
    TempFolder dir;
    const std::string whole = dir.write(bytes, "whole.kqd");
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(whole.c_str()), 0);
    KQFileChannelR0102 r{};
    ASSERT_EQ(file.GetKqFileChannelInfo(0, &r), 0);
    KQDllAlarmChannel list[2] = {
        {r.unitIndex, r.fifoIndex, r.scanPosition, r.number, 4, 1, r.alarms, 0, 0, 0},
        {r.unitIndex, r.fifoIndex, r.scanPosition, r.number, 4, 1, r.alarms, 0, 0, 0}};
    KQDllAlarmData alarms[4];
    int count = 0;
    EXPECT_EQ(file.GetKqFileChsAlarmData(2, list, alarms, &count, 4, nullptr, nullptr), 0);
    EXPECT_EQ(count, 2);

    // The same file cut short after it was opened: the walk fails.
    ASSERT_EQ(file.openReadFileInfo(whole.c_str()), 0);
    // Cut only after opening, when the scan count is already taken from the whole file. Opened
    // after the cut, the file would offer just its whole scans and the read would not fail.
    std::filesystem::resize_file(whole, bytes.size() - 20);
    // New intervals go behind the count, so the 2 left from the first walk must be cleared.
    count = 0;
    EXPECT_EQ(file.GetKqFileChsAlarmData(2, list, alarms, &count, 4, nullptr, nullptr), 2);
    EXPECT_EQ(count, 0);
    for (const KQDllAlarmChannel& c : list) {
        // Both entries share one FIFO and thus one walk, so its failure reaches both and neither
        // keeps an interval from the scans before the cut.
        EXPECT_EQ(c.result, 2);
        EXPECT_EQ(c.count, 0);
    }
}
