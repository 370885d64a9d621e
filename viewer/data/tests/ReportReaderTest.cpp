// The text reader of report and manual-sample files: lines and fields, the
// header groups and their defaults, the blocks of a report, result codes.
#include "ReportFixture.h"
#include "ReportReaders.h"

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rptest;

namespace {
// Walks the positions from 0 up to End(), which lies one past the last line, and copies each whole
// line, keyword and TABs included.
std::vector<std::string> Texts(const CReportTextLineList& list) {
    std::vector<std::string> out;
    for (ReportPosition p = 0; p < list.End(); ++p)
        out.push_back(list.At(p).GetText().str());
    return out;
}

// Fields count from 0, so field 0 is the keyword and field 1 the first value.
struct FieldCase {
    const char* line;
    int field;
    const char* expected;
};

// A field that lies past the last TAB answers the whole line: field 3 of "A\tB" is "A\tB". A field
// that exists but is empty answers "", as field 1 of "Model\t" does. An empty field 0 is the
// exception: "\tB" comes back whole.
TEST(ReportTextLine, FieldsFollowTheWholeLineRule) {
    const FieldCase cases[] = {
        {"A\tB\tC", 0, "A"},   {"A\tB\tC", 2, "C"},   {"A\t\tC", 1, ""},
        {"Model", 1, "Model"}, // fewer TABs: the whole line
        {"Model\t", 1, ""},    {"A\tB", 3, "A\tB"},   {"\tB", 0, "\tB"},
        {"", 0, ""},           {"Ch\t1\t2\t", 3, ""},
    };
    for (const FieldCase& c : cases) {
        CReportTextLine line{CString(c.line)};
        EXPECT_EQ(line.Field(c.field).str(), c.expected) << c.line << " field " << c.field;
    }
    // The count is the number of TABs plus one, so the trailing TAB opens a fourth, empty field. A
    // line without TABs still has one.
    EXPECT_EQ(CReportTextLine(CString("Ch\t1\t2\t")).FieldCount(), 4);
    EXPECT_EQ(CReportTextLine(CString("Ch")).FieldCount(), 1);
}

TEST(ReportTextLine, KeywordTestIgnoresCaseButNotTrailBytes) {
    EXPECT_TRUE(CReportTextLine(CString("MODEL\tx")).IsKeyword("Model"));
    EXPECT_TRUE(CReportTextLine(CString("data type\tx")).IsKeyword("Data Type"));
    // The whole first field must match, so neither a longer word nor a keyword in a later field
    // counts.
    EXPECT_FALSE(CReportTextLine(CString("Models\tx")).IsKeyword("Model"));
    EXPECT_FALSE(CReportTextLine(CString("x\tModel")).IsKeyword("Model"));

    // Two double-byte characters of code page 932 whose trail bytes differ
    // only in case; in 1252 they are four single bytes.
    CReportTextLine line{CString("\x83\x61\x83\x62\tx")};
    // Seen as single bytes, 0x61 and 0x41 are the letters a and A, and 0x62 and 0x42 are b and B,
    // so folding case makes the two keywords equal. This check relies on the single-byte flavour
    // still being set.
    EXPECT_TRUE(line.IsKeyword("\x83\x41\x83\x42"));
    // As trail bytes after 0x83 the same values are parts of characters, not letters, and must not
    // be folded.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    bool japanese = line.IsKeyword("\x83\x41\x83\x42");
    // The flavour outlasts this test, so it is set back at once. The result waits in a local and
    // is checked afterwards.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_FALSE(japanese);
}

// Carriage returns directly before a line feed are dropped, even two of them as after "b". An
// empty line is kept as a line, and the last line counts without a line feed.
TEST(ReportTextFile, LineEnds) {
    std::string path = WriteFile("ends.txt", "a\r\nb\r\r\nc\n\nd\n\re");
    CReportTextFile file(path.c_str());
    CReportTextLineList list;
    ASSERT_EQ(file.Open(), kReportOk);
    EXPECT_EQ(list.ReadAll(file), kReportOk);
    file.Close();
    // "\re" is a line of its own: a carriage return ends nothing by itself.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "", "d", "\re"}));

    // A missing file shows at Open, before any line is asked for.
    CReportTextFile missing(MissingPath("none.txt").c_str());
    EXPECT_EQ(missing.Open(), kReportCannotOpen);
}

// One field of 200000 characters forces a line to be put together from several reads. The short
// "B" after it shows that reading resumes at the right byte.
TEST(ReportTextFile, LongLinesCrossTheBuffer) {
    std::string big(200000, 'x');
    std::string path = WriteFile("long.txt", "A\t" + big + "\nB");
    CReportTextFile file(path.c_str());
    CReportTextLineList list;
    ASSERT_EQ(file.Open(), kReportOk);
    ASSERT_EQ(list.ReadAll(file), kReportOk);
    // Must hold before At(0) and At(1) are used.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.At(0).Field(1).str(), big);
    EXPECT_EQ(list.At(1).GetText().str(), "B");
}

// Header reading ends at the first "Data Type" line and leaves that line out. In the first case
// the "Ch" line behind it is therefore not read, although its keyword belongs to the header. The
// second case has no such line and takes everything, with "model" left in its own case.
TEST(ReportTextLineList, HeaderLinesStopAtTheFirstOtherKeyword) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"TOVK\nReport Data\tV1\nModel\tM\nData Type\tFree\nCh\t1\n",
         {"TOVK", "Report Data\tV1", "Model\tM"}},
        {"TOVK\nReport Data\tV1\nmodel\tM\nCh\t1", // runs to the end of the file
         {"TOVK", "Report Data\tV1", "model\tM", "Ch\t1"}},
    };
    for (const Case& c : cases) {
        std::string path = WriteFile("header.rpz", c.text);
        CReportTextFile file(path.c_str());
        CReportTextLineList list;
        ASSERT_EQ(file.Open(), kReportOk);
        EXPECT_EQ(list.ReadHeaderLines(file), kReportOk);
        EXPECT_EQ(Texts(list), c.lines) << c.text;
    }
}

