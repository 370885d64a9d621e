// Value cells: the texts of measured values and statuses, integer and
// real-number input with its clamping, presses that open the editor only
// when released on the row, and per-row arrays that follow row changes.
#include "CellsFixture.h"

#include <cstring>

using namespace gtest_cells;

namespace {
// Adds nothing to CellsTest; it only gives these tests a suite name of their own.
class ValueCellsTest : public CellsTest {};
} // namespace

TEST_F(ValueCellsTest, DigitalsShowValuesInTheRowFormatOrTheStatusText) {
    auto* digits = new CGSDigitals(screen, 20, GS_ACTIVE, 0, 80, 1, 14, "Value");
    sheet->SetRowCount(1);
    // Negative decimals count as none, and -2.5 becomes -2 because printf rounds an exact half to
    // the even digit. The exponent loses its plus sign and leading zeros, unlike in the meter
    // column. Statuses outside the known ones, such as 12 and -1, read as off.
    struct Case {
        int status, decimals, exponent;
        double value;
        const char* expected;
    } cases[] = {
        {0, 2, 0, 3.14159, "3.14"},    {0, -1, 0, 3.14159, "3"},   {0, 3, 1, 1500.0, "1.500E3"},
        {0, 2, 1, 0.00125, "1.25E-3"}, {0, 0, 0, -2.5, "-2"},      {3, 2, 0, 1.0, ""},
        {6, 2, 0, 1.0, "+OVER"},       {11, 2, 0, 1.0, "INVALID"}, {12, 2, 0, 1.0, "- OFF -"},
        {-1, 2, 0, 1.0, "- OFF -"},
    };
    for (const Case& c : cases) {
        digits->SetRowStatus(0, c.status);
        digits->SetRowPrecision(0, c.decimals);
        digits->SetRowExponent(0, c.exponent);
        digits->SetRowDouble(0, c.value);
        // Filled beforehand so that an empty result for status 3 proves that the text was cleared.
        CString text = "old";
        digits->GetRowValueText(0, text);
        EXPECT_STREQ(text.GetString(), c.expected) << c.status << " " << c.value;
    }
}

TEST_F(ValueCellsTest, HugeValuesAndDecimalCountsGiveBoundedTexts) {
    auto* digits = new CGSDigitals(screen, 20, GS_ACTIVE, 0, 80, 1, 14, "Value");
    auto* values =
        new CGSValues(screen, 21, GS_ACTIVE, 0, 80, 1, 14, "V", -1e308, 1e308, nullptr, nullptr);
    sheet->SetRowCount(1);
    digits->SetRowDouble(0, 1e300);
    digits->SetRowPrecision(0, 2);
    CString text;
    digits->GetRowValueText(0, text);
    // 1e300 has 301 digits before the point; the point and two decimals make the other three.
    EXPECT_EQ(text.GetLength(), 301 + 3);
    EXPECT_EQ(text.Left(2), CString("10"));
    // A count this large would ask for a text of about a gigabyte, so the column has to limit it
    // before formatting.
    digits->SetRowPrecision(0, 1 << 30);
    digits->SetRowDouble(0, 1.0);
    digits->GetRowValueText(0, text);
    EXPECT_LE(text.GetLength(), 80) << "the decimals are limited";
    values->SetRowPrecision(0, 1 << 30);
    values->SetRowDouble(0, 1e300);
    values->GetRowValueText(0, text);
    // 301 digits, the point and at most 64 decimals.
    EXPECT_LE(text.GetLength(), 301 + 1 + 64);
}

