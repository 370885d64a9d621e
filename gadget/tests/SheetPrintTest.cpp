// Printing a sheet: pages across by whole columns, pages down by rows, the
// selection only when the root asks for it, and what each page prints,
// recorded on a printer context.
#include "SheetTestUtil.h"

#include "platform/GdiRecording.h"
#include "platform/Print.h"

#include <algorithm>

using namespace gtest_gadget;

namespace {

// A windowless root whose print area is the page.
struct PrintRoot : CGRoot {
    // The null window means that page geometry has to come from this print rectangle.
    PrintRoot() : CGRoot(nullptr, 0, GS_ACTIVE, nullptr, FALSE) { SetPrintRect(0, 0, 400, 300); }
};

class SheetPrint : public ::testing::Test {
protected:
    void SetUp() override {
        master.CreateManagers();
        SetPrintScale(1);
    }
    // The print scale is set through a free function and outlives the fixture. Some tests set it
    // to 2 or 3, and resetting it here works even when an ASSERT ends a test early.
    void TearDown() override { SetPrintScale(1); }

    // A 400 x 300 sheet: 40-pixel row headers, a 20-pixel title strip, so
    // the cells' page is 360 x 280 (14 rows of 20).
    SheetParts Make(int rows, std::vector<int> widths) {
        SheetParts p = MakeSheet(&root, rows, 20, widths, 0, 0, 400, 300);
        // One-letter titles show which columns reached a page. Column ids start at 11, so A goes
        // with cell texts c11r0, c11r1 and so on, and D with c14.
        const char* titles[] = {"A", "B", "C", "D", "E", "F"};
        for (size_t i = 0; i < p.columns.size(); ++i)
            p.columns[i]->SetText(titles[i % 6]);
        p.sheet->SetPrintRect(0, 0, 400, 300);
        // The page counts come from this arrangement, so a test that changes the selection, the
        // row height or the scale has to arrange again before reading them.
        p.sheet->ArrangePrintTree(1);
        return p;
    }
    // The texts a page printed, in order.
    std::vector<std::string> PrintPage(SheetParts& p, int page) {
        kq::CRecordingDC dc;
        CPrintInfo info;
        // Print pages count from 1 here, while SetPrintPage counts from 0.
        info.m_nCurPage = static_cast<UINT>(page);
        p.sheet->PrintTree(&dc, &info);
        std::vector<std::string> texts;
        for (const kq::DrawCall& c : dc.Calls())
            if (!c.text.empty()) texts.push_back(c.text);
        return texts;
    }
    // Whole texts are compared, so looking for "1" does not match "14".
    static bool Has(const std::vector<std::string>& texts, const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }

    CGRootMaster master{nullptr, 0};
    PrintRoot root;
};

} // namespace

TEST_F(SheetPrint, NarrowColumnsArePagedWithoutSplittingAny) {
    // 5 columns of 100 on pages of 360: three, then two.
    SheetParts p = Make(30, {100, 100, 100, 100, 100});
    CGSheetScreen* screen = p.screen;
    // The row headers take 40 of the 400 pixels on a page. Three columns fill 300 of the remaining
    // 360 and a fourth would need 400, so the second page starts at 300 rather than at 360.
    EXPECT_EQ(screen->GetPrintWidth(), 360);
    EXPECT_EQ(screen->GetColumnPageCount(), 2);
    EXPECT_EQ(screen->GetPageStartX(1), 300);
    EXPECT_EQ(screen->GetPageStartX(2), 0) << "no such page";
    EXPECT_EQ(p.sheet->m_pagesAcross, 2);
    EXPECT_EQ(p.sheet->m_pagesDown, 3) << "600 pixels of rows in steps of 280";
    EXPECT_EQ(p.sheet->GetPageCount(nullptr), 6);
    // This is the width of the whole sheet, row headers included, not that of one page.
    EXPECT_EQ(p.sheet->GetPrintWidth(), 40 + 500);

    std::vector<std::string> first = PrintPage(p, 1);
    // Row numbers are one higher than the row index: "14" stands beside c11r13, the last of the 14
    // rows on this page.
    for (const char* t : {"A", "B", "C", "No.", "1", "14", "c11r0", "c13r13"})
        EXPECT_TRUE(Has(first, t)) << t;
    for (const char* t : {"D", "E", "15", "c14r0", "c11r14"})
        EXPECT_FALSE(Has(first, t)) << t;

    // Page 2 is the second page across: columns D and E, rows 0 to 13.
    std::vector<std::string> second = PrintPage(p, 2);
    for (const char* t : {"D", "E", "No.", "1", "c14r0", "c15r13"})
        EXPECT_TRUE(Has(second, t)) << t;
    for (const char* t : {"A", "C", "c13r0", "c11r0"})
        EXPECT_FALSE(Has(second, t)) << t;

    // Page 3 goes down: rows 14 to 27 with their numbers beside them.
    std::vector<std::string> third = PrintPage(p, 3);
    for (const char* t : {"A", "15", "28", "c11r14", "c13r27"})
        EXPECT_TRUE(Has(third, t)) << t;
    for (const char* t : {"14", "29", "c11r13", "c11r28"})
        EXPECT_FALSE(Has(third, t)) << t;
}

