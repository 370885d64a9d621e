// The horizontal axis of a graph: the range of axis values across its
// width, the tick interval, and the index <-> pixel operations every other
// piece of the graph asks for. This base answers them with nothing; the
// trend axis implements them. The axis reaches the graph it stands in
// through CGTimeAxisHost (the graph's plot screen scroll position, its
// rectangle and cursors); without a host it stands alone at scroll 0. An
// axis made as the child of a host takes that host and announces itself.
#pragma once

#include "GAxis.h"

class CGXAxis;

class CGTimeAxisHost {
public:
    virtual ~CGTimeAxisHost() = default;
    // The plot screen's horizontal scroll position in content pixels.
    virtual int GetTimeScrollX() = 0;
    // The graph's rectangle in root coordinates.
    virtual void GetGraphRectInRoot(CRect& rect) = 0;
    // The root y one past the axis background: the top of the horizontal
    // scroll bar when it is shown, else the graph's bottom.
    virtual int GetAxisBackgroundBottom() = 0;
    // The plot screen's cursor A and B indexes (-1 when not placed).
    virtual void GetCursorIndexes(long long& a, long long& b) = 0;
    // The samples the cursors can reach.
    virtual long long GetCursorSampleCount() = 0;
    // A time axis made as the host's child announces itself.
    virtual void AdoptTimeAxis(CGXAxis* axis) {}
};

class CGXAxis : public CGAxis {
    GADGET_DECLARE_CLASS()

public:
    CGXAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
            COLORREF colour);

    virtual int IndexToX(long long index, int& status) {
        status = 3;
        return 0;
    }
    virtual int IndexToPrintX(long long index, int& status) {
        status = 3;
        return 0;
    }
    virtual void GetStripIndexRange(int x1, int x2, long long& first, long long& last) {
        first = last = -1;
    }
    virtual void GetVisibleIndexRange(long long& first, long long& last) { first = last = -1; }
    virtual long long XToIndex(int contentX) { return -1; }
    virtual void UpdateRange() {}
    virtual void GetPrintIndexRange(long long& first, long long& last) { first = last = -1; }

    void SetSize(int width, int height) override;
    void EraseBackground(CDC* dc) override;

    void SetHost(CGTimeAxisHost* host) { m_host = host; }
    double GetLeftValue() const { return m_leftValue; }
    double GetRightValue() const { return m_rightValue; }
    double GetTickInterval() const { return m_tickInterval; }

protected:
    int HostScrollX() { return m_host ? m_host->GetTimeScrollX() : 0; }
    void HostGraphRect(CRect& rect);

    CGTimeAxisHost* m_host = nullptr;
    double m_leftValue = 0.0;
    double m_rightValue = 240.0;
    double m_tickInterval = 30.0;
};
