// ConvaroE and ConvaroJ run as processes on a data file: exit codes, the
// text cells, the result file, and spreadsheets read back by real readers.
#include "ConvaroFixture.h"

#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

// Runs the converter programs through a shell on files built in the test's work folder and judges
// them from outside, by exit code, by the files on disk and by what xlrd and ssconvert read back.
// A test writes a data file first, then a request naming its path, and hands the request to
// RunCommand, which returns the exit code and the printed text. Expected cells follow from the
// data SmallFile describes: channel c of scan k holds k * 10 + c with one decimal, so scan 10 of
// channel 1 reads 10.1.
struct Output {
    int status = -1;
    std::string text;
};

// Folds stderr into stdout so that a failed assertion can show the program's messages. The status
// stays -1 when the pipe cannot be opened, and is -1 too when the shell itself ends by a signal;
// neither can pass for a real exit code.
Output RunCommand(const std::string& command) {
    Output out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose, since a child still writing when the pipe closes would be
    // stopped by SIGPIPE. The block length n is passed on because fread adds no terminating zero.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.text.append(buffer, n);
    // pclose returns a wait status, not the exit code: on Linux an exit code of 19 arrives as 19 *
    // 256, so it has to be unpacked.
    int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Program(const char* name) {
    // Without KQ_BIN_DIR the programs are looked for in the current directory.
    const char* bin = std::getenv("KQ_BIN_DIR");
    return std::string(bin ? bin : ".") + "/" + name;
}

// Single quotes keep spaces, dollar signs and double quotes literal for the shell. The text must
// hold no single quote itself, as that would end the quoting early.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

TEST_F(ConvaroTest, ProgramConvertsToTextWritesTheResultFileAndDeletesTheRequest) {
    const std::string input = WriteDataFile(SmallFile(2, 12));
    const std::string request = WriteRequest({{"InputFile", input},
                                              {"OutputFile", Path("out.txt")},
                                              {"ResultFile", Path("result.txt")},
                                              {"PackageName", "Demo package"},
                                              {"DeleteCondition", "YES"},
                                              {"Step", "5"}});
    Output run = RunCommand(Program("ConvaroE") + " " + Quote(request));
    ASSERT_EQ(run.status, 0) << run.text;
    // DeleteCondition=YES takes the request away after a job that succeeded; ProgramExitCodes
    // shows that a refused request stays.
    EXPECT_FALSE(Exists(request));
    EXPECT_EQ(ReadText(Path("result.txt")), "1\n" + Path("out.txt") + "\n");
    auto cells = ReadCells(Path("out.txt"));
    // 26 heading rows come before the data, so step 5 over 12 records gives 29 rows and record 10
    // sits in row 28.
    ASSERT_EQ(cells.size(), 26u + 3); // records 0, 5, 10
    EXPECT_EQ(cells[0][0], "Demo package");
    EXPECT_EQ(cells[4][2], "data.kqd");
    EXPECT_EQ(cells[18][2], "5");
    EXPECT_EQ(cells[20][2], "3");
    // Data starts in column 4. Record 10 holds 100 and 101, which one decimal turns into 10.0 and
    // 10.1.
    EXPECT_EQ(cells[26 + 2][4], "10.0");
    EXPECT_EQ(cells[26 + 2][5], "10.1");
}

TEST_F(ConvaroTest, ProgramRunsItsJobWithoutADisplay) {
    const std::string input = WriteDataFile(SmallFile(2, 12));
    const std::string request = WriteRequest({{"InputFile", input},
                                              {"OutputFile", Path("out.txt")},
                                              {"ResultFile", Path("result.txt")},
                                              {"Step", "5"}});
    // env removes the variables for this child alone, so a program that needed a display would
    // fail here even when the tests run on a desktop.
    Output run = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                            Program("ConvaroE") + " " + Quote(request));
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_EQ(ReadText(Path("result.txt")), "1\n" + Path("out.txt") + "\n");
}

