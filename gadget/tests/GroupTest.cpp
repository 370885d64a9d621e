// Containers: background colour inheritance, frames, and the six packing
// modes of the row-column group on screen and on paper.
#include "GadgetTestUtil.h"

#include "platform/GdiRecording.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace gtest_gadget;

namespace {
// A child's natural size and state. The default 3 lets the group place the child; the cases pass 0
// for a hidden one, which keeps the rectangle it was built with.
struct Child {
    int w, h;
    DWORD state = 3;
};

// Builds a W x H group of the mode with margins all m and spacing s, lays
// out the children and answers their rects.
std::vector<CRect> Layout(int mode, int pack, int W, int H, int m, int s,
                          const std::vector<Child>& children, int columns = -1, int rows = -1) {
    // The group has no parent and no frame. Every child is built at 0,0 in its natural size, so a
    // rectangle that comes back unmoved shows that the arrangement left that child out.
    CGRowColumn group(nullptr, 0, 3, 0, 0, W, H, 0, 0, 0, mode, pack);
    // The spacing comes first, then the four margins. All four get the same m, so a mix-up in
    // their order would not show here.
    group.SetSpacing(s, m, m, m, m);
    // Both counts must be set before ArrangeChildren reads them. The default -1 leaves them open,
    // and only the two grid cases give numbers.
    group.m_columns = columns;
    group.m_rows = rows;
    for (const Child& c : children)
        new CGPrimitive(&group, 1, c.state, 0, 0, c.w, c.h);
    group.ArrangeChildren();
    std::vector<CRect> rects;
    // Hidden children are counted as well, so the rectangles come back in the order of the input
    // and rects[i] belongs to children[i].
    for (int i = 0; i < group.GetChildCount(); ++i)
        rects.push_back(static_cast<CGPrimitive*>(group.GetChild(i))->GetRect());
    return rects;
}
} // namespace

