// Frame layout changes keep input and drawing in step: a window that a
// layout change resizes while it paints is painted again, so that whatever
// it rebuilds in its paint (a gadget root's back buffer, which it needs to
// take clicks) is there before the next click.
#include "GuiFixture.h"

#include "platform/Frame.h"
#include "platform/StatusBar.h"
#include "platform/WindowDC.h"

#include <QApplication>
#include <QMouseEvent>

using kqtest::GuiFixture;

namespace {

constexpr int kPageWidth = 300;
constexpr int kPageHeight = 200;

// Like a calibrator page: drawn from a back buffer that a resize drops and
// the next paint rebuilds; the paint first fits the frame to the page size,
// which resizes the page again. Clicks count only with a buffer.
class PageWnd : public CWnd {
public:
    CFrameWnd* frame = nullptr;
    bool hasBuffer = false;
    int clicks = 0;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_SIZE:
            hasBuffer = false;
            Invalidate(FALSE);
            break;
        case WM_PAINT: {
            CPaintDC dc(this);
            // A size that the frame fit changed waits for the next paint.
            if (FitFrame()) {
                Invalidate(FALSE);
                return 0;
            }
            hasBuffer = true;
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (hasBuffer) ++clicks;
            return 0;
        default:
            break;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }

private:
    // Sizes the frame so that the page has its own size; true when that
    // changed the page's client area.
    bool FitFrame() {
        CRect client, outer;
        GetClientRect(&client);
        if (client.Width() == kPageWidth && client.Height() == kPageHeight) return false;
        frame->GetWindowRect(&outer);
        frame->SetWindowPos(nullptr, 0, 0, outer.Width() + kPageWidth - client.Width(),
                            outer.Height() + kPageHeight - client.Height(),
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CRect now;
        GetClientRect(&now);
        return now != client;
    }
};

class LayoutInputTest : public GuiFixture {};

TEST_F(LayoutInputTest, ClickAfterHidingAndShowingTheStatusBarReachesThePage) {
    // A frame deletes itself when its window goes.
    auto* framePtr = new CFrameWnd;
    CFrameWnd& frame = *framePtr;
    ASSERT_TRUE(frame.Create(nullptr, "Pages", WS_OVERLAPPEDWINDOW, CRect(60, 60, 460, 400)));
    CStatusBar bar;
    const UINT indicators[] = {ID_SEPARATOR};
    ASSERT_TRUE(bar.Create(&frame));
    ASSERT_TRUE(bar.SetIndicators(indicators, 1));
    PageWnd page;
    page.frame = &frame;
    ASSERT_TRUE(page.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                            AFX_IDW_PANE_FIRST));
    frame.ShowWindow(SW_SHOW);
    frame.RecalcLayout();
    Pump();
    ASSERT_TRUE(page.hasBuffer);

    const struct {
        const char* step;
        BOOL show;
    } steps[] = {{"hidden", FALSE}, {"shown again", TRUE}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        frame.ShowControlBar(&bar, s.show, FALSE);
        EXPECT_EQ(bar.IsWindowVisible(), s.show);
        Pump();
        const int before = page.clicks;
        Press(page, CPoint(150, 100));
        Release(page, CPoint(150, 100));
        EXPECT_EQ(page.clicks, before + 1) << "the click reached the page";
        CRect client;
        page.GetClientRect(&client);
        EXPECT_EQ(client.Height(), kPageHeight);
    }
    page.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace
