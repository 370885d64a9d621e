// Alarm strips along the bottom of a trend graph's plot: one thin strip per
// alarm level, filled in the channel's colour over every stretch of samples
// during which that level's alarm is on. One channel's strips form a group;
// the groups of all channels lie on top of each other in one container at
// the bottom of the plot screen, the selected channel's group drawn last.
// A group asks its channel once per pixel column (zoom step) for the alarm
// bits of the column's samples, which the channel answers from its range
// summaries; each strip then fills its runs from its level's bit of those
// columns, so a redraw costs time in proportion to the width, not to the
// samples or the levels.
#pragma once

#include "gadget/GGroup.h"

#include <cstdint>
#include <vector>

class CGChannel;
class CGGraph;
class CGGraphScreen;
class CGXAxis;

class CGAlarm : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGAlarm(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
            COLORREF colour, CGXAxis* timeAxis, CGChannel* channel, int alarmLevel);

    virtual void DrawRange(CDC* dc, long long first, long long last);
    // Non-zero when the level's alarm is on at a sample of first..last.
    virtual int AnyAlarmInRange(long long first, long long last);
    virtual int IsAlarmOn(long long index);
    virtual void PrintRange(CDC* dc, CPrintInfo* info, long long first, long long last);
    // Prints the strip a printer column at a time when the range has more
    // than two samples a column: a column is filled when any of its samples
    // has the alarm (the channel's range query); false when it has not.
    bool PrintColumns(CDC* dc, long long first, long long last, const CRect& strip,
                      const CRect& graph, CBrush& brush);

    void Draw(CDC* dc) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void SetForegroundColour(COLORREF colour) override { m_colour = colour; }
    COLORREF GetForegroundColour() override { return m_colour; }
    void GetVisibleRect(CRect& rect) override;
    void GetPrintVisibleRect(CRect& rect) override;
    COLORREF GetPrintForegroundColour() override;

    // The channel whose alarm flags are shown (none allowed).
    void SetChannel(CGChannel* channel) { m_channel = channel; }
    CGChannel* GetChannel() const { return m_channel; }
    CGXAxis* GetTimeAxis() const { return m_timeAxis; }
    int GetLevelMask() const { return m_levelMask; }

protected:
    CGGraphScreen* Screen() const;
    CGGraph* Graph() const;
    long long SampleCount();

    COLORREF m_colour;
    CGXAxis* m_timeAxis;
    CGChannel* m_channel;
    int m_levelMask;
};

class CGAlarmGroup : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGAlarmGroup(CGCore* parent, int id, DWORD state);

    // Every visible strip's range, the last child first.
    void DrawRange(CDC* dc, long long first, long long last);
    void DrawTree(CDC* dc) override;
    // Whether the zoom step from `from` may hold an alarm of any strip of
    // the group: false only when the group's one query over the step found
    // none, so the strips need not ask for it one by one.
    bool StepMayHaveAlarm(long long from, long long to) const;
    // The alarm bits of each step of first..last (steps of `step` samples
    // from first), ORed over the step's samples, while the group draws that
    // range in those steps; null otherwise.
    const uint8_t* StepBits(long long first, long long last, long long step) const;
    void SetStripHeight(int height);
    void SetChannel(CGChannel* channel);

    // Strips stacked from the top in child order, as wide as the plot's
    // content.
    void ArrangeChildren() override;
    // On paper the strips are a quarter higher than their scaled size.
    void ArrangePrintChildren(int scale) override;
    void SetForegroundColour(COLORREF colour) override;
    void GetVisibleRect(CRect& rect) override;
    void GetPrintVisibleRect(CRect& rect) override;

protected:
    // Asks the channel once per zoom step of first..last (once per sample
    // at zoom 1) for the alarm bits of the step; cleared after the drawing.
    void SummariseSteps(long long first, long long last);
    void ClearSteps();

    std::vector<uint8_t> m_stepBits;
    long long m_stepFirst = 0;
    long long m_stepSize = 0;
};

class CGAlarmGroupManager : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    // Registers itself as the alarm container of a plot-screen parent.
    CGAlarmGroupManager(CGCore* screen, int id, DWORD state);
    ~CGAlarmGroupManager() override;

    virtual void SetGroupChannel(int n, CGChannel* channel);
    virtual void SetGroupColour(int n, COLORREF colour);

    // Every visible group's range, the selected one last.
    void DrawRange(CDC* dc, long long first, long long last);
    void SetGroupState(int n, DWORD state);
    void SetStripHeight(int height);
    void SetSelectedGroup(int n) { m_selected = n; }
    int GetSelectedGroup() const { return m_selected; }
    CGAlarmGroup* GetGroup(int n) const;

    void DrawTree(CDC* dc) override;
    void PrintTree(CDC* dc, CPrintInfo* info) override;
    // As large as the largest visible group, at the bottom of the plot.
    void ArrangeChildren() override;
    void ArrangeTree() override;
    void ArrangePrintChildren(int scale) override;
    void ArrangePrintTree(int scale) override;

protected:
    // Visible groups from the last child to the first, the selected one
    // last.
    template <typename Visit> void ForEachGroupInOrder(Visit visit);
    // The same, leaving out every group that a group drawn after it covers
    // wholly with its filled background: the groups lie one over another,
    // so on the screen most of them would only be painted over.
    template <typename Visit> void ForEachGroupSeen(Visit visit);

    int m_selected = 0;
};
