// What reaches the screen while the program is busy on its GUI thread: a
// window shown before blocking work is drawn before the call that showed it
// returns, drawing through a held context reaches the screen at the waits,
// and the paint pump takes no posted message or timer tick.
#include "GuiFixture.h"

#include "platform/GdiDC.h"
#include "platform/Time.h"
#include "platform/WaitPump.h"
#include "platform/Winsock.h"

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <functional>
#include <thread>

using kqtest::GuiFixture;
using kqtest::LoggingWnd;

namespace {

constexpr COLORREF kInk = RGB(200, 0, 0);

class ScreenPresentTest : public GuiFixture {
protected:
    // A captioned pop-up, as the programs' status boxes are, not yet shown.
    void CreateBox(LoggingWnd& box) {
        ASSERT_TRUE(box.CreateEx(0, nullptr, "Status", WS_POPUP | WS_CAPTION, 400, 300, 240, 120,
                                 Host().m_hWnd, 0));
    }

    // What the screen shows of the window's client area now, read without
    // handling any event.
    static QImage OnScreen(CWnd& wnd) {
        QWidget* w = wnd.GetWidget();
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static int InkPixels(const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xC80000) ++count;
        return count;
    }

    static int DarkPixels(const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100) ++count;
        return count;
    }
};

TEST_F(ScreenPresentTest, BoxShownBeforeBlockingWorkIsOnTheScreenWithItsTextThroughout) {
    LoggingWnd box;
    CreateBox(box);
    box.ShowWindow(SW_SHOW);
    box.UpdateWindow();
    // The box keeps its context for the whole job, as status boxes do.
    CDC* dc = box.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(0, 0, 240, 120, RGB(255, 255, 255));
    dc->SetTextColor(RGB(0, 0, 0));
    dc->TextOut(10, 10, "Reading channel data...", 23);
    box.UpdateWindow();

    // Two seconds of work that handles no event; the screen is read at its
    // middle and, after progress drawn during it, at its end.
    QImage middle, end;
    auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    middle = OnScreen(box);
    dc->FillSolidRect(10, 80, 120, 20, kInk);
    box.UpdateWindow();
    std::this_thread::sleep_until(started + std::chrono::seconds(2));
    end = OnScreen(box);

    EXPECT_GT(DarkPixels(middle, QRect(10, 10, 200, 20)), 20) << "the text is on the screen";
    EXPECT_EQ(InkPixels(middle, QRect(10, 80, 120, 20)), 0);
    EXPECT_EQ(InkPixels(end, QRect(10, 80, 120, 20)), 120 * 20) << "progress reached the screen";
    box.ReleaseDC(dc);
}

// Drawing through a context the program holds reaches the screen at each of
// the waits that keep windows painted.
TEST_F(ScreenPresentTest, HeldContextDrawingReachesTheScreenAtEveryWait) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    SOCKET quiet = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(quiet, INVALID_SOCKET);
    const struct {
        const char* name;
        std::function<void()> wait;
    } waits[] = {
        {"PumpPaintMessages", [] { kq::PumpPaintMessages(); }},
        {"Sleep", [] { Sleep(40); }},
        {"select with a timeout", [quiet] {
             fd_set readable;
             FD_ZERO(&readable);
             FD_SET(quiet, &readable);
             timeval wait{0, 40000};
             select(0, &readable, nullptr, nullptr, &wait);
         }},
    };
    LoggingWnd box;
    CreateBox(box);
    box.ShowWindow(SW_SHOW);
    box.UpdateWindow();
    CDC* dc = box.GetDC();
    int row = 0;
    for (const auto& w : waits) {
        SCOPED_TRACE(w.name);
        const QRect band(0, row * 20, 100, 10);
        dc->FillSolidRect(band.x(), band.y(), band.width(), band.height(), kInk);
        w.wait();
        EXPECT_EQ(InkPixels(OnScreen(box), band), 100 * 10);
        ++row;
    }
    box.ReleaseDC(dc);
    closesocket(quiet);
    WSACleanup();
}

TEST_F(ScreenPresentTest, PaintPumpHoldsPostedMessagesAndTimersUntilTheLoopRuns) {
    kq::SetManualTimers(false);
    Host().SetTimer(7, 10, nullptr);
    Host().PostMessage(WM_USER + 5, 1, 2);
    Host().InvalidateRect(nullptr, FALSE);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < until)
        kq::PumpPaintMessages();
    EXPECT_EQ(Host().Count(WM_USER + 5), 0);
    EXPECT_EQ(Host().Count(WM_TIMER), 0);
    EXPECT_EQ(Host().Count(WM_PAINT), 1) << "paints are what the pump delivers";
    Pump();
    EXPECT_EQ(Host().Count(WM_USER + 5), 1);
    EXPECT_GE(Host().Count(WM_TIMER), 1) << "the held tick";
    Host().KillTimer(7);
    kq::SetManualTimers(true);
}

} // namespace
