// The trend graph's time axis: tick choice from the table, the index <->
// pixel mappings and ranges at every kind of zoom (0 included), labels in
// absolute and relative time, the zoom and date boxes, day lines at local
// midnight across a daylight-saving change (English build) against the
// plain grid (Japanese build), and the widened one-sample print range.
#include "StandardFixture.h"

#include "GTrendAxis.h"

#include "platform/GdiRecording.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>

using namespace gtest_gadget;

namespace {

// Stands in for the graph around the axis: each answer comes straight from a public field, so a
// test sets scrollX or count before it calls the axis. The graph starts at x = 20 and the axis at
// 40, which keeps positions taken from the one apart from those taken from the other.
struct FakeHost : CGTimeAxisHost {
    int scrollX = 0;
    CRect graph{20, 0, 1100, 300};
    long long a = -1, b = -1, count = 0;
    int GetTimeScrollX() override { return scrollX; }
    void GetGraphRectInRoot(CRect& rect) override { rect = graph; }
    int GetAxisBackgroundBottom() override { return graph.bottom; }
    void GetCursorIndexes(long long& ca, long long& cb) override { ca = a, cb = b; }
    long long GetCursorSampleCount() override { return count; }
};

class TimeAxisTest : public StandardFixture {
protected:
    // TZ belongs to the whole process, so the old value is kept before it is replaced. hadTz is
    // needed beside the string because an empty saved string cannot tell an unset variable from an
    // empty one. UTC is in force before the axis exists.
    void SetUp() override {
        StandardFixture::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        SetTz("UTC0");
        // The axis stands at (40, 200), 100 pixels wide and 5 high; the pixel numbers in the tests
        // below follow from this.
        axis = new CGTrendAxis(root, 5, GS_ACTIVE, 40, 200, 100, 5, 0x02FFFFFF, 151, 152);
        axis->SetHost(&host);
    }
    // The axis goes first, while its host and the base fixture's root still exist. TZ is then set
    // back or removed again, and tzset makes the C library take up the change before other tests
    // run.
    void TearDown() override {
        axis->Release();
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        StandardFixture::TearDown();
    }
    static void SetTz(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    FakeHost host;
    CGTrendAxis* axis = nullptr;
    std::string savedTz;
    bool hadTz = false;
};

TEST_F(TimeAxisTest, TickIntervalComesFromTheTable) {
    // A positive zoom is samples per pixel, a negative one pixels per sample. At interval 1 and
    // zoom 30 a pixel stands for 30 s, so a tick of 3600 s is 120 pixels long; at interval 0.1 and
    // zoom -20 it stands for 0.005 s, and 0.5 s is 100 pixels.
    struct Case {
        double interval;
        int zoom;
        double tick;
        const char* unit;
    } cases[] = {
        {1, 1, 120, "[h:m:s]"},        {0.1, -20, 0.5, "[h:m:s]"}, {1, 1000, 86400, "[Y/M/D]"},
        {0.001, -100, 0.1, "[h:m:s]"}, {1, 30, 3600, "[M/D h:m]"}, {1, 0, 120, "[h:m:s]"},
        {1, 10, 900, "[h:m:s]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " zoom " + std::to_string(c.zoom));
        axis->SetSampleInterval(c.interval);
        axis->SetZoom(c.zoom);
        EXPECT_DOUBLE_EQ(axis->GetTickInterval(), c.tick);
        EXPECT_STREQ(axis->GetUnit().GetString(), c.unit);
    }
    // A sample interval that is no number keeps a drawable tick.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        // NaN and infinity both end at the day tick, the same one the table gives at zoom 1000.
        // Nothing is read from the recording: Draw has only to come back with such an interval
        // set.
        axis->SetSampleInterval(bad);
        EXPECT_DOUBLE_EQ(axis->GetTickInterval(), 86400);
        kq::CRecordingDC dc;
        axis->Draw(&dc);
    }
    axis->SetSampleInterval(1);
    axis->SetRelative(1);
    EXPECT_STREQ(axis->GetUnit().GetString(), "[DAY h:m:s]");
    EXPECT_STREQ(axis->GetCaption().GetString(), "Relative Time");
    axis->SetRelative(0);
    EXPECT_STREQ(axis->GetCaption().GetString(), "Absolute Time");
}

TEST_F(TimeAxisTest, IndexesMapToPixelsAndBackAtEveryZoom) {
    host.scrollX = 10; // the axis is 100 wide at x = 40
    // At zoom 10 sample 95 lies in content pixel 95 / 10 = 9; at zoom -4 it starts at 95 * 4 =
    // 380. The visible range takes in the scroll position: pixels 10 to 110 at zoom 10 are samples
    // 100 to 1100. The strip range does not: 180 to 329 are the samples of pixels 18 to 32, two
    // more than the strip on each side.
    struct Case {
        int zoom;
        long long contentOf95, indexOf13;
        long long visibleFirst, visibleLast;
        long long stripFirst, stripLast; // strip 20 .. 30
    } cases[] = {
        {10, 9, 130, 100, 1100, 180, 329}, {1, 95, 13, 10, 110, 18, 32},
        {0, 95, 13, 10, 110, 18, 32}, // a zoom of 0 acts as 1
        {-4, 380, 3, 2, 28, 4, 8},         {-1, 95, 13, 10, 111, 19, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom));
        axis->SetZoom(c.zoom);
        EXPECT_EQ(axis->IndexToContentX(95), c.contentOf95);
        // Starts at a value other than 0, so the check below shows that the call itself wrote the
        // status.
        int status = -1;
        // Window x is the axis's left edge plus the content x less the scroll. At zoom 10 that is
        // 40 + 9 - 10 = 39, left of the axis, and the status is still 0: lying outside the axis
        // does not count as a failure.
        EXPECT_EQ(axis->IndexToX(95, status), 40 + c.contentOf95 - 10);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(axis->XToIndex(13), c.indexOf13);
        // An x left of the content gives the first sample, not a negative index.
        EXPECT_EQ(axis->XToIndex(-5), 0);
        long long first = 0, last = 0;
        axis->GetVisibleIndexRange(first, last);
        EXPECT_EQ(first, c.visibleFirst);
        EXPECT_EQ(last, c.visibleLast);
        axis->GetStripIndexRange(20, 30, first, last);
        EXPECT_EQ(first, c.stripFirst);
        EXPECT_EQ(last, c.stripLast);
    }
    // A strip from the left edge starts at sample 0.
    axis->SetZoom(10);
    // The two extra pixels seen above would put the start at sample -20 here, so the range has to
    // be cut off at 0.
    long long first = -1, last = -1;
    axis->GetStripIndexRange(0, 5, first, last);
    EXPECT_EQ(first, 0);
}

TEST_F(TimeAxisTest, RangeIsTheMiddleOfEachPixelsSamplesPlusTheOffset) {
    host.scrollX = 10;
    // The start splits into a base time at local midnight, here 0, and an offset of 13 h 5 min
    // 7.25 s, which is 47107.25 s.
    axis->SetStartTime(13 * 3600 + 5 * 60 + 7, 0.25);
    EXPECT_DOUBLE_EQ(axis->GetTimeOffset(), 47107.25);
    EXPECT_EQ(axis->GetBaseTime(), 0);
    axis->SetZoom(10);
    axis->SetRelative(1);
    axis->UpdateRange();
    // Scrolled by 10 at zoom 10, the leftmost pixel holds samples 100 to 109 with their middle at
    // 104.5. The last of the 100 pixels is content pixel 109, samples 1090 to 1099, middle 1094.5.
    // Relative time leaves the offset out.
    EXPECT_DOUBLE_EQ(axis->GetLeftValue(), 104.5);
    EXPECT_DOUBLE_EQ(axis->GetRightValue(), 1094.5);
    axis->SetRelative(0);
    axis->UpdateRange();
    EXPECT_DOUBLE_EQ(axis->GetLeftValue(), 104.5 + 47107.25);
    axis->SetZoom(-4);
    axis->SetSampleInterval(0.5);
    axis->UpdateRange();
    // With four pixels to a sample there is nothing to average: content pixel 10 lies at sample 10
    // / 4 = 2.5, which is 1.25 s at this interval. The right end is 99 pixels further, not 100,
    // because it names the last pixel itself.
    EXPECT_DOUBLE_EQ(axis->GetLeftValue(), 2.5 * 0.5 + 47107.25);
    EXPECT_DOUBLE_EQ(axis->GetRightValue(), 2.5 * 0.5 + 99 * 0.5 / 4 + 47107.25);
    axis->SetZoom(0);
    axis->SetSampleInterval(1);
    axis->UpdateRange();
    EXPECT_DOUBLE_EQ(axis->GetLeftValue(), 10 + 47107.25);
}

TEST_F(TimeAxisTest, LabelsInAbsoluteAndRelativeTime) {
    // Base time: 2026-03-14 00:00 UTC.
    axis->SetStartTime(1773446400 + 13 * 3600, 0);
    // Values are seconds from the base midnight, and the tick picks the form: below one second it
    // adds a decimal, at 3600 it brings in the date, at 86400 it leaves the date alone. In
    // relative time the day count appears from a full day on, as 90061 = 86400 + 3600 + 61 shows,
    // and the sign is written once in front of the whole.
    struct Case {
        int relative;
        double value, tick;
        const char* text;
    } cases[] = {
        {0, 47107.5, 0.5, "13:05:07.5"},     {0, 47107.5, 120, "13:05:07"},
        {0, 47107.5, 3600, "3/14 13:05"},    {0, 47107.5 + 86400, 86400, "2026/03/15"},
        {1, -65, 120, "-00:01:05"},          {1, 65, 1, "00:01:05"},
        {1, 90061, 120, "1 01:01:01"},       {1, -90061, 120, "-1 01:01:01"},
        {1, 1.5, 0.5, "00:00:01.5"},         {1, 0.3, 0.1, "00:00:00.3"},
        {1, -90061.5, 0.5, "-1 01:01:01.5"},
    };
    for (const Case& c : cases) {
        axis->SetRelative(c.relative);
        CString text;
        axis->FormatTickLabel(c.value, c.tick, text);
        EXPECT_STREQ(text.GetString(), c.text) << c.value << " / " << c.tick;
    }
}

TEST_F(TimeAxisTest, DrawShowsLabelsDateZoomBoxAndCaption) {
    struct ZoomCase {
        int zoom;
        const char* text;
    } zooms[] = {{1, "x 1"}, {-5, "x 5"}, {10, "x 1/10"}, {0, "x 1"}};
    for (const ZoomCase& z : zooms) {
        axis->SetZoom(z.zoom);
        CString text;
        axis->FormatZoomText(text);
        EXPECT_STREQ(text.GetString(), z.text);
    }
    axis->SetSize(1000, 5);
    axis->SetZoom(1);
    axis->SetStartTime(1773446400 + 13 * 3600, 0);
    // One pixel is one second here, so the last pixel is 999 s after 13:00:00 and the ninth label,
    // at 960 s, is the last that fits.
    kq::CRecordingDC dc;
    axis->Draw(&dc);
    std::vector<std::string> texts;
    for (auto& c : dc.CallsOf("TextOut"))
        texts.push_back(c.text);
    // Labels every 120 s from 13:00:00 over 1000 pixels; the date of the left
    // value; the zoom; the caption with the unit.
    std::vector<std::string> expected = {
        "13:00:00", "13:02:00", "13:04:00", "13:06:00",   "13:08:00", "13:10:00",
        "13:12:00", "13:14:00", "13:16:00", "2026/03/14", "x 1",      "Absolute Time [h:m:s]"};
    EXPECT_EQ(texts, expected);
    auto calls = dc.CallsOf("TextOut");
    // Labels at their pixels: 13:02:00 is 120 s after the left value.
    EXPECT_EQ(calls[0].args[0], 40);
    EXPECT_EQ(calls[1].args[0], 40 + 120);
    EXPECT_EQ(calls[0].args[1], 205);
    // Calls 9 and 10 are the date and the zoom, which follow the nine tick labels. They hang on
    // the left and right edges of the graph rectangle the host reports, not on the axis, whose own
    // width was changed above.
    EXPECT_EQ(calls[9].args[0], host.graph.left + 1 + 2);
    EXPECT_EQ(calls[10].args[0], host.graph.right - 2 - 2);

    axis->SetRelative(1);
    // The recording goes on collecting across draws, so the absolute labels must be cleared before
    // the relative ones are read.
    dc.Clear();
    axis->Draw(&dc);
    texts.clear();
    for (auto& c : dc.CallsOf("TextOut"))
        texts.push_back(c.text);
    EXPECT_EQ(texts.front(), "00:00:00");
    EXPECT_EQ(texts.back(), "Relative Time [DAY h:m:s]");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "2026/03/14"), 0);
}

