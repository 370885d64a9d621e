/*
 * Draws one waveform of a channel's samples against a time and a value axis, on the screen or on
 * paper. The time axis gives the index range, which is cut to the samples there are and passed to
 * a routine chosen by pen width and zoom. From zoom 10 on, the screen gets one vertical stroke per
 * pixel column, from minimum to maximum; below that, samples are joined by a polyline or a filled
 * band. Both collect their points in one shared buffer, so drawings must not overlap in time.
 * Paper uses printer columns when samples are dense, otherwise the polyline.
 */
#include "GGraphData.h"

#include "GChannel.h"
#include "GTrendAxis.h"
#include "GYAxis.h"

#include "gadget/GScrollManager.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGGraphData, CGPrimitive);

namespace {
// The point buffer every waveform shares; drawing is single-threaded and
// every drawing call leaves it empty.
constexpr int kPoints = 256;
constexpr int kPairs = kPoints / 2;
POINT g_points[kPoints];

// Limits of the coordinates of thin lines and of thick bands.
constexpr int kThinLow = -32767, kThinHigh = 32766;
constexpr int kThickLow = -8192, kThickHigh = 8191;

// Pins a far-off y to the limit instead of dropping the point, so the line still runs towards it:
// 40000 becomes 32766 for a thin line.
int Limit(int v, int low, int high) {
    return std::clamp(v, low, high);
}

// A one-pixel mark at a point.
void Mark(CDC* dc, const POINT& p) {
    dc->MoveTo(p.x, p.y);
    // LineTo leaves out its end, so going to y + 1 sets exactly the pixel at p.
    dc->LineTo(p.x, p.y + 1);
}

bool IsDrawnStatus(int status) {
    return status == GAS_VALUE || status == GAS_PLUS_OVER || status == GAS_MINUS_OVER;
}

// A pixel column of samples from index first on the screen: its x and the
// ys of its minimum and maximum, before the origin is added; false for a
// column that is not drawn.
bool ColumnPlace(CGTrendAxis* time, CGYAxis* values, long long first, double lo, double hi,
                 int status, int& x, int& y1, int& y2) {
    if (status != GAS_VALUE) return false;
    int xs;
    x = time->IndexToX(first, xs);
    if (xs != 0) return false;
    int ys;
    values->ValueRangeToY(lo, hi, y1, y2, ys);
    return ys == GAS_VALUE;
}

// The y of a sample on the screen (on the page when print), before the
// origin is added; false for a sample that is not drawn there.
bool SampleY(CGGraphData* data, CGYAxis* axis, long long index, bool print, int& y) {
    double v;
    int status;
    data->ReadSample(index, v, status);
    if (!IsDrawnStatus(status)) return false;
    // The status goes in as the sample's and comes back as the axis' result, so an over-range
    // sample is drawn if the axis turns it into GAS_VALUE.
    y = print ? axis->ValueToPrintY(v, status) : axis->ValueToY(v, status);
    return status == GAS_VALUE;
}

// A run of polyline points with the buffer rules: equal neighbours are
// dropped; a full buffer is drawn and continues from its last point; any
// other flush ends the run.
class PointRun {
public:
    template <typename DrawPoints> explicit PointRun(DrawPoints draw) : m_draw(draw) {}
    void Add(CDC* dc, POINT p, bool last) {
        if (m_count == 0 || g_points[m_count - 1].x != p.x || g_points[m_count - 1].y != p.y) {
            g_points[m_count++] = p;
            // A new point after a carried one means that something is undrawn again, so End must
            // flush.
            m_carried = false;
        }
        if (m_count >= kPoints || last) Flush(dc);
    }
    void Flush(CDC* dc) {
        if (m_count >= 2) {
            m_draw(dc, g_points, m_count);
            // Polyline and LineTo leave out the last pixel, so it is set by hand; a run of one
            // point is only that mark.
            Mark(dc, g_points[m_count - 1]);
        } else if (m_count == 1) {
            Mark(dc, g_points[0]);
        }
        if (m_count < kPoints) {
            m_count = 0;
        } else {
            // The next batch starts at the point the last one ended on, or a gap would show: 300
            // distinct points are drawn as 256, then the carried one with the other 44.
            g_points[0] = g_points[m_count - 1];
            m_count = 1;
            m_carried = true;
        }
    }
    // Ends the run; a point carried over from a full buffer is drawn already.
    void End(CDC* dc) {
        if (!m_carried) Flush(dc);
        m_count = 0;
        m_carried = false;
    }

private:
    void (*m_draw)(CDC*, const POINT*, int);
    int m_count = 0;
    bool m_carried = false;
};

void DrawPolyline(CDC* dc, const POINT* points, int count) {
    dc->Polyline(points, count);
}

void DrawMoveLine(CDC* dc, const POINT* points, int count) {
    dc->MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        dc->LineTo(points[i].x, points[i].y);
}
// Draws samples first to last on the screen (on the page when print) as
// thin line points of run; a sample that is not drawn ends the run.
void DrawSampleRun(CDC* dc, PointRun& run, CGGraphData* data, CGTrendAxis* time, CGYAxis* values,
                   long long first, long long last, bool print, const CPoint& o) {
    for (long long i = first; i <= last; ++i) {
        int xs;
        int x = (print ? time->IndexToPrintX(i, xs) : time->IndexToX(i, xs)) + o.x;
        int y;
        if (!SampleY(data, values, i, print, y)) {
            // A gap: ending the run here keeps the samples on both sides from being joined.
            run.End(dc);
            continue;
        }
        run.Add(dc, POINT{x, Limit(y + o.y, kThinLow, kThinHigh)}, i == last);
    }
    run.End(dc);
}

} // namespace

