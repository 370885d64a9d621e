/*
 * Draws a separator as a 3D frame m_depth thick, with light and shadow derived from the parent's
 * background so that it blends in. Without a primitive parent it falls back to a fixed colour.
 */
#include "gadget/GSeparator.h"

#include "gadget/GHelpers.h"

GADGET_IMPLEMENT_CLASS(CGSeparator, CGPrimitive);

CGSeparator::CGSeparator(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int depth)
    : CGPrimitive(parent, id, state, x, y, width, height), m_depth(depth) {}

COLORREF CGSeparator::GetBackgroundColour() {
    if (CGPrimitive* parent = PrimitiveParent(this)) return parent->GetBackgroundColour();
    return 0x02000000;
}

void CGSeparator::Draw(CDC* dc) {
    COLORREF light, shadow;
    Get3DColours(GetBackgroundColour(), light, shadow);
    CRect r;
    GetRectInRoot(r);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, m_depth, shadow, light);
}
