/*
 * Paints a group in three layers: the background colour, the picture from the top-left corner,
 * then a 3D frame, which has to come last to stay visible over the picture. The fill and the frame
 * colours both use GetBackgroundColour, which may take its answer from the groups above.
 */
#include "install/GPicGroup.h"

#include "install/GBitmapFile.h"

#include "gadget/GHelpers.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGPicGroup, CGGroup);

CGPicGroup::CGPicGroup(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       DWORD frame, int backgroundFlag, COLORREF backgroundColour,
                       CGBitmap* picture)
    : CGGroup(parent, id, state, x, y, width, height, frame, backgroundFlag, backgroundColour),
      m_picture(picture) {}

void CGPicGroup::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    CBitmap* bitmap = CGBitmap::GetBitmapHandle(m_picture);
    // A bitmap file answers through its own loaded check, so one that failed to load gives null
    // and only the colour shows.
    if (m_picture && m_picture->IsKindOf(GRECORD(CGBitmapFile)))
        bitmap = CGBitmapFile::GetLoadedBitmap(static_cast<CGBitmapFile*>(m_picture));
    // The colour shows where the picture does not reach, or instead of it.
    DrawRectangle(dc, r.left, r.top, r.right, r.bottom, 1, 1, GetBackgroundColour(),
                  GetBackgroundColour());
    if (bitmap && bitmap->GetSafeHandle()) {
        BITMAP bm{};
        bitmap->GetBitmap(&bm);
        // Limits the target to the smaller size: an 800-pixel-wide picture in a 640-pixel group
        // covers 640, a 320-pixel one covers 320.
        BlitBitmap(dc, bitmap, 0, 0, r.left, r.top, r.left + std::min<int>(bm.bmWidth, r.Width()),
                   r.top + std::min<int>(bm.bmHeight, r.Height()));
    }
    COLORREF light, shadow;
    Get3DColours(GetBackgroundColour(), light, shadow);
    // The low 16 bits of the frame value are the depth, and a depth of 0 draws no frame.
    int depth = static_cast<int>(m_frame & 0xFFFF);
    if (depth > 0) Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, depth, shadow, light);
}

COLORREF CGPicGroup::GetBackgroundColour() {
    if (m_backgroundFlag) return m_backgroundColour;
    CGCore* parent = GetParent();
    // Climbs only through directly nested picture groups and stops at the first with its flag set,
    // or at the topmost, whose own colour is then used.
    if (parent && parent->IsKindOf(GRECORD(CGPicGroup)))
        return static_cast<CGPicGroup*>(parent)->GetBackgroundColour();
    return m_backgroundColour;
}
