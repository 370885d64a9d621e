// Value axes: steps and label formats from the range, values to y with
// over-range pinning and the clip, the logarithmic scale, labels skipped
// when crowded, caption fallbacks, and ranges from settings files that
// cannot be labelled.
#include "StandardFixture.h"

#include "GLeftComboYAxis.h"

#include "platform/GdiRecording.h"

#include <cmath>
#include <limits>

using namespace gtest_gadget;

namespace {

// Builds value axes on the shared root and picks labels out of recorded drawing. Each test
// releases the axes it makes, those that loop over ranges once per round.
class ValueAxisTest : public StandardFixture {
protected:
    // A 5-pixel band at (60, 10), 101 pixels high: y = 10 is the top value,
    // y = 110 the bottom value.
    CGLeftComboYAxis* MakeAxis(double low, double high, int height = 101) {
        // The range is set before the label format is worked out, because the format depends on
        // the size of the range and its steps.
        auto* axis = new CGLeftComboYAxis(root, 7, GS_ACTIVE, 60, 10, 5, height, 0x02FFFFFF);
        axis->SetDoubleRange(low, high);
        axis->UpdateLabelFormat();
        return axis;
    }
    // The caption goes through TextOut as well, but turned by 90 degrees; keeping the calls with
    // no escapement leaves the tick labels.
    static std::vector<kq::DrawCall> Labels(const kq::CRecordingDC& dc) {
        std::vector<kq::DrawCall> out;
        for (auto& c : dc.CallsOf("TextOut"))
            if (c.font.lfEscapement == 0) out.push_back(c);
        return out;
    }
};

TEST_F(ValueAxisTest, StepsAndFormatsFollowTheRange) {
    // Steps run with the range, so 100 to -100 gives negative ones. The decimals follow the major
    // step: 0.0005 needs four, and "0.0005" is six characters wide. The width also covers the
    // minus sign, as the four characters of "-100" show.
    struct Case {
        double low, high;
        double major, middle, minor;
        const char* format;
        int width;
    } cases[] = {
        {-100, 100, 50, 25, 10, "%4.0lf", 4},
        {0, 1, 0.2, 0.1, 0.05, "%3.1lf", 3},
        {0, 4.5, 1, 0.5, 0.2, "%1.0lf", 1},
        {100, -100, -50, -25, -10, "%4.0lf", 4},
        {0, 0.003, 0.0005, 0.00025, 0.0001, "%6.4lf", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
        CGLeftComboYAxis* axis = MakeAxis(c.low, c.high);
        EXPECT_DOUBLE_EQ(axis->GetStep(0), c.major);
        EXPECT_DOUBLE_EQ(axis->GetStep(1), c.middle);
        EXPECT_DOUBLE_EQ(axis->GetStep(2), c.minor);
        EXPECT_STREQ(axis->GetLabelFormat().GetString(), c.format);
        EXPECT_EQ(axis->GetLabelWidth(), c.width);
        axis->Release();
    }
}

TEST_F(ValueAxisTest, ExponentFormatIsMeasuredOnTheLabelsShown) {
    CGLeftComboYAxis* axis = MakeAxis(-1, 1);
    axis->SetExponentFormat(1);
    // The raw format would fill eight characters, yet the width is 5: it is taken from the tidied
    // texts, the longest of which is "-5E-1".
    EXPECT_STREQ(axis->GetLabelFormat().GetString(), "%8.1le");
    // Tidied labels: "-1E0" .. "-5E-1" .. "1E0".
    EXPECT_EQ(axis->GetLabelWidth(), 5);
    kq::CRecordingDC dc;
    axis->DrawBody(&dc, 60, 10, 65, 111, 0xFFFFFF);
    auto labels = Labels(dc);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, "-1E0");
    EXPECT_EQ(labels.back().text, "1E0");
    axis->Release();
}

TEST_F(ValueAxisTest, ValuesMapToYWithOverRangePinnedAndClipped) {
    CGLeftComboYAxis* axis = MakeAxis(-100, 100);
    // The status goes in with the sample's condition and comes back as 0 for a value that can be
    // drawn or 3 for a gap. The 101 pixels cover 200 units, so 0 lies 50 pixels below the top at y
    // = 60. Unclipped far values stop at the ends of the 16-bit range; clipped ones stop one pixel
    // outside the band, at 9 or 111.
    struct Case {
        double value;
        int status;
        int clip;
        int y;
        int statusOut;
    } cases[] = {
        {100, 0, 0, 10, 0},
        {-100, 0, 0, 110, 0},
        {0, 0, 0, 60, 0},
        {3.4028235e38, 3, 0, -32768, 0}, // +OVER to the top
        {-3.4028235e38, 3, 0, 32767, 0}, // -OVER to the bottom
        {0, 6, 0, -32768, 0},
        {0, 7, 0, 32767, 0},
        {5, 3, 0, 0, 3}, // no sample
        {5, 4, 0, 0, 3},
        {1e300, 0, 0, -32768, 0}, // far values are limited
        {200, 0, 1, 9, 0},        // clipped: one above the top
        {-200, 0, 1, 111, 0},     // clipped: the bottom edge
        {3.4028235e38, 3, 1, 9, 0},
        {std::nan(""), 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " status " + std::to_string(c.status));
        axis->SetAxisClip(c.clip);
        // ValueToY overwrites the status, so each case passes its own copy.
        int status = c.status;
        EXPECT_EQ(axis->ValueToY(c.value, status), c.y);
        EXPECT_EQ(status, c.statusOut);
    }
    // An inverted scale draws high values at the bottom and pins +OVER there.
    axis->SetAxisClip(0);
    axis->SetDoubleRange(100, -100);
    int status = 0;
    EXPECT_EQ(axis->ValueToY(100, status), 110);
    // Status 6 means over the high end, and the high end is now at the bottom, hence 32767 where
    // the upright scale gave -32768.
    status = 6;
    EXPECT_EQ(axis->ValueToY(0, status), 32767);
    double v = 0;
    axis->YToValue(10, v);
    EXPECT_DOUBLE_EQ(v, -100);
    axis->Release();
}

TEST_F(ValueAxisTest, LogarithmicScaleStartsAboveZeroAndLeavesGaps) {
    CGLeftComboYAxis* axis = MakeAxis(-1, 1);
    // The scale kind is set before the ranges, since it decides how SetDoubleRange treats them: a
    // low end of 0 has no logarithm and becomes the smallest normal float.
    axis->SetScaleKind(1);
    axis->SetDoubleRange(0, 1000);
    EXPECT_DOUBLE_EQ(axis->GetLow(), 1.1754943508222875e-38);
    EXPECT_DOUBLE_EQ(axis->GetLogHigh(), 3);
    axis->SetDoubleRange(1000, 1); // ends are swapped
    EXPECT_DOUBLE_EQ(axis->GetLogLow(), 0);
    int status = 0;
    EXPECT_EQ(axis->ValueToY(1000, status), 10);
    EXPECT_EQ(axis->ValueToY(1, status), 110);
    // This is 10 to the power 1.5, halfway through the three decades from 1 to 1000, so it falls
    // on the middle pixel.
    EXPECT_EQ(axis->ValueToY(31.622776601683793, status), 60);
    for (double bad : {0.0, -5.0}) {
        status = 0;
        axis->ValueToY(bad, status);
        EXPECT_EQ(status, 3);
    }
    status = 7; // -OVER is a gap on a logarithmic axis
    axis->ValueToY(1, status);
    EXPECT_EQ(status, 3);
    status = 0;
    // The status is reset first because the gap above left it at 3. A value over the range is
    // still pinned to the top here, unlike its counterpart below.
    EXPECT_EQ(axis->ValueToY(3.4028235e38, status), -32768);
    EXPECT_EQ(status, 0);

    int y1 = 0, y2 = 0;
    // The low end, -1, has no logarithm and is taken as far below the axis. For 100 the height is
    // two thirds of 100 pixels, so y is 110 - 66.7, rounded to 43. Only when both ends are at or
    // below zero does the span become a gap.
    axis->ValueRangeToY(-1, 100, y1, y2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(y1, 32767);
    EXPECT_EQ(y2, 43);
    axis->SetAxisClip(1);
    axis->ValueRangeToY(-1, 100, y1, y2, status);
    EXPECT_EQ(y1, 111);
    axis->ValueRangeToY(-1, 0, y1, y2, status);
    EXPECT_EQ(status, 3);

    double v = 0;
    axis->YToValue(60, v);
    // The way back goes through a power of ten, so the result is compared with a small tolerance.
    EXPECT_NEAR(v, 31.622776601683793, 1e-9);

    // Decade labels in fixed form; 2 and 5 when the decades have room.
    kq::CRecordingDC dc;
    axis->DrawBody(&dc, 60, 10, 65, 111, 0xFFFFFF);
    std::vector<std::string> texts;
    for (auto& c : Labels(dc))
        texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "10", "100", "1000"}));
    // At 101 pixels a decade has about 33, too few for more labels; at 601 it has 200, and the 2
    // stands some 60 pixels above the 1.
    axis->SetSize(5, 601);
    dc.Clear();
    axis->DrawBody(&dc, 60, 10, 65, 611, 0xFFFFFF);
    texts.clear();
    for (auto& c : Labels(dc))
        texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "5", "10", "20", "50", "100", "200", "500",
                                               "1000"}));
    axis->Release();
}