// One header case: the file text and what the reader must have made of it.
struct HeaderCase {
    const char* name;
    std::string text;
    int code; // of ReadFile
    // Left empty in the cases that must fail, where only the result code counts.
    std::function<void(const CReportHeaderReader&)> check;
};

// The magic word and the file type must match in exact case, while the keywords after them may be
// in any case.
TEST(ReportHeaderReader, HeaderTable) {
    const HeaderCase cases[] = {
        {"magic word in lower case", "tovk\nReport Data\tV1\n", kReportBadHeader, nullptr},
        {"magic word with trailing text", "TOVKX\nReport Data\tV1\n", kReportBadHeader, nullptr},
        {"one line only", "TOVK\n", kReportBadHeader, nullptr},
        {"empty file", "", kReportBadHeader, nullptr},
        {"file type in other case", "TOVK\nreport data\tV1\n", kReportBadHeader, nullptr},
        {"defaults", ReportHead(), kReportOk,
         [](const CReportHeaderReader& r) {
             // An absent model is a single blank, whereas an absent serial number further down is
             // an empty string.
             EXPECT_EQ(r.GetFormat().GetModel().str(), " ");
             EXPECT_EQ(r.GetFormat().GetLanguageCode().str(), "US-ASCII");
             EXPECT_EQ(r.GetFormat().GetDateFormat().str(), "YYYY/MM/DD hh:mm:ss_nnn");
             EXPECT_EQ(r.GetFileSection().GetFileStatus().str(), "Complete");
             EXPECT_EQ(r.GetFileSection().GetStartTime().str(), "1970/01/01 00:00:00");
             EXPECT_EQ(r.GetFileSection().GetReportSet().str(), "Free");
             EXPECT_EQ(r.GetFileSection().GetSerialNo().str(), "");
             EXPECT_EQ(Texts(r.GetFileSection().GetExtraData()),
                       std::vector<std::string>{"Extra Data\tUndef"});
             // Some defaults are whole lines with their keyword, such as this one, and others bare
             // values, such as "Complete". Field 1 works on both, because a line without a TAB
             // answers itself.
             EXPECT_EQ(r.GetChannelSection().GetTypes().str(), "Type\tUndef");
             EXPECT_EQ(r.GetChannelSection().GetKinds().str(), "Kind\tInst");
             EXPECT_EQ(r.GetChannelSection().CountChannels(), 0);
             EXPECT_EQ(r.GetVersion().str(), "V01.00");
         }},
        {"MODEL in capitals", ReportHead() + "MODEL\tKQ-9\n", kReportOk,
         [](const CReportHeaderReader& r) { EXPECT_EQ(r.GetFormat().GetModel().str(), "KQ-9"); }},
        {"Model alone", ReportHead() + "Model\n", kReportOk,
         [](const CReportHeaderReader& r) { EXPECT_EQ(r.GetFormat().GetModel().str(), "Model"); }},
        {"Model and TAB", ReportHead() + "Model\t\n", kReportOk,
         [](const CReportHeaderReader& r) { EXPECT_EQ(r.GetFormat().GetModel().str(), " "); }},
        {"no version", "TOVK\nReport Data\n", kReportOk,
         [](const CReportHeaderReader& r) { EXPECT_EQ(r.GetVersion().str(), "Report Data"); }},
        {"trailing TAB on Ch", ReportHead() + "Ch\t1\t2\t\n", kReportOk,
         [](const CReportHeaderReader& r) {
             // "Ch\t1\t2\t" has four fields, and without the keyword three are left: the trailing
             // TAB counts as a channel with an empty number.
             EXPECT_EQ(r.GetChannelSection().CountChannels(), 3);
             EXPECT_EQ(ReportField(r.GetChannelSection().GetChannels(), 3).str(), "");
         }},
        {"CR LF, CR CR LF, last line without LF", "TOVK\r\nReport Data\tV2\r\r\nModel\tM1\r\nCh\t7",
         kReportOk,
         [](const CReportHeaderReader& r) {
             // Both carriage returns before the line feed are gone, so none sticks to the version.
             EXPECT_EQ(r.GetVersion().str(), "V2");
             EXPECT_EQ(r.GetFormat().GetModel().str(), "M1");
             EXPECT_EQ(r.GetChannelSection().GetChannels().str(), "Ch\t7");
         }},
        {"repeated keywords",
         ReportHead() + "Model\tA\nExtra Data\tx\nModel\tB\n"
                        "File Status\tS1\nExtra Data\ty\nFile Status\tS2\n",
         kReportOk,
         [](const CReportHeaderReader& r) {
             // Of repeated lines the last one wins. "Extra Data" lines are collected instead,
             // behind the default entry that stays first.
             EXPECT_EQ(r.GetFormat().GetModel().str(), "B");
             // The file section keeps the line as read, keyword included, while the format section
             // answers the bare field.
             EXPECT_EQ(r.GetFileSection().GetFileStatus().str(), "File Status\tS2");
             // The first "Extra Data" lies before the last format line.
             EXPECT_EQ(Texts(r.GetFileSection().GetExtraData()),
                       (std::vector<std::string>{"Extra Data\tUndef", "Extra Data\ty"}));
         }},
        {"groups after their predecessors' last lines",
         ReportHead() + "Ch\t1\nModel\tM\nUnit\tV\nFile Status\tLate\nTag\tT\nSerial No.\t9\n",
         kReportOk,
         [](const CReportHeaderReader& r) {
             // "Serial No." is the file group's last line: the channel group
             // starts after it and finds neither "Ch" nor "Tag".
             EXPECT_EQ(r.GetFileSection().GetFileStatus().str(), "File Status\tLate");
             // The groups are searched one after another, each from behind the last line of the
             // group before. "Model" is the last format line, so the "Ch" line above it is already
             // passed when the file group begins.
             EXPECT_EQ(r.GetFileSection().GetSerialNo().str(), "Serial No.\t9");
             EXPECT_EQ(r.GetChannelSection().GetChannels().str(), "");
             EXPECT_EQ(r.GetChannelSection().GetTags().str(), "");
             // With no channel line found and nothing behind "Serial No.", the data position is
             // the end of the list.
             EXPECT_EQ(r.GetDataPosition(), r.GetAllLines().End());
         }},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteFile("case.rpz", c.text);
        CReportHeaderReader reader;
        CReportTextFile file(path.c_str());
        // The reader opens the file itself, so the test passes it unopened.
        EXPECT_EQ(reader.ReadFile(file), c.code);
        // An empty std::function tests false, and calling one would throw.
        if (c.check) c.check(reader);
        // The preview reads the header lines only, with the same answer.
        CReportHeaderReader header;
        CReportTextFile again(path.c_str());
        // Equal codes mean that the preview refuses the same headers as a full read.
        EXPECT_EQ(header.ReadHeader(again), c.code);
    }
}

