/*
 * Checks local and UTC formatting of times, the fields of time spans, and the tick and system
 * clocks. The time zone is state of the whole process, so tests that depend on it call SetZone
 * first.
 */
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {
void SetZone(const char* zone) {
    // Changing TZ is not enough: tzset makes the C library read it again.
    setenv("TZ", zone, 1);
    tzset();
}
} // namespace

TEST(Time, FormatUsesTheLocalZone) {
    const CTime t(1700000000); // 2023-11-14 22:13:20 UTC, a Tuesday
    struct Case {
        const char* zone;
        const char* text;
        int day, hour, dayOfWeek;
    } cases[] = {{"UTC0", "2023/11/14 22:13:20", 14, 22, 3},
                 {"JST-9", "2023/11/15 07:13:20", 15, 7, 4}};
    for (const auto& c : cases) {
        SetZone(c.zone);
        EXPECT_EQ(t.Format("%Y/%m/%d %H:%M:%S"), c.text) << c.zone;
        EXPECT_EQ(t.GetDay(), c.day);
        EXPECT_EQ(t.GetHour(), c.hour);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(t.FormatGmt("%H:%M"), "22:13");
        // Building from local fields gives the same instant back.
        EXPECT_EQ(
            CTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond()),
            t);
    }
    SetZone("UTC0");
}

TEST(Time, UnconvertibleTimeFormatsAsEmptyText) {
    SetZone("UTC0");
    // The year of this time does not fit the int of struct tm, so there are no fields to format.
    const CTime far(std::numeric_limits<time_t>::max());
    EXPECT_EQ(far.Format("%Y/%m/%d"), "");
    EXPECT_EQ(far.GetYear(), 0);
    EXPECT_EQ(CTime(1700000000).Format(""), "");
}

TEST(Time, SpanFormatCountsWholeDays) {
    // %D is the whole number of days and %H what remains: 49 hours give "2/01", while
    // GetTotalHours still returns 49.
    struct Case {
        CTimeSpan span;
        const char* format;
        const char* text;
    } cases[] = {
        {CTimeSpan(3, 4, 5, 6), "%D %H:%M:%S", "3 04:05:06"},
        {CTimeSpan(400, 23, 59, 59), "%D", "400"},
        {CTimeSpan(0, 49, 0, 0), "%D/%H", "2/01"},
        {CTimeSpan(59), "%M:%S 100%%", "00:59 100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.span.Format(c.format), c.text) << c.format;
    EXPECT_EQ(CTimeSpan(0, 49, 0, 0).GetTotalHours(), 49);
    EXPECT_EQ((CTime(1000) - CTime(400)).GetTotalSeconds(), 600);
}

TEST(Time, TickCountAdvancesWithSleep) {
    const ULONGLONG before = GetTickCount64();
    Sleep(20);
    EXPECT_GE(GetTickCount64() - before, 20u);
    SYSTEMTIME st;
    GetSystemTime(&st);
    EXPECT_GE(st.wYear, 2023);
    EXPECT_LT(st.wMilliseconds, 1000);
}
