/*
 * Draws a polyline with an arrow head at its last point and keeps the points and the bounding
 * rectangle in step. The constructor stores the points and derives the rectangle from them, while
 * SetRect goes the other way and maps the points into a new rectangle. Draw shifts the points into
 * root coordinates, strokes them twice and puts a masked bitmap at the tip.
 */
#include "calgadget/GPolyLineArrow.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGPolyLineArrow, CGPrimitive);

namespace {
const COLORREF kArrowLine = 0x020000FF;
const COLORREF kArrowHighlight = 0x02C0C0FF;
const int kHeadLength = 8;

// Linear map from the old span to the new one, rounded to the nearest pixel. With an old span from
// 10 to 30 and a new one from 0 to 50, value 15 gives 2.5 * 5 = 12.5 and so 13.
int MapCoordinate(int value, int oldLow, int oldExtent, int newLow, int newHigh) {
    // A flat old rectangle has no scale: every point goes to the new edge.
    if (oldExtent == 0) return newLow;
    double scaled = static_cast<double>(newHigh - newLow) / oldExtent * (value - oldLow);
    // floor rounds alike on both sides of zero: a scaled -1.2 becomes floor(-0.7) = -1, where the
    // cast alone would give 0.
    return static_cast<int>(std::floor(scaled + 0.5)) + newLow;
}
} // namespace

CGPolyLineArrow::CGPolyLineArrow(CGCore* parent, int id, DWORD state, int count,
                                 const POINT* points)
    : CGPrimitive(parent, id, state, 0, 0, 0, 0) {
    SetPoints(count, points);
    CGPolyLineArrow::ArrangeChildren();
}

// Leaves m_rect as it was, so ArrangeChildren has to follow. A negative count changes nothing, and
// null points give count points at (0, 0).
void CGPolyLineArrow::SetPoints(int count, const POINT* points) {
    if (count < 0) return;
    if (count > m_capacity) {
        m_points = std::make_unique<POINT[]>(static_cast<size_t>(count));
        m_capacity = count;
    }
    m_count = count;
    for (int i = 0; i < count; ++i)
        m_points[i] = points ? points[i] : POINT{0, 0};
}

void CGPolyLineArrow::ArrangeChildren() {
    if (m_count == 0) return;
    CRect box(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y);
    for (int i = 1; i < m_count; ++i) {
        box.left = std::min(box.left, static_cast<int>(m_points[i].x));
        box.right = std::max(box.right, static_cast<int>(m_points[i].x));
        box.top = std::min(box.top, static_cast<int>(m_points[i].y));
        box.bottom = std::max(box.bottom, static_cast<int>(m_points[i].y));
    }
    // The base version is named because this class's own SetRect would move the points again.
    CGPrimitive::SetRect(box.left, box.top, box.right, box.bottom);
}

// A horizontal line has a box of height 0, and the pen and the head reach outside it, so the
// parent's visible area is used.
void CGPolyLineArrow::GetVisibleRect(CRect& rect) {
    if (CGPrimitive* parent = PrimitiveParent(this))
        parent->GetVisibleRect(rect);
    else
        CGPrimitive::GetVisibleRect(rect);
}

void CGPolyLineArrow::SetRect(int left, int top, int right, int bottom) {
    // The points must be mapped from the old rectangle, before the base call below replaces it.
    const CRect old = m_rect;
    for (int i = 0; i < m_count; ++i) {
        m_points[i].x = MapCoordinate(m_points[i].x, old.left, old.Width(), left, right);
        m_points[i].y = MapCoordinate(m_points[i].y, old.top, old.Height(), top, bottom);
    }
    CGPrimitive::SetRect(left, top, right, bottom);
}

// Looks at the last segment alone; a vertical one counts as pointing left.
bool CGPolyLineArrow::PointsLeft() const {
    return m_count >= 2 && m_points[m_count - 2].x >= m_points[m_count - 1].x;
}

void CGPolyLineArrow::Draw(CDC* dc) {
    if (!dc || m_count < 2) return;
    // The points are in the parent's coordinates, whose origin in the root
    // is this gadget's origin.
    CPoint shift;
    GetOriginInRoot(shift);
    std::vector<POINT> line(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        line[static_cast<size_t>(i)] = {m_points[i].x + shift.x, m_points[i].y + shift.y};
    const bool left = PointsLeft();
    const POINT tip = line.back();
    // The line stops at the back of the head. Coming from the left to a tip at x 100, it ends at
    // 92 and the head fills 92 to 100.
    line.back().x += left ? kHeadLength : -kHeadLength;

    // The wide pass comes first, or it would cover the thin highlight.
    for (auto [width, colour] : {std::pair{3, kArrowLine}, std::pair{1, kArrowHighlight}}) {
        CPen pen(PS_SOLID, width, colour);
        CPen* previous = dc->SelectObject(&pen);
        dc->Polyline(line.data(), m_count);
        // The pen must be out of the DC before it is destroyed at the end of this pass.
        dc->SelectObject(previous);
    }

    CGBitmap* head = GetBitmapResource(left ? IDB_ARROW_HEAD_LEFT : IDB_ARROW_HEAD_RIGHT);
    CGBitmap* mask = GetBitmapResource(left ? IDB_ARROW_HEAD_LEFT_MASK : IDB_ARROW_HEAD_RIGHT_MASK);
    if (!head || !mask) return;
    int from = std::min(tip.x, line.back().x);
    BlitMaskedBitmap(dc, CGBitmap::GetBitmapHandle(head), CGBitmap::GetBitmapHandle(mask), 0, 0,
                     from, tip.y - 3, from + kHeadLength, tip.y + 4);
}
