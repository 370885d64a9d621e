// The viewer's side of the child programs, driven against the real
// sync-processor and convertor: this test is the viewer's main window on the
// window bus and answers as the main frame does (enables itself, keeps the
// job path, posts UM_JOB_DONE, answers release requests, forgets a child on
// UM_CHILD_CLOSED), taking results only from children it started.
#include "GProcessManager.h"
#include "ChildPrograms.h"
#include "SyncFixtures.h"

#include "Filacio.h"
#include "kqproto/Messages.h"

#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "platform/WindowBus.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// A program name as the process records hold it.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
using namespace synctest;

struct Report {
    DWORD code = 0;
    int result = 0;
    std::string path;
};

// The main frame as far as child programs go.
class ViewerWindow : public CWnd, public IChildProgramFrame {
public:
    explicit ViewerWindow(CGKQVWRootMaster& master) : m_master(master) {}

    HWND GetMainWindowHandle() override { return m_hWnd; }
    void SetJobRunning(bool running) override {
        jobRunning = running;
        if (running) ++jobStarts;
    }
    void SetJobPath(const std::string& path) override { jobPath = path; }
    void EnableFrame(bool enable) override {
        EnableWindow(enable);
        if (!enable) ++frameDisables;
    }
    void ShowMessageRow(int row) override { rows.push_back(row); }

    bool jobRunning = false;
    int jobStarts = 0;
    int frameDisables = 0;
    // The child record that sent the last result, and its process.
    CGProcess* reportingChild = nullptr;
    DWORD reportingPid = 0;
    std::string jobPath;
    std::vector<int> rows;
    std::vector<Report> reports;
    std::vector<std::string> releaseRequests;
    int refused = 0;
    int childrenClosed = 0;
    // The file the viewer holds open, and its answer to a release request.
    HANDLE held = INVALID_HANDLE_VALUE;
    LRESULT releaseAnswer = 1;

    void Hold(const std::string& path) {
        held = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr);
    }
    void LetGo() {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case UM_PING:
            return 1;
        case UM_CHILD_CLOSED:
            ++childrenClosed;
            m_master.OnChildClosed(static_cast<HWND>(wParam));
            return 1;
        default:
            return CWnd::WindowProc(msg, wParam, lParam);
        }
    }

    BOOL OnCopyData(CWnd*, COPYDATASTRUCT* data) override {
        if (!data) return TRUE;
        if (!m_master.m_processManager->AcceptsChildRecord(kq::CurrentMessageSenderPid(), data)) {
            ++refused;
            return FALSE;
        }
        const std::string path(static_cast<const char*>(data->lpData));
        const DWORD code = data->dwData & 0xFFFF;
        if (code == (CD_RELEASE_FILE & 0xFFFF)) {
            releaseRequests.push_back(path);
            if (releaseAnswer) LetGo();
            return static_cast<BOOL>(releaseAnswer);
        }
        if (code != CD_SYNC_RESULT && code != CD_COMBINE_RESULT) return TRUE;
        EnableWindow(TRUE);
        jobRunning = false;
        reports.push_back({code, static_cast<int16_t>(data->dwData >> 16), path});
        reportingChild = m_master.FindProcess(SyncProgramName());
        reportingPid = reportingChild ? reportingChild->m_processInfo.dwProcessId : 0;
        if (reportingChild) reportingChild->PostMessage(UM_JOB_DONE, 0, 0);
        return TRUE;
    }

private:
    CGKQVWRootMaster& m_master;
};

class ChildProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        master = std::make_unique<CGKQVWRootMaster>(nullptr, 0);
        master->CreateManagers();
        viewer = std::make_unique<ViewerWindow>(*master);
        ASSERT_TRUE(
            viewer->CreateEx(0, nullptr, "Viewer", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0));
        kq::PublishWindows();
    }
    void TearDown() override {
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        viewer->LetGo();
        viewer->DestroyWindow();
        viewer.reset();
        master.reset();
    }

    // Serves the bus until the condition holds (false after 60 s).
    template <class Condition> bool PumpUntil(Condition done) {
        const DWORD start = GetTickCount();
        while (!done()) {
            if (GetTickCount() - start > 60000) return false;
            kq::PumpMessages();
            Sleep(2);
        }
        return true;
    }

    // Whether the process has gone within a while.
    static bool Ends(DWORD processId) {
        const DWORD start = GetTickCount();
        while (HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId)) {
            CloseHandle(process);
            if (GetTickCount() - start > 30000) return false;
            Sleep(20);
        }
        return true;
    }

    // Runs one job to its end: started, reported, closed, and the child
    // gone; the job's result.
    int RunJob(bool combine, const std::string& input, std::string* output,
               CGProcess** record = nullptr) {
        const size_t reportsBefore = viewer->reports.size();
        const int closedBefore = viewer->childrenClosed;
        const int jobStartsBefore = viewer->jobStarts;
        const int frameDisablesBefore = viewer->frameDisables;
        const int started = combine ? StartCombineProcess(*viewer, *master, input, output)
                                    : StartSyncProcess(*viewer, *master, input, output);
        EXPECT_EQ(started, 1);
        if (!started) return -1000;
        // The start marked the job and disabled the frame. A quick job may
        // already have reported, and even closed, while the start waited for
        // the child; otherwise the record names the child's ping-answering
        // main window.
        EXPECT_EQ(viewer->jobStarts, jobStartsBefore + 1);
        EXPECT_EQ(viewer->frameDisables, frameDisablesBefore + 1);
        EXPECT_EQ(viewer->jobPath, *output);
        if (viewer->reports.size() == reportsBefore) {
            EXPECT_TRUE(viewer->jobRunning);
            EXPECT_FALSE(viewer->IsWindowEnabled());
        }
        if (CGProcess* child = master->FindProcess(SyncProgramName())) {
            EXPECT_EQ(child->m_name, Upper(SyncProgramName()));
            EXPECT_EQ(child->SendMessage(UM_PING, 0, 0), 1);
        } else {
            EXPECT_GT(viewer->reports.size(), reportsBefore);
        }
        EXPECT_TRUE(PumpUntil([&] {
            return viewer->reports.size() > reportsBefore && viewer->childrenClosed > closedBefore;
        }));
        EXPECT_TRUE(viewer->IsWindowEnabled());
        EXPECT_FALSE(viewer->jobRunning);
        // UM_CHILD_CLOSED freed the record.
        EXPECT_EQ(master->FindProcess(SyncProgramName()), nullptr);
        CGProcess* child = viewer->reportingChild;
        EXPECT_NE(child, nullptr);
        if (!child) return -1000;
        if (record) *record = child;
        EXPECT_EQ(child->m_window, 0u);
        EXPECT_TRUE(Ends(viewer->reportingPid));
        return viewer->reports.size() > reportsBefore ? viewer->reports.back().result : -1000;
    }

    std::unique_ptr<CGKQVWRootMaster> master;
    std::unique_ptr<ViewerWindow> viewer;
};

std::string WriteChain(const std::string& folder) {
    FileDesc first, second;
    first.number = 1;
    first.endCondition = 2;
    first.scans = 50;
    second.number = 2;
    second.startCondition = 0;
    second.firstScan = 50;
    second.scans = 50;
    const std::string input = WriteFile(folder, "p 1.kqd", first);
    WriteFile(folder, "p 2.kqd", second);
    return input;
}

} // namespace

TEST_F(ChildProgramTest, SynchronisesThroughTheRealProgramAndReusesTheRecord) {
    const std::string folder = FreshFolder("sync");
    const std::string input = WriteChain(folder);
    std::string output;
    CGProcess* first = nullptr;
    EXPECT_EQ(RunJob(false, input, &output, &first), 0);
    EXPECT_EQ(output, folder + "p 1.kqs");
    ASSERT_EQ(viewer->reports.size(), 1u);
    EXPECT_EQ(viewer->reports[0].code, CD_SYNC_RESULT);
    EXPECT_EQ(viewer->reports[0].result, 0);
    EXPECT_EQ(viewer->reports[0].path, output);
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    KQFileFifoHeaderR0102 header{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &header), 0);
    EXPECT_EQ(header.lastScan, 99);

    // The same job again: the output exists with the same content (15),
    // reported with its path; the freed record takes the second child.
    CGProcess* second = nullptr;
    EXPECT_EQ(RunJob(false, input, &output, &second), 15);
    ASSERT_EQ(viewer->reports.size(), 2u);
    EXPECT_EQ(viewer->reports[1].result, 15);
    EXPECT_EQ(viewer->reports[1].path, folder + "p 1.kqs");
    EXPECT_EQ(second, first);
    EXPECT_EQ(master->m_processManager->GetChildCount(), 1);
    EXPECT_TRUE(viewer->rows.empty());
    EXPECT_EQ(viewer->refused, 0);
}

// The Japanese viewer starts the Japanese sync-processor, which does the
// same job.
TEST_F(ChildProgramTest, TheJapaneseViewerSynchronisesThroughItsOwnProgram) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    const std::string folder = FreshFolder("sync-j");
    const std::string input = WriteChain(folder);
    std::string output;
    // While the child runs its record carries the Japanese program's name.
    EXPECT_EQ(RunJob(false, input, &output), 0);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_EQ(output, folder + "p 1.kqs");
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    KQFileFifoHeaderR0102 header{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &header), 0);
    EXPECT_EQ(header.lastScan, 99);
}