// Day lines over eleven days from 2026-03-06, across the change to summer
// time on 03-08, in a zone five hours west of UTC (four in summer).
TEST_F(TimeAxisTest, DayLinesStayAtLocalMidnightAcrossDaylightSaving) {
    // The zone is set before the start time, because the base time is worked out as the local
    // midnight of the start.
    SetTz("EST5EDT,M3.2.0,M11.1.0");
    // At 1000 s per pixel the 1001 pixels cover about eleven and a half days, enough for several
    // midnights on both sides of the change.
    axis->SetSize(1001, 5);
    axis->SetZoom(1000);
    axis->SetStartTime(1772773200 + 3600, 0); // 2026-03-06 01:00 local
    ASSERT_EQ(axis->GetBaseTime(), 1772773200);
    ASSERT_DOUBLE_EQ(axis->GetTickInterval(), 86400);

    // Draws the grid in the given flavour and returns the x of its lines. A set is enough, since
    // neither the order nor a line drawn twice matters here.
    auto linesOf = [&](kq::BuildFlavour flavour) {
        kq::SetBuildFlavour(flavour);
        kq::CRecordingDC dc;
        axis->DrawGrid(&dc, 0, 180, 0x808080);
        std::set<int> xs;
        for (auto& c : dc.CallsOf("LineTo"))
            xs.insert(c.args[0]);
        return xs;
    };
    axis->UpdateRange();
    double left = axis->GetLeftValue(), right = axis->GetRightValue();
    auto pixel = [&](double v) {
        return 40 + static_cast<int>(std::floor((v - left) / (right - left) * 999 + 0.5));
    };
    std::set<int> midnights, plain;
    for (int day = 1; day <= 11; ++day) {
        struct tm lt {};
        // The -1 in tm_isdst lets mktime find out whether summer time holds on that day; a fixed
        // value would put the midnights on one side of the change an hour off.
        lt.tm_year = 126, lt.tm_mon = 2, lt.tm_mday = 6 + day, lt.tm_isdst = -1;
        double v = static_cast<double>(mktime(&lt) - axis->GetBaseTime());
        if (v >= left && v <= right) midnights.insert(pixel(v));
        // The plain grid counts 86400 s days from the base. March 8 has 23 hours, so midnight of
        // March 9 is 255600 s after the base while the third plain line is at 259200, which is 3.6
        // pixels further right.
        double p = day * 86400.0;
        if (p >= left && p <= right) plain.insert(pixel(p));
    }
    // Guards the comparison below: two empty or nearly empty sets would agree without showing
    // anything.
    ASSERT_GE(midnights.size(), 9u);
    EXPECT_EQ(linesOf(kq::BuildFlavour::English), midnights);
    EXPECT_NE(midnights, plain); // after the change the plain grid is an hour off
    std::set<int> japanese = linesOf(kq::BuildFlavour::Japanese);
    // Allows one pixel of rounding. Plain lines are about 86 pixels apart, so a drawn line can
    // match no more than one of them and the count can equal the number of lines.
    int near = 0;
    for (int x : japanese)
        for (int p : plain)
            near += std::abs(x - p) <= 1;
    EXPECT_EQ(near, static_cast<int>(japanese.size()));
}