TEST_F(ValueAxisTest, CrowdedLabelsAreSkippedAndDrawnRightAlignedOnTheirTicks) {
    // 0 .. 100 over 41 pixels: a label every 8 pixels, text 14 high.
    CGLeftComboYAxis* axis = MakeAxis(0, 100, 41);
    kq::CRecordingDC dc;
    axis->DrawBody(&dc, 60, 10, 65, 51, 0xFFFFFF);
    auto labels = Labels(dc);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_LT(labels.size(), 6u);
    // Labels are padded to the width of the widest, "100", and are drawn from the low end upwards.
    EXPECT_EQ(labels.front().text, "  0");
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].args[0], 60);
        EXPECT_EQ(labels[i].textAlign, static_cast<UINT>(TA_BOTTOM | TA_RIGHT));
        if (i > 0) {
            // Going up the axis y gets smaller, so the earlier label's y less the later one's is
            // the space between them; it must hold one line of text.
            EXPECT_GE(labels[i - 1].args[1] - labels[i].args[1], 14);
        }
    }
    axis->Release();
}

TEST_F(ValueAxisTest, CaptionDropsTheUnitThenItself) {
    CGLeftComboYAxis* axis = MakeAxis(-100, 100);
    axis->SetText("Voltage");
    axis->SetUnit("[V]");
    kq::CRecordingDC dc;
    struct Case {
        int room;
        const char* text;
    } cases[] = {{200, "Voltage [V]"}, {77, "Voltage [V]"}, {76, "Voltage"}, {48, ""}};
    for (const Case& c : cases) {
        CString text;
        axis->BuildCaption(&dc, c.room, axis->GetFont(0), text);
        EXPECT_STREQ(text.GetString(), c.text) << c.room;
    }
    // An empty unit must not leave a space behind the text.
    axis->SetUnit("");
    CString text;
    axis->BuildCaption(&dc, 200, axis->GetFont(0), text);
    EXPECT_STREQ(text.GetString(), "Voltage");

    // Drawn reading upwards, left of the labels, centred on the band.
    axis->SetUnit("[V]");
    axis->DrawBody(&dc, 60, 10, 65, 111, 0xFFFFFF);
    bool found = false;
    for (auto& c : dc.CallsOf("TextOut"))
        if (c.text == "Voltage [V]") {
            found = true;
            EXPECT_EQ(c.font.lfEscapement, 900);
            // The x leaves room for labels four characters wide at half the 14-pixel font height
            // each, 28 pixels, and 2 more. The escapement is in tenths of a degree, so 900 stands
            // upright.
            EXPECT_EQ(c.args[0], 60 - 4 * 14 / 2 - 2);
            EXPECT_EQ(c.args[1], 60);
        }
    EXPECT_TRUE(found);
    axis->Release();
}

