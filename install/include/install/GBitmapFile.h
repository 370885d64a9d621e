// A bitmap the launcher loads from a file named in its configuration.
#pragma once

#include "gadget/GRootMaster.h"

class CGBitmapFile : public CGBitmap {
    GADGET_DECLARE_CLASS()

public:
    // Loads the BMP file at path (relative to the current folder); a path
    // that is empty, names no readable BMP or an image too large to load
    // leaves the bitmap absent.
    CGBitmapFile(CGCore* parent, int id, const char* path);

    BOOL IsLoaded() const { return m_loaded; }
    // The bitmap, null when it is absent.
    static CBitmap* GetLoadedBitmap(CGBitmapFile* file) {
        return file && file->m_loaded ? &file->m_bitmap : nullptr;
    }

private:
    BOOL m_loaded = FALSE;
};
