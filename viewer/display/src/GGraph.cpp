/*
 * Lays out, draws and scrolls a graph whose value axes stand in columns left of the plot screen,
 * with a mark strip above, a trip area to the right and a time axis below. Arrangement runs first
 * through the axis columns, because the plot's left edge is taken from column 0, and is repeated
 * while the horizontal bar's state keeps changing. The print methods redo the same layout in
 * scaled print rectangles. Wheel input passes through the bar, which settles the position, and
 * then to the screen, whose m_scrollX the time axis reads back. Per-axis settings are forwarded by
 * axis number to the screen's waveforms and alarm groups.
 */
#include "GGraph.h"

#include "GAlarm.h"
#include "GAxisSelector.h"
#include "GGraphData.h"
#include "GTrendAxis.h"
#include "GTrip.h"
#include "GYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GScrollBar.h"

#include <algorithm>
#include <functional>
#include <climits>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGGraph, CGScrollManager);
GADGET_IMPLEMENT_CLASS(CGGraphEx, CGGraph);

namespace {
constexpr COLORREF kGraphBackground = 0x025E5E5E;
constexpr int kAxisGap = 5;
// Showing or hiding the bar settles within two passes; the limit guards
// against a layout that never settles.
constexpr int kMaxArrangePasses = 8;

bool IsVisible(CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}

// The gadget of the latest drop, not owned here. AcceptDrop sets it just before firing
// GEV_DROPPED, and the callback fetches it with GetDroppedGadget.
CGPrimitive* g_dropped = nullptr;

// Scroll arithmetic is done in long long and brought back through this clamp, so a huge content
// position ends at INT_MAX rather than wrapping to a negative one.
int ClampInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
} // namespace

CGPrimitive* GetDroppedGadget() {
    return g_dropped;
}

void SetDroppedGadget(CGPrimitive* gadget) {
    g_dropped = gadget;
}

CGGraph::CGGraph(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int margin, int barWidth, int fontHeight)
    : CGScrollManager(parent, id, state, x, y, width, height, margin, barWidth, 1,
                      kGraphBackground),
      m_fontHeight(fontHeight) {}

// Gives null both when there is no screen and when m_screen is of another class, so callers need
// one test for the two cases.
CGGraphScreen* CGGraph::GetScreen() const {
    return dynamic_cast<CGGraphScreen*>(m_screen);
}

void CGGraph::SetMarkStrip(CGPrimitive* strip, CGPlotLines* lines) {
    m_markStrip = strip;
    m_markLines = lines;
}

void CGGraph::SetTripArea(CGPrimitive* area, CGPlotLines* lines) {
    m_tripArea = area;
    m_tripLines = lines;
}

int CGGraph::GetYAxisCount() const {
    return CountChildrenOfKind(GRECORD(CGYAxis));
}

// An n past the last axis is left to FindNthChildOfKind; a negative n, such as a selection of
// "none", gives null before the search.
CGYAxis* CGGraph::GetYAxis(int n) const {
    if (n < 0) return nullptr;
    return static_cast<CGYAxis*>(FindNthChildOfKind(GRECORD(CGYAxis), n));
}

// ---- Per-axis operations ----------------------------------------------------------------------

void CGGraph::SetAxisChannel(int n, CGChannel* channel) {
    // The waveform and the alarm group of one axis share the number n, so both are given the
    // channel together; the alarm container is optional.
    CGGraphScreen* screen = GetScreen();
    if (!screen) return;
    screen->SetWaveformChannel(n, channel);
    if (CGAlarmGroupManager* alarms = screen->GetAlarmContainer())
        alarms->SetGroupChannel(n, channel);
}

void CGGraph::SetAxisState(int n, DWORD state) {
    CGGraphScreen* screen = GetScreen();
    if (!screen) return;
    screen->SetWaveformState(n, state);
    if (CGAlarmGroupManager* alarms = screen->GetAlarmContainer()) alarms->SetGroupState(n, state);
}

void CGGraph::SetAxisColour(int n, COLORREF colour) {
    CGGraphScreen* screen = GetScreen();
    CGYAxis* axis = GetYAxis(n);
    if (!screen || !axis) return;
    if (CGAlarmGroupManager* alarms = screen->GetAlarmContainer())
        alarms->SetGroupColour(n, colour);
    for (int i = 0, count = screen->GetWaveformCount(); i < count; ++i) {
        CGGraphData* wave = screen->GetWaveform(i);
        // Waveforms are matched by the axis they are plotted against, not by their own number, so
        // several waveforms on one axis all take its colour.
        if (wave->GetValueAxis() == axis) wave->SetForegroundColour(colour);
    }
}

