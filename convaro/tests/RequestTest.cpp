// Reading the conversion request: defaults, refusals, output paths and the
// names of numbered output files.
#include "ConvaroFixture.h"
#include "CvDocument.h"

#include "platform/Flavour.h"

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

// Only InputFile is given, so each value checked below is a default. The input file is not created
// here: reading a request does not need it to exist.
TEST_F(ConvaroTest, DefaultsOfEveryKey) {
    const std::string input = Path("a.kqd");
    ConversionRequest r;
    ASSERT_EQ(ReadParameterFile(WriteRequest({{"InputFile", input}}).c_str(), r), 0);
    EXPECT_EQ(r.inputPath, input);
    // The extension is added to the whole input name and does not replace .kqd.
    EXPECT_EQ(r.outputPath, input + ".txt");
    EXPECT_EQ(r.displaySettingPath, "");
    EXPECT_EQ(r.resultPath, "");
    EXPECT_EQ(r.kind, XPORTAL_TEXT);
    EXPECT_TRUE(r.byChannel);
    EXPECT_EQ(r.firstGroup, 1);
    EXPECT_EQ(r.lastGroup, 50);
    EXPECT_EQ(r.firstChannel, 0);
    // 0 and 99999 are the open ends of the channel range. For unit, FIFO and records, -1 means
    // that no choice was made.
    EXPECT_EQ(r.lastChannel, 99999);
    EXPECT_EQ(r.unit, -1);
    EXPECT_EQ(r.fifo, -1);
    EXPECT_EQ(r.firstRecord, -1);
    EXPECT_EQ(r.lastRecord, -1);
    EXPECT_EQ(r.step, 1);
    EXPECT_FALSE(r.transpose || r.showProgress || r.overwrite || r.deleteRequest);
    // Joining the four texts checks them together: the sum is empty only if each part is.
    EXPECT_EQ(r.packageName + r.packageVersion + r.softwareName + r.softwareVersion, "");
    EXPECT_EQ(r.parentWindow, -1);
    EXPECT_FALSE(r.hasComment);
}

// Keys and words come in mixed case on purpose. The lowercase inputfile at the top and the
// InputFile at the end count as the same key, and the earlier line wins.
TEST_F(ConvaroTest, ValuesAndWordsAreReadWithoutRegardToCase) {
    const std::string input = Path("a.kqd");
    ConversionRequest r;
    ASSERT_EQ(ReadParameterFile(WriteRequest({{"inputfile", input},
                                              {"CONVERSIONTYPE", "excel"},
                                              {"GroupOrChannel", "group"},
                                              {"StartGroupNO", "2"},
                                              {"EndGroupNO", "4"},
                                              {"UnitNO", "1"},
                                              {"FIFONO", "2"},
                                              {"StartDataNO", "10"},
                                              {"EndDataNO", "20"},
                                              {"Step", "3"},
                                              {"Transposition", "yes"},
                                              {"Overwrite", "Yes"},
                                              {"PackageName", "Pkg"},
                                              {"SoftwareVersion", "noinfo"},
                                              {"ParentHWND", "1234"},
                                              {"ResultComment", "first line"},
                                              {"InputFile", "ignored: the first one counts"}})
                                    .c_str(),
                                r),
              0);
    EXPECT_EQ(r.inputPath, input);
    EXPECT_EQ(r.kind, XPORTAL_EXCEL);
    EXPECT_EQ(r.outputPath, input + ".xls");
    EXPECT_FALSE(r.byChannel);
    EXPECT_EQ(r.firstGroup, 2);
    EXPECT_EQ(r.lastGroup, 4);
    EXPECT_EQ(r.unit, 1);
    EXPECT_EQ(r.fifo, 2);
    // Record numbers are taken as written, unlike channel numbers, which move down by one.
    EXPECT_EQ(r.firstRecord, 10);
    EXPECT_EQ(r.lastRecord, 20);
    EXPECT_EQ(r.step, 3);
    EXPECT_TRUE(r.transpose && r.overwrite);
    EXPECT_EQ(r.packageName, "Pkg");
    // The word noinfo is read as no text, in any case of letters, just as a missing key would be.
    EXPECT_EQ(r.softwareVersion, "");
    EXPECT_EQ(r.parentWindow, 1234);
    EXPECT_TRUE(r.hasComment);
    EXPECT_EQ(r.resultComment, "first line");
}

