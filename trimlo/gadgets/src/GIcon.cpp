/*
 * Draws a bitmap resource at the gadget's place in the root, through a mask if there is one, then
 * the frame over its edges. The constructor and SetPictures look the bitmaps up by id, and Draw
 * uses whichever are set.
 */
#include "calgadget/GIcon.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

GADGET_IMPLEMENT_CLASS(CGIcon, CGPrimitive);

namespace {
const COLORREF kIconFrame = 0x02000000;
}

CGIcon::CGIcon(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int frameWidth, UINT imageId, UINT maskId)
    : CGPrimitive(parent, id, state, x, y, width, height), m_frameWidth(frameWidth) {
    m_image = imageId ? GetBitmapResource(imageId) : nullptr;
    m_mask = maskId ? GetBitmapResource(maskId) : nullptr;
}

// An id of 0 keeps the present picture, so one can be replaced without the other; a picture cannot
// be removed this way.
void CGIcon::SetPictures(UINT imageId, UINT maskId) {
    if (imageId) m_image = GetBitmapResource(imageId);
    if (maskId) m_mask = GetBitmapResource(maskId);
}

void CGIcon::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    // Without an image the mask alone draws nothing, but the frame still appears.
    if (m_image) {
        CBitmap* image = CGBitmap::GetBitmapHandle(m_image);
        if (m_mask)
            BlitMaskedBitmap(dc, image, CGBitmap::GetBitmapHandle(m_mask), 0, 0, r.left, r.top,
                             r.right, r.bottom);
        else
            BlitBitmap(dc, image, 0, 0, r.left, r.top, r.right, r.bottom);
    }
    if (m_frameWidth != 0)
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameWidth, kIconFrame, kIconFrame);
}
