/*
 * Group gadgets that draw a frame, pass settings on to their children and, in CGRowColumn, lay the
 * children out. Forward and Backward walk the child list for these tasks and skip children that
 * aren't CGPrimitive. Both arrange calls end in Place, which reads the mode, pack flags, margins,
 * spacing and grid counts, so those have to be set beforehand. Screen and print layout share its
 * arithmetic and differ in the rects they read and write.
 */
#include "gadget/GGroup.h"
#include "gadget/GHelpers.h"

#include <vector>

GADGET_IMPLEMENT_CLASS(CGGroup, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGRowColumn, CGGroup);

CGGroup::CGGroup(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 DWORD frame, int backgroundFlag, COLORREF backgroundColour)
    : CGPrimitive(parent, id, state, x, y, width, height), m_frame(frame),
      m_backgroundFlag(backgroundFlag), m_backgroundColour(backgroundColour) {}

int CGGroup::SetBackgroundFlag(int flag) {
    m_backgroundFlag = flag;
    return 1;
}

// The group's own colour needs a nonzero flag and a value other than -1. Otherwise the parent is
// asked; a group without a primitive parent falls back to its own stored colour, even with the
// flag at 0.
COLORREF CGGroup::GetBackgroundColour() {
    if (m_backgroundFlag && m_backgroundColour != static_cast<COLORREF>(-1))
        return m_backgroundColour;
    if (CGPrimitive* parent = PrimitiveParent(this)) return parent->GetBackgroundColour();
    return m_backgroundColour;
}

void CGGroup::Draw(CDC* dc) {
    COLORREF light, shadow;
    Get3DColours(m_backgroundColour, light, shadow);
    CRect r;
    GetRectInRoot(r);
    int d = static_cast<int>(m_frame & 0xFFFF);
    if (m_frame & GFRAME_DOUBLE) {
        // A double frame splits the depth into two rings: 6 becomes 3 pixels sunken outside and 3
        // raised inside. An odd pixel is lost, so 5 gives 2 and 2.
        d /= 2;
        // The fill covers the whole rect, so it must come with the outer ring, before the inner
        // one is drawn. A flag of exactly 1 is needed here, whereas GetBackgroundColour accepts
        // any nonzero value.
        if (m_backgroundFlag == 1)
            DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, d, GetBackgroundColour(),
                              shadow, light);
        else
            Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, d, shadow, light);
        r.DeflateRect(d, d);
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, d, light, shadow);
        return;
    }
    if (m_backgroundFlag == 1)
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, d, GetBackgroundColour(), shadow,
                          light);
    else
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, d, shadow, light);
}

namespace {
template <typename F> void Backward(CGCore* node, F&& f) {
    CGCore* first = node->GetFirstChild();
    if (!first) return;
    // The child list has to be a ring, in which the node before the first is the last.
    CGCore* c = first->GetPrevious();
    // The count ends the walk, since a ring has no null end; children that are skipped count too.
    // The neighbour is read before f runs, so the walk doesn't depend on the links of the child
    // that f has handled.
    for (int n = node->GetChildCount(); n > 0; --n) {
        CGCore* previous = c->GetPrevious();
        if (c->IsKindOf(GRECORD(CGPrimitive))) f(static_cast<CGPrimitive*>(c));
        c = previous;
    }
}
template <typename F> void Forward(CGCore* node, F&& f) {
    CGCore* first = node->GetFirstChild();
    if (!first) return;
    CGCore* c = first;
    for (int n = node->GetChildCount(); n > 0; --n) {
        CGCore* next = c->GetNext();
        if (c->IsKindOf(GRECORD(CGPrimitive))) f(static_cast<CGPrimitive*>(c));
        c = next;
    }
}
} // namespace

int CGGroup::SetFontHeight(int height) {
    int changed = 0;
    // The |= makes the call for each child whatever the earlier ones returned; the result is
    // nonzero if one of them reported a change.
    Backward(this, [&](CGPrimitive* c) { changed |= c->SetFontHeight(height); });
    return changed;
}

void CGGroup::SetInheritedValue(int value) {
    Forward(this, [&](CGPrimitive* c) { c->SetInheritedValue(value); });
}

void CGGroup::SetIntRange(int low, int high) {
    Forward(this, [&](CGPrimitive* c) { c->SetIntRange(low, high); });
}

void CGGroup::SetDoubleRange(double low, double high) {
    Forward(this, [&](CGPrimitive* c) { c->SetDoubleRange(low, high); });
}