// The request counts channels from 1 and the program from 0, so 1002 to 1010 becomes 1001 to 1009.
// The open ends 0 and 99999 are not shifted: 0 would turn into -1, and 99999 would leave out the
// last channel number.
TEST_F(ConvaroTest, ChannelNumbersCountFromOneAndTheOpenEndsStay) {
    struct Case {
        const char *start, *end;
        int first, last;
    } cases[] = {{"1", "1", 0, 0}, {"0", "99999", 0, 99999}, {"1002", "1010", 1001, 1009}};
    for (const Case& c : cases) {
        ConversionRequest r;
        ASSERT_EQ(ReadParameterFile(WriteRequest({{"InputFile", Path("a.kqd")},
                                                  {"StartChannelNO", c.start},
                                                  {"EndChannelNO", c.end}})
                                        .c_str(),
                                    r),
                  0);
        EXPECT_EQ(r.firstChannel, c.first) << c.start;
        EXPECT_EQ(r.lastChannel, c.last) << c.end;
    }
}

TEST_F(ConvaroTest, RecordRangeIsReadOnlyForOneFifoOfOneUnit) {
    ConversionRequest r;
    // Without a UnitNO the unit stays -1, so the FIFO number is not taken either. The reversed
    // records 9 to 3 do no harm, because a range that is not read is not checked.
    ASSERT_EQ(ReadParameterFile(WriteRequest({{"InputFile", Path("a.kqd")},
                                              {"FIFONO", "2"},
                                              {"StartDataNO", "9"},
                                              {"EndDataNO", "3"}})
                                    .c_str(),
                                r),
              0);
    EXPECT_EQ(r.fifo, -1);
    EXPECT_EQ(r.firstRecord, -1);
    // A unit alone is not enough: with the FIFO still open, the same reversed range is again left
    // unread.
    ASSERT_EQ(ReadParameterFile(WriteRequest({{"InputFile", Path("a.kqd")},
                                              {"UnitNO", "0"},
                                              {"StartDataNO", "9"},
                                              {"EndDataNO", "3"}})
                                    .c_str(),
                                r),
              0);
    EXPECT_EQ(r.firstRecord, -1);
    // One open end is allowed: from record 5 to the last.
    ASSERT_EQ(ReadParameterFile(WriteRequest({{"InputFile", Path("a.kqd")},
                                              {"UnitNO", "0"},
                                              {"FIFONO", "0"},
                                              {"StartDataNO", "5"},
                                              {"EndDataNO", "-1"}})
                                    .c_str(),
                                r),
              0);
    EXPECT_EQ(r.firstRecord, 5);
    EXPECT_EQ(r.lastRecord, -1);
}

TEST_F(ConvaroTest, RefusedRequests) {
    const std::string input = Path("a.kqd");
    // The input must exist for the case where the output is the input. A new output with the
    // extension .kqd would be refused for its extension alone, whereas an existing file may have
    // any extension, so only the identity check is left to refuse it.
    Touch(input);
    // The file name alone is over 300 characters, so the path is too long whatever the test folder
    // is called.
    const std::string longPath = Path(std::string(300, 'x') + ".kqd");
    // Each case breaks one rule and sets what that rule needs to apply. Reversed groups need
    // GROUP, and reversed records need both a unit and a FIFO; without these the same values would
    // be accepted, as the next test shows for groups.
    struct Case {
        const char* what;
        RequestLines lines;
    } cases[] = {
        {"no InputFile", {{"ConversionType", "ASCII"}}},
        {"empty InputFile", {{"InputFile", ""}}},
        {"InputFile NONE", {{"InputFile", "none"}}},
        {"unknown type", {{"InputFile", input}, {"ConversionType", "CSV"}}},
        {"unknown selection", {{"InputFile", input}, {"GroupOrChannel", "BOTH"}}},
        {"group 0 in group mode",
         {{"InputFile", input}, {"GroupOrChannel", "GROUP"}, {"StartGroupNO", "0"}}},
        {"reversed groups in group mode",
         {{"InputFile", input},
          {"GroupOrChannel", "GROUP"},
          {"StartGroupNO", "5"},
          {"EndGroupNO", "4"}}},
        {"reversed channels in channel mode",
         {{"InputFile", input}, {"StartChannelNO", "5"}, {"EndChannelNO", "4"}}},
        {"reversed records",
         {{"InputFile", input},
          {"UnitNO", "0"},
          {"FIFONO", "0"},
          {"StartDataNO", "9"},
          {"EndDataNO", "3"}}},
        {"step 0", {{"InputFile", input}, {"Step", "0"}}},
        {"negative step", {{"InputFile", input}, {"Step", "-3"}}},
        {"path that fills its buffer", {{"InputFile", longPath}}},
        {"result path that fills its buffer", {{"InputFile", input}, {"ResultFile", longPath}}},
        {"output path that fills its buffer", {{"InputFile", input}, {"OutputFile", longPath}}},
        {"new output with another extension",
         {{"InputFile", input}, {"OutputFile", Path("out.csv")}}},
        {"output that is the input", {{"InputFile", input}, {"OutputFile", input}}},
        {"result file that is the input", {{"InputFile", input}, {"ResultFile", input}}},
    };
    for (const Case& c : cases) {
        ConversionRequest r;
        EXPECT_EQ(ReadParameterFile(WriteRequest(c.lines).c_str(), r), kJobBadRequest) << c.what;
    }
    ConversionRequest r;
    // A request file that cannot be found gives the same code as one with bad content.
    EXPECT_EQ(ReadParameterFile(Path("missing.ini").c_str(), r), kJobBadRequest);
}

