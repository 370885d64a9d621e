// The EXCEL workbook: read back by xlrd and gnumeric, text in both code
// pages, and the largest sheet (whose compound file needs DIFAT sectors).
#include "SheetTestSupport.h"

#include "platform/Flavour.h"

#include <gtest/gtest.h>

namespace sheetcvt::test {
namespace {

class BiffFormatTest : public testing::Test {
protected:
    TempFolder folder_;
    std::string path_ = folder_.File("sheet.xls");
};

// Every cell as "row col type value format" lines.
const char* kDumpCells = R"(
book = xlrd.open_workbook(path, formatting_info=True)
sheet = book.sheet_by_index(0)
print(book.nsheets, sheet.nrows, sheet.ncols)
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        print(r, c, cell.ctype, ascii(cell.value), fmt)
)";

TEST_F(BiffFormatTest, TinySheetMatchesGoldenFile) {
    WriteTinySheet(path_, SHEETCVT_EXCEL);
    ExpectGolden(path_, "tiny.xls");
}

TEST_F(BiffFormatTest, XlrdReadsValuesAndFormats) {
    WriteTinySheet(path_, SHEETCVT_EXCEL);
    CommandResult r = RunXlrd(path_, kDumpCells);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "1 4 3\n"
                        "0 0 1 'Ch.' General\n"
                        "0 1 1 'Value' General\n"
                        "0 2 1 'Exp' General\n"
                        "1 0 1 'CH00001' General\n"
                        "1 1 2 1.25 0.00\n"
                        "1 2 2 12345.678 0.000E+00\n"
                        "2 0 6 '' General\n"
                        "2 1 2 0.001 0.000\n"
                        "3 1 2 -0.5 0\n");
}

TEST_F(BiffFormatTest, GnumericReadsTheCells) {
    WriteTinySheet(path_, SHEETCVT_EXCEL);
    auto rows = ReadWithSsconvert(path_);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Ch.", "Value", "Exp"}));
    EXPECT_EQ(rows[1][0], "CH00001");
    EXPECT_EQ(std::stod(rows[1][1]), 1.25);
    EXPECT_EQ(std::stod(rows[1][2]), 12345.678);
    EXPECT_EQ(std::stod(rows[2][1]), 0.001);
    EXPECT_EQ(std::stod(rows[3][1]), -0.5);
}

// Numbers keep every bit; digits only choose the display format.
TEST_F(BiffFormatTest, NumbersKeepFullPrecision) {
    int16_t h = FCvtOpen(path_.c_str(), SHEETCVT_EXCEL);
    ASSERT_EQ(FCvtInit(h, 0, 0, 1, 4), 0);
    ASSERT_EQ(FCvtWriteDouble(h, 0, 0, 0.1 + 0.2, 1), 0);
    ASSERT_EQ(FCvtWriteDouble(h, 0, 1, 1.0 / 3.0, 15), 0);
    ASSERT_EQ(FCvtWriteDouble(h, 0, 2, -1e-300, -4), 0); // negative digits count as 0
    ASSERT_EQ(FCvtWriteExp(h, 0, 3, 6.02214076e23, 4), 0);
    ASSERT_EQ(FCvtClose(h), 0);
    CommandResult r = RunXlrd(path_, kDumpCells);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "1 1 4\n"
                        "0 0 2 0.30000000000000004 0.0\n"
                        "0 1 2 0.3333333333333333 0.000000000000000\n"
                        "0 2 2 -1e-300 0\n"
                        "0 3 2 6.02214076e+23 0.000E+00\n");
}