TEST_F(ConvaroTest, ProgramExitCodes) {
    const std::string input = WriteDataFile(SmallFile(2, 3));
    // No argument and an empty one both count as a missing request.
    EXPECT_EQ(RunCommand(Program("ConvaroE")).status, 19);
    EXPECT_EQ(RunCommand(Program("ConvaroE") + " ''").status, 19);
    // PDF is not an accepted type, so the request is refused with 19 and its DeleteCondition is
    // not acted on.
    const std::string refused =
        WriteRequest({{"InputFile", input}, {"ConversionType", "PDF"}, {"DeleteCondition", "YES"}},
                     "refused.ini");
    EXPECT_EQ(RunCommand(Program("ConvaroE") + " " + Quote(refused)).status, 19);
    EXPECT_TRUE(Exists(refused));
    // This request is valid but selects nothing, as the file's channels are numbered 1 and 2 here;
    // that gives 20, not the 19 of a refusal.
    const std::string none =
        WriteRequest({{"InputFile", input}, {"StartChannelNO", "9"}, {"EndChannelNO", "9"}});
    EXPECT_EQ(RunCommand(Program("ConvaroE") + " " + Quote(none)).status, 20);
    const std::string missing = WriteRequest({{"InputFile", Path("gone.kqd")}}, "missing.ini");
    EXPECT_EQ(RunCommand(Program("ConvaroE") + " " + Quote(missing)).status, 1);
}

// Request values at the ends of their type run to a defined exit code.
TEST_F(ConvaroTest, ExtremeRequestValuesEndWithTheirExitCode) {
    const std::string input = WriteDataFile(SmallFile(2, 12));
    struct Case {
        RequestLines lines;
        int status;
    };
    // 2147483647 is the largest signed 32-bit value, and 4294967295 no longer fits, so it is
    // refused. With 12 records, a start at the limit lies past the last one and gives 8, while an
    // end at the limit is accepted.
    const std::vector<Case> cases = {
        {{{"Step", "2147483647"}}, 0},
        {{{"Step", "2147483646"}, {"ConversionType", "EXCEL"}}, 0},
        {{{"Step", "2147483647"}, {"Transposition", "YES"}, {"ConversionType", "LOTUS"}}, 0},
        {{{"Step", "4294967295"}}, 19},
        {{{"UnitNO", "0"}, {"FIFONO", "0"}, {"StartDataNO", "2147483647"}}, 8},
        {{{"UnitNO", "0"}, {"FIFONO", "0"}, {"EndDataNO", "2147483647"}}, 0},
        {{{"UnitNO", "2147483647"}}, 20},
        {{{"GroupOrChannel", "GROUP"},
          {"StartGroupNO", "2147483647"},
          {"EndGroupNO", "2147483647"}},
         20},
    };
    for (const Case& c : cases) {
        // No case names an output, so cases of one type share a default name, which Overwrite=YES
        // lets them replace.
        RequestLines lines = {{"InputFile", input}, {"Overwrite", "YES"}};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        Output run = RunCommand(Program("ConvaroE") + " " + Quote(WriteRequest(lines)));
        EXPECT_EQ(run.status, c.status)
            << c.lines.front().first << "=" << c.lines.front().second << "\n"
            << run.text;
    }
}

TEST_F(ConvaroTest, ExcelOutputReadsBackWithXlrd) {
    const std::string input = WriteDataFile(SmallFile(3, 8));
    const std::string request = WriteRequest(
        {{"InputFile", input}, {"ConversionType", "EXCEL"}, {"OutputFile", Path("out.xls")}});
    Output run = RunCommand(Program("ConvaroE") + " " + Quote(request));
    ASSERT_EQ(run.status, 0) << run.text;
    // The script sits inside the shell's single quotes, so its Python strings must use double
    // quotes.
    Output read =
        RunCommand("/usr/bin/python3 -c " +
                   Quote("import xlrd\n"
                         "s = xlrd.open_workbook(\"" +
                         Path("out.xls") +
                         "\").sheet_by_index(0)\n"
                         "print(s.nrows, s.ncols, s.cell_value(22, 6), s.cell_value(33, 6))\n"));
    ASSERT_EQ(read.status, 0) << read.text;
    // 34 rows are 26 of heading plus 8 records, and 7 columns are 4 plus 3 channels. Row 33 is
    // record 7, whose third channel holds 7 * 10 + 2 = 72, read as 7.2.
    EXPECT_EQ(read.text, "34 7 CH00003 7.2\n");
}

