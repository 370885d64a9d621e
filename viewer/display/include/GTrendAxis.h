// The time axis of a trend graph: owns the zoom (z > 0: z samples per
// pixel; z < 0: -z pixels per sample), the mapping between sample indexes,
// content pixels and times, the tick interval chosen from a fixed table, the
// absolute or relative labels, the date and zoom boxes, the captions and the
// printed variant of all of these.
#pragma once

#include "GXAxis.h"

#include <ctime>

class CGTrendAxis : public CGXAxis {
    GADGET_DECLARE_CLASS()

public:
    CGTrendAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                COLORREF colour, int absoluteCaptionId, int relativeCaptionId);

    virtual long long IndexToContentX(long long index);
    // Stores the zoom and chooses the tick interval; a zoom of 0 acts as 1.
    virtual void SetZoom(int zoom);
    virtual void ChooseTimeTickInterval();
    virtual void UpdateUnitCaption();
    virtual void UpdateCaption();
    virtual void UpdatePrintRange();
    virtual void ChoosePrintTickInterval();
    virtual void UpdatePrintUnitCaption();

    int IndexToX(long long index, int& status) override;
    int IndexToPrintX(long long index, int& status) override;
    void GetStripIndexRange(int x1, int x2, long long& first, long long& last) override;
    void GetVisibleIndexRange(long long& first, long long& last) override;
    long long XToIndex(int contentX) override;
    void UpdateRange() override;
    void GetPrintIndexRange(long long& first, long long& last) override;
    void Draw(CDC* dc) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    // Grid lines of the plot between top and bottom (root y).
    void DrawGrid(CDC* dc, int top, int bottom, COLORREF colour) override;
    void PrintGrid(CDC* dc, int top, int bottom, COLORREF colour) override;

    void SetSampleInterval(double seconds);
    // The first sample's time: whole seconds plus a fraction.
    void SetStartTime(time_t time, double extraSeconds);
    void SetRelative(int flag);

    int GetZoom() const { return m_zoom; }
    double GetSampleInterval() const { return m_sampleInterval; }
    double GetTimeOffset() const { return m_timeOffset; }
    time_t GetBaseTime() const { return m_baseTime; }
    int GetRelative() const { return m_relative; }
    double GetPrintTickInterval() const { return m_printTickInterval; }
    const CString& GetCaption() const { return m_caption; }
    const CString& GetPrintUnit() const { return m_printUnit; }

    // The text of a tick label at axis value v with the given interval, in
    // the axis' current mode (day-line correction excluded).
    void FormatTickLabel(double value, double tick, CString& text) const;
    // The zoom box text: "x 1", "x 5", "x 1/10".
    void FormatZoomText(CString& text) const;

protected:
    // The zoom as the mappings use it (a stored 0 is 1).
    long long Zoom() const { return m_zoom == 0 ? 1 : m_zoom; }
    // Labels between the axis values at left .. right over a rectangle.
    void DrawTickLabels(CDC* dc, int left, int width, int top, double leftValue, double rightValue,
                        double tick, CGFont* font, COLORREF colour);
    // Day lines (English build, absolute, a day or more) or the plain grid.
    void DrawTickLines(CDC* dc, int left, int right, int top, int bottom, double leftValue,
                       double rightValue, double tick, int penStyle, COLORREF colour);
    bool UsesDayLines(double tick) const;
    // The local-midnight correction of a day tick at v.
    double DayLineValue(double value) const;
    void DrawBox(CDC* dc, int left, int top, const CString& text, bool rightAligned,
                 COLORREF colour);

    int m_zoom = 1;
    double m_timeOffset = 0.0;
    double m_sampleInterval = 1.0;
    time_t m_baseTime;
    int m_relative = 0;
    int m_absoluteCaptionId;
    int m_relativeCaptionId;
    double m_printTickInterval = 1.0;
    long long m_printFirst = 0;
    long long m_printLast = 0;
};

// The time-axis tick table, in seconds.
extern const double kTimeTickTable[16];
// The largest table value not above c, times the whole number of it in c.
double ChooseTickFromTable(double c);
