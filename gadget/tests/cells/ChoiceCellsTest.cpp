// Label, choice and group cells: cyclic labels that step on a click (and a
// column without labels that stays empty), toggles that undo a press
// dragged off the row, icon faces within the strip, the colour dialog's OK
// and Cancel, check-value pairs and group titles.
#include "CellsFixture.h"

#include "CellsTestIds.h"

#include "platform/ModalHooks.h"

using namespace gtest_cells;

namespace {

// Clicks, drags and draws the choice columns of a five-row sheet and reads the outcome from the
// row values, the recorded events and the recorded drawing calls. A test creates its columns under
// the screen, listens to those whose events matter, and then calls Arrange, because row rectangles
// and hit positions depend on the layout. Mouse input goes to the host window at cell centres, and
// Pump lets pending work finish before results are read. The two read helpers start from "?" and
// -1, so a getter that leaves its output alone can be told from one that writes an empty text or
// 0.
class ChoiceCellsTest : public CellsTest {
protected:
    CGSCyclicLabels* Cyclic(int count) {
        static const UINT ids[] = {IDS_TEST_LABEL_RED, IDS_TEST_LABEL_GREEN, IDS_TEST_LABEL_BLUE};
        return new CGSCyclicLabels(screen, 30, GS_ACTIVE, 1, 80, 1, 14, "Colour", count, ids);
    }
    static std::string Shown(CGSheetArray* c, int row) {
        CString text = "?";
        c->GetRowValueText(row, text);
        return text.GetString();
    }
    static int IntOf(CGSheetArray* c, int row) {
        int value = -1;
        c->GetRowInt(row, value);
        return value;
    }
};

} // namespace

TEST_F(ChoiceCellsTest, CyclicLabelsShowTheIndexModuloTheCountAndStepOnAClick) {
    auto* cyclic = Cyclic(3);
    ListenTo(cyclic);
    Arrange();
    // 7 modulo 3 is 1, the second label.
    cyclic->SetRowInt(1, 7);
    EXPECT_EQ(Shown(cyclic, 1), "Green");
    // A negative index wraps to the end: -1 shows label 2, where the C++ remainder alone would
    // give -1 and fall outside the labels.
    cyclic->SetRowInt(2, -1);
    EXPECT_EQ(Shown(cyclic, 2), "Blue");

    Press(host, CellCentre(cyclic, 1));
    EXPECT_TRUE(GetPressedPointerFlag());
    Release(host, CellCentre(cyclic, 1));
    Pump();
    EXPECT_EQ(Shown(cyclic, 1), "Blue");
    // The step stores the reduced index: from 7, shown as 1, it goes to 2 and not to 8.
    EXPECT_EQ(IntOf(cyclic, 1), 2);
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"30/1"}));

    // Dragged off the row and released: no step.
    Press(host, CellCentre(cyclic, 1));
    Move(host, CellCentre(cyclic, 3), Qt::LeftButton);
    Release(host, CellCentre(cyclic, 3));
    Pump();
    EXPECT_EQ(Shown(cyclic, 1), "Blue");
    EXPECT_EQ(FiredEvents().size(), 1u);

    cyclic->SetRowValueText(1, "Red");
    EXPECT_EQ(IntOf(cyclic, 1), 0);
    cyclic->SetRowValueText(1, "red"); // exact and case-sensitive
    // A text that matches no label leaves the stored index as it was, so both attempts keep the 0
    // set by "Red".
    cyclic->SetRowValueText(1, "Purple");
    EXPECT_EQ(IntOf(cyclic, 1), 0);
}

