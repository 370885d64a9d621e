// The scan-group tiler's grid choice and placement by tile mode, and the
// flat tab page's body, open tab line and tab colours.
#include "StandardFixture.h"

#include <climits>

using namespace gtest_gadget;

namespace {

// Stands in for the data document: holds the tile mode.
class TileHolder : public CGGroup, public CGTileModeSource {
public:
    // Being a gadget and a tile mode source at once, it can stand in the parent chain where a
    // controller looks for its mode. It has no parent and is therefore the top of that chain.
    TileHolder() : CGGroup(nullptr, 1, GS_ACTIVE, 0, 0, 2000, 2000, 0, 0, 0) {}
    int GetTileMode() override { return mode; }
    int mode = GTM_AUTOMATIC;
};

struct Grid {
    int columns, rows;
    // Lets EXPECT_EQ compare columns and rows together.
    bool operator==(const Grid&) const = default;
};

Grid Arrange(CGFifoController& f) {
    // The grid members are read after this call, as arranging is what sets them.
    f.ArrangeChildren();
    return {f.m_columns, f.m_rows};
}

// Each panel starts at (1, 1) with size 10 x 10, so one that was never placed can be told by its
// rectangle CRect(1, 1, 11, 11).
void AddPanels(CGFifoController* f, int n, DWORD state = GS_ACTIVE) {
    for (int i = 0; i < n; ++i)
        new Probe(f, 10 + i, state, 1, 1, 10, 10);
}

} // namespace

TEST(FifoController, AutomaticGridTakesTheBestScoreAndFewerColumnsOnTies) {
    struct Case {
        int w, h, n;
        Grid grid;
    } cases[] = {
        {1000, 100, 5, {5, 1}}, {200, 1000, 5, {1, 5}}, {1000, 200, 5, {3, 2}}, {10, 10, 5, {5, 1}},
        {1000, 200, 0, {1, 1}}, {400, 400, 4, {1, 4}},  {600, 300, 4, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " n " << c.n);
        CGFifoController f(nullptr, 2, GS_ACTIVE, 0, 0, c.w, c.h, 1, 0x02404040, 0);
        AddPanels(&f, c.n);
        EXPECT_EQ(Arrange(f), c.grid);
    }
    CGFifoController f(nullptr, 2, GS_ACTIVE, 0, 0, 1000, 200, 1, 0x02404040, 0);
    std::vector<int> scores;
    // The rows are the panel count divided by the columns, rounded up: 5 panels in 3 columns need
    // (5 + 2) / 3 = 2 rows.
    for (int c = 5; c >= 1; --c)
        scores.push_back(f.ScoreCell(1000, 200, c, (5 + c - 1) / c));
    // The scores run from 5 columns down to 1. Four and three columns tie at 197, and the {3, 2}
    // expected above for 1000 x 200 shows that the fewer columns win.
    EXPECT_EQ(scores, (std::vector<int>{192, 197, 197, 112, 47}));
    // A grid without columns or rows gets the lowest possible int, so it can't beat a real one.
    EXPECT_EQ(f.ScoreGrid(1000, 200, 0, 1), INT_MIN);
    EXPECT_EQ(f.ScoreGrid(1000, 200, 1, 0), INT_MIN);
}

TEST(FifoController, CellsAreSpacedSixWithMarginsFour) {
    CGFifoController f(nullptr, 2, GS_ACTIVE, 0, 0, 1000, 200, 1, 0x02404040, 0);
    AddPanels(&f, 5);
    f.ArrangeChildren();
    // Three columns of (1000 - 8 - 12) / 3 = 326, two rows of (200 - 8 - 6) / 2 = 93.
    auto* first = static_cast<CGPrimitive*>(f.GetChild(0));
    auto* fourth = static_cast<CGPrimitive*>(f.GetChild(3));
    // The right edge is 4 + 326 and the bottom 4 + 93. Dividing 980 by 3 leaves 2 pixels over,
    // which stay unused at the right.
    EXPECT_EQ(first->GetRect(), CRect(4, 4, 330, 97));
    // Panels fill row by row, so the fourth opens the second row at y = 4 + 93 + 6 = 103.
    EXPECT_EQ(fourth->GetRect(), CRect(4, 103, 330, 196));
}

TEST(FifoController, TileModeOfTheHolderAbove) {
    TileHolder holder;
    // A plain group with no tile mode stands between the two, so the controller has to look past
    // its direct parent to find the holder.
    auto* middle = new CGGroup(&holder, 2, GS_ACTIVE, 0, 0, 1000, 200, 0, 0, 0);
    auto* f = new CGFifoController(middle, 3, GS_ACTIVE, 0, 0, 1000, 200, 1, 0x02404040, 0);
    AddPanels(f, 3);
    // If it were counted, the horizontal grid would be {4, 1} instead of {3, 1}.
    new Probe(f, 20, GS_VISIBLE, 1, 1, 10, 10); // shown but not active: not counted
    holder.mode = GTM_HORIZONTAL;
    EXPECT_EQ(Arrange(*f), (Grid{3, 1}));
    holder.mode = GTM_VERTICAL;
    EXPECT_EQ(Arrange(*f), (Grid{1, 3}));
    holder.mode = GTM_AUTOMATIC;
    EXPECT_EQ(Arrange(*f), (Grid{3, 1}));
}

