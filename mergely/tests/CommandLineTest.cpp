// The command line, the output path rules, the retry rules for a failed
// output and the result messages.
#include "MergelyJob.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {

// Exercises the parser, the dialog and RunMergely without a real window. A viewer link stands in
// for the viewer, while RecordingMessageBoxes supplies queued answers and keeps the boxes shown.
// Dialog tests that need an output path call SetupCommandLine first, because retries, messages and
// reports all work from the path it stores.
TEST(CommandLine, TakesOnlyTheKnownSwitchesInAnyCase) {
    CMergelyCommandLineInfo info;
    // Two arguments are near misses: /IFNX= extends a known switch name, and /home/user/file.kqd
    // merely starts with a slash. Neither may overwrite m_input or stop the parsing.
    info.Parse({"/pwh=1A2B", "-IFN=/data/run.kqd", "/ofn=out.kqs", "/TYP=1", "/SWF=0",
                "/IFNX=ignored", "/home/user/file.kqd", "plain"});
    // The window handle is read as hexadecimal although the argument carries no 0x prefix.
    EXPECT_EQ(info.m_parent, 0x1A2Bu);
    EXPECT_EQ(info.m_input, "/data/run.kqd");
    EXPECT_EQ(info.m_output, "out.kqs");
    EXPECT_EQ(info.m_mode, 1);
    EXPECT_EQ(info.m_showMessages, 0);

    // With no arguments, messages are on and the mode is 0, so silence has to be requested with
    // /SWF=0.
    CMergelyCommandLineInfo defaults;
    defaults.Parse({});
    EXPECT_EQ(defaults.m_parent, 0u);
    EXPECT_EQ(defaults.m_showMessages, 1);
    EXPECT_EQ(defaults.m_mode, 0);

    CMergelyCommandLineInfo longPath;
    // The path has 1 + 300 + 4 = 305 characters; the excess length is reported through a flag of
    // its own.
    longPath.Parse({"/IFN=/" + std::string(300, 'a') + ".kqd"});
    EXPECT_TRUE(longPath.m_tooLong);
}

struct SetupCase {
    const char* input;
    const char* output;
    LONG mode;
    int result;
    // Null where the setup is refused; OutputPath() is then not checked.
    const char* path;
};

TEST(CommandLine, DerivesAndChecksTheOutputPath) {
    // Mode 0 goes with .kqs and mode 1 with .kqc. An empty output takes the input's folder and
    // base name, and a bare file name lands in the input's folder. The extension is compared
    // without regard to case but kept as typed. A missing input extension, or nothing before the
    // extension, gives -1.
    const SetupCase cases[] = {
        {"/data/run.kqd", "", 0, 0, "/data/run.kqs"},
        {"/data/run.kqd", "", 1, 0, "/data/run.kqc"},
        {"/data/run.kqd", "out.kqs", 0, 0, "/data/out.kqs"},
        {"/data/run.kqd", "/other/out.KQS", 0, 0, "/other/out.KQS"},
        {"/data/run.kqd", "/x/y.kqc", 0, -1, nullptr},
        {"/data/run.kqd", "/x/y.kqs", 1, -1, nullptr},
        {"/data/run", "", 0, -1, nullptr},
        {"/data/.kqd", "", 0, -1, nullptr},
        {"/data/run.kqd", "/x/.kqs", 0, -1, nullptr},
    };
    for (const SetupCase& c : cases) {
        CHeadlessViewerLink viewer;
        CMergelyDlg dialog(&viewer, nullptr);
        // The mode has to be set before the setup, which picks or checks the output extension by
        // it.
        dialog.SetMode(c.mode);
        EXPECT_EQ(dialog.SetupCommandLine(c.input, c.output, 0), c.result)
            << c.input << " " << c.output;
        if (c.path) {
            EXPECT_EQ(dialog.OutputPath(), c.path);
        }
    }
}

TEST(CommandLine, WrongCommandLineEndsWithMinusOneAndItsMessage) {
    kq::RecordingMessageBoxes boxes;
    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    EXPECT_EQ(RunMergely({"/IFN=/data/run.kqd", "/OFN=/x/y.kqc", "/TYP=0"}, viewer, status), -1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("E3156"), std::string::npos);
    EXPECT_NE(boxes.Shown()[0].text.find("Wrong command line parameter."), std::string::npos);
    // The refusal reaches the caller through the return value alone; no job-done notice is posted.
    EXPECT_FALSE(viewer.JobDonePosted());

    kq::RecordingMessageBoxes silent;
    // /SWF=0 suppresses the box but leaves the result at -1.
    EXPECT_EQ(RunMergely({"/IFN=/data/run", "/SWF=0"}, viewer, status), -1);
    EXPECT_TRUE(silent.Shown().empty());
}

