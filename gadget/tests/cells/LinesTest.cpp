// Row-header lines: the time column's texts by display-format word and its
// title, whole-millisecond row times, channel names in a fitted font, and
// mark flags from a mark source at screen and print scale.
#include "CellsFixture.h"

#include "gadget/GCellStrings.h"
#include "gadget/GTimeFormat.h"

#include "platform/Time.h"

using namespace gtest_cells;

namespace {

class LinesTest : public CellsTest {
protected:
    // A time column in place of the numbered row headers.
    template <typename L = CGSDateLine> L* DateLine(int width = 200) {
        // The built-in header column is deleted and its pointer cleared, so a test may call
        // DateLine twice: the second call deletes a null pointer, which does nothing. A line made
        // by an earlier call must be deleted by the test itself.
        delete parts.numbers;
        parts.numbers = nullptr;
        auto* line = new L(sheet, 50, GS_ACTIVE, 0, width, IDS_GS_ABSOLUTE_TIME,
                           IDS_GS_RELATIVE_TIME, IDS_GS_DATA_NUMBER);
        Arrange();
        return line;
    }
    // Draws one row into a recording context and returns the first text drawn. An empty result
    // means that no text was drawn or that the first one was empty.
    static std::string RowText(CGSLine* line, int row) {
        kq::CRecordingDC dc;
        line->DrawRow(&dc, row);
        std::vector<std::string> texts = Texts(dc);
        return texts.empty() ? "" : texts[0];
    }
};

} // namespace

TEST_F(LinesTest, DateLineShowsTheRowTimeByTheDisplayFormat) {
    // The expected hours are local time, so the zone is fixed before the start time is built.
    PinnedZone zone("JST-9");
    auto* line = DateLine();
    sheet->SetRowCount(20);
    // Row 12 at one second per row: 10:20:18 + 12 s + 125 ms gives 10:20:30.125.
    line->SetStartTime(CTime(2004, 6, 1, 10, 20, 18).GetTime(), 1); // + 1/8 s
    line->m_interval = 1.0;
    EXPECT_EQ(RowText(line, 12), "2004/06/01 10:20:30.125[00000012]");
    EXPECT_STREQ(line->m_title.GetString(), "Absolute Time[No.]");

    // Absolute mode (0x10000) with hours and minutes only. Bit 0x80 is clear, so both the row text
    // and the title lose their number part.
    line->SetDisplayFormat(0x1000C);
    EXPECT_EQ(RowText(line, 12), "10:20");
    EXPECT_STREQ(line->m_title.GetString(), "Absolute Time");

    // 90061 = 86400 + 3600 + 60 + 1. In relative mode row 1 shows this span alone; the start time
    // set above is not added.
    line->m_interval = 90061.0; // 1 day 01:01:01 per row
    line->SetDisplayFormat(0x2009E);
    EXPECT_EQ(RowText(line, 1), "1 01:01:01[00000001]");
    EXPECT_STREQ(line->m_title.GetString(), "Relative Time[No.]");

    // Neither a mode bit nor the number bit is set, so the text and the title are both empty.
    line->SetDisplayFormat(0x0007F);
    EXPECT_EQ(RowText(line, 3), "");
    EXPECT_STREQ(line->m_title.GetString(), "");
}

TEST_F(LinesTest, RowTimesAreWholeMilliseconds) {
    PinnedZone zone("UTC");
    auto* line = DateLine();
    sheet->SetRowCount(4000);
    line->SetStartTime(CTime(2004, 6, 1, 10, 20, 30).GetTime(), 0);
    // 0.1 has no exact binary form, so cutting off row x interval could give .099 instead of .100.
    // Going through 4000 rows catches a product that lands just below its millisecond.
    line->m_interval = 0.1;
    line->SetDisplayFormat(0x1007F);
    for (int row = 0; row < 4000; ++row) {
        std::string text = RowText(line, row);
        // Date, space and time with milliseconds take 10 + 1 + 12 characters. The assertion also
        // stops the test before substr could be given a start outside a short text.
        ASSERT_EQ(text.size(), 23u) << row;
        ASSERT_EQ(text.substr(text.size() - 2), "00") << row << ": " << text;
    }
    EXPECT_EQ(RowText(line, 1), "2004/06/01 10:20:30.100");
    // 3999 x 0.1 s = 399.9 s, which is 6 min 39.9 s after 10:20:30.
    EXPECT_EQ(RowText(line, 3999), "2004/06/01 10:27:09.900");

    // The free forms: the time in seconds rounds to the millisecond; the Ex
    // form takes the given milliseconds in absolute mode.
    double start = static_cast<double>(CTime(2004, 6, 1, 10, 20, 30).GetTime());
    CString text;
    CGSDateLine::FormatRowTime(text, 0x1007F, start + 0.1, 0);
    EXPECT_STREQ(text.GetString(), "2004/06/01 10:20:30.100");
    // The given 7 ms replace the fraction .999, and the second stays 30 instead of rounding up to
    // 31.
    CGSDateLine::FormatRowTimeEx(text, 0x100FF, start + 0.999, 7, 5);
    EXPECT_STREQ(text.GetString(), "2004/06/01 10:20:30.007[00000005]");
    // 3661.25 s is 1 h 1 min 1.25 s, with a day count of 0 in front.
    CGSDateLine::FormatRowTime(text, 0x2001F, 3661.25, 0);
    EXPECT_STREQ(text.GetString(), "0 01:01:01.250");

    line->SetIntervalText(100, 3);
    EXPECT_STREQ(line->GetIntervalText().GetString(), "300msec");
}

