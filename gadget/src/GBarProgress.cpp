#include "gadget/GBarProgress.h"

#include "gadget/GHelpers.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGBarProgress, CGPrimitive);

namespace {
constexpr COLORREF kFrameDark = 0x02000000;
constexpr COLORREF kFrameLight = 0x02FFFFFF;
constexpr COLORREF kBody = 0xB4B432;
// The bands give the bar its rounded look: two light ones in the upper
// half, two dark ones at the bottom, each later one drawn over the former.
struct Band {
    double from, to; // fractions of the bar's height; 1.0 is its bottom
    COLORREF colour;
};
constexpr Band kBands[] = {
    {0.1, 0.45, 0xDCDC78},
    {0.2, 0.3, 0xFFFFC8},
    {0.7, 1.0, 0xB48C00},
    {0.9, 1.0, 0x805A00},
};
} // namespace

CGBarProgress::CGBarProgress(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height)
    : CGPrimitive(parent, id, state, x, y, width, height) {}

void CGBarProgress::SetPercent(int percent) {
    m_percent = percent;
    Refresh();
}

void CGBarProgress::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kFrameDark, kFrameLight);
    const int percent = std::clamp(m_percent, 0, 100);
    const int left = r.left + 2, top = r.top + 2, bottom = r.bottom - 2;
    const int right = left + (r.right - r.left - 4) * percent / 100;
    if (right <= left || bottom <= top) return;
    CRect body(left, top, right, bottom);
    dc->FillSolidRect(&body, kBody);
    const int h = bottom - top;
    for (const Band& band : kBands) {
        const int from = top + static_cast<int>(band.from * h);
        const int to = band.to >= 1.0 ? bottom : top + static_cast<int>(band.to * h);
        CRect strip(left, from, right, to);
        dc->FillSolidRect(&strip, band.colour);
    }
}
