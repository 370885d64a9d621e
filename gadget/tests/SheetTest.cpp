// The sheet: layout of strips, screen and bars, row operations passed to
// every column, per-row and effective states, scrolling rows into view and
// drawing only the visible rows.
#include "SheetTestUtil.h"

#include "platform/GdiRecording.h"

using namespace gtest_gadget;

namespace {

class SheetTest : public StandardFixture {};

// The column's own row count sets the length, so a column that missed a row operation shows up as
// a list of the wrong size.
std::vector<DWORD> States(CGSheetArray* c) {
    std::vector<DWORD> states;
    for (int row = 0; row < c->m_rowCount; ++row)
        states.push_back(c->GetRowState(row));
    return states;
}

} // namespace

TEST(Sheet, LayoutPutsTheTitleStripOverTheCornerAndTheBarsAtTheEdges) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
    SheetParts p = MakeSheet(&top, 100, 20, {80, 80, 80}, 0, 0, 220, 140);
    // 100 rows of 20 and 240 pixels of columns need both bars.
    ASSERT_EQ(p.sheet->m_vBar->GetState(), DWORD(GS_ACTIVE));
    ASSERT_EQ(p.sheet->m_hBar->GetState(), DWORD(GS_ACTIVE));
    // The strips stack inward from the margin of 2. Titles take y 2 to 22 and the bottom bar
    // starts at 140 - 16 = 124, leaving 102 for rows. Row headers take x 2 to 42 and the right bar
    // starts at 220 - 16 = 204, leaving 162 for cells.
    EXPECT_EQ(p.titles->GetRect(), CRect(2, 2, 2 + 202, 22))
        << "220 - 2 - 16 wide, over the corner";
    EXPECT_EQ(p.numbers->GetRect(), CRect(2, 22, 42, 22 + 102));
    EXPECT_EQ(p.screen->GetRect(), CRect(42, 22, 42 + 162, 22 + 102));
    // The bars ignore the margin and lie on the sheet's outer edges. Each stops short of the
    // other, so the 16 x 16 square at the bottom right belongs to neither.
    EXPECT_EQ(p.sheet->m_vBar->GetRect(), CRect(204, 0, 220, 124));
    EXPECT_EQ(p.sheet->m_hBar->GetRect(), CRect(0, 124, 204, 140));
    EXPECT_EQ(p.screen->m_contentWidth, 240);
    EXPECT_EQ(p.screen->m_contentHeight, 2000);
    EXPECT_EQ(p.columns[1]->GetRect(), CRect(80, 0, 160, 2000)) << "side by side, all rows tall";

    // A hidden column takes no place; a hidden row-header strip gives the
    // cells its width.
    p.columns[0]->SetState(0);
    p.numbers->SetState(0);
    p.sheet->ArrangeTree();
    EXPECT_EQ(p.columns[1]->GetRect().left, 0);
    EXPECT_EQ(p.screen->GetRect().left, 2);
    EXPECT_EQ(p.screen->m_contentWidth, 160);

    // The button sheet's bottom bar goes under the screen at full width.
    SheetParts b = MakeSheet<CGButtonSheet>(&top, 3, 20, {50}, 0, 0, 220, 140);
    auto* bs = static_cast<CGButtonSheet*>(b.sheet);
    // The bar keeps its height of 24 while its width of 10 is replaced by 220 - 2 x 2 = 216. The
    // cells get 140 - 2 - 22 - 24 = 92, and three rows of 20 fit without a scroll bar.
    bs->m_bottomBar = new CGPrimitive(bs, 9, GS_ACTIVE, 0, 0, 10, 24);
    bs->ArrangeTree();
    EXPECT_EQ(bs->m_bottomBar->GetRect(), CRect(2, 22 + 92, 2 + 216, 22 + 92 + 24));
    EXPECT_EQ(b.screen->GetRect(), CRect(42, 22, 218, 22 + 92));
}

