/*
 * Adds a logarithmic scale to the value axis and passes the work to CGYAxis whenever the scale is
 * linear. SetDoubleRange stores the logarithms of both ends, and the mapping, inverse mapping,
 * labels, ticks and grid work from those. Labels and ticks walk the same decade loop, so they land
 * on the same rows. Range ends without a finite logarithm are allowed in and are caught by the
 * code that uses them.
 */
#include "GComboYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

GADGET_IMPLEMENT_CLASS(CGComboYAxis, CGYAxis);

namespace {
// The smallest normal float: the lowest end a logarithmic range can have.
constexpr double kLogFloor = 1.1754943508222875e-38;
// Decade spans beyond this are not labelled (a range from a settings file).
constexpr double kMaxDecades = 1000;
} // namespace

CGComboYAxis::CGComboYAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           COLORREF colour)
    : CGYAxis(parent, id, state, x, y, width, height, colour) {}

void CGComboYAxis::SetScaleKind(int kind) {
    m_scaleKind = kind;
    // Passing the current range in again computes the logarithms that a switch to the log scale
    // needs.
    SetDoubleRange(m_low, m_high);
}

void CGComboYAxis::SetDoubleRange(double low, double high) {
    if (!IsLog()) {
        CGYAxis::SetDoubleRange(low, high);
        return;
    }
    if (low > high) std::swap(low, high);
    // A low end at or below zero has no logarithm, so a range of -5 to 1000 becomes about -37.9 to
    // 3 in decades. A high end at or below zero is not replaced and leaves m_logHigh not finite.
    if (low <= 0) low = kLogFloor;
    m_logLow = std::log10(low);
    m_logHigh = std::log10(high);
    CGYAxis::SetDoubleRange(low, high);
}

// The status is both input and output: an overflow mark is pinned, and a value that cannot be
// placed comes back as GAS_NONE with y at 0.
int CGComboYAxis::MapLog(double value, int& status, int top, int height, int bottom) const {
    int y = 0;
    if (value >= kAxisOverValue) {
        status = GAS_PLUS_OVER;
        PinOver(status, y);
        return Clip(y, top, bottom);
    }
    if (status == GAS_PLUS_OVER) {
        PinOver(status, y);
        return Clip(y, top, bottom);
    }
    // Written as a negation so that NaN is turned away together with zero and negative values.
    if (status != GAS_VALUE || !(value > 0)) {
        status = GAS_NONE;
        return 0;
    }
    double span = m_logLow - m_logHigh;
    // The ratio is 0 at the high end and 1 at the low end. For a range of 1 to 1000 over 301 rows,
    // the value 10 gives (1 - 3) / (0 - 3), about 0.667, and lands 200 rows below the top. A range
    // without extent puts everything at the top.
    double ratio = span != 0 ? (std::log10(value) - m_logHigh) / span : 0.0;
    double yy = top + std::floor(ratio * (height - 1) + 0.5);
    if (std::isnan(yy)) {
        status = GAS_NONE;
        return 0;
    }
    // Limited before the cast, because converting a double that int cannot hold is undefined. NaN
    // has to be gone by now, since clamp would let it through.
    y = static_cast<int>(std::clamp(yy, -32768.0, 32767.0));
    return Clip(y, top, bottom);
}

int CGComboYAxis::ValueToY(double value, int& status) {
    if (!IsLog()) return CGYAxis::ValueToY(value, status);
    return MapLog(value, status, m_rect.top, GetHeight(), m_rect.bottom);
}

int CGComboYAxis::ValueToPrintY(double value, int& status) {
    if (!IsLog()) return CGYAxis::ValueToPrintY(value, status);
    return MapLog(value, status, m_printRect.top, GetPrintHeight(), m_printRect.bottom);
}