TEST(RetryRules, AccessDeniedRenamesFromTheBaseNameAsking) {
    // Answers are used in order: the two Yes go to the first two calls with 11, and the No must
    // still be queued for the last one. If result 17 asked as well, it would consume that No.
    kq::RecordingMessageBoxes boxes({IDYES, IDYES, IDNO});
    CHeadlessViewerLink viewer;
    CMergelyDlg dialog(&viewer, nullptr);
    ASSERT_EQ(dialog.SetupCommandLine("/data/run.kqd", "", 0), 0);
    // The caller owns the counter and passes the same one to each retry, which is how the
    // numbering continues across different results.
    int counter = 0;
    EXPECT_EQ(dialog.RetryOutputError(11, &counter), 1);
    EXPECT_EQ(dialog.OutputPath(), "/data/run-1.kqs");
    EXPECT_EQ(dialog.RetryOutputError(11, &counter), 1);
    // The number is put on the original base name, so the second rename gives run-2 and not
    // run-1-2.
    EXPECT_EQ(dialog.OutputPath(), "/data/run-2.kqs");
    // The unrelated-file rename shares the counter and asks nothing.
    EXPECT_EQ(dialog.RetryOutputError(17, &counter), 1);
    EXPECT_EQ(dialog.OutputPath(), "/data/run-3.kqs");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[0].text.find("E3164"), std::string::npos);
    EXPECT_NE(boxes.Shown()[0].text.find("Change file name to /data/run-1.kqs"), std::string::npos);
    // The low four bits of the style hold the button set; the mask drops icon and other flags.
    EXPECT_EQ(boxes.Shown()[0].style & 0xF, MB_YESNO);
    // No: the run stops.
    EXPECT_EQ(dialog.RetryOutputError(11, &counter), 0);
}

TEST(RetryRules, RenamingEndsAfterABoundedNumberOfNames) {
    CHeadlessViewerLink viewer;
    CMergelyDlg dialog(&viewer, nullptr);
    dialog.SetShowMessages(false);
    ASSERT_EQ(dialog.SetupCommandLine("/data/run.kqd", "", 0), 0);
    int counter = 0, retries = 0;
    // The limit of 100000 only keeps the test from hanging if the renaming never ends. The final
    // refused call is not counted, so retries equals the number of names granted.
    while (dialog.RetryOutputError(17, &counter) == 1 && retries < 100000)
        ++retries;
    EXPECT_EQ(retries, kMaxRenames);
}

// A viewer link whose dialog has a user in front of it.
class AttendedViewerLink : public CHeadlessViewerLink {
public:
    bool UserPresent() override { return true; }
};

TEST(RetryRules, FullOrProtectedMediaMoveToTheFallbackFolderOnlyWhenTheUserSaysSo) {
    {
        AttendedViewerLink viewer;
        kq::RecordingMessageBoxes boxes({IDYES});
        CMergelyDlg dialog(&viewer, nullptr);
        ASSERT_FALSE(dialog.m_fallbackFolder.empty());
        ASSERT_EQ(dialog.SetupCommandLine("/data/run.kqd", "", 0), 0);
        int counter = 0;
        EXPECT_EQ(dialog.RetryOutputError(10, &counter), 1);
        // The name is appended directly, so the folder string has to end with its separator.
        EXPECT_EQ(dialog.OutputPath(), dialog.m_fallbackFolder + "run.kqs");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("E3163"), std::string::npos);
        // Already in the fallback folder: the disk-full message, no retry.
        EXPECT_EQ(dialog.RetryOutputError(10, &counter), 0);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_NE(boxes.Shown()[1].text.find("E3160"), std::string::npos);
    }
    // Nobody to ask (no messages, or no window for the question): the run
    // ends with the failure at the output's own place, telling it when it
    // shows messages.
    struct Case {
        bool showMessages;
        int result;
        // Start of the expected text, or null when no box may appear.
        const char* shown;
    };
    const Case cases[] = {
        {false, 9, nullptr}, {false, 10, nullptr}, {true, 9, "E3158"}, {true, 10, "E3160"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + (c.showMessages ? " shown" : " silent"));
        CHeadlessViewerLink viewer;
        // A Yes is queued although no question is expected: were one asked, the output would move
        // and the path check below would fail.
        kq::RecordingMessageBoxes boxes({IDYES});
        CMergelyDlg dialog(&viewer, nullptr);
        dialog.SetShowMessages(c.showMessages);
        ASSERT_EQ(dialog.SetupCommandLine("/data/run.kqd", "", 0), 0);
        int counter = 0;
        EXPECT_EQ(dialog.RetryOutputError(c.result, &counter), 0);
        EXPECT_EQ(dialog.OutputPath(), "/data/run.kqs");
        ASSERT_EQ(boxes.Shown().size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // rfind with position 0 matches only at the start, so the message must begin with the
            // code.
            EXPECT_EQ(boxes.Shown()[0].text.rfind(c.shown, 0), 0u);
            EXPECT_EQ(boxes.Shown()[0].style & 0xF, MB_OK);
        }
    }
}

