/*
 * Draws a time axis with its grid and converts between sample indexes, pixels and seconds, on
 * screen and on paper. A positive zoom z packs z samples into one pixel; a negative one spreads
 * each sample over -z pixels. The sample interval turns indexes into seconds, and absolute mode
 * adds an offset from a base time. Screen and print share one pair of range values, so each
 * drawing entry point first calls UpdateRange or UpdatePrintRange. The tick step chosen from zoom
 * or print span then decides the label format and the unit shown.
 */
#include "GTrendAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

GADGET_IMPLEMENT_CLASS(CGTrendAxis, CGXAxis);

// Must stay in ascending order, because ChooseTickFromTable scans from the end and takes the first
// entry that fits.
const double kTimeTickTable[16] = {0.1, 0.2, 0.5, 1,   5,    10,   15,    30,
                                   60,  300, 600, 900, 1800, 3600, 43200, 86400};

namespace {
const char* const kUnitHms = "[h:m:s]";
const char* const kUnitMdHm = "[M/D h:m]";
const char* const kUnitYmd = "[Y/M/D]";
const char* const kUnitRelative = "[DAY h:m:s]";

// Label loops stop at this many ticks (a range from a bad setting).
constexpr double kMaxTicks = 10000;

struct tm LocalTime(time_t t) {
    // Zeroed first, so the fields are defined even if the conversion fails.
    struct tm out {};
    localtime_r(&t, &out);
    return out;
}

// Whole seconds of an axis value after a base time, truncated toward zero.
time_t TimeAt(time_t base, double value) {
    // Limited to some thirty million years either way, far beyond any
    // calendar the labels can show.
    constexpr double kLimit = 1e15;
    // The negated comparison also catches a NaN, which becomes 0. Converting a double outside the
    // range of time_t would be undefined behaviour.
    if (!(std::fabs(value) < kLimit)) value = std::isnan(value) ? 0 : std::copysign(kLimit, value);
    return base + static_cast<time_t>(std::trunc(value));
}

void FormatDate(time_t t, CString& text) {
    struct tm lt = LocalTime(t);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d", &lt);
    text = buffer;
}

// These limits match the branches in FormatTickLabel for absolute time, so the unit describes the
// labels. Change both together.
const char* UnitFor(double tick) {
    if (tick >= 86400) return kUnitYmd;
    if (tick >= 3600) return kUnitMdHm;
    return kUnitHms;
}

// Half the int range leaves callers room to add an origin or a width without overflow.
long long ClampToInt(long long x) {
    return std::clamp<long long>(x, INT_MIN / 2, INT_MAX / 2);
}
} // namespace

double ChooseTickFromTable(double c) {
    // A span that is no number (a sample interval from a damaged setting)
    // takes the largest table value.
    if (!std::isfinite(c)) c = 86400;
    if (!(c >= 0.1)) c = 0.1;
    double t = kTimeTickTable[0];
    for (int i = 15; i >= 0; --i)
        if (kTimeTickTable[i] <= c) {
            t = kTimeTickTable[i];
            break;
        }
    // The step is a whole multiple of the table entry: 240 finds 60 and stays 240, 50 finds 30 and
    // becomes 30, and 200000 finds 86400 and becomes 172800.
    return std::floor(c / t) * t;
}

CGTrendAxis::CGTrendAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         COLORREF colour, int absoluteCaptionId, int relativeCaptionId)
    : CGXAxis(parent, id, state, x, y, width, height, colour), m_baseTime(time(nullptr)),
      m_absoluteCaptionId(absoluteCaptionId), m_relativeCaptionId(relativeCaptionId) {
    UpdateCaption();
    ChooseTimeTickInterval();
}

long long CGTrendAxis::IndexToContentX(long long index) {
    long long z = Zoom();
    // At zoom 4, index 10 lies at pixel 2; at zoom -3 it lies at pixel 30.
    return z <= 0 ? -z * index : index / z;
}

int CGTrendAxis::IndexToX(long long index, int& status) {
    status = 0;
    return static_cast<int>(ClampToInt(m_rect.left + IndexToContentX(index) - HostScrollX()));
}

long long CGTrendAxis::XToIndex(int contentX) {
    long long z = Zoom();
    if (contentX < 0) return 0;
    if (z > 0) return contentX * z;
    // Adding half a sample's width rounds to the nearest sample. At zoom -4, pixel 9 gives 11 / 4
    // = 2 and pixel 10 gives 12 / 4 = 3.
    return (contentX + (-z) / 2) / (-z);
}

