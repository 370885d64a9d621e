// A group that shows a picture over its whole rectangle: the launcher's
// wallpaper.
#pragma once

#include "gadget/GGroup.h"

class CGBitmap;

class CGPicGroup : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // picture may be null or absent: the group then shows its background
    // colour.
    CGPicGroup(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               DWORD frame, int backgroundFlag, COLORREF backgroundColour, CGBitmap* picture);

    void Draw(CDC* dc) override;
    // With its own background flag off, the colour of a picture group above
    // it, else its own colour.
    COLORREF GetBackgroundColour() override;

private:
    CGBitmap* m_picture;
};
