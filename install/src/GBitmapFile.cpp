/*
 * Loads a bitmap file into the inherited bitmap and sets m_loaded only once the handle is
 * attached, so an early return leaves it FALSE.
 */
#include "install/GBitmapFile.h"

GADGET_IMPLEMENT_CLASS(CGBitmapFile, CGBitmap);

CGBitmapFile::CGBitmapFile(CGCore* parent, int id, const char* path) : CGBitmap(parent, id, 0) {
    if (!path || !*path) return;
    HANDLE handle = LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE);
    if (!handle || !m_bitmap.Attach(handle)) return;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
    m_loaded = TRUE;
}
