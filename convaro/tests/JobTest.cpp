// The conversion job in-process on small data files: selection, planning,
// the result file, deletions and what a failed conversion leaves behind.
#include "ConvaroFixture.h"
#include "ConvaroApp.h"
#include "CvDocument.h"
#include "DisplaySettingFile.h"

#include <cstring>

namespace {

// A display-setting file of SmallFile's data file (unit 0) whose group 1
// holds channel 1 only; written to data.kqd.kqv.
bool WriteMatchingSetting(const std::string& dataPath, int fileNumber = 7) {
    // Built only for its guid, which has to equal that of the files the tests write with other
    // channel and scan counts.
    kqfixture::File f = SmallFile(1, 1);
    GUID guid;
    std::memcpy(&guid, f.guid.data(), sizeof guid);
    CDisplaySettingFile setting;
    // The file number is part of the identity: with the default 7 the setting matches the test's
    // data file, and with 8 it does not, although the guid is the same.
    setting.SetIdentity(guid, 0, fileNumber, 0);
    // Fills the 32 slots of the first group, 80 bytes apart, with the channel 4 bytes into each;
    // slot 2, for example, is written at 2 * 80 + 4 = 164. Only slot 0 names a channel, and -1
    // marks the others as empty.
    for (int s = 0; s < 32; ++s)
        kqv::PutLong(setting.GetBody() + kqv::kBodyGroups + kqv::kGroupSlots + s * 80 + 4,
                     s == 0 ? 1 : -1);
    return setting.Write(dataPath.c_str(), ".kqv");
}

// Reads the request on construction but leaves RunJob to the test, which can first check `read`
// and put in its own converter. The notifier holds `this`, so a Job must stay where it was built
// and not be copied or moved.
struct Job {
    CGKQCVDocument document;
    // Stays -1 until the request has been read; 0 means it was accepted.
    int read = -1;
    std::vector<std::string> notified;
    explicit Job(const std::string& requestPath) {
        read = document.ReadParameterFile(requestPath.c_str());
        // Keeps each path the job reports, so a test can check both what the parent was told and
        // how often.
        document.SetParentNotifier(
            [this](LONG window, const std::string& path) { notified.push_back(path); });
    }
};

TEST_F(ConvaroTest, TextJobWritesOneFilePerFifoAndListsThem) {
    const std::string input = WriteDataFile(SmallFile(2, 5, 3));
    Job job(WriteRequest({{"InputFile", input},
                          {"OutputFile", Path("out.txt")},
                          {"ResultFile", Path("result.txt")},
                          {"ResultComment", "converted"},
                          {"ParentHWND", "77"}}));
    ASSERT_EQ(job.read, 0);
    ASSERT_EQ(job.document.RunJob(), 0);
    // The result file holds the comment, the number of outputs and then one path per line. Two
    // FIFOs give two outputs, numbered before the extension.
    EXPECT_EQ(ReadText(Path("result.txt")),
              "converted\n2\n" + Path("out.0000.txt") + "\n" + Path("out.0001.txt") + "\n");
    EXPECT_EQ(job.notified, std::vector<std::string>{Path("result.txt")});
    auto fast = ReadCells(Path("out.0000.txt"));
    ASSERT_EQ(fast.size(), 26u + 5);
    EXPECT_EQ(fast[22][4], "CH00001");
    EXPECT_EQ(fast[22][5], "CH00002");
    // Scan 4 holds 40 and 41, shown with one decimal as 4.0 and 4.1.
    EXPECT_EQ(fast[26 + 4][4], "4.0");
    EXPECT_EQ(fast[26 + 4][5], "4.1");
    auto slow = ReadCells(Path("out.0001.txt"));
    ASSERT_EQ(slow.size(), 26u + 3);
    // Labels count from 1 while the file counts from 0, so channel number 100 of the second FIFO
    // appears as CH00101.
    EXPECT_EQ(slow[22][4], "CH00101");
    // Nothing but the outputs, the result and the inputs is left behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"data.kqd", "out.0000.txt", "out.0001.txt",
                                                 "request.ini", "result.txt"}));
}

