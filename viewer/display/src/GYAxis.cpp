/*
 * Vertical value axis: turns a range of values into tick steps, labels, grid lines and pixel rows,
 * on screen and on paper, and can be dragged to a drop target. SetDoubleRange comes first, since
 * the steps it derives drive the labels, the grid and the label format. The format is rebuilt by
 * UpdateLabelFormat, so that has to run after the range for the labels to fit it. A drag passes
 * from button down through the moves to button up, with its state held in GDragState. Drag cursors
 * and the colour printing switch are shared by all axes.
 */
#include "GYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include "platform/Cursor.h"
#include "platform/Time.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

GADGET_IMPLEMENT_CLASS(CGYAxis, CGAxis);

namespace {
bool g_colourPrinting = false;
// Zero stands for no cursor resource, in which case ShowCursor falls back to the arrow.
UINT g_hoverCursor = 0;
UINT g_draggingCursor = 0;
UINT g_droppingCursor = 0;

// The glide back of a drag image dropped nowhere.
constexpr int kGlideSteps = 16;
constexpr DWORD kGlideStepMs = 15;

// Labels of a range with more lines than this are not drawn (a range and
// step from a settings file can ask for absurd counts).
constexpr double kMaxLabels = 10000;

// floor(log10(x)) of a positive finite x; a very small number otherwise, so
// that it never wins a maximum.
int FloorLog10(double x) {
    if (!(x > 0) || !std::isfinite(x)) return -10000;
    return static_cast<int>(std::floor(std::log10(x)));
}
} // namespace

CGYAxis::CGYAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 COLORREF colour)
    : CGAxis(parent, id, state, x, y, width, height, colour, 14, nullptr, nullptr) {
    m_captionFont = GetFontBySize(m_fontHeight, 0, -900);
}

bool CGYAxis::IsColourPrinting() {
    return g_colourPrinting;
}

void CGYAxis::SetColourPrinting(bool on) {
    g_colourPrinting = on;
}

double CGYAxis::GetStep(int index) const {
    return index == 0 ? m_major : index == 1 ? m_middle : m_minor;
}

// Picks round steps from the power of ten at or below a quarter of the span. For 0 to 100 that is
// 10, the ratio is 10, and the steps become 20, 10 and 5; for 0 to 200 the ratio is 20 and the
// major step 50.
void CGYAxis::SetDoubleRange(double low, double high) {
    m_low = low;
    m_high = high;
    double f = std::fabs(high - low);
    // An empty or non-finite span keeps the earlier steps although the new limits are stored;
    // HasDrawableRange then turns the range down.
    if (!(f > 0) || !std::isfinite(f)) return;
    double l = std::pow(10.0, std::floor(std::log10(f / 4)));
    if (!(l > 0) || !std::isfinite(l)) return;
    double r = f / l;
    if (r >= 15) {
        m_major = 5 * l, m_middle = 2.5 * l, m_minor = l;
    } else if (r >= 5) {
        m_major = 2 * l, m_middle = l, m_minor = 0.5 * l;
    } else {
        m_major = l, m_middle = 0.5 * l, m_minor = 0.2 * l;
    }
    // A range that runs downwards gets negative steps, so that counting from low still moves
    // towards high.
    if (low >= high) m_major = -m_major, m_middle = -m_middle, m_minor = -m_minor;
}

// Guards the loops and divisions by the major step: no zero span, no zero step and a bounded
// number of lines.
bool CGYAxis::HasDrawableRange() const {
    return std::isfinite(m_low) && std::isfinite(m_high) && m_low != m_high &&
           std::isfinite(m_major) && m_major != 0 &&
           std::fabs(m_high - m_low) / std::fabs(m_major) < kMaxLabels;
}

// High lands on the top row and low on the last one, top + height - 1. With 0 to 100 on 101 rows
// from row 0, the value 25 gives ratio 0.75 and row 75.
int CGYAxis::MapValue(double value, int top, int height) const {
    double span = m_low - m_high;
    double ratio = span != 0 ? (value - m_high) / span : 0.0;
    double y = top + std::floor(ratio * (height - 1) + 0.5);
    // The negated test also catches NaN, which goes to the far bottom. Results are held to 16-bit
    // coordinates, so the cast to int cannot overflow.
    if (!(y >= -32768)) return std::isnan(y) ? 32767 : -32768;
    if (y > 32767) return 32767;
    return static_cast<int>(y);
}