TEST_F(ChoiceCellsTest, CyclicLabelsWithoutLabelsShowNothingAndIgnoreClicks) {
    // With a count of 0 there is nothing to take the modulo by, so showing, stepping and drawing
    // must each handle this case before dividing.
    auto* cyclic = Cyclic(0);
    ListenTo(cyclic);
    Arrange();
    cyclic->SetRowInt(1, 4);
    EXPECT_EQ(Shown(cyclic, 1), "");
    Press(host, CellCentre(cyclic, 1));
    Release(host, CellCentre(cyclic, 1));
    Pump();
    // The stored number survives even though no label can show it, and the click neither steps it
    // nor fires an event.
    EXPECT_EQ(IntOf(cyclic, 1), 4);
    EXPECT_TRUE(FiredEvents().empty());
    kq::CRecordingDC dc;
    // The pressed look is drawn by its own method, so it is checked apart from the normal drawing.
    cyclic->DrawRowPressed(&dc, 1);
    cyclic->Draw(&dc);
    EXPECT_TRUE(Texts(dc).empty());
}

TEST_F(ChoiceCellsTest, CyclicPressedLookRollsTheShownLabelIntoTheNext) {
    auto* cyclic = Cyclic(3);
    Arrange();
    kq::CRecordingDC dc;
    // Row 0 still holds 0, so the label shown is "Red" and the one rolling in is "Green".
    cyclic->DrawRowPressed(&dc, 0);
    std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Red");
    EXPECT_EQ(texts[1].text, "Green");
    EXPECT_LT(texts[0].args[1], texts[1].args[1]) << "the next label comes in below";
    CRect cell;
    cyclic->GetRowRect(0, cell);
    // The clip is the cell less one pixel on each side, which keeps the two moving labels off the
    // cell's border and the neighbouring rows.
    cell.DeflateRect(1, 1);
    EXPECT_TRUE(texts[0].clipped);
    EXPECT_EQ(CRect(texts[0].clipBox), cell);
}

TEST_F(ChoiceCellsTest, ToggleDraggedOffTheRowKeepsItsValueAndFiresNothing) {
    // One starting value for each of the sheet's five rows; row 1 begins switched on.
    const int initial[] = {0, 1, 0, 0, 0};
    auto* toggles = new CGSToggleButtons(screen, 31, GS_ACTIVE, 1, 40, 1, 14, "On", initial);
    ListenTo(toggles);
    Arrange();
    EXPECT_EQ(IntOf(toggles, 1), 1);

    Press(host, CellCentre(toggles, 2));
    EXPECT_EQ(IntOf(toggles, 2), 1) << "flipped on the press";
    Move(host, CellCentre(toggles, 4), Qt::LeftButton);
    EXPECT_EQ(IntOf(toggles, 2), 0) << "leaving the row undoes it";
    Move(host, CellCentre(toggles, 2), Qt::LeftButton);
    EXPECT_EQ(IntOf(toggles, 2), 1) << "coming back redoes it";
    // The press now ends off the row, so the restored value stands and the release fires no event,
    // although the value changed several times on the way.
    Move(host, CellCentre(toggles, 4), Qt::LeftButton);
    Release(host, CellCentre(toggles, 4));
    Pump();
    EXPECT_EQ(IntOf(toggles, 2), 0);
    EXPECT_TRUE(FiredEvents().empty());

    Press(host, CellCentre(toggles, 1));
    Release(host, CellCentre(toggles, 1));
    Pump();
    // Row 1 started at 1, so a click completed on the row leaves it at 0 and fires once, on the
    // release.
    EXPECT_EQ(IntOf(toggles, 1), 0);
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"31/1"}));

    // A disabled row takes no press.
    toggles->SetRowState(3, GS_VISIBLE);
    Press(host, CellCentre(toggles, 3));
    Release(host, CellCentre(toggles, 3));
    EXPECT_EQ(IntOf(toggles, 3), 0);
}

