/*
 * Draws the header column of a sheet that shows a time for each row, on screen and on paper. A
 * row's offset is its number times m_interval seconds, and the absolute mode adds the start time
 * to it. Both drawing paths end in RowTimeText, which adds in whole milliseconds and hands seconds
 * and milliseconds to the formatter. The display format word picks both the time mode and the
 * caption. The derived mark column draws the same cell first and then lays coloured flags from a
 * mark source over it.
 */
#include "gadget/GSDateLine.h"

#include "GSCellHelpers.h"

#include "gadget/GHelpers.h"
#include "gadget/GMarkSource.h"
#include "gadget/GRoot.h"
#include "gadget/GTimeFormat.h"

#include "platform/Flavour.h"

#include <cmath>
#include <vector>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSDateLine, CGSLine);
GADGET_IMPLEMENT_CLASS(CGSMarkDateLine, CGSDateLine);

namespace {
constexpr COLORREF kFlagOutline = 0x02000000;
// More flags than this cannot be told apart in a row header.
constexpr int kMostFlags = 64;

// Rounds towards minus infinity, where C++ division rounds towards zero. For -100 / 1000 the plain
// quotient is 0 with remainder -100, so the result is -1.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Whole milliseconds of a time in seconds, rounded to the nearest, so that
// 0.1-second steps never show as .099.
long long ToMilliseconds(double seconds) {
    double ms = std::round(seconds * 1000.0);
    // The negated test also catches NaN, for which both comparisons are false. The bounds lie just
    // inside the 64-bit range, so the cast below cannot overflow.
    if (!(ms > -9.2e18 && ms < 9.2e18)) return 0;
    return static_cast<long long>(ms);
}

// The floor keeps ms within 0 to 999 for negative totals too: -100 gives -1 second and 900 ms.
void SplitMilliseconds(long long total, long long& seconds, int& ms) {
    seconds = FloorDiv(total, 1000);
    ms = static_cast<int>(total - seconds * 1000);
}
} // namespace

// ---- CGSDateLine ----------------------------------------------------------------------------

CGSDateLine::CGSDateLine(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                         UINT absoluteCaptionId, UINT relativeCaptionId, UINT numberCaptionId)
    : CGSLine(parent, id, state, perRowStates, width, 1, kq::IsJapaneseBuild() ? 12 : 14, nullptr,
              GA_RIGHT, 0, nullptr),
      m_startSeconds(std::time(nullptr)), m_displayFormat(GDF_DEFAULT),
      m_absoluteCaptionId(absoluteCaptionId), m_relativeCaptionId(relativeCaptionId),
      m_numberCaptionId(numberCaptionId) {
    // Sets the caption, since the base class was given a null title. It reads the caption ids, so
    // they must be initialised first.
    SetDisplayFormat(GDF_DEFAULT);
}

// The fraction counts eighths of a second, because RowTimeText multiplies it by 125 ms: 3 means
// 375 ms.
void CGSDateLine::SetStartTime(time_t seconds, int fraction) {
    m_startSeconds = seconds;
    m_startFraction = fraction;
}

// A mode that is neither absolute nor relative gives no time caption. The number caption is
// appended with no separator, so a gap between the two has to come from the string resources.
void CGSDateLine::SetDisplayFormat(int word) {
    m_displayFormat = word;
    CString caption;
    int mode = word & GDF_TIME_MODE;
    if (mode == GDF_ABSOLUTE)
        caption.LoadString(m_absoluteCaptionId);
    else if (mode == GDF_RELATIVE)
        caption.LoadString(m_relativeCaptionId);
    if (word & GDF_DATA_NUMBER) {
        CString number;
        number.LoadString(m_numberCaptionId);
        caption += number;
    }
    SetText(caption);
}

void CGSDateLine::SetIntervalText(int intervalMs, int count) {
    FormatInterval(intervalMs, count, m_intervalText);
}

void CGSDateLine::FormatRowTime(CString& text, int word, double time, long long dataNumber) {
    long long seconds = 0;
    int ms = 0;
    SplitMilliseconds(ToMilliseconds(time), seconds, ms);
    FormatDisplayTime(text, word, seconds, ms, dataNumber);
}

// Outside absolute mode the milliseconds argument is ignored. In absolute mode it replaces the
// fraction of time: 12.9 with 250 gives 12 seconds and 250 ms.
void CGSDateLine::FormatRowTimeEx(CString& text, int word, double time, int milliseconds,
                                  long long dataNumber) {
    if ((word & GDF_TIME_MODE) != GDF_ABSOLUTE) return FormatRowTime(text, word, time, dataNumber);
    double whole = std::trunc(time);
    long long seconds = (whole > -9.2e18 && whole < 9.2e18) ? static_cast<long long>(whole) : 0;
    FormatDisplayTime(text, word, seconds, milliseconds, dataNumber);
}

// Start and offset are added as whole milliseconds (64-bit) before the
// text is made; adding them as seconds in a double and truncating would
// show a 10:20:30.100 row of a 2004 start as .099.
void CGSDateLine::RowTimeText(CString& text, int word, time_t startSeconds, int startFraction,
                              double offset, int row) {
    long long offsetMs = ToMilliseconds(offset);
    long long seconds = 0;
    int ms = 0;
    int mode = word & GDF_TIME_MODE;
    // A start of 1000 s with fraction 4 and an offset of 0.75 s gives 1000000 + 500 + 750 =
    // 1001250 ms, which splits into 1001 s and 250 ms.
    if (mode == GDF_ABSOLUTE)
        SplitMilliseconds(static_cast<long long>(startSeconds) * 1000 + startFraction * 125LL +
                              offsetMs,
                          seconds, ms);
    else
        SplitMilliseconds(offsetMs, seconds, ms);
    FormatDisplayTime(text, word, seconds, ms, row);
}