void CGTrendAxis::GetVisibleIndexRange(long long& first, long long& last) {
    long long z = Zoom();
    long long sx = HostScrollX();
    long long w = GetWidth();
    if (z > 0) {
        first = z * sx;
        last = first + z * w;
    } else {
        first = sx / (-z);
        // The extra 1 covers a sample partly in view at the right edge. At zoom -4, scroll 10 and
        // width 100, the range is 2 to 28.
        last = 1 + (w + sx) / (-z);
    }
}

void CGTrendAxis::GetStripIndexRange(int x1, int x2, long long& first, long long& last) {
    long long z = Zoom();
    // The range is widened so that whatever joins the strip to its neighbours is covered. At zoom
    // 4, pixels 10 to 20 hold samples 40 to 83, and the result is 32 to 91, two pixels more on
    // each side.
    long long a = x1 > 0 ? x1 - 1 : 0;
    if (z > 0) {
        first = a * z;
        first = first >= z ? first - z : 0;
        last = z * (static_cast<long long>(x2) + 3) - 1;
    } else {
        first = a / (-z);
        last = (static_cast<long long>(x2) + 1) / (-z) + 1;
    }
}

void CGTrendAxis::UpdateRange() {
    long long z = Zoom();
    double sx = HostScrollX();
    double w = GetWidth();
    double T = m_sampleInterval;
    if (z <= 0) {
        m_leftValue = (sx / static_cast<double>(-z)) * T;
        m_rightValue = m_leftValue + (w - 1) * T / static_cast<double>(-z);
    } else {
        // A pixel holding several samples is given the time of their middle. At zoom 4, scroll 10
        // and interval 0.5 the left value is 0.5 * (40 + 1.5) = 20.75.
        m_leftValue = T * (sx * z + (z - 1) * 0.5);
        m_rightValue = m_leftValue + (w - 1) * z * T;
    }
    // Absolute values count seconds from m_baseTime; relative ones count from sample 0.
    if (!m_relative) {
        m_leftValue += m_timeOffset;
        m_rightValue += m_timeOffset;
    }
}

void CGTrendAxis::SetZoom(int zoom) {
    m_zoom = zoom;
    ChooseTimeTickInterval();
}

void CGTrendAxis::ChooseTimeTickInterval() {
    long long z = Zoom();
    // Both cases come to ten times the seconds in 120 pixels; the floor and the factor 0.1 then
    // cut that to tenths. At zoom 4 and interval 0.5 the step is 240 seconds, which is 120 pixels.
    double x = z >= 1 ? 1200 * m_sampleInterval * z
                      : 120 * m_sampleInterval / static_cast<double>(-z) * 10;
    double c = std::floor(x) * 0.1;
    if (c < 0.1) c = 0.1;
    m_tickInterval = ChooseTickFromTable(c);
    UpdateUnitCaption();
}

void CGTrendAxis::UpdateUnitCaption() {
    m_unit = m_relative ? kUnitRelative : UnitFor(m_tickInterval);
}

void CGTrendAxis::UpdatePrintUnitCaption() {
    m_printUnit = m_relative ? kUnitRelative : UnitFor(m_printTickInterval);
}

void CGTrendAxis::UpdateCaption() {
    m_caption.LoadString(m_relative == 1 ? m_relativeCaptionId : m_absoluteCaptionId);
}

void CGTrendAxis::SetSampleInterval(double seconds) {
    m_sampleInterval = seconds;
    ChooseTimeTickInterval();
}

void CGTrendAxis::SetStartTime(time_t time, double extraSeconds) {
    struct tm lt = LocalTime(time);
    long s = lt.tm_hour * 3600L + lt.tm_min * 60L + lt.tm_sec;
    // The base moves back by the local clock reading, normally to midnight, so that multiples of
    // the tick fall on round clock times. A start at 10:15:30 with 0.25 extra gives an offset of
    // 36930.25.
    m_baseTime = time - s;
    m_timeOffset = s + extraSeconds;
}

// The tick step depends only on the scale, so just the texts are refreshed.
void CGTrendAxis::SetRelative(int flag) {
    m_relative = flag;
    UpdateCaption();
    UpdateUnitCaption();
}

