// The programs themselves: VistaroE starts to its main window and ends with
// 0 when that closes; a second one hands over to the first and ends.
#include "MainFrm.h"

#include "kqproto/Messages.h"

#include "platform/Loop.h"
#include "platform/Mutex.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "platform/WindowBus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWaitRounds = 500; // 20 ms each

class InstanceWindow : public CWnd {
public:
    std::vector<UINT> messages;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg >= WM_USER) messages.push_back(msg);
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

bool Start(const std::string& commandLine, PROCESS_INFORMATION* info) {
    std::string line = commandLine;
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    return CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, info) != FALSE;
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

TEST(ViewerProgram, ASecondViewerBringsTheFirstToTheFrontAndEnds) {
    kq::StartGui();
    // This test is the first viewer: it holds the name and has the window.
    HANDLE mutex = CreateMutex(nullptr, TRUE, kViewerInstanceName);
    ASSERT_NE(mutex, nullptr);
    InstanceWindow first;
    ASSERT_TRUE(first.CreateEx(0, kViewerInstanceName, "Data Viewer", WS_OVERLAPPEDWINDOW, 0, 0,
                               200, 100, 0, 0));
    kq::PublishWindows();

    PROCESS_INFORMATION second{};
    ASSERT_TRUE(Start("VistaroE /data/wanted.kqd", &second));
    EXPECT_NE(WaitForExit(second), DWORD(STILL_ACTIVE));
    CloseHandle(second.hProcess);
    kq::PumpMessages();
    EXPECT_EQ(first.messages, std::vector<UINT>{UM_BRING_TO_FRONT});

    first.DestroyWindow();
    CloseHandle(mutex);
}

TEST(ViewerProgram, StartsToItsWindowAndEndsWithZeroWhenItCloses) {
    kq::StartGui();
    PROCESS_INFORMATION viewer{};
    ASSERT_TRUE(Start("VistaroE", &viewer));
    HWND window = 0;
    for (int i = 0; i < kWaitRounds && !window; ++i) {
        window = FindWindow(kViewerInstanceName, nullptr);
        if (!window) usleep(20000);
    }
    ASSERT_NE(window, HWND(0));
    EXPECT_EQ(kq::BusSendMessage(window, UM_PING), 1);
    kq::BusPostMessage(window, WM_CLOSE);
    EXPECT_EQ(WaitForExit(viewer), DWORD(0));
    CloseHandle(viewer.hProcess);
}

} // namespace
