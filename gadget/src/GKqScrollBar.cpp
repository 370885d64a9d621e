/*
 * Gives scroll bars coloured thumbs, troughs and triangular arrows whose edge shades are computed
 * from a background colour. CreateParts makes two arrow buttons and a thumb as children of the
 * bar, at zero size; ArrangeChildren then places them, with square arrows at the ends and the
 * thumb gadget over the track between. The thumb reads its limits, page and position from the
 * parent bar whenever it draws, and stores the offset and length it drew. One template serves both
 * thumbs and another all four arrows.
 */
#include "gadget/GKqScrollBar.h"

#include "gadget/GHelpers.h"

#include <algorithm>
#include <new>
#include <type_traits>

GADGET_IMPLEMENT_CLASS(CGKqHBar, CGHBar);
GADGET_IMPLEMENT_CLASS(CGKqVBar, CGVBar);
GADGET_IMPLEMENT_CLASS(CGKqHScrollBar, CGHScrollBar);
GADGET_IMPLEMENT_CLASS(CGKqVScrollBar, CGVScrollBar);
GADGET_IMPLEMENT_CLASS(CGKqScrollUpButton, CGScrollUpButton);
GADGET_IMPLEMENT_CLASS(CGKqScrollDownButton, CGScrollDownButton);
GADGET_IMPLEMENT_CLASS(CGKqScrollLeftButton, CGScrollLeftButton);
GADGET_IMPLEMENT_CLASS(CGKqScrollRightButton, CGScrollRightButton);

// Each channel of light is 15 above the colour, capped at 255, and dark is 30 below light, not
// below the colour. So 100 gives 115 and 85, 250 gives 255 and 225, and 5 gives 20 and 0. The top
// byte of the colour is not carried over.
void MakeEdgeColours(COLORREF colour, COLORREF& light, COLORREF& dark) {
    int l[3], d[3];
    int c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int i = 0; i < 3; ++i) {
        l[i] = std::min(c[i] + 15, 255);
        d[i] = std::max(l[i] - 30, 0);
    }
    light = RGB(l[0], l[1], l[2]);
    dark = RGB(d[0], d[1], d[2]);
}

namespace {

constexpr int kRepeatMs = 50;
constexpr COLORREF kArrow = 0x02CA9696;
constexpr COLORREF kBlack = 0x02000000;

// An offset of -1 with length 0 means that no thumb was drawn.
struct ThumbPlace {
    int offset = -1;
    int length = 0;
};

// The trough over the whole track and, when the range is larger than the
// page, the thumb along it.
ThumbPlace DrawKqThumb(CDC* dc, CGPrimitive* thumb, CGScrollBar* bar, bool vertical,
                       COLORREF trough, int depth) {
    ThumbPlace place;
    CRect r;
    thumb->GetRectInRoot(r);
    COLORREF background = thumb->GetBackgroundColour(), light, dark;
    MakeEdgeColours(background, light, dark);
    dc->FillSolidRect(&r, trough);
    // A position below the minimum blanks the whole track in the background colour, trough
    // included.
    if (bar->GetPosition() < bar->GetMinimum()) {
        dc->FillSolidRect(&r, background);
        return place;
    }
    int length = vertical ? r.Height() : r.Width();
    double range = static_cast<double>(bar->GetMaximum()) - bar->GetMinimum();
    double travel = range - bar->GetPage();
    if (range <= 0 || travel <= 0 || length <= 0) return place;
    // The thumb takes the page's share of the track, at least 8 pixels, and the position is spread
    // over what remains. For a range of 0 to 100, page 20, track 200 and position 40, t is 40 and
    // o is 40 / 80 * 160 = 80.
    int t = std::max(8, static_cast<int>(bar->GetPage() / range * length));
    int o = static_cast<int>((bar->GetPosition() - bar->GetMinimum()) / travel * (length - t));
    // Pulls back a position past the last page. On a track shorter than the thumb o turns
    // negative, as with length 5 and t 8 giving -3, and no thumb is drawn.
    if (o + t > length) o = length - t;
    if (o < 0) return place;
    place.offset = o;
    place.length = t;
    CRect face = vertical ? CRect(r.left, r.top + o, r.right, r.top + o + t)
                          : CRect(r.left + o, r.top, r.left + o + t, r.bottom);
    DrawFilled3DFrame(dc, face.left, face.top, face.right, face.bottom, depth, background, light,
                      dark);
    return place;
}

void DrawKqArrow(CDC* dc, CGButton* button, GKqArrow direction, bool pressed, int depth) {
    button->ClipToVisible(dc);
    CGPrimitive* parent = PrimitiveParent(button);
    COLORREF c = parent ? parent->GetBackgroundColour() : 0, light, dark;
    MakeEdgeColours(c, light, dark);
    CRect r;
    button->GetRectInRoot(r);
    // Pressed uses dark on both edges, so the face looks flat rather than raised.
    if (pressed)
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, c, dark, dark);
    else
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, depth, c, light, dark);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int m = std::min(r.Width(), r.Height());
    // On a 16 by 16 button q is 4 and p is 4.8 cut to 4, so a Down arrow has its tip 4 below the
    // centre and its base 4 above.
    int q = static_cast<int>(0.25 * m), p = static_cast<int>(0.3 * m);
    POINT t[3];
    switch (direction) {
    case GKqArrow::Down:
        t[0] = {cx, cy + q}, t[1] = {cx - p, cy - q}, t[2] = {cx + p, cy - q};
        break;
    case GKqArrow::Up:
        t[0] = {cx, cy - q}, t[1] = {cx - p, cy + q}, t[2] = {cx + p, cy + q};
        break;
    case GKqArrow::Left:
        t[0] = {cx - q, cy}, t[1] = {cx + q, cy - p}, t[2] = {cx + q, cy + p};
        break;
    case GKqArrow::Right:
        t[0] = {cx + q, cy}, t[1] = {cx - q, cy - p}, t[2] = {cx - q, cy + p};
        break;
    }
    DrawFilledPolygon(dc, 3, t, pressed ? kBlack : kArrow, kBlack);
}

} // namespace

