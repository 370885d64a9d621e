// One channel's waveform on a trend graph's plot screen. It draws only the
// visible range or the range a repaint strip needs: a polyline through every
// sample when a pixel column holds fewer than 10 samples, else one
// minimum-maximum segment per column. Points are limited to what the
// drawing layer takes; runs are sent in batches of a static 256-point
// buffer, so drawing allocates nothing.
#pragma once

#include "gadget/GPrimitive.h"

class CGChannel;
class CGTrendAxis;
class CGYAxis;

class CGGraphData : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGGraphData(CGCore* screen, int id, DWORD state, int penWidth, CGTrendAxis* timeAxis,
                CGYAxis* valueAxis, CGChannel* channel, COLORREF colour);

    virtual void DrawRange(CDC* dc, long long first, long long last);
    virtual CGChannel* GetChannel() { return m_channel; }
    virtual void GetDrawRange(long long& first, long long& last);
    virtual void ReadMinMax(long long first, long long last, double& minimum, double& maximum,
                            int& status);
    // ReadMinMax of count ranges of length samples, range k starting at
    // first + k * step: the pixel columns of a zoom of 10 or more, asked of
    // the channel at once.
    virtual void ReadMinMaxColumns(long long first, long long step, long long length, int count,
                                   double* minimum, double* maximum, int* status);
    virtual void SetPenWidth(int width) { m_penWidth = width; }
    virtual void PrintRange(CDC* dc, CPrintInfo* info, long long first, long long last);
    virtual void GetPrintRange(long long& first, long long& last);

    void Draw(CDC* dc) override;
    void GetVisibleRect(CRect& rect) override;
    void ArrangeChildren() override;
    void SetForegroundColour(COLORREF colour) override { m_colour = colour; }
    COLORREF GetForegroundColour() override { return m_colour; }
    void GetPrintVisibleRect(CRect& rect) override;
    COLORREF GetPrintForegroundColour() override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    // The channel whose samples are drawn (none allowed).
    void SetChannel(CGChannel* channel) { m_channel = channel; }
    void ReadSample(long long index, double& value, int& status);
    int GetPenWidth() const { return m_penWidth; }
    // Printing a column at a time from the summaries (on unless a
    // benchmark compares it with printing every sample).
    static void SetPrintColumnsEnabled(bool enabled);
    static bool PrintColumnsEnabled();
    CGYAxis* GetValueAxis() const { return m_valueAxis; }

protected:
    bool IsShown();
    long long SampleCount();
    void DrawThin(CDC* dc, long long first, long long last);
    void DrawThick(CDC* dc, long long first, long long last);
    template <typename Visit>
    void ForEachColumn(long long first, long long last, long long z, Visit draw);
    // The plot screen's origin in root (the coordinates the axes answer in).
    CPoint ScreenOrigin();
    CPoint ScreenPrintOrigin();
    // Prints [first, last] a printer column at a time from the columns'
    // minimum and maximum when the range has more than two samples a
    // column; false when it has not (the samples are then drawn one by one).
    bool PrintColumns(CDC* dc, long long first, long long last);
    int PrintYOfExtreme(double value, int& status);

    COLORREF m_colour;
    CGTrendAxis* m_timeAxis;
    CGYAxis* m_valueAxis;
    CGChannel* m_channel;
    int m_penWidth;
};
