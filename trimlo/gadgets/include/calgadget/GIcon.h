// A picture drawn through its mask over the gadget's rectangle, with an
// optional frame.
#pragma once

#include "gadget/GPrimitive.h"

class CGBitmap;

class CGIcon : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // Ids are bitmap resources of the program; 0 gives no picture.
    CGIcon(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int frameWidth,
           UINT imageId, UINT maskId);

    void Draw(CDC* dc) override;
    // Replaces each picture whose id is not 0.
    virtual void SetPictures(UINT imageId, UINT maskId);

    CGBitmap* m_image = nullptr;
    CGBitmap* m_mask = nullptr;
    int m_frameWidth;
};
