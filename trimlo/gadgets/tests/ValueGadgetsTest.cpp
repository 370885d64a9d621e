// The page selector, the integer entry, the up and down buttons and the
// poly-line arrow.
#include "CalFixture.h"

#include "calgadget/GIntValue.h"
#include "calgadget/GPolyLineArrow.h"
#include "calgadget/GSelector.h"
#include "calgadget/GUpDownButton.h"

#include "platform/GdiRecording.h"

#include <climits>
#include <string>
#include <vector>

using namespace caltest;

namespace {
class ValueGadgetsTest : public CalFixture {};

// The recorded call stores its points flat, as x, y, x, y. Testing i + 1 against the size skips an
// unpaired last value and also copes with an empty list.
std::vector<POINT> PolylinePoints(const kq::DrawCall& call) {
    std::vector<POINT> points;
    for (size_t i = 0; i + 1 < call.args.size(); i += 2)
        points.push_back({call.args[i], call.args[i + 1]});
    return points;
}
} // namespace

TEST_F(ValueGadgetsTest, SelectorShowsOnlyTheSelectedPage) {
    // The last argument sets the two apart: with 1 the pages take the selector's rectangle, with 0
    // the selector takes the size of the page it shows.
    auto* fitted = new CGSelector(root, 10, GS_ACTIVE, 0, 0, 200, 150, 1);
    auto* sized = new CGSelector(root, 11, GS_ACTIVE, 300, 0, 10, 10, 0);
    for (int i = 0; i < 16; ++i) {
        new CGGroup(fitted, i, GS_ACTIVE, 5, 5, 20 + i, 30 + i, 0, 0, 0);
        new CGGroup(sized, i, GS_ACTIVE, 0, 0, 20 + i, 30 + i, 0, 0, 0);
    }
    fitted->ArrangeTree();
    for (CGSelector* selector : {fitted, sized}) {
        selector->Select(3);
        for (int i = 0; i < 16; ++i) {
            auto* page = static_cast<CGPrimitive*>(selector->GetChild(i));
            EXPECT_EQ(page->GetState(), i == 3 ? DWORD(GS_ACTIVE) : 0u) << i;
        }
        // Starts at a value that cannot be the answer, so reading 3 proves that GetIntValue wrote
        // to it.
        int value = -1;
        EXPECT_EQ(selector->GetIntValue(value), 0);
        EXPECT_EQ(value, 3);
    }
    EXPECT_EQ(fitted->GetRect(), CRect(0, 0, 200, 150));
    EXPECT_EQ(static_cast<CGPrimitive*>(fitted->GetChild(3))->GetRect(), CRect(0, 0, 200, 150));
    // Page 3 is 20 + 3 wide and 30 + 3 high, so the selector at (300, 0) ends at (323, 33). This
    // also shows that a page's index follows the order of creation.
    EXPECT_EQ(sized->GetRect(), CRect(300, 0, 323, 33)) << "takes page 3's size";

    // The pages run from 0 to 15, so 16 is the first index past the end.
    sized->SetIntValue(16); // no such page: all hidden
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<CGPrimitive*>(sized->GetChild(i))->GetState(), 0u);
    // An index without a page is still stored and reported, here as -1, and is not turned into a
    // valid one.
    sized->Select(-1);
    int value = 0;
    sized->GetIntValue(value);
    EXPECT_EQ(value, -1);
}

