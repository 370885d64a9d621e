#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/WindowBus.h"

#include "ChildProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// The test's own top-level window: records what other programs send it.
class ParentWindow : public CWnd {
public:
    WPARAM postedReport = 0;
    LPARAM postedSender = 0;
    std::vector<char> copied;
    ULONG_PTR copiedCode = 0;
    DWORD copySender = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_USER + 20:
            postedReport = wParam;
            postedSender = lParam;
            return 0;
        case WM_USER + 21:
            return static_cast<LRESULT>(wParam * 10);
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            copiedCode = cds->dwData;
            copied.assign(static_cast<char*>(cds->lpData),
                          static_cast<char*>(cds->lpData) + cds->cbData);
            copySender = kq::CurrentMessageSenderPid();
            return 1;
        }
        default:
            return CWnd::WindowProc(msg, wParam, lParam);
        }
    }
};

bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    for (int i = 0; i < ms / 5; ++i) {
        kq::PumpMessages();
        if (done()) return true;
        Sleep(5);
    }
    return done();
}

class WindowBus : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        ASSERT_TRUE(
            parent.CreateEx(0, "KqBusParent", "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, 0, 0));
    }
    void TearDown() override {
        for (auto& info : started) {
            kill(static_cast<pid_t>(info.dwProcessId), SIGKILL);
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
        parent.DestroyWindow();
    }

    PROCESS_INFORMATION Start(const std::string& args) {
        std::string line = "kqbus_window.exe " + args;
        STARTUPINFO si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = 0; // SW_HIDE
        PROCESS_INFORMATION info{};
        EXPECT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &si, &info));
        started.push_back(info);
        return info;
    }

    // Waits for the child's loop, then looks for its window as the viewer
    // does: up to 50 rounds of the probe, 20 ms apart.
    HWND FindChildWindow(const PROCESS_INFORMATION& info) {
        EXPECT_EQ(WaitForInputIdle(info.hProcess, 10000), 0u);
        kqtest::ChildProbe probe{info.dwProcessId, info.dwThreadId, 0};
        for (int round = 0; round < 50 && !probe.found; ++round) {
            EnumWindows(kqtest::ProbeChildWindow, reinterpret_cast<LPARAM>(&probe));
            if (!probe.found) Sleep(20);
        }
        return probe.found;
    }

    DWORD ExitCode(HANDLE process) {
        EXPECT_EQ(WaitForSingleObject(process, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        return code;
    }

    ParentWindow parent;
    std::vector<PROCESS_INFORMATION> started;
};

unsigned long Digest(const char* data, DWORD size, ULONG_PTR code) {
    unsigned long sum = 0;
    for (DWORD i = 0; i < size; ++i)
        sum = sum * 31 + static_cast<unsigned char>(data[i]);
    return (sum ^ code ^ size) & 0x7FFFFFFF;
}

TEST_F(WindowBus, ParentAndChildExchangeMessagesBothWays) {
    char token[16];
    std::snprintf(token, sizeof(token), "%x", parent.m_hWnd);
    PROCESS_INFORMATION info = Start(std::string("child ") + token);
    HWND child = FindChildWindow(info);
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(kq::IsRemoteWindow(child));
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(FindWindow("KqBusChild", nullptr), child);
    EXPECT_EQ(FindWindow("KqBusParent", nullptr), parent.m_hWnd);
    // Tokens of the two processes come from different blocks.
    EXPECT_NE(child >> 16, parent.m_hWnd >> 16);

    // The child's owned window: found by class, its parent is the child's
    // main window (so the probe passed it over).
    HWND owned = FindWindow("KqBusOwned", nullptr);
    ASSERT_NE(owned, 0u);
    EXPECT_NE(owned, child);
    EXPECT_EQ(GetParent(owned), child);
    EXPECT_EQ(GetParent(child), 0u);

    // The parent's token from the command line names the parent's window in
    // the child: IsWindow, FindWindow and GetParent there agree.
    EXPECT_EQ(SendMessage(child, WM_USER + 19), 1);
    // Either program can bring the other's window to the front.
    EXPECT_TRUE(SetForegroundWindow(child));
    EXPECT_EQ(SendMessage(child, WM_USER + 23), 1);
    EXPECT_EQ(SendMessage(child, WM_USER + 22), 1);
    EXPECT_EQ(GetForegroundWindow(), parent.m_hWnd);

    // Numbers both ways, and who sent them.
    EXPECT_EQ(SendMessage(child, WM_USER + 10, 3, 4), 11);
    EXPECT_EQ(SendMessage(child, WM_USER + 15), static_cast<LRESULT>(getpid()));

    // A post arrives after the call has returned; the child reports it by a
    // send, with the poster its handler saw.
    EXPECT_TRUE(PostMessage(child, WM_USER + 11, 77));
    EXPECT_TRUE(PumpUntil([&] { return parent.postedReport == 77; }));
    EXPECT_EQ(parent.postedSender, static_cast<LPARAM>(getpid()));

    // The child's send reaches the parent while the parent waits in its own.
    EXPECT_EQ(SendMessage(child, WM_USER + 12, 5), 51);

    // 260 bytes of copy data each way, copied whole (zero bytes included).
    char path[260] = "/home/user/data/measurement 01.kqs";
    path[200] = '\x93';
    COPYDATASTRUCT cds{0x00200721, sizeof(path), path};
    EXPECT_EQ(SendMessage(child, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)),
              static_cast<LRESULT>(Digest(path, sizeof(path), cds.dwData)));
    EXPECT_EQ(SendMessage(child, WM_USER + 13), 1);
    ASSERT_EQ(parent.copied.size(), 260u);
    for (int i = 0; i < 260; ++i)
        ASSERT_EQ(parent.copied[i], static_cast<char>(i * 7)) << i;
    EXPECT_EQ(parent.copiedCode, 0x701u | (15u << 16));
    EXPECT_EQ(parent.copySender, info.dwProcessId);
    EXPECT_EQ(kq::CurrentMessageSenderPid(), 0u);

    // The child ends with the code it was asked to; its window is gone.
    EXPECT_TRUE(PostMessage(child, WM_USER + 14, 9));
    EXPECT_EQ(ExitCode(info.hProcess), 9u);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(SendMessage(child, WM_USER + 10, 1, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessage(child, WM_USER + 10));
}

TEST_F(WindowBus, SecondInstanceFindsTheFirstAndPostsToIt) {
    PROCESS_INFORMATION first = Start("instance");
    ASSERT_EQ(WaitForInputIdle(first.hProcess, 10000), 0u);
    HWND window = 0;
    ASSERT_TRUE(PumpUntil([&] { return (window = FindWindow("KqBusInstance", nullptr)) != 0; }));
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(window, &pid), first.dwProcessId);
    EXPECT_EQ(pid, first.dwProcessId);

    PROCESS_INFORMATION second = Start("instance");
    EXPECT_EQ(ExitCode(second.hProcess), 5u);
    EXPECT_TRUE(PumpUntil([&] { return SendMessage(window, WM_USER + 17) == 1; }));
    PostMessage(window, WM_USER + 14, 0);
    EXPECT_EQ(ExitCode(first.hProcess), 0u);
}

