/*
 * Checks the status decoder and the numeric helpers against tables of inputs and expected answers,
 * with a failure message that identifies the row. Many rows sit on or just beside a limit, where a
 * wrong comparison or rounding direction would show.
 */
#include "ViewerHelpers.h"
#include "KqFormat.h"

#include <gtest/gtest.h>

// The one decoder of status words, as the viewer's sheets and the
// conversion read it.
TEST(SampleStateOf, NamedStatesAndOthers) {
    // The pair 0x8300 and 0x8312 both give 8: the low byte has no part in the state.
    struct Case {
        WORD word;
        int code;
    } cases[] = {
        {0x0000, 0}, {0x00FF, 0},  {0x0100, 6}, {0x0200, 7}, {0x8300, 8}, {0x8400, 10}, {0x8500, 9},
        {0x8600, 3}, {0x8700, 11}, {0x0012, 0}, {0x8312, 8}, {0x7000, 0}, // bits 11-14 are ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(kqformat::SampleStateOf(c.word), c.code) << std::hex << c.word;
    // Any other state is non-zero and has no name.
    for (WORD word : {0x0300, 0x0400, 0x0700, 0x8000, 0x8100, 0x8200}) {
        int code = kqformat::SampleStateOf(word);
        EXPECT_NE(code, 0) << std::hex << word;
        EXPECT_TRUE(code < 6 || code > 11) << std::hex << word;
        // Code 3 lies below 6 and so passes the range test; it needs this check of its own.
        EXPECT_NE(code, 3) << std::hex << word;
    }
}

TEST(RoundToNearest, HalfUp) {
    // For -2.5 the floor is -3 and the distance 0.5, so it goes up to -2; -2.51 is only 0.49 above
    // -3 and goes down.
    struct Case {
        double value;
        LONGLONG rounded;
    } cases[] = {{2.5, 3},    {2.49, 2}, {-2.5, -2},
                 {-2.51, -3}, {0.0, 0},  {1e12 + 0.5, 1000000000001LL},
                 {-0.4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToNearest(c.value), c.rounded) << c.value;
}

TEST(RoundUpTo100ms, NextMultipleOrUnchanged) {
    // 12 s 901 ms is 12901 ms, 1 past a multiple, so 99 is added and the carry gives 13 s 0 ms.
    struct Case {
        LONG s, ms, s2, ms2;
    } cases[] = {{12, 250, 12, 300}, {12, 300, 12, 300}, {12, 901, 13, 0},
                 {0, 1, 0, 100},     {5, 0, 5, 0},       {12, 999, 13, 0}};
    for (const auto& c : cases) {
        struct {
            LONG seconds, milliseconds;
        } t{c.s, c.ms};
        RoundUpTo100ms(t);
        EXPECT_EQ(t.seconds, c.s2) << c.s << "." << c.ms;
        EXPECT_EQ(t.milliseconds, c.ms2) << c.s << "." << c.ms;
    }
}

TEST(ComputeClockRatio, WithinTwoPercentOrOne) {
    struct Case {
        const char* what;
        LONG creator;
        LONGLONG pcSpan, unitSpan;
        double ratio;
    };
    // At 102000 the difference 2000 times 50 equals the span 100000 and is accepted; 102001 gives
    // 100050 and falls back to 1. The creator rows use an acceptable 1.01, so only the creator can
    // make them 1.
    const Case cases[] = {
        {"PC clock 2 % fast, the bound", 2, 102000, 100000, 1.02},
        {"PC clock 2 % slow", 2, 98000, 100000, 0.98},
        {"beyond 2 %", 2, 102001, 100000, 1.0},
        {"creator 1", 1, 101000, 100000, 1.0},
        {"creator 6", 6, 101000, 100000, 1.0},
        {"no PC span", 2, 0, 100000, 1.0},
        {"no unit span", 2, 100, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two clocks start 250 apart, so the ratio has to come from the spans and not from the
        // absolute values.
        const LONGLONG startPC = 1767225600000LL, startMs = 1767225600000LL + 250;
        EXPECT_DOUBLE_EQ(
            ComputeClockRatio(c.creator, startPC, startPC + c.pcSpan, startMs, startMs + c.unitSpan),
            c.ratio);
    }
}
