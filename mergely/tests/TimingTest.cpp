// Estimating a source FIFO's real timing from its coarse PC time stamps.
#include "ChannelDataManager.h"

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