void CGTrendAxis::GetPrintIndexRange(long long& first, long long& last) {
    long long a = -1, b = -1;
    if (m_host) m_host->GetCursorIndexes(a, b);
    // An index of -1 means the cursor is not set. Cursors may stand in either order, so 500 and
    // 120 print samples 120 to 500.
    if (GetRootPrintOption() && a != -1 && b != -1) {
        first = std::min(a, b);
        last = std::max(a, b);
        return;
    }
    first = 0;
    // With no host or no samples the range is 0 to -1, which is empty for a loop over inclusive
    // bounds.
    last = (m_host ? m_host->GetCursorSampleCount() : 0) - 1;
}

void CGTrendAxis::UpdatePrintRange() {
    GetPrintIndexRange(m_printFirst, m_printLast);
    // A single sample would give a span of zero. Sample 7 becomes 6 to 8 and prints in the middle.
    if (m_printFirst == m_printLast) {
        --m_printFirst;
        ++m_printLast;
    }
    m_leftValue = m_printFirst * m_sampleInterval;
    m_rightValue = m_printLast * m_sampleInterval;
    if (!m_relative) {
        m_leftValue += m_timeOffset;
        m_rightValue += m_timeOffset;
    }
    ChoosePrintTickInterval();
}

void CGTrendAxis::ChoosePrintTickInterval() {
    // A fifth of the span: 600 seconds gives 120, hence five intervals. Rounding down in the table
    // can give more.
    double c = (m_rightValue - m_leftValue) * 0.2;
    if (c < 0.1) c = 0.1;
    m_printTickInterval = ChooseTickFromTable(c);
    UpdatePrintUnitCaption();
}

int CGTrendAxis::IndexToPrintX(long long index, int& status) {
    status = 0;
    int left = m_printRect.left, width = GetPrintWidth();
    // Avoids a division by zero. The result otherwise depends on the range stored by the last
    // UpdatePrintRange, so that has to run first.
    if (m_printFirst == m_printLast) return left + width / 2;
    double x = left + static_cast<double>(width - 1) * static_cast<double>(index - m_printFirst) /
                          static_cast<double>(m_printLast - m_printFirst);
    return static_cast<int>(std::clamp(x, INT_MIN / 2.0, INT_MAX / 2.0));
}

void CGTrendAxis::FormatTickLabel(double v, double tick, CString& text) const {
    char buffer[128];
    if (m_relative) {
        // The parts are split from the magnitude and the sign is put in front. With tick 0.5,
        // -90061.5 becomes "-1 01:01:01.5", and the day is left out when it is 0.
        double a = std::fabs(v);
        double d = std::floor(a / 86400);
        double rest = a - d * 86400;
        double h = std::floor(rest / 3600);
        rest -= h * 3600;
        double m = std::floor(rest / 60);
        double s = rest - m * 60;
        // Tenths are cut off instead of rounded, so 59.97 shows 59.9 and not 60.0. The small
        // addend keeps a value just below a tenth through binary error from losing that tenth.
        if (tick < 0.9)
            s = std::floor(s * 10 + 1e-6) / 10;
        else
            s = std::floor(s);
        const char* sign = v < 0 ? "-" : "";
        const char* secFormat = tick >= 0.9 ? "%02.0lf" : "%04.1lf";
        char sec[32];
        std::snprintf(sec, sizeof sec, secFormat, s);
        if (d < 1)
            std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%s", sign, static_cast<int>(h),
                          static_cast<int>(m), sec);
        else
            std::snprintf(buffer, sizeof buffer, "%s%.0lf %02d:%02d:%s", sign, d,
                          static_cast<int>(h), static_cast<int>(m), sec);
        text = buffer;
        return;
    }
    time_t t = TimeAt(m_baseTime, v);
    struct tm lt = LocalTime(t);
    if (tick < 1) {
        // The calendar fields hold whole seconds only, so the fraction is taken from the axis
        // value.
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%04.1f", lt.tm_hour, lt.tm_min,
                      lt.tm_sec + (v - std::floor(v)));
    } else if (tick < 3600) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", lt.tm_hour, lt.tm_min, lt.tm_sec);
    } else if (tick < 86400) {
        std::snprintf(buffer, sizeof buffer, "%d/%02d %02d:%02d", lt.tm_mon + 1, lt.tm_mday,
                      lt.tm_hour, lt.tm_min);
    } else {
        FormatDate(t, text);
        return;
    }
    text = buffer;
}

void CGTrendAxis::FormatZoomText(CString& text) const {
    long long z = Zoom();
    // Zoom -4 shows "x 4", 1 shows "x 1" and 8 shows "x 1/8".
    if (z < 2)
        text.Format("x %lld", z < 0 ? -z : z);
    else
        text.Format("x 1/%lld", z);
}

