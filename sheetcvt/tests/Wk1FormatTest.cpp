// The LOTUS worksheet: records, cell formats and labels, read back by
// gnumeric.
#include "SheetTestSupport.h"

#include "platform/Flavour.h"

#include <gtest/gtest.h>

namespace sheetcvt::test {
namespace {

struct Wk1Record {
    uint32_t type;
    std::string body;
};

// Each record is a 16-bit type, a 16-bit body length and the body, and the next one follows at
// once. The bytes 01 00 00 00 are type 1 with an empty body and move at on by 4. A body that runs
// past the end of b is clipped, and fewer than four bytes left over are ignored.
std::vector<Wk1Record> ParseRecords(const std::string& b) {
    std::vector<Wk1Record> records;
    for (size_t at = 0; at + 4 <= b.size();) {
        uint32_t length = U16At(b, at + 2);
        records.push_back({U16At(b, at), b.substr(at + 4, length)});
        at += 4 + length;
    }
    return records;
}

class Wk1FormatTest : public testing::Test {
protected:
    // Must stay declared before path_, whose initialiser calls folder_.File.
    TempFolder folder_;
    std::string path_ = folder_.File("sheet.wk1");
};

TEST_F(Wk1FormatTest, TinySheetMatchesGoldenFile) {
    WriteTinySheet(path_, SHEETCVT_LOTUS);
    ExpectGolden(path_, "tiny.wk1");
}

// BOF 0x0406, RANGE of the written cells, cells in row order with their
// format bytes, EOF.
TEST_F(Wk1FormatTest, RecordsAndCellFormats) {
    WriteTinySheet(path_, SHEETCVT_LOTUS);
    std::vector<Wk1Record> r = ParseRecords(ReadBytes(path_));
    // BOF, RANGE, the nine cells of the tiny sheet and EOF.
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[0].type, 0x0000u);
    EXPECT_EQ(U16At(r[0].body, 0), 0x0406u);
    EXPECT_EQ(r[1].type, 0x0006u);
    EXPECT_EQ(r[1].body, std::string("\0\0\0\0\2\0\3\0", 8)); // columns 0-2, rows 0-3
    EXPECT_EQ(r.back().type, 0x0001u);
    EXPECT_TRUE(r.back().body.empty());
    // Row-major order whatever order the cells came in.
    std::vector<std::pair<uint32_t, uint32_t>> cells;
    // A cell body is a format byte, the column in bytes 1-2 and the row in bytes 3-4. Pairs of row
    // and column sort in row-major order; the loop bounds leave out BOF, RANGE and EOF.
    for (size_t i = 2; i + 1 < r.size(); ++i)
        cells.emplace_back(U16At(r[i].body, 3), U16At(r[i].body, 1));
    EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end()));
    struct Expected {
        size_t index;
        uint32_t type;
        uint8_t format;
    };
    // Records 2 to 10 are the cells in row order, so 6 is the 1.25 of row 1, column 1: 0x82 is
    // 0x80 plus its 2 decimals. The exponent number in 7 was written with 4 digits, which means 3
    // decimals and so 0x93. The empty text in 8 has type 0x0C, not the 0x0F of a label with text.
    for (Expected e :
         {Expected{2, 0x0F, 0xFF}, Expected{6, 0x0E, 0x82}, Expected{7, 0x0E, 0x93},
          Expected{8, 0x0C, 0xFF}, Expected{9, 0x0E, 0x83}, Expected{10, 0x0E, 0x80}}) {
        EXPECT_EQ(r[e.index].type, e.type) << e.index;
        EXPECT_EQ(static_cast<uint8_t>(r[e.index].body[0]), e.format) << e.index;
    }
    // After the five bytes of format, column and row, a label has an apostrophe, its text and a
    // closing NUL.
    EXPECT_EQ(r[2].body.substr(5), std::string("'Ch.\0", 5));
}

TEST_F(Wk1FormatTest, GnumericReadsTheCells) {
    WriteTinySheet(path_, SHEETCVT_LOTUS);
    auto rows = ReadWithSsconvert(path_);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Ch.", "Value", "Exp"}));
    EXPECT_EQ(rows[1][0], "CH00001");
    EXPECT_EQ(std::stod(rows[1][1]), 1.25);
    EXPECT_EQ(std::stod(rows[1][2]), 12345.678);
    EXPECT_EQ(rows[2][0], "");
    EXPECT_EQ(std::stod(rows[2][1]), 0.001);
    EXPECT_EQ(std::stod(rows[3][1]), -0.5);
}