TEST_F(LinesTest, ChannelNamesShrinkToFitButNotBelowSizeFour) {
    delete parts.numbers;
    auto* line = new CGSChannelLine(sheet, 51, GS_ACTIVE, 0, 40, 1, 14, "Ch");
    Arrange();
    line->SetRowText(0, "CH1");
    line->SetRowText(1, "A name far too long for forty pixels");
    line->SetRowColour(1, 0x020000FF);
    line->SetRowColour(99, 0x02FFFFFF); // ignored
    kq::CRecordingDC dc;                // every byte is h / 2 wide
    auto heightOf = [](CGFont* f) { return std::abs(static_cast<int>(f->m_description.lfHeight)); };
    // Three bytes of 7 pixels take 21, so the full height of 14 stays.
    EXPECT_EQ(heightOf(line->FitRowFont(&dc, "CH1")), 14);
    // At height 14 six bytes need 42 pixels. At 13 a byte is 6 wide in whole pixels, and 36 fit.
    EXPECT_EQ(heightOf(line->FitRowFont(&dc, "ABCDEF")), 13) << "6 x 13 / 2 fits into 38";
    // 36 bytes need 72 pixels even at height 4, but the font shrinks no further.
    EXPECT_EQ(heightOf(line->FitRowFont(&dc, "A name far too long for forty pixels")), 4);

    line->DrawRow(&dc, 1);
    std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::abs(static_cast<int>(texts[0].font.lfHeight)), 4);
    // Other fills may be recorded as well, so one fill in the row's colour is enough.
    bool strip = false;
    for (const kq::DrawCall& call : dc.CallsOf("FillRect"))
        strip |= call.brush.lbColor == 0x020000FFu;
    EXPECT_TRUE(strip) << "the row's colour strip";

    // A channel line selects no rows.
    Press(host, CPoint(20, 22 + 30));
    Release(host, CPoint(20, 22 + 30));
    // The same point selects row 1 in the label line test below, so the click does land on a row.
    EXPECT_EQ(sheet->GetSelectionCount(), 0);
}

