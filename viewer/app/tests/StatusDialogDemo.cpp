// viewer_status_demo [percent] [seconds]: shows the Status dialog with the
// text of a channel read at the given progress (default 50 %) for a while
// (default 5 s), for a look at it on a display.
#include "StatusDialog.h"
#include "ViewerResource.h"

#include "platform/Loop.h"

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const int percent = argc > 1 ? std::atoi(argv[1]) : 50;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    kq::StartGui();
    CStatusDialog status;
    CString text;
    text.LoadString(IDS_READING_CHANNEL_DATA);
    status.Show(text);
    status.SetProgress(percent);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        kq::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    status.Close();
    return 0;
}
