// Bitmap and icon resources of the program, icons, and images loaded from
// files.
#include "GdiInternal.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

#include <QBuffer>
#include <QImageReader>

#include <map>
#include <mutex>

namespace kq {
namespace {

// Keeps images by resource id in one table for bitmaps and one for icons, and turns them or images
// read from files into handles. A lookup takes the image registered under the id, or else asks the
// table's provider; bitmaps then fall back on the compiled BITMAP resources. LoadImage chooses
// between file and id, scales the result and wraps it in a handle of the requested type. The mutex
// guards the map and the provider, but is not held while a provider runs.
struct ResourceTable {
    std::mutex mutex;
    std::map<UINT, QImage> images;
    std::function<bool(UINT, QImage&)> provider;

    void Register(UINT id, const QImage& image) {
        std::lock_guard lock(mutex);
        // A second registration under the same id replaces the first.
        images[id] = image;
    }
    void SetProvider(std::function<bool(UINT, QImage&)> fn) {
        std::lock_guard lock(mutex);
        provider = std::move(fn);
    }
    bool Find(UINT id, QImage& out) {
        std::function<bool(UINT, QImage&)> fn;
        {
            std::lock_guard lock(mutex);
            auto it = images.find(id);
            if (it != images.end()) {
                out = it->second;
                // A null image registered under an id counts as not found and also keeps the
                // provider from being asked.
                return !out.isNull();
            }
            // Copied under the lock and called after it is released: a provider that registers
            // images would otherwise lock the same mutex twice and hang.
            fn = provider;
        }
        return fn && fn(id, out) && !out.isNull();
    }
};

ResourceTable& Bitmaps() {
    // Never deleted, so the table can still be used while other static objects are destroyed at
    // exit.
    static auto* table = new ResourceTable;
    return *table;
}

ResourceTable& Icons() {
    static auto* table = new ResourceTable;
    return *table;
}

// Paths arrive in code-page bytes with either separator; the file system
// holds UTF-8 names.
// An image file from outside: read as the other outside files are (only a
// regular file, never waiting on a FIFO), then decoded from memory.
QImage ReadImage(LPCSTR name, const char* format) {
    std::string bytes;
    if (!ReadWholeFile(name, bytes)) return QImage();
    QByteArray data = QByteArray::fromStdString(bytes);
    // The buffer reads from data without copying it, so data has to outlive the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The format named by the caller decides, not the bytes: a PNG passed as "bmp" fails and gives
    // a null image.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

} // namespace

void RegisterBitmapResource(UINT id, const QImage& image) {
    Bitmaps().Register(id, image);
}

void SetBitmapResourceProvider(std::function<bool(UINT id, QImage& out)> provider) {
    Bitmaps().SetProvider(std::move(provider));
}

bool FindBitmapResource(UINT id, QImage& out) {
    // Registered and provided images come first, so a program can override a compiled bitmap of
    // the same id.
    if (Bitmaps().Find(id, out)) return true;
    // The BITMAP resources of the program's compiled scripts.
    const BinaryResource* bits = FindBinaryResource(RT_BITMAP, id);
    if (!bits) return false;
    out = QImage::fromData(bits->data, static_cast<int>(bits->size));
    return !out.isNull();
}

HICON CreateIconFromImage(const QImage& image) {
    // A null handle marks failure, so callers can pass on an image without testing it.
    if (image.isNull()) return nullptr;
    auto data = std::make_unique<IconData>();
    data->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return reinterpret_cast<HICON>(RegisterObject(std::move(data)));
}

QImage* IconImage(HICON icon) {
    IconData* data = AsIcon(icon);
    // Points into the icon's own data and must not be kept beyond the life of the icon.
    return data ? &data->image : nullptr;
}

void RegisterIconResource(UINT id, const QImage& image) {
    Icons().Register(id, image);
}

void SetIconResourceProvider(std::function<bool(UINT id, QImage& out)> provider) {
    Icons().SetProvider(std::move(provider));
}

HICON LoadIconResource(UINT id) {
    QImage image;
    // Unlike bitmaps, icons have no fallback on compiled resources here. Each successful call
    // makes a new icon.
    if (!Icons().Find(id, image)) return nullptr;
    return CreateIconFromImage(image);
}

} // namespace kq

using namespace kq;

HANDLE LoadImage(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!name) return nullptr;
    QImage image;
    if (flags & LR_LOADFROMFILE) {
        // A numeric id is not a pointer to text and must not be read as a file name.
        if (IS_INTRESOURCE(name)) return nullptr;
        image = ReadImage(name, type == IMAGE_BITMAP ? "bmp" : "ico");
    } else if (IS_INTRESOURCE(name)) {
        const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
        if (type == IMAGE_BITMAP)
            FindBitmapResource(id, image);
        else
            Icons().Find(id, image);
    }
    if (image.isNull()) return nullptr;
    // The default of 32 by 32 applies only if both sizes are zero, and never to bitmaps.
    if (type != IMAGE_BITMAP && (flags & LR_DEFAULTSIZE) && cx == 0 && cy == 0) cx = cy = 32;
    // A size that is zero or negative keeps that side as it is: a 16 by 16 image with cx 48 and cy
    // 0 becomes 48 by 16.
    if (cx > 0 || cy > 0) {
        image = image.scaled(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height(),
                             Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    switch (type) {
    case IMAGE_BITMAP:
        return CreateBitmapFromImage(image);
    case IMAGE_ICON:
    case IMAGE_CURSOR:
        return CreateIconFromImage(image);
    default:
        return nullptr;
    }
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    CDC* context = CDC::FromHandle(dc);
    return context && context->DrawIcon(x, y, icon);
}

BOOL DestroyIcon(HICON icon) {
    return FreeIcon(icon);
}