// Sends an over-range value far off the end it overshot: upwards for plus on a normal axis,
// downwards if low is at or above high. The status becomes GAS_VALUE so that the point counts as
// drawable.
bool CGYAxis::PinOver(int& status, int& y) const {
    if (status == GAS_PLUS_OVER) {
        y = m_low >= m_high ? 32767 : -32768;
    } else if (status == GAS_MINUS_OVER) {
        y = m_low >= m_high ? -32768 : 32767;
    } else {
        status = GAS_NONE;
        y = 0;
        return false;
    }
    status = GAS_VALUE;
    return true;
}

// With clipping on, points outside land just beyond the axis, at top - 1 or at bottom, which is
// itself one row below the last.
int CGYAxis::Clip(int y, int top, int bottom) const {
    if (!m_clip) return y;
    if (y < top) return top - 1;
    if (y > bottom) return bottom;
    return y;
}

// The status goes in and comes out. GAS_NONE with a value at or beyond kAxisOverValue becomes an
// over-range point; GAS_NONE with an ordinary value stays missing and returns 0, which is then no
// position.
int CGYAxis::MapWithStatus(double value, int& status, int top, int height, int bottom) const {
    if (status == GAS_NONE) {
        if (value >= kAxisOverValue)
            status = GAS_PLUS_OVER;
        else if (value <= -kAxisOverValue)
            status = GAS_MINUS_OVER;
    }
    int y;
    if (status == GAS_VALUE) {
        if (std::isnan(value)) {
            status = GAS_NONE;
            return 0;
        }
        y = MapValue(value, top, height);
    } else if (!PinOver(status, y)) {
        return 0;
    }
    return Clip(y, top, bottom);
}

int CGYAxis::ValueToY(double value, int& status) {
    return MapWithStatus(value, status, m_rect.top, GetHeight(), m_rect.bottom);
}

int CGYAxis::ValueToPrintY(double value, int& status) {
    return MapWithStatus(value, status, m_printRect.top, GetPrintHeight(), m_printRect.bottom);
}

void CGYAxis::ValueRangeToY(double minimum, double maximum, int& y1, int& y2, int& status) {
    int s1 = GAS_VALUE, s2 = GAS_VALUE;
    y1 = ValueToY(minimum, s1);
    y2 = ValueToY(maximum, s2);
    // One missing end makes the whole range missing, and y1 and y2 are then not to be used.
    status = (s1 == GAS_NONE || s2 == GAS_NONE) ? GAS_NONE : GAS_VALUE;
}

int CGYAxis::YToValue(int y, double& value) {
    int h = GetHeight();
    // An axis one pixel high has a single value: its top.
    if (h <= 1) {
        value = m_high;
        return 0;
    }
    // The inverse of MapValue with the same height - 1: on 0 to 100 over 101 rows, row 75 gives 25
    // again.
    value = (m_low - m_high) / (h - 1) * (y - m_rect.top) + m_high;
    return 0;
}

// Starts at the whole step at or before low and runs past high, so callers must drop what falls
// outside. For 5 to 95 with step 20 it yields 0, 20 and so on up to 120.
void CGYAxis::LinearLabelValues(std::vector<double>& values) const {
    values.clear();
    if (!HasDrawableRange()) return;
    double step = m_major;
    double count = std::ceil((m_high - m_low) / step) + 2;
    double first = std::floor(m_low / step) * step;
    // Multiplying by k instead of adding the step up keeps rounding errors from piling up.
    for (int k = 0; k < count; ++k)
        values.push_back(first + k * step);
}

// m_labelFormat must hold a single conversion for a double.
void CGYAxis::FormatLabel(double value, CString& text) const {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, m_labelFormat.GetString(), value);
    text = buffer;
    if (m_exponent) TidyNumberText(text);
}

