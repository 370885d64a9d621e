// Window life, geometry, relations, text, placement and painting through the
// persistent surface.
#include "GuiFixture.h"

#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/GdiImage.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/WindowDC.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using kqtest::GuiFixture;
using kqtest::LoggingWnd;

namespace {

// Builds windows under the fixture's host window or at top level, acts on them through the CWnd
// and handle calls, and checks the results in three ways: logged messages, values read back, and
// pixels. Creating a visible window leaves a first paint waiting, so tests that count or compare
// paints run Pump once before they start measuring. Surface reads what the window has drawn, while
// OnScreen below reads what has reached the display. The build flavour is shared by the whole
// process, so a test that switches it sets English again.
class WindowTest : public GuiFixture {};

// Drops the alpha byte so results compare with plain 0xRRGGBB values. The order is the reverse of
// a COLORREF: RGB(255, 0, 0) is the number 0x0000FF, but its pixel reads back here as 0xFF0000.
QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
    LoggingWnd parent, child;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 80), &Host(), 1));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 2));
    ASSERT_GE(parent.log.size(), 2u);
    EXPECT_EQ(parent.log[0].msg, static_cast<UINT>(WM_CREATE));
    auto sizes = parent.Messages(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // The first WM_SIZE carries the client width in the low word and the height in the high word,
    // so 100 by 80 is 0x00500064.
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(100, 80));

    // The handles are copied first because destruction resets m_hWnd to 0, and IsWindow could then
    // no longer be asked about the old values.
    HWND p = parent.m_hWnd, c = child.m_hWnd;
    parent.log.clear();
    child.log.clear();
    // Only the parent is destroyed by name; the child has to go with it and still get exactly one
    // WM_DESTROY of its own.
    parent.DestroyWindow();
    EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(parent.Count(WM_DESTROY), 1);
    EXPECT_EQ(child.Count(WM_DESTROY), 1);
    EXPECT_EQ(parent.m_hWnd, 0u);
}

TEST_F(WindowTest, FailedCreationLeavesNoWindow) {
    struct Refuser : CWnd {
        // Returning -1 from OnCreate vetoes the window: Create must answer FALSE and leave the
        // object without a handle.
        int OnCreate(LPCREATESTRUCT) override { return -1; }
    } wnd;
    EXPECT_FALSE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &Host(), 1));
    EXPECT_EQ(wnd.m_hWnd, 0u);
    CWnd orphan;
    EXPECT_FALSE(orphan.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 5, 5, 0xDEAD, 1))
        << "a child needs a parent";
}

TEST_F(WindowTest, RelationsAndCoordinates) {
    LoggingWnd mid, leaf, popup;
    ASSERT_TRUE(mid.Create(nullptr, nullptr, WS_VISIBLE, CRect(20, 10, 200, 150), &Host(), 1));
    ASSERT_TRUE(leaf.Create(nullptr, nullptr, WS_VISIBLE, CRect(5, 7, 50, 50), &mid, 42));
    // For a WS_POPUP the window passed here becomes the owner, not the parent. That is why the
    // checks below reach the host through GetOwner and GA_ROOTOWNER, which follow ownership, where
    // GA_ROOT only climbs parents.
    ASSERT_TRUE(popup.CreateEx(0, nullptr, nullptr, WS_POPUP, 0, 0, 30, 30, Host().m_hWnd, 0));
    EXPECT_EQ(GetParent(leaf.m_hWnd), mid.m_hWnd);
    EXPECT_EQ(GetAncestor(leaf.m_hWnd, GA_ROOT), Host().m_hWnd);
    EXPECT_EQ(GetAncestor(leaf.m_hWnd, GA_PARENT), mid.m_hWnd);
    EXPECT_EQ(popup.GetOwner(), &Host());
    EXPECT_EQ(GetAncestor(popup.m_hWnd, GA_ROOTOWNER), Host().m_hWnd);
    EXPECT_EQ(leaf.GetTopLevelParent(), &Host());
    EXPECT_EQ(mid.GetDlgItem(42), &leaf);
    EXPECT_EQ(GetDlgCtrlID(leaf.m_hWnd), 42);

    // The point goes from leaf to screen and back into the host, so the screen position of the
    // host cancels out. What remains is the sum of the nested offsets: x is 20 + 5 + 3 = 28 and y
    // is 10 + 7 + 4 = 21.
    POINT p{3, 4};
    leaf.ClientToScreen(&p);
    POINT inHost = p;
    Host().ScreenToClient(&inHost);
    EXPECT_EQ(inHost.x, 20 + 5 + 3);
    EXPECT_EQ(inHost.y, 10 + 7 + 4);
    RECT r;
    leaf.GetWindowRect(&r);
    // Create took edges, not a size: left 5 and right 50 give a width of 45, as the right edge is
    // exclusive.
    EXPECT_EQ(r.right - r.left, 45);
    Host().ScreenToClient(&r);
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.top, 17);

    // MoveWindow takes a position and a size, unlike the rectangle of edges given to Create. There
    // is no Pump before the log is read, so WM_SIZE has to be sent during the call.
    leaf.MoveWindow(1, 2, 30, 20);
    leaf.GetClientRect(&r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(leaf.Messages(WM_SIZE).back().lParam, MAKELPARAM(30, 20));
    popup.DestroyWindow();
}