TEST(Sheet, RowOperationsReachEveryColumnAndTheRowHeaders) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
    SheetParts p = MakeSheet(&top, 7, 20, {50});
    TextColumn* c = p.columns[0];
    // The last argument of 0 makes a column without per-row states. It must still follow the row
    // count.
    auto* plain = new TextColumn(p.screen, 20, 50, 0);
    for (int row = 0; row < 7; ++row)
        c->SetRowState(row, DWORD(row)); // row r has state r & 3

    // The steps run on one sheet, each starting from the result of the one before. A delete that
    // reaches past the end is refused whole, not shortened: 5 + 3 is more than 7. New rows get
    // state 3. Shrinking to 3 and growing to 5 brings back the old entries 0 and 1, while growing
    // above the capacity resets the states of all rows to 3.
    struct Step {
        const char* what;
        void (*apply)(CGSheet*);
        int rows;
        std::vector<DWORD> states;
    } steps[] = {
        {"3 at 5 of 7: refused", [](CGSheet* s) { s->DeleteRows(5, 3); }, 7, {0, 1, 2, 3, 0, 1, 2}},
        {"negative start: refused",
         [](CGSheet* s) { s->DeleteRows(-1, 2); },
         7,
         {0, 1, 2, 3, 0, 1, 2}},
        {"none: nothing", [](CGSheet* s) { s->DeleteRows(0, 0); }, 7, {0, 1, 2, 3, 0, 1, 2}},
        {"2 at 1", [](CGSheet* s) { s->DeleteRows(1, 2); }, 5, {0, 3, 0, 1, 2}},
        {"2 at -1 append", [](CGSheet* s) { s->InsertRows(-1, 2); }, 7, {0, 3, 0, 1, 2, 3, 3}},
        {"1 at 0", [](CGSheet* s) { s->InsertRows(0, 1); }, 8, {3, 0, 3, 0, 1, 2, 3, 3}},
        {"past the end appends",
         [](CGSheet* s) { s->InsertRows(99, 1); },
         9,
         {3, 0, 3, 0, 1, 2, 3, 3, 3}},
        {"negative count: refused",
         [](CGSheet* s) { s->SetRowCount(-4); },
         9,
         {3, 0, 3, 0, 1, 2, 3, 3, 3}},
        {"shrink keeps the entries", [](CGSheet* s) { s->SetRowCount(3); }, 3, {3, 0, 3}},
        {"within the capacity", [](CGSheet* s) { s->SetRowCount(5); }, 5, {3, 0, 3, 0, 1}},
        {"above the capacity: all 3", [](CGSheet* s) { s->SetRowCount(12); }, 12,
         std::vector<DWORD>(12, 3)},
    };
    for (const Step& s : steps) {
        s.apply(p.sheet);
        EXPECT_EQ(p.sheet->m_rowCount, s.rows) << s.what;
        EXPECT_EQ(c->m_rowCount, s.rows) << s.what;
        EXPECT_EQ(plain->m_rowCount, s.rows) << s.what;
        EXPECT_EQ(p.numbers->m_rowCount, s.rows) << s.what;
        EXPECT_GE(c->m_capacity, c->m_rowCount) << s.what;
        EXPECT_EQ(States(c), s.states) << s.what;
    }

    // Without per-row states the column's own state stands for every row.
    plain->SetRowState(2, 0);
    plain->SetState(GS_VISIBLE);
    EXPECT_EQ(States(plain), std::vector<DWORD>(12, GS_VISIBLE));
    // The sheet has 12 rows by now, so 12 is one past the last. A row outside the range reads as 0
    // and not as the column's own state.
    EXPECT_EQ(plain->GetRowState(12), 0u) << "outside the rows";
    EXPECT_EQ(plain->GetRowState(-1), 0u);
}