TEST_F(ChoiceCellsTest, IconFacesStayWithinTheStrip) {
    auto* icons = new CGSTogIconButtons(screen, 32, GS_ACTIVE, 1, 24, 0, 14, "I", 4, 8, 8, 0, 0);
    Arrange();
    // The face is 0 or 1 for the check, where any non-zero value counts as on, plus 2 when the row
    // is not active, and is then held at the last face. Two faces with an inactive, checked row
    // give 1 + 2 = 3, held at 1. No faces give -1. 0x12 keeps its low bits, 2, and so behaves like
    // two faces.
    struct Case {
        int faces, check;
        DWORD state;
        int expected;
    } cases[] = {
        {4, 0, GS_ACTIVE, 0},  {4, 1, GS_ACTIVE, 1},     {4, 0, GS_VISIBLE, 2},
        {4, 1, GS_VISIBLE, 3}, {2, 1, GS_VISIBLE, 1},    {2, 0, GS_VISIBLE, 1},
        {1, 1, GS_VISIBLE, 0}, {4, 5, GS_ACTIVE, 1},     {4, -3, GS_VISIBLE, 3},
        {0, 1, GS_ACTIVE, -1}, {0x12, 1, GS_VISIBLE, 1}, // only the low 4 bits count
    };
    for (const Case& c : cases) {
        icons->m_faceCount = c.faces;
        icons->SetRowInt(0, c.check);
        icons->SetRowState(0, c.state);
        EXPECT_EQ(icons->FaceIndex(0), c.expected)
            << c.faces << " faces, check " << c.check << ", state " << c.state;
    }
}

TEST_F(ChoiceCellsTest, ColourDialogOkStoresThePlainColourAndCancelChangesNothing) {
    // The first two colours carry 0x02 in the high byte. The dialog is opened without that byte,
    // and OK stores the chosen colour without it, while Cancel must leave the stored value whole,
    // high byte included.
    const int colours[] = {0x020000FF, 0x0200FF00, 0, 0, 0};
    auto* column = new CGSColors(screen, 33, GS_ACTIVE, 1, 40, 1, 14, "C", colours);
    ListenTo(column);
    Arrange();
    {
        kq::ScriptedModals script;
        // The answer has to be queued before the release, since the dialog opens and returns while
        // the click is being handled.
        script.Color(RGB(10, 20, 30));
        Press(host, CellCentre(column, 1));
        Release(host, CellCentre(column, 1));
        Pump();
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].color, 0x00FF00u) << "opened on the row's colour";
    }
    EXPECT_EQ(IntOf(column, 1), RGB(10, 20, 30));
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"33/1"}));
    // The pixel is read from the back buffer, so the row must have been redrawn in the new colour
    // and not merely updated in the data.
    EXPECT_EQ(BackPixel(CellCentre(column, 1).x, CellCentre(column, 1).y), RGB(10, 20, 30));

    FiredEvents().clear();
    {
        kq::ScriptedModals script;
        script.CancelColor();
        Press(host, CellCentre(column, 0));
        Release(host, CellCentre(column, 0));
        Pump();
        // No answer left over means the dialog did open and took the Cancel; without this check, a
        // click that did nothing would pass as well.
        EXPECT_EQ(script.Unused(), 0u);
    }
    EXPECT_EQ(IntOf(column, 0), 0x020000FF);
    EXPECT_TRUE(FiredEvents().empty());

    {
        kq::ScriptedModals script; // dragged off: no dialog
        // An answer is queued even though no dialog is expected, so that one opening by mistake
        // would show up in the script and change the row.
        script.Color(RGB(1, 2, 3));
        Press(host, CellCentre(column, 0));
        Move(host, CellCentre(column, 2), Qt::LeftButton);
        Release(host, CellCentre(column, 2));
        Pump();
        EXPECT_TRUE(script.Shown().empty());
    }
    EXPECT_EQ(IntOf(column, 0), 0x020000FF);
}