TEST_F(ConvaroTest, SelectionOfUnitFifoChannelsAndRecords) {
    const std::string input = WriteDataFile(SmallFile(4, 20, 3));
    // Channel numbers in a request count from 1, so 2 to 3 become 1 to 2 in the call. Record
    // numbers count from 0, so 3 stays 3, and the end of 500 is cut to the last record, 19.
    Job job(WriteRequest({{"InputFile", input},
                          {"ConversionType", "EXCEL"},
                          {"OutputFile", Path("o.xls")},
                          {"StartChannelNO", "2"},
                          {"EndChannelNO", "3"},
                          {"UnitNO", "0"},
                          {"FIFONO", "0"},
                          {"StartDataNO", "3"},
                          {"EndDataNO", "500"},
                          {"Step", "4"}}));
    ASSERT_EQ(job.read, 0);
    std::vector<ConvertCall> calls;
    // Stands in for the real conversion and keeps the planned call. Returning 0 lets the job carry
    // on as if a file had been written.
    job.document.SetConverter([&](const ConvertCall& c) {
        calls.push_back(c);
        return 0;
    });
    ASSERT_EQ(job.document.RunJob(), 0);
    // Naming unit 0 and FIFO 0 leaves the second FIFO out, so one call is planned instead of two.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].firstChannel, 1);
    EXPECT_EQ(calls[0].lastChannel, 2);
    EXPECT_EQ(calls[0].firstRecord, 3);
    EXPECT_EQ(calls[0].lastRecord, 19); // 3, 7, 11, 15, 19
    EXPECT_EQ(calls[0].step, 4);
    EXPECT_EQ(job.document.m_selected.size(), 2u);
}

TEST_F(ConvaroTest, JobResultsWithoutOutput) {
    const std::string input = WriteDataFile(SmallFile(2, 5));
    // These requests are all readable and fail only once the job runs. The "not a data file" case
    // names the request itself as input: it exists, so the result is 4 and not the 1 of a missing
    // file. Record 10 lies beyond the last one, 4, which gives 8.
    struct Case {
        const char* what;
        RequestLines lines;
        int result;
    } cases[] = {
        {"missing input", {{"InputFile", Path("missing.kqd")}}, 1},
        {"not a data file", {{"InputFile", Path("request.ini")}}, 4},
        {"no channel in range",
         {{"InputFile", input}, {"StartChannelNO", "50"}, {"EndChannelNO", "60"}},
         20},
        {"no such unit", {{"InputFile", input}, {"UnitNO", "3"}}, 20},
        {"unit below -1", {{"InputFile", input}, {"UnitNO", "-2"}}, 20},
        {"FIFO the unit lacks", {{"InputFile", input}, {"UnitNO", "0"}, {"FIFONO", "4"}}, 20},
        {"negative channels",
         {{"InputFile", input}, {"StartChannelNO", "-7"}, {"EndChannelNO", "-5"}},
         20},
        {"records beyond the FIFO",
         {{"InputFile", input}, {"UnitNO", "0"}, {"FIFONO", "0"}, {"StartDataNO", "10"}},
         8},
        {"groups beyond the file",
         {{"InputFile", input}, {"GroupOrChannel", "GROUP"}, {"StartGroupNO", "2"}},
         20},
    };
    for (const Case& c : cases) {
        // Each case gets an output, a result file and a parent window, so that the checks below
        // can show which of them a failed job still serves.
        RequestLines lines = c.lines;
        lines.push_back({"OutputFile", Path("none.txt")});
        lines.push_back({"ResultFile", Path("result.txt")});
        lines.push_back({"ParentHWND", "5"});
        Job job(WriteRequest(lines));
        ASSERT_EQ(job.read, 0) << c.what;
        EXPECT_EQ(job.document.RunJob(), c.result) << c.what;
        EXPECT_FALSE(Exists(Path("none.txt"))) << c.what;
        EXPECT_FALSE(Exists(Path("result.txt"))) << c.what;
        // The parent still hears of the job's end.
        EXPECT_EQ(job.notified.size(), 1u) << c.what;
    }
}