void CGGraph::DetachChannels() {
    if (CGGraphScreen* screen = GetScreen()) screen->DetachChannels();
}

void CGGraph::SetAxisClip(int flag) {
    for (int i = 0, n = GetYAxisCount(); i < n; ++i)
        GetYAxis(i)->SetAxisClip(flag);
}

// Returns 1 only when the width changed, so a caller can tell whether there is anything to redraw.
// The width is kept even while there is no screen to take it.
int CGGraph::SetLineWidth(int width) {
    if (width == m_lineWidth) return 0;
    m_lineWidth = width;
    if (CGGraphScreen* screen = GetScreen()) screen->SetLineWidth(width);
    return 1;
}

int CGGraph::SetGridStep(int step) {
    if (step == m_gridStep) return 0;
    // The step is kept as given, while the axes get 0 for anything outside 0..2. A step of 5 is
    // stored as 5 and drawn as 0, and a second call with 5 returns 0 as unchanged.
    m_gridStep = step;
    for (int i = 0, n = GetYAxisCount(); i < n; ++i)
        GetYAxis(i)->SetGridStep(step >= 0 && step <= 2 ? step : 0);
    return 1;
}

// ---- Axis columns -----------------------------------------------------------------------------

bool CGGraph::Overlap(CGYAxis* a, CGYAxis* b) {
    // Only the vertical extents count, since columns separate axes horizontally. The comparisons
    // are strict: axes at 0..100 and 100..200 merely touch and may share a column.
    const CRect& ra = a->GetRect();
    const CRect& rb = b->GetRect();
    return ra.top < rb.bottom && rb.top < ra.bottom;
}

// Finds the lowest column in which no visible axis overlaps this one vertically. Axes whose column
// is still -1 never match, so only those already placed are in the way. When columns 0 to limit-1
// are all taken the result is limit itself, untested.
int CGGraph::FreeColumn(CGYAxis* axis, int limit) const {
    const int n = GetYAxisCount();
    for (int c = 0; c < limit; ++c) {
        bool taken = false;
        for (int j = 0; j < n && !taken; ++j) {
            CGYAxis* other = GetYAxis(j);
            taken = other != axis && IsVisible(other) && other->GetColumn() == c &&
                    Overlap(axis, other);
        }
        if (!taken) return c;
    }
    return limit;
}

void CGGraph::AssignAxisColumns() {
    const int n = GetYAxisCount();
    for (int i = 0; i < n; ++i)
        GetYAxis(i)->SetColumn(-1);
    for (int i = 0; i < n; ++i) {
        CGYAxis* axis = GetYAxis(i);
        // At most i axes have been placed before axis i, so they can block at most columns 0 to
        // i-1 and column i is sure to be free. Three axes of full height get columns 0, 1 and 2;
        // if the third lies wholly below the first two, it gets 0 again.
        if (IsVisible(axis)) axis->SetColumn(FreeColumn(axis, i));
    }
}

// Gives -1 when no axis is visible, which makes the loop in PlaceAxisColumns run zero times.
int CGGraph::HighestColumn() const {
    int highest = -1;
    for (int i = 0, n = GetYAxisCount(); i < n; ++i)
        highest = std::max(highest, GetYAxis(i)->GetColumn());
    return highest;
}

void CGGraph::ArrangeYAxes() {
    PlaceAxisColumns(1, [](CGYAxis* axis, int x) { axis->MoveTo(x, axis->GetRect().top); });
}

void CGGraph::ArrangePrintYAxes(int scale) {
    PlaceAxisColumns(scale,
                     [](CGYAxis* axis, int x) { axis->MovePrintTo(x, axis->GetPrintRect().top); });
}

