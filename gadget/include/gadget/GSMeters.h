// The value meter column of the viewer's sheet window: per row the sample
// of one channel at that data number, shown as the value in the channel's
// precision and notation or as the name of the sample's status. Its title
// shows the channel's name and unit over a strip in the channel's colour;
// inside a group column it is the "Min." or "Max." half of a pair. The
// channel is reached through a sample source (GSampleSource.h).
#pragma once

#include "gadget/GSheetArray.h"

class CGSampleSource;

class CGSMeters : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    // The format follows the precision in fixed notation; the current value
    // is ("", 0.0, 3). The channel may be null (every row without value).
    CGSMeters(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
              int fontHeight, const char* title, const char* unit, int precision, COLORREF colour,
              CGSampleSource* channel);

    // The title cell: the name, unit and colour strip, or "Min."/"Max."
    // inside a group column; marker triangles when the marker flag is set.
    virtual void DrawMeterTitle(CDC* dc, int top, int bottom, int pressed);
    // A printed row: its cell lines and, unless the status is 3, the value
    // text (the value becomes the current value).
    virtual void PrintRowCell(CDC* dc, const CRect& cell, const char* valueFormat, double value,
                              int status);

    // Drawn into a row's cell after its fill and before its text (screen)
    // or after its lines (print); nothing here. Subclasses add per-row
    // marks such as alarm boxes.
    virtual void DrawCellExtras(CDC* dc, const CRect& cell, int row) {}
    virtual void PrintCellExtras(CDC* dc, const CRect& cell, int row) {}
    // The face of the title cell: the sheet's header face here.
    virtual COLORREF GetTitleFace();

    // Stores the current value that GetRowValueText shows.
    void SetValue(const char* valueFormat, double value, int status);
    // The column font when the title fits the column width, else the largest
    // smaller size (down to 1) at which it fits.
    CGFont* GetFont(CDC* dc);
    using CGSheetArray::GetFont;

    // The text of the current value (the row is not used): status 0 the
    // value in the value format, in exponent notation upper-cased with a
    // two-digit exponent ("1.25E+01"); 3 empty; 6 to 11 their names; any
    // other status empty.
    void GetRowValueText(int row, CString& text) override;
    void SetForegroundColour(COLORREF colour) override { m_colour = colour; }
    COLORREF GetForegroundColour() override { return m_colour; }
    // Store and rebuild the format; an exponent flag other than 0 or 1
    // leaves the format as it was.
    void SetPrecision(int digits) override;
    void SetExponentFormat(int flag) override;
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawTitle(CDC* dc, int top, int bottom) override { DrawMeterTitle(dc, top, bottom, 0); }
    void DrawTitlePressed(CDC* dc, int top, int bottom) override {
        DrawMeterTitle(dc, top, bottom, 1);
    }
    // The print font, shrunk until the title fits the print width.
    CGFont* FitPrintTitleFont(CDC* dc) override;
    // Prints the rows of the page when the column ends within the printed
    // range.
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void PrintTitle(CDC* dc, int top, int bottom) override;

    // The names the sheet window's meter classes use for these operations.
    void GetCellText(int index, CString* text) {
        if (text) GetRowValueText(index, *text);
    }
    void DrawHeader(CDC* dc, int top, int bottom, int pressed) {
        DrawMeterTitle(dc, top, bottom, pressed);
    }
    void PrintHeader(CDC* dc, int top, int bottom) { PrintTitle(dc, top, bottom); }

    int m_precision;
    int m_exponent = 0;
    int m_marker = 0;
    CGSampleSource* m_channel;
    COLORREF m_colour;
    CString m_format;
    CString m_unit;
    CString m_valueFormat;
    double m_value = 0.0;
    int m_status = 3;

protected:
    // Whether the column is a half of a group column, and which ("Min." for
    // the first child).
    bool IsGroupHalf();
    void HalfTitle(CString& text);
    void DrawCell(CDC* dc, int row, bool anySelectedLight);
};