TEST(FifoController, HorizontalModeWithoutActivePanelsPlacesNothing) {
    TileHolder holder;
    holder.mode = GTM_HORIZONTAL;
    auto* f = new CGFifoController(&holder, 3, GS_ACTIVE, 0, 0, 1000, 200, 1, 0x02404040, 0);
    AddPanels(f, 2, GS_VISIBLE);
    // Horizontal mode takes one column per active panel, here none, and still one row. The
    // arranging must cope with 0 columns without dividing by them.
    EXPECT_EQ(Arrange(*f), (Grid{0, 1}));
    EXPECT_EQ(static_cast<CGPrimitive*>(f->GetChild(1))->GetRect(), CRect(1, 1, 11, 11));
}

namespace {

// The gadgets take colours with 0x02 in the top byte, but pixels read back come without it, so
// comparisons go through Plain.
constexpr COLORREF kSelected = 0x02F4FAFC, kUnselected = 0x02E1E6E8, kLine = 0x02999999;

COLORREF Plain(COLORREF c) {
    // Keeps the three colour bytes: 0x02999999 becomes 0x999999.
    return c & 0xFFFFFF;
}

class SmartTabTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        controller =
            new CGPageController(root, 2, GS_ACTIVE, 10, 10, 220, 120, 0, 1, 0x02A0A0A0, 0);
        for (int i = 0; i < 2; ++i) {
            pages[i] = new CGSmartTabPage(controller, 10 + i, GS_ACTIVE, 60, 12, "Page");
            pages[i]->SetTabColours(0x0239C6FF, kSelected, kUnselected, kLine);
        }
        // Page 1 becomes the current one, so in the tests pages[1] is the open tab and pages[0]
        // the other. This comes before arranging and drawing, which then work with the final
        // selection.
        controller->SetIntValue(1);
        controller->ArrangeTree();
        root->Redraw();
        Paint();
    }
    CGPageController* controller = nullptr;
    CGSmartTabPage* pages[2] = {};
};

} // namespace

TEST_F(SmartTabTest, BodyLineStaysOpenUnderTheCurrentTab) {
    CRect r, current, other;
    pages[1]->GetRectInRoot(r);
    pages[1]->GetTabRect(current);
    pages[0]->GetTabRect(other);
    // The y of the line along the top of the page body, below the strip of tabs.
    int tb = r.top + pages[1]->GetControllerTabHeight();
    // Without a tab strip there would be no line to probe, so the test stops here rather than
    // compare meaningless pixels.
    ASSERT_GT(pages[1]->GetControllerTabHeight(), 0);
    // A rectangle's bottom is exclusive, so the body line lies in the row directly below the tab's
    // last one.
    EXPECT_EQ(tb, current.bottom);
    EXPECT_NE(BackPixel(current.CenterPoint().x, tb), Plain(kLine)) << "open under the tab";
    EXPECT_EQ(BackPixel(other.CenterPoint().x, tb), Plain(kLine)) << "closed under the others";
    // Near the right end there is no tab above, and the line is drawn there too.
    EXPECT_EQ(BackPixel(r.right - 20, tb), Plain(kLine));
    EXPECT_EQ(BackPixel(r.right - 1, tb + 20), Plain(kLine)) << "right edge";
    EXPECT_EQ(BackPixel(r.left + 20, r.bottom - 1), Plain(kLine)) << "bottom edge";
    EXPECT_EQ(BackPixel(r.left + 40, tb + 20), Plain(kSelected)) << "flat body";
    // The current tab in the selected colour, the other in the unselected.
    EXPECT_EQ(BackPixel(current.left + 4, current.bottom - 2), Plain(kSelected));
    EXPECT_EQ(BackPixel(other.left + 4, other.bottom - 2), Plain(kUnselected));
    EXPECT_EQ(BackPixel(current.left + 10, current.top), Plain(kLine)) << "tab's top line";
}

TEST_F(SmartTabTest, OutsideAControllerTheBodyCoversThePage) {
    // The fixture's controller covers the same area, so its state is cleared to keep it from
    // showing where the loose page is probed.
    controller->SetState(0);
    auto* group = new CGGroup(root, 3, GS_ACTIVE, 10, 20, 100, 30, 0, 1, 0x02404040);
    auto* loose = new CGSmartTabPage(group, 4, GS_ACTIVE, 60, 12, "Loose");
    loose->SetPositionAndSize(0, 0, 100, 30);
    // The parent is a plain group, so no height is set aside for tabs and the body starts at the
    // page's own top.
    EXPECT_EQ(loose->GetControllerTabHeight(), 0);
    root->Redraw();
    EXPECT_EQ(BackPixel(30, 20), Plain(kLine)) << "the outline's top at the page's top";
    // SetTabColours is not called for this page, so this pixel and the line above it check colours
    // it has without being told.
    EXPECT_EQ(BackPixel(50, 35), Plain(0x02F4FAFC));
}
