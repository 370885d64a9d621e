// The sync-processor's status dialog in this process (its view, its
// messages while a worker runs) and the program run as the viewer and
// scripts run it.
#include "MergelyStatusDlg.h"
#include "SyncFixtures.h"

#include "gadget/GBarProgress.h"
#include "gadget/GLabel.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {
using namespace synctest;

// The viewer's window as far as the dialog sees it: takes the result and
// answers it with UM_JOB_DONE, and counts UM_CHILD_CLOSED.
class Parent : public CWnd {
public:
    HWND dialog = 0;
    std::vector<DWORD> results;
    int closed = 0;
    WPARAM closedWindow = 0;

protected:
    BOOL OnCopyData(CWnd*, COPYDATASTRUCT* data) override {
        results.push_back(static_cast<DWORD>(data->dwData));
        ::PostMessage(dialog, UM_JOB_DONE, 0, 0);
        return TRUE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == UM_CHILD_CLOSED) {
            ++closed;
            closedWindow = wParam;
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

class StatusDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "Viewer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0));
    }
    void TearDown() override {
        dialog.reset();
        parent.DestroyWindow();
        master.reset();
    }
    // A dialog for a job of the parent window (so it waits for a start).
    void Open(LONG mode, LONG showMessages, const std::string& input = "/nowhere/run.kqd") {
        CMergelyCommandLineInfo info;
        info.m_parent = parent.m_hWnd;
        info.m_input = input;
        info.m_mode = mode;
        info.m_showMessages = showMessages;
        dialog = std::make_unique<CMergelyStatusDlg>();
        ASSERT_EQ(dialog->SetupCommandLine(info), 0);
        ASSERT_TRUE(dialog->CreateDialogWindow());
        parent.dialog = dialog->m_hWnd;
        kq::PumpMessages();
    }
    template <class T> T* Gadget(int id) {
        return static_cast<T*>(dialog->StatusRoot()->FindChildById(id));
    }
    CString Text(int id) {
        CString text;
        Gadget<CGLabel>(id)->GetText(text);
        return text;
    }

    std::unique_ptr<CGRootMaster> master;
    Parent parent;
    std::unique_ptr<CMergelyStatusDlg> dialog;
};

TEST_F(StatusDialogTest, ShownViewHasItsGadgetsAndTheCaptionOfTheMode) {
    struct Case {
        LONG mode;
        const char* caption;
    } cases[] = {{0, "Synchronizing Process Status"}, {1, "Combining Process Status"}};
    for (const Case& c : cases) {
        Open(c.mode, 1, c.mode ? "/nowhere/run.kqd" : "/nowhere/run.kqd");
        CString caption;
        dialog->GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), c.caption);
        EXPECT_TRUE(dialog->IsWindowVisible());
        RECT r;
        dialog->GetWindowRect(&r);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        // The frame is about the 400 x 150 the dialog asks for (sized before
        // the window system framed it, by the frame of the program's other
        // windows), the client area what the frame leaves of it.
        EXPECT_NEAR(r.right, 400, 8);
        EXPECT_NEAR(r.bottom, 150, 8);
        RECT client;
        dialog->GetClientRect(&client);
        EXPECT_GT(client.right, 300);
        EXPECT_GT(client.bottom, 100);
        CGKQSPRoot* root = dialog->StatusRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetChildCount(), 5);
        EXPECT_EQ(Gadget<CGPrimitive>(kStageText)->GetState(), DWORD{GS_ACTIVE});
        EXPECT_EQ(Gadget<CGPrimitive>(kChannelText)->GetState(), 0u);
        EXPECT_EQ(Gadget<CGPrimitive>(kChannelBar)->GetState(), 0u);
        EXPECT_STREQ(Text(kStageCaption).GetString(), "Status:");
        EXPECT_EQ(Gadget<CGBarProgress>(kStageBar)->GetRect(), CRect(25, 100, 375, 115));
        // It answers the viewer's probe.
        EXPECT_EQ(dialog->SendMessage(UM_PING), 1);
        dialog.reset();
    }
}

