// The icon column of a sheet: the strip index each row shows and the press
// and release that select a row, with real mouse input.
#include "CalFixture.h"
#include "CalGadgetsTestIds.h"
#include "SheetTestUtil.h"

#include "calgadget/GSValIconButtons.h"

#include <string>
#include <vector>

using namespace caltest;

namespace {

// The strip's cell i is blue 0x10 x (i + 1).
COLORREF StripColour(int index) {
    // COLORREF keeps blue in bits 16 to 23, so index 4 gives 0x50 << 16 = 0x500000. One pixel is
    // then enough to tell which strip cell a row shows.
    return static_cast<COLORREF>(0x10 * (index + 1)) << 16;
}

class ValIconButtonsTest : public CalFixture {
protected:
    // The first paint runs before the event list is cleared and the column is listened to, so the
    // lists compared in the tests hold what the test's own input raised.
    void SetUp() override {
        CalFixture::SetUp();
        parts = gtest_gadget::MakeSheet(root, 8, 20, {}, 0, 0, 220, 200);
        column = new CGSValIconButtons(parts.screen, 60, GS_ACTIVE, 1, 40, 1, 14, 0, 40, 10, 10,
                                       IDB_TEST_STRIP, 0);
        parts.sheet->SetRowCount(8);
        parts.sheet->ArrangeTree();
        Paint();
        FiredEvents().clear();
        ListenTo(column);
    }
    CPoint CentreOf(int row) {
        CRect r;
        column->GetRowRect(row, r);
        return r.CenterPoint();
    }
    COLORREF CentrePixel(int row) {
        CPoint c = CentreOf(row);
        return BackPixel(c.x, c.y);
    }
    // Samples the row's left edge, 5 pixels below its top, where the pressed frame is drawn. As a
    // COLORREF, red is 0x0000FF.
    COLORREF EdgePixel(int row) {
        CRect r;
        column->GetRowRect(row, r);
        return BackPixel(r.left, r.top + 5);
    }

    gtest_gadget::SheetParts parts;
    CGSValIconButtons* column = nullptr;
};

} // namespace

TEST_F(ValIconButtonsTest, RowsShowTheIconOfTheirValueStateAndSelection) {
    // The expected indexes fit value + 2 for a row that is visible but not active, and value + 4
    // for a selected active one: value 1 gives 1, 3 and 5.
    struct Case {
        int value;
        DWORD rowState;
        bool selected;
        int index; // -1: no icon
    } cases[] = {
        {0, GS_ACTIVE, false, 0},  {1, GS_ACTIVE, false, 1},  {1, GS_VISIBLE, false, 3},
        {1, GS_ACTIVE, true, 5},   {0, GS_VISIBLE, false, 2}, {7, GS_ACTIVE, false, 7},
        {8, GS_ACTIVE, false, -1}, // past the strip's end: nothing drawn from beyond it
        {1, 0, false, -1},         // hidden row
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        column->SetRowInt(row, c.value);
        column->SetRowState(row, c.rowState);
        if (c.selected) column->SetSelectedRow(row);
        ++row;
    }
    root->Redraw();
    row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        // The mask drops the high byte of the sheet colour, which a pixel read back does not
        // carry.
        if (c.index >= 0)
            EXPECT_EQ(CentrePixel(row), StripColour(c.index));
        else
            EXPECT_EQ(CentrePixel(row), GetSheetColours().cellBackground & 0xFFFFFF);
        ++row;
    }
    // Row 4 holds value 0 and is merely visible, so it stays at 0 + 2 = 2 and does not become 6.
    column->SetSelectedRow(4); // disabled: the selection adds nothing
    EXPECT_EQ(column->IconIndex(4), 2);
}

TEST_F(ValIconButtonsTest, ARealPressAndReleaseOnOneRowSelectsIt) {
    CPoint row2 = CentreOf(2);
    Press(host, row2);
    Pump();
    EXPECT_EQ(EdgePixel(2), 0x0000FFu) << "pressed: red frame";
    Release(host, row2);
    Pump();
    EXPECT_EQ(column->m_selectedRow, 2);
    // The 60 is the id given to the column in SetUp.
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"60/2"});
    EXPECT_EQ(CentrePixel(2), StripColour(4)) << "value 0, selected";
    EXPECT_NE(EdgePixel(2), 0x0000FFu);
}

TEST_F(ValIconButtonsTest, ReleasingOnAnotherRowSelectsNothing) {
    Press(host, CentreOf(4));
    // The left button stays down during the move, so row 5 sees a drag that began on row 4, not a
    // fresh press.
    Move(host, CentreOf(5), Qt::LeftButton);
    Pump();
    EXPECT_NE(EdgePixel(4), 0x0000FFu) << "normal again once the pointer left";
    Release(host, CentreOf(5));
    Pump();
    EXPECT_EQ(column->m_selectedRow, -1);
    EXPECT_TRUE(FiredEvents().empty());
}

TEST_F(ValIconButtonsTest, ADisabledRowNeverShowsPressed) {
    // GS_VISIBLE without GS_ACTIVE leaves the row drawn but refuses the press.
    column->SetRowState(3, GS_VISIBLE);
    Press(host, CentreOf(3));
    Pump();
    EXPECT_NE(EdgePixel(3), 0x0000FFu);
    Release(host, CentreOf(3));
    Pump();
    EXPECT_EQ(column->m_selectedRow, -1);
    EXPECT_TRUE(FiredEvents().empty());
}