TEST_F(ValueGadgetsTest, IntValueClampsWithinItsLimitsAndPadsItsDigits) {
    // Text is cut to its first 10 characters: "12345678901" becomes 1234567890, which still fits
    // an int. Parsing stops at the first character that is no digit, so "30001xyz" gives 30001.
    // Limits apply afterwards, and padding changes the shown text but not the number: 42 with 4
    // digits shows "0042".
    struct Case {
        int minimum, maximum, digits;
        const char* text; // set as text when not null
        int value;        // otherwise set as a number
        int expected;
        const char* shown;
    } cases[] = {
        {28000, 32000, 0, nullptr, 27999, 28000, "28000"},
        {28000, 32000, 0, "99999999999", 0, 32000, "32000"},
        {28000, 32000, 0, "30001xyz", 0, 30001, "30001"},
        {0, 0, 0, nullptr, -5, -5, "-5"}, // equal limits do not clamp
        {0, 9999, 4, nullptr, 42, 42, "0042"},
        {0, 0, 0, "-99999999999", 0, -999999999, "-999999999"}, // first 10 characters
        {0, 0, 0, "12345678901", 0, 1234567890, "1234567890"},
        {0, 0, 0, "", 7, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum) + " " +
                     (c.text ? c.text : std::to_string(c.value)));
        CGIntValue field(root, 12, GS_ACTIVE, 0, 0, 80, 20, 2, 0x02000000, 0x02FFFFFF, GA_RIGHT, 14,
                         c.digits, c.minimum, c.maximum, 0);
        // The test is for null, not for empty, so the last case goes through SetValueText. Its 7
        // is never used and the field reads 0.
        if (c.text)
            field.SetValueText(c.text);
        else
            field.SetIntValue(c.value);
        int value = 0;
        EXPECT_EQ(field.GetIntValue(value), 0);
        EXPECT_EQ(value, c.expected);
        CString shown;
        field.GetValueText(shown);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ValueGadgetsTest, IntValueRangesChangeWithoutReclamping) {
    // The field starts at 50 within the limits 0 to 100.
    CGIntValue field(root, 12, GS_ACTIVE, 0, 0, 80, 20, 2, 0, 0x02FFFFFF, GA_RIGHT, 14, 0, 0, 100,
                     50);
    // The new range leaves the stored 50 alone although it lies below 60.9. Limits act on the next
    // value that is set.
    field.SetDoubleRange(60.9, 70.2);
    int value = 0;
    field.GetIntValue(value);
    EXPECT_EQ(value, 50);
    // The field holds an integer, so 65.99 loses its fraction and reads back as 65.0, not 66.
    field.SetDoubleValue(65.99);
    double d = 0;
    EXPECT_EQ(field.GetDoubleValue(d), 0);
    EXPECT_EQ(d, 65.0);
    // 1e12 does not fit an int, so it has to be limited before it is converted. The result is 70,
    // the upper limit 70.2 without its fraction.
    field.SetDoubleValue(1e12);
    field.GetIntValue(value);
    EXPECT_EQ(value, 70);
}

TEST_F(ValueGadgetsTest, UpAndDownButtonsCarryCentredTrianglesAndClick) {
    auto* up = new CGUpButton(root, 20, GS_ACTIVE, 10, 10, 40, 20);
    auto* down = new CGDownButton(root, 21, GS_ACTIVE, 60, 10, 40, 20);
    // Up spans x 10 to 50 and y 10 to 30, so its centre is (30, 20). Half-width 6 puts the base at
    // x 24 and 36, and height 5 runs from y 17 to 22. Down has the same shape upside down around x
    // = 80.
    struct Case {
        CGButton* button;
        std::vector<POINT> triangle; // side 20: half-width 6, height 5
    } cases[] = {
        {up, {{30, 17}, {24, 22}, {36, 22}}},
        {down, {{74, 17}, {86, 17}, {80, 22}}},
    };
    for (const Case& c : cases) {
        // The recording device context keeps the drawing calls, so the exact corner points can be
        // compared without reading pixels.
        kq::CRecordingDC dc;
        c.button->DrawRaisedFace(&dc);
        auto polygons = dc.CallsOf("Polygon");
        ASSERT_EQ(polygons.size(), 1u);
        auto points = PolylinePoints(polygons[0]);
        ASSERT_EQ(points.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(points[i].x, c.triangle[i].x) << i;
            EXPECT_EQ(points[i].y, c.triangle[i].y) << i;
        }
    }
    // A real click on the up button raises its click event.
    ListenTo(up);
    Press(host, CPoint(30, 20));
    Release(host, CPoint(30, 20));
    Pump();
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"20/2"});
}