TEST_F(ValueCellsTest, IntegerInputReadsTenCharactersAndClampsToTheRange) {
    // Three ranges: an ordinary one, the full int range, which shows what was read before
    // clamping, and one whose minimum is larger than its maximum.
    auto* ints = new CGSIntValues(screen, 20, GS_ACTIVE, 0, 60, 1, 14, "N", 0, 100, nullptr);
    auto* wide =
        new CGSIntValues(screen, 21, GS_ACTIVE, 0, 60, 1, 14, "W", INT_MIN, INT_MAX, nullptr);
    auto* upside = new CGSIntValues(screen, 22, GS_ACTIVE, 0, 60, 1, 14, "U", 10, 5, nullptr);
    sheet->SetRowCount(1);
    // Reading stops after ten characters and the clamp follows. In the wide column 99999999999 is
    // read as 9999999999, which is above INT_MAX and becomes INT_MAX instead of wrapping round. A
    // text without a number counts as 0.
    struct Case {
        CGSIntValues* column;
        const char* text;
        int expected;
    } cases[] = {
        {ints, "250", 100},
        {ints, "-7", 0},
        {ints, "42", 42},
        {ints, "12345678901234", 100},
        {wide, "12345678901234", 1234567890}, // the first 10 characters only
        {wide, "99999999999", INT_MAX},       // 9999999999 in 64 bits, then 32
        {wide, "-999999999999", -999999999},  // the sign is one of the 10
        {wide, "no number", 0},
        {upside, "7", 10}, // the minimum wins over a smaller maximum
        {upside, "-3", 10},
        {upside, "99", 10},
    };
    for (const Case& c : cases) {
        c.column->SetRowValueText(0, c.text);
        // No case expects -1, so a value that GetRowInt failed to write would be noticed.
        int value = -1;
        EXPECT_EQ(c.column->GetRowInt(0, value), 0);
        EXPECT_EQ(value, c.expected) << c.text;
    }
    CString text;
    ints->SetRowInt(0, 250); // numbers are not clamped
    ints->GetRowValueText(0, text);
    EXPECT_STREQ(text.GetString(), "250");
}

