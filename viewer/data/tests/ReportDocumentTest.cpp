// The report and manual-sample documents: what they keep of a file, the
// block lists, the preview's header facts and the path fields.
#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "ReportFixture.h"
#include "ReportText.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves the declaration of environ to the program. RunRptgen hands it to posix_spawn, so
// the generator runs with this process's environment, HOME included.
extern char** environ;

using namespace rptest;

namespace {
// Copies into plain std::string values, so that one EXPECT_EQ compares a whole list and prints
// both sides when they differ.
std::vector<std::string> Texts(const ReportStringList& list) {
    std::vector<std::string> out;
    for (const CString& s : list)
        out.push_back(s.str());
    return out;
}

// Three blocks of different shape: the first has a Status line and two value lines, the second one
// value line and no Status, the third a lower-case type and three value lines. "Incomplete"
// differs from the reader's default "Complete", so a value read from the file can be told from one
// filled in. Two tests use this text, so a change here touches both.
const std::string kMixedReport = ReportHead() + "Model\tKQ-R\n"
                                                "File Status\tIncomplete\n"
                                                "Serial No.\tS123\n"
                                                "Start Time\t2026/03/01 10:00:00\n"
                                                "Unit No.\t4\n"
                                                "Ch\t1001\t1002\t1003\n"
                                                "Tag\tTA\tTB\tTC\n"
                                                "Unit\tdegC\n"
                                                "Data Type\tDaily\n"
                                                "Time\t2026/03/01 00:00:00\n"
                                                "Status\tOK\tOK\tNG\n"
                                                "Ave\t1\t2\t3\n"
                                                "Max\t4\t5\t6\n"
                                                "Data Type\tFree\n"
                                                "Time\t2026/03/02 00:00:00\n"
                                                "Ave\t7\t8\t9\n"
                                                "Data Type\tdaily\n"
                                                "Time\t2026/03/03 00:00:00\n"
                                                "Min\t0\t0\t0\n"
                                                "Sum\t1\t1\t1\n"
                                                "Count\t2\t2\t2\n";

TEST(ReportDocument, LoadsHeaderChannelsAndBlocks) {
    std::string path = WriteFile("data/mixed.rpz", kMixedReport);
    CGRMCReportDocument doc(nullptr, 0, nullptr);
    ASSERT_EQ(doc.LoadFile(path.c_str()), 1);

    EXPECT_EQ(doc.GetKind(), kRMReportDocument);
    // The header getters answer the value after the TAB, while the status and value lists below
    // keep whole lines.
    EXPECT_EQ(doc.GetModel().str(), "KQ-R");
    EXPECT_EQ(doc.GetFileType().str(), "Report Data");
    EXPECT_EQ(doc.GetVersion().str(), "V01.00");
    EXPECT_EQ(doc.GetFileStatus().str(), "Incomplete");
    EXPECT_EQ(doc.GetSerialNo().str(), "S123");
    EXPECT_EQ(doc.GetUnitNo().str(), "4");
    EXPECT_EQ(doc.GetStartTime().str(), "2026/03/01 10:00:00");
    EXPECT_EQ(doc.GetChannelCount(), 3);
    EXPECT_EQ(Texts(doc.GetChannelNumbers()), (std::vector<std::string>{"1001", "1002", "1003"}));
    EXPECT_EQ(Texts(doc.GetTags()), (std::vector<std::string>{"TA", "TB", "TC"}));
    // A "Unit" line shorter than "Ch": the missing fields are the whole line.
    EXPECT_EQ(Texts(doc.GetUnits()),
              (std::vector<std::string>{"degC", "Unit\tdegC", "Unit\tdegC"}));

    // "daily" is no data kind (exact case): its bit is 0.
    EXPECT_EQ(doc.GetKinds(), (std::vector<int>{kReportKindDaily, kReportKindFree, 0}));
    // The mask joins the bits of the blocks, so the unknown third kind adds nothing to it but
    // still holds its place in GetKinds.
    EXPECT_EQ(doc.GetKindMask(), kReportKindDaily | kReportKindFree);
    EXPECT_EQ(Texts(doc.GetTimes()),
              (std::vector<std::string>{"2026/03/01 00:00:00", "2026/03/02 00:00:00",
                                        "2026/03/03 00:00:00"}));
    // A block without a Status line gets a single blank, which keeps this list in step with the
    // kinds and times, index by index.
    EXPECT_EQ(Texts(doc.GetStatusLines()),
              (std::vector<std::string>{"Status\tOK\tOK\tNG", " ", " "}));
    // Blocks of 2, 1 and 3 value lines: each keeps its own count and start.
    EXPECT_EQ(doc.GetValueLinesPerBlock(), 3);
    EXPECT_EQ(doc.GetBlockValueCounts(), (std::vector<int>{2, 1, 3}));
    // The blocks' value lines lie one after another in a single list, so a block starts at the sum
    // of the counts before it: block 1 at 2, block 2 at 2 + 1 = 3.
    EXPECT_EQ(doc.GetBlockFirstValueLine(1), 2);
    EXPECT_EQ(doc.GetBlockFirstValueLine(2), 3);
    ASSERT_EQ(doc.GetValueLines().size(), 6u);
    EXPECT_EQ(doc.GetValueLines()[2].str(), "Ave\t7\t8\t9");
    ASSERT_NE(doc.GetBlockValueLine(2, 2), nullptr);
    EXPECT_EQ(doc.GetBlockValueLine(2, 2)->str(), "Count\t2\t2\t2");
    // Past a block's own lines, or past the blocks, there is no line.
    EXPECT_EQ(doc.GetBlockValueLine(1, 1), nullptr);
    EXPECT_EQ(doc.GetBlockValueLine(3, 0), nullptr);
    EXPECT_EQ(doc.GetBlockValueLine(-1, 0), nullptr);

    EXPECT_STREQ(doc.GetFileTitleText(), "mixed.rpz");
    EXPECT_STREQ(doc.GetExt(), ".rpz");
    EXPECT_EQ(doc.GetPathName().str(), path);
    EXPECT_EQ(doc.GetFullPath().str(), path);
}

TEST(ReportDocument, LoadsOnceAndStaysEmptyOnFailure) {
    std::string first = WriteFile("one.rpz", ReportHead() + "Model\tFirst\n");
    std::string second = WriteFile("two.rpz", ReportHead() + "Model\tSecond\n");
    CGRMCReportDocument doc(nullptr, 0, nullptr);
    ASSERT_EQ(doc.LoadFile(first.c_str()), 1);
    // A report that ends after its header is valid: it loads with no blocks and hence no kind
    // bits.
    EXPECT_EQ(doc.GetKindMask(), 0);
    EXPECT_TRUE(doc.GetTimes().empty());
    // The second file is as well formed as the first, so the 0 comes from the document being
    // loaded already.
    EXPECT_EQ(doc.LoadFile(second.c_str()), 0);
    EXPECT_EQ(doc.GetModel().str(), "First");

    std::string manual = WriteFile("m.mnz", ManualHead() + "Model\tM\n");
    CGRMCReportDocument wrongType(nullptr, 0, nullptr);
    EXPECT_EQ(wrongType.LoadFile(manual.c_str()), 0);
    // The file's own model "M" must not show through after a refusal.
    EXPECT_EQ(wrongType.GetModel().str(), "");
    EXPECT_EQ(wrongType.GetPathName().str(), "");
}

// Data start after the last channel line, here "Tag", and each later line is kept whole, TABs
// included.
TEST(ManualDocument, LoadsHeaderAndDataLines) {
    std::string path =
        WriteFile("m.mnz", ManualHead() + "Model\tKQ-M\nSerial No.\t77\nCh\t1\t2\nTag\tA\tB\n"
                                          "2026/01/01 00:00:00.000\t1.5\t2.5\n"
                                          "2026/01/01 00:00:01.000\t1.6\t2.6\n");
    CGRMCManualDocument doc(nullptr, 0, nullptr);
    ASSERT_EQ(doc.LoadFile(path.c_str()), 1);
    EXPECT_EQ(doc.GetKind(), kRMManualDocument);
    EXPECT_EQ(doc.GetModel().str(), "KQ-M");
    EXPECT_EQ(doc.GetSerialNo().str(), "77");
    EXPECT_EQ(doc.GetChannelCount(), 2);
    // No "Unit" line: every unit is the (empty) whole line.
    EXPECT_EQ(Texts(doc.GetUnits()), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Texts(doc.GetDataLines()),
              (std::vector<std::string>{"2026/01/01 00:00:00.000\t1.5\t2.5",
                                        "2026/01/01 00:00:01.000\t1.6\t2.6"}));

    std::string report = WriteFile("r.rpz", ReportHead());
    CGRMCManualDocument wrongType(nullptr, 0, nullptr);
    // The two header lines alone make a loadable report, so it is the type that is refused here.
    EXPECT_EQ(wrongType.LoadFile(report.c_str()), 0);
}

// The preview accepts both file types through a manual document, unlike LoadFile, which refuses a
// report.
TEST(ManualDocument, GetFileInfo) {
    std::string report = WriteFile("info.rpz", kMixedReport);
    // "Model" with an empty field shows as a single blank, and the absent "File Status" line as
    // "Complete".
    std::string manual = WriteFile("info.mnz", ManualHead() + "Model\t\nCh\t1\t2\n1\t2\t3\n");
    std::string broken = WriteFile("broken.rpz", "TOVK\n");
    struct Case {
        std::string path;
        bool ok;
        const char *model, *type, *version, *status;
        int channels;
    } cases[] = {
        {report, true, "KQ-R", "Report Data", "V01.00", "Incomplete", 3},
        {manual, true, " ", "Manual Sample Data", "V01.00", "Complete", 2},
        {broken, false, " ", " ", " ", " ", 0},
        {MissingPath("none.mnz"), false, " ", " ", " ", " ", 0},
        {MissingPath(""), false, " ", " ", " ", " ", 0}, // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CGRMCManualDocument doc(nullptr, 0, nullptr);
        // The outputs start with values that no case expects, so a failing call must itself set
        // the blanks and the 0.
        CString model("x"), type("x"), version("x"), status("x");
        int channels = -1;
        EXPECT_EQ(doc.GetFileInfo(c.path.c_str(), model, type, version, status, channels), c.ok);
        EXPECT_EQ(model.str(), c.model);
        EXPECT_EQ(type.str(), c.type);
        EXPECT_EQ(version.str(), c.version);
        EXPECT_EQ(status.str(), c.status);
        EXPECT_EQ(channels, c.channels);
    }
}

TEST(ReportDocuments, PathsBeyondTheFieldsAreRefused) {
    // A folder deeper than the 256-byte field, holding valid files.
    std::string deep = "deep/" + std::string(150, 'a') + "/" + std::string(150, 'b') + "/";
    // The folders below home already take 5 + 151 + 151 = 307 bytes, yet each name has at most
    // 150, which common file systems can still create.
    std::string report = WriteFile(deep + "r.rpz", ReportHead());
    std::string manual = WriteFile(deep + "m.mnz", ManualHead());
    CGRMCReportDocument reportDoc(nullptr, 0, nullptr);
    CGRMCManualDocument manualDoc(nullptr, 0, nullptr);
    EXPECT_EQ(reportDoc.LoadFile(report.c_str()), 0);
    EXPECT_EQ(manualDoc.LoadFile(manual.c_str()), 0);
    // The refusal leaves the folder field empty rather than holding a cut-off path.
    EXPECT_STREQ(reportDoc.GetDir(), "");
    // A refused path leaves the report document free to load another file.
    std::string near = WriteFile("r.rpz", ReportHead());
    EXPECT_EQ(reportDoc.LoadFile(near.c_str()), 1);

    // A name and extension of 200 bytes each fit their fields but not the title.
    EXPECT_FALSE(CGRMVDocument::PathFits(
        ("/tmp/" + std::string(200, 'n') + "." + std::string(199, 'e')).c_str()));
    // Name and extension make 200 + 4 = 204 bytes here, against 200 + 1 + 199 = 400 above.
    EXPECT_TRUE(CGRMVDocument::PathFits(("/tmp/" + std::string(200, 'n') + ".rpz").c_str()));
}
} // namespace

