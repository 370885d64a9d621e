// Scroll bars in the flat style of the viewer's windows: thin light and
// dark edges derived from the gadget's own colour, no border around the
// bar, arrows that repeat every 50 ms. Range, position, repeat and
// scrolling are the standard bars'.
#pragma once

#include "gadget/GBar.h"
#include "gadget/GScrollBar.h"
#include "gadget/GScrollButton.h"

// The flat style's edges: per channel light = c + 15 (at most 255) and
// dark = light - 30 (at least 0). Plain RGB values without palette flag.
void MakeEdgeColours(COLORREF colour, COLORREF& light, COLORREF& dark);

// The thumbs: the whole track filled in the trough colour, the thumb a
// flat frame in the background colour. A range that the page covers shows
// the trough only. Base is the standard thumb of the bar's direction.
template <class Base> class CGKqBarOf : public Base {
public:
    // The trough colour starts as the standard thumb's colour.
    CGKqBarOf(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
              int frameDepth);

    void Draw(CDC* dc) override;
    // Sets the trough colour.
    void SetForegroundColour(COLORREF colour) override { m_troughColour = colour; }
    COLORREF GetTroughColour() const { return m_troughColour; }

protected:
    COLORREF m_troughColour;
};

extern template class CGKqBarOf<CGHBar>;
extern template class CGKqBarOf<CGVBar>;

class CGKqHBar : public CGKqBarOf<CGHBar> {
    GADGET_DECLARE_CLASS()

public:
    using CGKqBarOf::CGKqBarOf;
};

class CGKqVBar : public CGKqBarOf<CGVBar> {
    GADGET_DECLARE_CLASS()

public:
    using CGKqBarOf::CGKqBarOf;
};

class CGKqHScrollBar : public CGHScrollBar {
    GADGET_DECLARE_CLASS()

public:
    using CGHScrollBar::CGHScrollBar;

    // The bar paints nothing of its own; its parts cover it.
    void Draw(CDC* dc) override {}
    // Square arrows at both ends, the thumb between; no border.
    void ArrangeChildren() override;
    // Left and right Kq arrows and a Kq thumb; 0 when all three exist.
    int CreateParts(int frameStyle) override;
};

class CGKqVScrollBar : public CGVScrollBar {
    GADGET_DECLARE_CLASS()

public:
    using CGVScrollBar::CGVScrollBar;

    void Draw(CDC* dc) override {}
    void ArrangeChildren() override;
    int CreateParts(int frameStyle) override;
};

// The arrows: a flat frame in the parent's colour with the arrow, framed
// with both edges dark while pressed. The raised frame of the up and down
// arrows is as deep as their frame style, that of the left and right ones
// one pixel. Base is the standard arrow of the direction.
enum class GKqArrow { Up, Down, Left, Right };

template <class Base, GKqArrow Direction> class CGKqScrollArrow : public Base {
public:
    CGKqScrollArrow(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                    int frameStyle);
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
};

extern template class CGKqScrollArrow<CGScrollUpButton, GKqArrow::Up>;
extern template class CGKqScrollArrow<CGScrollDownButton, GKqArrow::Down>;
extern template class CGKqScrollArrow<CGScrollLeftButton, GKqArrow::Left>;
extern template class CGKqScrollArrow<CGScrollRightButton, GKqArrow::Right>;

class CGKqScrollUpButton : public CGKqScrollArrow<CGScrollUpButton, GKqArrow::Up> {
    GADGET_DECLARE_CLASS()

public:
    using CGKqScrollArrow::CGKqScrollArrow;
};

class CGKqScrollDownButton : public CGKqScrollArrow<CGScrollDownButton, GKqArrow::Down> {
    GADGET_DECLARE_CLASS()

public:
    using CGKqScrollArrow::CGKqScrollArrow;
};

class CGKqScrollLeftButton : public CGKqScrollArrow<CGScrollLeftButton, GKqArrow::Left> {
    GADGET_DECLARE_CLASS()

public:
    using CGKqScrollArrow::CGKqScrollArrow;
};

class CGKqScrollRightButton : public CGKqScrollArrow<CGScrollRightButton, GKqArrow::Right> {
    GADGET_DECLARE_CLASS()

public:
    using CGKqScrollArrow::CGKqScrollArrow;
};
