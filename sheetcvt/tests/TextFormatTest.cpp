// The text type: bytes of the file, number texts, and rows that arrive out
// of order.
#include "SheetTestSupport.h"

#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sys/stat.h>

namespace sheetcvt::test {
namespace {

class TextFormatTest : public testing::Test {
protected:
    int16_t Open(int32_t rows, int32_t columns) {
        int16_t h = FCvtOpen(path_.c_str(), SHEETCVT_TEXT);
        EXPECT_GT(h, 0);
        EXPECT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
        return h;
    }
    std::string CloseAndRead(int16_t h) {
        EXPECT_EQ(FCvtClose(h), 0);
        return ReadBytes(path_);
    }
    TempFolder folder_;
    std::string path_ = folder_.File("sheet.txt");
};

TEST_F(TextFormatTest, WritesTabsCrLfAndQuotesOnlyWhenNeeded) {
    int16_t h = Open(5, 4);
    EXPECT_EQ(FCvtWriteString(h, 0, 0, "plain, text"), 0);
    EXPECT_EQ(FCvtWriteString(h, 0, 1, "tab\there"), 0);
    EXPECT_EQ(FCvtWriteString(h, 0, 2, "say \"hi\""), 0);
    EXPECT_EQ(FCvtWriteString(h, 0, 3, "two\r\nlines"), 0);
    EXPECT_EQ(FCvtWriteDouble(h, 1, 1, 0.25, 3), 0);
    EXPECT_EQ(FCvtWriteDouble(h, 1, 3, -12.5, 0), 0); // ties round as printf does
    EXPECT_EQ(FCvtWriteExp(h, 3, 0, 123456.0, 4), 0);
    EXPECT_EQ(FCvtWriteString(h, 3, 2, ""), 0);
    EXPECT_EQ(CloseAndRead(h),
              "plain, text\t\"tab\there\"\t\"say \"\"hi\"\"\"\t\"two\r\nlines\"\r\n"
              "\t0.250\t\t-12\r\n"
              "\r\n"
              "1.235E+05\t\t\r\n"
              "\r\n");
}

TEST_F(TextFormatTest, KeepsCodePageBytes) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    int16_t h = Open(1, 2);
    EXPECT_EQ(FCvtWriteString(h, 0, 0, "\x93\xfa\x96\x7b"), 0); // "Japan" in code page 932
    EXPECT_EQ(FCvtWriteString(h, 0, 1, "\x83\x5c"), 0);         // trail byte 0x5C
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_EQ(CloseAndRead(h), "\x93\xfa\x96\x7b\t\x83\x5c\r\n");
}

// Number texts equal printf's for the same value and digits.
TEST_F(TextFormatTest, NumbersMatchPrintf) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> magnitude(-12, 12);
    std::vector<double> values = {0.0,      -0.0,  0.0005,  0.0015, 2.675, 1e15,  -1e-20,
                                  999.9995, 0.125, -0.0004, 1e300,  4.35,  1.005, 123456789.123456};
    for (int i = 0; i < 5000; ++i) {
        double v = std::pow(10.0, magnitude(random)) * (i % 2 ? -1 : 1);
        values.push_back(v);
        values.push_back(std::round(v * 1000) / 1000 + 0.0005); // near a rounding boundary
    }
    const int32_t columns = 17; // 0..15 decimals, then the exponent form
    int16_t h = Open(static_cast<int32_t>(values.size()), columns);
    std::string expected;
    char text[512];
    for (size_t r = 0; r < values.size(); ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            int32_t row = static_cast<int32_t>(r);
            if (c < 16) {
                ASSERT_EQ(FCvtWriteDouble(h, row, c, values[r], c), 0);
                std::snprintf(text, sizeof text, "%.*f", c, values[r]);
            } else {
                ASSERT_EQ(FCvtWriteExp(h, row, c, values[r], 4), 0);
                std::snprintf(text, sizeof text, "%.3E", values[r]);
            }
            expected += text;
            expected += c + 1 < columns ? "\t" : "\r\n";
        }
    }
    ExpectSameLines(CloseAndRead(h), expected);
}

// Rows interleaved the way heading rows are written (one column at a time
// across several rows), a cell that comes after a later column of its row,
// and a cell whose row was already written out long before.
TEST_F(TextFormatTest, OutOfOrderCellsLandInTheirPlace) {
    const int32_t rows = 300, columns = 6;
    auto writeSheet = [&]() {
        int16_t h = Open(rows, columns);
        for (int32_t c = 1; c < columns; ++c)
            for (int32_t r = 0; r < 4; ++r)
                EXPECT_EQ(
                    FCvtWriteString(h, r, c, ("h" + std::to_string(r) + std::to_string(c)).c_str()),
                    0);
        for (int32_t r = 4; r < rows; ++r) {
            for (int32_t c = columns - 1; c >= 2; --c)
                EXPECT_EQ(FCvtWriteDouble(h, r, c, r + c, 0), 0);
            if (r % 50 == 0) {
                EXPECT_EQ(FCvtWriteString(h, r, 0, "a\tb"), 0);
            }
        }
        // Rows 0 and 10 were written out long before these arrive.
        EXPECT_EQ(FCvtWriteString(h, 0, 0, "late \"one\""), 0);
        EXPECT_EQ(FCvtWriteDouble(h, 10, 1, 1.5, 1), 0);
        return h;
    };

    int16_t h = writeSheet();
    EXPECT_EQ(FCvtWriteDouble(h, 10, 3, 9.0, 0), SHEETCVT_E_TWICE) << "cell of a written-out row";
    FCvtClose(h);
    EXPECT_FALSE(std::filesystem::exists(path_));

    h = writeSheet();
    EXPECT_EQ(FCvtWriteString(h, 10, 1, "again"), SHEETCVT_E_TWICE) << "late cell written twice";
    FCvtClose(h);
    EXPECT_FALSE(std::filesystem::exists(path_));

    h = writeSheet();
    std::string expected;
    for (int32_t r = 0; r < rows; ++r) {
        std::string line;
        if (r < 4) {
            line = r == 0 ? "\"late \"\"one\"\"\"" : "";
            for (int32_t c = 1; c < columns; ++c)
                line += "\th" + std::to_string(r) + std::to_string(c);
        } else {
            line = r % 50 == 0 ? "\"a\tb\"" : "";
            line += r == 10 ? "\t1.5" : "\t";
            for (int32_t c = 2; c < columns; ++c)
                line += "\t" + std::to_string(r + c);
        }
        expected += line + "\r\n";
    }
    EXPECT_EQ(CloseAndRead(h), expected);
}

// Rows written in order reach the file while the sheet is still being
// written.
TEST_F(TextFormatTest, StreamsRowsWrittenInOrder) {
    const int32_t rows = 200000;
    int16_t h = Open(rows, 2);
    for (int32_t r = 0; r < rows; ++r)
        ASSERT_EQ(FCvtWriteDouble(h, r, 0, r * 0.5, 3), 0);
    // The rows are already in the temporary; the name comes at close.
    const std::vector<std::string> temporaries = TemporariesOf(path_);
    ASSERT_EQ(temporaries.size(), 1u);
    struct stat st {};
    ASSERT_EQ(stat(temporaries[0].c_str(), &st), 0);
    EXPECT_GT(st.st_size, 1000000);
    EXPECT_FALSE(std::filesystem::exists(path_));
    std::string text = CloseAndRead(h);
    EXPECT_EQ(text.substr(0, 21), "0.000\r\n0.500\r\n1.000\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), rows);
}

} // namespace
} // namespace sheetcvt::test
