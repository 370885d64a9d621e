// A drawn tool bar: a scroll manager (CGToolbar) holding a screen that
// lays its tools out one after another in a row or a column
// (CGToolbarScreen) and, when the tools do not fit, a scroll bar made of
// two arrows only (CGToolbarHScrollBar). Tools keep their own sizes;
// hidden tools take no room.
#pragma once

#include "gadget/GScrollBar.h"
#include "gadget/GScrollManager.h"

// Layout values: one row or one column of tools.
enum GToolbarLayout : int { GTB_HORIZONTAL = 1, GTB_VERTICAL = 2 };

class CGToolbar : public CGScrollManager {
    GADGET_DECLARE_CLASS()

public:
    CGToolbar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int margin,
              int barWidth, int layout);

    // Row: the bar (when shown) at the right end, the screen before it.
    // Column: the vertical bar (when shown) across the top, the screen
    // below. Other layouts place nothing.
    void ArrangeChildren() override;

    int GetLayout() const { return m_layout; }

protected:
    int m_layout;
};

class CGToolbarScreen : public CGScroll {
    GADGET_DECLARE_CLASS()

public:
    // All five distances set to the spacing.
    CGToolbarScreen(CGCore* parent, int id, DWORD state, int spacing);

    void SetSpacing(int gap, int left, int top, int right, int bottom);
    // Fills with the background colour, no frame.
    void Draw(CDC* dc) override;
    // Places the visible tools along the tool bar parent's layout (none
    // under another parent), sets the content size and clamps the scroll.
    void ArrangeChildren() override;

    int m_gap, m_left, m_top, m_right, m_bottom;
};

class CGToolbarHScrollBar : public CGHScrollBar {
    GADGET_DECLARE_CLASS()

public:
    CGToolbarHScrollBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                        int lineStep);

    // Right and left arrows, no thumb; 0 when both exist, else 1.
    int CreateParts(int frameStyle) override;
    // The two arrows side by side, each half the bar.
    void ArrangeChildren() override;
};