// Each case is laid out with margin 2 and spacing 4, so a 100 x 20 group offers 2..98 by 2..18. In
// mode 3 the first child takes 2..12, the next starts at 12 + 4 = 16, and all are stretched to the
// full height. Equal shares round down: 29 wide gives 2..31, 35..64 and 68..97, and the spare
// pixel stays at the far end, which is the left one in mode 4.
TEST(RowColumn, PlacementsOfTheSixModes) {
    const std::vector<Child> three = {{10, 5}, {20, 6}, {30, 7}};
    struct Case {
        const char* name;
        // In modes 3 to 6, pack 0 keeps natural sizes, 1 stretches the last child to the margin
        // and 2 gives equal shares. In modes 1 and 2, pack 0 wraps: in the 50-wide flow the third
        // child would span 50..70, past the limit 48, so it goes to y = 11 + 4 = 15, below the
        // tallest of its row.
        int mode, pack, W, H;
        std::vector<Child> children;
        std::vector<CRect> expected;
        // A 2 x 2 grid in 100 x 50 has cells of (100 - 4 - 4) / 2 = 46 by (50 - 4 - 4) / 2 = 21.
        // Mode 1 fills them across first, mode 2 downwards first, so only the second and third
        // child swap places between the two cases.
        int columns = -1, rows = -1;
    } cases[] = {
        {"3 row", 3, 0, 100, 20, three, {{2, 2, 12, 18}, {16, 2, 36, 18}, {40, 2, 70, 18}}},
        {"3 row, last stretched",
         3,
         1,
         100,
         20,
         three,
         {{2, 2, 12, 18}, {16, 2, 36, 18}, {40, 2, 98, 18}}},
        // (100 - 2 x 4 - 2 - 2) / 3 = 29 wide each.
        {"3 row, equal", 3, 2, 100, 20, three, {{2, 2, 31, 18}, {35, 2, 64, 18}, {68, 2, 97, 18}}},
        {"3 row, hidden child takes no space",
         3,
         0,
         100,
         20,
         {{10, 5}, {7, 7, 0}, {30, 7}},
         {{2, 2, 12, 18}, {0, 0, 7, 7}, {16, 2, 46, 18}}},
        {"4 right to left",
         4,
         0,
         100,
         20,
         three,
         {{88, 2, 98, 18}, {64, 2, 84, 18}, {30, 2, 60, 18}}},
        {"4 right to left, last stretched",
         4,
         1,
         100,
         20,
         three,
         {{88, 2, 98, 18}, {64, 2, 84, 18}, {2, 2, 60, 18}}},
        {"4 equal", 4, 2, 100, 20, three, {{69, 2, 98, 18}, {36, 2, 65, 18}, {3, 2, 32, 18}}},
        {"5 column", 5, 0, 20, 100, three, {{2, 2, 18, 7}, {2, 11, 18, 17}, {2, 21, 18, 28}}},
        {"5 column, last stretched",
         5,
         1,
         20,
         100,
         three,
         {{2, 2, 18, 7}, {2, 11, 18, 17}, {2, 21, 18, 98}}},
        {"5 equal", 5, 2, 20, 100, three, {{2, 2, 18, 31}, {2, 35, 18, 64}, {2, 68, 18, 97}}},
        {"6 bottom to top",
         6,
         0,
         20,
         100,
         three,
         {{2, 93, 18, 98}, {2, 83, 18, 89}, {2, 72, 18, 79}}},
        {"6 bottom to top, last stretched",
         6,
         1,
         20,
         100,
         three,
         {{2, 93, 18, 98}, {2, 83, 18, 89}, {2, 2, 18, 79}}},
        {"1 flow breaks below the tallest",
         1,
         0,
         50,
         100,
         {{20, 5}, {20, 9}, {20, 4}},
         {{2, 2, 22, 7}, {26, 2, 46, 11}, {2, 15, 22, 19}}},
        {"1 packed", 1, 1, 100, 20, three, {{2, 2, 12, 18}, {16, 2, 36, 18}, {40, 2, 70, 18}}},
        {"1 grid",
         1,
         1,
         100,
         50,
         {{1, 1}, {1, 1}, {1, 1}},
         {{2, 2, 48, 23}, {52, 2, 98, 23}, {2, 27, 48, 48}},
         2,
         2},
        {"2 flow breaks right of the widest",
         2,
         0,
         100,
         30,
         {{5, 10}, {9, 10}, {4, 10}},
         {{2, 2, 7, 12}, {2, 16, 11, 26}, {15, 2, 19, 12}}},
        {"2 packed", 2, 1, 20, 100, three, {{2, 2, 18, 7}, {2, 11, 18, 17}, {2, 21, 18, 28}}},
        {"2 grid",
         2,
         1,
         100,
         50,
         {{1, 1}, {1, 1}, {1, 1}},
         {{2, 2, 48, 23}, {2, 27, 48, 48}, {52, 2, 98, 23}},
         2,
         2},
        {"7 places nothing", 7, 0, 100, 20, {{10, 5}}, {{0, 0, 10, 5}}},
        {"equal with nothing visible", 3, 2, 100, 20, {{10, 5, 0}}, {{0, 0, 10, 5}}},
    };
    // Lists are compared as text, so a failure prints all the coordinates at once, and a missing
    // or extra rectangle shows as a difference too.
    auto text = [](const std::vector<CRect>& rects) {
        std::string out;
        for (const CRect& r : rects)
            out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                   std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
        return out;
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(Layout(c.mode, c.pack, c.W, c.H, 2, 4, c.children, c.columns, c.rows)),
                  text(c.expected))
            << c.name;
}

// Everything is multiplied by the factor 5: the margin 2 becomes 10, the spacing 4 becomes 20 and
// the width 10 becomes 50. So a spans 10..60 and b starts at 80. Unstretched, b would end at 180;
// pack 1 takes it to 500 - 10 = 490.
TEST(RowColumn, PrintPlacementScalesMarginsSpacingAndSizes) {
    CGRowColumn group(nullptr, 0, 3, 0, 0, 100, 20, 0, 0, 0, 3, 1);
    group.SetSpacing(4, 2, 2, 2, 2);
    auto* a = new CGPrimitive(&group, 1, 3, 0, 0, 10, 5);
    auto* b = new CGPrimitive(&group, 2, 3, 0, 0, 20, 5);
    // 500 x 100 is the screen size 100 x 20 times the same factor 5 that is passed to the
    // arrangement below.
    group.SetPrintRect(0, 0, 500, 100);
    group.ArrangePrintChildren(5);
    EXPECT_EQ(a->GetPrintRect(), CRect(10, 10, 60, 90));
    EXPECT_EQ(b->GetPrintRect(), CRect(80, 10, 490, 90)) << "stretched to the scaled margin";
    EXPECT_EQ(a->GetRect(), CRect(0, 0, 10, 5)) << "screen geometry unchanged";
}

