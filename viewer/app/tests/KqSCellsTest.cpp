// The display-settings cells: the check line's press modes, the channel
// cell's dialog round trip, the copy-flag button's flags and the drawing
// rules of the value, cyclic and framed text cells.
#include "ChannelSelectDialog.h"
#include "GCopyFlagButton.h"
#include "GFrameText.h"
#include "GKqSCheckLine.h"
#include "GKqSColumns.h"
#include "GSChannels.h"
#include "ViewerResource.h"

#include "StandardFixture.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GSheet.h"
#include "platform/GdiRecording.h"
#include "platform/ModalHooks.h"

#include <string>
#include <vector>

namespace {

using namespace gtest_gadget;

// The high byte 0x02 is the PALETTERGB form of a COLORREF. The low three bytes hold the colour as
// blue, green, red, so kHeader has red 0xE8 and blue 0xE1. The tests mask with 0xFFFFFF to compare
// the colour alone.
constexpr COLORREF kHeader = 0x02E1E6E8;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr int kRowHeight = 20;

// A sheet of 6 rows with the check line and one column of each kind.
class KqSCellsTest : public StandardFixture {
protected:
    // The sheet fills the top 200 pixels. The strip of 20 below it is left for the controls that
    // single tests place at y = 202, so a taller sheet would overlap them.
    CSize HostSize() const override { return CSize(520, 220); }
    void SetUp() override {
        StandardFixture::SetUp();
        // The array gets its full capacity before the channel column takes data() and the
        // capacity. Resizing it later could move the items and leave the column's pointer
        // dangling.
        m_items.resize(kChannelItemCapacity);
        for (int i = 0; i < 3; ++i) {
            m_items[static_cast<size_t>(i)].m_present = 1;
            m_items[static_cast<size_t>(i)].m_texts[0].Format("CH%d", i);
        }
        sheet = new CGSheet(root, 2, GS_ACTIVE, 0, 0, 520, 200, 1, 16, 6, kRowHeight);
        screen = new CGSheetScreen(sheet, 3, GS_ACTIVE);
        new CGSColumn(sheet, 4, GS_ACTIVE, 20);
        // The ids matter to the tests: a recorded event starts with its sender's id, so "5/1"
        // comes from this line and "20/1" from the channel column.
        line = new CGKqSCheckLine(sheet, 5, GS_ACTIVE, 1, 60, 1, 14, "No.", 1, "W%02d", kHeader,
                                  kHeader, kWhite, IDB_CHECK_BOX, 13, 13);
        (new CGKqVScrollBar(sheet, 6, 0, 0, 0, 0, 0, kRowHeight))->CreateParts(1);
        channels = new CGSChannels(screen, 20, GS_ACTIVE, 1, 116, 1, 14, "Channel", 0,
                                   kChannelItemCapacity, m_items.data(), nullptr);
        channels->SetItemCount(3);
        ints = new CGKqSIntValues(screen, 21, GS_ACTIVE, 1, 40, 1, 14, "Min.", 0, 99, nullptr,
                                  kHeader, kHeader, kWhite);
        reals = new CGKqSValuesEx(screen, 22, GS_ACTIVE, 1, 80, 1, 14, "Max.", -1e16, 1e16, nullptr,
                                  nullptr, kHeader, kHeader, kWhite);
        const UINT labels[] = {IDS_LABEL_CHANNEL, IDS_LABEL_TAG_NO};
        cyclic = new CGKqSCyclicLabels(screen, 23, GS_ACTIVE, 1, 60, 1, 14, "Form", 2, labels,
                                       0x0200C000, kHeader, kWhite);
        // Only these two report to the fixture, so an empty Fired() says nothing about the other
        // columns. A test that adds its own control has to call ListenTo for it.
        for (CGPrimitive* g : std::vector<CGPrimitive*>{line, channels})
            ListenTo(g);
        sheet->ArrangeTree();
        root->Refresh();
        Paint();
    }
    // The centre of a cell, and of the check line's square and number.
    CPoint Cell(CGSheetArray* column, int row) {
        CRect r;
        column->GetRowRect(row, r);
        return r.CenterPoint();
    }
    // The square takes the left end of the cell, so its centre is half a row height in from the
    // left and the top: 10 pixels each.
    CPoint Square(int row) {
        CRect r;
        line->GetRowRect(row, r);
        return CPoint(r.left + kRowHeight / 2, r.top + kRowHeight / 2);
    }
    // Eight pixels in from the right edge lies well clear of the square, so a press here counts as
    // one on the number.
    CPoint Number(int row) {
        CRect r;
        line->GetRowRect(row, r);
        return CPoint(r.right - 8, r.top + kRowHeight / 2);
    }
    // The start value -1 is neither checked nor unchecked. It comes back when GetRowInt refuses
    // the row and leaves its argument alone, so a bad row cannot pass for an unchecked one.
    int Check(int row) {
        int v = -1;
        line->GetRowInt(row, v);
        return v;
    }
    // This returns a copy for comparing. To empty the record, call FiredEvents().clear(), since
    // clearing the copy would leave the old events in place.
    std::vector<std::string> Fired() { return FiredEvents(); }
    // The text calls a row of a column draws.
    std::vector<kq::DrawCall> TextsOf(CGSheetArray* column, int row) {
        kq::CRecordingDC dc;
        column->DrawRow(&dc, row);
        return dc.CallsOf("TextOut");
    }