// The columns from the highest to column 0, left to right: each as wide as
// its widest labels (times scale), its axes given that width and moved to
// the column's right edge.
void CGGraph::PlaceAxisColumns(int scale, const std::function<void(CGYAxis*, int)>& moveTo) {
    AssignAxisColumns();
    const int n = GetYAxisCount();
    // The label formats must be up to date before any label width is read, because the column
    // widths are built from them.
    for (int i = 0; i < n; ++i)
        GetYAxis(i)->UpdateLabelFormat();
    int x = 0;
    for (int column = HighestColumn(); column >= 0; --column) {
        int widest = 0;
        for (int i = 0; i < n; ++i)
            if (GetYAxis(i)->GetColumn() == column)
                widest = std::max(widest, GetYAxis(i)->GetLabelWidth());
        // With a font height of 12, labels 6 wide and scale 1, the column advances x by 12 / 2 *
        // (6 + 2) + 5 = 53. The gap added after the column makes the next one start at 58. The
        // font height is halved as an integer, so 13 counts as 6.
        x += scale * (m_fontHeight / 2 * (widest + 2) + kAxisGap);
        for (int i = 0; i < n; ++i) {
            CGYAxis* axis = GetYAxis(i);
            if (axis->GetColumn() != column) continue;
            // Every axis in the column gets the widest label width, not its own, so their labels
            // share one column width.
            axis->SetLabelWidth(widest);
            moveTo(axis, x);
        }
        x += scale * kAxisGap;
    }
}

// ---- Layout -----------------------------------------------------------------------------------

void CGGraph::ArrangeChildren() {
    CGScrollManager::ArrangeChildren();
    ArrangeYAxes();
    const int w = GetWidth(), f = m_fontHeight;
    int h = GetHeight();
    // The bar's height is taken off whether or not it is showing; the block after UpdateScrollBars
    // gives it back when the bar turns out to be hidden.
    if (m_hBar) h -= m_hBar->GetHeight();
    CGGraphScreen* screen = GetScreen();
    const bool complete = screen && m_timeAxis && m_markStrip && m_tripArea && GetYAxisCount() > 0;
    if (complete) {
        int left = 5;
        // Column 0 is the one nearest the plot, so the right edge of an axis in it fixes where the
        // plot begins. With every axis hidden the plot starts at 5.
        for (int i = 0, n = GetYAxisCount(); i < n; ++i)
            if (GetYAxis(i)->GetColumn() == 0) {
                left = GetYAxis(i)->GetRect().right + 5;
                break;
            }
        const int tripWidth = m_tripArea->GetWidth();
        // The 2 leaves one pixel between plot and trip area and one at the right border. With w
        // 800, left 65 and a trip area 20 wide, d is 713: the plot ends at 778 and the trip area
        // starts at 779.
        const int d = std::max(0, w - left - tripWidth - 2);
        m_timeAxis->MoveTo(left, h - 2 * f - m_timeAxis->GetHeight() - 5);
        m_timeAxis->SetSize(d, 5);
        m_markStrip->MoveTo(1, 1);
        m_markStrip->SetWidth(w - 2);
        const int markBottom = m_markStrip->GetRect().bottom;
        // Measured after the time axis and the mark strip have been placed, as both edges come
        // from them. The clamp keeps the height from going negative in a window too small for the
        // parts.
        const int o = std::max(0, static_cast<int>(m_timeAxis->GetRect().top) - markBottom - 5);
        screen->SetPositionAndSize(left, markBottom + 1, d, o);
        m_tripArea->MoveTo(w - tripWidth - 1, markBottom + 1);
        m_tripArea->SetHeight(o);
        // The content size follows the new screen size, and UpdateScrollBars must come after it to
        // judge whether the bar is needed.
        screen->UpdateContentSize();
    }
    UpdateScrollBars();
    // The room of a hidden bar goes to the plot; only after a layout that
    // placed the pieces, or every arrangement would move them again.
    if (complete && m_hBar && m_hBar->GetState() == 0) {
        const int bar = m_hBar->GetHeight();
        const CRect& t = m_timeAxis->GetRect();
        m_timeAxis->MoveTo(t.left, t.top + bar);
        screen->SetHeight(screen->GetHeight() + bar);
        screen->UpdateContentSize();
        if (m_tripArea) m_tripArea->SetHeight(m_tripArea->GetHeight() + bar);
    }
}

