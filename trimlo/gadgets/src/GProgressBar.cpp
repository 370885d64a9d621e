/*
 * Draws a framed bar, filled from the left in proportion to a percentage. SetIntValue just stores
 * the value, so a new one shows at the next Draw.
 */
#include "calgadget/GProgressBar.h"

#include "gadget/GHelpers.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGProgressBar, CGPrimitive);

namespace {
const COLORREF kBarFrame = 0x02000000;
const COLORREF kBarEmpty = 0x02FFFFFF;
const COLORREF kBarFill = 0x02C06000;
} // namespace

CGProgressBar::CGProgressBar(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height, int percent)
    : CGPrimitive(parent, id, state, x, y, width, height) {
    SetIntValue(percent);
}

void CGProgressBar::SetIntValue(int percent) {
    // The limits keep the fill inside the frame, since Draw does not check it again.
    m_percent = std::clamp(percent, 0, 100);
}

void CGProgressBar::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kBarFrame, kBarFrame);
    r.DeflateRect(1, 1);
    if (r.IsRectEmpty()) return;
    dc->FillSolidRect(&r, kBarEmpty);
    // Whole pixels only, in integers so that 33 % of 300 is exactly 99.
    int filled = r.Width() * m_percent / 100;
    // Small values can round down to nothing: 1 % of 99 pixels is 0.
    if (filled > 0) {
        CRect bar(r.left, r.top, r.left + filled, r.bottom);
        dc->FillSolidRect(&bar, kBarFill);
    }
}
