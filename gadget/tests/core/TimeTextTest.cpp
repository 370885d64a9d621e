// The time texts: the span's fields, the local time zone of absolute
// texts, and the caller's buffer size.
#include "gadget/GTimeText.h"

#include "PinnedZone.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

using kqtest::PinnedZone;

TEST(TimeText, RelativeSpanFields) {
    struct Case {
        long long seconds;
        int ms;
        const char* text;
    } cases[] = {
        {86400 + 3600 + 60 + 1, 5, "001 01:01:01.005"},
        {0, 0, "000 00:00:00.000"},
        {86399, 999, "000 23:59:59.999"},
        {1000LL * 86400 + 7200, 40, "1000 02:00:00.040"},
    };
    for (const Case& c : cases) {
        char text[32];
        EXPECT_EQ(FormatRelTimeMs(text, c.seconds, c.ms), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(text, c.text);
    }
}

TEST(TimeText, AbsoluteTextFollowsTheLocalZone) {
    struct Case {
        const char* zone;
        const char* text;
    } cases[] = {{"UTC0", "2001/02/03 04:05:06.007"},
                 {"JST-9", "2001/02/03 13:05:06.007"},
                 {"EST5", "2001/02/02 23:05:06.007"}};
    // 2001-02-03 04:05:06 UTC.
    CTime t(981173106);
    for (const Case& c : cases) {
        PinnedZone zone(c.zone);
        char text[32];
        FormatAbsTimeMs(text, t, 7);
        EXPECT_STREQ(text, c.text) << c.zone;
    }
}

TEST(TimeText, WritesWithinTheBufferAndEmptyWhenItCannot) {
    PinnedZone zone("UTC0");
    char text[40];
    std::memset(text, 'x', sizeof text);
    // One byte short of the 16 characters and the zero.
    EXPECT_EQ(FormatRelTimeMs(text, 16, 90061, 5), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(text[16], 'x') << "nothing written past the size";
    EXPECT_EQ(FormatRelTimeMs(text, 17, 90061, 5), 16);
    EXPECT_EQ(FormatAbsTimeMs(text, 23, CTime(0), 0), 0);
    EXPECT_EQ(FormatAbsTimeMs(text, 24, CTime(0), 0), 23);
    EXPECT_EQ(FormatRelTimeMs(nullptr, 0, 1, 1), 0);

    // A time the C library cannot convert gives an empty text.
    text[0] = 'x';
    EXPECT_EQ(FormatAbsTimeMs(text, CTime(LLONG_MAX), 0), 0);
    EXPECT_STREQ(text, "");
}