void CGYAxis::UpdateLabelFormat() {
    char format[64];
    if (m_exponent) {
        int p, w;
        if (m_scaleKind == 1) {
            p = 0, w = 5;
        } else {
            int b = FloorLog10(std::fabs(m_high - m_low) / 4);
            int c = FloorLog10(std::fabs(m_low));
            int d = FloorLog10(std::fabs(m_high));
            // Enough digits to tell neighbouring labels apart: for 1000 to 1004 the quarter span
            // has exponent 0 and the limits 3, so p is 3 and the format %10.3le.
            p = std::abs(std::max(c, d) - b);
            if (b == -10000 || std::max(c, d) == -10000) p = 0;
            p = std::min(p, 30);
            w = p + 7;
        }
        std::snprintf(format, sizeof format, "%%%d.%dle", w, p);
        m_labelFormat = format;
        // The widest label actually shown.
        int widest = 0;
        std::vector<double> values;
        LinearLabelValues(values);
        for (double v : values) {
            // Measured at the current height, so only labels that fall on the axis count. If none
            // does, the former width is kept.
            int y = MapValue(v, 0, GetHeight());
            if (y < 0 || y > GetHeight()) continue;
            CString text;
            FormatLabel(v, text);
            widest = std::max(widest, text.GetLength());
        }
        if (widest > 0) m_labelWidth = widest;
        return;
    }
    double biggest = std::max(std::fabs(m_low), std::fabs(m_high));
    double lg = std::log10(biggest);
    // Here c counts the digits before the point and f those the major step needs after it. For
    // -0.5 to 2 the step is 0.5, so c = 1, f = 1, and with the point and a sign the width is 4, as
    // in -0.5.
    int c = (lg > 0 && std::isfinite(lg)) ? static_cast<int>(std::floor(lg)) + 1 : 1;
    double lm = std::log10(std::fabs(m_major));
    int f = (lm < 0 && std::isfinite(lm)) ? -static_cast<int>(std::floor(lm)) : 0;
    c = std::min(c, 400);
    f = std::min(f, 400);
    int w = c + (f > 0 ? f + 1 : 0) + ((m_low < 0 || m_high < 0) ? 1 : 0);
    std::snprintf(format, sizeof format, "%%%d.%dlf", w, f);
    m_labelFormat = format;
    m_labelWidth = w;
}

void CGYAxis::SetExponentFormat(int flag) {
    m_exponent = flag;
    UpdateLabelFormat();
}

// Gives way in stages when room is short: caption with unit, caption alone, then nothing.
void CGYAxis::BuildCaption(CDC* dc, int room, CGFont* font, CString& text) {
    text = m_caption;
    if (!m_unit.IsEmpty()) text += " " + m_unit;
    if (AxisTextWidth(dc, font, text) <= room) return;
    text = m_caption;
    if (AxisTextWidth(dc, font, text) <= room) return;
    text.Empty();
}

// Labels are centred on their ticks, so those at the ends stick out by half a text height; a font
// of 14 adds 8 rows on both sides.
void CGYAxis::GetBodyBounds(int left, int top, int right, int bottom, CRect& rect) {
    int grow = m_fontHeight / 2 + 1;
    rect.SetRect(left, top - grow, right, bottom + grow);
}

void CGYAxis::DrawLinearLabels(CDC* dc, int x, int top, int height, CGFont* font, COLORREF colour) {
    std::vector<double> values;
    LinearLabelValues(values);
    int textHeight = AxisTextHeight(dc, font);
    // The tick of the last label drawn: a label whose tick is closer than a
    // text height to it would overlap it, whichever way the labels run.
    int previous = INT_MIN / 2;
    for (double v : values) {
        int y = MapValue(v, top, height);
        if (y < top || y > top + height - 1) continue;
        // Starting from INT_MIN / 2 makes the first distance large enough to pass without
        // overflowing the subtraction.
        if (std::abs(y - previous) < textHeight) continue;
        CString text;
        FormatLabel(v, text);
        TextOutAligned(dc, x, y + textHeight / 2, TA_BOTTOM | TA_RIGHT, colour,
                       CGFont::GetFontHandle(font), text);
        previous = y;
    }
}

void CGYAxis::DrawCaption(CDC* dc, int x, int y, int room, CGFont* font, COLORREF colour) {
    CString text;
    BuildCaption(dc, room, font, text);
    if (text.IsEmpty()) return;
    TextOutAligned(dc, x, y, TA_BOTTOM | TA_CENTER, colour, CGFont::GetFontHandle(font), text);
}

