// The exported functions through the shared library, writing real files.
#include "ConversionFixture.h"

#include "Xportal.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    // A null argument leaves the value set earlier: the name, "1.0" and "Soft" survive this call,
    // which adds the fourth string, as rows 0 and 1 show below.
    EXPECT_EQ(DllSetConvertSoftID(nullptr, nullptr, nullptr, "2.0"), 0);
    EXPECT_EQ(DllSetHWND(0), 0);
    ASSERT_EQ(DllConvertKQFile(input.c_str(), output.c_str(), XPORTAL_TEXT, 0, 1, 1, -1, -1, 1, 0,
                               0, 10, 1, 0, 0, ""),
              0);
    auto rows = ReadTextSheet(output);
    // 26 heading rows plus one row for each of the records 0 to 10.
    ASSERT_EQ(rows.size(), 37u);
    EXPECT_EQ(rows[0][0], "Package name that is longer tha"); // 31 characters kept
    EXPECT_EQ(rows[0][2], "1.0");
    EXPECT_EQ(rows[1][0], "Soft");
    EXPECT_EQ(rows[1][2], "2.0");
    // Columns 0 to 3 hold mark, date, time and second, so the first channel is in column 4. Group
    // 1 starts with channel 1004, and the channel name shows the number plus one.
    EXPECT_EQ(rows[22][4], "CH01005");
    // Exponent cells of a text file carry three exponent digits.
    EXPECT_EQ(rows[26][4], "1.234E+005");
    EXPECT_EQ(rows[26][5], "123.45");
    // Record k is in row 26 + k, and the trigger lies exactly at record 2.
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

TEST(XportalExports, WorkbookAndWorksheetOpenInOtherReaders) {
    setenv("TZ", "UTC", 1);
    tzset();
    Folder folder;
    std::string input = Save(folder, "small.kqd", SmallFile());
    std::string xls = folder.File("out.xls");
    std::string wk1 = folder.File("out.wk1");
    DllSetConvertSoftID("Pkg", "1.0", "Soft", "2.0");
    // Groups 1 and 2 give two columns each, since channel 1005 of group 2 is in another FIFO. With
    // the four leading columns that makes the 8 columns expected below.
    ASSERT_EQ(DllConvertKQFile(input.c_str(), xls.c_str(), XPORTAL_EXCEL, 0, 1, 2, -1, -1, 1, 0, 0,
                               10, 1, 0, 0, ""),
              0);
    ASSERT_EQ(DllConvertKQFile(input.c_str(), wk1.c_str(), XPORTAL_LOTUS, 1, -1, -1, 0, 99999, 1, 0,
                               0, 10, 1, 1, 0, ""),
              0);
    EXPECT_GT(std::filesystem::file_size(wk1), 0u);

    // Cells of the workbook as another reader sees them: name, a number with
    // decimals, an exponent number, a status text.
    std::string script = "/usr/bin/python3 -c \"import xlrd; s = xlrd.open_workbook('" + xls +
                         "').sheet_by_index(0); print(s.nrows, s.ncols); "
                         "print(s.cell_value(4, 2)); print(s.cell_value(26, 4)); "
                         "print(s.cell_value(26, 5)); print(repr(s.cell_value(27, 5)))\"";
    // Python's xlrd reads the workbook back, so the test needs both installed.
    FILE* pipe = popen(script.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    // The pipe is read to its end first, because pclose waits for the child. The status is nonzero
    // when the script raised an error, for instance when xlrd is missing.
    ASSERT_EQ(pclose(pipe), 0) << text;
    // The exponent cell comes back as the number 123400.0, while the text file holds formatted
    // text. repr makes the padding of the ten-character status visible.
    EXPECT_EQ(text, "37 8\nsmall.kqd\n123400.0\n123.45\n'     +OVER'\n");
}
