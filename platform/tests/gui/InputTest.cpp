// Mouse, wheel and key input as messages; capture and key state.
#include "GuiFixture.h"

#include "platform/Cursor.h"

using kqtest::GuiFixture;
using kqtest::LoggingWnd;
using kqtest::Received;

namespace {

// Sends mouse, wheel and key input to a child window through the fixture's helpers and checks
// which messages arrive, where, and with what parameters. The child lies at (50, 40) in the host
// and measures 100 by 80, so client points of the two differ by that offset. SetUp empties the
// child's log, so counts on it start with the test's own input. Tests that need special handlers
// create further windows under the host, and the last ones swap in cursor and hit-test overrides.
class InputTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a child
        // without a window.
        ASSERT_TRUE(
            child.Create(nullptr, nullptr, WS_VISIBLE, CRect(50, 40, 150, 120), &Host(), 9));
        // Creating the window sends it messages of its own, which must not show up in a test's
        // counts.
        child.log.clear();
    }
    void TearDown() override {
        // The child's window goes first, while the fixture and its host are still up.
        child.DestroyWindow();
        GuiFixture::TearDown();
    }
    LoggingWnd child;
};

TEST_F(InputTest, PressArrivesWithClientCoordinatesAndKeyFlags) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        UINT msg;
        WPARAM flags;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::ShiftModifier, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
        {Qt::LeftButton, Qt::ControlModifier, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL},
        {Qt::RightButton, Qt::NoModifier, WM_RBUTTONDOWN, MK_RBUTTON},
        {Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, WM_RBUTTONDOWN,
         MK_RBUTTON | MK_SHIFT | MK_CONTROL},
    };
    for (const Case& c : cases) {
        // Several cases share a message; without this the second WM_LBUTTONDOWN case would find
        // two presses instead of one.
        child.log.clear();
        Press(child, CPoint(5, 6), c.mods, c.button);
        Release(child, CPoint(5, 6), c.mods, c.button);
        auto got = child.Messages(c.msg);
        ASSERT_EQ(got.size(), 1u);
        // The flags of a press include the pressed button itself: right with Shift and Ctrl gives
        // 2 | 4 | 8 = 14.
        EXPECT_EQ(got[0].wParam, c.flags);
        EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 5);
        EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 6);
        // The button-up message directly follows its button-down in number, for the left and the
        // right button alike, so one expression serves all cases.
        EXPECT_EQ(child.Count(c.msg + 1), 1) << "the release";
        EXPECT_EQ(Host().Count(c.msg), 0);
    }
}

TEST_F(InputTest, KeyStateDuringTheHandlerFollowsTheInput) {
    struct Probe : CWnd {
        SHORT shift = 0, button = 0;
        void OnLButtonDown(UINT, CPoint) override {
            // Read inside the handler, because the state is tied to the input being handled; after
            // the release below both keys read as up again.
            shift = GetKeyState(VK_SHIFT);
            button = GetKeyState(VK_LBUTTON);
        }
    } probe;
    ASSERT_TRUE(probe.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 20, 20), &Host(), 3));
    Press(probe, CPoint(1, 1), Qt::ShiftModifier);
    // GetKeyState reports a held key in the top bit of a SHORT, so down means negative and up
    // means zero or more.
    EXPECT_LT(probe.shift, 0);
    EXPECT_LT(probe.button, 0);
    // This release names no modifiers, so it has to lift Shift as well as the button.
    Release(probe, CPoint(1, 1));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(InputTest, DoubleClickComesAsDownUpDblClkUp) {
    DoubleClick(child, CPoint(3, 4));
    std::vector<UINT> buttons;
    // The range spans the left button's down, up and double-click messages and leaves out moves
    // and anything else logged. The second press is expected as WM_LBUTTONDBLCLK in place of a
    // second WM_LBUTTONDOWN.
    for (const Received& r : child.log)
        if (r.msg >= WM_LBUTTONDOWN && r.msg <= WM_LBUTTONDBLCLK) buttons.push_back(r.msg);
    EXPECT_EQ(buttons,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(InputTest, CaptureTakesTheMouseInputOfOtherWindows) {
    Host().SetCapture();
    EXPECT_EQ(GetCapture(), Host().m_hWnd);
    // The point is given in the child's coordinates, but the capturing host gets it in its own: 10
    // + 50 = 60 and 20 + 40 = 60.
    Move(child, CPoint(10, 20), Qt::LeftButton);
    EXPECT_EQ(child.Count(WM_MOUSEMOVE), 0);
    auto moves = Host().Messages(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 60) << "host client coordinates";
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 60);
    EXPECT_EQ(moves[0].wParam, static_cast<WPARAM>(MK_LBUTTON));

    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0u);
    // Giving up the capture tells the former holder once; after that moves over the child reach
    // the child again.
    EXPECT_EQ(Host().Count(WM_CAPTURECHANGED), 1);
    Move(child, CPoint(10, 20));
    EXPECT_EQ(child.Count(WM_MOUSEMOVE), 1);
}

