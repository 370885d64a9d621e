// The value meter column: value texts by status and notation, the title
// with its strip, unit and marker triangles or as a half of a group, and
// printing of rows and titles within the printed range.
#include "CellsFixture.h"

#include <utility>

using namespace gtest_cells;

namespace {

constexpr COLORREF kMeterColour = 0x0280FF40;

class MetersTest : public CellsTest {
protected:
    // Builds a 96 pixel wide meter with two decimals. Without a channel the test sets the value
    // itself; the parent, screen or group, decides which title is drawn.
    CGSMeters* Meter(CGCore* parent, const char* unit = "V", CGSampleSource* channel = nullptr) {
        return new CGSMeters(parent, 70, GS_ACTIVE, 0, 96, 1, 14, "Ch 1", unit, 2, kMeterColour,
                             channel);
    }
    // Looks for the colour in FillRect and Rectangle calls alike, so a test does not depend on
    // which of them paints the strip.
    static bool Filled(const kq::CRecordingDC& dc, COLORREF colour) {
        for (const kq::DrawCall& call : dc.Calls())
            if ((call.op == "FillRect" && call.brush.lbColor == colour) ||
                (call.op == "Rectangle" && call.brush.lbColor == colour))
                return true;
        return false;
    }
};

} // namespace

TEST_F(MetersTest, ValueTextFollowsStatusAndNotation) {
    auto* meter = Meter(screen);
    struct Case {
        int exponent;
        double value;
        int status;
        const char* expected;
    } cases[] = {
        {0, 12.5, 0, "12.50"},
        {1, 12.5, 0, "1.25E+01"},
        {1, 1e100, 0, "1.00E+100"},
        {1, 0.00001, 0, "1.00E-05"},
        {1, 0.0, 0, "0.00E+00"},
        {0, 1.0, 3, ""},
        {0, 1.0, 4, ""},
        {0, 1.0, 12, ""},
        {0, 1.0, 6, "+OVER"},
        {0, 1.0, 7, "-OVER"},
        {0, 1.0, 10, "LACK"},
        {0, 1.0, 11, "INVALID"},
    };
    for (const Case& c : cases) {
        // The notation is set first, because the next line passes on the format that it has just
        // changed.
        meter->SetExponentFormat(c.exponent);
        meter->SetValue(meter->m_format, c.value, c.status);
        // The old text shows that statuses 3, 4 and 12 clear the string rather than leave it
        // untouched.
        CString text = "old";
        // A meter holds one value for the whole column, so row 7 here and row 0 below must give
        // the same text.
        meter->GetRowValueText(7, text);
        EXPECT_STREQ(text.GetString(), c.expected) << c.value << " status " << c.status;
        CString alias;
        meter->GetCellText(0, &alias);
        EXPECT_EQ(alias, text);
    }
    // A three-digit exponent keeps every digit; two digits stay two.
    meter->SetExponentFormat(1);
    meter->SetPrecision(3);
    for (auto [value, expected] : {std::pair<double, const char*>{1e100, "1.000E+100"},
                                   {-1e-100, "-1.000E-100"},
                                   {12.5, "1.250E+01"},
                                   {1e-5, "1.000E-05"}}) {
        meter->SetValue(meter->m_format, value, 0);
        CString text;
        meter->GetCellText(0, &text);
        EXPECT_STREQ(text.GetString(), expected) << value;
    }
    meter->SetPrecision(2);
    meter->SetExponentFormat(2); // no notation of that number: the format stays
    // The format has a small e while the texts above show a capital one, so the letter is changed
    // after formatting.
    EXPECT_STREQ(meter->m_format.GetString(), "%.2le");
    // While the notation is 2 a new precision does not rebuild the format, but it is remembered:
    // going back to notation 0 gives %.4lf.
    meter->SetPrecision(4);
    EXPECT_STREQ(meter->m_format.GetString(), "%.2le");
    meter->SetExponentFormat(0);
    EXPECT_STREQ(meter->m_format.GetString(), "%.4lf");
}