void CGComboYAxis::ValueRangeToY(double minimum, double maximum, int& y1, int& y2, int& status) {
    if (!IsLog()) {
        CGYAxis::ValueRangeToY(minimum, maximum, y1, y2, status);
        return;
    }
    // Stands in for the position of zero or a negative value, which lies infinitely far down on a
    // log scale; with clipping off it is far below the axis.
    int bottomY = m_clip ? m_rect.bottom : 32767;
    int s = GAS_VALUE;
    status = GAS_VALUE;
    if (minimum > 0 && maximum > 0) {
        y1 = ValueToY(minimum, s);
        int s2 = GAS_VALUE;
        y2 = ValueToY(maximum, s2);
        if (s == GAS_NONE || s2 == GAS_NONE) status = GAS_NONE;
    } else if (minimum <= 0 && maximum > 0) {
        y1 = bottomY;
        y2 = ValueToY(maximum, s);
        if (s == GAS_NONE) status = GAS_NONE;
    } else if (maximum <= 0 && minimum > 0) {
        y1 = ValueToY(minimum, s);
        y2 = bottomY;
        if (s == GAS_NONE) status = GAS_NONE;
    } else {
        // With neither end positive there is nothing to draw, and y1 and y2 are left as the caller
        // set them.
        status = GAS_NONE;
    }
}

int CGComboYAxis::YToValue(int y, double& value) {
    if (!IsLog()) return CGYAxis::YToValue(y, value);
    int h = GetHeight();
    if (h <= 1) {
        value = std::pow(10.0, m_logHigh);
        return 0;
    }
    // The inverse of MapLog: in a range of 1 to 1000 over 301 rows, row 200 gives -3 / 300 * 200 +
    // 3 = 1, hence the value 10. Heights of one or less are handled above, as they would divide by
    // zero.
    value = std::pow(10.0, (m_logLow - m_logHigh) / (h - 1) * (y - m_rect.top) + m_logHigh);
    return 0;
}

void CGComboYAxis::UpdateLabelFormat() {
    if (!IsLog()) {
        CGYAxis::UpdateLabelFormat();
        return;
    }
    if (m_exponent) {
        m_labelFormat = "%5.0le";
        int widest = 0;
        if (std::isfinite(m_logLow) && std::isfinite(m_logHigh) &&
            m_logHigh - m_logLow < kMaxDecades) {
            for (int i = static_cast<int>(std::floor(m_logLow));
                 i <= static_cast<int>(std::ceil(m_logHigh)); ++i)
                for (int m : {1, 2, 5}) {
                    double v = std::pow(10.0, i) * m;
                    int status = GAS_VALUE;
                    int y = MapLog(v, status, 0, GetHeight(), GetHeight());
                    if (status != GAS_VALUE || y < 0 || y > GetHeight()) continue;
                    CString text;
                    FormatLabel(v, text);
                    widest = std::max(widest, text.GetLength());
                }
        }
        // If no label falls within the axis, the previous width stays.
        if (widest > 0) m_labelWidth = widest;
        return;
    }
    if (!std::isfinite(m_logLow) || !std::isfinite(m_logHigh)) return;
    // Counts characters instead of formatting. For 0.001 to 1000 the low end needs 3 + 2 = 5, as
    // in "0.001", and the high end 3 + 1 = 4, so the width is 5.
    int a = static_cast<int>(std::fabs(std::floor(m_logLow))) + (m_logLow < 0 ? 2 : 0);
    int b = static_cast<int>(std::fabs(std::ceil(m_logHigh))) + (m_logHigh >= 0 ? 1 : 0);
    m_labelWidth = std::max(a, b);
}