CGGraphData::CGGraphData(CGCore* screen, int id, DWORD state, int penWidth, CGTrendAxis* timeAxis,
                         CGYAxis* valueAxis, CGChannel* channel, COLORREF colour)
    : CGPrimitive(screen, id, state, 0, 0, 0, 0), m_colour(colour), m_timeAxis(timeAxis),
      m_valueAxis(valueAxis), m_channel(channel), m_penWidth(penWidth) {}

bool CGGraphData::IsShown() {
    return m_channel && m_channel->IsShownWithChannel();
}

long long CGGraphData::SampleCount() {
    return m_channel ? m_channel->GetSampleCount64() : 0;
}

void CGGraphData::ReadSample(long long index, double& value, int& status) {
    // Set first so that a waveform without a channel reads as GAS_NONE; SampleY passes
    // uninitialised variables and relies on this.
    value = 0;
    status = GAS_NONE;
    if (m_channel) m_channel->GetValue(index, &value, &status);
}

void CGGraphData::ReadMinMax(long long first, long long last, double& minimum, double& maximum,
                             int& status) {
    minimum = maximum = 0;
    status = GAS_NONE;
    if (m_channel) m_channel->GetMinMax(first, last, &minimum, &maximum, &status);
}

void CGGraphData::ReadMinMaxColumns(long long first, long long step, long long length, int count,
                                    double* minimum, double* maximum, int* status) {
    std::fill(minimum, minimum + count, 0.0);
    std::fill(maximum, maximum + count, 0.0);
    std::fill(status, status + count, GAS_NONE);
    if (m_channel)
        m_channel->GetMinMaxColumns(first, step, length, count, minimum, maximum, status);
}

// Calls draw(first sample, minimum, maximum, status) for every pixel column
// of z samples from first to last, each column reaching the next column's
// first sample; the columns are read a buffer at a time.
template <typename Visit>
void CGGraphData::ForEachColumn(long long first, long long last, long long z, Visit draw) {
    constexpr int kColumns = 256;
    double lo[kColumns], hi[kColumns];
    int status[kColumns];
    for (long long a = first; a <= last; a += kColumns * z) {
        // For 0 to 999 with z = 10 this is one batch of 100 columns, starting at 0, 10 and so on
        // up to 990. Each reads z + 1 = 11 samples, 0 to 10, then 10 to 20; the shared sample
        // joins neighbouring strokes.
        const int n = static_cast<int>(std::min<long long>(kColumns, (last - a) / z + 1));
        ReadMinMaxColumns(a, z, z + 1, n, lo, hi, status);
        for (int k = 0; k < n; ++k)
            draw(a + k * z, lo[k], hi[k], status[k]);
    }
}

CPoint CGGraphData::ScreenOrigin() {
    CPoint o(0, 0);
    if (CGPrimitive* screen = PrimitiveParent(this)) screen->GetOriginInRoot(o);
    return o;
}

CPoint CGGraphData::ScreenPrintOrigin() {
    CPoint o(0, 0);
    if (CGPrimitive* screen = PrimitiveParent(this)) screen->GetPrintOriginInRoot(o);
    return o;
}

void CGGraphData::GetVisibleRect(CRect& rect) {
    if (CGPrimitive* screen = PrimitiveParent(this))
        screen->GetVisibleRect(rect);
    else
        CGPrimitive::GetVisibleRect(rect);
}