// The three vectors run in parallel, with one entry for each block that must be kept.
struct BlockCase {
    const char* name;
    const char* data;
    std::vector<std::string> dataTypes; // of the blocks read
    std::vector<std::string> times;
    std::vector<std::vector<std::string>> values;
};

// A block is a "Data Type" line, then an optional "Time" and an optional "Status" in that order,
// then at least one value line. The first block that breaks this form is dropped and ends the
// data: with "Status" before "Time", the "Time" line stands where a value is due, so no block is
// left. Value keywords may be in any case, as "max" shows. The stray "Comment" line keeps the two
// blocks before it and hides the well-formed third.
TEST(ReportFileReader, Blocks) {
    const BlockCase cases[] = {
        {"no block", "", {}, {}, {}},
        {"no Time line",
         "Data Type\tDaily\nStatus\tOK\nAve\t1\n",
         {"Data Type\tDaily"},
         {"1970/01/01 00:00:00"},
         {{"Ave\t1"}}},
        {"Time after Status ends the data",
         "Data Type\tDaily\nStatus\tOK\nTime\t2026/01/01 00:00:00\nAve\t1\n",
         {},
         {},
         {}},
        {"block without value lines ends the data",
         "Data Type\tFree\nTime\tT1\nStatus\nData Type\tFree\nTime\tT2\nAve\t1\n",
         {},
         {},
         {}},
        {"two blocks, then a stray line",
         "Data Type\tHourly\nTime\tT1\nStatus\tS\nAve\t1\nmax\t2\nCount\t3\n"
         "Data Type\tHourly\nTime\tT2\nInst\t4\nComment\tx\nData Type\tHourly\nTime\tT3\nAve\t5",
         {"Data Type\tHourly", "Data Type\tHourly"},
         {"Time\tT1", "Time\tT2"},
         {{"Ave\t1", "max\t2", "Count\t3"}, {"Inst\t4"}}},
        {"file ends inside the time part", "Data Type\tFree\nTime\tT1", {}, {}, {}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = WriteFile("blocks.rpz", ReportHead() + "Ch\t1\n" + c.data);
        CReportFileReader reader;
        CReportTextFile file(path.c_str());
        // Data that end early are no error: the result is still kReportOk, and the block count
        // alone shows what was kept.
        ASSERT_EQ(reader.Read(file), kReportOk);
        const CReportBlockList& blocks = reader.GetBlocks();
        // The loop indexes the expected vectors by block, so the counts must agree first.
        ASSERT_EQ(blocks.GetCount(), c.dataTypes.size());
        for (size_t i = 0; i < blocks.GetCount(); ++i) {
            EXPECT_EQ(blocks.At(i).GetDataType().str(), c.dataTypes[i]);
            // A time that was read comes with its keyword, as "Time\tT1", but the 1970 default is
            // the bare value.
            EXPECT_EQ(blocks.At(i).GetTimeSection().GetTime().str(), c.times[i]);
            EXPECT_EQ(Texts(blocks.At(i).GetValues()), c.values[i]);
        }
    }
}

TEST(ReportFileReader, StatusLineDefaultsToABlank) {
    std::string path =
        WriteFile("status.rpz", ReportHead() + "Data Type\tFree\nTime\tT\nAve\t1\n"
                                               "Data Type\tFree\nStatus\tOK\tNG\nAve\t1\n");
    CReportFileReader reader;
    CReportTextFile file(path.c_str());
    ASSERT_EQ(reader.Read(file), kReportOk);
    ASSERT_EQ(reader.GetBlocks().GetCount(), 2u);
    // The blank stands in for the missing line. A line that was read, as in the second block, is
    // kept whole.
    EXPECT_EQ(reader.GetBlocks().At(0).GetTimeSection().GetStatus().str(), " ");
    EXPECT_EQ(reader.GetBlocks().At(1).GetTimeSection().GetStatus().str(), "Status\tOK\tNG");
}

TEST(ManualFileReader, EveryLineAfterTheHeaderIsData) {
    std::string path =
        WriteFile("m.mnz", ManualHead() + "Model\tM\nCh\t1\t2\n"
                                          "2026/01/01 00:00:00\t1.0\t2.0\n\nCh\tagain\n");
    CManualFileReader reader;
    CReportTextFile file(path.c_str());
    ASSERT_EQ(reader.Read(file), kReportOk);
    // The second "Ch" line is the channel group's last line; data begin after it.
    EXPECT_EQ(Texts(reader.GetDataLines()), std::vector<std::string>{});
    // The later line replaces "Ch\t1\t2". The sample line and the empty line between the two are
    // passed over with the header.
    EXPECT_EQ(reader.GetChannelSection().GetChannels().str(), "Ch\tagain");

    // No header keyword comes after "Ch" here, so the data start right behind it. The empty line
    // is kept, and "Data" and "Ave" have no special meaning in a manual file.
    path = WriteFile("m2.mnz", ManualHead() + "Ch\t1\t2\nData\t1\t2\n\nAve\t3\n");
    CManualFileReader second;
    CReportTextFile file2(path.c_str());
    ASSERT_EQ(second.Read(file2), kReportOk);
    EXPECT_EQ(Texts(second.GetDataLines()), (std::vector<std::string>{"Data\t1\t2", "", "Ave\t3"}));
}

TEST(ReportReaders, ResultCodes) {
    std::string report = WriteFile("r.rpz", ReportHead() + "Data Type\tFree\nAve\t1\n");
    std::string manual = WriteFile("m.mnz", ManualHead() + "x\n");
    std::string other = WriteFile("o.txt", Head("Other Data"));
    std::string badMagic = WriteFile("b.rpz", "Tovk\nReport Data\tV1\n");
    std::string missing = MissingPath("missing.rpz");
    struct Case {
        // Refers to the strings declared above, which outlive the table.
        const std::string& path;
        // The expected codes of ReadHeader, the report reader and the manual reader, in that
        // order. Both full readers test the type before the header's own result. For the bad magic
        // word the type line still says "Report Data", so the report reader passes its type test
        // and answers kReportBadHeader, while the manual reader answers kReportNotManual.
        int header, report, manual;
    } cases[] = {
        {report, kReportOk, kReportOk, kReportNotManual},
        {manual, kReportOk, kReportNotReport, kReportOk},
        {other, kReportBadHeader, kReportNotReport, kReportNotManual},
        {badMagic, kReportBadHeader, kReportBadHeader, kReportNotManual},
        // The type test comes first and the type is still the default.
        {missing, kReportCannotOpen, kReportNotReport, kReportCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // One file object for each reader, as each opens and reads the file on its own.
        CReportTextFile a(c.path.c_str()), b(c.path.c_str()), d(c.path.c_str());
        CReportHeaderReader header;
        CReportFileReader reportReader;
        CManualFileReader manualReader;
        EXPECT_EQ(header.ReadHeader(a), c.header);
        EXPECT_EQ(reportReader.Read(b), c.report);
        EXPECT_EQ(manualReader.Read(d), c.manual);
    }
}

TEST(ReportReaders, ReadErrorIsReported) {
    std::string path = WriteFile("err.mnz", ManualHead() + "Ch\t1\n");
    // Makes the reads fail while other calls, such as opening, go on as usual: 0 means no fault.
    // The name is compared as a std::string, since comparing the pointers would not compare the
    // text.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "ReadFile" ? ERROR_READ_FAULT : 0;
    });
    // The manual reader is the one to use here: its type test accepts the default type, so the
    // read error itself comes through.
    CManualFileReader reader;
    CReportTextFile file(path.c_str());
    int code = reader.Read(file);
    // Removed before the check, because the hook would go on failing the reads of later tests.
    kq::SetFileFaultHook(nullptr);
    // Nothing was read, so the type is still the manual-sample default.
    EXPECT_EQ(code, kReportReadError);
}
} // namespace