TEST_F(ValueCellsTest, RealInputTakesTheLeadingNumberAndClampsNaNAndInfinities) {
    auto* values = new CGSValues(screen, 20, GS_ACTIVE, 0, 60, 1, 14, "V", -999999999.0,
                                 999999999.0, nullptr, nullptr);
    auto* narrow =
        new CGSValues(screen, 21, GS_ACTIVE, 0, 60, 1, 14, "N", 5.0, 10.0, nullptr, nullptr);
    sheet->SetRowCount(1);
    // NaN compares false with every number, so a clamp made of comparisons alone would let it
    // through. It becomes 0 first and is clamped afterwards, which gives 0 in the wide range and 5
    // in the range 5 to 10. Infinities, typed or from overflow, end at the nearer limit.
    struct Case {
        CGSValues* column;
        const char* text;
        double expected;
    } cases[] = {
        {values, "no number", 0.0},     {values, "", 0.0},
        {values, "nan", 0.0},           {values, "-NaN(123)", 0.0},
        {values, "1e999", 999999999.0}, {values, "-1e999", -999999999.0},
        {values, "inf", 999999999.0},   {values, "12.5 V", 12.5},
        {narrow, "nan", 5.0},           {narrow, "7.25", 7.25},
        {narrow, "11", 10.0},
    };
    for (const Case& c : cases) {
        c.column->SetRowValueText(0, c.text);
        double value = -1;
        EXPECT_EQ(c.column->GetRowDouble(0, value), 0);
        // A NaN left in the cell would fail here too, as it equals nothing.
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST_F(ValueCellsTest, ValuesFormatEachRowAndTheExColumnClampsByRow) {
    const double initial[] = {1.5, 2.25, 3.0};
    const int decimals[] = {1, 0, 4};
    // Three rows are set before the column is built, to match the three entries of each array
    // passed to it.
    sheet->SetRowCount(3);
    auto* values =
        new CGSValues(screen, 20, GS_ACTIVE, 0, 60, 1, 14, "V", -100.0, 100.0, initial, decimals);
    auto* plain =
        new CGSValues(screen, 21, GS_ACTIVE, 0, 60, 1, 14, "P", 0.0, 1.0, nullptr, nullptr);
    auto* ex =
        new CGSValuesEx(screen, 22, GS_ACTIVE, 0, 60, 1, 14, "X", -1.0, 1.0, nullptr, nullptr);
    // Notation is kept for each row: only row 2 changes to the exponent form, and rows 0 and 1
    // keep the plain one.
    values->SetRowExponent(2, 1);
    std::vector<std::string> texts, formats;
    for (int row = 0; row < 3; ++row) {
        CString text, format;
        values->GetRowValueText(row, text);
        values->GetValueFormat(row, format);
        texts.push_back(text.GetString());
        formats.push_back(format.GetString());
    }
    // 2.25 with no decimals gives 2. In row 2 the format is %.4le, yet the text ends in E0, so the
    // exponent is shortened after formatting.
    EXPECT_EQ(texts, (std::vector<std::string>{"1.5", "2", "3.0000E0"}));
    EXPECT_EQ(formats, (std::vector<std::string>{"%.1lf", "%.0lf", "%.4le"}));
    CString text;
    plain->GetRowValueText(1, text);
    EXPECT_STREQ(text.GetString(), "0.000") << "3 decimals unless given";

    // Only row 1 gets limits of its own. The same text 5 is then cut to 1 in row 0 by the column's
    // range and raised to 10 in row 1.
    ex->SetRowLimits(1, 10.0, 20.0);
    ex->SetRowValueText(0, "5");
    ex->SetRowValueText(1, "5");
    double a = 0, b = 0;
    ex->GetRowDouble(0, a);
    ex->GetRowDouble(1, b);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 10.0);
}

TEST_F(ValueCellsTest, PerRowArraysFollowInsertDeleteAndGrowth) {
    sheet->SetRowCount(3);
    auto* values =
        new CGSValuesEx(screen, 20, GS_ACTIVE, 1, 60, 1, 14, "V", -5.0, 5.0, nullptr, nullptr);
    auto* digits = new CGSDigitals(screen, 21, GS_ACTIVE, 0, 60, 1, 14, "D");
    // Row n holds n + 1, so each number shows where its row has gone. Only row 2 has a status
    // other than 0.
    for (int row = 0; row < 3; ++row) {
        values->SetRowDouble(row, row + 1.0);
        digits->SetRowDouble(row, row + 1.0);
        digits->SetRowStatus(row, row == 2 ? 6 : 0);
    }
    values->SetRowLimits(2, -1.0, 1.0);
    // Two rows go in at 1, so the old row 2, with its value 3, its status and its limits, is now
    // row 4.
    sheet->InsertRows(1, 2); // 1, new, new, 2, 3
    // Reads as many rows as the column itself counts, not the sheet, so a column that missed a row
    // change shows up as a list of the wrong length. The -99 marks a value that was never written.
    auto doubles = [](CGSheetArray* c) {
        std::vector<double> v;
        for (int row = 0; row < c->m_rowCount; ++row) {
            double d = -99;
            c->GetRowDouble(row, d);
            v.push_back(d);
        }
        return v;
    };
    EXPECT_EQ(doubles(values), (std::vector<double>{1, 0, 0, 2, 3}));
    EXPECT_EQ(doubles(digits), (std::vector<double>{1, 0, 0, 2, 3}));
    CString text;
    values->GetRowValueText(1, text);
    // Unlike the rows a column starts with, which have three decimals by default, an inserted row
    // has none.
    EXPECT_STREQ(text.GetString(), "0") << "a new row has no decimals";
    digits->GetRowValueText(4, text);
    EXPECT_STREQ(text.GetString(), "+OVER") << "the status moved with its row";
    values->SetRowValueText(4, "3"); // row 4 keeps row 2's limits -1..1
    values->SetRowValueText(1, "9");
    double d = 0;
    values->GetRowDouble(4, d);
    EXPECT_EQ(d, 1.0) << "the row's own limits moved with it";
    values->GetRowDouble(1, d);
    EXPECT_EQ(d, 5.0) << "a new row takes the column's limits";

    // Three rows from 0 on are removed. What stays is the old 2 and the last row, whose 3 was cut
    // to 1 above.
    sheet->DeleteRows(0, 3); // 2, 3
    EXPECT_EQ(doubles(values), (std::vector<double>{2, 1}));
    // Growing from 2 to 40 rows has to give each array valid entries up to row 39, so the last row
    // is the one tested: its limit, its decimals and its status.
    sheet->SetRowCount(40); // past the capacity: fresh rows
    EXPECT_EQ(values->m_rowCount, 40);
    values->SetRowValueText(39, "100");
    values->GetRowDouble(39, d);
    EXPECT_EQ(d, 5.0);
    digits->SetRowDouble(39, 7.0);
    digits->GetRowValueText(39, text);
    EXPECT_STREQ(text.GetString(), "7");
}

TEST_F(ValueCellsTest, APressOpensTheEditorOnlyWhenReleasedOnItsRow) {
    auto* values =
        new CGSValues(screen, 20, GS_ACTIVE, 1, 80, 1, 14, "V", -10.0, 10.0, nullptr, nullptr);
    ListenTo(values);
    Arrange();
    // Visible but not active: the row is drawn but takes no input.
    values->SetRowState(3, GS_VISIBLE);
    // The points are taken after Arrange, which gives the cells their places.
    CPoint row1 = CellCentre(values, 1), row2 = CellCentre(values, 2);

    // Pressed on row 1, dragged to row 2 and released there: nothing opens.
    Press(host, row1);
    Move(host, row2, Qt::LeftButton);
    Release(host, row2);
    Pump();
    EXPECT_TRUE(FiredEvents().empty());
    // The press has to be dropped even though the release came on another row; otherwise the next
    // press would start from a stale state.
    EXPECT_FALSE(GetPressedPointerFlag());

    // A press on a disabled row holds nothing.
    Press(host, CellCentre(values, 3));
    Release(host, CellCentre(values, 3));
    Pump();
    EXPECT_TRUE(FiredEvents().empty());

    // Pressed and released on row 2: the editor opens over row 2.
    Press(host, row2);
    Release(host, row2);
    Pump();
    // Exactly one event, from the column with id 20. The two earlier tries left nothing in the
    // list.
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"20/12"}));
    EXPECT_EQ(values->GetCurrentRow(), 2);
    EXPECT_TRUE(values->CanFocus());
    EXPECT_NE(values->FocusFirst(), 0);
    // Focus depends on the current row: once that is the disabled row 3, the column refuses it,
    // though its other rows are active.
    values->SetCurrentRow(3);
    EXPECT_FALSE(values->CanFocus());
    EXPECT_EQ(values->FocusLast(), 0);
}