void CGGraphData::GetPrintVisibleRect(CRect& rect) {
    if (CGPrimitive* screen = PrimitiveParent(this))
        screen->GetPrintVisibleRect(rect);
    else
        CGPrimitive::GetPrintVisibleRect(rect);
}

void CGGraphData::ArrangeChildren() {
    CGPrimitive* screen = PrimitiveParent(this);
    if (!screen) return;
    int width = screen->GetWidth();
    // In a scrolling parent the content width is used, so the waveform also covers what is
    // scrolled out of view.
    if (screen->IsKindOf(GRECORD(CGScroll))) width = static_cast<CGScroll*>(screen)->m_contentWidth;
    SetPositionAndSize(0, 0, width, screen->GetHeight());
}

COLORREF CGGraphData::GetPrintForegroundColour() {
    return GetPrintOptionFlag() ? m_colour : 0x02000000;
}

void CGGraphData::GetDrawRange(long long& first, long long& last) {
    first = last = -1;
    if (!m_timeAxis) return;
    m_timeAxis->GetVisibleIndexRange(first, last);
    long long n = SampleCount();
    // The inner max keeps the clamp's bounds in order when there are no samples: both ends become
    // 0 and DrawRange, finding first >= n, draws nothing.
    first = std::clamp<long long>(first, 0, std::max<long long>(n - 1, 0));
    last = std::clamp<long long>(last, 0, std::max<long long>(n - 1, 0));
}

void CGGraphData::Draw(CDC* dc) {
    if (!IsShown()) return;
    long long first, last;
    GetDrawRange(first, last);
    DrawRange(dc, first, last);
}

// Accepts any range and cuts it to the samples: -5 to 2000 with 1000 samples becomes 0 to 999. The
// -1, -1 of a missing time axis ends as last < first and draws nothing.
void CGGraphData::DrawRange(CDC* dc, long long first, long long last) {
    if (!IsShown()) return;
    long long n = SampleCount();
    if (first < 0) first = 0;
    if (first >= n) return;
    if (last >= n) last = n - 1;
    if (last < first || !m_timeAxis || !m_valueAxis) return;
    if (m_penWidth <= 1)
        DrawThin(dc, first, last);
    else
        DrawThick(dc, first, last);
}

void CGGraphData::DrawThin(CDC* dc, long long first, long long last) {
    CPen pen(PS_SOLID, 1, m_colour);
    CPen* oldPen = dc->SelectObject(&pen);
    const long long z = m_timeAxis->GetZoom() == 0 ? 1 : m_timeAxis->GetZoom();
    const CPoint o = ScreenOrigin();
    // False for an axis whose low end has the larger value; the maximum then lies below the
    // minimum on the screen.
    const bool normal = m_valueAxis->GetLow() < m_valueAxis->GetHigh();
    if (z >= 10) {
        ForEachColumn(first, last, z, [&](long long a, double lo, double hi, int status) {
            int x, y1, y2;
            if (!ColumnPlace(m_timeAxis, m_valueAxis, a, lo, hi, status, x, y1, y2)) return;
            x += o.x;
            y1 = Limit(y1 + o.y, kThinLow, kThinHigh);
            // One row past the maximum, because LineTo leaves out its end: from 200 to 150 it goes
            // to 149, and a flat column still sets one pixel.
            y2 = Limit(y2 + o.y + (normal ? -1 : 1), kThinLow, kThinHigh);
            dc->MoveTo(x, y1);
            dc->LineTo(x, y2);
        });
    } else {
        PointRun run(DrawPolyline);
        DrawSampleRun(dc, run, this, m_timeAxis, m_valueAxis, first, last, false, o);
    }
    dc->SelectObject(oldPen);
}