// The bar's state depends on the layout and the layout on the bar's state, so passes repeat until
// one leaves the state as it found it. m_lastPasses then holds the number of passes used, or
// kMaxArrangePasses + 1 if the limit ran out. A hidden graph is not arranged and keeps its
// previous count.
void CGGraph::ArrangeTree() {
    if (!(GetState() & GS_VISIBLE)) return;
    DWORD before = m_hBar ? m_hBar->GetState() : 0;
    for (m_lastPasses = 1; m_lastPasses <= kMaxArrangePasses; ++m_lastPasses) {
        CGGroup::ArrangeTree();
        const DWORD after = m_hBar ? m_hBar->GetState() : 0;
        if (after == before) return;
        before = after;
    }
}

// ---- Drawing and colours ----------------------------------------------------------------------

void CGGraph::Draw(CDC* dc) {
    CGScrollManager::Draw(dc);
    if (!m_screen) return;
    CRect r;
    m_screen->GetRectInRoot(r);
    // The edge lies one pixel outside the screen, so the plot itself is not painted over. Shadow
    // at the top and left with light at the bottom and right makes the plot look sunken.
    r.InflateRect(1, 1);
    COLORREF light, shadow;
    Get3DColours(GetBackgroundColour(), light, shadow);
    DrawEdgeLines(dc, r.left, r.top, r.right, r.top, 1, shadow);
    DrawEdgeLines(dc, r.left, r.top, r.left, r.bottom, 4, shadow);
    DrawEdgeLines(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, 1, light);
    DrawEdgeLines(dc, r.right - 1, r.top, r.right - 1, r.bottom, 4, light);
}

void CGGraph::SetBackgroundColour(COLORREF colour) {
    CGScrollManager::SetBackgroundColour(colour);
    if (m_screen) m_screen->SetBackgroundColour(colour);
    if (m_timeAxis) {
        // The time axis is drawn white on dark and black on light backgrounds, split at the middle
        // of the 0..765 sum. The default background 0x5E5E5E gives 3 * 94 = 282 and so white. The
        // palette byte at the top is not part of the sum.
        const int sum = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
        m_timeAxis->SetForegroundColour(sum <= 384 ? 0x02FFFFFF : 0x02000000);
    }
}

int CGGraph::SetFontHeight(int height) {
    if (height == m_fontHeight) return 0;
    m_fontHeight = height;
    CGScrollManager::SetFontHeight(height);
    return 1;
}

void CGGraph::SetTrip1(int n, int enabled, int exponent, int precision, double value) {
    // The cast gives null for a missing trip area as well as for one of another class, so both are
    // ignored quietly.
    if (auto* trips = dynamic_cast<CGTripManager*>(m_tripArea))
        trips->SetTrip1(n, enabled, exponent, precision, value);
}

void CGGraph::SetTrip2(int n, int enabled, int exponent, int precision, double value) {
    if (auto* trips = dynamic_cast<CGTripManager*>(m_tripArea))
        trips->SetTrip2(n, enabled, exponent, precision, value);
}

void CGGraph::SetGridGrey(int level) {
    // The multiplication copies the level into all three colour bytes: 0x80 becomes 0x808080.
    // Masking first keeps a level above 255 from spilling into the neighbouring bytes.
    if (m_screen) m_screen->SetForegroundColour((level & 0xFF) * 0x010101 + 0x02000000);
}

void CGGraph::SetScreenGrey(int level) {
    if (m_screen) m_screen->SetBackgroundColour((level & 0xFF) * 0x010101);
}

// ---- Scrolling and zoom -----------------------------------------------------------------------

int CGGraph::RequestScroll(int, int delta, int, int) {
    if (!m_hBar || !m_hBar->HasEffectiveState(GS_ACTIVE) || !m_screen) return 0;
    const long long x =
        static_cast<long long>(m_screen->m_scrollX) + (delta / -120) * m_hBar->GetLineStep();
    m_hBar->SetIntValue(ClampInt(x));
    int position = 0;
    // The position is read back from the bar, so the plot follows the value the bar holds rather
    // than the one requested.
    m_hBar->GetIntValue(position);
    m_hBar->Redraw();
    SetScrollX(position);
    return 1;
}

BOOL CGGraph::CanScrollBy(int, int delta, int, int) {
    if (GetState() != GS_ACTIVE || !m_hBar || m_hBar->GetState() != GS_ACTIVE || !m_screen)
        return FALSE;
    // Forward needs something to the left of the view, backward something to the right. At scroll
    // 300 with a width of 700 and content of 1000 the right end is reached, and backward gives
    // FALSE.
    if (delta > 0) return m_screen->m_scrollX > 0;
    return static_cast<long long>(m_screen->m_scrollX) + m_screen->GetWidth() <
           m_screen->m_contentWidth;
}