TEST_F(ValueGadgetsTest, ArrowPointsLeftWhenTheLastTwoPointsShareX) {
    // The group's origin (100, 50) is added to the arrow's points when it draws, so the point (10,
    // 10) appears at x = 110.
    auto* group = new CGGroup(root, 30, GS_ACTIVE, 100, 50, 300, 200, 0, 0, 0);
    POINT left[] = {{10, 10}, {60, 10}, {60, 40}};
    POINT right[] = {{10, 10}, {60, 40}};
    // Both arrows have their tip at 60 + 100 = 160. The line stops 8 pixels short of it on the
    // side it comes from: 168 for a head pointing left, 152 for one pointing right. As COLORREF
    // values the heads are green and blue.
    struct Case {
        POINT* points;
        int count;
        bool pointsLeft;
        int lineEndX; // root coordinates, pulled back from the tip
        COLORREF head;
    } cases[] = {{left, 3, true, 168, 0x00FF00}, {right, 2, false, 152, 0xFF0000}};
    for (const Case& c : cases) {
        auto* arrow = new CGPolyLineArrow(group, 31, GS_ACTIVE, c.count, c.points);
        EXPECT_EQ(arrow->PointsLeft(), c.pointsLeft);
        kq::CRecordingDC dc;
        arrow->Draw(&dc);
        auto lines = dc.CallsOf("Polyline");
        // The line is drawn twice over, first 3 wide and then 1 wide.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].pen.lopnWidth.x, 3);
        EXPECT_EQ(lines[1].pen.lopnWidth.x, 1);
        auto points = PolylinePoints(lines[0]);
        EXPECT_EQ(points.front().x, 110);
        EXPECT_EQ(points.back().x, c.lineEndX);
        // The head spans from the pulled-back end to the tip (160, 50 + y).
        root->Redraw();
        int tipY = 50 + c.points[c.count - 1].y;
        // Both sample points lie inside the head: 162 is between the tip 160 and 168, and 156 is
        // between 152 and the tip.
        int headX = c.pointsLeft ? 162 : 156;
        EXPECT_EQ(BackPixel(headX, tipY), c.head);
        // The next arrow has the same parent, id and tip, so this one must be gone before the next
        // redraw is sampled.
        delete arrow;
    }
}

TEST_F(ValueGadgetsTest, ArrowRectMapsItsPointsAndAFlatRectDividesByNothing) {
    POINT points[] = {{10, 20}, {30, 20}, {20, 40}};
    CGPolyLineArrow arrow(root, 32, GS_ACTIVE, 3, points);
    EXPECT_EQ(arrow.GetRect(), CRect(10, 20, 30, 40));
    // The rectangle grows from 20 to 40 wide and shrinks from 20 to 10 high, so the point (20, 40)
    // goes to (20 + 100, 10 + 100) = (120, 110).
    arrow.SetRect(100, 100, 140, 110);
    std::vector<std::pair<int, int>> mapped;
    for (int i = 0; i < 3; ++i)
        mapped.emplace_back(arrow.m_points[i].x, arrow.m_points[i].y);
    // x' = floor(40 / 20 * (x - 10) + 0.5) + 100, y' = floor(10 / 20 * (y - 20) + 0.5) + 100
    EXPECT_EQ(mapped, (std::vector<std::pair<int, int>>{{100, 100}, {140, 100}, {120, 110}}));

    // Without width there is no x scale, so both points land on the new left edge, 50. The y axis
    // still scales by 4 / 2, which takes 9 to 2 * 2 + 60 = 64.
    POINT flat[] = {{5, 7}, {5, 9}};
    CGPolyLineArrow line(root, 33, GS_ACTIVE, 2, flat); // zero width
    line.SetRect(50, 60, 80, 64);
    EXPECT_EQ(line.m_points[0].x, 50);
    EXPECT_EQ(line.m_points[1].x, 50);
    EXPECT_EQ(line.m_points[1].y, 64);
    CGPolyLineArrow fresh(root, 34, GS_ACTIVE, 2, nullptr); // all at (0, 0)
    fresh.SetRect(1, 2, 3, 4);
    EXPECT_EQ(fresh.m_points[1].x, 1);
    EXPECT_EQ(fresh.m_points[1].y, 2);

    fresh.SetPoints(-1, nullptr);
    EXPECT_EQ(fresh.m_count, 2) << "a negative count is refused";
    POINT more[] = {{1, 1}, {2, 2}, {3, 3}};
    fresh.SetPoints(3, more);
    EXPECT_EQ(fresh.m_capacity, 3);
    // Fewer points keep the larger capacity. Null clears the points in use, so point 0 goes from
    // (1, 1) back to 0.
    fresh.SetPoints(1, nullptr);
    EXPECT_EQ(fresh.m_capacity, 3);
    EXPECT_EQ(fresh.m_points[0].x, 0);
}
