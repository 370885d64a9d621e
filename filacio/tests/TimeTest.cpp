// Time arithmetic: unit times on a PC-time line and rounding to the grid.
#include "TestFiles.h"

using namespace filacio_test;
using kqfixture::Order;

// The expected values follow t1 + (p - p1) * (t2 - t1) / (p2 - p1), counted in milliseconds. In
// the second row that is 2500 * 1000 / 1000 = 2500 ms, or {2, 500}. In the last row p2 - p1 is
// 2^63, so even the differences outgrow a signed 64-bit integer.
TEST(FilacioTime, MakeEndTimeIsTheExactPointOfTheLine) {
    // PC time p1 belongs to t1 and p2 to t2; p is the PC time to convert.
    struct Case {
        KQTime t1;
        LONGLONG p1;
        KQTime t2;
        LONGLONG p2;
        LONGLONG p;
        KQTime expected;
    } cases[] = {
        {{5, 250}, 77, {9, 0}, 77, 999, {5, 250}}, // equal PC times: t1
        {{0, 0}, 0, {1, 0}, 1000, 2500, {2, 500}}, // beyond the second point
        {{10, 0}, 0, {9, 0}, 1000, 500, {9, 500}}, // t2 before t1
        {{1, 0}, 1000, {2, 0}, 2000, 0, {0, 0}},   // p before p1
        {{0, 0}, 0, {0, 10}, 3, -2, {0, -6}},      // quotient truncated toward zero
        {{0, 0}, 0, {0, 1}, 3, 2, {0, 0}},
        // Products far beyond 64 bits.
        {{2000000000, 0}, 0, {2000000001, 0}, 1LL << 62, 3LL << 61, {2000000001, 500}},
        {{-2000000000, 0}, 0, {2000000000, 0}, 1LL << 62, 1LL << 61, {0, 0}},
        {{-2000000000, 0},
         -(1LL << 62),
         {2000000000, 0},
         1LL << 62,
         (1LL << 62) - 1,
         {1999999999, 999}},
    };
    for (const Case& c : cases) {
        const KQTime r = CFilacio::MakeEndTime(c.t1, c.p1, c.t2, c.p2, c.p);
        EXPECT_EQ(r.seconds, c.expected.seconds) << "p " << c.p;
        EXPECT_EQ(r.milliseconds, c.expected.milliseconds) << "p " << c.p;
    }
}

// The start moves up and the end down, so a rounded range never reaches outside the given one.
// With 120000 ms, 43203 s goes up to 43320 and 43259.999 s down to 43200: no grid point lies
// between them, and the end is left before the start.
TEST(FilacioTime, RoundStartUpAndEndDownOntoTheGrid) {
    struct Case {
        LONG interval;
        KQTime start, end, startRounded, endRounded;
    } cases[] = {
        {100, {10, 250}, {20, 250}, {10, 300}, {20, 200}},
        {100, {10, 300}, {20, 200}, {10, 300}, {20, 200}},
        {1000, {10, 0}, {20, 999}, {10, 0}, {20, 0}},
        {1000, {10, 1}, {20, 0}, {11, 0}, {20, 0}},
        {10000, {43203, 0}, {43259, 999}, {43210, 0}, {43250, 0}}, // 12:00:03 and 12:00:59.999
        {120000, {43203, 0}, {43259, 999}, {43320, 0}, {43200, 0}},
        {7200000, {43203, 7}, {43259, 999}, {43203, 7}, {43259, 999}}, // beyond an hour: unchanged
        {0, {10, 1}, {20, 1}, {10, 1}, {20, 1}},                       // no grid: unchanged
        {-5, {10, 1}, {20, 1}, {10, 1}, {20, 1}},
    };
    for (const Case& c : cases) {
        // The call rewrites both times through its pointers, so it gets copies.
        KQTime s = c.start, e = c.end;
        CFilacio::RoundStartEndTime(c.interval, &s, &e);
        EXPECT_EQ(s.seconds, c.startRounded.seconds) << c.interval;
        EXPECT_EQ(s.milliseconds, c.startRounded.milliseconds) << c.interval;
        EXPECT_EQ(e.seconds, c.endRounded.seconds) << c.interval;
        EXPECT_EQ(e.milliseconds, c.endRounded.milliseconds) << c.interval;
    }
}

TEST(FilacioTime, FileRoundsWithItsSmallestPositiveInterval) {
    for (int unitOneInterval : {50, 0}) {
        TempFolder dir;
        auto d = kqfixture::SampleTwoUnitFile(Order::Big); // intervals 100, 500 and unit 1's
        // An interval of 0 must not win as the smallest, or the times would stay unrounded.
        d.units[1].fifos[0].interval = unitOneInterval;
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(dir.write(kqfixture::Build(d)).c_str()), 0);
        // On the 50 ms grid 260 becomes 300 and 250, on the 100 ms grid 300 and 200, so only the
        // end tells which interval was used.
        KQTime s{10, 260}, e{10, 260};
        file.GetRoundStartEndTime(&s, &e);
        EXPECT_EQ(s.milliseconds, 300);
        EXPECT_EQ(e.milliseconds, unitOneInterval ? 250 : 200);
    }
}