TEST_F(ValueAxisTest, RangesThatCannotBeLabelledDrawNoLabels) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        double low, high;
    } cases[] = {{5, 5}, {nan, 1}, {0, inf}, {-inf, inf}, {nan, nan}, {0, 1e300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
        CGLeftComboYAxis* axis = MakeAxis(c.low, c.high);
        for (int i = 0; i < 3; ++i) {
            // Steps have to be usable numbers even when the range is not: stepping by zero or NaN
            // would never get from one end of a range to the other.
            EXPECT_TRUE(std::isfinite(axis->GetStep(i)));
            EXPECT_NE(axis->GetStep(i), 0);
        }
        kq::CRecordingDC dc;
        axis->DrawBody(&dc, 60, 10, 65, 111, 0xFFFFFF);
        axis->DrawGrid(&dc, 0, 200, 0x808080);
        // 0 to 1e300 is finite and has a real extent, so it may have labels; for this range the
        // test asks only that the drawing comes back.
        if (c.high != 1e300) {
            EXPECT_TRUE(Labels(dc).empty());
        }
        int status = 0;
        axis->ValueToY(1, status);
        axis->Release();
    }
    // One pixel high: every y is the top value.
    CGLeftComboYAxis* flat = MakeAxis(0, 10, 1);
    double v = -1;
    flat->YToValue(10, v);
    EXPECT_DOUBLE_EQ(v, 10);
    flat->Release();
}

TEST_F(ValueAxisTest, GridFollowsTheChosenStepAndBodyBoundsCoverTheLabels) {
    CGLeftComboYAxis* axis = MakeAxis(-100, 100);
    kq::CRecordingDC dc;
    axis->DrawGrid(&dc, 0, 200, 0x808080);
    // The grid starts with the major step: 200 / 50 gives four spaces and five lines. Grid step 2
    // selects the minor step of 10, which gives 20 spaces and 21 lines.
    EXPECT_EQ(dc.CallsOf("LineTo").size(), 5u); // -100, -50, 0, 50, 100
    dc.Clear();
    axis->SetGridStep(2);
    axis->DrawGrid(&dc, 0, 200, 0x808080);
    EXPECT_EQ(dc.CallsOf("LineTo").size(), 21u);
    // An inverted range has its grid too, mirrored.
    dc.Clear();
    axis->SetGridStep(0);
    axis->SetDoubleRange(100, -100);
    axis->DrawGrid(&dc, 0, 200, 0x808080);
    auto lines = dc.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 5u);
    // Lines are drawn from the lowest value up whichever way the axis runs, so the first one is at
    // the top on an inverted scale.
    EXPECT_EQ(lines[0].args[1], 10); // -100 at the top
    EXPECT_EQ(lines[4].args[1], 110);
    CRect bounds;
    axis->GetBodyBounds(60, 10, 65, 111, bounds);
    // The bounds reach beyond the band itself: 44 pixels to the left for labels and caption, 8
    // above and below for labels centred on the end ticks, and 1 to the right.
    EXPECT_EQ(bounds, CRect(60 - 6 * 7 - 2, 2, 66, 119));
    axis->Release();
}

} // namespace