TEST_F(LinesTest, MarkFlagsComeFromTheMarkSourceAtScreenAndPrintScale) {
    auto* line = DateLine<CGSMarkDateLine>(200);
    sheet->SetRowCount(5);
    line->m_interval = 0.3;
    TestMarkSource marks;
    // Only row 2 has marks, three of them, listed first to last.
    marks.marks[2] = {0x020000FF, 0x0200FF00, 0x02FF0000};
    CRect cell(0, 100, 200, 120);

    kq::CRecordingDC dc;
    line->DrawMarks(&dc, cell, 1, 2);
    EXPECT_EQ(Count(dc, "Polygon"), 0) << "no mark source";
    line->m_markSource = &marks;
    line->DrawMarks(&dc, cell, 1, 2);
    std::vector<kq::DrawCall> flags = dc.CallsOf("Polygon");
    ASSERT_EQ(flags.size(), 3u);
    // The source is asked once for the row, not once for each mark.
    ASSERT_EQ(marks.calls.size(), 1u);
    EXPECT_EQ(marks.calls[0].index, 2);
    EXPECT_EQ(marks.calls[0].interval, 300) << "whole milliseconds";
    EXPECT_EQ(marks.calls[0].pane, 2);
    // The last mark is drawn first; H = 14: x = 0.25 j H + 0.2 H.
    EXPECT_EQ(flags[0].brush.lbColor, 0x02FF0000u);
    // Drawing backwards leaves the first mark on top where the flags overlap.
    EXPECT_EQ(flags[2].brush.lbColor, 0x020000FFu);
    EXPECT_EQ(flags[0].pen.lopnColor, 0x02000000u);
    EXPECT_EQ(flags[2].args[0], 2);   // (0.2 x 14) truncated
    EXPECT_EQ(flags[2].args[1], 102); // 100 + 0.125 x 20
    EXPECT_EQ(flags[0].args[0], 9);   // (0.7 x 14) truncated
    // Seven points, stored as x and y in turn.
    EXPECT_EQ(flags[2].args.size(), 14u);
    EXPECT_EQ(flags[2].args[6], 2 + 10 - 1) << "the pennant's tip at x + w - s";
    EXPECT_EQ(flags[2].args[13], 102 + 15) << "the pole's foot at y + h";

    dc.Clear();
    // At print scale 4 the flag height H is 4 x 14 = 56. The offset is cut to whole pixels after
    // scaling: 11, not 4 x 2 = 8.
    CRect printed(0, 400, 800, 480);
    line->DrawMarks(&dc, printed, 4, 2);
    flags = dc.CallsOf("Polygon");
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[2].args[0], 11); // (0.2 x 56) truncated
    EXPECT_EQ(flags[2].args[2], 11 + 8) << "a pole 2s wide";
    EXPECT_EQ(flags[0].args[0], 39); // (0.7 x 56) truncated

    dc.Clear();
    line->DrawMarks(&dc, cell, 1, 3);
    EXPECT_EQ(Count(dc, "Polygon"), 0) << "a row without marks";

    // Drawing a row draws its flags over the time text.
    dc.Clear();
    line->DrawRow(&dc, 2);
    // DrawRow reaches the marks without a separate call to DrawMarks.
    EXPECT_EQ(Count(dc, "Polygon"), 3);
}

TEST_F(LinesTest, MarkFlagsNeedTheSheetsPane) {
    auto* plain = new CGSheet(root, 60, GS_ACTIVE, 0, 0, 100, 100, 2, 16, 3, 20);
    new CGSheetScreen(plain, 61, GS_ACTIVE);
    auto* line = new CGSMarkDateLine(plain, 62, GS_ACTIVE, 0, 100, IDS_GS_ABSOLUTE_TIME,
                                     IDS_GS_RELATIVE_TIME, IDS_GS_DATA_NUMBER);
    TestMarkSource marks;
    // Row 0 does have a mark, so the missing flag below cannot come from an empty source. The
    // source is not even asked.
    marks.marks[0] = {0x020000FF};
    line->m_markSource = &marks;
    kq::CRecordingDC dc;
    line->DrawMarks(&dc, CRect(0, 0, 100, 20), 1, 0);
    EXPECT_EQ(Count(dc, "Polygon"), 0);
    EXPECT_TRUE(marks.calls.empty());
}

TEST_F(LinesTest, LabelLineDrawsLabelsAndSelectsRows) {
    delete parts.numbers;
    auto* line = new CGSLabelLine(sheet, 52, GS_ACTIVE, 0, 40, 1, 14, "Name", GA_LEFT);
    Arrange();
    line->SetRowText(1, "one");
    Press(host, CPoint(20, 22 + 30));
    Release(host, CPoint(20, 22 + 30));
    Pump();
    EXPECT_EQ(sheet->m_selectionAnchor, 1);
    kq::CRecordingDC dc;
    line->DrawRow(&dc, 0);
    line->DrawRow(&dc, 1);
    std::vector<kq::DrawCall> texts = dc.CallsOf("TextOut");
    // Row 0 was never given a label, so only row 1 adds a text.
    ASSERT_EQ(texts.size(), 1u) << "an empty label draws no text";
    EXPECT_EQ(texts[0].text, "one");
    // Row 1 is the selected row, so its label takes the pressed header colour.
    EXPECT_EQ(texts[0].textColour, GetSheetColours().pressedHeaderText);
    // One row inserted at 0 moves the label from row 1 to row 2.
    sheet->InsertRows(0, 1);
    CString text;
    line->GetRowText(2, text);
    EXPECT_STREQ(text.GetString(), "one");
}

TEST_F(LinesTest, DateLineFontFollowsTheBuild) {
    auto* english = DateLine();
    EXPECT_EQ(english->m_fontHeight, 14);
    // DateLine deletes only parts.numbers, which is null by now. Without this line the sheet would
    // hold two time columns with the same id.
    delete english;
    // The flavour is switched before the second line is built, and its fields are read without any
    // further setup.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    auto* japanese = DateLine();
    EXPECT_EQ(japanese->m_fontHeight, 12);
    EXPECT_EQ(japanese->m_frameWidth, 1);
    EXPECT_EQ(japanese->m_alignment, GA_RIGHT);
}
