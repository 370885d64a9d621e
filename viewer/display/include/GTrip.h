// Trip markers: each enabled trip level of a channel whose value axis
// stands in the first column is shown as a small labelled marker in the
// trip area at the right of the plot, pointing at the level on the axis,
// and as a dotted line across the plot. Dragging a marker up and down
// changes the level within the axis range; the release fires GEV_CHANGED.
#pragma once

#include "GGraphScreen.h"

#include "gadget/GGroup.h"

#include "platform/CString.h"

class CGFont;
class CGTripManager;
class CGYAxis;

class CGTrip : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGTrip(CGCore* parent, int id, DWORD state, CGYAxis* valueAxis, COLORREF colour, int fontHeight,
           double value);

    virtual void DrawNormal(CDC* dc);
    virtual void DrawHighlighted(CDC* dc);
    // The marker with its label, outlined and lettered in the colour.
    virtual void DrawMarker(CDC* dc, COLORREF lineColour);

    void Draw(CDC* dc) override { DrawNormal(dc); }
    BOOL HitTest(int x, int y, DWORD mask) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void SetDoubleValue(double value) override { m_value = value; }
    int GetDoubleValue(double& value) override {
        value = m_value;
        return 0;
    }
    void SetForegroundColour(COLORREF colour) override { m_colour = colour; }
    COLORREF GetForegroundColour() override { return m_colour; }
    int SetFontHeight(int height) override;
    // The value in the label's format, exponents tidied.
    void GetText(CString& text) override;
    void SetPrecision(int digits) override;
    void SetExponentFormat(int flag) override;
    void GetVisibleRect(CRect& rect) override;
    void GetPrintVisibleRect(CRect& rect) override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    COLORREF GetPrintForegroundColour() override;

    // Shown with the visible bit on a visible axis in column 0.
    bool TakesPart() const;
    // The level's y in root; false when it lies outside the axis.
    bool Anchor(int& y);
    bool PrintAnchor(int& y);
    CGYAxis* GetValueAxis() const { return m_valueAxis; }
    void SetValueAxis(CGYAxis* axis) { m_valueAxis = axis; }
    double GetValue() const { return m_value; }

protected:
    CGTripManager* Area() const;
    // The label's font: the marker's own, or a smaller one when the text
    // does not fit the area's width.
    CGFont* FittingFont(CDC* dc, const CString& text, int width);
    // Redraws the area into the back buffer, this marker highlighted or
    // not, and shows it.
    void RedrawArea(bool highlighted);
    struct Outline {
        POINT points[7];
        int textX;
    };
    virtual void MakeOutline(Outline& o, int x, int y, int w, int h) const;

    double m_value;
    COLORREF m_colour;
    CGYAxis* m_valueAxis;
    int m_fontHeight = 14;
    CGFont* m_font = nullptr;
    CGFont* m_printFont = nullptr;
    int m_precision = 2;
    int m_exponent = 0;
    CString m_format;
};

// The marker pointing left, at the plot on the area's left.
class CGRightTrip : public CGTrip {
    GADGET_DECLARE_CLASS()

public:
    using CGTrip::CGTrip;

protected:
    void MakeOutline(Outline& o, int x, int y, int w, int h) const override;
};

class CGTripManager : public CGGroup, public CGPlotLines {
    GADGET_DECLARE_CLASS()

public:
    // Registers itself as the trip area of a graph parent.
    CGTripManager(CGCore* graph, int id, DWORD state, int x, int y, int width, int height,
                  int lineWidth);
    ~CGTripManager() override;

    virtual void SetLineWidth(int width) { m_lineWidth = width; }

    // Trip 1 (child 2n) and trip 2 (child 2n + 1) of value axis n.
    void SetTrip1(int n, int enabled, int exponent, int precision, double value);
    void SetTrip2(int n, int enabled, int exponent, int precision, double value);
    CGTrip* GetTrip(int n) const;
    int GetLineWidth() const { return m_lineWidth; }

    void DrawTripLines(CDC* dc, int left, int right);
    void PrintTripLines(CDC* dc, int left, int right);
    void DrawPlotLines(CDC* dc, const CRect& plot) override {
        DrawTripLines(dc, plot.left, plot.right);
    }
    void PrintPlotLines(CDC* dc, const CRect& plot) override {
        PrintTripLines(dc, plot.left, plot.right);
    }

    // Only once the area has been placed.
    void DrawTree(CDC* dc) override;
    void EraseBackground(CDC* dc) override;

    CGGraphScreen* Screen() const;

protected:
    void SetTrip(CGTrip* trip, int enabled, int exponent, int precision, double value);

    int m_lineWidth;
};
