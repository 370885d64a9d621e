// Trip markers: taking part only on a column-0 axis, the label texts, the
// drag limited to the axis range, the release event and the dotted lines.
#include "GraphPartsFixture.h"

using namespace gtest_gadget;

namespace {

class TripTest : public GraphPartsFixture {
protected:
    // The marker's point on the window (its middle).
    CPoint MarkerAt(CGTrip* trip) {
        int y = 0;
        EXPECT_TRUE(trip->Anchor(y));
        CRect area;
        trips->GetRectInRoot(area);
        return CPoint(area.left + area.Width() / 2, y);
    }
    CGTrip* Trip(int n) { return trips->GetTrip(n); }
};

TEST_F(TripTest, LabelTexts) {
    struct Case {
        int exponent, precision;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, 3.14159, "3.14"},
        {0, -1, 3.6, "4"},
        {1, 2, 1500, "1.50E3"},
        {1, 1, 0.00025, "2.5E-4"},
    };
    Build(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        graph->SetTrip1(0, 1, c.exponent, c.precision, c.value);
        CString text;
        Trip(0)->GetText(text);
        EXPECT_EQ(text, CString(c.text));
    }
}

TEST_F(TripTest, OnlyAxesInTheFirstColumnShowTrips) {
    // Both axes cover the whole plot: axis 1 stands in column 1.
    Build(1000, true);
    ASSERT_EQ(axes[1]->GetColumn(), 1);
    graph->SetTrip1(0, 1, 0, 2, 50);
    graph->SetTrip1(1, 1, 0, 2, -50);
    Arrange();
    int y0 = 0, y1 = 0;
    EXPECT_TRUE(Trip(0)->Anchor(y0));
    EXPECT_FALSE(Trip(2)->Anchor(y1));
    // The dotted line of trip 1 of axis 0 crosses the plot; none at the
    // other's level.
    const CRect p = Plot();
    int dots = 0;
    for (int x = p.left + 10; x < p.left + 20; ++x)
        dots += BackPixel(x, y0) == kRed;
    EXPECT_GE(dots, 4);
    int status;
    const int other = axes[1]->ValueToY(-50, status) + 10;
    for (int x = p.left + 10; x < p.left + 20; ++x)
        EXPECT_NE(BackPixel(x, other), kRed);
}

TEST_F(TripTest, AValueBeyondTheRangeDrawsNothing) {
    Build(1000);
    graph->SetTrip1(0, 1, 0, 2, 150);
    int y;
    EXPECT_FALSE(Trip(0)->Anchor(y));
    graph->SetTrip1(0, 1, 0, 2, 100);
    EXPECT_TRUE(Trip(0)->Anchor(y));
}

TEST_F(TripTest, ADragChangesTheValueWithinTheRangeAndTheReleaseFires) {
    Build(1000);
    graph->SetTrip2(0, 1, 0, 2, 0);
    Arrange();
    ListenTo(Trip(1));
    const CPoint at = MarkerAt(Trip(1));
    Press(host, at);
    // Drawn highlighted (white outline) on the window during the drag.
    Move(host, CPoint(at.x, at.y - 20), Qt::LeftButton);
    double v = 0;
    Trip(1)->GetDoubleValue(v);
    EXPECT_GT(v, 30);
    EXPECT_LT(v, 50);
    // The dotted line across the plot has moved with it on the window.
    {
        CRect plot;
        graph->GetScreen()->GetRectInRoot(plot);
        const int y = MarkerAt(Trip(1)).y;
        int dots = 0;
        for (int x = plot.left; x < plot.right; ++x)
            dots += (Surface(host).pixel(x, y) & 0xFFFFFF) == 0x00FFFFu ? 1 : 0;
        EXPECT_GT(dots, plot.Width() / 4);
    }
    // Far above the axis: the value stops at its high end.
    Move(host, CPoint(at.x, at.y - 400), Qt::LeftButton);
    Trip(1)->GetDoubleValue(v);
    EXPECT_EQ(v, 100);
    EXPECT_TRUE(FiredEvents().empty());
    Release(host, CPoint(at.x, at.y - 400));
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"61/1"});
    // A press and release without a move fires too.
    graph->SetTrip2(0, 1, 0, 2, 0);
    Arrange();
    const CPoint top = MarkerAt(Trip(1));
    Press(host, top);
    Release(host, top);
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"61/1"});
}

TEST_F(TripTest, ALongTextInANarrowAreaIsDrawnSmaller) {
    Build(1000);
    graph->SetTrip1(0, 1, 0, 6, 12.345678);
    for (int width : {44, 12, 4, 1}) {
        SCOPED_TRACE(width);
        trips->SetWidth(width);
        Arrange();
        int y;
        ASSERT_TRUE(Trip(0)->Anchor(y));
        // Nothing of the label lies outside the area.
        CRect area;
        trips->GetRectInRoot(area);
        root->GetBackContext()->SelectClipRgn(nullptr);
        for (int x = area.left - 30; x < area.left - 3; ++x)
            EXPECT_NE(BackPixel(x, y + 2), kRed) << x;
    }
}

} // namespace
