// The common base of the graph's axes: colour, fonts, caption and unit, the
// label format, and the grid operations the plot screen calls. An axis is a
// narrow tick band; it paints its labels and caption outside its own
// rectangle, so its visible rectangle is its parent's shrunk by one pixel.
#pragma once

#include "gadget/GPrimitive.h"

#include "platform/CString.h"

class CGFont;

class CGAxis : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // A null caption or unit is an empty text.
    CGAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
           COLORREF colour, int fontHeight, const char* caption, const char* unit);

    // Grid lines across the plot from `from` to `to` (x for a value axis, y
    // for the time axis); step 0 major, 1 middle, 2 minor.
    virtual void DrawGridStep(CDC* dc, int step, int from, int to, COLORREF colour) {}
    virtual void DrawGrid(CDC* dc, int from, int to, COLORREF colour) {
        DrawGridStep(dc, 0, from, to, colour);
    }
    virtual void PrintGridStep(CDC* dc, int step, int from, int to, COLORREF colour) {}
    virtual void PrintGrid(CDC* dc, int from, int to, COLORREF colour) {}

    void GetVisibleRect(CRect& rect) override;
    void SetForegroundColour(COLORREF colour) override { m_colour = colour; }
    COLORREF GetForegroundColour() override { return m_colour; }
    int SetFontHeight(int height) override;
    void SetText(const char* text) override { m_caption = text ? text : ""; }
    void GetText(CString& text) override { text = m_caption; }
    void SetExponentFormat(int flag) override { m_exponent = flag; }
    void GetPrintVisibleRect(CRect& rect) override;
    void ArrangePrintChildren(int scale) override;
    CGFont* GetFont(int index) override { return m_font; }

    void SetUnit(const char* unit) { m_unit = unit ? unit : ""; }
    const CString& GetUnit() const { return m_unit; }
    const CString& GetLabelFormat() const { return m_labelFormat; }
    int GetFontHeight() const { return m_fontHeight; }
    int GetExponentFormat() const { return m_exponent; }

protected:
    COLORREF m_colour;
    int m_fontHeight;
    int m_exponent = 0;
    CGFont* m_font = nullptr;
    CString m_labelFormat;
    CString m_caption;
    CString m_unit;
    CGFont* m_printFont = nullptr;
    CString m_printUnit;
};

// The height of the cells of a font as the DC measures it.
int AxisTextHeight(CDC* dc, CGFont* font);
// The width of a text in a font as the DC measures it.
int AxisTextWidth(CDC* dc, CGFont* font, const char* text);