TEST_F(ChoiceCellsTest, ClickOnTheValuePartOfACheckPairTurnsItsCheckOn) {
    auto* pair =
        new CGSCheckIconValues(screen, 34, GS_ACTIVE, 1, 100, 1, 14, "Limit", 2, 8, 8, 0, 0);
    pair->CreateParts();
    // The second call must add nothing: the parts are made once, and the count below stays at two.
    pair->CreateParts();
    Arrange();
    ASSERT_EQ(pair->GetChildCount(), 2);
    auto* check = static_cast<CGSheetArray*>(pair->GetChild(0));
    auto* values = static_cast<CGSheetArray*>(pair->GetChild(1));
    EXPECT_TRUE(check->IsKindOf(GRECORD(CGSTogIconButtons)));
    EXPECT_TRUE(values->IsKindOf(GRECORD(CGSValues)));
    EXPECT_EQ(check->GetWidth(), 20);
    // The check part takes 20 pixels and the values get the rest of the pair's width, 100 - 20 =
    // 80.
    EXPECT_EQ(values->GetWidth(), 80);
    EXPECT_EQ(values->m_rowCount, 5);
    ListenTo(values);

    // The pair splits its data between its parts: a double goes to the value column, while the int
    // of a row is its check, so storing 1.5 leaves the check off.
    pair->SetRowDouble(2, 1.5);
    double d = 0;
    EXPECT_EQ(values->GetRowDouble(2, d), 0);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(IntOf(pair, 2), 0);

    Press(host, CellCentre(values, 2));
    Release(host, CellCentre(values, 2));
    Pump();
    EXPECT_EQ(IntOf(pair, 2), 1);
    // The event names id 0, that of the part listened to, and not the pair's 34.
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"0/12"})) << "and the editor opens";

    // A press on the check part flips it as a toggle.
    Press(host, CellCentre(check, 3));
    Release(host, CellCentre(check, 3));
    EXPECT_EQ(IntOf(pair, 3), 1);
    // Unlike a click on the value, which turned the check on, a second click here turns it off
    // again.
    Press(host, CellCentre(check, 3));
    Release(host, CellCentre(check, 3));
    EXPECT_EQ(IntOf(pair, 3), 0);
}

TEST_F(ChoiceCellsTest, GroupTitlesTakeTheirLinesBySubTitleFlag) {
    auto* plain = new CGSGroup(screen, 35, GS_ACTIVE, 0, 0, 1, 14, "Plain", 0);
    new CGSLabels(plain, 36, GS_ACTIVE, 0, 40, 1, 14, "A");
    new CGSLabels(plain, 37, GS_ACTIVE, 0, 30, 1, 14, "B");
    auto* titled = new CGSGroup(screen, 38, GS_ACTIVE, 0, 0, 1, 14, "Titled", 1);
    new CGSLabels(titled, 39, GS_ACTIVE, 0, 40, 1, 14, "C");
    Arrange();
    // The group was created with width 0 and takes its width from its sub-columns, 40 + 30 = 70.
    EXPECT_EQ(plain->GetWidth(), 70) << "sub-columns side by side";
    EXPECT_EQ(plain->GetChild(1)->IsKindOf(GRECORD(CGSLabels)), TRUE);
    // The second sub-column begins where the first ends, at 40, and is as high as the five rows of
    // 20 pixels.
    EXPECT_EQ(static_cast<CGPrimitive*>(plain->GetChild(1))->GetRect(), CRect(40, 0, 70, 100));
    EXPECT_EQ(plain->GetTitleLineCount(), 1);
    // With the sub-title flag set, the group needs one line for its own title and another for
    // those of its sub-columns.
    EXPECT_EQ(titled->GetTitleLineCount(), 2);

    kq::CRecordingDC dc;
    plain->DrawTitle(&dc, 0, 40);
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"Plain"}));
    std::vector<kq::DrawCall> fills = dc.CallsOf("FillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].args[1], 0);
    EXPECT_EQ(fills[0].args[3], 40) << "its own title over the full height";

    dc.Clear();
    titled->DrawTitle(&dc, 0, 40);
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"Titled", "C"}));

    // Rows reach the sub-columns.
    sheet->InsertRows(-1, 2);
    EXPECT_EQ(static_cast<CGSheetArray*>(plain->GetChild(0))->m_rowCount, 7);
    // Row 6 is the last of the seven rows, so after row 0 is deleted its text must be found at row
    // 5.
    static_cast<CGSheetArray*>(plain->GetChild(0))->SetRowText(6, "last");
    sheet->DeleteRows(0, 1);
    CString text;
    static_cast<CGSheetArray*>(plain->GetChild(0))->GetRowText(5, text);
    EXPECT_STREQ(text.GetString(), "last");
}

