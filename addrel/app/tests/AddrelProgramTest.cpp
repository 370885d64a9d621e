// The program AddrelE as real processes: one instance at a time, found and
// closed over the window bus, and started again after a close or a kill.
#include "platform/Loop.h"
#include "platform/Window.h"
#include "platform/WindowBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
constexpr auto kWindowWait = 20s;
constexpr auto kExitWait = 20s;

std::string BinFolder() {
    const char* bin = std::getenv("KQ_BIN_DIR");
    return bin ? bin : "";
}

// One AddrelE process with its standard error in a file; killed and reaped
// when the object goes, whatever the test's outcome.
class Program {
public:
    explicit Program(const std::string& errorFile) : m_errorFile(errorFile) {
        const std::string path = BinFolder() + "/AddrelE";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv = {const_cast<char*>(path.c_str()), nullptr};
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t Pid() const { return m_pid; }
    bool Running() {
        Poll();
        return m_pid > 0 && !m_status;
    }
    // The wait status once the process has ended within the wait.
    std::optional<int> WaitForExit(std::chrono::milliseconds wait = kExitWait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (Running() && std::chrono::steady_clock::now() < end) {
            kq::PumpMessages();
            std::this_thread::sleep_for(20ms);
        }
        return m_status;
    }
    void Kill() {
        if (!Running()) return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = status;
    }
    std::string ErrorText() const {
        std::ifstream in(m_errorFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void Poll() {
        if (m_pid <= 0 || m_status) return;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
    }

    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_errorFile;
};

struct Search {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CollectMainWindows(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (search->pid && pid != search->pid) return TRUE;
    // Another program's title comes over the bus.
    char title[64] = {};
    kq::BusSendMessage(hwnd, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    if (std::string(title) == "Address Setting") search->found.push_back(hwnd);
    return TRUE;
}

// The windows titled "Address Setting" (of the process, when pid is given).
std::vector<HWND> MainWindows(DWORD pid = 0) {
    Search search{pid, {}};
    EnumWindows(CollectMainWindows, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The main window of the process once it shows, found as another program
// finds it; 0 when it did not come or the process ended first.
HWND WaitForMainWindow(Program& program) {
    const auto end = std::chrono::steady_clock::now() + kWindowWait;
    while (program.Running() && std::chrono::steady_clock::now() < end) {
        kq::PumpMessages();
        if (HWND window = FindWindow(nullptr, "Address Setting")) {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == DWORD(program.Pid())) return window;
        }
        auto windows = MainWindows(DWORD(program.Pid()));
        if (!windows.empty()) return windows.front();
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

class AddrelProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        const char* home = std::getenv("HOME");
        folder = home ? home : "/tmp";
    }
    std::string ErrorFile(const char* name) const { return folder + "/" + name + ".err"; }
    std::string folder;
};

TEST_F(AddrelProgramTest, ASecondStartEndsAtOnceAndSilentlyAndTheFirstCarriesOn) {
    Program first(ErrorFile("first"));
    ASSERT_GT(first.Pid(), 0);
    HWND window = WaitForMainWindow(first);
    ASSERT_NE(window, HWND(0)) << first.ErrorText();

    Program second(ErrorFile("second"));
    ASSERT_GT(second.Pid(), 0);
    std::optional<int> status = second.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the second start did not end";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(second.ErrorText(), "") << "no message, no box";
    EXPECT_TRUE(MainWindows(DWORD(second.Pid())).empty());

    // The first runs on, untouched, and ends with 0 when asked to close.
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(kq::BusIsWindow(window));
    ASSERT_TRUE(kq::BusPostMessage(window, WM_CLOSE));
    status = first.WaitForExit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(AddrelProgramTest, OfTwoStartedTogetherExactlyOneRuns) {
    Program a(ErrorFile("together-a"));
    Program b(ErrorFile("together-b"));
    ASSERT_GT(a.Pid(), 0);
    ASSERT_GT(b.Pid(), 0);
    // One of them ends by itself; the other shows its window.
    const auto end = std::chrono::steady_clock::now() + kExitWait;
    while (a.Running() && b.Running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(a.Running(), b.Running()) << "both or neither ended";
    Program& running = a.Running() ? a : b;
    Program& ended = a.Running() ? b : a;
    EXPECT_EQ(ended.ErrorText(), "");
    HWND window = WaitForMainWindow(running);
    ASSERT_NE(window, HWND(0)) << running.ErrorText();
    EXPECT_EQ(MainWindows().size(), 1u);
    ASSERT_TRUE(kq::BusPostMessage(window, WM_CLOSE));
    std::optional<int> status = running.WaitForExit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(AddrelProgramTest, StartsAgainAfterTheFirstClosedOrWasKilled) {
    {
        Program first(ErrorFile("closed"));
        HWND window = WaitForMainWindow(first);
        ASSERT_NE(window, HWND(0)) << first.ErrorText();
        ASSERT_TRUE(kq::BusPostMessage(window, WM_CLOSE));
        ASSERT_TRUE(first.WaitForExit().has_value());
    }
    {
        Program afterClose(ErrorFile("after-close"));
        ASSERT_NE(WaitForMainWindow(afterClose), HWND(0)) << afterClose.ErrorText();
        // A kill leaves the process no chance to let go of the name.
        afterClose.Kill();
    }
    Program afterKill(ErrorFile("after-kill"));
    HWND window = WaitForMainWindow(afterKill);
    ASSERT_NE(window, HWND(0)) << afterKill.ErrorText();
    ASSERT_TRUE(kq::BusPostMessage(window, WM_CLOSE));
    std::optional<int> status = afterKill.WaitForExit();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

} // namespace
