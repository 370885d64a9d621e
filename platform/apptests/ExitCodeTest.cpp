// ExitInstance's value is the exit code of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

int RunProbe(const std::string& arg) {
    std::string cmd = "QT_QPA_PLATFORM=offscreen '" + std::string(std::getenv("KQ_BIN_DIR")) +
                      "/../tests/app_exit_probe' " + arg + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExitCode, IsTheValueOfExitInstance) {
    EXPECT_EQ(RunProbe("stop"), 7);
    EXPECT_EQ(RunProbe("quit"), 9);
    // Qt objects the application object holds go before the process ends.
    EXPECT_EQ(RunProbe("menu"), 7);
}

} // namespace
