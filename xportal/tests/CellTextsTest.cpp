// Time, exponent and status texts: the same characters as the printf
// formats they replace.
#include "CellTexts.h"
#include "ConvChannel.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace {

// The exponent text as printf gives it, its exponent widened to three digits.
std::string PrintfExponent(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3E", value);
    const char* e = std::strchr(text, 'E');
    std::string out = text;
    // Infinity and NaN print as INF and NAN, without an E, so strchr returns null and the text is
    // returned as printf gave it.
    if (e && (e[1] == '+' || e[1] == '-')) {
        std::string digits = e + 2;
        // Keeps the mantissa, the E and the sign, then pads the digits: 123456.0 prints as
        // 1.235E+05, is split into "1.235E+" and "05", and becomes 1.235E+005.
        out.assign(text, static_cast<size_t>(e + 2 - text));
        // An exponent of three digits, as in 1E+100, needs no zeros; the test also keeps the
        // unsigned subtraction from wrapping.
        if (digits.size() < 3) out.append(3 - digits.size(), '0');
        out += digits;
    }
    return out;
}

TEST(CellTexts, ExponentMatchesPrintf) {
    // 123450.0 and 123350.0 are exact ties at the third decimal, and printf rounds both to the
    // even digit, 1.234E+05. The 9.9995 values lie where rounding may carry into the exponent,
    // with 9.9995e99 at the step from two exponent digits to three. Signed zeros, the smallest
    // subnormal, infinities and NaNs of both signs cover the special forms.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             123456.0,
                             123450.0,
                             123350.0,
                             1.2345e-7,
                             9.9995,
                             9.99949,
                             -9.9995,
                             9.9995e99,
                             1e100,
                             1e-100,
                             1.5e300,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             5e-324,
                             0.1,
                             1.0 / 3,
                             2.5e-5,
                             -7.77777e22,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        char text[32];
        xportal::FormatExponent(v, text, sizeof text);
        EXPECT_EQ(text, PrintfExponent(v)) << v;
    }
    // A short buffer cuts the text as printf into it would.
    char shortText[5];
    // Five bytes hold four characters and the terminator. The full text 1.235E+005 is cut after
    // rounding, which gives 1.23.
    xportal::FormatExponent(123456.0, shortText, sizeof shortText);
    EXPECT_STREQ(shortText, "1.23");
}

TEST(CellTexts, ElapsedTimeMatchesPrintf) {
    const long long day = 86400;
    // The day counts run past both field widths: 1000 days needs four digits where three are asked
    // for, and 100000 days needs six where five are. A width is a minimum, so no digit may be
    // lost. The remainder 45296 reads as 12:34:56.
    const long long wholes[] = {0,
                                59,
                                60,
                                3599,
                                3600,
                                86399,
                                day,
                                10 * day,
                                999 * day + 45296,
                                1000 * day,
                                99999 * day,
                                100000 * day + 3661,
                                -1,
                                -day - 1,
                                static_cast<long long>(INT_MAX) * day,
                                LLONG_MAX / 2};
    for (int digits : {3, 5}) {
        for (long long whole : wholes) {
            char days[32], clock[32], expectedDays[32], expectedClock[32];
            xportal::FormatElapsed(whole, digits, days, clock);
            // Division truncates towards zero, so a negative time keeps its sign in the remainder:
            // -1 gives day 0 and the clock text 00:00:-1, and -86401 gives day -1 with the same
            // clock. FormatElapsed has to reproduce this, not borrow a day.
            long long inDay = whole % day;
            // The cast to int keeps only the low 32 bits of a day count that is too large, as for
            // LLONG_MAX / 2, and the expected text relies on that. INT_MAX days is the largest
            // count that passes unchanged.
            std::snprintf(expectedDays, sizeof expectedDays, digits == 5 ? "%05d" : "%03d",
                          static_cast<int>(whole / day));
            std::snprintf(expectedClock, sizeof expectedClock, "%02d:%02d:%02d",
                          static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                          static_cast<int>(inDay % 60));
            EXPECT_STREQ(days, expectedDays) << whole;
            EXPECT_STREQ(clock, expectedClock) << whole;
        }
    }
}