// The ninth constructor argument is the background flag and the tenth the colour. A group answers
// its own colour only if the flag is set and the colour is not -1; otherwise the question goes up
// the tree.
TEST(Group, BackgroundColourFallsBackToTheParent) {
    CGGroup outer(nullptr, 0, 3, 0, 0, 10, 10, 0, 1, 0x123456);
    CGGroup inner(&outer, 1, 3, 0, 0, 10, 10, 0, 0, 0x654321);
    CGGroup none(&outer, 2, 3, 0, 0, 10, 10, 0, 1, static_cast<COLORREF>(-1));
    // The leaf asks inner, whose flag is 0, so the answer comes from outer two levels up and
    // 0x654321 does not appear.
    CGPrimitive leaf(&inner, 3, 3, 0, 0, 1, 1);
    EXPECT_EQ(outer.GetBackgroundColour(), 0x123456u);
    EXPECT_EQ(inner.GetBackgroundColour(), 0x123456u) << "flag 0: the parent's";
    EXPECT_EQ(none.GetBackgroundColour(), 0x123456u) << "colour -1: the parent's";
    EXPECT_EQ(leaf.GetBackgroundColour(), 0x123456u);
    // With no parent to ask, even a group with flag 0 answers its own colour.
    CGGroup alone(nullptr, 0, 3, 0, 0, 1, 1, 0, 0, 0x111111);
    EXPECT_EQ(alone.GetBackgroundColour(), 0x111111u);
}

TEST(Group, DoubleFrameIsSunkenOutsideRaisedInside) {
    // Colour 0x404040: light 0x7F7F7F, shadow 0x000000.
    CGGroup group(nullptr, 0, 3, 0, 0, 40, 30, GFRAME_DOUBLE | 4, 0, 0x404040);
    QImage image(40, 30, QImage::Format_RGB32);
    // White is neither the light nor the shadow colour, so a pixel that was not drawn on can be
    // told from both.
    image.fill(0xFFFFFF);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    group.Draw(&dc);
    dc.DetachImage();
    // The mask drops the alpha byte, which QImage sets to 0xFF for this format.
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(0, 10), 0x000000u) << "outer left: shadow (sunken)";
    EXPECT_EQ(at(1, 10), 0x000000u);
    EXPECT_EQ(at(39, 10), 0x7F7F7Fu) << "outer right: light";
    EXPECT_EQ(at(2, 10), 0x7F7F7Fu) << "inner left: light (raised)";
    EXPECT_EQ(at(37, 10), 0x000000u) << "inner right: shadow";
    EXPECT_EQ(at(20, 15), 0xFFFFFFu) << "no fill without the background flag";

    CGGroup filled(nullptr, 0, 3, 0, 0, 40, 30, 0, 1, 0x0000FF);
    kq::CRecordingDC rec;
    filled.Draw(&rec);
    EXPECT_EQ(rec.CallsOf("LineTo").size(), 0u) << "depth 0 draws no lines";
    EXPECT_EQ(rec.CallsOf("FillRect").size(), 1u) << "but fills";
}

TEST(Group, PassesFontHeightsAndRangesToChildren) {
    // A child that stores what it is given and, like the real setters, answers 1 only when the
    // height changes.
    struct Sized : CGPrimitive {
        using CGPrimitive::CGPrimitive;
        int height = 0, low = 0, high = 0;
        int SetFontHeight(int h) override { return height == h ? 0 : (height = h, 1); }
        void SetIntRange(int l, int h) override { low = l, high = h; }
    };
    CGGroup group(nullptr, 0, 3, 0, 0, 1, 1, 0, 0, 0);
    auto* a = new Sized(&group, 1, 3, 0, 0, 1, 1);
    auto* b = new Sized(&group, 2, 3, 0, 0, 1, 1);
    // b already has the height 12, so only a changes in the first call. The group must still
    // answer 1, although the child asked last answers 0; the second call changes nobody and
    // answers 0.
    b->height = 12;
    EXPECT_EQ(group.SetFontHeight(12), 1);
    EXPECT_EQ(group.SetFontHeight(12), 0);
    group.SetIntRange(3, 9);
    EXPECT_EQ(a->high, 9);
    EXPECT_EQ(b->low, 3);
    EXPECT_EQ(group.GetPageCount(nullptr), 1);
}
