// What a top-level window's style bits ask of its frame, and the program's
// icon that every window of the program shows.
#include "WindowInternal.h"

#include "platform/GdiImage.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>

namespace kq {
namespace {

bool HasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// A plain window drawn at one size: a frame, a title bar and a white client
// area, for programs without an icon of their own.
QPixmap GenericWindowPicture(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    int m = size / 8;
    QRect outer(m, m + size / 16, size - 2 * m, size - 2 * m - size / 8);
    p.fillRect(outer, QColor(0x40, 0x40, 0x40));
    QRect inner = outer.adjusted(1, 1, -1, -1);
    int bar = std::max(3, size / 5);
    p.fillRect(inner.x(), inner.y(), inner.width(), bar, QColor(0x10, 0x3C, 0x8C));
    p.fillRect(inner.x(), inner.y() + bar, inner.width(), inner.height() - bar, Qt::white);
    return QPixmap::fromImage(image);
}

constexpr UINT kMainFrameIconId = 128;
bool g_programIconSet = false;

} // namespace

void ApplyFrameStyle(QWidget* widget, DWORD style, Qt::WindowFlags base) {
    if (!widget || !HasCaption(style)) return;
    Qt::WindowFlags flags = base | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    if (widget->windowFlags() & Qt::WindowStaysOnTopHint) flags |= Qt::WindowStaysOnTopHint;
    widget->setWindowFlags(flags);
    if (!(style & WS_THICKFRAME)) widget->setFixedSize(widget->size());
}

void ResizeFrame(QWidget* widget, DWORD style, QSize size) {
    if (HasCaption(style) && !(style & WS_THICKFRAME))
        widget->setFixedSize(size);
    else
        widget->resize(size);
}

void InstallProgramIcon() {
    if (g_programIconSet) return;
    if (HICON icon = LoadIconResource(kMainFrameIconId)) {
        if (QImage* image = IconImage(icon)) {
            SetProgramIcon(*image);
            return;
        }
    }
    // Until a frame brings its own, the program shows a plain window
    // rather than Qt's logo.
    if (!QApplication::windowIcon().isNull()) return;
    QIcon generic;
    for (int size : {16, 24, 32, 48})
        generic.addPixmap(GenericWindowPicture(size));
    QApplication::setWindowIcon(generic);
}

void SetProgramIcon(const QImage& image) {
    if (g_programIconSet || image.isNull()) return;
    g_programIconSet = true;
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

} // namespace kq