// Each process takes its tokens from blocks it holds locked; the blocks are
// handed out round a ring. A block whose holder lives is passed over even
// when the ring points at it, so no two live programs share a token.
TEST_F(WindowBus, LiveProgramsNeverShareATokenBlock) {
    auto block = [](HWND h) { return (h - 0x40000000u) >> 16; };
    PROCESS_INFORMATION first = Start("child 0");
    HWND firstWindow = FindChildWindow(first);
    ASSERT_NE(firstWindow, 0u);
    EXPECT_NE(block(firstWindow), block(parent.m_hWnd));

    // Point the ring back at the blocks held by the first child and by
    // this process.
    for (HWND held : {firstWindow, parent.m_hWnd}) {
        std::ofstream(kq::RuntimeFolder() + "token-blocks") << block(held) << "\n";
        PROCESS_INFORMATION next = Start("child 0");
        HWND nextWindow = FindChildWindow(next);
        ASSERT_NE(nextWindow, 0u);
        EXPECT_NE(block(nextWindow), block(firstWindow));
        EXPECT_NE(block(nextWindow), block(parent.m_hWnd));
        EXPECT_TRUE(IsWindow(firstWindow));
        EXPECT_TRUE(IsWindow(nextWindow));
    }
}

TEST_F(WindowBus, SilentOrDeadPeerEndsTheWait) {
    PROCESS_INFORMATION info = Start("child 0");
    HWND child = FindChildWindow(info);
    ASSERT_NE(child, 0u);
    kq::SetBusReplyTimeout(300);
    EXPECT_EQ(SendMessage(child, WM_USER + 18, 3000), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    kq::SetBusReplyTimeout(30000);

    kill(static_cast<pid_t>(info.dwProcessId), SIGKILL);
    ExitCode(info.hProcess);
    EXPECT_EQ(SendMessage(child, WM_USER + 10, 1, 1), 0);
    EXPECT_FALSE(IsWindow(child));
    DWORD pid = 1;
    EXPECT_EQ(GetWindowThreadProcessId(child, &pid), 0u);
    EXPECT_EQ(pid, 0u);
}

TEST_F(WindowBus, OwnWindowsAreFoundByTheirOwnTokens) {
    std::vector<HWND> seen;
    EnumWindows(
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), parent.m_hWnd);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(parent.m_hWnd, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    EXPECT_FALSE(kq::IsRemoteWindow(parent.m_hWnd));
    EXPECT_EQ(FindWindow("KqBusParent", "Parent"), parent.m_hWnd);
    EXPECT_EQ(FindWindow("KqBusParent", "Other title"), 0u);
    EXPECT_EQ(FindWindow("NoSuchClass", nullptr), 0u);

    // A window of this process that has gone is not looked for elsewhere.
    CWnd gone;
    ASSERT_TRUE(gone.CreateEx(0, "KqBusGone", "Gone", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0));
    HWND token = gone.m_hWnd;
    EXPECT_EQ(FindWindow("KqBusGone", nullptr), token);
    gone.DestroyWindow();
    EXPECT_FALSE(IsWindow(token));
    SetLastError(0);
    EXPECT_EQ(SendMessage(token, WM_USER + 21, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessage(token, WM_USER + 21, 4));
    EXPECT_EQ(FindWindow("KqBusGone", nullptr), 0u);
}

// A hostile process of the same user talks raw frames to this program's
// socket: pointers it names are never followed, frames in pieces neither
// stall the GUI thread nor get lost, and it cannot hold more than a few
// connections (or hold them long).
TEST_F(WindowBus, HostilePeerNeitherCrashesNorStallsTheProgram) {
    char dir[] = "/tmp/kqhostile.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string out = std::string(dir) + "/answers.txt";
    char line[128];
    std::snprintf(line, sizeof(line), "kqbus_tool.exe hostile %d %x %s", static_cast<int>(getpid()),
                  parent.m_hWnd, out.c_str());
    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(
        CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info));
    started.push_back(info);

    // The GUI thread keeps turning while the peer works (a read that waited
    // for the rest of a frame held it for seconds per connection).
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long long longestGapMs = 0;
    const auto end = last + std::chrono::seconds(60);
    while (WaitForSingleObject(info.hProcess, 0) != WAIT_OBJECT_0 && Clock::now() < end) {
        kq::PumpMessages();
        Sleep(5);
        auto now = Clock::now();
        longestGapMs = std::max<long long>(
            longestGapMs,
            std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
    }
    EXPECT_EQ(ExitCode(info.hProcess), 0u);
    EXPECT_LT(longestGapMs, 2500);

    std::map<std::string, std::string> answers;
    std::ifstream in(out);
    for (std::string text; std::getline(in, text);) {
        size_t blank = text.find(' ');
        answers[text.substr(0, blank)] = blank == std::string::npos ? "" : text.substr(blank + 1);
    }
    const std::string refused = "refused " + std::to_string(ERROR_INVALID_PARAMETER);
    const std::map<std::string, std::string> expected = {
        {"settext-pointer", refused},     {"gettext-pointer", refused},
        {"copydata-pointer", refused},    {"create-pointer", refused},
        {"filedialog-pointer", refused},  {"post-settext", refused},
        {"settext-as-copydata", refused}, {"numbers-with-data", "closed"},
        {"bad-magic", "closed"},          {"huge-payload", "closed"},
        {"settext-value", "ok 1"},        {"gettext-value", "ok 7 Hostile"},
        {"slow-frame", "ok 70"},          {"connections-refused", "4"},
        {"peer-limit-reached", "closed"}, {"partial-frames-dropped", "12"},
        {"ping-after", "ok 0"},
    };
    EXPECT_EQ(answers, expected);
    char title[32] = {};
    parent.GetWindowText(title, sizeof(title));
    EXPECT_STREQ(title, "Hostile");
    unlink(out.c_str());
    rmdir(dir);
}

// Text crosses by value: a program sets and reads another's window title
// with WM_SETTEXT and WM_GETTEXT (cut to the buffer); messages that would
// carry a pointer of the sender are refused before they leave.
TEST_F(WindowBus, WindowTextCrossesByValueAndPointersDoNot) {
    PROCESS_INFORMATION info = Start("child 0");
    HWND child = FindChildWindow(info);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(SendMessage(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed child")), 1);
    char text[64] = {};
    EXPECT_EQ(SendMessage(child, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text)), 13);
    EXPECT_STREQ(text, "Renamed child");
    EXPECT_EQ(SendMessage(child, WM_GETTEXTLENGTH), 13);
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(SendMessage(child, WM_GETTEXT, sizeof(small), reinterpret_cast<LPARAM>(small)), 4);
    EXPECT_STREQ(small, "Rena");
    EXPECT_TRUE(PumpUntil([&] { return FindWindow(nullptr, "Renamed child") == child; }));

    struct Case {
        bool post;
        UINT msg;
        LPARAM lParam;
    } cases[] = {
        {false, WM_CREATE, reinterpret_cast<LPARAM>(text)},
        {false, WM_COPYDATA, 0},
        {true, WM_COPYDATA, 0},
        {true, WM_SETTEXT, reinterpret_cast<LPARAM>(text)},
        {false, WM_SETFONT, 0},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        if (c.post)
            EXPECT_FALSE(PostMessage(child, c.msg, 0, c.lParam)) << c.msg;
        else
            EXPECT_EQ(SendMessage(child, c.msg, 0, c.lParam), 0) << c.msg;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.msg;
    }
    EXPECT_EQ(SendMessage(child, WM_USER + 10, 3, 4), 11) << "numbers still cross";
}

// Another process of the user may put anything at a window list's name: a
// FIFO is passed over rather than waited on, and lines of junk name no
// window.
TEST_F(WindowBus, WindowListsThatAreNotFilesOrAreJunkAreSkipped) {
    PROCESS_INFORMATION sleeper = Start("instance");
    ASSERT_EQ(WaitForInputIdle(sleeper.hProcess, 10000), 0u);
    HWND window = 0;
    ASSERT_TRUE(PumpUntil([&] { return (window = FindWindow("KqBusInstance", nullptr)) != 0; }));
    const std::string folder = kq::RuntimeFolder();
    const std::string list = folder + "windows-" + std::to_string(sleeper.dwProcessId);
    ASSERT_EQ(unlink(list.c_str()), 0);
    ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
    EXPECT_EQ(FindWindow("NoSuchClass", nullptr), 0u);
    EXPECT_FALSE(IsWindow(window));
    unlink(list.c_str());
    std::ofstream(list) << "zz\t\t\n\t\t\t\t\t\t\n1\t2\t3\tKqBusJunk\n"
                        << std::string(100000, '\t') << "\n";
    EXPECT_EQ(FindWindow("KqBusJunk", nullptr), 0u) << "token 1 is no window token";

    // Once the process has ended, its list and a list it was replacing when
    // it was killed are removed.
    const std::string temporary = list + ".~" + std::to_string(sleeper.dwProcessId) + ".k1ll3d";
    std::ofstream(temporary) << "half a list";
    kill(static_cast<pid_t>(sleeper.dwProcessId), SIGKILL);
    ASSERT_EQ(WaitForSingleObject(sleeper.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(FindWindow("KqBusJunk", nullptr), 0u);
    EXPECT_NE(access(list.c_str(), F_OK), 0);
    EXPECT_NE(access(temporary.c_str(), F_OK), 0);
}

// A program killed with SIGKILL leaves its socket, window list and token
// block in the runtime folder; the next program to start removes them,
// while those of live programs stay.
TEST_F(WindowBus, EntriesOfKilledProgramsAreRemovedAtTheNextStart) {
    const std::string folder = kq::RuntimeFolder();
    auto blocks = [&] {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* d = readdir(dir))
                if (std::strncmp(d->d_name, "token-block-", 12) == 0) names.push_back(d->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = blocks();
    PROCESS_INFORMATION killed = Start("instance");
    ASSERT_EQ(WaitForInputIdle(killed.hProcess, 10000), 0u);
    ASSERT_TRUE(PumpUntil([] { return FindWindow("KqBusInstance", nullptr) != 0; }));
    const std::string pid = std::to_string(killed.dwProcessId);
    std::vector<std::string> held;
    for (const std::string& name : blocks())
        if (!std::binary_search(before.begin(), before.end(), name)) held.push_back(name);
    ASSERT_FALSE(held.empty());
    kill(static_cast<pid_t>(killed.dwProcessId), SIGKILL);
    ASSERT_EQ(WaitForSingleObject(killed.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    for (const std::string& name : {"bus-" + pid, "windows-" + pid, held[0]})
        ASSERT_EQ(access((folder + name).c_str(), F_OK), 0) << name << " is left at first";

    PROCESS_INFORMATION next = Start("instance");
    ASSERT_EQ(WaitForInputIdle(next.hProcess, 10000), 0u);
    for (const std::string& name : {"bus-" + pid, "windows-" + pid})
        EXPECT_NE(access((folder + name).c_str(), F_OK), 0) << name;
    for (const std::string& name : held)
        EXPECT_NE(access((folder + name).c_str(), F_OK), 0) << name;
    const std::string live = std::to_string(next.dwProcessId);
    EXPECT_EQ(access((folder + "bus-" + live).c_str(), F_OK), 0);
    kill(static_cast<pid_t>(next.dwProcessId), SIGKILL);
    WaitForSingleObject(next.hProcess, 10000);
}

} // namespace