TEST_F(MetersTest, TitleShowsNameUnitAndStripOrTheHalfOfAGroup) {
    auto* alone = Meter(screen);
    // The place in the group decides the title: the first meter shows Min. and the second Max., in
    // place of their own name and unit.
    auto* group = new CGSGroup(screen, 71, GS_ACTIVE, 0, 0, 1, 14, "Range", 1);
    auto* low = Meter(group);
    auto* high = Meter(group);
    auto* bare = Meter(screen, "");
    Arrange();

    kq::CRecordingDC dc;
    high->DrawTitle(&dc, 0, 40);
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"Max."}));
    EXPECT_FALSE(Filled(dc, kMeterColour)) << "no colour strip";
    dc.Clear();
    low->DrawTitlePressed(&dc, 0, 40);
    std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Min.");
    EXPECT_EQ(texts[0].textColour, 0x020000FFu);

    dc.Clear();
    alone->DrawTitle(&dc, 0, 46);
    texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Ch 1");
    EXPECT_EQ(texts[1].text, "[V]");
    // The name ends at y = 20 and the unit begins there, so the two lines meet at the middle of
    // the space left above the strip.
    EXPECT_EQ(texts[0].args[1], 20) << "the title's bottom on (0 + 46 - 6) / 2";
    EXPECT_EQ(texts[0].textAlign & TA_BOTTOM, UINT(TA_BOTTOM));
    EXPECT_EQ(texts[1].args[1], 20);
    EXPECT_EQ(texts[1].textAlign & TA_BOTTOM, 0u);
    EXPECT_TRUE(Filled(dc, kMeterColour));
    EXPECT_EQ(Count(dc, "Polygon"), 0);

    dc.Clear();
    bare->DrawTitle(&dc, 0, 46);
    texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args[1], 20) << "the title alone keeps its bottom on the middle line";

    dc.Clear();
    alone->m_marker = 1;
    alone->DrawHeader(&dc, 0, 46, 0);
    std::vector<kq::DrawCall> triangles = dc.CallsOf("Polygon");
    ASSERT_EQ(triangles.size(), 2u);
    CRect cell;
    alone->GetRowRect(0, cell);
    EXPECT_EQ(triangles[0].args,
              (std::vector<int>{cell.left + 3, 17, cell.left + 3, 23, cell.left + 9, 20}));
    EXPECT_EQ(triangles[1].args,
              (std::vector<int>{cell.right - 3, 17, cell.right - 3, 23, cell.right - 9, 20}));
    EXPECT_EQ(triangles[0].brush.lbColor, 0x0200DCFFu);
    EXPECT_EQ(triangles[0].pen.lopnColor, 0x020000C8u);
}

TEST_F(MetersTest, TitleFontShrinksUntilTheTitleFits) {
    auto* meter =
        new CGSMeters(screen, 72, GS_ACTIVE, 0, 30, 1, 14, "Channel", "", 2, kMeterColour, nullptr);
    kq::CRecordingDC dc; // every byte h / 2 wide: 7 x 4 = 28 fits 30
    // At height 10 a byte is 5 wide and seven bytes need 35 pixels, too many for 30. Height 9
    // gives 4 x 7 = 28.
    EXPECT_EQ(std::abs(static_cast<int>(meter->GetFont(&dc)->m_description.lfHeight)), 9);
    meter->SetText("Ch");
    // The same font object comes back, so the smaller font of the earlier title is not kept for a
    // title that fits.
    EXPECT_EQ(meter->GetFont(&dc), meter->GetFont(0));
    // A title that fits at no size ends at height 1.
    meter->SetText("A channel title far wider than the column");
    // Even at height 2, with one pixel for each byte, the 41 bytes are wider than 30. The channel
    // line stops at 4, but this search goes on to 1.
    EXPECT_EQ(std::abs(static_cast<int>(meter->GetFont(&dc)->m_description.lfHeight)), 1);
}

TEST_F(MetersTest, PrintingShowsRowsWithValuesAndSkipsColumnsPastTheRange) {
    TestSamples samples;
    // Statuses for rows 0 to 2. The rows after them print as normal values.
    samples.statuses = {0, 3, 6};
    auto* meter = Meter(screen, "V", &samples);
    Arrange();

    kq::CRecordingDC dc;
    meter->PrintRowCell(&dc, CRect(0, 0, 96, 20), "%.2lf", 1.0, 3);
    EXPECT_TRUE(Texts(dc).empty()) << "a status-3 row shows only its lines";
    EXPECT_EQ(Count(dc, "LineTo"), 2);

    // Print arrangement at scale 1 with a screen as wide as the sheet.
    sheet->ArrangePrintTree(1);
    // The last two arguments are width and height. At a row height of 20, the height of 100 holds
    // five rows.
    screen->SetPrintRect(0, 0, 200, 100);
    meter->SetPrintRect(0, 0, 96, 100);
    sheet->m_printRowHeight = 20;
    dc.Clear();
    meter->DrawPrint(&dc, nullptr);
    // Row 1 has status 3 and leaves no text, row 2 shows its status, and the other rows print row
    // + 0.5.
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{"0.50", "+OVER", "3.50", "4.50"}));
    CString last;
    // Printing puts each row's value into the meter's single value, so asking for row 0 afterwards
    // gives the text of row 4.
    meter->GetRowValueText(0, last);
    EXPECT_STREQ(last.GetString(), "4.50") << "the value last printed stays set";

    // 150 + 96 = 246 lies past the screen's 200. The column is left out whole, lines included, and
    // not cut at the edge.
    meter->SetPrintRect(150, 0, 96, 100); // ends past the printed range
    dc.Clear();
    meter->DrawPrint(&dc, nullptr);
    EXPECT_TRUE(dc.Calls().empty());

    dc.Clear();
    meter->SetPrintRect(0, 0, 96, 100);
    meter->PrintTitle(&dc, 0, 40);
    std::vector<std::string> texts = Texts(dc);
    EXPECT_EQ(texts, (std::vector<std::string>{"Ch 1", "[V]"}));
    EXPECT_TRUE(Filled(dc, kMeterColour));
}