template <typename Visit>
void CGComboYAxis::ForEachLogLabel(CDC* dc, int top, int height, CGFont* font, Visit visit) {
    if (!std::isfinite(m_logLow) || !std::isfinite(m_logHigh) || m_logHigh <= m_logLow ||
        m_logHigh - m_logLow >= kMaxDecades)
        return;
    int first = static_cast<int>(std::floor(m_logLow));
    int last = static_cast<int>(std::ceil(m_logHigh));
    int decades = std::max(1, last - first);
    // The multiples 2 and 5 appear only if a decade is more than three text lines high. Three
    // decades on 300 rows have 100 each: text 12 high needs 36 and fits, text 40 high needs 120
    // and only the powers of ten remain.
    bool roomy = 3 * AxisTextHeight(dc, font) < height / decades;
    for (int i = first; i <= last; ++i)
        for (int m : {1, 2, 5}) {
            if (m != 1 && !roomy) break;
            double v = std::pow(10.0, i) * m;
            int status = GAS_VALUE;
            int y = MapLog(v, status, top, height, top + height);
            // Multiples rise within a decade, so once one is above the top the rest are too; one
            // below the bottom may still be followed by a visible one.
            if (y < top) break;
            if (y > top + height - 1) continue;
            visit(i, v, y);
        }
}

void CGComboYAxis::DrawLogLabels(CDC* dc, int x, int top, int height, CGFont* font,
                                 COLORREF colour) {
    int textHeight = AxisTextHeight(dc, font);
    ForEachLogLabel(dc, top, height, font, [&](int decade, double v, int y) {
        CString text;
        if (m_exponent) {
            FormatLabel(v, text);
        } else {
            CString format;
            MakeFixedFormat(-decade, format);
            text.Format(format.GetString(), v);
        }
        // Bottom alignment plus half the text height centres the label on its row.
        TextOutAligned(dc, x, y + textHeight / 2, TA_BOTTOM | TA_RIGHT, colour,
                       CGFont::GetFontHandle(font), text);
    });
}

void CGComboYAxis::DrawLogTicks(CDC* dc, int left, int right, int top, int height, CGFont* font,
                                COLORREF colour) {
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    ForEachLogLabel(dc, top, height, font, [&](int, double, int y) {
        dc->MoveTo(left, y);
        dc->LineTo(right, y);
    });
    // The old pen goes back before the local one is destroyed, since GDI should not delete a pen
    // that is still selected.
    dc->SelectObject(old);
}

void CGComboYAxis::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!IsLog()) {
        CGYAxis::DrawPrint(dc, info);
        return;
    }
    CRect p;
    GetPrintRectInRoot(p);
    COLORREF colour = GetPrintForegroundColour();
    DrawLogLabels(dc, p.left, p.top, p.Height(), m_printFont, colour);
    DrawLogTicks(dc, p.left, p.right, p.top, p.Height(), m_printFont, colour);
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(p.right - 1, p.top);
    dc->LineTo(p.right - 1, p.bottom);
    dc->SelectObject(old);
    int textHeight = AxisTextHeight(dc, m_printFont);
    // Label width is estimated at half the text height per character: text 40 high with 5
    // characters at scale 4 puts the caption 8 + 100 = 108 units left of the axis.
    DrawCaption(dc, p.left - 2 * GetPrintScale() - textHeight * m_labelWidth / 2,
                (p.top + p.bottom) / 2, p.Height() + textHeight, m_captionPrintFont, colour);
}

void CGComboYAxis::DrawGrid(CDC* dc, int from, int to, COLORREF colour) {
    if (!IsLog()) {
        CGYAxis::DrawGrid(dc, from, to, colour);
        return;
    }
    if (GetHeight() <= 0) return;
    CRect r;
    GetRectInRoot(r);
    DrawLogHGridLines(dc, from, r.top, to, r.bottom - 1, m_logLow, m_logHigh, PS_SOLID, colour);
}

void CGComboYAxis::PrintGrid(CDC* dc, int from, int to, COLORREF colour) {
    if (!IsLog()) {
        CGYAxis::PrintGrid(dc, from, to, colour);
        return;
    }
    if (GetPrintHeight() <= 0) return;
    CRect r;
    GetPrintRectInRoot(r);
    // Dotted on paper, where the screen grid is solid.
    DrawLogHGridLines(dc, from, r.top, to, r.bottom - 1, m_logLow, m_logHigh, PS_DOT, colour);
}