TEST_F(ChildProgramTest, CombineAnswersWithTheCombineCode) {
    const std::string folder = FreshFolder("combine");
    FileDesc a, b;
    a.number = (int64_t{1} << 32) | 3;
    b.number = (int64_t{2} << 32) | 3;
    b.scans = 4;
    const std::string input = WriteFile(folder, "a.kqd", a);
    WriteFile(folder, "b.kqd", b);
    std::string output;
    EXPECT_EQ(RunJob(true, input, &output), 0);
    EXPECT_EQ(output, folder + "a.kqc");
    ASSERT_EQ(viewer->reports.size(), 1u);
    EXPECT_EQ(viewer->reports[0].code, CD_COMBINE_RESULT);
    EXPECT_EQ(viewer->reports[0].result, 0);
    CFilacio file;
    EXPECT_EQ(file.openReadFileInfo(output.c_str()), 0);
}

TEST_F(ChildProgramTest, AHeldOlderOutputIsReleasedOnRequest) {
    const std::string folder = FreshFolder("release");
    const std::string input = WriteChain(folder);
    std::string output;
    ASSERT_EQ(RunJob(false, input, &output), 0);
    // The measurement grows: the older output must be replaced while the
    // viewer has it open.
    FileDesc third;
    third.number = 3;
    third.startCondition = 0;
    third.firstScan = 100;
    third.scans = 50;
    // The second file no longer ends the measurement.
    FileDesc second;
    second.number = 2;
    second.startCondition = 0;
    second.endCondition = 2;
    second.firstScan = 50;
    second.scans = 50;
    WriteFile(folder, "p 2.kqd", second);
    WriteFile(folder, "p 3.kqd", third);
    viewer->Hold(output);
    ASSERT_NE(viewer->held, INVALID_HANDLE_VALUE);
    // The viewer keeps it: the child cannot replace it (access denied) and,
    // with the user's yes (the default answer here), writes beside it under
    // the first numbered name; the held file stays as it was.
    viewer->releaseAnswer = 0;
    EXPECT_EQ(RunJob(false, input, &output), 0);
    ASSERT_FALSE(viewer->releaseRequests.empty());
    for (const std::string& request : viewer->releaseRequests)
        EXPECT_EQ(request, folder + "p 1.kqs");
    EXPECT_EQ(viewer->reports.back().path, folder + "p 1-1.kqs");
    {
        CFilacio older;
        ASSERT_EQ(older.openReadFileInfo((folder + "p 1.kqs").c_str()), 0);
        KQFileFifoHeaderR0102 header{};
        ASSERT_EQ(older.GetKqFileFifoHeader(0, 0, &header), 0);
        EXPECT_EQ(header.lastScan, 99);
    }
    std::filesystem::remove(folder + "p 1-1.kqs");
    // Answering 1 after closing it lets the child replace it.
    viewer->releaseAnswer = 1;
    viewer->releaseRequests.clear();
    EXPECT_EQ(RunJob(false, input, &output), 0);
    ASSERT_EQ(viewer->releaseRequests.size(), 1u);
    EXPECT_EQ(viewer->releaseRequests[0], folder + "p 1.kqs");
    EXPECT_EQ(viewer->reports.back().path, folder + "p 1.kqs");
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    KQFileFifoHeaderR0102 header{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &header), 0);
    EXPECT_EQ(header.lastScan, 149);
}

TEST_F(ChildProgramTest, AMissingProgramShowsRowElevenAndDisablesNothing) {
    std::string output;
    {
        // A bin folder without the sync-processor.
        const std::string empty = FreshFolder("emptybin");
        const std::string bin = std::getenv("KQ_BIN_DIR") ? std::getenv("KQ_BIN_DIR") : "";
        setenv("KQ_BIN_DIR", empty.c_str(), 1);
        EXPECT_EQ(StartSyncProcess(*viewer, *master, "/data/run.kqd", &output), 0);
        if (bin.empty())
            unsetenv("KQ_BIN_DIR");
        else
            setenv("KQ_BIN_DIR", bin.c_str(), 1);
    }
    EXPECT_EQ(viewer->rows, std::vector<int>{kRowCannotExecuteSync});
    EXPECT_EQ(master->m_processManager->GetChildCount(), 0);
    // A path the child's 260-byte field cannot hold is refused before a
    // start, with the same row.
    EXPECT_EQ(StartSyncProcess(*viewer, *master, "/tmp/" + std::string(300, 'a') + ".kqd", &output),
              0);
    EXPECT_EQ(viewer->rows, (std::vector<int>{kRowCannotExecuteSync, kRowCannotExecuteSync}));
    EXPECT_TRUE(viewer->IsWindowEnabled());
    EXPECT_FALSE(viewer->jobRunning);
    EXPECT_TRUE(viewer->jobPath.empty());
}