bool CGTrendAxis::UsesDayLines(double tick) const {
    return !m_relative && tick >= 86400 && !kq::IsJapaneseBuild();
}

double CGTrendAxis::DayLineValue(double v) const {
    double day = std::floor(v / 86400);
    struct tm lt = LocalTime(m_baseTime + static_cast<time_t>(day * 86400));
    int h = lt.tm_hour;
    // Where daylight saving differs from the base day, a multiple of 86400 falls at 01:00 or 23:00
    // local time. The first moves back an hour and the second forward an hour, onto midnight.
    return h >= 12 ? v + (24 - h) * 3600.0 : v - h * 3600.0;
}

namespace {
// The common frame of the tick loops: calls visit(v, x) for every tick
// value whose pixel lies in the rectangle.
template <typename Visit>
void ForEachTick(int left, int width, double leftValue, double rightValue, double tick,
                 Visit visit) {
    double span = rightValue - leftValue;
    if (!(tick > 0) || !std::isfinite(tick) || !(span > 0) || !std::isfinite(span) ||
        span / tick > kMaxTicks)
        return;
    // One tick may lie before the range and others after it, so visitors test the pixel
    // themselves. From 130 to 430 with tick 60, the values run from 120 to 480.
    int count = static_cast<int>(std::ceil(span / tick)) + 1;
    double first = std::floor(leftValue / tick) * tick;
    for (int k = 0; k <= count; ++k) {
        // Multiplying from the first tick keeps rounding errors from adding up along the axis.
        double v = first + k * tick;
        visit(v);
    }
}

int PixelOf(int left, int width, double leftValue, double rightValue, double v) {
    // The left value maps to the first pixel and the right value to the last, hence width - 1. The
    // span must not be zero, which ForEachTick ensures before it visits.
    double x = left + std::floor((v - leftValue) / (rightValue - leftValue) * (width - 1) + 0.5);
    return static_cast<int>(std::clamp(x, INT_MIN / 2.0, INT_MAX / 2.0));
}
} // namespace

void CGTrendAxis::DrawTickLabels(CDC* dc, int left, int width, int top, double leftValue,
                                 double rightValue, double tick, CGFont* font, COLORREF colour) {
    bool days = !m_relative && tick >= 86400;
    ForEachTick(left, width, leftValue, rightValue, tick, [&](double v) {
        CString text;
        if (days) {
            double at = UsesDayLines(tick) ? DayLineValue(v) : std::floor(v / 86400) * 86400;
            // Position and date both come from the shifted value, so a label stands at the day
            // line that DrawTickLines draws.
            v = UsesDayLines(tick) ? at : v;
            FormatDate(TimeAt(m_baseTime, at), text);
        } else {
            FormatTickLabel(v, tick, text);
        }
        int x = PixelOf(left, width, leftValue, rightValue, v);
        if (x < left || x > left + width - 1) return;
        TextOutAligned(dc, x, top, TA_CENTER | TA_TOP, colour, CGFont::GetFontHandle(font), text);
    });
}

