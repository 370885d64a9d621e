// Rounding of the output grid and the number of grid points.
#include "SyncTypes.h"

#include <gtest/gtest.h>

namespace {

struct GridCase {
    long long startMs, endMs;
    LONG interval;
    long long firstMs, lastMs;
    LONG steps;
};

TEST(OutputGrid, RoundsStartUpAndEndDownToTheInterval) {
    // 10:00:00 on some day, as unit milliseconds.
    const long long day = 1700000000LL / 86400 * 86400 * 1000 + 36000000LL;
    const GridCase cases[] = {
        // Half-second grid: the start moves up, the end down.
        {day + 250, day + 10950, 500, day + 500, day + 10500, 21},
        // On the grid already: unchanged.
        {day, day + 2000, 1000, day, day + 2000, 3},
        // Two-minute grid is laid from the hour.
        {day + 61000, day + 359000, 120000, day + 120000, day + 240000, 2},
        // Beyond an hour nothing is rounded.
        {day + 123, day + 7200000 + 456, 7200000, day + 123, day + 7200000 + 456, 2},
        // End before start: no grid point.
        {day + 900, day + 100, 500, day + 1000, day, 0},
    };
    for (const GridCase& c : cases) {
        const KQTime first = GridRoundUp(MillisTime(c.startMs), c.interval);
        const KQTime last = GridRoundDown(MillisTime(c.endMs), c.interval);
        EXPECT_EQ(TimeMillis(first), c.firstMs) << c.interval;
        EXPECT_EQ(TimeMillis(last), c.lastMs) << c.interval;
        EXPECT_EQ(GridStepCount(first, last, c.interval), c.steps) << c.interval;
    }
}

TEST(OutputGrid, SubSecondIntervalsStepFromTheMillisecondField) {
    // A whole second whose absolute millisecond count is not a multiple of
    // 300: the start moves by the full 300 ms.
    const KQTime start{1700000002, 0};
    ASSERT_NE(TimeMillis(start) % 300, 0);
    EXPECT_EQ(TimeMillis(GridRoundUp(start, 300)), TimeMillis(start) + 300);
    EXPECT_EQ(TimeMillis(GridRoundDown(KQTime{1700000002, 700}, 300)), 1700000002000LL + 600);
}

} // namespace
