/*
 * Checks the rectangle functions and the CRect, CPoint and CSize operators against worked
 * coordinates. The right and bottom edges lie outside a rectangle, so its width is right minus
 * left. In the operator test each step changes the rectangle the step before left, so the expected
 * numbers hold only in this order.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, IntersectAndUnionFollowEmptyRules) {
    struct Case {
        RECT a, b;
        BOOL intersects;
        RECT intersection, unionRect;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}, {0, 0, 20, 20}},
        // Touching edges share no pixel.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},
        // An empty rectangle takes no part in a union.
        {{0, 0, 10, 10}, {50, 50, 50, 60}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},
        {{3, 3, 3, 3}, {4, 4, 2, 2}, FALSE, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // No case expects 9s, so an intersection that left its output untouched would fail:
        // without overlap it must write four zeros.
        RECT out{9, 9, 9, 9};
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.intersects);
        EXPECT_TRUE(EqualRect(&out, &c.intersection));
        UnionRect(&out, &c.a, &c.b);
        EXPECT_TRUE(EqualRect(&out, &c.unionRect));
    }
}

TEST(Geometry, RectExcludesRightAndBottomEdges) {
    CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 25)));
    EXPECT_FALSE(r.PtInRect(CPoint(15, 40)));
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
    // No width is enough to be empty, even with a height of 4; null needs all four coordinates to
    // be zero.
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
}

TEST(Geometry, CRectOperatorsAndAdjustments) {
    CRect r(0, 0, 10, 10);
    r += CPoint(5, 5);
    EXPECT_EQ(r, CRect(5, 5, 15, 15));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(4, 3, 16, 17));
    // The amounts are left, top, right, bottom: 4+1, 3+1, 16-2, 17-2.
    r.DeflateRect(1, 1, 2, 2);
    EXPECT_EQ(r, CRect(5, 4, 14, 15));
    EXPECT_EQ(r & CRect(0, 0, 8, 8), CRect(5, 4, 8, 8));
    EXPECT_EQ(r | CRect(0, 0, 1, 1), CRect(0, 0, 14, 15));
    CRect flipped(10, 10, 0, 0);
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(0, 0, 10, 10));
    // TopLeft gives a reference, so this writes into r. Right and bottom stay 14 and 15, hence the
    // size of 13 by 14.
    r.TopLeft() = CPoint(1, 1);
    EXPECT_EQ(r.TopLeft(), CPoint(1, 1));
    EXPECT_EQ(r.Size(), CSize(13, 14));
    EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
    // Mouse positions come with signed 16-bit halves.
    EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELPARAM(-3, 4))), CPoint(-3, 4));
    LPCRECT asPointer = r;
    EXPECT_EQ(asPointer->left, 1);
}