void CGSDateLine::DrawRowCell(CDC* dc, const CRect& cell, int selected, int word,
                              time_t startSeconds, int startFraction, double offset, int row) {
    const GSheetColours& c = GetSheetColours();
    // Selection swaps the light and dark edge colours, which makes the frame look pushed in.
    DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, 1,
                      selected ? c.pressedHeaderFace : c.headerFace,
                      selected ? c.headerDark : c.headerLight,
                      selected ? c.headerLight : c.headerDark);
    CString text;
    RowTimeText(text, word, startSeconds, startFraction, offset, row);
    DrawTextInsetInRect(dc, cell, 5, GA_RIGHT, selected ? c.pressedHeaderText : c.headerText,
                        Handle(m_font), text);
}

void CGSDateLine::PrintRowCell(CDC* dc, const CRect& cell, int word, time_t startSeconds,
                               int startFraction, double offset, int row) {
    DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 4 | 8, kPrintInk);
    CString text;
    RowTimeText(text, word, startSeconds, startFraction, offset, row);
    DrawTextInsetInRect(dc, cell, 5 * GetPrintScale(), GA_RIGHT, kPrintInk, Handle(m_printFont),
                        text);
}

void CGSDateLine::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRow(dc, row);
}

void CGSDateLine::DrawRow(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    DrawRowCell(dc, cell, IsRowSelected(row) ? 1 : 0, m_displayFormat, m_startSeconds,
                m_startFraction, row * m_interval, row);
}

void CGSDateLine::DrawPrint(CDC* dc, CPrintInfo* info) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    for (int row = first; row <= last; ++row) {
        CRect cell;
        GetPrintRowRect(row, cell);
        PrintRowCell(dc, cell, m_displayFormat, m_startSeconds, m_startFraction, row * m_interval,
                     row);
    }
}

// ---- CGSMarkDateLine ------------------------------------------------------------------------

void CGSMarkDateLine::DrawRowCell(CDC* dc, const CRect& cell, int selected, int word,
                                  time_t startSeconds, int startFraction, double offset, int row) {
    CGSDateLine::DrawRowCell(dc, cell, selected, word, startSeconds, startFraction, offset, row);
    DrawMarks(dc, cell, 1, row);
}

void CGSMarkDateLine::PrintRowCell(CDC* dc, const CRect& cell, int word, time_t startSeconds,
                                   int startFraction, double offset, int row) {
    CGSDateLine::PrintRowCell(dc, cell, word, startSeconds, startFraction, offset, row);
    DrawMarks(dc, cell, GetPrintScale(), row);
}

void CGSMarkDateLine::DrawMarks(CDC* dc, const CRect& cell, int scale, int row) {
    if (!m_markSource) return;
    auto* pane = dynamic_cast<CGSheetPane*>(GetSheet());
    if (!pane) return;
    int group = 0;
    CGRoot* root = GetRoot();
    CGCore* first = root ? root->GetFirstChild() : nullptr;
    // The group number comes from the root's first child if that is a primitive whose GetIntValue
    // returns 0; otherwise the group stays 0.
    if (first && first->IsKindOf(GRECORD(CGPrimitive))) {
        int value = 0;
        if (static_cast<CGPrimitive*>(first)->GetIntValue(value) == 0) group = value;
    }
    int paneIndex = pane->GetPaneIndex();
    int interval = static_cast<int>(ToMilliseconds(m_interval));
    int n = m_markSource->CountMarksAt(group, row, interval, paneIndex);
    if (n <= 0) return;
    // The cap limits both the buffer and the count passed to GetMarksAt, which must not write more
    // than n colours.
    if (n > kMostFlags) n = kMostFlags;
    std::vector<int> colours(static_cast<size_t>(n), 0);
    int written = m_markSource->GetMarksAt(group, row, n, colours.data(), interval, paneIndex);
    // Keeps the loop inside the vector if the source reports more than it was asked for. A zero or
    // negative result draws nothing.
    if (written > n) written = n;
    double H = static_cast<double>(scale) * m_fontHeight;
    int h = static_cast<int>(0.75 * cell.Height());
    int w = static_cast<int>(0.75 * H);
    int y = static_cast<int>(cell.top + 0.125 * cell.Height());
    int s = scale;
    // Runs from last to first so that a flag with a lower index lies on top, as flags are 0.75 H
    // wide but only 0.25 H apart. With H = 16 and a cell starting at 0, the first three begin at x
    // = 3, 7 and 11.
    for (int j = written - 1; j >= 0; --j) {
        int x = static_cast<int>(cell.left + (0.25 * j + 0.2) * H);
        // The outline is a pole 2 * s wide and h tall, with a triangle on its right side whose tip
        // reaches x + w - s.
        const POINT flag[7] = {{x, y},
                               {x + 2 * s, y},
                               {x + 2 * s, y + s},
                               {x + w - s, y + s + h / 4},
                               {x + 2 * s, y + s + h / 2},
                               {x + 2 * s, y + h},
                               {x, y + h}};
        DrawFilledPolygon(dc, 7, flag, static_cast<COLORREF>(colours[static_cast<size_t>(j)]),
                          kFlagOutline);
    }
}
