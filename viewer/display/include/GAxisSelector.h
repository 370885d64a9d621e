// The axis selector beside a trend graph: a row of narrow coloured buttons,
// one per channel position, in a horizontally scrolled well. A button
// selects the channel whose value axis is shown; its vertical extent is the
// channel's zone, the part of the plot height its value axis takes. In the
// zone-editor mode the user drags a button's top or bottom edge or the
// whole button to change the zone; in the drag-source mode a button is
// dragged onto the graph to put its axis there.
//
// Zones are fractions of the zone area (the plot's height less the margins
// and the alarm strips): a top and a height, both between 0 and 1.
#pragma once

#include "gadget/GRadioButton.h"
#include "gadget/GScrollManager.h"

class CGGraph;

// The scrolling area holding the selector's viewport and its bar.
class CGAxisStocker : public CGScrollManager {
    GADGET_DECLARE_CLASS()

public:
    CGAxisStocker(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                  int margin, int barWidth);

    void Draw(CDC*) override {}
    void ArrangeChildren() override;
    void ArrangePrintTree(int scale) override;
};

// The viewport: a sunken well whose children are stacked from the bottom,
// the last visible one stretched to the top.
class CGAxisScreen : public CGScroll {
    GADGET_DECLARE_CLASS()

public:
    CGAxisScreen(CGCore* stocker, int id, DWORD state);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void ArrangeTree() override;
    void ArrangePrintTree(int scale) override;
};

// Zone modes of the box.
enum GZoneMode : int {
    GZM_USER = 1,    // the saved zones
    GZM_FULL = 2,    // every zone the full height
    GZM_SLIDE = 3,   // a cascade of slightly shifted zones
    GZM_MULTI = 4,   // the saved zones; buttons are drag sources
    GZM_EDIT = 5,    // the saved zones; buttons are zone editors
    GZM_DIVIDED = 6, // the height divided among the active buttons
};

class CGAxisBox : public CGRadioBox {
    GADGET_DECLARE_CLASS()

public:
    CGAxisBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int spacing,
              int leftMargin, int rightMargin, int topMargin, int bottomMargin);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;
    // Value axes may be dropped here.
    BOOL CanAcceptDrop(CGPrimitive* source) override;
    // Keeps the dropped gadget for the listeners of GEV_DROPPED.
    void AcceptDrop(CGPrimitive* source) override;

    void SetZoneMode(int mode);
    int GetZoneMode() const { return m_zoneMode; }
    // From child max(n, 0) onwards the first visible and enabled child's
    // index; -1 when there is none.
    int FindActiveButton(int n) const;
    void SetGraph(CGGraph* graph) { m_graph = graph; }
    CGGraph* GetGraph() const { return m_graph; }
    void SetDragLock(int lock) { m_dragLock = lock; }
    int GetDragLock() const { return m_dragLock; }
    int GetZoneTop() const { return m_zoneTop; }
    int GetZoneHeight() const { return m_zoneHeight; }
    int GetPrintZoneTop() const { return m_printZoneTop; }
    int GetPrintZoneHeight() const { return m_printZoneHeight; }

protected:
    int m_topMargin, m_bottomMargin, m_leftMargin, m_rightMargin;
    int m_dragLock = 0;
    int m_zoneMode = GZM_USER;
    int m_zoneTop = 0;
    int m_zoneHeight = 0;
    CGGraph* m_graph = nullptr;
    int m_spacing;
    int m_printZoneTop = 0;
    int m_printZoneHeight = 0;
};

// Button modes.
enum GAxisButtonMode : int { GABM_RADIO = 0, GABM_ZONE = 1, GABM_DRAG = 2 };

class CGAxisButton : public CGRadioButton {
    GADGET_DECLARE_CLASS()

public:
    CGAxisButton(CGCore* box, int id, DWORD state, int x, int y, int width, int height,
                 COLORREF colour);

    // The zone face: a solid face with grip bands along both edges.
    virtual void DrawZoneFace(CDC* dc);
    // A focus rectangle around the rectangle, which becomes the drag
    // rectangle.
    virtual void DrawFocusFrame(CDC* dc, const CRect& rect);

    void Draw(CDC* dc) override;
    void DrawRaisedFace(CDC* dc) override { DrawFace(dc, false); }
    void DrawPressedFace(CDC* dc) override { DrawFace(dc, true); }
    void DrawDisabledRaisedFace(CDC* dc) override { DrawFace(dc, false); }
    void DrawDisabledPressedFace(CDC* dc) override { DrawFace(dc, true); }
    void DrawDragImage(CDC* dc, BOOL droppable) override;
    void EraseDragImage(CDC* dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseHover(int x, int y) override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void SetForegroundColour(COLORREF colour) override { m_colour = colour; }
    void SetBackgroundColour(COLORREF colour) override { m_colour = colour; }
    COLORREF GetForegroundColour() override { return m_colour; }

    // The cursors of a button drag: hovering, dragging, and over a drop
    // target (0: the arrow).
    static void SetDragCursors(UINT hover, UINT dragging, UINT dropping);

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void SetPlacedObject(void* placed) { m_placed = placed; }
    void* GetPlacedObject() const { return m_placed; }
    // Sets the zone and the saved zone.
    void SetZone(double top, double height);
    void SetFractions(double top, double height) {
        m_topFraction = top;
        m_heightFraction = height;
    }
    double GetTopFraction() const { return m_topFraction; }
    double GetHeightFraction() const { return m_heightFraction; }
    void RestoreSavedZone() {
        m_topFraction = m_savedTop;
        m_heightFraction = m_savedHeight;
    }
    // The fractions (and the saved ones) of a rectangle of the zone area;
    // nothing changes on an area of no height.
    void FractionsFromRect(const CRect& rect);

protected:
    CGAxisBox* Box() const;
    void DrawFace(CDC* dc, bool pressed);
    // Whether a press starts a drag of this button.
    bool CanDrag() const;
    // The zone edit's rectangle from the fractions, moved by the pointer.
    CRect ZoneDragRect(int y) const;
    int HitPart(int x, int y) const;

    COLORREF m_colour;
    void* m_placed = nullptr;
    int m_mode = GABM_RADIO;
    double m_topFraction = 0.0;
    double m_heightFraction = 1.0;
    double m_savedTop = 0.0;
    double m_savedHeight = 1.0;
};
