// Points, sizes and rectangles: the plain records of WinTypes.h with the
// value-class helpers window and drawing code is written against. A
// rectangle holds its left/top edge and excludes its right/bottom edge.
#pragma once

#include "platform/WinTypes.h"

// Does rectangle arithmetic in free functions on plain records, and wraps the records in classes
// that add methods and operators but no data. Because a CRect is a RECT, its methods pass
// themselves to the free function of the same name, and the result lands in the object itself.
// Compound operators change the object and return it; the binary forms of CRect work on a copy.
// Nothing here puts swapped edges in order except NormalizeRect, which the caller has to ask for.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, LPCRECT src);
// Empty when it has no area (right <= left or bottom <= top).
BOOL IsRectEmpty(LPCRECT rect);
BOOL PtInRect(LPCRECT rect, POINT pt);
BOOL EqualRect(LPCRECT a, LPCRECT b);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves both opposite edges outward, so a width of 10 with dx 2 becomes 14; negative amounts
// shrink.
BOOL InflateRect(LPRECT rect, int dx, int dy);
// The common area; an empty result is stored as (0,0,0,0) and gives FALSE.
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
// The smallest rectangle holding both; empty inputs are left out.
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);

class CSize;
class CRect;

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(POINT pt) : POINT(pt) {}
    // Explicit, so that a size does not turn into a position unnoticed.
    explicit CPoint(SIZE size) : POINT{size.cx, size.cy} {}
    // Low word x, high word y, both sign-extended (as in mouse messages).
    explicit CPoint(LPARAM lParam)
        : POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))} {}

    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT pt) { Offset(pt.x, pt.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int x_, int y_) { x = x_, y = y_; }

    bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(POINT pt) const { return !(*this == pt); }
    // Offset returns nothing; the comma runs it first and then yields *this as the result.
    CPoint& operator+=(SIZE size) { return Offset(size), *this; }
    CPoint& operator-=(SIZE size) { return Offset(-size.cx, -size.cy), *this; }
    CPoint& operator+=(POINT pt) { return Offset(pt), *this; }
    CPoint& operator-=(POINT pt) { return Offset(-pt.x, -pt.y), *this; }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    // The distance between two points is a size, while a point minus a size is a point. Only
    // declared here because CSize is still incomplete; the body follows that class.
    inline CSize operator-(POINT pt) const;
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    CSize(SIZE size) : SIZE(size) {}
    explicit CSize(POINT pt) : SIZE{pt.x, pt.y} {}

    void SetSize(int cx_, int cy_) { cx = cx_, cy = cy_; }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize& operator+=(SIZE s) { return cx += s.cx, cy += s.cy, *this; }
    CSize& operator-=(SIZE s) { return cx -= s.cx, cy -= s.cy, *this; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT pt) const { return CPoint(pt.x + cx, pt.y + cy); }
};

inline CSize CPoint::operator-(POINT pt) const {
    return CSize(x - pt.x, y - pt.y);
}

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& rc) : RECT(rc) {}
    // Reads through the pointer at once, so it must not be null.
    CRect(LPCRECT rc) : RECT(*rc) {}
    CRect(POINT pt, SIZE size) : RECT{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // No 1 is added, as the right edge is excluded: 10 to 40 is 30 wide. Swapped edges give a
    // negative width.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Views left and top as one point, which relies on RECT keeping its edges in the order left,
    // top, right, bottom. Writing through the reference moves this corner alone and so changes the
    // size.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the half: edges 0 and 5 give 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Empty: no area. Null: all four edges zero.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than empty: (5,5,5,5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The :: is needed because the member hides the free function of the same name.
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    BOOL EqualRect(LPCRECT rc) const { return ::EqualRect(this, rc); }

    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRect(POINT topLeft, POINT bottomRight) {
        ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT src) { ::CopyRect(this, src); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT pt) { ::OffsetRect(this, pt.x, pt.y); }
    void OffsetRect(SIZE size) { ::OffsetRect(this, size.cx, size.cy); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE size) { ::InflateRect(this, size.cx, size.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // The argument is read as four margins, not as an area.
    void InflateRect(LPCRECT rc) { InflateRect(rc->left, rc->top, rc->right, rc->bottom); }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(SIZE size) { ::InflateRect(this, -size.cx, -size.cy); }
    // Nothing stops the edges from crossing: 0 to 10 shrunk by 6 on each side gives left 6, right
    // 4.
    void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
    void DeflateRect(LPCRECT rc) { DeflateRect(rc->left, rc->top, rc->right, rc->bottom); }
    // Swaps edges so that left <= right and top <= bottom.
    void NormalizeRect();
    // right is set first because Width() still needs the old left. Moving 10..30 to 5 gives 5..25;
    // with left set first, the width would read 25 and right would stay 30.
    void MoveToX(int x) { right = x + Width(), left = x; }
    void MoveToY(int y) { bottom = y + Height(), top = y; }
    void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != 0; }
    bool operator!=(const RECT& rc) const { return !(*this == rc); }
    CRect& operator=(const RECT& rc) { return ::CopyRect(this, &rc), *this; }
    CRect& operator+=(POINT pt) { return OffsetRect(pt), *this; }
    CRect& operator+=(SIZE size) { return OffsetRect(size), *this; }
    CRect& operator-=(POINT pt) { return OffsetRect(-pt.x, -pt.y), *this; }
    CRect& operator-=(SIZE size) { return OffsetRect(-size.cx, -size.cy), *this; }
    // The object is both an input and the destination. If the two do not overlap, it ends up as
    // (0,0,0,0).
    CRect& operator&=(const RECT& rc) { return ::IntersectRect(this, this, &rc), *this; }
    // Can gather a bounding box from a default CRect: as empty inputs are left out, adding
    // (5,5,8,8) gives just that, not (0,0,8,8).
    CRect& operator|=(const RECT& rc) { return ::UnionRect(this, this, &rc), *this; }
    CRect operator+(POINT pt) const { return CRect(*this) += pt; }
    CRect operator-(POINT pt) const { return CRect(*this) -= pt; }
    CRect operator+(SIZE size) const { return CRect(*this) += size; }
    CRect operator-(SIZE size) const { return CRect(*this) -= size; }
    CRect operator&(const RECT& rc) const { return CRect(*this) &= rc; }
    CRect operator|(const RECT& rc) const { return CRect(*this) |= rc; }
};

// Fails if a class gains a field or a virtual method, which would break the casts in TopLeft and
// BottomRight and the use of a CPoint array as a POINT array.
static_assert(sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE) &&
              sizeof(CRect) == sizeof(RECT));