TEST_F(ChoiceCellsTest, LabelsAndCaptionButtonsDrawTheirTexts) {
    auto* labels = new CGSLabels(screen, 40, GS_ACTIVE, 0, 60, 1, 14, "L");
    const int checks[] = {1, 0, 0, 0, 0};
    // The two columns differ in the argument after the caption: 0 gives the button look and 1 the
    // check box, with the same colours and checks.
    auto* buttons = new CGSTogLabelButtons(screen, 41, GS_ACTIVE, 1, 60, 1, 14, "B", 0, 0x02112233,
                                           0x02445566, checks);
    auto* boxes = new CGSTogLabelButtons(screen, 42, GS_ACTIVE, 1, 60, 1, 14, "X", 1, 0x02112233,
                                         0x02445566, checks);
    Arrange();
    labels->SetRowText(0, "zero");
    labels->SetAlignment(GA_RIGHT);
    CString untouched = "same";
    // Row 9 lies past the five rows, and the getter then leaves the caller's string as it was.
    labels->GetRowText(9, untouched);
    EXPECT_STREQ(untouched.GetString(), "same");
    buttons->SetRowText(0, "On");
    buttons->SetRowText(1, "Off");
    boxes->SetRowText(0, "Box");
    boxes->SetRowState(0, GS_VISIBLE);

    kq::CRecordingDC dc;
    // The checks below go by position, so this drawing order decides which recorded text belongs
    // to which row.
    labels->DrawRow(&dc, 0);
    buttons->DrawRow(&dc, 0);
    buttons->DrawRow(&dc, 1);
    boxes->DrawRow(&dc, 0);
    std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "zero");
    EXPECT_EQ(texts[0].textAlign & TA_RIGHT, UINT(TA_RIGHT));
    // A caption that is on is drawn in this fixed colour and not in either of the colours passed
    // to the column.
    EXPECT_EQ(texts[1].textColour, 0x020000FFu) << "a caption that is on";
    EXPECT_EQ(texts[2].textColour, 0x02112233u) << "off: the column's text colour";
    EXPECT_EQ(texts[3].textColour, GetSheetColours().disabledText) << "a disabled check box";
    bool buttonFace = false;
    for (const kq::DrawCall& call : dc.CallsOf("FillRect"))
        buttonFace |= call.brush.lbColor == 0x02445566u;
    EXPECT_TRUE(buttonFace) << "the button look fills in its own colour";
}

TEST_F(ChoiceCellsTest, GroupPrintsItsSubColumnsSideBySideAtPrintScale) {
    auto* group = new CGSGroup(screen, 43, GS_ACTIVE, 0, 0, 1, 14, "G", 1);
    auto* a = new CGSLabels(group, 44, GS_ACTIVE, 0, 40, 1, 14, "A");
    auto* b = new CGSLabels(group, 45, GS_ACTIVE, 0, 30, 1, 14, "B");
    Arrange();
    // At scale 3 the widths become 40 * 3 = 120 and 30 * 3 = 90, so B runs from 120 to 210. The
    // height is five rows of 20 * 3 = 60, or 300; the title lines are not part of it.
    group->ArrangePrintChildren(3);
    EXPECT_EQ(a->GetPrintRect(), CRect(0, 0, 120, 300));
    EXPECT_EQ(b->GetPrintRect(), CRect(120, 0, 210, 300));
    EXPECT_EQ(group->GetPrintRect().Width(), 210);
    EXPECT_EQ(group->GetPrintRect().Height(), 300);
}