// ---- CGRowColumn -------------------------------------------------------------------

CGRowColumn::CGRowColumn(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         DWORD frame, int backgroundFlag, COLORREF backgroundColour, int mode,
                         int packFlags)
    : CGGroup(parent, id, state, x, y, width, height, frame, backgroundFlag, backgroundColour),
      m_mode(mode), m_topMargin(static_cast<int>(frame)), m_bottomMargin(static_cast<int>(frame)),
      m_leftMargin(static_cast<int>(frame)), m_rightMargin(static_cast<int>(frame)),
      m_packFlags(packFlags) {}

void CGRowColumn::SetSpacing(int spacing, int left, int top, int right, int bottom) {
    m_spacing = spacing;
    m_leftMargin = left;
    m_topMargin = top;
    m_rightMargin = right;
    m_bottomMargin = bottom;
}

void CGRowColumn::ArrangeChildren() {
    if (!GetFirstChild()) return;
    Place(false, 1);
}

void CGRowColumn::ArrangePrintChildren(int scale) {
    if (!GetFirstChild()) return;
    // Has to come first, because Place reads the children's print widths and heights.
    ScaleChildrenPrintSize(scale);
    Place(true, scale);
}

// The six placements, on the screen rects or (print) on the print rects
// with every margin and the spacing multiplied by k.
void CGRowColumn::Place(bool print, int k) {
    const int W = print ? GetPrintWidth() : GetWidth();
    const int H = print ? GetPrintHeight() : GetHeight();
    const int L = m_leftMargin * k, T = m_topMargin * k, R = m_rightMargin * k,
              B = m_bottomMargin * k, S = m_spacing * k;

    std::vector<CGPrimitive*> children;
    // Hidden children are left out, so they take no room and leave no gap.
    Forward(this, [&](CGPrimitive* c) {
        if (c->GetState() & GS_VISIBLE) children.push_back(c);
    });
    const int n = static_cast<int>(children.size());
    auto width = [&](CGPrimitive* c) { return print ? c->GetPrintWidth() : c->GetWidth(); };
    auto height = [&](CGPrimitive* c) { return print ? c->GetPrintHeight() : c->GetHeight(); };
    auto place = [&](CGPrimitive* c, int x, int y, int w, int h) {
        if (print)
            c->SetPrintRect(x, y, w, h);
        else
            c->SetPositionAndSize(x, y, w, h);
    };
    auto move = [&](CGPrimitive* c, int x, int y) {
        if (print)
            c->MovePrintTo(x, y);
        else
            c->MoveTo(x, y);
    };
    // Moves one edge and leaves the other three: 0 is left, 1 top, 2 right and 3 bottom.
    auto setEdge = [&](CGPrimitive* c, int edge, int value) {
        CRect r = print ? c->GetPrintRect() : c->GetRect();
        (edge == 0 ? r.left : edge == 1 ? r.top : edge == 2 ? r.right : r.bottom) = value;
        if (print)
            c->SetPrintRect(r.left, r.top, r.Width(), r.Height());
        else
            c->SetRect(r.left, r.top, r.right, r.bottom);
    };
    // Both counts must be positive for a grid, which also rules out a division by zero below.
    const bool grid = m_columns > 0 && m_rows > 0;
    const bool equal = (m_packFlags & GPACK_EQUAL) != 0;
    const bool stretch = (m_packFlags & GPACK_STRETCH_LAST) != 0;

    switch (m_mode) {
    // Runs row by row from the left. Any pack flag gives a single row or, with counts set, a grid
    // of equal cells; without flags the children keep their size and wrap.
    case 1:
        if (m_packFlags && !grid) {
            int x = L;
            for (CGPrimitive* c : children) {
                int w = width(c);
                place(c, x, T, w, H - T - B);
                x += w + S;
            }
        } else if (m_packFlags) {
            // Equal cells share what margins and gaps leave: W 400, 3 columns, spacing 6 and
            // margins 4 give (400 - 12 - 8) / 3 = 126, at x 4, 136 and 268.
            int cw = (W - (m_columns - 1) * S - R - L) / m_columns;
            int ch = (H - (m_rows - 1) * S - B - T) / m_rows;
            int x = L, y = T;
            for (CGPrimitive* c : children) {
                place(c, x, y, cw, ch);
                x += cw + S;
                // Wraps when one more cell would cross the right margin: after the third cell x is
                // 400, and 400 + 126 > 396. Children beyond the grid's cells go into further rows
                // below.
                if (x + cw > W - R) x = L, y += ch + S;
            }
        } else {
            int x = L, y = T, rowHeight = 0;
            for (CGPrimitive* c : children) {
                int w = width(c), h = height(c);
                // With W 100, margins 4 and spacing 6, two children 40 wide sit at x 4 and 50. A
                // third would end at 136, past 96, so it starts a new row below the tallest child
                // of this one.
                if (x + w > W - R) {
                    x = L;
                    y += rowHeight + S;
                    rowHeight = h;
                } else if (h > rowHeight) {
                    rowHeight = h;
                }
                move(c, x, y);
                x += w + S;
            }
        }
        break;
    // Mode 1 with the axes exchanged: children run down a column first, then on to the next column
    // at the right.
    case 2:
        if (m_packFlags && !grid) {
            int y = T;
            for (CGPrimitive* c : children) {
                int h = height(c);
                place(c, L, y, W - R - L, h);
                y += h + S;
            }
        } else if (m_packFlags) {
            int cw = (W - (m_columns - 1) * S - R - L) / m_columns;
            int ch = (H - (m_rows - 1) * S - B - T) / m_rows;
            int x = L, y = T;
            for (CGPrimitive* c : children) {
                place(c, x, y, cw, ch);
                y += ch + S;
                if (y + ch > H - B) y = T, x += cw + S;
            }
        } else {
            int x = L, y = T, columnWidth = 0;
            for (CGPrimitive* c : children) {
                int w = width(c), h = height(c);
                if (y + h > H - B) {
                    y = T;
                    x += columnWidth + S;
                    columnWidth = w;
                } else if (w > columnWidth) {
                    columnWidth = w;
                }
                move(c, x, y);
                y += h + S;
            }
        }
        break;
    case 3: {
        int x = L;
        if (equal) {
            if (n == 0) break;
            // Equal widths win over stretching, and the rounding rest stays empty at the right:
            // three children in W 100 with spacing 6 and margins 4 get (100 - 12 - 8) / 3 = 26,
            // which leaves 2 pixels.
            int w = (W - (n - 1) * S - R - L) / n;
            for (CGPrimitive* c : children) {
                place(c, x, T, w, H - T - B);
                x += w + S;
            }
        } else {
            for (CGPrimitive* c : children) {
                int w = width(c);
                place(c, x, T, w, H - T - B);
                x += w + S;
            }
            // Pulls the last child's right edge to the margin, which widens it or cuts it back if
            // it ran over.
            if (stretch && n > 0) setEdge(children.back(), 2, W - R);
        }
        break;
    }
    case 4: {
        // Mode 3 mirrored: x is the right edge of the next child, so the first child is the
        // rightmost and the last one stretches to the left margin.
        int x = W - R;
        if (equal) {
            if (n == 0) break;
            int w = (W - (n - 1) * S - R - L) / n;
            for (CGPrimitive* c : children) {
                place(c, x - w, T, w, H - T - B);
                x -= w + S;
            }
        } else {
            for (CGPrimitive* c : children) {
                int w = width(c);
                place(c, x - w, T, w, H - T - B);
                x -= w + S;
            }
            if (stretch && n > 0) setEdge(children.back(), 0, L);
        }
        break;
    }
    case 5: {
        // Mode 3 turned to run downwards: heights add up or are shared out, and widths fill the
        // space between the margins.
        int y = T;
        if (equal) {
            if (n == 0) break;
            int h = (H - (n - 1) * S - B - T) / n;
            for (CGPrimitive* c : children) {
                place(c, L, y, W - R - L, h);
                y += h + S;
            }
        } else {
            for (CGPrimitive* c : children) {
                int h = height(c);
                place(c, L, y, W - R - L, h);
                y += h + S;
            }
            if (stretch && n > 0) setEdge(children.back(), 3, H - B);
        }
        break;
    }
    case 6: {
        // Stacks upwards from the bottom margin, with y as the lower edge of the next child; the
        // last child is the topmost and stretches to the top margin.
        int y = H - B;
        if (equal) {
            if (n == 0) break;
            int h = (H - (n - 1) * S - B - T) / n;
            for (CGPrimitive* c : children) {
                place(c, L, y - h, W - R - L, h);
                y -= h + S;
            }
        } else {
            for (CGPrimitive* c : children) {
                int h = height(c);
                place(c, L, y - h, W - R - L, h);
                y -= h + S;
            }
            if (stretch && n > 0) setEdge(children.back(), 1, T);
        }
        break;
    }
    // Any other mode leaves the children where they are.
    default:
        break;
    }
}