TEST_F(InputTest, WheelStepsAddUpToNotchesOf120) {
    // Small steps are saved up until they make a whole notch: 40 + 40 = 80 sends nothing, and 50
    // more makes 130, which sends 120 and keeps 10.
    Wheel(child, CPoint(5, 5), 40);
    Wheel(child, CPoint(5, 5), 40);
    EXPECT_EQ(child.Count(WM_MOUSEWHEEL), 0);
    Wheel(child, CPoint(5, 5), 50);
    // The kept 10 counts against the turn back: 10 - 240 = -230, which holds one whole notch of
    // -120, so one message goes out and not two.
    Wheel(child, CPoint(5, 5), -240);
    auto wheels = child.Messages(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -120) << "10 left over, then -240";
    POINT screen{5, 5};
    child.ClientToScreen(&screen);
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), screen.x) << "wheel points are on the screen";
    EXPECT_EQ(GET_Y_LPARAM(wheels[0].lParam), screen.y);
    EXPECT_EQ(Host().Count(WM_MOUSEWHEEL), 2) << "an unhandled wheel goes to the parent";
}

TEST_F(InputTest, KeysBecomeVirtualKeysAndCharacters) {
    // The first key alone carries text, so it alone yields a WM_CHAR. The virtual key is 'A' even
    // though the character is a lower-case 'a'.
    Key(child, Qt::Key_A, Qt::NoModifier, "a");
    // Qt reports Shift+Tab as a key of its own, while Windows code expects VK_TAB with Shift held.
    Key(child, Qt::Key_Backtab, Qt::ShiftModifier);
    Key(child, Qt::Key_F5);
    auto downs = child.Messages(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_TAB));
    EXPECT_EQ(downs[2].wParam, static_cast<WPARAM>(VK_F5));
    EXPECT_EQ(LOWORD(downs[0].lParam), 1) << "repeat count";
    EXPECT_EQ(child.Count(WM_KEYUP), 3);
    auto chars = child.Messages(WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
}

TEST_F(InputTest, PreTranslateSeesInputOfDescendantsAndCanTakeIt) {
    struct Hooked : LoggingWnd {
        std::vector<UINT> seen;
        bool take = false;
        // Notes each message offered to it, then returns take: TRUE claims the message, so it is
        // not dispatched to its target.
        BOOL PreTranslateMessage(MSG* msg) override {
            seen.push_back(msg->message);
            return take;
        }
    } parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 200, 200), &Host(), 4));
    LoggingWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_VISIBLE, CRect(10, 10, 50, 50), &parent, 5));
    Press(inner, CPoint(1, 1));
    // The press was aimed at inner, yet the parent saw it first; as take was still false, inner
    // got it too.
    EXPECT_EQ(parent.seen, std::vector<UINT>{WM_LBUTTONDOWN});
    EXPECT_EQ(inner.Count(WM_LBUTTONDOWN), 1);
    parent.take = true;
    Release(inner, CPoint(1, 1));
    EXPECT_EQ(inner.Count(WM_LBUTTONUP), 0);
}

