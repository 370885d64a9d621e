// The header strips under real mouse input: title buttons and the corner
// that selects all rows, row selection by click, Shift+click and drag, and
// the drag that scrolls on the repeat timer past the strip's edges.
#include "SheetTestUtil.h"

using namespace gtest_gadget;

namespace {

class SheetStripTest : public StandardFixture {
protected:
    void SetUp() override {
        // The base fixture has to run first, as the sheet is built under its root.
        StandardFixture::SetUp();
        p = MakeSheet(root, 20, 20, {80, 80, 80});
        // The casts give the list a single element type, without which the loop could not deduce
        // one. The third column is not listened to.
        for (CGPrimitive* g :
             {static_cast<CGPrimitive*>(p.numbers), static_cast<CGPrimitive*>(p.columns[0]),
              static_cast<CGPrimitive*>(p.columns[1])}) {
            ListenTo(g);
            g->AddCallback(GEV_HEADER_CLICKED, RecordFired, 0, nullptr);
        }
        Paint();
    }
    // The pair is anchor then end, not sorted: an upward drag gives a larger first value, and -1,
    // -1 means no selection.
    std::pair<int, int> Selection() const {
        return {p.sheet->m_selectionAnchor, p.sheet->m_selectionEnd};
    }
    // The middle of a row's header on the window.
    CPoint Header(int row) {
        // The rectangle is read at call time and follows the scrolling, so the same row gives
        // another point once the sheet has moved.
        CRect r;
        p.numbers->GetRowRect(row, r);
        return r.CenterPoint();
    }
    CPoint Title(CGSheetArray* column) {
        CRect r;
        column->GetRectInRoot(r);
        // The title strip spans y 2 to 22, so 12 is its middle.
        return CPoint(r.left + 10, 12);
    }
    int ScrollY() const { return p.screen->m_scrollY; }

    SheetParts p;
};

} // namespace

TEST_F(SheetStripTest, CornerSelectsAllRowsThenClears) {
    // This turns the corner above the row numbers into a button. One click selects rows 0 to 19,
    // and a click with everything selected clears the selection.
    p.numbers->SetTitleButton(1);
    CPoint corner(20, 12);
    Press(host, corner);
    EXPECT_EQ(WindowPixel(2, 2), 0x5E5E5Eu) << "the corner looks pressed: dark edge at top left";
    Release(host, corner);
    EXPECT_EQ(WindowPixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(Selection(), std::make_pair(0, 19));
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"5/8"}));
    CRect cell;
    p.columns[0]->GetRowRect(1, cell);
    EXPECT_EQ(WindowPixel(cell.right - 3, cell.top + 3), 0x5E4040u) << "selected cells shown";

    Press(host, corner);
    Release(host, corner);
    EXPECT_EQ(Selection(), std::make_pair(-1, -1));
    EXPECT_EQ(WindowPixel(cell.right - 3, cell.top + 3), 0x5E5E5Eu);

    // A release away from the corner clicks nothing.
    Press(host, corner);
    // The button is still held while the pointer leaves, so the press stays open until the
    // release; the pressed flag must be back to 0 after it.
    Move(host, CPoint(120, 80), Qt::LeftButton);
    EXPECT_EQ(WindowPixel(2, 2), 0xFFFFFFu) << "released look while the pointer is away";
    Release(host, CPoint(120, 80));
    EXPECT_EQ(Selection(), std::make_pair(-1, -1));
    EXPECT_EQ(GetPressedPointerFlag(), 0);
}

TEST_F(SheetStripTest, OnlyButtonTitlesArePressedAndClicked) {
    p.columns[1]->SetTitleButton(1);
    CPoint plain = Title(p.columns[0]), button = Title(p.columns[1]);
    CRect title;
    p.columns[0]->GetRectInRoot(title);
    // The column has no button title, so the press must leave both the flag and the edge colour
    // alone and the release must report nothing.
    Press(host, plain);
    EXPECT_EQ(GetPressedPointerFlag(), 0);
    EXPECT_EQ(WindowPixel(title.left, 2), 0xFFFFFFu) << "never pressed";
    Release(host, plain);
    EXPECT_TRUE(FiredEvents().empty());

    p.columns[1]->GetRectInRoot(title);
    Press(host, button);
    EXPECT_EQ(GetPressedPointerFlag(), 1);
    EXPECT_EQ(WindowPixel(title.left, 2), 0x5E5E5Eu);
    Release(host, button);
    EXPECT_EQ(WindowPixel(title.left, 2), 0xFFFFFFu);
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"12/8"}));
    EXPECT_EQ(Selection(), std::make_pair(-1, -1)) << "a column title leaves the selection";

    // A button title of an inactive column is not a button.
    FiredEvents().clear();
    // The title keeps its button setting here; losing GS_ACTIVE is enough to stop the clicks.
    p.columns[1]->SetState(GS_VISIBLE);
    Press(host, button);
    Release(host, button);
    EXPECT_TRUE(FiredEvents().empty());
}