TEST_F(ConvaroTest, ResultCommentLineAndSelectionsBeyondTheOpenEnds) {
    const std::string input = WriteDataFile(SmallFile(2, 5));
    // A missing comment and the word NONE both leave the comment line out, while an empty comment
    // still writes an empty line. A comment of 1100 characters keeps its first 1023.
    struct Case {
        const char* what;
        RequestLines lines;
        std::string head; // the result file's lines before the output's path
    } cases[] = {
        {"no comment", {}, "1\n"},
        {"comment NONE", {{"ResultComment", "NONE"}}, "1\n"},
        {"empty comment", {{"ResultComment", ""}}, "\n1\n"},
        {"comment cut to 1023 characters",
         {{"ResultComment", std::string(1100, 'c')}},
         std::string(1023, 'c') + "\n1\n"},
        // Both open ends exceeded: every channel; groups are not looked at.
        {"channels beyond the open ends",
         {{"StartChannelNO", "-3"}, {"EndChannelNO", "100000"}, {"StartGroupNO", "0"}},
         "1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases write to the same output and result file, hence Overwrite=YES.
        RequestLines lines = {{"InputFile", input},
                              {"OutputFile", Path("out.txt")},
                              {"Overwrite", "YES"},
                              {"ResultFile", Path("result.txt")}};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        Job job(WriteRequest(lines));
        ASSERT_EQ(job.read, 0);
        ASSERT_EQ(job.document.RunJob(), 0);
        EXPECT_EQ(ReadText(Path("result.txt")), c.head + Path("out.txt") + "\n");
        // The comment cases name no channels and the last case exceeds both ends, so both channels
        // are selected each time.
        EXPECT_EQ(job.document.m_selected.size(), 2u);
    }
}

TEST_F(ConvaroTest, FailedConversionKeepsEarlierFilesAndOlderOutputs) {
    const std::string input = WriteDataFile(SmallFile(2, 5, 3));
    // The second FIFO's output already exists, so the test can see whether a failure damages it.
    Touch(Path("out.0001.txt"), "older file");
    Job job(WriteRequest({{"InputFile", input},
                          {"OutputFile", Path("out.txt")},
                          {"Overwrite", "YES"},
                          {"ResultFile", Path("result.txt")}}));
    ASSERT_EQ(job.read, 0);
    int calls = 0;
    // The first call runs the real conversion, so out.0000.txt is a finished file. The second
    // leaves some text under the name it was given and fails with 2, the code the job then ends
    // with.
    job.document.SetConverter([&](const ConvertCall& call) {
        if (++calls == 2) {
            // Half a file, then the failure.
            Touch(call.output, "partial");
            return 2;
        }
        return ConvertWithXportal(call);
    });
    EXPECT_EQ(job.document.RunJob(), 2);
    // The count line gives the two planned outputs, but only the one that was finished is listed.
    EXPECT_EQ(ReadText(Path("result.txt")), "2\n" + Path("out.0000.txt") + "\n");
    EXPECT_EQ(ReadText(Path("out.0001.txt")), "older file");
    // The full list shows that the half-written file is gone under any name.
    EXPECT_EQ(Files(), (std::vector<std::string>{"data.kqd", "out.0000.txt", "out.0001.txt",
                                                 "request.ini", "result.txt"}));
}

TEST_F(ConvaroTest, ResultFileThatCannotBeCreatedEndsTheJobWith5) {
    const std::string input = WriteDataFile(SmallFile(2, 5));
    ASSERT_TRUE(WriteMatchingSetting(input));
    // The result file's folder does not exist, so the job cannot create it, whatever the state of
    // the data.
    Job job(WriteRequest({{"InputFile", input},
                          {"OutputFile", Path("out.txt")},
                          {"DisplaySettingFile", input + ".kqv"},
                          {"ResultFile", Path("no/such/folder/result.txt")},
                          {"ParentHWND", "5"}}));
    ASSERT_EQ(job.read, 0);
    EXPECT_EQ(job.document.RunJob(), 5);
    // No output is left, so a caller never finds a converted file without its result file.
    EXPECT_FALSE(Exists(Path("out.txt")));
    // The matching display-setting file is deleted even though the job failed.
    EXPECT_FALSE(Exists(input + ".kqv"));
    // Unlike the failures in JobResultsWithoutOutput, this one is not reported to the parent.
    EXPECT_TRUE(job.notified.empty());
}

TEST_F(ConvaroTest, OnlyTheMatchingDisplaySettingFileIsDeleted) {
    const std::string input = WriteDataFile(SmallFile(2, 5));
    ASSERT_TRUE(WriteMatchingSetting(input));
    // Same guid but file number 8, so this is a real setting file that belongs to another data
    // file.
    ASSERT_TRUE(WriteMatchingSetting(Path("other.kqd"), 8));
    Touch(Path("notes.txt"), "keep me");
    // The request may name anything here, even the data file itself, and only a setting file that
    // matches the data file may be deleted. A setting that does not match is no error: the job
    // still ends with 0.
    struct Case {
        std::string setting;
        bool deleted;
    } cases[] = {{Path("notes.txt"), false},
                 {Path("other.kqd.kqv"), false},
                 {input, false},
                 {input + ".kqv", true}};
    for (const Case& c : cases) {
        Job job(WriteRequest({{"InputFile", input},
                              {"OutputFile", Path("out.txt")},
                              {"Overwrite", "YES"},
                              {"DisplaySettingFile", c.setting}}));
        ASSERT_EQ(job.read, 0);
        EXPECT_EQ(job.document.RunJob(), 0) << c.setting;
        EXPECT_EQ(!Exists(c.setting), c.deleted) << c.setting;
    }
}

TEST_F(ConvaroTest, GroupModeTakesGroupsFromTheMatchingDisplaySettingFile) {
    const std::string input = WriteDataFile(SmallFile(3, 4));
    // With no setting file named, the groups come from elsewhere and cover all three channels.
    // This gives the second job something to differ from.
    Job own(WriteRequest(
        {{"InputFile", input}, {"OutputFile", Path("own.txt")}, {"GroupOrChannel", "GROUP"}}));
    ASSERT_EQ(own.document.RunJob(), 0);
    EXPECT_EQ(own.document.m_selected.size(), 3u);

    ASSERT_TRUE(WriteMatchingSetting(input));
    // Group 1 of the setting file holds only channel 1, so this job selects one channel where the
    // first selected three.
    Job job(WriteRequest({{"InputFile", input},
                          {"OutputFile", Path("set.txt")},
                          {"GroupOrChannel", "GROUP"},
                          {"EndGroupNO", "1"},
                          {"UnitNO", "0"},
                          {"DisplaySettingFile", input + ".kqv"}}));
    ASSERT_EQ(job.read, 0);
    ASSERT_EQ(job.document.RunJob(), 0);
    ASSERT_EQ(job.document.m_selected.size(), 1u);
    // The selected number counts from 0, so channel 1 is the one labelled CH00002 in the text.
    EXPECT_EQ(job.document.m_selected[0].number, 1);
    auto cells = ReadCells(Path("set.txt"));
    ASSERT_GT(cells.size(), 22u);
    EXPECT_EQ(cells[22][4], "CH00002");
    EXPECT_FALSE(Exists(input + ".kqv"));
}

} // namespace

