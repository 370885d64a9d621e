// Helpers for drawing tests: a Qt application for fonts, a canvas image
// with a device context on it, and pixel probes.
#pragma once

#include "platform/Gdi.h"

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <string>

namespace kq::test {

// Fonts and images need a Qt application; window tests may have made one.
inline void EnsureGuiApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "platform_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

inline QRgb Rgb(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// An RGB32 image filled with one colour and a context drawing into it.
struct GuiAppGuard {
    GuiAppGuard() { EnsureGuiApp(); }
};

class Canvas : private GuiAppGuard {
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : image(width, height, QImage::Format_RGB32) {
        image.fill(Rgb(fill));
        dc.AttachImage(&image);
    }
    ~Canvas() { dc.DetachImage(); }

    // The colour at (x, y) as COLORREF.
    COLORREF At(int x, int y) const {
        const QRgb p = image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    // Pixels in the rectangle that differ from the colour.
    int CountNot(COLORREF colour, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) != colour) ++n;
        return n;
    }
    // With KQ_GDI_DUMP set, writes the image to /tmp/<name>.png to look at.
    void Dump(const std::string& name) const {
        if (std::getenv("KQ_GDI_DUMP")) image.save(QString::fromStdString("/tmp/" + name + ".png"));
    }

    QImage image;
    CDC dc;
};

} // namespace kq::test