void CGGraph::SetScrollX(int x) {
    if (m_screen) m_screen->SetScrollX(x);
    // The position has been stored by now, so a hidden graph still shows the right place later;
    // only the drawing is skipped.
    if (!HasEffectiveState(GS_VISIBLE)) return;
    if (CDC* back = GetBackDC()) {
        // The time axis and the mark strip lie outside the screen but follow its scroll position,
        // so they are erased and redrawn into the back buffer before it is shown.
        if (m_timeAxis) {
            m_timeAxis->ClipToVisible(back);
            m_timeAxis->EraseBackground(back);
            m_timeAxis->DrawTree(back);
        }
        if (m_markStrip) {
            m_markStrip->EraseBackground(back);
            m_markStrip->DrawTree(back);
        }
    }
    ShowOnScreen();
}

int CGGraph::GetZoom() const {
    auto* trend = dynamic_cast<CGTrendAxis*>(m_timeAxis);
    return trend ? trend->GetZoom() : 1;
}

void CGGraph::SetZoom(int zoom) {
    auto* trend = dynamic_cast<CGTrendAxis*>(m_timeAxis);
    CGGraphScreen* screen = GetScreen();
    if (!trend || !screen) return;
    // The sample indexes at the plot's two edges have to be read before the zoom changes, since
    // the same x stands for another sample afterwards.
    long long first = trend->XToIndex(screen->m_scrollX);
    long long second = trend->XToIndex(screen->m_scrollX + screen->GetWidth());
    trend->SetZoom(zoom);
    // The content has to be laid out at the new zoom before the new scroll position is computed
    // and set.
    ArrangeTree();
    long long a = -1, b = -1;
    GetCursorIndexes(a, b);
    // With both cursors placed, the midpoint between them is kept in view instead of the old
    // centre of the plot.
    if (a != -1 && b != -1) {
        first = a;
        second = b;
    }
    const long long centre = (first + second) / 2;
    // The centre sample is put in the middle of the plot. If it lies at content x 500 and the plot
    // is 700 wide, the scroll position becomes 500 - 350 = 150.
    const int x = ClampInt(trend->IndexToContentX(centre) - screen->GetWidth() / 2);
    screen->SetScrollPos(x, 0);
    if (m_hBar) m_hBar->SetIntValue(x);
}

BOOL CGGraph::CanAcceptDrop(CGPrimitive* source) {
    return source && source->IsKindOf(GRECORD(CGAxisButton));
}

void CGGraph::AcceptDrop(CGPrimitive* source) {
    SetDroppedGadget(source);
    FireCallback(GEV_DROPPED);
}

// ---- Time axis host ---------------------------------------------------------------------------

int CGGraph::GetTimeScrollX() {
    return m_screen ? m_screen->m_scrollX : 0;
}

// The bottom limit in root coordinates: the top of the bar while it is active, otherwise the
// graph's own bottom edge.
int CGGraph::GetAxisBackgroundBottom() {
    CRect r;
    if (m_hBar && m_hBar->GetState() == GS_ACTIVE) {
        m_hBar->GetRectInRoot(r);
        return r.top;
    }
    GetRectInRoot(r);
    return r.bottom;
}

// Both results are set to -1 first, so a graph without screen or cursor reports "not placed", the
// value SetZoom tests for.
void CGGraph::GetCursorIndexes(long long& a, long long& b) {
    a = b = -1;
    CGGraphScreen* screen = GetScreen();
    if (screen && screen->GetCursor()) screen->GetCursor()->GetCursorIndexes(a, b);
}

long long CGGraph::GetCursorSampleCount() {
    CGGraphScreen* screen = GetScreen();
    return screen && screen->GetCursor() ? screen->GetCursor()->GetCursorSampleCount() : 0;
}

// ---- Printing ---------------------------------------------------------------------------------

