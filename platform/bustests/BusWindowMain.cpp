// A windowed program that the window-bus tests start. It reaches the
// parent's window with the plain window calls only.
//   child <parent token>  a window of class "KqBusChild" (and a window of
//                         class "KqBusOwned" that it owns) that answers the
//                         tests' messages and talks back to the parent
//   instance              one instance only: a second one finds the first
//                         through the mutex, posts to it and ends with 5
#include "platform/Loop.h"
#include "platform/Mutex.h"
#include "platform/Process.h"
#include "platform/WindowBus.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

HWND g_parent = 0;
int g_instancePosts = 0;

class BusWindow : public CWnd {
protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case 0x702:
            return 1;
        case WM_USER + 10:
            return static_cast<LRESULT>(wParam + 2 * lParam);
        case WM_USER + 11:
            // Reports the post and who posted it.
            ::SendMessage(g_parent, WM_USER + 20, wParam,
                          static_cast<LPARAM>(kq::CurrentMessageSenderPid()));
            return 0;
        case WM_USER + 12:
            return ::SendMessage(g_parent, WM_USER + 21, wParam, 0) + 1;
        case WM_USER + 13: {
            char path[260];
            for (int i = 0; i < 260; ++i)
                path[i] = static_cast<char>(i * 7);
            COPYDATASTRUCT cds{0x701 | (15u << 16), sizeof(path), path};
            return ::SendMessage(g_parent, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        }
        case WM_USER + 14:
            PostQuitMessage(static_cast<int>(wParam));
            return 1;
        case WM_USER + 15:
            return static_cast<LRESULT>(kq::CurrentMessageSenderPid());
        case WM_USER + 16:
            ++g_instancePosts;
            return 0;
        case WM_USER + 17:
            return g_instancePosts;
        case WM_USER + 18:
            usleep(static_cast<useconds_t>(wParam) * 1000);
            return 1;
        case WM_USER + 19:
            // The parent's token names its window here too, found by class.
            return IsWindow(g_parent) && FindWindow("KqBusParent", nullptr) == g_parent &&
                   ::GetParent(g_parent) == 0;
        case WM_USER + 22:
            return ::SetForegroundWindow(g_parent);
        case WM_USER + 23:
            return ::GetForegroundWindow() == m_hWnd;
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            if (!cds) return 0;
            // Answers a digest of everything that arrived.
            unsigned long sum = 0;
            for (DWORD i = 0; i < cds->cbData; ++i)
                sum = sum * 31 + static_cast<unsigned char>(static_cast<char*>(cds->lpData)[i]);
            return static_cast<LRESULT>((sum ^ cds->dwData ^ cds->cbData) & 0x7FFFFFFF);
        }
        default:
            return CWnd::WindowProc(msg, wParam, lParam);
        }
    }
};

int RunWindow(const char* className) {
    BusWindow window;
    if (!window.CreateEx(0, className, className, WS_OVERLAPPEDWINDOW, 0, 0, 120, 80, 0, 0))
        return 102;
    CWnd owned;
    if (!owned.CreateEx(0, "KqBusOwned", "Owned", WS_POPUP, 0, 0, 40, 40, window.m_hWnd, 0))
        return 103;
    if (!kq::StartedHidden()) window.ShowWindow(SW_SHOW);
    int code = kq::RunMessageLoop();
    window.DestroyWindow();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    kq::StartGui();
    if (argc >= 3 && std::strcmp(argv[1], "child") == 0) {
        g_parent = static_cast<HWND>(std::strtoul(argv[2], nullptr, 16));
        return RunWindow("KqBusChild");
    }
    if (argc >= 2 && std::strcmp(argv[1], "instance") == 0) {
        HANDLE mutex = CreateMutex(nullptr, FALSE, "KqBusInstance");
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            for (int i = 0; i < 100; ++i) {
                if (HWND first = FindWindow("KqBusInstance", nullptr))
                    return ::PostMessage(first, WM_USER + 16, static_cast<WPARAM>(getpid())) ? 5
                                                                                             : 6;
                Sleep(20);
            }
            return 7;
        }
        int code = RunWindow("KqBusInstance");
        CloseHandle(mutex);
        return code;
    }
    return 100;
}