TEST_F(InputTest, WindowMayEndItselfInItsInputHandlers) {
    // Frames delete themselves once they are gone; input that ends them
    // must not touch them afterwards.
    struct SelfDeleting : CWnd {
        // Points to a counter outside the object, since the object no longer exists when the test
        // reads the count.
        int* gone;
        void OnKeyDown(UINT, UINT, UINT) override { DestroyWindow(); }
        void OnLButtonDown(UINT, CPoint) override { DestroyWindow(); }
        void PostNcDestroy() override {
            // Counting comes before the delete, because gone is a member and may not be read
            // afterwards.
            ++*gone;
            delete this;
        }
    };
    int gone = 0;
    for (int viaKey = 0; viaKey < 2; ++viaKey) {
        auto* wnd = new SelfDeleting;
        wnd->gone = &gone;
        ASSERT_TRUE(wnd->Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 20, 20), &Host(), 8));
        // The handle is copied now, as wnd dangles once the input has ended the window.
        HWND h = wnd->m_hWnd;
        // The key carries text, so a character would follow the key-down whose handler has already
        // destroyed the window.
        if (viaKey)
            Key(*wnd, Qt::Key_A, Qt::NoModifier, "a");
        else
            Press(*wnd, CPoint(2, 2));
        EXPECT_FALSE(IsWindow(h));
        // Runs whatever is still queued, so that a late event for the deleted window would show up
        // here.
        Pump();
    }
    EXPECT_EQ(gone, 2);
}

TEST_F(InputTest, CursorPositionAndWindowFromPointCanBeOverridden) {
    kq::OverrideCursorPos(POINT{123, 45});
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 45);
    // The callback ignores the point and reads the child's handle at the time of the call, so even
    // (0, 0) finds the child.
    kq::OverrideWindowFromPoint([this](POINT) { return child.m_hWnd; });
    EXPECT_EQ(WindowFromPoint(POINT{0, 0}), child.m_hWnd);
}

TEST_F(InputTest, CursorsLoadOnceAndBecomeTheClassCursor) {
    HCURSOR sizeWE = LoadCursor(nullptr, IDC_SIZEWE);
    ASSERT_NE(sizeWE, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_SIZEWE), sizeWE);
    // 32644 is the number behind IDC_SIZEWE, so a system cursor's handle can be traced back to its
    // id.
    EXPECT_EQ(kq::SystemCursorId(sizeWE), 32644u);
    for (LPCSTR id : {IDC_ARROW, IDC_WAIT, IDC_SIZENS})
        EXPECT_NE(LoadCursor(nullptr, id), nullptr);

    SetClassLongPtr(child.m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(sizeWE));
    EXPECT_EQ(GetClassLongPtr(child.m_hWnd, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(sizeWE));
    // The class cursor has to reach the Qt widget, where the west-east arrow is SizeHorCursor.
    EXPECT_EQ(child.GetWidget()->cursor().shape(), Qt::SizeHorCursor);

    // With an instance handle the name means a resource, and with no provider set there is none to
    // find.
    EXPECT_EQ(LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(200)), nullptr);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    kq::SetCursorProvider([&image](LPCSTR name, kq::CursorResource& out) {
        // MAKEINTRESOURCE stores the number in the pointer itself, so the name is compared as an
        // integer and never read as a string.
        if (reinterpret_cast<ULONG_PTR>(name) != 200) return false;
        out.image = &image;
        out.hotX = 3;
        return true;
    });
    HCURSOR res = LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(200));
    ASSERT_NE(res, nullptr);
    // A cursor from a resource has no system id, which is reported as 0.
    EXPECT_EQ(kq::SystemCursorId(res), 0u);
    // The provider holds a reference to the local image, so it is removed before the image goes
    // out of scope.
    kq::SetCursorProvider(nullptr);
}

} // namespace