namespace {
// Runs the suite's report generator with the given arguments; its exit code.
int RunRptgen(std::vector<std::string> args) {
    // The folder must come with its closing separator, as the program name is appended directly.
    std::string program = kq::SuiteBinFolder() + "rptgen";
    args.insert(args.begin(), program);
    // argv points into the strings of args, so args must stay unchanged from here until the spawn.
    // The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns its error number directly and searches no PATH. The answer -1 cannot
    // collide with an exit code, which lies in 0 to 255.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit code and counts as -1 too.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(ReportDocuments, GeneratedFilesLoad) {
    if (GetFileAttributes((kq::SuiteBinFolder() + "rptgen").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "rptgen is not built";
    std::string report = MissingPath("gen.rpz");
    ASSERT_EQ(RunRptgen({"report", report, "--channels", "32", "--blocks", "500", "--kinds",
                         "Hourly,Daily,Free", "--values", "Ave,Max,Min,Count"}),
              0);
    CGRMCReportDocument doc(nullptr, 0, nullptr);
    ASSERT_EQ(doc.LoadFile(report.c_str()), 1);
    EXPECT_EQ(doc.GetChannelCount(), 32);
    EXPECT_EQ(doc.GetBlockCount(), 500);
    // Each block holds one line for each of the four value names: 500 x 4 = 2000.
    EXPECT_EQ(doc.GetValueLines().size(), 2000u);
    EXPECT_EQ(doc.GetKindMask(), kReportKindHourly | kReportKindDaily | kReportKindFree);
    EXPECT_EQ(doc.GetTags()[31].str(), "TAG32");

    std::string manual = MissingPath("gen.mnz");
    ASSERT_EQ(RunRptgen({"manual", manual, "--channels", "4", "--lines", "1000"}), 0);
    CGRMCManualDocument manualDoc(nullptr, 0, nullptr);
    ASSERT_EQ(manualDoc.LoadFile(manual.c_str()), 1);
    EXPECT_EQ(manualDoc.GetDataLines().size(), 1000u);
    // One leading field and four channel values make 5.
    EXPECT_EQ(ReportFieldCount(manualDoc.GetDataLines().back()), 5);

    // Bad arguments leave no file behind.
    std::string refused = MissingPath("bad.rpz");
    // The expected 2 also tells a refusal from a generator that did not run, which gives -1.
    EXPECT_EQ(RunRptgen({"report", refused, "--kinds", "Yearly"}), 2);
    EXPECT_EQ(GetFileAttributes(refused.c_str()), INVALID_FILE_ATTRIBUTES);
}
} // namespace
