#include "ViewerCursors.h"

#include "platform/Cursor.h"
#include "platform/Resources.h"

#include <QImage>

#include <map>
#include <string>

void RegisterViewerCursors() {
    kq::SetCursorProvider([](LPCSTR name, kq::CursorResource& out) {
        // Decoded once; the images live as long as the program's cursors.
        static std::map<std::string, QImage> images;
        const std::string key = IS_INTRESOURCE(name)
                                    ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                    : std::string(name ? name : "");
        QImage& image = images[key];
        if (image.isNull()) {
            const kq::BinaryResource* res = kq::FindBinaryResource(RT_CURSOR, name);
            if (!res || !image.loadFromData(res->data, static_cast<int>(res->size))) {
                images.erase(key);
                return false;
            }
        }
        out.image = &image;
        // Every viewer cursor is drawn on an arrow whose tip is the top-left
        // pixel.
        out.hotX = 0;
        out.hotY = 0;
        return true;
    });
}