void CGYAxis::ArrangePrintChildren(int scale) {
    CGAxis::ArrangePrintChildren(scale);
    m_captionPrintFont = GetFontBySize(scale * m_fontHeight, 0, 900);
}

COLORREF CGYAxis::GetPrintForegroundColour() {
    return g_colourPrinting ? m_colour : 0;
}

void CGYAxis::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect p;
    GetPrintRectInRoot(p);
    COLORREF colour = GetPrintForegroundColour();
    DrawLinearLabels(dc, p.left, p.top, p.Height(), m_printFont, colour);
    if (HasDrawableRange())
        DrawStepLines(dc, p.left, p.right, p.top, p.bottom - 1, m_major, PS_SOLID, colour);
    {
        CPen pen(PS_SOLID, 1, colour);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(p.right - 1, p.top);
        dc->LineTo(p.right - 1, p.bottom);
        // The pen has to leave the device context before the block ends and destroys it.
        dc->SelectObject(old);
    }
    int textHeight = AxisTextHeight(dc, m_printFont);
    // Estimates the label width as half a text height per character to keep the caption clear:
    // height 14, four characters and scale 1 put it 30 left of the axis.
    DrawCaption(dc, p.left - 2 * GetPrintScale() - textHeight * m_labelWidth / 2,
                (p.top + p.bottom) / 2, p.Height() + textHeight, m_captionPrintFont, colour);
}