TEST_F(ChildProgramTest, StartGivesUpOnAChildThatEndsOrStaysBusy) {
    // A child that ends before it has a window (a refused command line) is
    // not waited for.
    DWORD start = GetTickCount();
    EXPECT_EQ(master->StartProcess("MergelyE.EXE /IFN=\"/data/noext\" /SWF=0", FALSE, 0), nullptr);
    EXPECT_LT(GetTickCount() - start, 5000u);
    // A child that never serves the bus is given up after the bound.
    CGProcess::SetStartBound(500);
    start = GetTickCount();
    EXPECT_EQ(master->StartProcess("kqbus_tool.exe sleep 20000 0", FALSE, 0), nullptr);
    EXPECT_LT(GetTickCount() - start, 15000u);
    CGProcess::SetStartBound(30000);
    // The busy child was this test's own: it goes now rather than holding
    // the test's output open until it ends.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        long parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == getpid() && name == "(kqbus_tool)")
            kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    }
    EXPECT_EQ(master->m_processManager->GetChildCount(), 0);
}

TEST_F(ChildProgramTest, CommandLinePathsArriveUnchanged) {
    // Each path, split the way the child's system splits it, gives back the
    // switches and paths unchanged: no blank, quote or trailing backslash
    // adds or changes an argument.
    const std::string inputs[] = {
        "/data/run 1.kqd",          R"(/data/a"b.kqd)", R"(/data/x\" /OFN=evil.kqs.kqd)",
        R"(/data/dir\ /TYP=1.kqd)", "/data/plain.kqd",
    };
    for (const std::string& input : inputs) {
        std::string output, commandLine;
        ASSERT_TRUE(master->BuildSyncCommandLine("MergelyE.EXE", input, &output, &commandLine,
                                                 kSyncJob, static_cast<HWND>(0x1A2B)))
            << input;
        const std::vector<std::string> words = kq::SplitCommandLine(commandLine);
        const std::vector<std::string> expected{"MergelyE.EXE", "/PWH=1a2b", "/IFN=" + input,
                                                "/OFN=" + output, "/TYP=0"};
        EXPECT_EQ(words, expected) << commandLine;
    }
    std::string output, commandLine;
    ASSERT_TRUE(master->BuildSyncCommandLine("MergelyE.EXE", "/d/a.kqd", &output, &commandLine,
                                             kCombineJob, 0));
    EXPECT_EQ(output, "/d/a.kqc");
    EXPECT_EQ(commandLine, R"(MergelyE.EXE /PWH=0 /IFN="/d/a.kqd" /OFN="/d/a.kqc" /TYP=1)");

    // A real run with a quote and blanks in the input's name.
    const std::string folder = FreshFolder("quoted");
    FileDesc only;
    only.number = 1;
    only.endCondition = 1;
    const std::string input = WriteFile(folder, R"(odd "name" x.kqd)", only);
    ASSERT_EQ(RunJob(false, input, &output), 0);
    EXPECT_EQ(output, folder + R"(odd "name" x.kqs)");
    EXPECT_EQ(viewer->reports.back().path, output);
    EXPECT_TRUE(std::filesystem::exists(output));
}

TEST_F(ChildProgramTest, RecordsFromStrangersOrOfTheWrongSizeAreIgnored) {
    CGProcessManager& manager = *master->m_processManager;
    char path[kCopyDataBytes] = "/data/out.kqs";
    COPYDATASTRUCT good{CD_SYNC_RESULT, kCopyDataBytes, path};
    // Nobody started: no sender is accepted, the own process neither.
    EXPECT_FALSE(manager.AcceptsChildRecord(GetCurrentProcessId(), &good));
    EXPECT_FALSE(manager.AcceptsChildRecord(0, &good));
    // A record of a started child is accepted only whole: 260 bytes with
    // the terminator inside.
    CGProcess* child = manager.FindFreeRecord();
    child->m_window = static_cast<HWND>(0x77);
    child->m_processInfo.dwProcessId = 4242;
    EXPECT_TRUE(manager.AcceptsChildRecord(4242, &good));
    COPYDATASTRUCT shorter{CD_SYNC_RESULT, kCopyDataBytes - 1, path};
    EXPECT_FALSE(manager.AcceptsChildRecord(4242, &shorter));
    char unterminated[kCopyDataBytes];
    std::memset(unterminated, 'x', sizeof unterminated);
    COPYDATASTRUCT open{CD_SYNC_RESULT, kCopyDataBytes, unterminated};
    EXPECT_FALSE(manager.AcceptsChildRecord(4242, &open));
    EXPECT_FALSE(manager.AcceptsChildRecord(4242, nullptr));
    // Once the child's window has closed, its records are no longer taken.
    master->OnChildClosed(static_cast<HWND>(0x77));
    EXPECT_FALSE(manager.AcceptsChildRecord(4242, &good));
}
