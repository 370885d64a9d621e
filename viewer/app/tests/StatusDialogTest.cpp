// The Status dialog's drawing: frame, bar bands, text, and a text that
// replaces the previous one.
#include "StatusDialog.h"

#include "GuiFixture.h"

#include "platform/GdiObjects.h"

namespace {

// A COLORREF holds blue in its high byte and red in its low one, a QRgb the other way round:
// 0xB4B432 becomes 0x32B4B4. The alpha byte stays 0.
QRgb Rgb(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class StatusDialogTest : public kqtest::GuiFixture {
protected:
    void TearDown() override {
        // The dialog's window goes before the base takes down the host it was given.
        m_status.Close();
        GuiFixture::TearDown();
    }
    // The alpha byte is masked off, so pixels compare equal to the results of Rgb, which have
    // none.
    QRgb At(int x, int y) { return Surface(m_status).pixel(x, y) & 0xFFFFFF; }
    QRgb Face() { return Rgb(GetSysColor(COLOR_BTNFACE)); }
    // Pixels of the text band (above the bar) that are not the face colour,
    // left and right of a middle strip of the given half width.
    int InkOutside(int halfWidth) {
        const RECT& bar = m_status.GetProgressRect();
        const int middle = m_status.GetTextAnchor().x;
        int ink = 0;
        // Stops 3 rows above the bar, so the frame's edge, 2 pixels outside the bar, is not
        // counted as text. A half width of -1 takes in every column.
        for (int y = 0; y < bar.top - 3; ++y)
            for (int x = 0; x < Surface(m_status).width(); ++x)
                if (std::abs(x - middle) > halfWidth && At(x, y) != Face()) ++ink;
        return ink;
    }

    CStatusDialog m_status{&Host()};
};

TEST_F(StatusDialogTest, LayoutFollowsTheClientSize) {
    m_status.Show("Reading channel data...");
    ASSERT_TRUE(IsWindow(m_status.m_hWnd));
    RECT client;
    m_status.GetClientRect(&client);
    const RECT& bar = m_status.GetProgressRect();
    // All divisions are integer ones: a client area of 300 by 100 gives a bar from 15 to 285 and
    // from 70 to 90, with the text at 150, 20.
    EXPECT_EQ(bar.left, client.right / 20);
    EXPECT_EQ(bar.top, client.bottom * 7 / 10);
    EXPECT_EQ(bar.right, client.right * 19 / 20);
    EXPECT_EQ(bar.bottom, client.bottom * 9 / 10);
    EXPECT_EQ(m_status.GetTextAnchor().x, client.right / 2);
    EXPECT_EQ(m_status.GetTextAnchor().y, client.bottom / 5);
    CString caption;
    m_status.GetWindowText(caption);
    EXPECT_EQ(caption, "Status");
}

TEST_F(StatusDialogTest, AtZeroOnlyTheFrameAndAt100TheWholeBar) {
    m_status.Show("Reading channel data...");
    const RECT bar = m_status.GetProgressRect();
    const int h = bar.bottom - bar.top;
    m_status.SetProgress(0);
    // The frame lies 2 pixels outside the bar on each side, with one pixel of face colour between
    // them. RECT's right and bottom are exclusive, hence the + 1 there.
    EXPECT_EQ(At(bar.left - 2, bar.top - 2), Rgb(0x000000)) << "dark top-left edge";
    EXPECT_EQ(At(bar.right + 1, bar.bottom + 1), Rgb(0xFFFFFF)) << "light bottom-right edge";
    EXPECT_EQ(At(bar.left, bar.top), Face());
    EXPECT_EQ(At((bar.left + bar.right) / 2, bar.bottom - 1), Face());
    EXPECT_GT(InkOutside(-1), 0) << "the text is drawn";

    m_status.SetProgress(100);
    // One row from each of the five colour bands. For a bar 20 high they are the rows 0, 2, 4, 14
    // and 19.
    const struct {
        int y;
        COLORREF colour;
    } rows[] = {{bar.top, 0xB4B432},
                {bar.top + static_cast<int>(0.1 * h), 0xDCDC78},
                {bar.top + static_cast<int>(0.2 * h), 0xFFFFC8},
                {bar.top + static_cast<int>(0.7 * h), 0xB48C00},
                {bar.bottom - 1, 0x805A00}};
    ASSERT_GE(h, 10) << "each band is a row at least";
    for (const auto& r : rows)
        for (int x : {static_cast<int>(bar.left), static_cast<int>(bar.right) - 1}) {
            EXPECT_EQ(At(x, r.y), Rgb(r.colour)) << x << "," << r.y;
        }
    EXPECT_EQ(At(bar.right, bar.top), Face()) << "the gap inside the frame stays";
}

TEST_F(StatusDialogTest, HalfwayFillsHalfAndPercentagesAreHeld) {
    m_status.Show("x");
    const RECT bar = m_status.GetProgressRect();
    const int middle = bar.left + (bar.right - bar.left) / 2;
    m_status.SetProgress(-40);
    EXPECT_EQ(At(bar.left, bar.top), Face()) << "below 0 draws no bar";
    m_status.SetProgress(50);
    // Checked one pixel to either side, so the middle column itself may fall either way by
    // rounding.
    EXPECT_EQ(At(middle - 1, bar.top), Rgb(0xB4B432));
    EXPECT_EQ(At(middle + 1, bar.top), Face());
    // Values above 100 draw as 100, and the face colour right of the bar shows that nothing runs
    // over.
    m_status.SetProgress(250);
    EXPECT_EQ(At(bar.right - 1, bar.top), Rgb(0xB4B432));
    EXPECT_EQ(At(bar.right, bar.top), Face()) << "above 100 stays inside the frame";
}

TEST_F(StatusDialogTest, ASecondTextReplacesTheFirst) {
    m_status.Show("A long first text that reaches far to both sides");
    // Makes sure the first text is wide enough, since otherwise the zero expected after the change
    // would prove nothing.
    ASSERT_GT(InkOutside(20), 0);
    m_status.SetText("x");
    EXPECT_EQ(InkOutside(20), 0);
    m_status.SetProgress(30);
    EXPECT_EQ(InkOutside(20), 0) << "the progress redraws the new text only";
}

TEST_F(StatusDialogTest, CloseDestroysTheWindowAndShowMakesItAgain) {
    m_status.Show("first");
    // The handle is kept in a variable so that it can still be tested after Close.
    const HWND first = m_status.m_hWnd;
    m_status.Close();
    EXPECT_FALSE(IsWindow(first));
    m_status.Show("second");
    EXPECT_TRUE(IsWindow(m_status.m_hWnd));
    EXPECT_TRUE(m_status.IsWindowVisible());
}

} // namespace