// Text arrives in the program's code page and is stored as Unicode.
TEST_F(BiffFormatTest, TextIsConvertedFromTheCodePage) {
    struct Case {
        kq::BuildFlavour flavour;
        std::string text;
        std::string expected; // Python ascii() of the text read back
    };
    std::string longText(300, 'y');
    const Case cases[] = {
        {kq::BuildFlavour::English, "\x80 caf\xe9", R"('\u20ac caf\xe9')"},
        {kq::BuildFlavour::English, "bad \x81 byte", R"('bad \ufffd byte')"},
        {kq::BuildFlavour::Japanese, "\x93\xfa\x96\x7b \x83\x5c", R"('\u65e5\u672c \u30bd')"},
        // Half a character at the end (a comment cut by a fixed field) is left
        // out; a byte the code page does not define still shows as U+FFFD.
        {kq::BuildFlavour::Japanese, "\x93\xfa\x96", R"('\u65e5')"},
        {kq::BuildFlavour::Japanese, "a\xa0\x93\xfa", R"('a\ufffd\u65e5')"},
        {kq::BuildFlavour::English, longText, "'" + std::string(255, 'y') + "'"},
    };
    std::string paths, expected;
    int index = 0;
    for (const Case& c : cases) {
        std::string path = folder_.File("text" + std::to_string(index++) + ".xls");
        kq::SetBuildFlavour(c.flavour);
        int16_t h = FCvtOpen(path.c_str(), SHEETCVT_EXCEL);
        ASSERT_EQ(FCvtInit(h, 0, 0, 1, 1), 0);
        ASSERT_EQ(FCvtWriteString(h, 0, 0, c.text.c_str()), 0);
        ASSERT_EQ(FCvtClose(h), 0);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        paths += (paths.empty() ? "" : "|") + path;
        expected += c.expected + "\n";
    }
    CommandResult r = RunXlrd(paths, R"(
for p in path.split('|'):
    print(ascii(xlrd.open_workbook(p).sheet_by_index(0).cell_value(0, 0)))
)");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, expected);
}

// 65536 rows x 256 columns: every row holds a number and a long text, which
// makes the workbook large enough for the compound file to list its FAT
// sectors in DIFAT sectors; the last column holds a number every 4096 rows.
TEST_F(BiffFormatTest, LargestSheetRoundTrips) {
    const int32_t rows = SHEETCVT_EXCEL_MAX_ROWS, columns = SHEETCVT_MAX_COLUMNS;
    int16_t h = FCvtOpen(path_.c_str(), SHEETCVT_EXCEL);
    ASSERT_GT(h, 0);
    ASSERT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
    const std::string filler(120, 'z');
    for (int32_t r = rows - 1; r >= 0; --r) { // bottom-up: the writer must sort
        ASSERT_EQ(FCvtWriteString(h, r, 1, (std::to_string(r) + filler).c_str()), 0);
        ASSERT_EQ(FCvtWriteDouble(h, r, 0, r + 0.25, 2), 0);
        if (r % 4096 == 4095) {
            ASSERT_EQ(FCvtWriteExp(h, r, columns - 1, -r, 4), 0);
        }
    }
    ASSERT_EQ(FCvtClose(h), 0);

    std::string bytes = ReadBytes(path_);
    ASSERT_GT(bytes.size(), 512u);
    EXPECT_GT(U32At(bytes, 44), 109u) << "FAT sectors";
    EXPECT_GE(U32At(bytes, 72), 1u) << "DIFAT sectors";

    CommandResult r = RunXlrd(path_, R"(
book = xlrd.open_workbook(path, ragged_rows=True)
sheet = book.sheet_by_index(0)
assert (sheet.nrows, sheet.ncols) == (65536, 256), (sheet.nrows, sheet.ncols)
filler = 'z' * 120
for r in range(sheet.nrows):
    assert sheet.cell_value(r, 0) == r + 0.25, r
    assert sheet.cell_value(r, 1) == str(r) + filler, r
    if r % 4096 == 4095:
        assert sheet.cell_value(r, 255) == -r, r
    else:
        assert sheet.row_len(r) == 2, r
print('ok')
)");
    EXPECT_EQ(r.output, "ok\n");
}

} // namespace
} // namespace sheetcvt::test