// ---- Thumbs ------------------------------------------------------------------------------------

template <class Base>
CGKqBarOf<Base>::CGKqBarOf(CGCore* parent, int id, DWORD state, int x, int y, int width,
                           int height, int frameDepth)
    : Base(parent, id, state, x, y, width, height, frameDepth),
      m_troughColour(this->CGBar::GetForegroundColour()) {}

// The base class fixes the orientation at compile time, and a parent bar of the other orientation
// is refused. In that case nothing is painted and the stored thumb place keeps its earlier values.
template <class Base> void CGKqBarOf<Base>::Draw(CDC* dc) {
    constexpr bool vertical = std::is_same_v<Base, CGVBar>;
    CGScrollBar* bar = this->ParentBar();
    if (!bar || !bar->IsKindOf(vertical ? GRECORD(CGVScrollBar) : GRECORD(CGHScrollBar))) return;
    ThumbPlace place = DrawKqThumb(dc, this, bar, vertical, m_troughColour, this->m_frameDepth);
    this->m_thumbOffset = place.offset;
    this->m_thumbLength = place.length;
}

// The template bodies live in this source, so the instantiations here let other sources link to
// them.
template class CGKqBarOf<CGHBar>;
template class CGKqBarOf<CGVBar>;

// ---- Bars --------------------------------------------------------------------------------------

void CGKqHScrollBar::ArrangeChildren() {
    // Arrows are squares of the bar's height. A bar 200 by 16 puts them at 0 and 184 and leaves
    // the thumb 16 to 184; a missing arrow gives its space to the thumb.
    int w = GetWidth(), h = GetHeight();
    int start = 0, length = w;
    if (m_left) {
        m_left->SetPositionAndSize(0, 0, h, h);
        start = h;
        length -= h;
    }
    if (m_right) {
        m_right->SetPositionAndSize(w - h, 0, h, h);
        length -= h;
    }
    if (m_thumb) m_thumb->SetPositionAndSize(start, 0, length < 1 ? 0 : length, h);
}

void CGKqVScrollBar::ArrangeChildren() {
    int w = GetWidth(), h = GetHeight();
    int start = 0, length = h;
    if (m_up) {
        m_up->SetPositionAndSize(0, 0, w, w);
        start = w;
        length -= w;
    }
    if (m_down) {
        m_down->SetPositionAndSize(0, h - w, w, w);
        length -= w;
    }
    // The track is held at 0 when the bar is too short for both arrows.
    if (m_thumb) m_thumb->SetPositionAndSize(0, start, w, length < 1 ? 0 : length);
}

int CGKqHScrollBar::CreateParts(int frameStyle) {
    const char* what = "CGKqHScrollBar::CreateParts()";
    // Each part is attempted even if an earlier one failed, and 1 is returned unless all three
    // were allocated.
    bool left = CheckAlloc(new (std::nothrow)
                               CGKqScrollLeftButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                           what) != nullptr;
    bool right = CheckAlloc(new (std::nothrow)
                                CGKqScrollRightButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                            what) != nullptr;
    bool thumb = CheckAlloc(new (std::nothrow) CGKqHBar(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                            what) != nullptr;
    return left && right && thumb ? 0 : 1;
}

int CGKqVScrollBar::CreateParts(int frameStyle) {
    const char* what = "CGKqVScrollBar::CreateParts()";
    bool up = CheckAlloc(new (std::nothrow)
                             CGKqScrollUpButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                         what) != nullptr;
    bool down = CheckAlloc(new (std::nothrow)
                               CGKqScrollDownButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                           what) != nullptr;
    bool thumb = CheckAlloc(new (std::nothrow) CGKqVBar(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                            what) != nullptr;
    return up && down && thumb ? 0 : 1;
}

// ---- Arrows ------------------------------------------------------------------------------------

template <class Base, GKqArrow Direction>
CGKqScrollArrow<Base, Direction>::CGKqScrollArrow(CGCore* parent, int id, DWORD state, int x,
                                                  int y, int width, int height, int frameStyle)
    : Base(parent, id, state, x, y, width, height, frameStyle, kRepeatMs) {}

template <class Base, GKqArrow Direction>
void CGKqScrollArrow<Base, Direction>::DrawRaisedFace(CDC* dc) {
    // Up and Down use the frame style as edge depth; Left and Right are fixed at 1.
    constexpr bool vertical = Direction == GKqArrow::Up || Direction == GKqArrow::Down;
    DrawKqArrow(dc, this, Direction, false, vertical ? this->m_frameStyle : 1);
}

template <class Base, GKqArrow Direction>
void CGKqScrollArrow<Base, Direction>::DrawPressedFace(CDC* dc) {
    DrawKqArrow(dc, this, Direction, true, 1);
}

template class CGKqScrollArrow<CGScrollUpButton, GKqArrow::Up>;
template class CGKqScrollArrow<CGScrollDownButton, GKqArrow::Down>;
template class CGKqScrollArrow<CGScrollLeftButton, GKqArrow::Left>;
template class CGKqScrollArrow<CGScrollRightButton, GKqArrow::Right>;
