// The bridge between drawing handles and Qt images, and the registries of
// the program's bitmap and icon resources.
#pragma once

#include "platform/GdiTypes.h"

#include <functional>

class QFont;
class QImage;

namespace kq {
// The pixels of a bitmap (Format_RGB32), null for a handle that is not a
// live bitmap. The image belongs to the bitmap.
QImage* BitmapImage(HBITMAP bitmap);
// A new bitmap holding a copy of the image (converted to Format_RGB32).
HBITMAP CreateBitmapFromImage(const QImage& image);

// The Qt font a font handle draws with (the face mapped to an installed
// family, the pixel size fitted to the cell height); Qt's default font for
// a handle that is not a live font. For controls that show text in a font.
QFont QFontOf(HFONT font);

// Bitmap resources by id: CBitmap::LoadBitmap looks in the registry first,
// then asks the provider (the resource runtime installs one).
void RegisterBitmapResource(UINT id, const QImage& image);
void SetBitmapResourceProvider(std::function<bool(UINT id, QImage& out)> provider);
bool FindBitmapResource(UINT id, QImage& out);

// Icons: an image with alpha, drawn over what is below it.
HICON CreateIconFromImage(const QImage& image);
QImage* IconImage(HICON icon);
void RegisterIconResource(UINT id, const QImage& image);
void SetIconResourceProvider(std::function<bool(UINT id, QImage& out)> provider);
// A new icon from the resources; null when there is none.
HICON LoadIconResource(UINT id);
} // namespace kq