void CGGraph::ArrangePrintChildren(int scale) {
    CGScrollManager::ArrangePrintChildren(scale);
    const int s = scale;
    for (int i = 0, n = GetYAxisCount(); i < n; ++i)
        GetYAxis(i)->SetPrintWidth(5 * s);
    ArrangePrintYAxes(s);
    CGGraphScreen* screen = GetScreen();
    if (!screen || !m_timeAxis || !m_markStrip || !m_tripArea || GetYAxisCount() == 0) return;
    const CRect& p = GetPrintRect();
    const int f = m_fontHeight;
    m_tripArea->SetPrintWidth(s * m_tripArea->GetWidth());
    int left = 5 * s;
    for (int i = 0, n = GetYAxisCount(); i < n; ++i)
        if (GetYAxis(i)->GetColumn() == 0) {
            left += GetYAxis(i)->GetPrintRect().right;
            break;
        }
    const int tripWidth = m_tripArea->GetPrintWidth();
    // The screen layout's sum with every gap scaled. At scale 4, with a page width of 3200, left
    // 260 and a trip area of 80, the width is 2852: the plot ends at 3112 and the trip area starts
    // at 3116, one scaled unit on.
    const int width = std::max(0, p.Width() - 2 * s - left - tripWidth);
    m_timeAxis->MovePrintTo(left, p.Height() - 3 * s - 2 * s * f - m_timeAxis->GetPrintHeight());
    m_timeAxis->SetPrintSize(width, 5 * s);
    const CRect& m = m_markStrip->GetPrintRect();
    m_markStrip->SetPrintRect(s, m.top, p.Width() - 2 * s, s * m_markStrip->GetHeight());
    const int markBottom = m_markStrip->GetPrintRect().bottom;
    const int height =
        std::max(0, static_cast<int>(m_timeAxis->GetPrintRect().top) - markBottom - 5 * s);
    screen->SetPrintRect(left, s + markBottom, width, height);
    m_tripArea->SetPrintRect(p.Width() - s - tripWidth, s + markBottom, tripWidth, height);
}

void CGGraph::ArrangePrintTree(int scale) {
    if (!(GetState() & GS_VISIBLE)) return;
    // The children get their print rectangles before each of them arranges its own subtree within
    // that rectangle. One pass is made, without the repetition ArrangeTree needs for the bar.
    ArrangePrintChildren(scale);
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* child = dynamic_cast<CGPrimitive*>(GetChild(i))) child->ArrangePrintTree(scale);
}

void CGGraph::DrawPrint(CDC* dc, CPrintInfo*) {
    CGGraphScreen* screen = GetScreen();
    if (!screen) return;
    CRect p;
    screen->GetPrintRectInRoot(p);
    DrawEdgeLines(dc, p.left - 1, p.top - 1, p.right, p.bottom, 1 | 2 | 4 | 8, 0x02000000);
}

// ---- CGGraphEx --------------------------------------------------------------------------------

CGGraphEx::CGGraphEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int margin, int barWidth, int fontHeight)
    : CGGraph(parent, id, state, x, y, width, height, margin, barWidth, fontHeight) {}

// The number is also what AssignAxisColumns uses to hand out column 0, so the axis moves next to
// the plot at the next arrangement. A negative n selects none.
void CGGraphEx::SelectAxis(int n) {
    m_selectedAxis = n;
    if (CGGraphScreen* screen = GetScreen()) screen->SetHighlightedWaveform(n);
}

void CGGraphEx::AssignAxisColumns() {
    const int n = GetYAxisCount();
    for (int i = 0; i < n; ++i) {
        // FreeColumn compares the axes' rectangles, so all axes are arranged before the first
        // column is chosen.
        GetYAxis(i)->ArrangeTree();
        GetYAxis(i)->SetColumn(-1);
    }
    CGYAxis* selected = GetYAxis(m_selectedAxis);
    if (IsVisible(selected)) selected->SetColumn(0);
    for (int i = 0; i < n; ++i) {
        CGYAxis* axis = GetYAxis(i);
        // The selected axis is placed out of turn, so the axis number no longer bounds the columns
        // in use and the search has no practical limit. With three axes of full height and number
        // 2 selected, 2 gets column 0, 0 gets 1 and 1 gets 2; a limit of 0 for axis 0 would have
        // put it on top of the selected one.
        if (axis != selected && IsVisible(axis)) axis->SetColumn(FreeColumn(axis, INT_MAX));
    }
}

void CGGraphEx::ShowAlarms(int flag) {
    if (CGGraphScreen* screen = GetScreen()) screen->ShowAlarms(flag);
}
