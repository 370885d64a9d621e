// ExitInstance's value is the exit code of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

constexpr const char* kOffscreen = "QT_QPA_PLATFORM=offscreen";
// Neither a display nor a chosen platform, as under cron or a bare CI job.
constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

int RunProbe(const std::string& arg, const char* environment = kOffscreen) {
    std::string cmd = std::string(environment) + " '" + std::getenv("KQ_BIN_DIR") +
                      "/../tests/app_exit_probe' " + arg + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExitCode, IsTheValueOfExitInstance) {
    EXPECT_EQ(RunProbe("stop"), 7);
    EXPECT_EQ(RunProbe("quit"), 9);
    // Qt objects the application object holds go before the process ends.
    EXPECT_EQ(RunProbe("popup"), 7);
}

TEST(ExitCode, AProgramEndsNormallyAfterItsMenusHaveBeenOpen) {
    EXPECT_EQ(RunProbe("menu"), 9);
}

TEST(ExitCode, AProgramWithWindowsRunsWithoutADisplay) {
    EXPECT_EQ(RunProbe("quit", kNoDisplay), 9);
}

// A runtime folder that others may use (or that another user owns) could
// carry fake windows and locks: the program refuses it, says why on stderr
// and in a box, and ends with a non-zero status, never 0 in silence.
TEST(ExitCode, AnUntrustedRuntimeFolderIsRefusedAloud) {
    char base[] = "/tmp/kqruntime.XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string folder = std::string(base) + "/kqsuite";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string err = std::string(base) + "/stderr";
    const std::string env =
        std::string(kOffscreen) + " KQ_NONINTERACTIVE=1 XDG_RUNTIME_DIR=" + base;
    auto run = [&] {
        const std::string cmd = env + " '" + std::getenv("KQ_BIN_DIR") +
                                "/../tests/app_exit_probe' quit >/dev/null 2>'" + err + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(), 9);
    ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
    EXPECT_EQ(run(), 1);
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Once on stderr, once in the box (answered on stderr when unattended).
    const std::string why = "The runtime folder " + folder + " can be used by other users.";
    const size_t first = text.find(why);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(why, first + why.size()), std::string::npos) << text;
    std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

} // namespace