TEST(ResultMessages, ShowTheTableRowForEachResult) {
    struct Row {
        int result;
        LONG mode;
        const char* head;
        const char* caption;
        const char* text;
    };
    // Result 6 appears twice because its message depends on the mode. Result 15 quotes the output
    // path, which is why each row runs the setup first.
    const Row rows[] = {
        {-1, 0, "E3152", "Error", "Invalid argument."},
        {3, 0, "E0003", "Error", "File read error."},
        {5, 0, "E0004", "Error", "File write error."},
        {6, 0, "M3155", "Information", "No need to synchronize."},
        {6, 1, "M3171", "Information", "No need to combine."},
        {15, 0, "M3166", "Information", "(/data/run.kqs)"},
        {16, 0, "E3168", "Error", "This file is invalid"},
    };
    for (const Row& row : rows) {
        kq::RecordingMessageBoxes boxes;
        CHeadlessViewerLink viewer;
        CMergelyDlg dialog(&viewer, nullptr);
        dialog.SetMode(row.mode);
        ASSERT_EQ(dialog.SetupCommandLine("/data/run.kqd", row.mode ? "run.kqc" : "", 0), 0);
        dialog.ShowResultMessage(row.result);
        ASSERT_EQ(boxes.Shown().size(), 1u) << row.result;
        EXPECT_EQ(boxes.Shown()[0].caption, row.caption);
        EXPECT_EQ(boxes.Shown()[0].text.rfind(row.head, 0), 0u) << boxes.Shown()[0].text;
        EXPECT_NE(boxes.Shown()[0].text.find(row.text), std::string::npos) << row.result;
    }
    kq::RecordingMessageBoxes none;
    CHeadlessViewerLink viewer;
    CMergelyDlg dialog(&viewer, nullptr);
    // Success and the unasked rename (17) have no message, so no box appears even with messages
    // on.
    dialog.ShowResultMessage(0);
    dialog.ShowResultMessage(17);
    EXPECT_TRUE(none.Shown().empty());
}

// A viewer window that records what reaches it.
class RecordingViewer : public IViewerLink {
public:
    // Only 0x42 counts as an existing window, so the handle given to the setup decides which way a
    // result is reported.
    bool ParentExists(HWND parent) override { return parent == 0x42; }
    LRESULT SendCopyData(HWND, DWORD data, const char* path) override {
        codes.push_back(data);
        // Stored as a string copy, so the pointer need not outlive the call; codes and paths share
        // the same index.
        paths.push_back(path);
        return releaseAnswer;
    }
    void PostJobDone() override { ++jobDone; }
    void SendChildClosed(HWND) override {}
    std::vector<DWORD> codes;
    std::vector<std::string> paths;
    LRESULT releaseAnswer = 0;
    int jobDone = 0;
};

TEST(Report, ResultTravelsInTheHighWordOrAsJobDone) {
    RecordingViewer viewer;
    CMergelyDlg withParent(&viewer, nullptr);
    ASSERT_EQ(withParent.SetupCommandLine("/data/run.kqd", "", 0x42), 0);
    withParent.ReportResultToParent(CD_SYNC_RESULT, -1);
    withParent.ReportResultToParent(CD_COMBINE_RESULT, 15);
    ASSERT_EQ(viewer.codes.size(), 2u);
    // The result fills the high 16 bits and the message code the low 16: -1 becomes 0xFFFF above
    // 0x0701, and 15 becomes 0x000F above 0x070D.
    EXPECT_EQ(viewer.codes[0], 0xFFFF0701u);
    EXPECT_EQ(viewer.codes[1], 0x000F070Du);
    EXPECT_EQ(viewer.paths[0], "/data/run.kqs");
    // The latest report replaces the earlier -1.
    EXPECT_EQ(withParent.Result(), 15);
    EXPECT_EQ(viewer.jobDone, 0);

    // Uses the same viewer, whose jobDone is still 0; with parent 0 the report is posted as job
    // done.
    CMergelyDlg alone(&viewer, nullptr);
    EXPECT_EQ(alone.Result(), -1) << "a run that never reports is a failure";
    ASSERT_EQ(alone.SetupCommandLine("/data/run.kqd", "", 0), 0);
    alone.ReportResultToParent(CD_SYNC_RESULT, 0);
    EXPECT_EQ(viewer.jobDone, 1);
    EXPECT_EQ(alone.Result(), 0);
}

} // namespace
