/*
 * Draws the thumb of a scroll bar and turns presses, drags and timer ticks on its track into new
 * positions of the parent bar. Drawing works out the thumb's offset and length, and the mouse code
 * reads them back, so the hit zones are those of the last drawing. The horizontal and vertical
 * classes only pick the coordinate, relative to the track, and hand it to the shared code. A
 * change of position sets the value, redraws the thumb and then calls the bar's OnClick, in that
 * order.
 */
#include "gadget/GBar.h"

#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GScrollBar.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGBar, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGHBar, CGBar);
GADGET_IMPLEMENT_CLASS(CGVBar, CGBar);

namespace {
// What the current press has hold of: 0 nothing, 1 the thumb, 2 the track after it, 3 the track
// before it. All bars share this one value.
int g_zone = 0;
int g_grabOffset = 0;
constexpr UINT kPagingMs = 50;
} // namespace

int GetThumbZone() {
    return g_zone;
}

int GetThumbGrabOffset() {
    return g_grabOffset;
}

CGBar::CGBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
             int frameDepth)
    : CGPrimitive(parent, id, state, x, y, width, height), m_frameDepth(frameDepth) {
    if (CGScrollBar* bar = ParentBar()) bar->SetThumb(this);
}

CGScrollBar* CGBar::ParentBar() const {
    CGCore* parent = GetParent();
    return parent && parent->IsKindOf(GRECORD(CGScrollBar)) ? static_cast<CGScrollBar*>(parent)
                                                            : nullptr;
}

COLORREF CGBar::GetForegroundColour() {
    CGScrollBar* bar = ParentBar();
    return bar ? bar->GetThumbColour() : 0x02C0C0C0;
}

COLORREF CGBar::GetBackgroundColour() {
    CGPrimitive* parent = PrimitiveParent(this);
    return parent ? parent->GetBackgroundColour() : 0x025E5E5E;
}

void CGBar::DrawAlong(CDC* dc, bool vertical) {
    CGScrollBar* bar = ParentBar();
    if (!bar || !bar->IsKindOf(vertical ? GRECORD(CGVScrollBar) : GRECORD(CGHScrollBar))) return;
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, GetBackgroundColour());
    // Cleared before the early returns, so that a press on a track without a thumb finds a
    // negative offset and lands in zone 0.
    m_thumbOffset = -1;
    m_thumbLength = 0;
    int length = vertical ? r.Height() : r.Width();
    double range = static_cast<double>(bar->GetMaximum()) - bar->GetMinimum();
    double travel = range - bar->GetPage();
    // A range that the page covers has no thumb (and no division by zero).
    if (range <= 0 || travel <= 0 || length <= 0) return;
    // Range 0 to 100, page 20, track 200: the thumb is 20 / 100 * 200 = 40 long. At position 40 it
    // starts at 40 / 80 * 160 = 80. The minimum of 8 keeps it visible under a huge range.
    int t = std::max(8, static_cast<int>(bar->GetPage() / range * length));
    int o = static_cast<int>((bar->GetPosition() - bar->GetMinimum()) / travel * (length - t));
    if (o + t > length) o = length - t;
    // A track shorter than the minimum thumb gives a negative offset here and shows no thumb.
    if (o < 0) return;
    m_thumbOffset = o;
    m_thumbLength = t;
    CRect thumb = vertical ? CRect(r.left, r.top + o, r.right, r.top + o + t)
                           : CRect(r.left + o, r.top, r.left + o + t, r.bottom);
    COLORREF face = GetForegroundColour(), light, shadow;
    Get3DColours(face, light, shadow);
    DrawFilled3DFrame(dc, thumb.left, thumb.top, thumb.right, thumb.bottom, m_frameDepth, face,
                      light, shadow);
}

void CGBar::PageStep() {
    CGScrollBar* bar = ParentBar();
    if (!bar) return;
    int step = g_zone == 2 ? bar->GetPage() : -bar->GetPage();
    // The sum is formed in 64 bits, so a step from a position near the int limits cannot wrap
    // round.
    bar->SetIntValue(static_cast<int>(std::clamp(static_cast<long long>(bar->GetPosition()) + step,
                                                 static_cast<long long>(INT32_MIN),
                                                 static_cast<long long>(INT32_MAX))));
    bar->RedrawThumb();
    bar->OnClick();
}

void CGBar::PressAt(int p) {
    if (m_thumbOffset < 0)
        g_zone = 0;
    else if (p < m_thumbOffset)
        g_zone = 3;
    else if (p > m_thumbOffset + m_thumbLength)
        g_zone = 2;
    else
        g_zone = 1;
    if (g_zone == 1) {
        // Remembers where in the thumb it was gripped, so that it does not jump to the pointer on
        // the first drag.
        g_grabOffset = p - m_thumbOffset;
        return;
    }
    if (g_zone == 0) return;
    PageStep();
    // The first page step has already been made; the timer adds more until Release stops it.
    StartRepeatTimer(GRT_REPEAT, kPagingMs);
}

// Paging goes on while the button is held, wherever the pointer is.
void CGBar::OnTimer(UINT_PTR timerId) {
    if (timerId == GRT_REPEAT && (g_zone == 2 || g_zone == 3)) PageStep();
}

void CGBar::DragTo(int p, int trackLength) {
    CGScrollBar* bar = ParentBar();
    if (g_zone != 1 || !bar) return;
    int free = trackLength - m_thumbLength;
    double travel = static_cast<double>(bar->GetMaximum()) - bar->GetPage() - bar->GetMinimum();
    // A thumb that fills its track has nowhere to go.
    if (free <= 0 || travel <= 0) return;
    // Track 200, thumb 40, travel 80: gripped at 10 and dragged to 90, the thumb has moved 80 of
    // 160 free pixels, which is 40 above the minimum.
    double moved = static_cast<double>(p - g_grabOffset) / free * travel;
    long long position = bar->GetMinimum() + static_cast<long long>(moved);
    position =
        std::clamp(position, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX));
    // Small pointer moves often give the same position; they cause no redraw and no click.
    if (position == bar->GetPosition()) return;
    bar->SetIntValue(static_cast<int>(position));
    bar->RedrawThumb();
    bar->OnClick();
}

void CGBar::Release() {
    StopRepeatTimer();
    g_zone = 0;
}

void CGHBar::Draw(CDC* dc) {
    DrawAlong(dc, false);
}

void CGHBar::OnLButtonDown(UINT, int x, int) {
    PressAt(x - m_rect.left);
}

void CGHBar::OnMouseDrag(UINT, int x, int) {
    DragTo(x - m_rect.left, GetWidth());
}

void CGHBar::OnLButtonUp(UINT, int, int) {
    Release();
}

void CGVBar::Draw(CDC* dc) {
    DrawAlong(dc, true);
}

void CGVBar::OnLButtonDown(UINT, int, int y) {
    PressAt(y - m_rect.top);
}

void CGVBar::OnMouseDrag(UINT, int, int y) {
    DragTo(y - m_rect.top, GetHeight());
}

void CGVBar::OnLButtonUp(UINT, int, int) {
    Release();
}
