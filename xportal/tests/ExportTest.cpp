// The exported functions through the shared library, writing real files.
#include "ConversionFixture.h"

#include "Xportal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace xptest;

TEST(XportalExports, TextFileThroughTheSharedLibrary) {
    setenv("TZ", "UTC", 1);
    tzset();
    Folder folder;
    std::string input = Save(folder, "small.kqd", SmallFile());
    std::string output = folder.File("out.txt");
    EXPECT_EQ(DllSetConvertSoftID("Package name that is longer than thirty-one characters", "1.0",
                                  "Soft", nullptr),
              0);
    EXPECT_EQ(DllSetConvertSoftID(nullptr, nullptr, nullptr, "2.0"), 0);
    EXPECT_EQ(DllSetHWND(0), 0);
    ASSERT_EQ(DllConvertKQFile(input.c_str(), output.c_str(), XPORTAL_TEXT, 0, 1, 1, -1, -1, 1, 0,
                               0, 10, 1, 0, 0, ""),
              0);
    auto rows = ReadTextSheet(output);
    ASSERT_EQ(rows.size(), 37u);
    EXPECT_EQ(rows[0][0], "Package name that is longer tha"); // 31 characters kept
    EXPECT_EQ(rows[0][2], "1.0");
    EXPECT_EQ(rows[1][0], "Soft");
    EXPECT_EQ(rows[1][2], "2.0");
    EXPECT_EQ(rows[22][4], "CH01005");
    // Exponent cells of a text file carry three exponent digits.
    EXPECT_EQ(rows[26][4], "1.234E+005");
    EXPECT_EQ(rows[26][5], "123.45");
    EXPECT_EQ(rows[28][0], "Trigger");

    // A kind outside the three leaves no file.
    std::string refused = folder.File("refused.txt");
    EXPECT_EQ(DllConvertKQFile(input.c_str(), refused.c_str(), 7, 1, -1, -1, 0, 99999, 1, 0, 0, 10,
                               1, 0, 0, ""),
              XPORTAL_E_OUTPUT);
    EXPECT_FALSE(std::filesystem::exists(refused));
    // So does a data file that cannot be opened.
    EXPECT_EQ(DllConvertKQFile((input + "x").c_str(), refused.c_str(), XPORTAL_EXCEL, 1, -1, -1, 0,
                               99999, 1, 0, 0, 10, 1, 0, 0, ""),
              1);
    EXPECT_FALSE(std::filesystem::exists(refused));
}
