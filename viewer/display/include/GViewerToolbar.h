// The tool bar area along the top of a trend pane (CGKqToolBarManager): on
// the left the scrollable strip of small buttons (CGKQVWToolbar with its
// scroll bar CGKQVWToolbarHScrollBar), on the right a box with the pane's
// sample-interval label. And the container that tiles the Graph window's
// panes (CGGFifoController).
#pragma once

#include "gadget/GFifoController.h"
#include "gadget/GGroup.h"
#include "gadget/GToolbar.h"

class CGKQVWToolbar;

class CGKqToolBarManager : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // The id of the interval label inside the interval box.
    static constexpr int kIntervalLabelId = 1241;

    CGKqToolBarManager(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       DWORD frame, int backgroundFlag, COLORREF backgroundColour);

    // The background with a light line along the top and a dark one just
    // above the bottom edge.
    void Draw(CDC* dc) override;
    // The interval box at the right end and the tool bar filling the rest;
    // the box at the left when the tool bar is hidden.
    void ArrangeChildren() override;
    // The tool bar's button row takes the same colour.
    void SetBackgroundColour(COLORREF colour) override;
    // On paper only the interval box, at the left edge.
    void ArrangePrintChildren(int scale) override;
    // Clips the page to the parent's printable area (not in a preview).
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    // The interval label shows the sample interval (scan interval in ms
    // times the multiplier) in its largest whole unit.
    void SetIntervalText(int intervalMs, int multiplier);

    void SetToolbar(CGKQVWToolbar* toolbar) { m_toolbar = toolbar; }
    void SetIntervalBox(CGGroup* box) { m_intervalBox = box; }
    CGKQVWToolbar* GetToolbar() const { return m_toolbar; }
    CGGroup* GetIntervalBox() const { return m_intervalBox; }

protected:
    CGKQVWToolbar* m_toolbar = nullptr;
    CGGroup* m_intervalBox = nullptr;
};

class CGKQVWToolbar : public CGToolbar {
    GADGET_DECLARE_CLASS()

public:
    using CGToolbar::CGToolbar;

    // The background, and the corner square between two shown bars.
    void Draw(CDC* dc) override;
    // Row: the scroll bar (two bar widths) at the right end, the button row
    // before it, both leaving the bottom two pixels. Column: the vertical
    // bar across the top, the button row below.
    void ArrangeChildren() override;
};

class CGKQVWToolbarHScrollBar : public CGToolbarHScrollBar {
    GADGET_DECLARE_CLASS()

public:
    using CGToolbarHScrollBar::CGToolbarHScrollBar;

    // The background with a one-pixel frame in its shadow colour.
    void Draw(CDC* dc) override;
};

// The pane container: scores grids so that taller cells count less than in
// the framework's container.
class CGGFifoController : public CGFifoController {
    GADGET_DECLARE_CLASS()

public:
    using CGFifoController::CGFifoController;

    // min(width / columns - 8, (height / rows - 21) * 3 / 2).
    int ScoreGrid(int width, int height, int columns, int rows) override;
};
