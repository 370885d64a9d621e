// The linear value axis of one channel: maps values to y over its own
// vertical extent, chooses its tick steps and label format from its range,
// and draws the horizontal grid of the plot. A value of the float's largest
// magnitude with status 3 is an over-range sample (+OVER or -OVER) and is
// pinned to the plot's edge.
#pragma once

#include "GAxis.h"

#include <vector>

// Sample statuses as the axis sees them.
enum GAxisStatus : int {
    GAS_VALUE = 0,
    GAS_NONE = 3,
    GAS_PLUS_OVER = 6,
    GAS_MINUS_OVER = 7,
};

// The largest float: values at or beyond it are over-range marks.
constexpr double kAxisOverValue = 3.4028235e38;

class CGYAxis : public CGAxis {
    GADGET_DECLARE_CLASS()

public:
    CGYAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
            COLORREF colour);

    virtual int YToValue(int y, double& value);
    virtual void ValueRangeToY(double minimum, double maximum, int& y1, int& y2, int& status);
    virtual int ValueToY(double value, int& status);
    virtual void UpdateLabelFormat();
    virtual void BuildCaption(CDC* dc, int room, CGFont* font, CString& text);
    virtual void DrawBody(CDC* dc, int left, int top, int right, int bottom, COLORREF colour) {}
    virtual void GetBodyBounds(int left, int top, int right, int bottom, CRect& rect);
    virtual int ValueToPrintY(double value, int& status);

    // Stores the range and chooses the steps; an empty or non-finite range
    // keeps the previous steps (nothing sensible can be labelled on it).
    void SetDoubleRange(double low, double high) override;
    void SetExponentFormat(int flag) override;
    void ArrangeTree() override { ArrangeChildren(); }
    void ArrangePrintTree(int scale) override { ArrangePrintChildren(scale); }
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    COLORREF GetPrintForegroundColour() override;
    void DrawGridStep(CDC* dc, int step, int from, int to, COLORREF colour) override;
    void DrawGrid(CDC* dc, int from, int to, COLORREF colour) override;
    void PrintGridStep(CDC* dc, int step, int from, int to, COLORREF colour) override;
    void PrintGrid(CDC* dc, int from, int to, COLORREF colour) override;

    // Dragging the axis onto a drop target; without one the image glides
    // back to the axis.
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void DrawDragImage(CDC* dc, BOOL droppable) override;
    void EraseDragImage(CDC* dc) override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    // The cursor resources shared by every value axis: hovering over an
    // axis, dragging one, and dragging over a drop target.
    static void SetDragCursors(UINT hover, UINT dragging, UINT dropping);

    void SetAxisClip(int flag) { m_clip = flag; }
    void SetColumn(int column) { m_column = column; }
    int GetColumn() const { return m_column; }
    void SetLabelWidth(int width) { m_labelWidth = width; }
    int GetLabelWidth() const { return m_labelWidth; }
    void SetOnGraph(int flag) { m_onGraph = flag; }
    int GetOnGraph() const { return m_onGraph; }
    void SetGridStep(int step) { m_gridStep = step; }
    int GetScaleKind() const { return m_scaleKind; }
    double GetLow() const { return m_low; }
    double GetHigh() const { return m_high; }
    double GetStep(int index) const;

    // Whether printing keeps the axis colours (else black); the print
    // dialog's choice.
    static void SetColourPrinting(bool on);
    static bool IsColourPrinting();

protected:
    // The y of a value inside an extent of h pixels from top (status 0
    // values; over-range pinning and the clip are the caller's).
    int MapValue(double value, int top, int height) const;
    // The y of a value with the status rules and the clip over an extent.
    int MapWithStatus(double value, int& status, int top, int height, int bottom) const;
    // Pins over-range statuses; answers false for statuses with no value.
    bool PinOver(int& status, int& y) const;
    int Clip(int y, int top, int bottom) const;
    // True when the range can carry labels and a grid.
    bool HasDrawableRange() const;
    // The values of the major-step labels in order (empty on a range with
    // nothing to label).
    void LinearLabelValues(std::vector<double>& values) const;
    void FormatLabel(double value, CString& text) const;
    // The linear labels at x, right-aligned on their ticks, skipping any
    // closer than a text height to the previous one.
    void DrawLinearLabels(CDC* dc, int x, int top, int height, CGFont* font, COLORREF colour);
    // Horizontal lines from left to right at every multiple of the step
    // between top and bottom, on normal and inverted ranges alike.
    void DrawStepLines(CDC* dc, int left, int right, int top, int bottom, double step, int penStyle,
                       COLORREF colour) const;
    void DrawCaption(CDC* dc, int x, int y, int room, CGFont* font, COLORREF colour);

    // The drag image's body rectangle moved to (x, y) of the root.
    void MoveDragImageTo(CDC* windowDC, int left, int top);

    int m_scaleKind = 0;
    int m_column = 0;
    int m_labelWidth = 6;
    int m_onGraph = 1;
    int m_clip = 0;
    double m_low = -100.0;
    double m_high = 100.0;
    int m_gridStep = 0;
    double m_major = 100.0;
    double m_middle = 50.0;
    double m_minor = 20.0;
    CGFont* m_captionFont = nullptr;
    CGFont* m_captionPrintFont = nullptr;
};
