// The convertor's status dialog in this process, and ConvaroE started the
// way the viewer starts it: the shown status window, the end-of-job message
// at a parent window, and close requests while it converts.
#include "ConvaroDlg.h"
#include "ConvaroFixture.h"

#include "gadget/GBarProgress.h"
#include "gadget/GLabel.h"
#include "gadget/GRootMaster.h"

#include "kqproto/Messages.h"

#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/WindowBus.h"

#include <atomic>
#include <cstdlib>
#include <sys/wait.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class ConvaroDialogTest : public ConvaroTest {
protected:
    void SetUp() override {
        ConvaroTest::SetUp();
        kq::StartGui();
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
    }
    void TearDown() override {
        master.reset();
        ConvaroTest::TearDown();
    }

    // Starts the program as the viewer does and serves the bus until it
    // ends; its exit code, read every 50 ms. While it runs, each visit may
    // look at it.
    template <class Visit> DWORD RunAsViewer(const std::string& request, Visit visit) {
        std::string line = "ConvaroE.EXE ";
        std::string quoted;
        EXPECT_TRUE(kq::QuoteCommandArgument(request, &quoted));
        line += quoted;
        STARTUPINFO startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &info))
            return 0xDEAD;
        DWORD code = STILL_ACTIVE;
        const DWORD start = GetTickCount();
        while (GetExitCodeProcess(info.hProcess, &code) && code == STILL_ACTIVE &&
               GetTickCount() - start < 60000) {
            visit(info);
            kq::PumpMessages();
            Sleep(50);
        }
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
        return code;
    }

    std::unique_ptr<CGRootMaster> master;
};

// A parent window that keeps every copy-data record it gets.
class ResultWindow : public CWnd {
public:
    struct Record {
        DWORD code;
        DWORD size;
        std::string path;
    };
    std::vector<Record> records;

protected:
    BOOL OnCopyData(CWnd*, COPYDATASTRUCT* data) override {
        records.push_back({static_cast<DWORD>(data->dwData), data->cbData,
                           std::string(static_cast<const char*>(data->lpData))});
        return TRUE;
    }
};

HWND ProgramWindow(DWORD processId) {
    struct Find {
        DWORD pid;
        HWND found;
    } find{processId, 0};
    EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* f = reinterpret_cast<Find*>(lParam);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid != f->pid) return TRUE;
            f->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

} // namespace