void CGGraphData::DrawThick(CDC* dc, long long first, long long last) {
    CPen pen(PS_SOLID, 1, m_colour);
    CBrush brush(m_colour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // Rows added on each side of the curve: width 5 gives 2, so the band is y - 2 to y + 2; width
    // 4 gives 1 and so 3 rows.
    const int half = (m_penWidth - 1) / 2;
    const long long z = m_timeAxis->GetZoom() == 0 ? 1 : m_timeAxis->GetZoom();
    const CPoint o = ScreenOrigin();
    const bool normal = m_valueAxis->GetLow() < m_valueAxis->GetHigh();
    if (z >= 10) {
        ForEachColumn(first, last, z, [&](long long a, double lo, double hi, int status) {
            int x, y1, y2;
            if (!ColumnPlace(m_timeAxis, m_valueAxis, a, lo, hi, status, x, y1, y2)) return;
            x += o.x;
            y1 += o.y, y2 += o.y;
            // The stroke is lengthened by half at both ends: with half 2, y1 200 and y2 150 it
            // goes from 202 to 147, the end left out, so rows 202 to 148 are set.
            int from = normal ? y1 + half : y1 - half;
            int to = normal ? y2 - half - 1 : y2 + half + 1;
            dc->MoveTo(x, Limit(from, kThickLow, kThickHigh));
            dc->LineTo(x, Limit(to, kThickLow, kThickHigh));
        });
    } else {
        // Pairs live in the middle-out layout: upper points run backwards
        // from kPairs - 1, lower points forwards from kPairs, so the band's
        // outline is one contiguous array.
        int n = 0;
        bool carried = false; // the one pair left is drawn already
        auto upper = [](int k) -> POINT& { return g_points[kPairs - 1 - k]; };
        auto lower = [](int k) -> POINT& { return g_points[kPairs + k]; };
        auto flush = [&](bool full) {
            if (n > 1) {
                // With n = 2 the array from upper(1) takes entries 126, 127, 128, 129: forwards
                // along the top, then back along the bottom only in index order of the pairs, so
                // the polygon reads upper(1), upper(0), lower(0), lower(1) and closes itself.
                dc->Polygon(&upper(n - 1), 2 * n);
            } else if (n == 1 && !carried) {
                dc->MoveTo(upper(0).x, upper(0).y);
                dc->LineTo(lower(0).x, lower(0).y + 1);
            }
            if (full && n > 0) {
                // The last pair opens the next polygon so that the two bands meet; carried keeps
                // it from being drawn alone if nothing follows.
                upper(0) = upper(n - 1);
                lower(0) = lower(n - 1);
                n = 1;
                carried = true;
            } else {
                n = 0;
                carried = false;
            }
        };
        for (long long i = first; i <= last; ++i) {
            int xs;
            int x = m_timeAxis->IndexToX(i, xs) + o.x;
            int y;
            if (!SampleY(this, m_valueAxis, i, false, y)) {
                flush(false);
                continue;
            }
            y += o.y;
            POINT up{x, Limit(y - half, kThickLow, kThickHigh)};
            POINT down{x, Limit(y + half, kThickLow, kThickHigh)};
            if (n == 0 || upper(n - 1).x != up.x || upper(n - 1).y != up.y ||
                lower(n - 1).y != down.y) {
                upper(n) = up;
                lower(n) = down;
                ++n;
                carried = false;
            }
            // Must come before another pair is added: upper(128) would be entry -1 of the buffer.
            if (n == kPairs) flush(true);
        }
        flush(false);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Cuts only below 0; PrintRange cuts the upper end. Without a time axis both stay -1, which
// PrintRange rejects by last < 0.
void CGGraphData::GetPrintRange(long long& first, long long& last) {
    first = last = -1;
    if (!m_timeAxis) return;
    m_timeAxis->GetPrintIndexRange(first, last);
    if (first < 0) first = 0;
    if (last < 0) last = 0;
}

void CGGraphData::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!IsShown()) return;
    long long first, last;
    GetPrintRange(first, last);
    PrintRange(dc, info, first, last);
}

void CGGraphData::PrintRange(CDC* dc, CPrintInfo*, long long first, long long last) {
    if (!IsShown() || last < 0) return;
    if (first < 0) first = 0;
    long long n = SampleCount();
    // With no samples last becomes -1, below first, and the next test returns.
    if (last >= n) last = n - 1;
    if (last < first || !m_timeAxis || !m_valueAxis) return;
    CPen pen(PS_SOLID, m_penWidth, GetPrintForegroundColour());
    CPen* oldPen = dc->SelectObject(&pen);
    // PrintColumns returns false before drawing anything if the samples are at most twice the
    // printer columns, so the sample-by-sample path can take over: with 1000 columns, 2000 samples
    // go there and 2001 are drawn as columns.
    if (PrintColumnsEnabled() && PrintColumns(dc, first, last)) {
        dc->SelectObject(oldPen);
        return;
    }
    const CPoint o = ScreenPrintOrigin();
    PointRun run(DrawMoveLine);
    DrawSampleRun(dc, run, this, m_timeAxis, m_valueAxis, first, last, true, o);
    dc->SelectObject(oldPen);
}
