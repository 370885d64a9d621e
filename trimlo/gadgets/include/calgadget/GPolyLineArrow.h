// A red poly-line with an arrow head at its last point; the points are in
// the parent's coordinates and the gadget's rectangle is their bounding box.
#pragma once

#include "gadget/GPrimitive.h"

#include <memory>

// Arrow head pictures (8 x 7) and their masks.
#define IDB_ARROW_HEAD_LEFT 153
#define IDB_ARROW_HEAD_LEFT_MASK 154
#define IDB_ARROW_HEAD_RIGHT 159
#define IDB_ARROW_HEAD_RIGHT_MASK 160

class CGPolyLineArrow : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // Null points start them all at (0, 0).
    CGPolyLineArrow(CGCore* parent, int id, DWORD state, int count, const POINT* points);

    void Draw(CDC* dc) override;
    // The parent's: the line is drawn wherever its points lie in it.
    void GetVisibleRect(CRect& rect) override;
    // Maps every point from the old rectangle onto the new one.
    void SetRect(int left, int top, int right, int bottom) override;
    // The rectangle becomes the points' bounding box.
    void ArrangeChildren() override;

    // A negative count is refused; null points set them all to (0, 0).
    virtual void SetPoints(int count, const POINT* points);
    // Whether the head points left: the second-last point is not left of the last.
    bool PointsLeft() const;

    int m_count = 0;
    int m_capacity = 0;
    std::unique_ptr<POINT[]> m_points;
};
