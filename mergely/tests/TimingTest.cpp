// Estimating a source FIFO's real timing from its coarse PC time stamps.
#include "ChannelDataManager.h"
#include "FileLinkManager.h"
#include "SPDocument.h"
#include "SyncFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TimingCase {
    const char* name;
    int count;
    std::function<LONGLONG(int)> pc;
    double ratio;
    double perScan;
    LONGLONG scan0;
    bool nominal;
};

TEST(Timing, UsesTheFirstAndLastStepOfTheStamps) {
    const LONGLONG base = 1700000000000LL;
    const TimingCase cases[] = {
        {"exact", 300, [&](int i) { return base + i * 100LL; }, 1.0, 100.0, base, false},
        // The stamp moves once a second: the steps still give 100 ms a scan.
        {"coarse", 300, [&](int i) { return base + (i / 10) * 1000LL; }, 1.0, 100.0, base, false},
        // A PC clock running 1 % fast.
        {"ratio", 300, [&](int i) { return base + i * 101LL; }, 1.01, 101.0, base, false},
        // All stamps equal: the nominal step scaled by the clock ratio.
        {"flat", 50, [&](int) { return base; }, 1.0, 100.0, base, false},
        // Stamps far from the nominal step: nominal timing and the notice.
        {"wrong", 300, [&](int i) { return base + i * 150LL; }, 1.0, 100.0, base + 50, true},
        // A gap filled with the last stamp before it.
        {"gap", 300, [&](int i) { return base + (i < 100 ? i : (i < 150 ? 99 : i)) * 100LL; }, 1.0,
         100.0, base, false},
    };
    for (const TimingCase& c : cases) {
        CGKQSPChannelDataManager manager;
        ASSERT_EQ(manager.Setup(c.count, 1), 0);
        for (int i = 0; i < c.count; ++i)
            manager.m_pcTimes[i] = c.pc(i);
        manager.m_pcCount = c.count;
        manager.SetFifo(0, 100, 1);
        manager.EstimateTiming(c.ratio);
        EXPECT_NEAR(manager.m_pcPerScan, c.perScan, 1e-9) << c.name;
        EXPECT_NEAR(manager.m_unitPerScan, c.perScan / c.ratio, 1e-9) << c.name;
        EXPECT_EQ(manager.m_pcScan0, c.scan0) << c.name;
        EXPECT_EQ(manager.m_nominalTiming, c.nominal) << c.name;
    }
}

TEST(Timing, EmptyTableHasNoScanZero) {
    CGKQSPChannelDataManager manager;
    ASSERT_EQ(manager.Setup(0, 1), 0);
    manager.SetFifo(0, 1000, 2);
    manager.EstimateTiming(1.0);
    EXPECT_EQ(manager.m_pcScan0, -1);
    EXPECT_DOUBLE_EQ(manager.m_pcPerScan, 2000.0);
}

TEST(Timing, BatchesFitTheColumnBuffer) {
    CGKQSPChannelDataManager manager;
    ASSERT_EQ(manager.Setup(3000000, 1000), 0);
    EXPECT_EQ(manager.m_batchCapacity, 2);
    ASSERT_EQ(manager.Setup(100, 3), 0);
    EXPECT_EQ(manager.m_batchCapacity, 3);
    // A column longer than the buffer is refused instead of read forever.
    EXPECT_EQ(manager.Setup(kColumnSamples + 1, 1), SYNC_TOTAL_SIZE_ZERO);
}

} // namespace

namespace {

using namespace synctest;

// The stamps stay put for longer than a block of the table and two files
// leave a gap: the timing reads the blocks it looks at when it looks at
// them, and finds what it finds in the table read whole.
TEST(Timing, StampsAreReadWhereTheTimingLooks) {
    const std::string folder = FreshFolder("timing-blocks");
    auto pc = [](int64_t k, int64_t step) {
        return kStartPC + (k < 100000 ? 0 : (k - 100000) * step + 7);
    };
    FileDesc first, second;
    first.number = 1;
    first.endCondition = 2;
    first.scans = 90000;
    second.number = 2;
    second.startCondition = 0;
    second.firstScan = 90500;
    second.scans = 80000;
    first.pcTime = second.pcTime = pc;
    first.value = second.value = [](int, int64_t) { return 0; };
    const std::string input = WriteFile(folder, "t1.kqd", first);
    WriteFile(folder, "t2.kqd", second);

    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    document.m_showMessages = false;
    ASSERT_EQ(document.CollectSyncFiles(input.c_str()), 0);
    const CGKQSPFileLinkManager& links = *document.m_linkManager;
    const LONG scans = links.GetScanCount(0, 0);
    ASSERT_EQ(scans, 170500);

    CGKQSPChannelDataManager lazy;
    ASSERT_EQ(lazy.Setup(scans, 1), 0);
    ASSERT_EQ(lazy.ReadPCTimes(0, 0, links), 0);
    lazy.SetFifo(0, 100, 1);
    lazy.EstimateTiming(1.0);
    EXPECT_EQ(lazy.m_pcError, 0);

    // Every stamp of the table, read through the library in one piece per
    // file, the gap holding the stamp before it.
    CGKQSPChannelDataManager whole;
    ASSERT_EQ(whole.Setup(scans, 1), 0);
    LONG at = 0;
    for (const auto& file : links.Chain()) {
        const KQFileFifoHeaderR0102& h = *file->Fifo(0, 0);
        if (at > 0)
            for (long long k = 90000; k < h.firstScan; ++k, ++at)
                whole.m_pcTimes[at] = whole.m_pcTimes[at - 1];
        CFilacio reader;
        ASSERT_EQ(reader.openReadFileInfo(file->m_path), 0);
        const int count = static_cast<int>(h.lastScan - h.firstScan + 1);
        ASSERT_EQ(reader.GetKqFileFifoPCTime(0, 0, whole.m_pcTimes.get() + at, count), 0);
        at += count;
    }
    ASSERT_EQ(at, scans);
    whole.m_pcCount = at;
    whole.SetFifo(0, 100, 1);
    whole.EstimateTiming(1.0);

    EXPECT_EQ(lazy.m_firstChange, whole.m_firstChange);
    EXPECT_EQ(lazy.m_lastChange, whole.m_lastChange);
    EXPECT_EQ(lazy.m_pcScan0, whole.m_pcScan0);
    EXPECT_DOUBLE_EQ(lazy.m_pcPerScan, whole.m_pcPerScan);
    EXPECT_GT(lazy.m_firstChange, 65536) << "the search ran past the first block";
    for (LONG i = 0; i < scans; i += 997)
        ASSERT_EQ(lazy.PcTime(i), whole.m_pcTimes[i]) << i;
    ASSERT_EQ(lazy.PcTime(90200), whole.m_pcTimes[90200]) << "in the gap";
}

} // namespace