TEST(Sheet, SubColumnTakesItsGroupColumnsRowState) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
    SheetParts p = MakeSheet(&top, 4, 20, {60});
    TextColumn* group = p.columns[0];
    // The parent is the group column and not the screen, which is what makes its rows depend on
    // the group's.
    auto* sub = new TextColumn(group, 30, 30);
    group->SetRowState(1, GS_VISIBLE);
    group->SetRowState(3, 0);
    p.sheet->SetState(GS_VISIBLE); // ignored below a group column: it is the group's row state
    // A row's effective state also takes in the sheet's: without GS_ACTIVE there, no row of the
    // group is active, whatever its own entry says.
    for (int row = 0; row < 4; ++row) {
        bool groupActive = group->IsRowStateSet(row, GS_ACTIVE);
        EXPECT_FALSE(groupActive) << "the sheet is disabled";
    }
    p.sheet->SetState(GS_ACTIVE);
    std::vector<int> active;
    for (int row = 0; row < 4; ++row)
        active.push_back(sub->IsRowStateSet(row, GS_ACTIVE));
    // Rows 1 and 3 are off through the group's entries alone, as the sub-column's own are still
    // untouched.
    EXPECT_EQ(active, (std::vector<int>{1, 0, 1, 0}));
    sub->SetRowState(2, GS_VISIBLE);
    EXPECT_FALSE(sub->IsRowStateSet(2, GS_ACTIVE)) << "its own entry still counts";
}

TEST_F(SheetTest, DrawsOnlyTheVisibleRowsAndTheirHeaders) {
    SheetParts p = MakeSheet(root, 1000, 20, {60, 60});
    Paint();
    std::vector<int> drawn = p.columns[0]->drawn;
    // 102 pixels of screen show rows 0..5 and the next one.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    p.sheet->ScrollTo(0, 10000);
    // The list grows with each drawing, so it is emptied to leave just the rows of the next one.
    // Scrolled to 10000, the first is 10000 / 20 = 500.
    p.columns[0]->drawn.clear();
    root->Redraw();
    EXPECT_EQ(p.columns[0]->drawn, (std::vector<int>{500, 501, 502, 503, 504, 505, 506}));

    // Row headers scroll with the cells: row 500's header is at the top.
    CRect header;
    p.numbers->GetRowRect(500, header);
    CRect screen;
    p.screen->GetRectInRoot(screen);
    EXPECT_EQ(header.top, screen.top);
    CRect cell;
    p.columns[0]->GetRowRect(500, cell);
    EXPECT_EQ(cell.top, screen.top);

    // Hit testing: the point is in the parent's coordinates.
    EXPECT_EQ(p.numbers->RowAtPoint(10, 22 + 25), 501);
    EXPECT_EQ(p.numbers->RowAtPoint(50, 22 + 25), -1) << "right of the strip";
    // A column's parent is the scrolled screen, so y is already in content coordinates: 10045 / 20
    // = 502. The second column starts at x 60, which is why x 5 misses it.
    EXPECT_EQ(p.columns[1]->RowAtPoint(60 + 5, 10000 + 45), 502);
    EXPECT_EQ(p.columns[1]->RowAtPoint(5, 10000 + 45), -1);
}

TEST(Sheet, ZeroRowHeightShowsAndHitsNoRows) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
    SheetParts p = MakeSheet(&top, 50, 0, {60});
    // The starting values are equal, so the check fails unless the call writes an empty range,
    // first greater than last.
    int first = 7, last = 7;
    p.columns[0]->GetVisibleRows(first, last);
    EXPECT_GT(first, last);
    EXPECT_EQ(p.columns[0]->RowAtPoint(5, 5), -1);
    EXPECT_EQ(p.numbers->RowAtPoint(5, 30), -1);
    // Even the clamped form answers -1, as there is no row to clamp to.
    EXPECT_EQ(p.numbers->RowAtPointClamped(5, 30), -1);
    kq::CRecordingDC dc;
    // Nothing is compared after this call; the test passes if drawing returns.
    p.sheet->DrawTree(&dc); // no division by zero
}