TEST_F(WindowTest, TextIsKeptInCodePageBytes) {
    // The program's side keeps one byte per character here, while the widget's title must hold the
    // same text in Unicode. Both are checked, since a wrong conversion could still survive the
    // round trip in bytes.
    const char* cafe = "Caf\xE9 \x80"; // code page 1252: e acute, euro sign
    Host().SetWindowText(cafe);
    CString back;
    Host().GetWindowText(back);
    EXPECT_EQ(back, cafe);
    EXPECT_EQ(Host().GetWidget()->windowTitle(), QString::fromUtf8("Caf\u00e9 \u20ac"));
    // Four bytes hold three characters and the terminator. The text is cut to fit, and the
    // returned length, 3, leaves the terminator out.
    char small[4];
    EXPECT_EQ(GetWindowText(Host().m_hWnd, small, sizeof small), 3);
    EXPECT_STREQ(small, "Caf");
}

TEST_F(WindowTest, StateChangesAnswerThePreviousState) {
    LoggingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, 0, CRect(0, 0, 10, 10), &Host(), 1));
    EXPECT_FALSE(wnd.IsWindowVisible());
    // The result is the earlier visibility, not success: FALSE here because the style had no
    // WS_VISIBLE, then TRUE when the shown window is hidden.
    EXPECT_FALSE(wnd.ShowWindow(SW_SHOW));
    EXPECT_TRUE(wnd.IsWindowVisible());
    EXPECT_TRUE(wnd.ShowWindow(SW_HIDE));
    // EnableWindow answers whether the window was disabled before the call, so disabling an
    // enabled window gives FALSE.
    EXPECT_FALSE(wnd.EnableWindow(FALSE)) << "was enabled";
    EXPECT_FALSE(wnd.IsWindowEnabled());
    EXPECT_TRUE(wnd.EnableWindow(TRUE)) << "was disabled";
    EXPECT_TRUE(wnd.IsWindowEnabled());
}

TEST_F(WindowTest, PlacementRoundTrips) {
    LoggingWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0));
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    // These are edges, so the frame becomes 300 by 200. Both position and size differ from those
    // at creation, so the values read back can only come from this call.
    wp.rcNormalPosition = {30, 40, 330, 240};
    ASSERT_TRUE(frame.SetWindowPlacement(&wp));
    WINDOWPLACEMENT got{};
    ASSERT_TRUE(frame.GetWindowPlacement(&got));
    // The structure was passed in zeroed, so the call itself fills in the length: three 4-byte
    // fields, two 8-byte points and a 16-byte rectangle make 44.
    EXPECT_EQ(got.length, 44u);
    EXPECT_EQ(got.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(got.rcNormalPosition.left, 30);
    EXPECT_EQ(got.rcNormalPosition.top, 40);
    EXPECT_EQ(got.rcNormalPosition.right, 330);
    EXPECT_EQ(got.rcNormalPosition.bottom, 240);
}