TEST_F(ValueCellsTest, CellsDrawTheirTextsInTheRowColours) {
    auto* digits = new CGSDigitals(screen, 20, GS_ACTIVE, 1, 60, 1, 14, "D");
    auto* ints = new CGSIntValues(screen, 21, GS_ACTIVE, 1, 60, 0, 14, "I", 0, 100, nullptr);
    Arrange();
    digits->SetRowDouble(1, 2.0);
    ints->SetRowInt(1, 7);
    // State 0 hides this one cell; the row stays in place for the other column.
    ints->SetRowState(2, 0);
    // Row 1 is selected, and only its cells show 2 and 7. The loop below can therefore find the
    // selected cells by their text.
    sheet->SetSelection(1, 1);
    kq::CRecordingDC dc;
    digits->Draw(&dc);
    ints->Draw(&dc);
    const GSheetColours& c = GetSheetColours();
    // The digits are drawn first, so the list holds their five texts, followed by four from the
    // integers.
    std::vector<std::string> texts;
    for (const kq::DrawCall& call : dc.CallsOf("TextOut")) {
        texts.push_back(call.text);
        if (call.text == "2" || call.text == "7") {
            EXPECT_EQ(call.textColour, c.selectedText);
        }
    }
    // Hidden row 2 of the integers draws no text; every digit row does.
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "2", "0", "0", "0", "0", "7", "0", "0"}));
    // A frameless integer cell is filled one pixel inside.
    CRect cell;
    ints->GetRowRect(0, cell);
    // The context also holds the fills of other cells, so it is enough that one of them has
    // exactly this inset rectangle.
    bool inset = false;
    for (const kq::DrawCall& call : dc.CallsOf("FillSolidRect"))
        inset |= call.args ==
                 std::vector<int>{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
    EXPECT_TRUE(inset);
}