TEST_F(ConvaroTest, LotusOutputReadsBackWithSsconvert) {
    const std::string input = WriteDataFile(SmallFile(2, 4));
    const std::string request = WriteRequest({{"InputFile", input},
                                              {"ConversionType", "LOTUS"},
                                              {"Transposition", "YES"},
                                              {"OutputFile", Path("out.wrk")}});
    Output run = RunCommand(Program("ConvaroE") + " " + Quote(request));
    ASSERT_EQ(run.status, 0) << run.text;
    // HOME points into the work folder so that whatever ssconvert keeps there stays out of the
    // user's own home.
    Output csv =
        RunCommand("HOME=" + Quote(m_folder) + " ssconvert --import-type=Gnumeric_lotus:lotus " +
                   Quote(Path("out.wrk")) + " " + Quote(Path("out.csv")));
    ASSERT_TRUE(Exists(Path("out.csv"))) << csv.text;
    std::vector<std::vector<std::string>> rows;
    // ReadCells splits at tabs, so a CSV line without tabs arrives whole as line[0].
    for (const auto& line : ReadCells(Path("out.csv"))) {
        // One comma-separated line into cells (no quoted commas in this sheet).
        std::vector<std::string> cells;
        std::string cell;
        // The added newline closes the last cell through the same branch as a comma does.
        for (char c : line[0] + "\n") {
            if (c == ',' || c == '\n') {
                if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
                cells.push_back(cell);
                cell.clear();
            } else {
                cell += c;
            }
        }
        rows.push_back(cells);
    }
    // Transposed: one row per channel (the CSV leaves out leading empty
    // rows, so rows are found by their label); record 3 is column 7.
    std::vector<std::vector<std::string>> channelRows;
    for (const auto& row : rows)
        if (row[0].rfind("CH0000", 0) == 0) channelRows.push_back(row);
    ASSERT_EQ(channelRows.size(), 2u);
    EXPECT_EQ(channelRows[1][0], "CH00002");
    ASSERT_GT(channelRows[1].size(), 7u);
    // Record 3 of the second channel holds 3 * 10 + 1 = 31, so 3.1. The tolerance allows for the
    // way through binary numbers and back to text.
    EXPECT_NEAR(std::stod(channelRows[1][7]), 3.1, 1e-9);
}

// A Japanese request: its own name in UTF-8 on the disk and on the command
// line, its text in code page 932 naming Japanese files. The outputs land
// under the same names beside the input, and the result file lists them in
// code page 932.
TEST_F(ConvaroTest, JapaneseRequestConvertsJapaneseNamedFiles) {
    const std::string input = WriteDataFile(SmallFile(2, 4), "測定データ.kqd");
    struct Case {
        const char* type;
        const char* output; // UTF-8
    } cases[] = {{"LOTUS", "測定データ.wj2"}, {"ASCII", "測定データ.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The same code page 932 bytes go into the request and are expected back in the result
        // file, while the disk is checked under the UTF-8 name.
        const std::string output932 = kq::FromUtf8(Path(c.output), 932);
        const std::string request =
            WriteRequest({{"InputFile", kq::FromUtf8(input, 932)},
                          {"OutputFile", output932},
                          {"ConversionType", c.type},
                          {"ResultFile", kq::FromUtf8(Path("結果.txt"), 932)}},
                         "要求.ini");
        Output run = RunCommand(Program("ConvaroJ") + " " + Quote(request));
        ASSERT_EQ(run.status, 0) << run.text;
        EXPECT_TRUE(Exists(Path(c.output)));
        EXPECT_EQ(ReadText(Path("結果.txt")), "1\n" + output932 + "\n");
    }
    // The names sort by their UTF-8 bytes, E6 before E7 before E8. The full list also shows that
    // neither run left a temporary behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"測定データ.kqd", "測定データ.txt",
                                                 "測定データ.wj2", "結果.txt", "要求.ini"}));
}

TEST_F(ConvaroTest, JapaneseProgramNamesLotusOutputWj2) {
    const std::string input = WriteDataFile(SmallFile(2, 4));
    const std::string request = WriteRequest({{"InputFile", input}, {"ConversionType", "LOTUS"}});
    Output run = RunCommand(Program("ConvaroJ") + " " + Quote(request));
    ASSERT_EQ(run.status, 0) << run.text;
    // Without an OutputFile the ending is added to the whole input name, giving data.kqd.wj2.
    EXPECT_TRUE(Exists(input + ".wj2"));
}

} // namespace
