// The progress bar's pixels: frame, body and bands by row, the bar's length
// for a percentage, and percentages outside 0..100 kept inside the frame.
#include "StandardFixture.h"

#include "gadget/GBarProgress.h"

using namespace gtest_gadget;

namespace {

constexpr COLORREF kBackground = 0x404040;
constexpr COLORREF kBody = 0xB4B432;
constexpr COLORREF kBand1 = 0xDCDC78;
constexpr COLORREF kBand2 = 0xFFFFC8;
constexpr COLORREF kBand3 = 0xB48C00;
constexpr COLORREF kBand4 = 0x805A00;

class BarProgressTest : public StandardFixture {
protected:
    CGBarProgress* Bar(int width, int height, int percent, int y = 10) {
        host.MoveWindow(60, 40, 420, 160);
        auto* bar = new CGBarProgress(root, 5, GS_ACTIVE, 10, y, width, height);
        bar->SetPercent(percent);
        Paint();
        return bar;
    }
};

} // namespace

TEST_F(BarProgressTest, FullBarShowsFrameBodyAndBandsByRow) {
    Bar(350, 15, 100);
    // Frame: top and left black, bottom and right white.
    EXPECT_EQ(BackPixel(100, 10), 0x000000u);
    EXPECT_EQ(BackPixel(10, 17), 0x000000u);
    EXPECT_EQ(BackPixel(100, 24), 0xFFFFFFu);
    EXPECT_EQ(BackPixel(359, 17), 0xFFFFFFu);
    // The bar spans x 12..357 and rows 12..22 (h = 11): bands at 1..3 and
    // 2 (over band 1), 7..10 and 9..10 (over band 3).
    const COLORREF rows[] = {kBody, kBand1, kBand2, kBand1, kBody,  kBody,
                             kBody, kBand3, kBand3, kBand4, kBand4, kBackground};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(BackPixel(12, 12 + i), rows[i]) << "row " << 12 + i;
        EXPECT_EQ(BackPixel(357, 12 + i), rows[i]) << "row " << 12 + i;
    }
    EXPECT_EQ(BackPixel(358, 12), kBackground);
    EXPECT_EQ(BackPixel(11, 12), kBackground);
    // What the back buffer holds reaches the window.
    EXPECT_EQ(WindowPixel(200, 14), kBand2);
}

TEST_F(BarProgressTest, LengthFollowsThePercentClampedToTheFrame) {
    struct Case {
        int percent;
        int lastFilled; // -1: nothing filled
    } cases[] = {{50, 61}, {0, -1}, {150, 111}, {-20, -1}, {100, 111}};
    int y = 10;
    for (const Case& c : cases) {
        CGBarProgress* bar = Bar(104, 15, c.percent, y);
        EXPECT_EQ(bar->GetPercent(), c.percent);
        const int row = y + 2;
        if (c.lastFilled >= 0) {
            EXPECT_EQ(BackPixel(12, row), kBody) << c.percent;
            EXPECT_EQ(BackPixel(c.lastFilled, row), kBody) << c.percent;
        }
        EXPECT_EQ(BackPixel(c.lastFilled < 0 ? 12 : c.lastFilled + 1, row), kBackground)
            << c.percent;
        // The frame's right edge stays whole, and nothing is drawn past it.
        EXPECT_EQ(BackPixel(113, row), 0xFFFFFFu) << c.percent;
        EXPECT_EQ(BackPixel(130, row), kBackground) << c.percent;
        y += 25;
    }
}
