// Buttons beside a panel that show and hide it. The panel's own state is
// the value: 0 hidden, 3 shown. CGPullTabButton is drawn as a tab with an
// arrow and slides the panel open and shut with a short animation drawn
// straight onto the window; CGPullRightButton is the tab at a panel's right
// edge.
#pragma once

#include "gadget/GButton.h"

class CGPullButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGPullButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 CGPrimitive* panel);

    void Draw(CDC* dc) override { DrawRaisedFace(dc); }
    void SetBackgroundColour(COLORREF colour) override { m_backgroundColour = colour; }
    // The own colour, else the parent's under a drawn parent, else -1.
    COLORREF GetBackgroundColour() override;
    // Shows the panel (state 3) for any non-zero value, hides it for 0; no
    // redraw, no event.
    void SetIntValue(int value) override;
    // The panel's state (0 or 3); 0 without a panel.
    int GetIntValue(int& value) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    // Event 1; showing the panel is the owner's.
    void OnClick() override { FireCallback(GEV_CHANGED); }

    // The hover face; the plain button has none.
    void DrawDisabledRaisedFace(CDC* dc) override {}

    CGPrimitive* GetPanel() const { return m_panel; }
    void SetPanel(CGPrimitive* panel) { m_panel = panel; }

protected:
    CGPrimitive* m_panel;
    COLORREF m_backgroundColour = static_cast<COLORREF>(-1);
};

// A pull button drawn as a tab with an arrow: a click slides the panel open
// or shut, then fires event 1. The sides differ in the tab's outline and in
// the way the picture moves.
class CGPullTabButton : public CGPullButton {
    GADGET_DECLARE_CLASS()

public:
    using CGPullButton::CGPullButton;

    void OnClick() override;
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
    void DrawDisabledRaisedFace(CDC* dc) override;

protected:
    virtual void DrawTab(CDC* dc, COLORREF tab, COLORREF arrow) = 0;
    // The frames of a slide, drawn onto the window from the back buffer
    // (which holds the new layout while opening, the old one while
    // shutting); parent and button are root rectangles, fill the colour of
    // the strip a shutting panel uncovers. Each frame ends with ShowFrame.
    virtual void OpenFrames(CDC* window, CDC* back, const CRect& parent, const CRect& button,
                            int step) = 0;
    virtual void ShutFrames(CDC* window, CDC* back, const CRect& parent, const CRect& button,
                            int step, COLORREF fill) = 0;
    // Shows the panel, lays out and draws the parent anew and slides the new
    // picture in.
    void SlideOpen(CGPrimitive* parent, int step);
    // Slides the old picture out, then hides the panel and redraws the parent.
    void SlideShut(CGPrimitive* parent, int step);
    // Brings a frame onto the screen and waits before the next.
    void ShowFrame();
    // The arrow in a tab of the given width and height whose inner corner is
    // (left, top): it points the way the next click moves the panel's edge,
    // towards the left while the panel is shown when pointsLeftWhenShown.
    void DrawArrow(CDC* dc, int left, int top, int width, int height, bool pointsLeftWhenShown,
                   COLORREF arrow);
};

class CGPullRightButton : public CGPullTabButton {
    GADGET_DECLARE_CLASS()

public:
    using CGPullTabButton::CGPullTabButton;

protected:
    void DrawTab(CDC* dc, COLORREF tab, COLORREF arrow) override;
    void OpenFrames(CDC* window, CDC* back, const CRect& parent, const CRect& button,
                    int step) override;
    void ShutFrames(CDC* window, CDC* back, const CRect& parent, const CRect& button, int step,
                    COLORREF fill) override;
};

// The pause between two frames of the slide (15 ms). Tests replace it to
// skip the sleeps or to look at each frame; the wait is called once per
// frame, after the frame is on the screen. Returns the previous wait.
using GFrameWait = void (*)(DWORD milliseconds);
GFrameWait SetPullFrameWait(GFrameWait wait);
