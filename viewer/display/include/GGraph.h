// The graph container: owns and lays out the plot screen, the time axis,
// the value axes in columns at the left, the mark strip along the top, the
// trip area at the right and the horizontal scroll bar; zooms around the
// view's centre and scrolls with the wheel. The time axis reaches the
// graph's scroll position, rectangle and cursors through CGTimeAxisHost.
#pragma once

#include "GGraphScreen.h"
#include "GXAxis.h"

#include <functional>

class CGYAxis;

// The gadget last dropped on a drop target (a value axis on the axis
// selector, an axis button on a graph), for the listeners of GEV_DROPPED.
CGPrimitive* GetDroppedGadget();
void SetDroppedGadget(CGPrimitive* gadget);

class CGGraph : public CGScrollManager, public CGTimeAxisHost {
    GADGET_DECLARE_CLASS()

public:
    CGGraph(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int margin,
            int barWidth, int fontHeight);

    virtual void SetAxisChannel(int n, CGChannel* channel);
    virtual void SetAxisState(int n, DWORD state);
    virtual void SetAxisColour(int n, COLORREF colour);
    // Every visible value axis gets the leftmost column in which it
    // overlaps no earlier axis; hidden axes get -1.
    virtual void AssignAxisColumns();
    virtual void DetachChannels();
    virtual void SetAxisClip(int flag);
    // 1 when the width changed.
    virtual int SetLineWidth(int width);
    // 1 when the step changed.
    virtual int SetGridStep(int step);
    // Columns from right (0) to left, each as wide as its widest labels.
    virtual void ArrangeYAxes();
    virtual void ArrangePrintYAxes(int scale);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    // Arranges until the horizontal bar's state settles.
    void ArrangeTree() override;
    void SetBackgroundColour(COLORREF colour) override;
    int SetFontHeight(int height) override;
    int RequestScroll(int flags, int delta, int x, int y) override;
    BOOL CanScrollBy(int flags, int delta, int x, int y) override;
    void SetScrollX(int x) override;
    void ArrangePrintChildren(int scale) override;
    void ArrangePrintTree(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    // Axis buttons may be dropped on the graph to put their axis there.
    BOOL CanAcceptDrop(CGPrimitive* source) override;
    void AcceptDrop(CGPrimitive* source) override;

    // CGTimeAxisHost.
    void AdoptTimeAxis(CGXAxis* axis) override { m_timeAxis = axis; }
    int GetTimeScrollX() override;
    void GetGraphRectInRoot(CRect& rect) override { GetRectInRoot(rect); }
    int GetAxisBackgroundBottom() override;
    void GetCursorIndexes(long long& a, long long& b) override;
    long long GetCursorSampleCount() override;

    int GetYAxisCount() const;
    CGYAxis* GetYAxis(int n) const;
    // Changes the zoom keeping the middle of the view (or the middle
    // between both cursors when both are set) in the middle.
    void SetZoom(int zoom);
    int GetZoom() const;
    // The trip levels of value axis n, forwarded to the trip area.
    void SetTrip1(int n, int enabled, int exponent, int precision, double value);
    void SetTrip2(int n, int enabled, int exponent, int precision, double value);
    void SetGridGrey(int level);
    void SetScreenGrey(int level);

    CGGraphScreen* GetScreen() const;
    CGXAxis* GetTimeAxis() const { return m_timeAxis; }
    // The mark strip and the trip area register themselves with the lines
    // they draw across the plot.
    void SetMarkStrip(CGPrimitive* strip, CGPlotLines* lines);
    void SetTripArea(CGPrimitive* area, CGPlotLines* lines);
    CGPrimitive* GetMarkStrip() const { return m_markStrip; }
    CGPrimitive* GetTripArea() const { return m_tripArea; }
    CGPlotLines* GetMarkLines() const { return m_markLines; }
    CGPlotLines* GetTripLines() const { return m_tripLines; }
    int GetFontHeight() const { return m_fontHeight; }
    int GetLineWidth() const { return m_lineWidth; }
    int GetGridStep() const { return m_gridStep; }

protected:
    // Visible value axes whose vertical extents intersect.
    static bool Overlap(CGYAxis* a, CGYAxis* b);
    // The smallest column from 0 in which no axis already placed overlaps.
    int FreeColumn(CGYAxis* axis, int limit) const;
    int HighestColumn() const;
    void PlaceAxisColumns(int scale, const std::function<void(CGYAxis*, int)>& moveTo);

    CGXAxis* m_timeAxis = nullptr;
    CGPrimitive* m_markStrip = nullptr;
    CGPlotLines* m_markLines = nullptr;
    CGPrimitive* m_tripArea = nullptr;
    CGPlotLines* m_tripLines = nullptr;
    int m_fontHeight;
    int m_lineWidth = 1;
    int m_gridStep = -1;
};

class CGGraphEx : public CGGraph {
    GADGET_DECLARE_CLASS()

public:
    CGGraphEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int margin,
              int barWidth, int fontHeight);

    // The axis owning the highlighted channel; its waveform is drawn on top.
    virtual void SelectAxis(int n);

    // The selected axis first in column 0, then the others from column 0 up.
    void AssignAxisColumns() override;

    void ShowAlarms(int flag);
    int GetSelectedAxis() const { return m_selectedAxis; }

protected:
    int m_selectedAxis = 0;
};