// Labels hold at most 239 bytes; a cut never splits a double-byte character.
TEST_F(Wk1FormatTest, LongLabelsAreCutToWholeCharacters) {
    std::string english(300, 'x');
    std::string japanese = "ab";
    for (int i = 0; i < 150; ++i)
        japanese += "\x93\xfa"; // 2 + 300 bytes
    for (auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        kq::SetBuildFlavour(flavour);
        int16_t h = FCvtOpen(path_.c_str(), SHEETCVT_LOTUS_J);
        ASSERT_GT(h, 0);
        ASSERT_EQ(FCvtInit(h, 0, 0, 1, 1), 0);
        ASSERT_EQ(FCvtWriteString(h, 0, 0,
                                  flavour == kq::BuildFlavour::English ? english.c_str()
                                                                       : japanese.c_str()),
                  0);
        ASSERT_EQ(FCvtClose(h), 0);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        std::vector<Wk1Record> r = ParseRecords(ReadBytes(path_));
        ASSERT_EQ(r.size(), 4u);
        // Drops the five leading bytes and the apostrophe in front and the NUL behind: for the
        // English label, 246 - 7 leaves 239 bytes.
        std::string label = r[2].body.substr(6, r[2].body.size() - 7);
        if (flavour == kq::BuildFlavour::English) {
            EXPECT_EQ(label, english.substr(0, 239));
        } else {
            EXPECT_EQ(label, japanese.substr(0, 238)); // "ab" and 118 whole characters
        }
    }
}

// The largest sheet: edges written, read back by gnumeric.
TEST_F(Wk1FormatTest, LargestSheetRoundTrips) {
    const int32_t rows = SHEETCVT_LOTUS_MAX_ROWS, columns = SHEETCVT_MAX_COLUMNS;
    int16_t h = FCvtOpen(path_.c_str(), SHEETCVT_LOTUS);
    ASSERT_GT(h, 0);
    ASSERT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
    // Gives 2003.5 for row 2, column 3. Halves at this size are exact in a double, so the values
    // read back can be compared for equality.
    auto value = [](int32_t r, int32_t c) { return r * 1000.0 + c + 0.5; };
    // The last row first, then the columns top-down: out of order on purpose.
    for (int32_t c = 1; c < columns - 1; ++c)
        ASSERT_EQ(FCvtWriteDouble(h, rows - 1, c, value(rows - 1, c), 1), 0);
    for (int32_t r = 0; r < rows; ++r) {
        ASSERT_EQ(FCvtWriteString(h, r, 0, ("r" + std::to_string(r)).c_str()), 0);
        ASSERT_EQ(FCvtWriteDouble(h, r, columns - 1, value(r, columns - 1), 1), 0);
    }
    // The index rows is one past the last row. The mask keeps the low 16 bits of the result, where
    // the error code stands.
    EXPECT_EQ(FCvtWriteDouble(h, rows, 0, 1.0, 0) & 0xFFFF, SHEETCVT_E_RANGE);
    FCvtClose(h);
    EXPECT_FALSE(std::filesystem::exists(path_)) << "failed file is removed";

    // The rejected write spoiled the first sheet, so the same cells are written again without it
    // for the read-back.
    h = FCvtOpen(path_.c_str(), SHEETCVT_LOTUS);
    ASSERT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
    for (int32_t c = 1; c < columns - 1; ++c)
        ASSERT_EQ(FCvtWriteDouble(h, rows - 1, c, value(rows - 1, c), 1), 0);
    for (int32_t r = 0; r < rows; ++r) {
        ASSERT_EQ(FCvtWriteString(h, r, 0, ("r" + std::to_string(r)).c_str()), 0);
        ASSERT_EQ(FCvtWriteDouble(h, r, columns - 1, value(r, columns - 1), 1), 0);
    }
    ASSERT_EQ(FCvtClose(h), 0);

    auto cells = ReadWithSsconvert(path_);
    ASSERT_EQ(cells.size(), static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        const auto& row = cells[static_cast<size_t>(r)];
        ASSERT_EQ(row.size(), static_cast<size_t>(columns)) << r;
        ASSERT_EQ(row[0], "r" + std::to_string(r));
        ASSERT_EQ(std::stod(row[columns - 1]), value(r, columns - 1)) << r;
        // Only the last row had its inner columns filled; in the others, column 1 stands for the
        // blank cells between the edges.
        if (r == rows - 1) {
            for (int32_t c = 1; c < columns - 1; ++c)
                ASSERT_EQ(std::stod(row[c]), value(r, c)) << c;
        } else {
            ASSERT_EQ(row[1], "") << r;
        }
    }
}

} // namespace
} // namespace sheetcvt::test