TEST(CellTexts, DateAndClockMatchPrintfOfLocalTime) {
    const char* zone = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards the
    // pointer serves only to tell whether TZ was set.
    const std::string saved = zone ? zone : "";
    // POSIX zone strings count westward, so JST-9 is nine hours ahead of UTC. The third zone
    // carries its own daylight saving rules.
    for (const char* tz : {"UTC", "JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        setenv("TZ", tz, 1);
        // localtime_r need not read TZ again by itself, so tzset has to follow each change of the
        // variable.
        tzset();
        // The instants include both ends of the 32-bit range, the second before the epoch, and
        // 951782400, which is midnight UTC on 29 February 2000.
        for (LONG seconds : {LONG{0}, LONG{1700000000}, LONG{-1}, LONG{-2000000000}, LONG{INT_MAX},
                             LONG{INT_MIN}, LONG{951782400}}) {
            char date[32], clock[32], expectedDate[32], expectedClock[32];
            xportal::FormatDateTime(seconds, date, clock);
            time_t t = seconds;
            struct tm local {};
            ASSERT_NE(localtime_r(&t, &local), nullptr);
            std::snprintf(expectedDate, sizeof expectedDate, "%04d/%02d/%02d", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday);
            std::snprintf(expectedClock, sizeof expectedClock, "%02d:%02d:%02d", local.tm_hour,
                          local.tm_min, local.tm_sec);
            EXPECT_STREQ(date, expectedDate) << tz << " " << seconds;
            EXPECT_STREQ(clock, expectedClock) << tz << " " << seconds;
        }
    }
    // A variable that was unset must be removed again, since an empty TZ is not the same as none.
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// The record clock learns one offset per 15-minute span; every second near
// a change of offset, and instants all over the range in any order, must
// read as localtime_r reads them. Zones: daylight saving both ways, half-
// and quarter-hour offsets and shifts, a shift of a quarter hour (Kathmandu,
// 1986), offsets and changes at odd seconds (Amsterdam before 1940, a rule
// changing at 00:44:30 UTC), none on a span boundary.
TEST(CellTexts, RecordClockMatchesLocalTimeAroundChanges) {
    struct Case {
        const char* zone;
        std::vector<long long> changes; // UTC instants to scan around
    };
    const Case cases[] = {
        {"UTC", {0}},
        {"Europe/Berlin", {1711846800, 1729990800}},
        {"America/New_York", {1710054000, 1730613600}},
        {"Australia/Adelaide", {1712421000, 1728145800}},
        {"Australia/Lord_Howe", {1712415600, 1728142200}},
        {"Pacific/Chatham", {1712412000, 1727532000}},
        {"Asia/Kolkata", {0}},
        {"Asia/Kathmandu", {504901800}},
        {"Europe/Amsterdam", {-1186957172, -1025745572, -935022000}},
        {"XST-1:23XDT,M3.5.0/2:07:30,M10.5.0/3:07:30", {1711845870, 1729989870}},
        {"ABC+3:30:15", {0}},
    };
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    // ASSERT_NE returns from the function it stands in, so the lambda has to return void and hand
    // its texts back by reference. If it fails, both strings stay empty and the comparison in the
    // caller fails too.
    auto expect = [](LONG seconds, std::string& date, std::string& clock) {
        const time_t t = seconds;
        struct tm local {};
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        char d[32], c[32];
        std::snprintf(d, sizeof d, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
        std::snprintf(c, sizeof c, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        date = d;
        clock = c;
    };
    for (const Case& test : cases) {
        setenv("TZ", test.zone, 1);
        tzset();
        // A new clock for each zone, made after tzset, because the offsets it has learned hold for
        // one zone only.
        xportal::LocalClock clock;
        std::vector<LONG> instants;
        // 1900 seconds are a little more than two spans of 900, so at least one whole span on each
        // side of the change is walked second by second.
        for (long long change : test.changes)
            for (long long t = change - 1900; t <= change + 1900; ++t)
                instants.push_back(static_cast<LONG>(t));
        // Scattered over the whole range, visited out of order.
        unsigned state = 12345;
        for (int i = 0; i < 20000; ++i) {
            // Unsigned arithmetic wraps by definition and the seed is fixed, so each run visits
            // the same instants. The cast turns values with the top bit set into times before
            // 1970.
            state = state * 1103515245u + 12345u;
            instants.push_back(static_cast<LONG>(state ^ (state >> 7)));
        }
        instants.push_back(INT_MIN);
        instants.push_back(INT_MAX);
        for (LONG seconds : instants) {
            char date[32], text[32];
            clock.Format(seconds, date, text);
            std::string expectedDate, expectedClock;
            expect(seconds, expectedDate, expectedClock);
            ASSERT_EQ(date, expectedDate) << test.zone << " " << seconds;
            ASSERT_EQ(text, expectedClock) << test.zone << " " << seconds;
        }
    }
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(CellTexts, StatusTextsAreRightAlignedInTen) {
    for (int status = -2; status < 40; ++status) {
        char expected[32];
        // %10s pads on the left to ten characters: +OVER gets five spaces, and an empty status
        // text becomes ten. The range starts below zero to take in negative codes as well.
        std::snprintf(expected, sizeof expected, "%10s", CConvChannel::GetStatusText(status));
        EXPECT_STREQ(xportal::PaddedStatusText(status), expected) << status;
    }
}

} // namespace
