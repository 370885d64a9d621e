// The cells of the Control window: header plates, number fields and time
// cells on white, a cell that shows either an absolute time or a span from
// the scan group's start, and the sheet's value columns, one of which can
// put a small box per alarm level in front of each value.
#pragma once

#include "gadget/GButtonLabel.h"
#include "gadget/GDigitalVolume.h"
#include "gadget/GIntDigital.h"
#include "gadget/GLabel.h"
#include "gadget/GSDigitals.h"
#include "gadget/GSpanLabel.h"

#include <vector>

namespace kqcontrol {
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kHeaderFill = 0x02E1E6E8;
constexpr COLORREF kEdgeGrey = 0x02CACACA;
constexpr COLORREF kGrey = 0x02C0C0C0;
constexpr COLORREF kAlarmRed = 0x020000FF;
constexpr COLORREF kAlarmGreen = 0x0200FF00;

// The children of a gadget in order (they form a ring).
inline std::vector<CGCore*> Children(const CGCore* parent) {
    std::vector<CGCore*> out;
    CGCore* first = parent ? parent->GetFirstChild() : nullptr;
    for (CGCore* c = first; c; c = c->GetNext() == first ? nullptr : c->GetNext())
        out.push_back(c);
    return out;
}
} // namespace kqcontrol

// A header cell: the text centred on the pale header fill.
class CGKQVWButtonLabel : public CGButtonLabel {
    GADGET_DECLARE_CLASS()

public:
    using CGButtonLabel::CGButtonLabel;
    void Draw(CDC* dc) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
};

// A data-number field with its arrows, on white; blank while GS_PASSWORD is
// set, grey while disabled.
class CGKQVWDigitalVolume : public CGDigitalVolume {
    GADGET_DECLARE_CLASS()

public:
    using CGDigitalVolume::CGDigitalVolume;
    void Draw(CDC* dc) override;
};

// An integer display field on white with black text; blank while
// GS_PASSWORD is set.
class CGKQVWIntDigital : public CGIntDigital {
    GADGET_DECLARE_CLASS()

public:
    CGKQVWIntDigital(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int value, int fontHeight);
    void Draw(CDC* dc) override;
};

// A time-span cell on white, right-aligned.
class CGKQVWSpanLabel : public CGSpanLabel {
    GADGET_DECLARE_CLASS()

public:
    using CGSpanLabel::CGSpanLabel;
    void Draw(CDC* dc) override;
};

// A date line over a time line, on white.
class CGKQVWTimeLabel : public CGTimeLabel {
    GADGET_DECLARE_CLASS()

public:
    using CGTimeLabel::CGTimeLabel;
    void Draw(CDC* dc) override;
};

// Holds a time label and a span label over its whole rectangle and shows
// one of them; draws and prints nothing itself.
class CGTimeLabelManager : public CGLabel {
    GADGET_DECLARE_CLASS()

public:
    CGTimeLabelManager(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    void Draw(CDC*) override {}
    void ArrangeChildren() override;
    // Both children get the text (an empty text blanks the cell).
    void SetText(const char* text) override;
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC*, CPrintInfo*) override {}

    void SetTimes(time_t time, int milliseconds, long long spanSeconds, int spanMilliseconds);
    // 0 shows the time, anything else the span.
    void SetRelative(int relative);
    CGTimeLabel* TimeChild();
    CGSpanLabel* SpanChild();
};

// A value column of the Control window's sheet (texts as CGSDigitals).
class CGKQVWSDigitals : public CGSDigitals {
    GADGET_DECLARE_CLASS()

public:
    using CGSDigitals::CGSDigitals;
};

// A value column with one alarm byte per row (bit i: alarm level i + 1 on)
// shown as boxes, red for on and green for off, in front of the value.
class CGKQVWSAlarmDigitals : public CGKQVWSDigitals {
    GADGET_DECLARE_CLASS()

public:
    CGKQVWSAlarmDigitals(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                         int frameWidth, int fontHeight, const char* title, int alarmBoxes);
    ~CGKQVWSAlarmDigitals() override;

    void Draw(CDC* dc) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void DrawRow(CDC* dc, int row) override;
    void SetRowCount(int n) override;
    // Rows outside 0 .. row count - 1 are ignored.
    virtual void SetRowAlarmBits(int row, int bits);

    int GetRowAlarmBits(int row) const;
    void SetAlarmBoxes(int on) { m_alarmBoxes = on; }
    int GetAlarmBoxes() const { return m_alarmBoxes; }
    void SetAlarmLevels(int levels) { m_alarmLevels = levels; }
    int GetAlarmLevels() const { return m_alarmLevels; }
    int GetRowStatus(int row) const;

private:
    void DrawAlarmCell(CDC* dc, int row);

    int m_alarmBoxes;
    int m_alarmLevels = 0;
    BYTE* m_alarmBits = nullptr;
    int m_alarmCapacity = 0;
};