TEST_F(WindowTest, InvalidatedWindowGetsOnePaintThatErasesAndValidates) {
    struct Painter : LoggingWnd {
        std::vector<RECT> painted;
        std::vector<BOOL> erased;
        bool fill = false;
        void OnPaint() override {
            // Constructing the paint context begins the paint: it fills m_ps and validates the
            // window, so rcPaint can be read only after this line.
            CPaintDC dc(this);
            painted.push_back(dc.m_ps.rcPaint);
            if (fill) dc.FillSolidRect(0, 0, 40, 40, RGB(0, 0, 255));
        }
        BOOL OnEraseBkgnd(CDC* dc) override {
            erased.push_back(TRUE);
            return CWnd::OnEraseBkgnd(dc);
        }
    } wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &Host(), 1));
    // Takes the paint owed from creation while fill is still off. The surface is left white, and
    // after the two clears the counts cover only the paints asked for below.
    Pump();
    wnd.painted.clear();
    wnd.erased.clear();
    wnd.fill = true;

    RECT part{10, 10, 20, 30};
    // Two requests for the same area must merge into one paint, and FALSE asks for no erase, so
    // the erased list stays empty.
    wnd.InvalidateRect(&part, FALSE);
    wnd.InvalidateRect(&part, FALSE);
    EXPECT_TRUE(wnd.painted.empty()) << "paints wait for the loop";
    Pump();
    ASSERT_EQ(wnd.painted.size(), 1u);
    EXPECT_EQ(wnd.painted[0].left, 10);
    EXPECT_EQ(wnd.painted[0].bottom, 30);
    EXPECT_TRUE(wnd.erased.empty());
    // OnPaint fills 40 by 40 pixels, but only x 10 to 19 and y 10 to 29 are invalid. So (15, 15)
    // turns blue, while (5, 5), inside the fill but outside the invalid part, stays white.
    EXPECT_EQ(Pixel(Surface(wnd), 15, 15), 0x0000FFu) << "clipped to the invalid part";
    EXPECT_EQ(Pixel(Surface(wnd), 5, 5), 0xFFFFFFu);

    // With no argument the whole window is invalidated and an erase is requested. This paint
    // therefore adds one erase, and the fill now reaches (5, 5).
    wnd.Invalidate();
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.painted.size(), 2u) << "UpdateWindow paints at once";
    EXPECT_EQ(wnd.erased.size(), 1u);
    EXPECT_EQ(Pixel(Screen(wnd), 5, 5), 0x0000FFu);
    Pump();
    EXPECT_EQ(wnd.painted.size(), 2u) << "a validated window is not painted again";
}

TEST_F(WindowTest, DrawingThroughGetDCOutsidePaintShowsAfterTheNextPaint) {
    LoggingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &Host(), 1));
    Pump();
    CDC* dc = wnd.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
    wnd.ReleaseDC(dc);
    {
        // The braces end the context's life, and so release it, before the pixels are read.
        CClientDC client(&wnd);
        client.FillSolidRect(50, 50, 5, 5, RGB(0, 255, 0));
    }
    EXPECT_EQ(wnd.Count(WM_PAINT), 1) << "only the first show painted";
    QImage shown = Screen(wnd);
    EXPECT_EQ(Pixel(shown, 15, 15), 0xFF0000u);
    EXPECT_EQ(Pixel(shown, 52, 52), 0x00FF00u);
    EXPECT_EQ(Pixel(shown, 5, 5), 0xFFFFFFu);

    // The surface keeps its content when the window grows.
    wnd.MoveWindow(0, 0, 150, 120);
    // Growing must enlarge the surface during the call, as no Pump follows, and must carry the old
    // pixels over.
    EXPECT_EQ(Surface(wnd).width(), 150);
    EXPECT_EQ(Pixel(Surface(wnd), 15, 15), 0xFF0000u);
}

