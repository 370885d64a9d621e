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

namespace {

// The exponent text as printf gives it, its exponent widened to three digits.
std::string PrintfExponent(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3E", value);
    const char* e = std::strchr(text, 'E');
    std::string out = text;
    if (e && (e[1] == '+' || e[1] == '-')) {
        std::string digits = e + 2;
        out.assign(text, static_cast<size_t>(e + 2 - text));
        if (digits.size() < 3) out.append(3 - digits.size(), '0');
        out += digits;
    }
    return out;
}

TEST(CellTexts, ExponentMatchesPrintf) {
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
    xportal::FormatExponent(123456.0, shortText, sizeof shortText);
    EXPECT_STREQ(shortText, "1.23");
}

TEST(CellTexts, ElapsedTimeMatchesPrintf) {
    const long long day = 86400;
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
            long long inDay = whole % day;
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
    const std::string saved = zone ? zone : "";
    for (const char* tz : {"UTC", "JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        setenv("TZ", tz, 1);
        tzset();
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
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(CellTexts, StatusTextsAreRightAlignedInTen) {
    for (int status = -2; status < 40; ++status) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%10s", CConvChannel::GetStatusText(status));
        EXPECT_STREQ(xportal::PaddedStatusText(status), expected) << status;
    }
}

} // namespace
