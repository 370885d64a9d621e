// Test fixture for window tests: a visible host window with a fixed client
// size, helpers that send mouse, wheel and key input the way Qt delivers it,
// manual timer ticks, a pump for posted messages and paints, and access to
// the surface and to what the screen shows.
#pragma once

#include "platform/Input.h"
#include "platform/Loop.h"
#include "platform/Window.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kqtest {

// One message as a window received it.
struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that logs every message its procedure receives.
class LoggingWnd : public CWnd {
public:
    std::vector<Received> log;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        log.push_back({m_hWnd, msg, wParam, lParam});
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    // The messages with this number, in order.
    std::vector<Received> Messages(UINT msg) const {
        std::vector<Received> out;
        for (const Received& r : log)
            if (r.msg == msg) out.push_back(r);
        return out;
    }
    int Count(UINT msg) const { return static_cast<int>(Messages(msg).size()); }
};

class GuiFixture : public ::testing::Test {
protected:
    static constexpr int kClientWidth = 320;
    static constexpr int kClientHeight = 240;

    void SetUp() override {
        kq::StartGui();
        kq::SetManualTimers(true);
        kq::ResetKeyState();
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30,
                                    kClientWidth, kClientHeight, 0, 0));
        Pump();
        RECT client;
        m_host.GetClientRect(&client);
        ASSERT_EQ(client.right, kClientWidth);
        ASSERT_EQ(client.bottom, kClientHeight);
        m_host.log.clear();
    }

    void TearDown() override {
        m_host.DestroyWindow();
        kq::OverrideCursorPos(std::nullopt);
        kq::OverrideWindowFromPoint(nullptr);
        ReleaseCapture();
        Pump();
    }

    LoggingWnd& Host() { return m_host; }

    // Posted messages, pending paints and Qt events.
    void Pump() {
        kq::PumpMessages();
        kq::PumpMessages();
    }

    // Mouse input at a point in the client coordinates of wnd.
    void Mouse(CWnd& wnd, QEvent::Type type, CPoint at, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers mods) {
        QWidget* w = wnd.GetWidget();
        QPointF local(at.x, at.y);
        QPointF global = w->mapToGlobal(local.toPoint());
        QMouseEvent e(type, local, local, global, button, held, mods);
        QApplication::sendEvent(w, &e);
    }
    void Press(CWnd& wnd, CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        Mouse(wnd, QEvent::MouseButtonPress, at, button, button, mods);
    }
    void Release(CWnd& wnd, CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton) {
        Mouse(wnd, QEvent::MouseButtonRelease, at, button, Qt::NoButton, mods);
    }
    void Move(CWnd& wnd, CPoint at, Qt::MouseButtons held = Qt::NoButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(wnd, QEvent::MouseMove, at, Qt::NoButton, held, mods);
    }
    // Press, release, double click, release: what Qt delivers for a double click.
    void DoubleClick(CWnd& wnd, CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(wnd, at, mods);
        Release(wnd, at, mods);
        Mouse(wnd, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, mods);
        Release(wnd, at, mods);
    }
    void Wheel(CWnd& wnd, CPoint at, int angleDelta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = wnd.GetWidget();
        QPointF local(at.x, at.y);
        QPointF global = w->mapToGlobal(local.toPoint());
        QWheelEvent e(local, global, QPoint(), QPoint(0, angleDelta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    // A key press and release sent to the window's widget (the focus widget
    // of a control).
    void Key(CWnd& wnd, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = QString()) {
        QWidget* w = wnd.GetWidget();
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &up);
    }
    void Type(CWnd& wnd, const QString& text) {
        for (QChar c : text) {
            Qt::Key key = c.isLetter()
                              ? static_cast<Qt::Key>(Qt::Key_A + (c.toUpper().unicode() - 'A'))
                              : static_cast<Qt::Key>(c.unicode());
            Key(wnd, key, Qt::NoModifier, QString(c));
        }
    }

    // A manual tick of the window's timer; false when it is not set.
    bool Tick(CWnd& wnd, UINT_PTR id) { return kq::FireTimer(wnd.m_hWnd, id); }

    // The window's surface and what its widget shows on the screen.
    QImage& Surface(CWnd& wnd) { return *wnd.GetSurface(); }
    QImage Screen(CWnd& wnd) {
        return wnd.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private:
    LoggingWnd m_host;
};

} // namespace kqtest