// What Qt has put on the screen for a window: its part of the top-level
// window's backing store, not a fresh rendering.
QImage OnScreen(CWnd& wnd) {
    QWidget* w = wnd.GetWidget();
    QWidget* top = w->window();
    // The grab below is made from the top-level window, so the widget's corner has to be given in
    // that window's coordinates; its own (0, 0) would read the wrong area for an offset child.
    QPoint at = w->mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(WindowTest, DrawingInsideLongWorkReachesTheScreenWithoutTheEventLoop) {
    struct Painter : LoggingWnd {
        COLORREF colour = 0;
        void OnPaint() override {
            CPaintDC dc(this);
            dc.FillSolidRect(0, 0, 100, 100, colour);
        }
    };
    using Draw = void (*)(Painter&, COLORREF);
    // The lambdas capture nothing, so they convert to plain function pointers, and the window and
    // colour arrive as arguments. The name is printed when a case fails.
    struct Case {
        const char* how;
        Draw draw;
    } cases[] = {
        {"CClientDC",
         [](Painter& w, COLORREF c) {
             CClientDC dc(&w);
             dc.FillSolidRect(0, 0, 100, 100, c);
         }},
        {"GetDC by handle",
         [](Painter& w, COLORREF c) {
             HDC hdc = ::GetDC(w.m_hWnd);
             CDC::FromHandle(hdc)->FillSolidRect(0, 0, 100, 100, c);
             ::ReleaseDC(w.m_hWnd, hdc);
         }},
        {"UpdateWindow",
         [](Painter& w, COLORREF c) {
             // This route draws only through OnPaint, so the colour is stored first, then the
             // window is invalidated without an erase and painted within the call.
             w.colour = c;
             w.Invalidate(FALSE);
             w.UpdateWindow();
         }},
    };
    for (const Case& c : cases) {
        Painter wnd;
        ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 100), &Host(), 1));
        Pump();
        // Frames of an animation drawn inside one call, as long work does.
        COLORREF last = 0;
        // No Pump runs between frames or before the grab, so each way of drawing has to reach the
        // screen by itself. The factors keep every channel within a byte; frame 8 gives RGB(240,
        // 15, 40).
        for (int frame = 1; frame <= 8; ++frame) {
            last = RGB(frame * 30, 255 - frame * 30, 40);
            c.draw(wnd, last);
        }
        // Rebuilt channel by channel because the byte orders differ: the last COLORREF is
        // 0x280FF0, and the pixel to expect is 0xF00F28.
        QRgb expected = qRgb(GetRValue(last), GetGValue(last), GetBValue(last)) & 0xFFFFFF;
        EXPECT_EQ(Pixel(OnScreen(wnd), 50, 50), expected) << c.how;
        wnd.DestroyWindow();
        Pump();
    }
}

TEST_F(WindowTest, TopLevelFramesHonourTheirStyleBits) {
    // In these rows resizing follows WS_THICKFRAME and the close button follows WS_SYSMENU. The
    // last row has a caption and a thick frame but no system menu, so it can be resized yet not
    // closed.
    struct Case {
        DWORD style;
        bool resizable, minimize, maximize, close;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, true, true, true, true},
        {WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME, false, true, true, true},
        {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, false, true, false, true},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, false, false, false, true},
        {WS_CAPTION | WS_THICKFRAME, true, false, false, false},
    };
    for (const Case& c : cases) {
        CWnd wnd;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Frame", c.style, 50, 50, 300, 200, 0, 0));
        QWidget* w = wnd.GetWidget();
        Qt::WindowFlags flags = w->windowFlags();
        // A frame the user cannot resize is expressed in Qt as equal minimum and maximum sizes.
        EXPECT_EQ(w->minimumSize() != w->maximumSize(), c.resizable) << std::hex << c.style;
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimize) << std::hex << c.style;
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximize) << std::hex << c.style;
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close) << std::hex << c.style;
        // The program still sizes a frame the user cannot.
        wnd.MoveWindow(60, 60, 350, 260);
        RECT client;
        wnd.GetClientRect(&client);
        EXPECT_EQ(client.right, w->width());
        // The frame was created 300 wide, so a client wider than 320 proves that the move to 350
        // took effect. The next check then requires a fixed frame to be fixed again at its new
        // size.
        EXPECT_GT(client.right, 320) << std::hex << c.style;
        EXPECT_EQ(w->minimumSize() != w->maximumSize(), c.resizable) << std::hex << c.style;
        wnd.DestroyWindow();
    }
}

