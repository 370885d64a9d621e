// Screen geometry and system metrics from the primary screen.
#include "WindowInternal.h"

#include "platform/Desktop.h"
#include "platform/Loop.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

namespace {
// The GUI is started first because Qt knows no screens before its application object exists. The
// available area leaves out space taken by task bars and docks. Without a screen a fixed size is
// returned.
QRect ScreenRect(bool available) {
    kq::StartGui();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(0, 0, 1024, 768);
    return available ? screen->availableGeometry() : screen->geometry();
}

// Callers start the GUI before asking, as the style belongs to the application.
int StyleMetric(QStyle::PixelMetric metric, int fallback) {
    QStyle* style = QApplication::style();
    return style ? style->pixelMetric(metric) : fallback;
}
} // namespace

BOOL SystemParametersInfo(UINT action, UINT, LPVOID param, UINT) {
    if (action != SPI_GETWORKAREA || !param) return FALSE;
    // The right and bottom edges are computed from the size because QRect::right() is one less
    // than the exclusive edge of a RECT: left 0 and width 1920 give 1919 there but 1920 here.
    QRect r = ScreenRect(true);
    *static_cast<RECT*>(param) = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return ScreenRect(false).width();
    case SM_CYSCREEN:
        return ScreenRect(false).height();
    // Full-screen and maximized sizes come from the available area, not the whole screen.
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
        return ScreenRect(true).width();
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED:
        return ScreenRect(true).height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        kq::StartGui();
        return StyleMetric(QStyle::PM_ScrollBarExtent, 17);
    case SM_CYCAPTION:
        kq::StartGui();
        return StyleMetric(QStyle::PM_TitleBarHeight, 19);
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    // An index without a case gives 0, the same as a failure.
    default:
        return 0;
    }
}

HWND GetDesktopWindow() {
    // The desktop is not a window of the program; a fixed token stands for it.
    return 0x10;
}
