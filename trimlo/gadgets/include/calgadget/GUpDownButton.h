// 3-D buttons whose faces carry a filled triangle pointing up or down.
#pragma once

#include "gadget/GButton.h"

class CGUpButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGUpButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
};

class CGDownButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGDownButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
};

// The triangle of a face: half-width 0.3 and height 0.25 of the face's
// smaller side, centred; pointing up or down.
void DrawFaceTriangle(CDC* dc, const CRect& face, bool up, COLORREF colour);
