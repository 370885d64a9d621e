/*
 * Lays out a strip of gadgets that can be scrolled by a pair of arrow buttons. The toolbar gives a
 * visible bar its space first and the screen the rest. The screen lines up its visible children
 * along the toolbar's direction, reports the resulting content size and applies the scroll
 * position again. Positions depend on the visibility flags at the time of the call, so showing or
 * hiding a child takes effect with the next arrangement.
 */
#include "gadget/GToolbar.h"

#include "gadget/GScrollButton.h"

#include <new>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGToolbar, CGScrollManager);
GADGET_IMPLEMENT_CLASS(CGToolbarScreen, CGScroll);
GADGET_IMPLEMENT_CLASS(CGToolbarHScrollBar, CGHScrollBar);

CGToolbar::CGToolbar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int margin, int barWidth, int layout)
    : CGScrollManager(parent, id, state, x, y, width, height, margin, barWidth, 1, 0x025E5E5E),
      m_layout(layout) {}

void CGToolbar::ArrangeChildren() {
    int w = GetWidth(), h = GetHeight(), m = m_margin, b = m_barWidth;
    if (m_layout == GTB_HORIZONTAL) {
        // The bar takes two bar widths along the strip. Width 200, margin 2 and bar width 16 put
        // the bar at x 166, 32 wide, and leave the screen 196 - 32 = 164 from x 2. Without a
        // visible bar the screen gets the whole 196.
        int available = w - 2 * m;
        if (m_hBar && (m_hBar->GetState() & GS_VISIBLE)) {
            m_hBar->SetPositionAndSize(w - m - 2 * b, m, 2 * b, h - 2 * m);
            available -= 2 * b;
        }
        if (m_screen && (m_screen->GetState() & GS_VISIBLE))
            m_screen->SetPositionAndSize(m, m, available, h - 2 * m);
    } else if (m_layout == GTB_VERTICAL) {
        int width = w - 2 * m, height = h - 2 * m, y = m;
        // Here the bar sits above the screen, so the screen's start moves down by as much as its
        // height shrinks.
        if (m_vBar && (m_vBar->GetState() & GS_VISIBLE)) {
            m_vBar->SetPositionAndSize(m, m, width, 2 * b);
            height -= 2 * b;
            y += 2 * b;
        }
        if (m_screen && (m_screen->GetState() & GS_VISIBLE))
            m_screen->SetPositionAndSize(m, y, width, height);
    }
}

// ---- Screen ------------------------------------------------------------------------------------

CGToolbarScreen::CGToolbarScreen(CGCore* parent, int id, DWORD state, int spacing)
    : CGScroll(parent, id, state), m_gap(spacing), m_left(spacing), m_top(spacing),
      m_right(spacing), m_bottom(spacing) {}

void CGToolbarScreen::SetSpacing(int gap, int left, int top, int right, int bottom) {
    m_gap = gap;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void CGToolbarScreen::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, GetBackgroundColour());
}

void CGToolbarScreen::ArrangeChildren() {
    CGCore* parent = GetParent();
    // The class is checked before the cast; under any other parent the direction is 0.
    int direction = parent && parent->IsKindOf(GRECORD(CGToolbar))
                        ? static_cast<CGToolbar*>(parent)->GetLayout()
                        : 0;
    std::vector<CGPrimitive*> visible;
    int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CGCore* c = GetChild(i);
        if (c->IsKindOf(GRECORD(CGPrimitive)) &&
            (static_cast<CGPrimitive*>(c)->GetState() & GS_VISIBLE))
            visible.push_back(static_cast<CGPrimitive*>(c));
    }
    if (direction == GTB_HORIZONTAL) {
        int x = m_left;
        for (CGPrimitive* c : visible) {
            c->MoveTo(x, m_top);
            x = c->GetRect().right + m_gap;
        }
        // The loop adds a gap after the last child too, which is taken off here. Left 4, gap 3,
        // right 4 and two children 20 wide end with x at 50, so the content is 50 - 3 + 4 = 51
        // wide.
        SetContentSize(count == 0 ? m_left + m_right : x - m_gap + m_right, GetHeight());
    } else if (direction == GTB_VERTICAL) {
        int y = m_top;
        for (CGPrimitive* c : visible) {
            c->MoveTo(m_left, y);
            y = c->GetRect().bottom + m_gap;
        }
        SetContentSize(GetWidth(), y - m_gap + m_bottom);
    }
    // The placement above ignores scrolling, so the current offset is applied again.
    SetScrollPos(m_scrollX, m_scrollY);
}

// ---- Arrow-only scroll bar ---------------------------------------------------------------------

CGToolbarHScrollBar::CGToolbarHScrollBar(CGCore* parent, int id, DWORD state, int x, int y,
                                         int width, int height, int lineStep)
    : CGHScrollBar(parent, id, state, x, y, width, height, lineStep) {}

int CGToolbarHScrollBar::CreateParts(int frameStyle) {
    const char* what = "CGToolbarHScrollBar::CreateParts()";
    // Both buttons are attempted even when the first fails; the result is 1 if either is missing.
    bool right = CheckAlloc(new (std::nothrow)
                                CGScrollRightButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 50),
                            what) != nullptr;
    bool left = CheckAlloc(new (std::nothrow)
                               CGScrollLeftButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 50),
                           what) != nullptr;
    return right && left ? 0 : 1;
}

void CGToolbarHScrollBar::ArrangeChildren() {
    // One pixel stays free at each edge. Width 33 gives halves of 15 at x 1 and 16, with the odd
    // pixel left over at the right.
    int half = (GetWidth() - 2) / 2, h = GetHeight() - 2;
    if (m_left) m_left->SetPositionAndSize(1, 1, half, h);
    if (m_right) m_right->SetPositionAndSize(half + 1, 1, half, h);
}