void CGTrendAxis::DrawTickLines(CDC* dc, int left, int right, int top, int bottom, double leftValue,
                                double rightValue, double tick, int penStyle, COLORREF colour) {
    // Evenly spaced ticks go to the shared grid helper; only days moved onto local midnight need
    // their own loop.
    if (!UsesDayLines(tick)) {
        DrawVGridLinesInRect(dc, left, top, right, bottom, leftValue, rightValue, tick, penStyle,
                             colour);
        return;
    }
    CPen pen(penStyle, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    int width = right - left;
    ForEachTick(left, width, leftValue, rightValue, tick, [&](double v) {
        int x = PixelOf(left, width, leftValue, rightValue, DayLineValue(v));
        if (x < left || x > left + width - 1) return;
        dc->MoveTo(x, top);
        dc->LineTo(x, bottom);
    });
    // The pen must be out of the device context before its destructor deletes it.
    dc->SelectObject(old);
}

void CGTrendAxis::DrawBox(CDC* dc, int x, int top, const CString& text, bool rightAligned,
                          COLORREF colour) {
    CFont* old = m_font ? dc->SelectObject(CGFont::GetFontHandle(m_font)) : nullptr;
    CSize size = dc->GetTextExtent(text);
    if (old) dc->SelectObject(old);
    // Here x is the box's right edge, otherwise its left. Text 30 wide with x 200 gives a box from
    // 166 to 200, leaving two pixels on each side.
    CRect box = rightAligned ? CRect(x - size.cx - 4, top, x, top + size.cy + 2)
                             : CRect(x, top, x + size.cx + 4, top + size.cy + 2);
    dc->FillSolidRect(&box, GetBackgroundColour());
    CBrush frame(colour);
    dc->FrameRect(&box, &frame);
    if (rightAligned)
        TextOutAligned(dc, x - 2, top + 1, TA_RIGHT | TA_TOP, colour, CGFont::GetFontHandle(m_font),
                       text);
    else
        TextOutAligned(dc, x + 2, top + 1, TA_LEFT | TA_TOP, colour, CGFont::GetFontHandle(m_font),
                       text);
}

void CGTrendAxis::Draw(CDC* dc) {
    // Printing leaves its own values in the shared range, so the screen range is worked out
    // afresh.
    UpdateRange();
    CRect r;
    GetRectInRoot(r);
    CRect graph;
    HostGraphRect(graph);
    COLORREF c = m_colour;
    int f = m_fontHeight;
    DrawTickLabels(dc, r.left, r.Width(), r.bottom, m_leftValue, m_rightValue, m_tickInterval,
                   m_font, c);
    // Labels below a day's step do not show the full date, so the date at the left edge gets its
    // own box.
    if (!m_relative) {
        CString date;
        FormatDate(TimeAt(m_baseTime, m_leftValue), date);
        DrawBox(dc, graph.left + 1, r.bottom + f - 1, date, false, c);
    }
    DrawTickLines(dc, r.left, r.right, r.top, r.bottom, m_leftValue, m_rightValue, m_tickInterval,
                  PS_SOLID, c);
    {
        CPen pen(PS_SOLID, 1, c);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(r.left, r.top);
        dc->LineTo(r.right, r.top);
        dc->SelectObject(old);
    }
    CString zoom;
    FormatZoomText(zoom);
    DrawBox(dc, graph.right - 2, r.bottom + f - 1, zoom, true, c);
    CString caption = m_caption + " " + m_unit;
    TextOutAligned(dc, (r.left + r.right) / 2, r.bottom + f, TA_CENTER | TA_TOP, c,
                   CGFont::GetFontHandle(m_font), caption);
}

void CGTrendAxis::DrawGrid(CDC* dc, int top, int bottom, COLORREF colour) {
    if (GetHeight() <= 0) return;
    // The grid sets the range itself and so does not depend on Draw having run before it.
    UpdateRange();
    CRect r;
    GetRectInRoot(r);
    DrawTickLines(dc, r.left, r.right - 1, top, bottom, m_leftValue, m_rightValue, m_tickInterval,
                  PS_SOLID, colour);
}

void CGTrendAxis::PrintGrid(CDC* dc, int top, int bottom, COLORREF colour) {
    if (GetPrintHeight() <= 0) return;
    // Also chooses the print tick, so grid and axis agree whichever is printed first.
    UpdatePrintRange();
    CRect p;
    GetPrintRectInRoot(p);
    DrawTickLines(dc, p.left, p.right - 1, top, bottom, m_leftValue, m_rightValue,
                  m_printTickInterval, PS_DOT, colour);
}

void CGTrendAxis::DrawPrint(CDC* dc, CPrintInfo*) {
    UpdatePrintRange();
    CRect p;
    GetPrintRectInRoot(p);
    const COLORREF black = 0;
    DrawTickLabels(dc, p.left, p.Width(), p.bottom, m_leftValue, m_rightValue, m_printTickInterval,
                   m_printFont, black);
    DrawTickLines(dc, p.left, p.right, p.top, p.bottom, m_leftValue, m_rightValue,
                  m_printTickInterval, PS_SOLID, black);
    CPen pen(PS_SOLID, 1, black);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(p.left, p.top);
    dc->LineTo(p.right, p.top);
    dc->SelectObject(old);
    CString caption = m_caption + " " + (m_printUnit.IsEmpty() ? m_unit : m_printUnit);
    // A font's lfHeight can be negative in Windows, so its magnitude is used to place the caption
    // one line below the labels. Without a print font the offset is 0.
    int printFontHeight = m_printFont ? std::abs(m_printFont->GetDescription().lfHeight) : 0;
    TextOutAligned(dc, (p.left + p.right) / 2, p.bottom + printFontHeight, TA_CENTER | TA_TOP,
                   black, CGFont::GetFontHandle(m_printFont), caption);
}