TEST_F(SheetPrint, NumbersPrintBesideTheirRowsOnLaterPages) {
    SheetParts p = Make(30, {100});
    // With one page across, index 1 is the second page down. Row 14 lies at 14 x 20 = 280 in the
    // content; less the page step of 280 and plus the 20-pixel title strip, it prints at 20.
    p.sheet->SetPrintPage(1);
    CRect number, cell;
    p.numbers->GetPrintRowRect(14, number);
    p.columns[0]->GetPrintRowRect(14, cell);
    EXPECT_EQ(number.top, cell.top);
    EXPECT_EQ(number.top, 20) << "the first row under the titles";
}

TEST_F(SheetPrint, ColumnsWiderThanAPageGetAPageEach) {
    SheetParts p = Make(5, {500, 500});
    EXPECT_EQ(p.screen->GetColumnPageCount(), 2);
    // The second page starts at the next column and not at 360, so the part of the first column
    // beyond the page width gets no page of its own.
    EXPECT_EQ(p.screen->GetPageStartX(1), 500);
    std::vector<std::string> second = PrintPage(p, 2);
    EXPECT_TRUE(Has(second, "B"));
    EXPECT_TRUE(Has(second, "c12r0")) << "the wide column is printed (clipped)";
    EXPECT_FALSE(Has(second, "c11r0"));
}

TEST_F(SheetPrint, SelectionOnlyWhenTheRootAsksForIt) {
    SheetParts p = Make(30, {100});
    // The anchor lies below the end, so the range has to be put in order first: rows 4 to 10, 7 x
    // 20 = 140 pixels, fit on one page.
    p.sheet->SetSelection(10, 4);
    root.m_printOption = 1;
    p.sheet->ArrangePrintTree(1);
    EXPECT_EQ(p.sheet->m_pagesDown, 1);
    EXPECT_EQ(p.sheet->m_printOriginY, 4 * 20);
    std::vector<std::string> page = PrintPage(p, 1);
    std::vector<std::string> cells;
    // Titles and row numbers are filtered out, leaving the cells in the order they were printed.
    for (const std::string& t : page)
        if (t.rfind("c11r", 0) == 0) cells.push_back(t);
    EXPECT_EQ(cells, (std::vector<std::string>{"c11r4", "c11r5", "c11r6", "c11r7", "c11r8", "c11r9",
                                               "c11r10"}));
    EXPECT_TRUE(Has(page, "5"));
    EXPECT_TRUE(Has(page, "11"));
    EXPECT_FALSE(Has(page, "12"));

    // Without a selection nothing is printed.
    p.sheet->SetSelection(-1, -1);
    p.sheet->ArrangePrintTree(1);
    EXPECT_EQ(p.sheet->GetPageCount(nullptr), 0);

    root.m_printOption = 0;
    p.sheet->ArrangePrintTree(1);
    EXPECT_EQ(p.sheet->m_pagesDown, 3);
    EXPECT_EQ(p.sheet->m_printOriginY, 0);
}

TEST_F(SheetPrint, ScaleAndZeroRowHeight) {
    SetPrintScale(3);
    SheetParts p = Make(30, {100});
    // Make arranged the sheet at 1; this pass multiplies by 3 the row height of 20, the column
    // width of 100 and the header width of 40.
    p.sheet->ArrangePrintTree(3);
    EXPECT_EQ(p.sheet->m_printRowHeight, 60);
    EXPECT_EQ(p.columns[0]->GetPrintRect().Width(), 300);
    EXPECT_EQ(p.numbers->GetPrintRect().Width(), 120);
    ASSERT_NE(p.columns[0]->m_printFont, nullptr);
    EXPECT_EQ(std::abs(p.columns[0]->m_printFont->GetDescription().lfHeight), 3 * (14 - 2));

    p.sheet->m_rowHeight = 0;
    p.sheet->ArrangePrintTree(1);
    EXPECT_EQ(p.sheet->GetPageCount(nullptr), 0) << "no rows per page, no pages";
    // An empty range is reported as first greater than last. Both start at 0, so outputs left
    // unwritten would fail the check.
    int first = 0, last = 0;
    p.columns[0]->GetVisibleRowsPrint(first, last);
    EXPECT_GT(first, last);
}

TEST_F(SheetPrint, PrintTitleFontsFitThePrintWidth) {
    SetPrintScale(2);
    SheetParts p = Make(3, {40});
    p.sheet->ArrangePrintTree(2);
    kq::CRecordingDC dc;
    // At scale 2 the column is 80 wide, with 72 left for the title, and a byte is half the font
    // height wide. "Frequency" at 24 would need 9 x 12 = 108; at 16 it needs 9 x 8 = 72 and just
    // fits.
    struct Case {
        const char* title;
        int size;
    } cases[] = {
        {"Frequency", 16},               // (80 - 8) / 9 x 2
        {"I", 24},                       // fits: the print font, 2 x (14 - 2)
        {"", 24},                        // fits as well
        {"Temperature and pressure", 8}, // 2, raised to 4 x 2
    };
    for (const Case& c : cases) {
        // One column serves all cases, so the return to 24 after 16 shows that fitting starts from
        // the full print font and not from the last fitted size.
        p.columns[0]->SetText(c.title);
        CGFont* font = p.columns[0]->FitPrintTitleFont(&dc);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(std::abs(font->GetDescription().lfHeight), c.size) << c.title;
    }
}
