// The program itself: TrimloE starts to its window, which other programs
// find over the window bus, and ends with 0 when that window is closed; a
// stored password that does not read ends it at the start with message
// 4703 and a non-zero code.
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Window.h"
#include "platform/WindowBus.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kWaitRounds = 500; // 20 ms each

std::string ProfilePath() {
    return kq::RegistryProfilePath("HALVERN Vistaro", "Calibrator");
}

// The exit code, pumping this program's messages meanwhile; STILL_ACTIVE
// when the program did not end in time.
DWORD WaitForExit(const PROCESS_INFORMATION& info) {
    DWORD code = STILL_ACTIVE;
    for (int i = 0; i < kWaitRounds && code == STILL_ACTIVE; ++i) {
        kq::PumpMessages();
        GetExitCodeProcess(info.hProcess, &code);
        if (code == STILL_ACTIVE) usleep(20000);
    }
    return code;
}

TEST(CalibProgram, StartsToItsWindowAndEndsWithZeroWhenItCloses) {
    kq::StartGui();
    std::remove(ProfilePath().c_str());
    std::string line = "TrimloE";
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &program));
    HWND window = 0;
    for (int i = 0; i < kWaitRounds && !window; ++i) {
        window = FindWindow(nullptr, "Calibrator");
        if (!window) usleep(20000);
    }
    ASSERT_NE(window, HWND(0));
    EXPECT_TRUE(kq::BusPostMessage(window, WM_CLOSE));
    EXPECT_EQ(WaitForExit(program), DWORD(0));
    CloseHandle(program.hProcess);
    // The profile was written on the way out.
    char host[16] = "unset";
    GetPrivateProfileString("Network", "HostName", "unset", host, sizeof host,
                            ProfilePath().c_str());
    EXPECT_STREQ(host, "");
}

TEST(CalibProgram, AStoredPasswordThatDoesNotReadEndsTheStart) {
    ASSERT_TRUE(WritePrivateProfileString("Calibrator", "Password", "pbkdf2-sha256$0$x$y",
                                          ProfilePath().c_str()));
    // Without a user the password dialog takes its default button (OK,
    // nothing typed) and the message goes to standard error.
    const std::string command = "KQ_NONINTERACTIVE=1 '" + std::string(std::getenv("KQ_BIN_DIR")) +
                                "/TrimloE' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_NE(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("Password"), std::string::npos) << output;
    EXPECT_NE(output.find("W4703"), std::string::npos) << output;
    EXPECT_NE(output.find("The password is wrong."), std::string::npos) << output;
}

} // namespace