// The counterpart of RefusedRequests: odd values that must still give kJobOk. Some are ignored
// because the selection does not use them, some are brought to the nearest open end, some are kept
// and match nothing later, and long texts are cut. A YES key with extra letters is simply not YES,
// so it counts as off.
TEST_F(ConvaroTest, ValuesTheRulesSelectNothingWithOrCutAreNotRefused) {
    const std::string input = Path("a.kqd");
    Touch(input);
    // The lines of a case are added after a valid InputFile line. A null check means that
    // acceptance alone is tested. The first channel of -2147483648 is the smallest int: taking one
    // off it to count from 0 would overflow, so it has to be brought to 0 without that
    // subtraction.
    struct Case {
        const char* what;
        RequestLines lines;
        std::function<void(const ConversionRequest&)> check;
    } cases[] = {
        // Each range counts only in the selection that uses it.
        {"group 0 in channel mode",
         {{"StartGroupNO", "0"}},
         [](const ConversionRequest& r) { EXPECT_TRUE(r.byChannel); }},
        {"reversed groups in channel mode", {{"StartGroupNO", "5"}, {"EndGroupNO", "4"}}, nullptr},
        {"reversed channels in group mode",
         {{"GroupOrChannel", "GROUP"}, {"StartChannelNO", "5"}, {"EndChannelNO", "4"}},
         [](const ConversionRequest& r) { EXPECT_FALSE(r.byChannel); }},
        // Channel numbers beyond the open ends select as the open ends do;
        // a negative last channel selects nothing.
        {"negative first channel",
         {{"StartChannelNO", "-2147483648"}},
         [](const ConversionRequest& r) { EXPECT_EQ(r.firstChannel, 0); }},
        {"last channel beyond 99999",
         {{"EndChannelNO", "100000"}},
         [](const ConversionRequest& r) { EXPECT_EQ(r.lastChannel, 99999); }},
        {"negative channels",
         {{"StartChannelNO", "-7"}, {"EndChannelNO", "-5"}},
         [](const ConversionRequest& r) { EXPECT_EQ(r.lastChannel, -1); }},
        // A unit or FIFO no channel has selects nothing when the job runs.
        {"unit below -1",
         {{"UnitNO", "-2"}, {"FIFONO", "1"}},
         [](const ConversionRequest& r) {
             // The unit is kept as given, but a negative unit is not one chosen unit, so FIFONO 1
             // is not read and the FIFO stays -1.
             EXPECT_EQ(r.unit, -2);
             EXPECT_EQ(r.fifo, -1);
         }},
        {"FIFO beyond the fourth",
         {{"UnitNO", "0"}, {"FIFONO", "4"}},
         [](const ConversionRequest& r) { EXPECT_EQ(r.fifo, 4); }},
        {"FIFO below -1",
         {{"UnitNO", "0"}, {"FIFONO", "-3"}},
         [](const ConversionRequest& r) { EXPECT_EQ(r.fifo, -3); }},
        // A negative record number leaves its end open.
        {"records below -1",
         {{"UnitNO", "0"}, {"FIFONO", "0"}, {"StartDataNO", "-5"}, {"EndDataNO", "-9"}},
         [](const ConversionRequest& r) {
             // Both ends become -1 before they could count as reversed; compared as written, -9
             // lies below -5 and the request would be refused.
             EXPECT_EQ(r.firstRecord, -1);
             EXPECT_EQ(r.lastRecord, -1);
         }},
        // Texts that are not paths are cut to their buffers.
        {"comment of 1100 characters",
         {{"ResultComment", std::string(1100, 'c')}},
         [](const ConversionRequest& r) {
             // 1023 characters and the closing zero fill a buffer of 1024. The identification
             // texts below keep 259 in the same way.
             EXPECT_TRUE(r.hasComment);
             EXPECT_EQ(r.resultComment, std::string(1023, 'c'));
         }},
        {"identification text of 300 characters",
         {{"PackageName", std::string(300, 'p')}},
         [](const ConversionRequest& r) { EXPECT_EQ(r.packageName, std::string(259, 'p')); }},
        {"long word for a YES key",
         {{"Overwrite", "YES" + std::string(300, 'S')}},
         [](const ConversionRequest& r) { EXPECT_FALSE(r.overwrite); }},
        // Only NONE means no comment; an empty one is an empty line.
        {"empty comment",
         {{"ResultComment", ""}},
         [](const ConversionRequest& r) {
             // hasComment tells an empty comment from none; the text is empty in both cases, so
             // the text alone cannot decide.
             EXPECT_TRUE(r.hasComment);
             EXPECT_EQ(r.resultComment, "");
         }},
        {"comment NONE",
         {{"ResultComment", "none"}},
         [](const ConversionRequest& r) { EXPECT_FALSE(r.hasComment); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The input line goes first, because the first line with a key is the one that counts.
        RequestLines lines = {{"InputFile", input}};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        ConversionRequest r;
        ASSERT_EQ(ReadParameterFile(WriteRequest(lines).c_str(), r), kJobOk);
        if (c.check) c.check(r);
    }
}

TEST_F(ConvaroTest, OutputIsRefusedWhenItIsTheInputUnderAnotherName) {
    const std::string input = Path("a.kqd");
    Touch(input);
    // Comparing path texts would miss both links. The symbolic link leads to the input by its
    // target, and the hard link is a second name of the same file, with no target to follow.
    ASSERT_EQ(symlink(input.c_str(), Path("link.txt").c_str()), 0);
    ASSERT_EQ(link(input.c_str(), Path("hard.txt").c_str()), 0);
    ConversionRequest r;
    // The name ends in .txt, which suits a text output, so the refusal can only come from the file
    // behind it.
    EXPECT_EQ(
        ReadParameterFile(
            WriteRequest({{"InputFile", input}, {"OutputFile", Path("link.txt")}}).c_str(), r),
        kJobBadRequest);
    // The result file gets the same check, since writing it through the hard link would overwrite
    // the input too.
    EXPECT_EQ(
        ReadParameterFile(
            WriteRequest({{"InputFile", input}, {"ResultFile", Path("hard.txt")}}).c_str(), r),
        kJobBadRequest);
}

TEST_F(ConvaroTest, OutputFileRules) {
    const std::string input = Path("data/a.kqd");
    std::filesystem::create_directories(Path("data"));
    // The folder has to exist beforehand: that is what makes Path("out") a folder to write into
    // and not a new file without the right extension.
    std::filesystem::create_directories(Path("out"));
    Touch(Path("existing.csv"));
    // A folder gets the input's file name plus the extension of the kind, with or without a
    // closing slash. An existing file is accepted whatever its extension, a new one must have the
    // extension of its kind in any case of letters, and an empty value works like a missing key.
    struct Case {
        const char* type;
        std::string output, expected;
    } cases[] = {
        {"EXCEL", Path("out"), Path("out/a.kqd.xls")},
        {"LOTUS", Path("out/"), Path("out/a.kqd.wrk")},
        {"ASCII", Path("existing.csv"), Path("existing.csv")},
        {"ASCII", Path("new.TXT"), Path("new.TXT")},
        {"ASCII", "", input + ".txt"},
    };
    for (const Case& c : cases) {
        ConversionRequest r;
        ASSERT_EQ(ReadParameterFile(WriteRequest({{"InputFile", input},
                                                  {"ConversionType", c.type},
                                                  {"OutputFile", c.output}})
                                        .c_str(),
                                    r),
                  0)
            << c.output;
        EXPECT_EQ(r.outputPath, c.expected);
    }
}

// A text cut to its buffer in the Japanese build keeps whole characters: a
// double-byte character that would end beyond the buffer is left out.
TEST_F(ConvaroTest, JapaneseBuildCutsTextsBetweenCharacters) {
    // The flavour is a setting of the whole process and no part of the request, so it has to be
    // set before the request is read.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    // Two characters of two bytes each. After 1021 letters the first one ends exactly at 1023 and
    // stays, while the second is dropped. After 1022 letters only one byte is free, so neither
    // stays and the text ends one byte short. The package name does the same at its limit: 258 + 2
    // = 260 is over 259.
    const std::string japanese = "\x93\xFA\x96\x7B"; // 日本 in code page 932
    struct Case {
        const char* key;
        std::string value;
        // A pointer to the member lets one loop check different fields of the request.
        std::string ConversionRequest::*field;
        std::string expected;
    } cases[] = {
        {"ResultComment", std::string(1021, 'c') + japanese, &ConversionRequest::resultComment,
         std::string(1021, 'c') + "\x93\xFA"},
        {"ResultComment", std::string(1022, 'c') + japanese, &ConversionRequest::resultComment,
         std::string(1022, 'c')},
        {"PackageName", std::string(258, 'p') + japanese, &ConversionRequest::packageName,
         std::string(258, 'p')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ConversionRequest r;
        ASSERT_EQ(ReadParameterFile(
                      WriteRequest({{"InputFile", Path("a.kqd")}, {c.key, c.value}}).c_str(), r),
                  kJobOk);
        // The dot binds tighter than .*, so this reads the field that c.field points to within r.
        EXPECT_EQ(r.*c.field, c.expected);
    }
    // The flavour would outlast this test; OutputFileRules, for one, expects the English extension
    // .wrk for Lotus.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST_F(ConvaroTest, JapaneseBuildNamesLotusOutputWj2) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    ConversionRequest r;
    const std::string input = Path("a.kqd");
    EXPECT_EQ(ReadParameterFile(
                  WriteRequest({{"InputFile", input}, {"ConversionType", "LOTUS"}}).c_str(), r),
              0);
    EXPECT_EQ(r.outputPath, input + ".wj2");
    // b.wrk does not exist, so the extension rule applies to it, and in this build .wrk is no
    // longer the extension for Lotus.
    EXPECT_EQ(ReadParameterFile(WriteRequest({{"InputFile", input},
                                              {"ConversionType", "LOTUS"},
                                              {"OutputFile", Path("b.wrk")}})
                                    .c_str(),
                                r),
              kJobBadRequest);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST_F(ConvaroTest, OutputFileNames) {
    // out.0000.txt exists in each case. Overwriting ignores it, so numbering starts at 0000.
    // Without overwriting, one planned file takes out.txt if that is free; otherwise the search
    // passes 0000 and stops at 0001. Three planned files are numbered even though out.txt is free,
    // and they start at 0001 for the same reason.
    struct Case {
        bool overwrite;
        int planned;
        bool existing;
        std::vector<std::string> names; // successive names, relative to the folder
    } cases[] = {
        {true, 1, true, {"out.txt"}},
        {true, 3, false, {"out.0000.txt", "out.0001.txt", "out.0002.txt"}},
        {false, 1, false, {"out.txt"}},
        // Existing numbered names are skipped; the counter runs on.
        {false, 1, true, {"out.0001.txt"}},
        {false, 3, false, {"out.0001.txt", "out.0002.txt", "out.0003.txt"}},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty folder, or files left by the case before would change
        // which names are free.
        std::filesystem::remove_all(Path("o"));
        std::filesystem::create_directories(Path("o"));
        if (c.existing) Touch(Path("o/out.txt"));
        Touch(Path("o/out.0000.txt"));
        // A new document starts its name counter again; with a shared one the numbers would run on
        // from the case before.
        CGKQCVDocument document;
        document.m_request.outputPath = Path("o/out.txt");
        document.m_request.overwrite = c.overwrite;
        document.m_plannedFiles = c.planned;
        // The calls run on the same document, so each name depends on the ones asked for before
        // it.
        for (const std::string& name : c.names)
            EXPECT_EQ(document.MakeOutputFileName(), Path("o/" + name))
                << c.overwrite << " " << c.planned;
    }
    CGKQCVDocument tooLong;
    // 1 + 255 + 4 = 260 characters, one more than the longest accepted name of 259. An empty name
    // is the refusal.
    tooLong.m_request.outputPath = "/" + std::string(255, 'p') + ".txt";
    EXPECT_EQ(tooLong.MakeOutputFileName(), "");
    // The counter outgrows four digits: the longer name that would not fit
    // is refused, not cut.
    CGKQCVDocument counted;
    counted.m_request.outputPath = "/" + std::string(249, 'p') + ".txt";
    // With overwriting on, existing files play no part, so only the length decides. Two planned
    // files make the names numbered.
    counted.m_request.overwrite = true;
    counted.m_plannedFiles = 2;
    // The name with 9999 has 1 + 249 + 5 + 4 = 259 characters and just fits. The next number,
    // 10000, has one digit more and makes 260.
    counted.m_nameCounter = 9999;
    EXPECT_EQ(counted.MakeOutputFileName(), "/" + std::string(249, 'p') + ".9999.txt");
    EXPECT_EQ(counted.MakeOutputFileName(), "");
}

} // namespace
