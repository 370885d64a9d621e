// Interval texts, the date and time codes of the display-format word and
// the time texts it chooses, in a pinned time zone.
#include "CellsFixture.h"

#include "gadget/GTimeFormat.h"

#include "platform/Time.h"

using namespace gtest_cells;

TEST(FormatIntervalTest, UnitFollowsTheIntervalAndTheTotalHas64Bits) {
    struct Case {
        int interval, count;
        const char* expected;
    } cases[] = {
        {100, 1, "100msec"},
        {999, 5000000, "4995000000msec"}, // past 32 bits without a unit change
        {1000, 90, "90sec"},
        {1500, 1, "1sec"}, // the unit by the interval, the total divided down
        {60000, 3, "3min"},
        {3600000, 2, "2hour"},
        {3600000, 5000000, "5000000hour"}, // the product overflows 32 bits
        {0, 7, "0msec"},
    };
    for (const Case& c : cases) {
        CString out;
        FormatInterval(c.interval, c.count, out);
        EXPECT_STREQ(out.GetString(), c.expected) << c.interval << " x " << c.count;
    }
}

TEST(FormatCodesTest, DateAndTimeBitsGiveTheirCodes) {
    EXPECT_EQ(GetDateFormatCode(0x100FF), 3);
    EXPECT_EQ(GetDateFormatCode(0x30), 2);
    EXPECT_EQ(GetDateFormatCode(0x10), 1);
    EXPECT_EQ(GetDateFormatCode(0x20), 0);
    EXPECT_EQ(GetDateFormatCode(0x0F), 0);
    EXPECT_EQ(GetTimeFormatCode(0x100FF), 3);
    EXPECT_EQ(GetTimeFormatCode(0xE), 2);
    EXPECT_EQ(GetTimeFormatCode(0xC), 1);
    EXPECT_EQ(GetTimeFormatCode(0xD), 0);
    EXPECT_EQ(GetTimeFormatCode(0x70), 0);
}

TEST(FormatDisplayTimeTest, WordChoosesTheParts) {
    PinnedZone zone("JST-9");
    long long start = CTime(2004, 6, 1, 10, 20, 30).GetTime();
    long long span = ((1 * 24 + 1) * 60 + 1) * 60 + 1; // 1 day 01:01:01
    struct Case {
        int word;
        long long seconds;
        int ms;
        long long number;
        const char* expected;
    } cases[] = {
        {0x100FF, start, 125, 12, "2004/06/01 10:20:30.125[00000012]"},
        {0x1007E, start, 125, 12, "2004/06/01 10:20:30"},
        {0x1003F, start, 7, 0, "06/01 10:20:30.007"},
        {0x1000C, start, 0, 0, "10:20"},
        {0x10070, start, 0, 0, "2004/06/01"},
        {0x10000, start, 0, 3, ""},
        {0x10080, start, 0, 3, "[00000003]"},
        {0x2009E, span, 0, 12, "1 01:01:01[00000012]"},
        {0x2001F, span, 40, 0, "1 01:01:01.040"},
        {0x2000C, 3 * 3600 + 5 * 60, 0, 0, "03:05"},
        {0x0007F, start, 125, 12, ""},           // no time mode, no number: no text
        {0x000FF, start, 125, 12, "[00000012]"}, // no time mode: the number alone
        {0x300FF, start, 125, 12, "[00000012]"}, // both mode bits: no time text
        {0x100FF, start, 0, 123456789012LL, "2004/06/01 10:20:30.000[123456789012]"},
    };
    for (const Case& c : cases) {
        CString out;
        FormatDisplayTime(out, c.word, c.seconds, c.ms, c.number);
        EXPECT_STREQ(out.GetString(), c.expected) << std::hex << c.word;
    }
}

TEST(FormatDisplayTimeTest, TimeThatLocalTimeCannotConvertGivesAnEmptyText) {
    PinnedZone zone("UTC");
    CString out = "old";
    FormatDisplayTime(out, 0x100FF, 0x7FFFFFFFFFFFFFFFLL, 125, 12);
    EXPECT_TRUE(out.IsEmpty()) << out.GetString();
}