// Each build shows its own texts; the Japanese one draws the three labels
// at height 12.
TEST_F(StatusDialogTest, EachBuildShowsItsTextsAtItsLabelHeight) {
    struct Case {
        kq::BuildFlavour flavour;
        const char* caption; // UTF-8
        const char* status;  // UTF-8
        int height;
    } cases[] = {
        {kq::BuildFlavour::English, "Combining Process Status", "Status:", 14},
        {kq::BuildFlavour::Japanese, "結合処理ステータス", "ステータス:", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        kq::SetBuildFlavour(c.flavour);
        Open(1, 1);
        CString caption;
        dialog->GetWindowText(caption);
        EXPECT_EQ(kq::ToUtf8(caption.GetString()), c.caption);
        EXPECT_EQ(kq::ToUtf8(Text(kStageCaption).GetString()), c.status);
        for (int id : {kStageText, kChannelText, kStageCaption})
            EXPECT_EQ(Gadget<CGLabel>(id)->GetFontHeightSetting(), c.height) << id;
        dialog.reset();
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST_F(StatusDialogTest, SilentRunHasAZeroSizedHiddenWindow) {
    Open(0, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    RECT r;
    dialog->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_EQ(dialog->StatusRoot()->GetState(), 0u);
}

TEST_F(StatusDialogTest, WorkerReportsAreDrawnByTheDialogThread) {
    Open(0, 1);
    CWindowStatusDisplay& status = dialog->StatusDisplay();
    std::thread worker([&status] {
        status.ShowStageProgress(40, "Searching files...");
        status.ShowChannelProgress(30, "Processing Ch.01001 data... ");
    });
    worker.join();
    // Nothing drawn yet: the worker only posted.
    EXPECT_STREQ(Text(kStageText).GetString(), "");
    kq::PumpMessages();
    EXPECT_STREQ(Text(kStageText).GetString(), "Searching files...");
    EXPECT_EQ(Gadget<CGBarProgress>(kStageBar)->GetPercent(), 40);
    EXPECT_STREQ(Text(kChannelText).GetString(), "Processing Ch.01001 data... ");
    EXPECT_EQ(Gadget<CGPrimitive>(kChannelText)->GetState(), DWORD{GS_ACTIVE});
    EXPECT_EQ(Gadget<CGBarProgress>(kChannelBar)->GetPercent(), 30);
    // A finished stage and channel clear their line and bar.
    std::thread([&status] {
        status.ShowChannelProgress(100, "Processing Ch.01001 data... ");
        status.ShowStageProgress(100, "Searching files...");
    }).join();
    kq::PumpMessages();
    EXPECT_STREQ(Text(kStageText).GetString(), "");
    EXPECT_EQ(Gadget<CGBarProgress>(kStageBar)->GetPercent(), 0);
    EXPECT_EQ(Gadget<CGPrimitive>(kChannelText)->GetState(), 0u);
    EXPECT_EQ(Gadget<CGBarProgress>(kChannelBar)->GetPercent(), 0);
}

TEST_F(StatusDialogTest, RunningJobIgnoresClosingAndSecondStartsThenEndsOnJobDone) {
    Open(0, 0);
    const HWND window = dialog->m_hWnd;
    // The job fails at once (no such input) and sends its result to the
    // parent from the worker: it waits there until this thread serves it.
    EXPECT_EQ(dialog->SendMessage(UM_START_SYNC), 1);
    ASSERT_TRUE(dialog->Job().WorkerExists());
    EXPECT_EQ(dialog->SendMessage(UM_START_COMBINE), 1);
    EXPECT_EQ(dialog->Job().Mode(), 0);
    dialog->SendMessage(WM_CLOSE);
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    dialog->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(::IsWindow(window));
    // Served: the result arrives, the parent answers UM_JOB_DONE, the dialog
    // waits for the worker and closes.
    const DWORD start = GetTickCount();
    while (::IsWindow(window) && GetTickCount() - start < 20000) {
        kq::PumpMessages();
        Sleep(5);
    }
    EXPECT_FALSE(::IsWindow(window));
    ASSERT_EQ(parent.results.size(), 1u);
    EXPECT_EQ(parent.results[0], CD_SYNC_RESULT | (DWORD{1} << 16));
    EXPECT_EQ(parent.closed, 1);
    EXPECT_EQ(parent.closedWindow, static_cast<WPARAM>(window));
    EXPECT_EQ(dialog->Job().Result(), 1);
}

// The program as a script or the viewer runs it.
int RunWith(const std::string& environment, const std::string& program, const std::string& args) {
    const std::string command = environment + " timeout -s KILL 60 '" + BinFolder() + program +
                                "' " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

TEST(MergelyDialogProgram, SelfStartsShownOrSilentAndWithoutADisplay) {
    auto input = [](const std::string& name) {
        FileDesc only;
        only.number = 1;
        return WriteFile(FreshFolder("dialog_" + name), name + ".kqd", only);
    };
    // Shown, started by itself: the job ends and so does the program.
    EXPECT_EQ(RunWith("", "MergelyE", "/IFN=\"" + input("e") + "\""), 0);
    EXPECT_EQ(RunWith("", "MergelyJ", "/IFN=\"" + input("j") + "\""), 0);
    // Without any display the window layer runs offscreen.
    const std::string bare = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    const std::string silent = input("bare");
    EXPECT_EQ(RunWith(bare, "MergelyE", "/IFN=\"" + silent + "\" /SWF=0"), 0);
    EXPECT_TRUE(std::filesystem::exists(silent.substr(0, silent.size() - 4) + ".kqs"));
    EXPECT_EQ(RunWith(bare, "MergelyE", "/IFN=\"" + input("shown") + "\""), 0);
    // A refused command line: -1 before any window.
    EXPECT_EQ(RunWith(bare, "MergelyE", "/IFN=\"" + silent.substr(0, silent.size() - 4) + "\""),
              255);
}

} // namespace