// A main window whose size is left to the system gets most of the work area;
// a popup left to it stays as small as before.
TEST_F(WindowTest, DefaultSizeOfATopLevelWindowIsMostOfTheWorkArea) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0));
    RECT r;
    main.GetWindowRect(&r);
    // Only a lower bound is set, so the exact default may change: a work area 1280 wide needs a
    // window of at least 960.
    EXPECT_GE(r.right - r.left, (work.right - work.left) * 3 / 4);
    EXPECT_GE(r.bottom - r.top, (work.bottom - work.top) * 3 / 4);
    EXPECT_GE(r.left, work.left);
    EXPECT_LE(r.right, work.right);
    main.DestroyWindow();

    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0));
    popup.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 400);
    popup.DestroyWindow();
}

TEST_F(WindowTest, TooltipPopupShowsWithoutTakingActivation) {
    // The host is made active first, so that finding it active later shows the tooltip took
    // nothing.
    Host().SetActiveWindow();
    CWnd tip;
    ASSERT_TRUE(tip.CreateEx(0, "tooltips_class32", nullptr, WS_POPUP | WS_BORDER, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0));
    QWidget* w = tip.GetWidget();
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->windowType(), Qt::ToolTip);
    tip.SetWindowPos(&CWnd::wndTopMost, 100, 120, 60, 20, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(GetActiveWindow(), Host().m_hWnd);
    RECT r;
    tip.GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 160);
    tip.ShowWindow(SW_HIDE);
    // SW_SHOW carries no request to stay inactive, unlike SWP_NOACTIVATE above, so here the
    // tooltip window itself must decline the activation.
    tip.ShowWindow(SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), Host().m_hWnd) << "a tooltip never takes the activation";
}

TEST_F(WindowTest, WorkAreaIsTheScreensAvailableGeometry) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(work.left, avail.left());
    // The right edge of a RECT is exclusive, but QRect::right() is left + width - 1. For a width
    // of 1280 from 0 that would be 1279, so the edge is computed from the width.
    EXPECT_EQ(work.right, avail.left() + avail.width());
    EXPECT_EQ(work.bottom, avail.top() + avail.height());
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_FALSE(SystemParametersInfo(0x1234, 0, &work, 0));
}

TEST_F(WindowTest, FocusAndActivationSendTheirMessages) {
    LoggingWnd a, b;
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &Host(), 1));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_VISIBLE, CRect(20, 0, 30, 10), &Host(), 2));
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a);
    b.SetFocus();
    EXPECT_EQ(GetFocus(), b.m_hWnd);
    ASSERT_EQ(a.Count(WM_KILLFOCUS), 1);
    // Each focus message names the other window: WM_KILLFOCUS the one gaining the focus,
    // WM_SETFOCUS the one losing it.
    EXPECT_EQ(static_cast<HWND>(a.Messages(WM_KILLFOCUS)[0].wParam), b.m_hWnd);
    EXPECT_EQ(static_cast<HWND>(b.Messages(WM_SETFOCUS)[0].wParam), a.m_hWnd);

    LoggingWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0));
    // The host is brought forward and its log cleared, so the single WM_ACTIVATE counted below is
    // its deactivation. The state is in the low word of wParam, hence LOWORD.
    Host().SetForegroundWindow();
    Host().log.clear();
    other.SetActiveWindow();
    EXPECT_EQ(GetActiveWindow(), other.m_hWnd);
    ASSERT_EQ(Host().Count(WM_ACTIVATE), 1);
    EXPECT_EQ(LOWORD(Host().Messages(WM_ACTIVATE)[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(other.Messages(WM_ACTIVATE).back().wParam), WA_ACTIVE);
}

// Answers the window menu that Alt+Space opened by typing a mnemonic into
// it; records whether a menu opened at all.
void TypeIntoNextPopup(Qt::Key key, bool* opened) {
    // The timer fires once, when events are next handled, so this must be called before the key
    // that opens the menu. If no popup is up by then, the flag stays false. The flag is written
    // through a pointer and must outlive the timer.
    QTimer::singleShot(0, [key, opened] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        *opened = true;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key).toLower()));
        QApplication::sendEvent(popup, &down);
        // A mnemonic that matched nothing would leave the menu open and the test waiting on it, so
        // it is closed here.
        if (QApplication::activePopupWidget() == popup) popup->close();
    });
}