namespace {

TEST(ConvaroProgress, HundredsOfTheAccumulatorCountFinishedFiles) {
    // One object takes all the steps in order, since each result builds on the files finished
    // before. With 4 files, 10 percent of the first gives 10 / 4, cut to 2; after 100 finishes it,
    // 50 percent of the second gives (100 + 50) / 4, cut to 37.
    CProgressAccumulator progress;
    struct Step {
        int percent, shown;
    } steps[] = {{10, 2}, {100, 25}, {50, 37}, {100, 50}, {100, 75}, {100, 100}};
    for (const Step& s : steps)
        EXPECT_EQ(progress.Add(s.percent, 4), s.shown) << s.percent;
}

// A status window that records what the program asked of it.
struct RecordingStatus : CConvaroStatus {
    bool showProgress = false;
    std::vector<int> results;
    // Opens no window and returns 0 as its handle; it only notes whether the request asked for
    // progress.
    HWND Open(const ConversionRequest& request) override {
        showProgress = request.showProgress;
        return 0;
    }
    // Appends instead of overwriting, so a job reported twice would show as two entries.
    void JobDone(int result) override { results.push_back(result); }
};

TEST_F(ConvaroTest, ProgramRunsTheJobOnceAndReportsItsEnd) {
    const std::string input = WriteDataFile(SmallFile(2, 3));
    std::string request = WriteRequest(
        {{"InputFile", input}, {"OutputFile", Path("o.txt")}, {"ShowProgress", "YES"}});
    RecordingStatus status;
    std::string program = "ConvaroE";
    // argv needs writable characters and a closing null that the count leaves out, hence the
    // non-const strings and the 2 passed for three entries.
    char* argv[] = {program.data(), request.data(), nullptr};
    EXPECT_EQ(RunConvaro(2, argv, &status), 0);
    EXPECT_TRUE(status.showProgress);
    // Exactly one entry proves that the end was reported once, with the job's own result.
    EXPECT_EQ(status.results, std::vector<int>{0});
    EXPECT_TRUE(Exists(Path("o.txt")));

    // An option before the request is passed over; an option alone is no
    // request.
    std::string option = "-x";
    char* withOption[] = {program.data(), option.data(), request.data(), nullptr};
    EXPECT_EQ(RunConvaro(3, withOption, &status), 0);
    char* optionOnly[] = {program.data(), option.data(), nullptr};
    EXPECT_EQ(RunConvaro(2, optionOnly, &status), 19);

    // A refused request never opens the status window.
    RecordingStatus refused;
    // The name NONE as input gets the request refused with 19, before any job starts.
    std::string bad = WriteRequest({{"InputFile", "NONE"}}, "bad.ini");
    char* badArgv[] = {program.data(), bad.data(), nullptr};
    EXPECT_EQ(RunConvaro(2, badArgv, &refused), 19);
    // The list stays empty because JobDone is not called for a refused request either.
    EXPECT_TRUE(refused.results.empty());
}

TEST(ConvaroCommandLine, FirstArgumentThatIsNotAnOptionIsTheRequest) {
    // Some words carry their own double quotes, which must be taken off before a word is judged.
    std::string program = "ConvaroE", path = "/tmp/request.ini", quoted = "\"/tmp/a b.ini\"",
                option = "-x", quotedOption = "\"-y\"", empty = "\"\"";
    // In the fourth case "-y" still counts as an option inside its quotes and the empty pair is
    // passed over, so the quoted path after them is the request. With no such word left, the
    // answer is an empty path.
    const struct {
        std::vector<char*> words;
        const char* request;
    } cases[] = {
        {{program.data(), path.data()}, "/tmp/request.ini"},
        {{program.data(), quoted.data()}, "/tmp/a b.ini"},
        {{program.data(), option.data(), path.data()}, "/tmp/request.ini"},
        {{program.data(), quotedOption.data(), empty.data(), quoted.data()}, "/tmp/a b.ini"},
        {{program.data(), option.data()}, ""},
        {{program.data()}, ""},
    };
    for (const auto& c : cases) {
        // Copied because the case is const and the list needs a closing null; the count passed
        // below still comes from the words alone.
        std::vector<char*> argv = c.words;
        argv.push_back(nullptr);
        EXPECT_EQ(RequestPathFromCommandLine(static_cast<int>(c.words.size()), argv.data()),
                  c.request)
            << c.words.size() << " words";
    }
}

} // namespace

namespace {

TEST_F(ConvaroTest, LastRecordScannedAfterTheFileEndIsLeftOutOfUnitFiles) {
    // Five scans are numbered 0 to 4. Only creator 2 with processing 0 drops the last one and ends
    // at 3; changing either value keeps it, so both conditions are needed.
    struct Case {
        int creator, processing, lastRecord;
    } cases[] = {{2, 0, 3}, {6, 0, 4}, {1, 0, 4}, {2, 1, 4}};
    for (const Case& c : cases) {
        kqfixture::File f = SmallFile(1, 5);
        f.creator = c.creator;
        f.processing = c.processing;
        f.endPC -= 50; // the last scan lies after the file's end
        const std::string input = WriteDataFile(f);
        CGKQCVDocument document;
        ASSERT_EQ(document.ReadParameterFile(WriteRequest({{"InputFile", input}}).c_str()), 0);
        std::vector<ConvertCall> calls;
        // Only the planned range matters here, so the converter records the call and writes
        // nothing.
        document.SetConverter([&](const ConvertCall& call) {
            calls.push_back(call);
            return 0;
        });
        ASSERT_EQ(document.RunJob(), 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].lastRecord, c.lastRecord) << c.creator << " " << c.processing;
    }
}

} // namespace