    std::vector<CChannelItem> m_items;
    CGSheet* sheet = nullptr;
    CGSheetScreen* screen = nullptr;
    CGKqSCheckLine* line = nullptr;
    CGSChannels* channels = nullptr;
    CGKqSIntValues* ints = nullptr;
    CGKqSValuesEx* reals = nullptr;
    CGKqSCyclicLabels* cyclic = nullptr;
};

TEST_F(KqSCellsTest, CheckLineSquareFlipsOnPressAndReportsOnlyAKeptFlip) {
    // Press and release on the square: flipped at once, reported on release.
    Press(host, Square(1));
    EXPECT_EQ(Check(1), 1) << "press feedback";
    EXPECT_TRUE(Fired().empty());
    Release(host, Square(1));
    EXPECT_EQ(Check(1), 1);
    EXPECT_EQ(Fired(), std::vector<std::string>{"5/1"});
    EXPECT_EQ(sheet->m_selectionAnchor, -1) << "the square selects no row";

    // Press, drag off the row and release: the flag is as it was.
    FiredEvents().clear();
    Press(host, Square(2));
    // The button stays down during the moves, so the flag follows the pointer: 0 off the row, 1
    // back over it, and 0 again before the release.
    Move(host, Square(4), Qt::LeftButton);
    EXPECT_EQ(Check(2), 0);
    Move(host, Square(2), Qt::LeftButton);
    EXPECT_EQ(Check(2), 1) << "back over the row";
    Move(host, Square(4), Qt::LeftButton);
    Release(host, Square(4));
    EXPECT_EQ(Check(2), 0);
    EXPECT_EQ(Check(4), 0);
    EXPECT_TRUE(Fired().empty());
}

TEST_F(KqSCellsTest, CheckLineNumberSelectsTheRowAndFlagsFollowRowChanges) {
    line->SetRowInt(3, 1);
    Press(host, Number(2));
    Release(host, Number(2));
    EXPECT_EQ(sheet->m_selectionAnchor, 2);
    EXPECT_EQ(sheet->m_selectionEnd, 2);
    EXPECT_EQ(Check(2), 0);

    // Flags move with inserted and deleted rows; new rows are unchecked.
    sheet->InsertRows(0, 2);
    EXPECT_EQ(Check(5), 1);
    EXPECT_EQ(Check(0), 0);
    sheet->DeleteRows(0, 3);
    EXPECT_EQ(Check(2), 1);
    sheet->SetRowCount(40);
    EXPECT_EQ(Check(2), 1);
    EXPECT_EQ(Check(39), 0);
    // Row 40 is one past the last of 40 rows. The 7 must survive the call, which shows that a
    // refused read does not write to its output.
    int v = 7;
    EXPECT_EQ(line->GetRowInt(40, v), 3);
    EXPECT_EQ(v, 7);
}

TEST_F(KqSCellsTest, ChannelCellTextsAndTheDialogRoundTrip) {
    struct Case {
        int index;
        const char* text;
    };
    // The item keeps its text "CH2" but is marked as not present, so the empty label expected
    // below shows that the flag decides and not the text.
    m_items[2].m_present = 0;
    // An index outside the array, -1 or 2000, reads "<None>". An index inside it whose item is not
    // present, 2 or 1999, gives an empty text.
    const Case cases[] = {{-1, "<None>"}, {0, "CH0"}, {2, ""}, {1999, ""}, {2000, "<None>"}};
    for (const Case& c : cases) {
        channels->SetRowInt(0, c.index);
        CString text;
        channels->GetRowLabel(0, text);
        EXPECT_STREQ(text, c.text) << c.index;
    }

    // Dragging off before the release opens no dialog.
    channels->SetRowInt(1, 0);
    kq::ScriptedModals script;
    // This answer is prepared only to stay unused: had the dialog opened, Shown() would list it
    // and Unused() would be 0.
    script.Dialog(IDD_SELECT_CHANNEL, {}, IDCANCEL);
    Press(host, Cell(channels, 1));
    Move(host, Cell(channels, 3), Qt::LeftButton);
    Release(host, Cell(channels, 3));
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_EQ(script.Unused(), 1u);
}

TEST_F(KqSCellsTest, ChannelCellReportsOnlyAnotherChoice) {
    channels->SetRowInt(1, 0);
    // Both start values are ones the dialog step should not produce, so the checks below also
    // prove that the handler ran.
    CGPrimitive* targetDuring = root;
    int preselected = -5;
    auto pick = [&](int item) {
        // The item is captured by value because the handler runs after pick has returned, when a
        // reference to its parameter would dangle. The other captures are locals of the test and
        // outlive the script.
        return [&, item](CDialog& d) {
            auto& dlg = static_cast<CSelectChannelDialog&>(d);
            targetDuring = root->GetScrollTarget();
            preselected = dlg.GetResult();
            // The dialog's grid is addressed as column, then row, with four items to a row: item 1
            // is column 1 of row 0, and item 5 would be column 1 of row 1.
            dlg.OnCellClicked(item % 4, item / 4);
        };
    };
    // A scroll target is set first so that the test can see it taken away while the dialog is open
    // and put back afterwards.
    root->ExchangeScrollTarget(sheet);
    kq::ScriptedModals script;
    script.Dialog(IDD_SELECT_CHANNEL, pick(0)).Dialog(IDD_SELECT_CHANNEL, pick(1));
    Press(host, Cell(channels, 1));
    Release(host, Cell(channels, 1));
    EXPECT_TRUE(Fired().empty()) << "the same channel again";
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(targetDuring, nullptr);
    EXPECT_EQ(root->GetScrollTarget(), sheet);

    // The second press uses the second scripted answer, channel 1. It differs from the cell's
    // channel 0, so this time the choice is stored and reported.
    Press(host, Cell(channels, 1));
    Release(host, Cell(channels, 1));
    EXPECT_EQ(Fired(), std::vector<std::string>{"20/1"});
    int index = -1;
    channels->GetRowInt(1, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(channels->GetCurrentRow(), -1);
    EXPECT_EQ(GetPressedPointerFlag(), 0);
}

TEST_F(KqSCellsTest, CopyFlagButtonSetsItsFlags) {
    for (bool withSecond : {true, false}) {
        int first = 0, second = 0;
        // The button covers x 400 to 440 and y 202 to 215, so (420, 208) lies inside and (300,
        // 100) outside. The second flag is optional, and the second turn passes null for it.
        auto* button = new CGCopyFlagButton(root, 40, GS_ACTIVE, 400, 202, 40, 13, &first,
                                            withSecond ? &second : nullptr);
        ListenTo(button);
        FiredEvents().clear();
        root->Refresh();
        Press(host, CPoint(420, 208));
        Release(host, CPoint(420, 208));
        EXPECT_EQ(first, 1) << withSecond;
        EXPECT_EQ(second, withSecond ? 1 : 0);
        EXPECT_EQ(Fired(), std::vector<std::string>{"40/1"});
        // Released off the button: nothing changes.
        Press(host, CPoint(420, 208));
        Move(host, CPoint(300, 100), Qt::LeftButton);
        Release(host, CPoint(300, 100));
        EXPECT_EQ(first, 1);
        int value = -1;
        button->GetIntValue(value);
        EXPECT_EQ(value, 1);
        // The button was given the addresses of this turn's locals, so it has to go before they
        // do. The next turn builds a new one with the same id and place.
        delete button;
    }
}

TEST_F(KqSCellsTest, ValueCellsAreRightAlignedAndColouredByRowState) {
    ints->SetRowInt(0, 42);
    reals->SetRowDouble(0, 1500.0);
    reals->SetRowExponent(0, 1);
    reals->SetRowPrecision(0, 1);
    struct Case {
        bool selected;
        bool active;
        COLORREF colour;
    };
    // The row state goes before the selection: a selected row is red only while active, and an
    // inactive one is grey either way. Red is 0x0000FF here because a COLORREF keeps red in its
    // lowest byte.
    const Case cases[] = {{false, true, 0x02000000},
                          {true, true, 0x020000FF},
                          {true, false, 0x02CACACA},
                          {false, false, 0x02CACACA}};
    for (const Case& c : cases) {
        if (c.selected)
            sheet->SetSelection(0, 0);
        else
            sheet->SetSelection(-1, -1);
        for (CGSheetArray* column : std::vector<CGSheetArray*>{ints, reals}) {
            column->SetRowState(0, c.active ? GS_ACTIVE : GS_VISIBLE);
            const std::vector<kq::DrawCall> texts = TextsOf(column, 0);
            ASSERT_EQ(texts.size(), 1u);
            CRect cell;
            column->GetRowRect(0, cell);
            // With TA_RIGHT the x passed to TextOut is where the text ends, so the digits stop
            // four pixels short of the cell's right edge whatever their number.
            EXPECT_EQ(texts[0].args[0], cell.right - 4);
            EXPECT_EQ(texts[0].textAlign & TA_RIGHT, static_cast<UINT>(TA_RIGHT));
            EXPECT_EQ(texts[0].textColour & 0xFFFFFF, c.colour & 0xFFFFFF)
                << column->GetId() << " selected " << c.selected << " active " << c.active;
        }
    }
    EXPECT_EQ(TextsOf(ints, 0)[0].text, "42");
    // 1500 with one decimal is 1.5E+03 in C's exponent format. The cell drops the plus sign and
    // the leading zero.
    EXPECT_EQ(TextsOf(reals, 0)[0].text, "1.5E3") << "the exponent tidied";
}

TEST_F(KqSCellsTest, CyclicMarkerHasItsFivePoints) {
    kq::CRecordingDC dc;
    cyclic->DrawRow(&dc, 0);
    const std::vector<kq::DrawCall> polygons = dc.CallsOf("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    CRect cell;
    cyclic->GetRowRect(0, cell);
    // For a cell 20 high, L is 8, R is right - 12 and S is right - 8. The points run from the tip
    // at (right - 4, top + 2) down to (right - 12, top + 10), in to right - 8, down to bottom - 2
    // and across to right - 4: the left half of an upward arrow.
    const int h = cell.Height(), L = (h - 4) / 2, R = cell.right - h / 2 - 2, S = R + (h - 4) / 4;
    const std::vector<int> expected = {R + L, cell.top + 2,     R, cell.top + 2 + L,
                                       S,     cell.top + 2 + L, S, cell.bottom - 2,
                                       R + L, cell.bottom - 2};
    EXPECT_EQ(polygons[0].args, expected);
    const std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "Channel");
}

TEST_F(KqSCellsTest, TitleCellsAreFlatDarkenedWhilePressedAndEngravedWhenInactive) {
    // The first fill of a title cell is its face.
    auto face = [](const kq::CRecordingDC& dc) {
        const std::vector<kq::DrawCall> fills = dc.CallsOf("FillSolidRect");
        // The mask applies only to a found fill. CLR_INVALID keeps its high byte, so a title cell
        // that fills nothing cannot match an expected face.
        return fills.empty() ? CLR_INVALID : fills.front().colour & 0xFFFFFF;
    };
    COLORREF light, dark;
    MakeEdgeColours(kHeader, light, dark);
    struct Case {
        CGSheetArray* column;
        int pressed;
        COLORREF face;
    };
    // A pressed value column darkens its face with DarkenColour, while the pressed check line
    // takes the dark edge colour from MakeEdgeColours.
    const Case cases[] = {{ints, 0, kHeader},
                          {ints, 1, DarkenColour(kHeader)},
                          {reals, 1, DarkenColour(kHeader)},
                          {line, 0, kHeader},
                          {line, 1, dark}};
    for (const Case& c : cases) {
        kq::CRecordingDC dc;
        c.column->DrawTitleCell(&dc, 0, 0, 60, 20, c.pressed, c.column->m_font, "T");
        EXPECT_EQ(face(dc), c.face & 0xFFFFFF) << c.column->GetId() << " " << c.pressed;
        const std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].textColour & 0xFFFFFF, 0u);
    }
    // A title button of an inactive column is engraved: two texts, no black.
    ints->SetTitleButton(1);
    ints->SetState(GS_VISIBLE);
    kq::CRecordingDC dc;
    ints->DrawTitleCell(&dc, 0, 0, 60, 20, 0, ints->m_font, "T");
    const std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    for (const kq::DrawCall& t : texts)
        EXPECT_NE(t.textColour & 0xFFFFFF, 0u);
}

TEST_F(KqSCellsTest, FramedTextShowsStarsForAPassword) {
    auto* field = new CGFrameText(root, 50, GS_ACTIVE, 10, 202, 120, 16, 1, 0x02000000, kWhite,
                                  GA_LEFT, 14, "secret", 30, 0x02999999);
    // The same field is drawn in both states. Its text "secret" is not set again, so the password
    // flag changes only what is drawn, one star for each of the six characters.
    for (DWORD state :
         {static_cast<DWORD>(GS_ACTIVE), static_cast<DWORD>(GS_ACTIVE | GS_PASSWORD)}) {
        field->SetState(state);
        kq::CRecordingDC dc;
        field->Draw(&dc);
        const std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, (state & GS_PASSWORD) ? "******" : "secret");
    }
    delete field;
}

} // namespace
