// ExitInstance's value is the exit code of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

} // namespace
