// The plot area of a graph: a scrolled viewport holding the waveforms, the
// alarm strip container and the cursor gadget. It fills the background,
// draws the time and value grids, and scrolls by shifting its pixels in the
// back buffer and repainting only the strip that came into view.
#pragma once

#include "gadget/GScrollManager.h"

class CGAlarmGroupManager;
class CGChannel;
class CGGraph;
class CGGraphData;
class CGXAxis;

// What the plot screen reads of its cursor gadget: cursor A and B (-1 when
// not set) and the samples the cursors can reach.
class CGScreenCursor {
public:
    virtual ~CGScreenCursor() = default;
    virtual void GetCursorIndexes(long long& a, long long& b) = 0;
    virtual long long GetCursorSampleCount() = 0;
};

// Lines a part of the graph draws across the plot (mark lines, trip
// lines), over the plot's rectangle in root or its print rectangle.
class CGPlotLines {
public:
    virtual ~CGPlotLines() = default;
    virtual void DrawPlotLines(CDC* dc, const CRect& plot) = 0;
    virtual void PrintPlotLines(CDC* dc, const CRect& plot) = 0;
};

class CGGraphScreen : public CGScroll {
    GADGET_DECLARE_CLASS()

public:
    CGGraphScreen(CGCore* graph, int id, DWORD state, COLORREF gridColour,
                  COLORREF backgroundColour, int sampleCount);
    ~CGGraphScreen() override;

    // Repaints one vertical strip of the view; x from the screen's left.
    virtual void DrawStrip(CDC* dc, int x, int width);
    // Clips to the strip limited to the screen.
    virtual void ClipStrip(CDC* dc, int x, int width);
    virtual void SetLineWidth(int width);
    virtual void DetachChannels();

    void Draw(CDC* dc) override;
    void DrawTree(CDC* dc) override;
    // Shifts the back buffer by the distance when it is under three
    // quarters of the width and repaints the uncovered strip; else redraws
    // everything.
    void SetScrollX(int x) override;
    void ArrangeChildren() override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void PrintTree(CDC* dc, CPrintInfo* info) override;
    void SetForegroundColour(COLORREF colour) override { m_gridColour = colour; }
    COLORREF GetForegroundColour() override { return m_gridColour; }
    void SetBackgroundColour(COLORREF colour) override { m_screenColour = colour; }
    COLORREF GetBackgroundColour() override { return m_screenColour; }

    // The content width from the sample count and the zoom; the view is
    // limited to it.
    void UpdateContentSize();
    void SetSampleCount(int count) { m_sampleCount = count; }
    int GetSampleCount() const { return m_sampleCount; }
    int GetWaveformCount() const;
    CGGraphData* GetWaveform(int n) const;
    // The waveform drawn last, on top of the others.
    // Also makes alarm group n the one drawn last.
    void SetHighlightedWaveform(int n);
    int GetHighlightedWaveform() const { return m_highlighted; }
    void ShowAlarms(int flag);
    int GetAlarmsShown() const { return m_alarmsShown; }
    int GetAlarmAreaHeight();
    int GetPrintAlarmAreaHeight();
    void SetWaveformState(int n, DWORD state);
    void SetWaveformChannel(int n, CGChannel* channel);
    // The phase of halftone dots that stay in place while scrolling.
    int GetHalftonePhase() const { return m_scrollX & 1; }

    // The cursor gadget registers itself here (null to unregister).
    void SetCursor(CGPrimitive* gadget, CGScreenCursor* cursor);
    CGPrimitive* GetCursorGadget() const { return m_cursorGadget; }
    CGScreenCursor* GetCursor() const { return m_cursor; }
    // The alarm strip container registers itself here.
    void SetAlarmContainer(CGAlarmGroupManager* container) { m_alarms = container; }
    CGAlarmGroupManager* GetAlarmContainer() const { return m_alarms; }
    void SetAlarmStripHeight(int height);

protected:
    CGGraph* Graph() const;
    CGXAxis* TimeAxis() const;
    // The grids and the lines of marks and trips over a rectangle in root.
    void DrawGrids(CDC* dc, const CRect& area);
    // Waveform indexes in drawing order: last child first, highlighted last.
    template <typename Visit> void ForEachWaveformInOrder(Visit visit);

    CGPrimitive* m_cursorGadget = nullptr;
    CGScreenCursor* m_cursor = nullptr;
    CGAlarmGroupManager* m_alarms = nullptr;
    COLORREF m_gridColour;
    COLORREF m_screenColour;
    int m_sampleCount;
    int m_highlighted = 0;
    int m_alarmsShown = 1;
};