void CGYAxis::DrawStepLines(CDC* dc, int left, int right, int top, int bottom, double step,
                            int penStyle, COLORREF colour) const {
    // The sign is dropped because the loop runs from the smaller limit up; MapToPixelInverted
    // takes care of the direction.
    step = std::fabs(step);
    if (!HasDrawableRange() || !(step > 0) || !std::isfinite(step)) return;
    double lo = std::min(m_low, m_high), hi = std::max(m_low, m_high);
    // Needs its own limit, since HasDrawableRange counts major steps and the minor ones can be
    // five times as many.
    if ((hi - lo) / step > kMaxLabels) return;
    CPen pen(penStyle, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    int count = static_cast<int>(std::ceil((hi - lo) / step)) + 2;
    double first = std::floor(lo / step) * step;
    for (int k = 0; k < count; ++k) {
        int y = top + MapToPixelInverted(bottom - top, m_low, m_high, first + k * step);
        if (y < top || y > bottom) continue;
        dc->MoveTo(left, y);
        dc->LineTo(right, y);
    }
    dc->SelectObject(old);
}

void CGYAxis::DrawGridStep(CDC* dc, int step, int from, int to, COLORREF colour) {
    if (GetHeight() <= 0 || step < 0 || step > 2 || !HasDrawableRange()) return;
    CRect r;
    GetRectInRoot(r);
    DrawStepLines(dc, from, to, r.top, r.bottom - 1, GetStep(step), PS_SOLID, colour);
}

void CGYAxis::DrawGrid(CDC* dc, int from, int to, COLORREF colour) {
    DrawGridStep(dc, m_gridStep, from, to, colour);
}

void CGYAxis::PrintGridStep(CDC* dc, int step, int from, int to, COLORREF colour) {
    if (GetPrintHeight() <= 0 || step < 0 || step > 2 || !HasDrawableRange()) return;
    CRect r;
    GetPrintRectInRoot(r);
    DrawStepLines(dc, from, to, r.top, r.bottom - 1, GetStep(step), PS_DOT, colour);
}

void CGYAxis::PrintGrid(CDC* dc, int from, int to, COLORREF colour) {
    PrintGridStep(dc, m_gridStep, from, to, colour);
}

// ---- Dragging ---------------------------------------------------------------------------

void CGYAxis::SetDragCursors(UINT hover, UINT dragging, UINT dropping) {
    g_hoverCursor = hover;
    g_draggingCursor = dragging;
    g_droppingCursor = dropping;
}

namespace {
void ShowCursor(CGPrimitive* gadget, UINT id) {
    if (id)
        gadget->SetCursorResource(id);
    else
        gadget->SetCursor(IDC_ARROW);
}
} // namespace

void CGYAxis::DrawDragImage(CDC* dc, BOOL) {
    if (!dc) return;
    const CRect& r = GetDragState().imageRect;
    // A copy in colour 0, one pixel down and right, goes under the coloured one as a shadow.
    DrawBody(dc, r.left + 1, r.top + 1, r.right + 1, r.bottom + 1, 0);
    DrawBody(dc, r.left, r.top, r.right, r.bottom, m_colour);
}

// Restores the window from the back buffer, which therefore must not contain the drag image.
void CGYAxis::EraseDragImage(CDC* dc) {
    CDC* back = GetBackDC();
    if (!dc || !back) return;
    const CRect& r = GetDragState().imageRect;
    CRect bounds;
    // One pixel more to the right and below takes in the shadow as well.
    GetBodyBounds(r.left, r.top, r.right + 1, r.bottom + 1, bounds);
    dc->BitBlt(bounds.left, bounds.top, bounds.Width(), bounds.Height(), back, bounds.left,
               bounds.top, SRCCOPY);
}

void CGYAxis::MoveDragImageTo(CDC* windowDC, int left, int top) {
    // Erasing uses the old rectangle, so it has to happen before the offset.
    EraseDragImage(windowDC);
    CRect& r = GetDragState().imageRect;
    r.OffsetRect(left - r.left, top - r.top);
    DrawDragImage(windowDC, FALSE);
}

void CGYAxis::OnLButtonDown(UINT, int x, int y) {
    GDragState& drag = GetDragState();
    ShowCursor(this, g_draggingCursor);
    CPoint origin;
    GetOriginInRoot(origin);
    // Mouse positions are relative to the axis; adding the origin gives root coordinates, in which
    // the image is moved.
    drag.lastPoint = CPoint(x + origin.x, y + origin.y);
    GetRectInRoot(drag.imageRect);
    drag.source = this;
    DrawDragImage(GetWindowDC(), FALSE);
}

void CGYAxis::OnMouseDrag(UINT, int x, int y) {
    GDragState& drag = GetDragState();
    // Ignores moves without a drag begun on this axis.
    if (drag.source != this) return;
    CGPrimitive* target = FindDropTargetAt(x, y);
    ShowCursor(this, target ? g_droppingCursor : g_draggingCursor);
    CPoint origin;
    GetOriginInRoot(origin);
    CPoint at(x + origin.x, y + origin.y);
    const CRect& r = drag.imageRect;
    MoveDragImageTo(GetWindowDC(), r.left + at.x - drag.lastPoint.x,
                    r.top + at.y - drag.lastPoint.y);
    drag.lastPoint = at;
}

void CGYAxis::OnLButtonUp(UINT, int x, int y) {
    GDragState& drag = GetDragState();
    if (drag.source != this) return;
    ShowCursor(this, g_hoverCursor);
    CDC* windowDC = GetWindowDC();
    if (CGPrimitive* target = FindDropTargetAt(x, y)) {
        EraseDragImage(windowDC);
        target->AcceptDrop(this);
        target->DropFinished();
    } else {
        CRect home;
        GetRectInRoot(home);
        // Dividing the remaining way by the remaining steps brings the image exactly home at n =
        // 1, despite integer division: 40 pixels start with steps of 2. The loop blocks its thread
        // for up to 16 times 15 ms.
        for (int n = kGlideSteps; n >= 1; --n) {
            const CRect& r = drag.imageRect;
            int dx = home.left - r.left, dy = home.top - r.top;
            if (dx == 0 && dy == 0) break;
            MoveDragImageTo(windowDC, r.left + dx / n, r.top + dy / n);
            ::Sleep(kGlideStepMs);
        }
        EraseDragImage(windowDC);
    }
    // Ends the drag; later moves and button releases no longer match this axis.
    drag.source = nullptr;
    SetCursor(IDC_ARROW);
}

void CGYAxis::OnMouseEnter(int x, int y) {
    // An axis that is merely visible gets neither the hover cursor nor the help text.
    if (HasState(GS_ACTIVE)) {
        ShowCursor(this, g_hoverCursor);
        ShowHelp();
    }
}

void CGYAxis::OnMouseLeave(int x, int y) {
    CGPrimitive::OnMouseLeave(x, y);
    SetCursor(IDC_ARROW);
}