TEST_F(WindowTest, AltSpaceOpensTheWindowMenuWhoseItemsAreSysCommands) {
    LoggingWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "Menu", WS_POPUP | WS_SYSMENU | WS_VISIBLE, 50, 50, 200,
                               100, Host().m_hWnd, 0));
    CMenu* menu = popup.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    // Asking again must give the same menu, otherwise the items appended below would be lost
    // before the menu opens.
    EXPECT_EQ(popup.GetSystemMenu(FALSE), menu);
    EXPECT_EQ(menu->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(menu->GetMenuState(SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u); // no maximise box
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 16, "&About...");
    Pump();

    bool opened = false;
    TypeIntoNextPopup(Qt::Key_A, &opened);
    Key(popup, Qt::Key_Space, Qt::AltModifier, " ");
    Pump();
    EXPECT_TRUE(opened);
    auto commands = popup.Messages(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 2u); // the key's SC_KEYMENU, then the item
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(SC_KEYMENU));
    EXPECT_EQ(commands[1].wParam, 16u);
    EXPECT_TRUE(IsWindow(popup.m_hWnd));

    // Close carries out its command; a reverted menu is made afresh.
    opened = false;
    TypeIntoNextPopup(Qt::Key_C, &opened);
    Key(popup, Qt::Key_Space, Qt::AltModifier, " ");
    Pump();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(IsWindow(popup.m_hWnd));

    // A Japanese build names the items in Japanese.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    LoggingWnd japanese;
    ASSERT_TRUE(japanese.CreateEx(0, nullptr, "J", WS_POPUP | WS_SYSMENU, 0, 0, 10, 10, 0, 0));
    CString close;
    japanese.GetSystemMenu(FALSE)->GetMenuString(SC_CLOSE, close, MF_BYCOMMAND);
    EXPECT_EQ(close.str(), kq::ResourceText("閉じる(&C)\tAlt+F4"));
    japanese.DestroyWindow();
    kq::SetBuildFlavour(kq::BuildFlavour::English);

    LoggingWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "Plain", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100,
                               Host().m_hWnd, 0));
    opened = false;
    // Had a menu opened, C would have chosen Close, as it did above, so the surviving window
    // confirms what the flag says.
    TypeIntoNextPopup(Qt::Key_C, &opened);
    Key(plain, Qt::Key_Space, Qt::AltModifier, " ");
    Pump();
    EXPECT_FALSE(opened); // no WS_SYSMENU, no menu
    EXPECT_TRUE(IsWindow(plain.m_hWnd));
    plain.DestroyWindow();
}

TEST_F(WindowTest, IconsOfATopLevelWindow) {
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Two handles are made from one picture so that the big and small slots can be told apart by
    // handle alone.
    HICON big = kq::CreateIconFromImage(picture), small = kq::CreateIconFromImage(picture);
    EXPECT_EQ(Host().SetIcon(big, TRUE), nullptr);
    EXPECT_EQ(Host().SetIcon(small, FALSE), nullptr);
    EXPECT_EQ(Host().GetIcon(TRUE), big);
    EXPECT_EQ(Host().GetIcon(FALSE), small);
    EXPECT_FALSE(Host().GetWidget()->windowIcon().isNull());
    // SetIcon hands back the icon it replaces: null on the first calls, and big here, where
    // passing null empties the slot.
    EXPECT_EQ(Host().SetIcon(nullptr, TRUE), big);
    EXPECT_EQ(Host().GetIcon(TRUE), nullptr);
    DestroyIcon(big);
    DestroyIcon(small);
}

} // namespace
