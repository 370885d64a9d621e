// What reaches the screen while the program is busy on its GUI thread: a
// window shown before blocking work is drawn before the call that showed it
// returns, and what is drawn on it during the work reaches the screen.
#include "GuiFixture.h"

#include "platform/GdiDC.h"

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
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

} // namespace
