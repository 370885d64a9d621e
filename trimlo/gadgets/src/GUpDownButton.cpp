/*
 * Implements two buttons that differ in the direction of their triangle. Each lets CGButton draw
 * the face, then fetches its rectangle in root coordinates and has DrawFaceTriangle put the glyph
 * on top. The base call must come first, or the face would cover the glyph.
 */
#include "calgadget/GUpDownButton.h"

#include "gadget/GHelpers.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGUpButton, CGButton);
GADGET_IMPLEMENT_CLASS(CGDownButton, CGButton);

namespace {
const int kFrame3D = 2;

// Grey as soon as the button's effective state lacks GS_ACTIVE.
COLORREF GlyphColour(CGPrimitive* button) {
    return button->HasEffectiveState(GS_ACTIVE) ? GetButtonScheme().caption : 0x02808080;
}

void FaceRect(CGPrimitive* button, CRect& face) {
    button->GetRectInRoot(face);
}
} // namespace

void DrawFaceTriangle(CDC* dc, const CRect& face, bool up, COLORREF colour) {
    // The shorter side sets the scale, so the triangle keeps its shape on an oblong face. A face
    // of 24 by 30 gives half 7 and height 6, a triangle 14 wide and 6 high.
    int side = std::min(face.Width(), face.Height());
    int half = static_cast<int>(side * 0.3);
    int height = static_cast<int>(side * 0.25);
    int cx = (face.left + face.right) / 2;
    int top = (face.top + face.bottom - height) / 2;
    POINT points[3];
    if (up) {
        points[0] = {cx, top};
        points[1] = {cx - half, top + height};
        points[2] = {cx + half, top + height};
    } else {
        points[0] = {cx - half, top};
        points[1] = {cx + half, top};
        points[2] = {cx, top + height};
    }
    DrawFilledPolygon(dc, 3, points, colour, colour);
}

CGUpButton::CGUpButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height)
    : CGButton(parent, id, state, x, y, width, height, kFrame3D) {}

void CGUpButton::DrawRaisedFace(CDC* dc) {
    CGButton::DrawRaisedFace(dc);
    CRect face;
    FaceRect(this, face);
    DrawFaceTriangle(dc, face, true, GlyphColour(this));
}

void CGUpButton::DrawPressedFace(CDC* dc) {
    CGButton::DrawPressedFace(dc);
    CRect face;
    FaceRect(this, face);
    // Moves just this local copy, so the glyph sinks one pixel right and down while the button's
    // rectangle stays.
    face.OffsetRect(1, 1);
    DrawFaceTriangle(dc, face, true, GlyphColour(this));
}

CGDownButton::CGDownButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height)
    : CGButton(parent, id, state, x, y, width, height, kFrame3D) {}

void CGDownButton::DrawRaisedFace(CDC* dc) {
    CGButton::DrawRaisedFace(dc);
    CRect face;
    FaceRect(this, face);
    DrawFaceTriangle(dc, face, false, GlyphColour(this));
}

void CGDownButton::DrawPressedFace(CDC* dc) {
    CGButton::DrawPressedFace(dc);
    CRect face;
    FaceRect(this, face);
    face.OffsetRect(1, 1);
    DrawFaceTriangle(dc, face, false, GlyphColour(this));
}
