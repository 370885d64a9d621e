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
// the trough only.
class CGKqHBar : public CGHBar {
    GADGET_DECLARE_CLASS()

public:
    // The trough colour starts as the standard thumb's colour.
    CGKqHBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
             int frameDepth);

    void Draw(CDC* dc) override;
    // Sets the trough colour.
    void SetForegroundColour(COLORREF colour) override { m_troughColour = colour; }
    COLORREF GetTroughColour() const { return m_troughColour; }

protected:
    COLORREF m_troughColour;
};

class CGKqVBar : public CGVBar {
    GADGET_DECLARE_CLASS()

public:
    CGKqVBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
             int frameDepth);

    void Draw(CDC* dc) override;
    void SetForegroundColour(COLORREF colour) override { m_troughColour = colour; }
    COLORREF GetTroughColour() const { return m_troughColour; }

protected:
    COLORREF m_troughColour;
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
// with both edges dark while pressed.
class CGKqScrollUpButton : public CGScrollUpButton {
    GADGET_DECLARE_CLASS()

public:
    CGKqScrollUpButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int frameStyle);
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
};

class CGKqScrollDownButton : public CGScrollDownButton {
    GADGET_DECLARE_CLASS()

public:
    CGKqScrollDownButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int frameStyle);
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
};

class CGKqScrollLeftButton : public CGScrollLeftButton {
    GADGET_DECLARE_CLASS()

public:
    CGKqScrollLeftButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int frameStyle);
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
};

class CGKqScrollRightButton : public CGScrollRightButton {
    GADGET_DECLARE_CLASS()

public:
    CGKqScrollRightButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                          int frameStyle);
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
};
