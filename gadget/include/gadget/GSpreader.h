// Drag handles that resize the gadget they sit in. While the button is
// held a 3-pixel XOR outline on the window shows the new rectangle; at the
// release the parent takes it (within the size limits) and the
// grandparent arranges its children again. A spreader whose minimum is not
// below its maximum is inert.
#pragma once

#include "gadget/GPrimitive.h"

class CGSpreader : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGSpreader(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int frameDepth, int minimum, int maximum);

    void Draw(CDC* dc) override { DrawRaisedFace(dc); }
    void SetIntRange(int minimum, int maximum) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    void OnClick() override { FireCallback(GEV_CLICKED); }

    // Pale yellow while it can be dragged, grey otherwise.
    virtual void DrawRaisedFace(CDC* dc);
    // Pale rose.
    virtual void DrawPressedFace(CDC* dc);
    // The parent's new rectangle in root coordinates for a drag from the
    // start point to (x, y); FALSE when the kind gives none (a plain
    // spreader), and then nothing is outlined or resized.
    virtual BOOL GetDragRect(int startX, int startY, int x, int y, CRect& rect) { return FALSE; }
    virtual void GetLimits(int& minimum, int& maximum);

    BOOL IsInert() const { return m_minimum >= m_maximum; }
    const CPoint& GetStartPoint() const { return m_start; }
    const CPoint& GetLastPoint() const { return m_last; }

protected:
    // Draws the drag outline for a point with XOR on the window: drawing it
    // twice erases it.
    void DrawDragOutline(int x, int y);
    void DrawFace(CDC* dc, COLORREF fill);

    int m_frameDepth;
    int m_minimum;
    int m_maximum;
    CPoint m_start;
    CPoint m_last;
    bool m_dragging = false;
};

// Moves its parent's right edge; the width stays within the limits.
class CGRightSpreader : public CGSpreader {
    GADGET_DECLARE_CLASS()

public:
    using CGSpreader::CGSpreader;

    BOOL GetDragRect(int startX, int startY, int x, int y, CRect& rect) override;
};
