// Programs written the framework way talk through the plain window calls:
// the parent program (kqbus_app) starts its child with its own m_hWnd on the
// command line and checks the whole exchange itself; this test starts the
// parent, finds its frame by class from outside and tells it to begin.
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/WindowBus.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(FrameworkPrograms, ParentAndHiddenChildExchangeResultsThroughThePlainCalls) {
    kq::StartGui();
    char line[] = "kqbus_app.exe parent";
    STARTUPINFO si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(
        CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info));
    ASSERT_EQ(WaitForInputIdle(info.hProcess, 20000), 0u);

    // The frame's class comes from its PreCreateWindow.
    HWND viewer = 0;
    for (int i = 0; i < 500 && !viewer; ++i) {
        viewer = FindWindow("KqBusViewer", nullptr);
        if (!viewer) Sleep(20);
    }
    ASSERT_NE(viewer, 0u);
    EXPECT_TRUE(IsWindow(viewer));
    EXPECT_EQ(GetParent(viewer), 0u);
    DWORD pid = 0;
    GetWindowThreadProcessId(viewer, &pid);
    EXPECT_EQ(pid, info.dwProcessId);

    ASSERT_TRUE(PostMessage(viewer, WM_USER + 1));
    // The parent ends with 0 when all its checks held, else with the number
    // of the first that failed (its standard error names them).
    bool ended = WaitForSingleObject(info.hProcess, 90000) == WAIT_OBJECT_0;
    if (!ended) kill(static_cast<pid_t>(info.dwProcessId), SIGKILL);
    ASSERT_TRUE(ended);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(viewer));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

} // namespace