TEST_F(ValueCellsTest, DigitsPrintTheirRowsOnlyWhenTheColumnEndsWithinThePage) {
    auto* digits = new CGSDigitals(screen, 20, GS_ACTIVE, 0, 60, 1, 14, "D");
    Arrange();
    for (int row = 0; row < 5; ++row)
        digits->SetRowDouble(row, row);
    // The status takes the place of the number, so row 1 prints -OVER instead of 1.
    digits->SetRowStatus(1, 7);
    sheet->ArrangePrintTree(1);
    // A page 100 wide and 100 high: the column of 60 fits, and five rows of 20 fill the height.
    screen->SetPrintRect(0, 0, 100, 100);
    digits->SetPrintRect(0, 0, 60, 100);
    sheet->m_printRowHeight = 20;
    kq::CRecordingDC dc;
    digits->DrawPrint(&dc, nullptr);
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"0", "-OVER", "2", "3", "4"}));
    // Print uses one text colour for all cells, the status text included.
    for (const kq::DrawCall& call : dc.CallsOf("TextOut"))
        EXPECT_EQ(call.textColour, 0x02000000u);
    EXPECT_EQ(Count(dc, "LineTo"), 10) << "bottom and right lines of each cell";

    // 60 + 60 = 120 is past the page width of 100, so not even the cell lines are drawn.
    digits->SetPrintRect(60, 0, 60, 100);
    dc.Clear();
    digits->DrawPrint(&dc, nullptr);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(ValueCellsTest, TypedTextIsClampedWhenTheEditorCommitsIt) {
    auto* ints = new CGSIntValues(screen, 20, GS_ACTIVE, 1, 60, 1, 14, "N", 0, 100, nullptr);
    auto* reals =
        new CGSValues(screen, 21, GS_ACTIVE, 1, 60, 1, 14, "R", -5.0, 5.0, nullptr, nullptr);
    Arrange();
    // Types a text and commits it with Enter. The editor is fetched anew on each call, and a
    // failed assertion leaves only this lambda, not the test. Pump lets the commit and the move to
    // the next row finish before the next text is typed.
    auto type = [&](const char* text) {
        CTextEdit* editor = root->GetTextEditor();
        ASSERT_TRUE(editor && editor->IsEditing());
        Type(*editor, text);
        Key(*editor, Qt::Key_Return, Qt::NoModifier, "\r");
        Pump();
        // Clears the recorded key state, so that Enter does not count as still held down for the
        // next text.
        kq::ResetKeyState();
    };
    Press(host, CellCentre(ints, 1));
    Release(host, CellCentre(ints, 1));
    Pump();
    type("250"); // Enter moves the editor on to row 2
    type("-7");
    int a = -1, b = -1;
    ints->GetRowInt(1, a);
    ints->GetRowInt(2, b);
    // 250 is cut to the maximum in row 1. The -7 went to row 2 without another press, which shows
    // that Enter moved the editor.
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 0);

    Press(host, CellCentre(reals, 0));
    Release(host, CellCentre(reals, 0));
    Pump();
    // NaN is stored as 0 in row 0; the overflowing 1e999 then goes to row 1 and ends at the
    // maximum 5.
    type("nan");
    type("1e999");
    double x = -1, y = -1;
    reals->GetRowDouble(0, x);
    reals->GetRowDouble(1, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 5.0);
    CString shown;
    reals->GetRowValueText(1, shown);
    // The cell shows the clamped number with the default three decimals, not the text that was
    // typed.
    EXPECT_STREQ(shown.GetString(), "5.000");
}
