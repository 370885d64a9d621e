// Progress reaches a real window of the window layer through PostMessage
// when the process has that layer (as the convertor does).
#include "ConversionFixture.h"

#include "Xportal.h"
#include "kqproto/Messages.h"

#include "platform/Loop.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <vector>

// Fontconfig keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {
class ProgressWnd : public CWnd {
public:
    std::vector<LPARAM> percents;

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == UM_CONVERT_PROGRESS) {
            percents.push_back(lParam);
            return 0;
        }
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
};
} // namespace

TEST(XportalWindow, ProgressIsPostedToTheWindow) {
    kq::StartGui();
    ProgressWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Progress", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0));
    xptest::Folder folder;
    std::string input = xptest::Save(folder, "small.kqd", xptest::SmallFile());
    std::string output = folder.File("out.txt");
    DllSetHWND(wnd.m_hWnd);
    ASSERT_EQ(DllConvertKQFile(input.c_str(), output.c_str(), XPORTAL_TEXT, 1, -1, -1, 0, 99999, 1,
                               0, 0, 10, 1, 0, 1, ""),
              0);
    kq::PumpMessages();
    ASSERT_FALSE(wnd.percents.empty());
    EXPECT_EQ(wnd.percents.back(), 100);
    for (size_t i = 1; i < wnd.percents.size(); ++i)
        EXPECT_LT(wnd.percents[i - 1], wnd.percents[i]);
    wnd.DestroyWindow();
}