TEST_F(SheetStripTest, ClickShiftClickAndClickBelowTheRows) {
    p.sheet->SetRowCount(3);
    p.sheet->ArrangeTree();
    Paint();
    Press(host, Header(1));
    Release(host, Header(1));
    EXPECT_EQ(Selection(), std::make_pair(1, 1));
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"5/1"}));
    CRect r;
    p.numbers->GetRowRect(1, r);
    EXPECT_EQ(WindowPixel(r.left, r.top), 0x5E5E5Eu) << "a selected header looks pressed";

    // Shift keeps the anchor at row 1 and moves only the end.
    Press(host, Header(2), Qt::ShiftModifier);
    Release(host, Header(2), Qt::ShiftModifier);
    // Without this reset, Shift could still count as held in the next press.
    kq::ResetKeyState();
    EXPECT_EQ(Selection(), std::make_pair(1, 2));
    p.columns[0]->GetRowRect(2, r);
    EXPECT_EQ(WindowPixel(r.right - 3, r.top + 3), 0x5E4040u);

    // Three rows end at 22 + 3 x 20 = 82, so y 100 is still inside the strip but on no row.
    Press(host, CPoint(20, 100)); // below the three rows
    Release(host, CPoint(20, 100));
    EXPECT_EQ(Selection(), std::make_pair(-1, -1));
    EXPECT_EQ(WindowPixel(r.right - 3, r.top + 3), 0x5E5E5Eu);
}

TEST_F(SheetStripTest, DragBelowTheStripScrollsEveryTickUntilTheEnd) {
    Press(host, Header(1));
    // The strip's last line is 22 + 102 - 1 = 123 and the pointer is at 133. That distance of 10
    // is also the scroll step per tick.
    CPoint below(20, 22 + 102 + 9); // 10 pixels past the strip's last line
    Move(host, below, Qt::LeftButton);
    EXPECT_EQ(GetRepeatTimerId(), 1u);
    EXPECT_EQ(Selection(), std::make_pair(1, 5)) << "the last row in view";
    std::vector<int> scrolls;
    // The end is at 400 - 102 = 298, reached on tick 30 with a shortened last step; tick 31 moves
    // nothing and stops the timer, and the next Tick returns false. The bound of 60 keeps a timer
    // that never stops from hanging the test.
    for (int i = 0; i < 60 && Tick(host, 1); ++i)
        scrolls.push_back(ScrollY());
    const int bottom = 20 * 20 - 102;
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.front(), 10);
    EXPECT_EQ(scrolls.back(), bottom) << "scrolled to the end";
    EXPECT_EQ(scrolls[scrolls.size() - 2], bottom) << "one more tick to see the end, then it stops";
    EXPECT_EQ(GetRepeatTimerId(), 0u);
    EXPECT_EQ(Selection(), std::make_pair(1, 19));
    int bar = -1;
    p.sheet->m_vBar->GetIntValue(bar);
    EXPECT_EQ(bar, bottom);
    Release(host, below);
    EXPECT_EQ(Selection(), std::make_pair(1, 19));
}

TEST_F(SheetStripTest, DragPastTheTopAtTheTopStopsAndKeepsTheRange) {
    Press(host, Header(3));
    Move(host, Header(2), Qt::LeftButton);
    EXPECT_EQ(GetRepeatTimerId(), 0u) << "inside the strip: no timer";
    EXPECT_EQ(Selection(), std::make_pair(3, 2));
    // The end of the range is clamped to the first row in view. The timer starts although the
    // sheet is already at the top; the first tick finds that nothing moves and ends it.
    Move(host, CPoint(20, 5), Qt::LeftButton); // above the strip
    EXPECT_EQ(GetRepeatTimerId(), 1u);
    EXPECT_EQ(Selection(), std::make_pair(3, 0));
    EXPECT_TRUE(Tick(host, 1));
    EXPECT_EQ(GetRepeatTimerId(), 0u) << "the sheet cannot scroll up";
    EXPECT_EQ(ScrollY(), 0);
    Release(host, CPoint(20, 5));
    EXPECT_EQ(Selection(), std::make_pair(3, 0));
}

TEST_F(SheetStripTest, DragBackIntoTheStripStopsTheTimerAndScrollingUpWorks) {
    p.sheet->ScrollTo(0, 200);
    p.sheet->Redraw();
    Press(host, Header(12));
    // One tick scrolls by the distance of 4, from 200 to 196, and the end becomes the row at the
    // top edge: 196 / 20 = 9.
    Move(host, CPoint(20, 22 - 4), Qt::LeftButton); // 4 pixels above the strip
    EXPECT_TRUE(Tick(host, 1));
    EXPECT_EQ(ScrollY(), 196);
    EXPECT_EQ(Selection(), std::make_pair(12, 9));
    Move(host, Header(11), Qt::LeftButton);
    EXPECT_EQ(GetRepeatTimerId(), 0u);
    // False means there was no timer to run, so the sheet stays where it is.
    EXPECT_FALSE(Tick(host, 1));
    Release(host, Header(11));
    EXPECT_EQ(Selection(), std::make_pair(12, 11));
}