TEST_F(TimeAxisTest, OneSamplePrintRangeIsWidenedAndCentred) {
    axis->SetPrintRect(40, 200, 801, 5);
    // A single sample covers no time, and a range of 0 to 0 could not be divided over the paper.
    // One interval is added on each side, giving -1 to 1, and sample 0 falls in the middle of the
    // 801 pixels, 400 from the left.
    host.count = 1;
    axis->SetRelative(1);
    axis->UpdatePrintRange();
    EXPECT_DOUBLE_EQ(axis->GetLeftValue(), -1);
    EXPECT_DOUBLE_EQ(axis->GetRightValue(), 1);
    EXPECT_DOUBLE_EQ(axis->GetPrintTickInterval(), 0.4);
    int status = -1;
    EXPECT_EQ(axis->IndexToPrintX(0, status), 40 + 400);
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(axis->GetPrintUnit().GetString(), "[DAY h:m:s]");

    // With many samples nothing is widened: the first sample stands on the left edge and the last,
    // count - 1, on the right edge, 800 pixels on.
    host.count = 86400 * 3;
    axis->SetRelative(0);
    axis->UpdatePrintRange();
    EXPECT_DOUBLE_EQ(axis->GetPrintTickInterval(), 43200);
    EXPECT_STREQ(axis->GetPrintUnit().GetString(), "[M/D h:m]");
    EXPECT_EQ(axis->IndexToPrintX(0, status), 40);
    EXPECT_EQ(axis->IndexToPrintX(host.count - 1, status), 40 + 800);
}

} // namespace