// The window of either kind; the library's progress over the planned files;
// OK, Cancel and closing ignored until the worker has ended.
TEST_F(ConvaroDialogTest, StatusWindowShowsWithProgressOnlyAndIgnoresClosingWhileWorking) {
    struct Case {
        bool showProgress;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        ConversionRequest request;
        request.showProgress = c.showProgress;
        CConvaroDlg dialog;
        const HWND window = dialog.Open(request);
        ASSERT_NE(window, 0u);
        kq::PumpMessages();
        RECT r;
        dialog.GetWindowRect(&r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(dialog.IsWindowVisible() != FALSE, c.showProgress);
        CString title;
        dialog.GetWindowText(title);
        EXPECT_STREQ(title.GetString(), "Status");
        if (c.showProgress) {
            dialog.GetClientRect(&r);
            EXPECT_GE(r.right, 300);
            EXPECT_GE(r.bottom, 90);
            CString text;
            static_cast<CGLabel*>(dialog.StatusRoot()->FindChildById(1))->GetText(text);
            EXPECT_STREQ(text.GetString(), "Converting ...");
        } else {
            // Sized to nothing: no client area (a frame, if the window
            // system gives one, is all that is left).
            dialog.GetClientRect(&r);
            EXPECT_EQ(r.right - r.left, 0);
            EXPECT_EQ(dialog.StatusRoot()->GetState(), 0u);
        }
        // Four planned files; the second at 50 % shows (100 + 50) / 4.
        CGKQCVDocument document;
        document.m_plannedFiles = 4;
        std::atomic<bool> ended{false};
        dialog.PostMessage(UM_CONVERT_PROGRESS, 0, 100);
        dialog.PostMessage(UM_CONVERT_PROGRESS, 0, 50);
        dialog.PostMessage(WM_CLOSE);
        dialog.PostMessage(WM_SYSCOMMAND, SC_CLOSE);
        dialog.PostMessage(WM_COMMAND, IDOK);
        // Reaches the window only when it is still there: the third file
        // done gives (200 + 0) / 4.
        dialog.PostMessage(UM_CONVERT_PROGRESS, 0, 100);
        dialog.JobDone(0);
        // The job-done handler waits for the worker's end.
        std::thread worker([&ended] {
            Sleep(100);
            ended = true;
        });
        dialog.Run(document, [&ended] { return ended.load(); });
        worker.join();
        EXPECT_EQ(dialog.ShownPercent(), 50);
        EXPECT_FALSE(::IsWindow(window));
    }
}

// Each build shows its own title and status line.
TEST_F(ConvaroDialogTest, EachBuildShowsItsOwnTexts) {
    struct Case {
        kq::BuildFlavour flavour;
        const char* title; // UTF-8
        const char* text;  // UTF-8
    } cases[] = {
        {kq::BuildFlavour::English, "Status", "Converting ..."},
        {kq::BuildFlavour::Japanese, "ステータス", "変換中 ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        kq::SetBuildFlavour(c.flavour);
        ConversionRequest request;
        request.showProgress = true;
        CConvaroDlg dialog;
        ASSERT_NE(dialog.Open(request), 0u);
        kq::PumpMessages();
        CString title, text;
        dialog.GetWindowText(title);
        EXPECT_EQ(kq::ToUtf8(title.GetString()), c.title);
        static_cast<CGLabel*>(dialog.StatusRoot()->FindChildById(1))->GetText(text);
        EXPECT_EQ(kq::ToUtf8(text.GetString()), c.text);
        CGKQCVDocument document;
        dialog.JobDone(0);
        dialog.Run(document, [] { return true; });
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST_F(ConvaroDialogTest, ProgramReportsItsResultFileToTheNamedWindow) {
    ResultWindow parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0));
    kq::PublishWindows();
    const std::string input = WriteDataFile(SmallFile(2, 30));
    const std::string withResult =
        WriteRequest({{"InputFile", input},
                      {"OutputFile", Path("o.txt")},
                      {"ResultFile", Path("result.txt")},
                      {"ShowProgress", "YES"},
                      {"ParentHWND", std::to_string(static_cast<unsigned>(parent.m_hWnd))}},
                     "with result.ini");
    EXPECT_EQ(RunAsViewer(withResult, [](const PROCESS_INFORMATION&) {}), 0u);
    kq::PumpMessages();
    ASSERT_EQ(parent.records.size(), 1u);
    EXPECT_EQ(parent.records[0].code, CD_CONVERT_RESULT);
    EXPECT_EQ(parent.records[0].size, static_cast<DWORD>(kCopyDataBytes));
    EXPECT_EQ(parent.records[0].path, Path("result.txt"));
    EXPECT_TRUE(Exists(Path("o.txt")));

    // Without a result file nothing is sent.
    const std::string without =
        WriteRequest({{"InputFile", input},
                      {"OutputFile", Path("p.txt")},
                      {"ParentHWND", std::to_string(static_cast<unsigned>(parent.m_hWnd))}},
                     "without.ini");
    EXPECT_EQ(RunAsViewer(without, [](const PROCESS_INFORMATION&) {}), 0u);
    kq::PumpMessages();
    EXPECT_EQ(parent.records.size(), 1u);

    // A hidden run is told alike: the window layer is loaded for the notice.
    const std::string hidden =
        WriteRequest({{"InputFile", input},
                      {"OutputFile", Path("q.txt")},
                      {"ResultFile", Path("hidden result.txt")},
                      {"ParentHWND", std::to_string(static_cast<unsigned>(parent.m_hWnd))}},
                     "hidden.ini");
    EXPECT_EQ(RunAsViewer(hidden, [](const PROCESS_INFORMATION&) {}), 0u);
    kq::PumpMessages();
    ASSERT_EQ(parent.records.size(), 2u);
    EXPECT_EQ(parent.records[1].path, Path("hidden result.txt"));
    parent.DestroyWindow();
}

TEST_F(ConvaroDialogTest, ProgramIgnoresCloseRequestsWhileConverting) {
    // Enough rows that the job is still converting when the requests come.
    const std::string input = WriteDataFile(SmallFile(16, 250000));
    const std::string request = WriteRequest(
        {{"InputFile", input}, {"OutputFile", Path("big.txt")}, {"ShowProgress", "YES"}});
    // Every visit asks the window to close. The window lives only while the
    // job runs, so each request reaches a converting program: one that
    // obeyed would end before its job, without the output or its exit code.
    int closeRequests = 0;
    const DWORD code = RunAsViewer(request, [&](const PROCESS_INFORMATION& info) {
        if (HWND window = ProgramWindow(info.dwProcessId))
            if (::PostMessage(window, WM_CLOSE, 0, 0)) ++closeRequests;
    });
    EXPECT_EQ(code, 0u);
    EXPECT_GT(closeRequests, 0);
    EXPECT_TRUE(Exists(Path("big.txt")));
}

TEST_F(ConvaroDialogTest, ProgramRunsWithoutADisplay) {
    const std::string input = WriteDataFile(SmallFile(2, 30));
    const std::string request = WriteRequest(
        {{"InputFile", input}, {"OutputFile", Path("bare.txt")}, {"ShowProgress", "YES"}});
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout -s "
                                "KILL 60 \"$KQ_BIN_DIR/ConvaroE\" '" +
                                request + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Exists(Path("bare.txt")));
}
