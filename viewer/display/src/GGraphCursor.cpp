/*
 * Draws two vertical lines, A and B, across a graph's plot, with small circles where they meet the
 * waveforms, and lets the mouse move them. Positions are sample indexes, -1 meaning none, and
 * become pixels through the time axis at each use. A press puts the lines into the back buffer; a
 * drag then paints the moving line on the window alone, so its old place is restored by copying a
 * strip back. The release paints the final lines into the back buffer. Past the plot's edge a
 * repeat timer scrolls the view and takes the line along.
 */
#include "GGraphCursor.h"

#include "GGraph.h"
#include "GGraphData.h"
#include "GYAxis.h"

#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GScrollBar.h"

GADGET_IMPLEMENT_CLASS(CGGraphCursor, CGPrimitive);

namespace {
constexpr COLORREF kCursorColour = 0x02FFFF00; // cyan
constexpr COLORREF kCircleColour = 0x0200FFFF; // yellow
constexpr COLORREF kBlack = 0x02000000;
// Covers x - 2 to x + 2: the line and the full width of its circles, so restoring one strip
// removes both.
constexpr int kStripWidth = 5;
constexpr UINT kRepeatPeriodMs = 50;
// Past this many pixels beyond the plot a held drag scrolls.
constexpr int kScrollMargin = 3;

// One drag at a time in the program: which cursor moves and the pointer's
// last content x.
bool g_dragA = false;
int g_dragX = 0;

// Visits the waveforms that follow the cursor among the screen's children.
template <typename Visit> void ForEachWaveformAfter(CGCore* screen, CGCore* cursor, Visit visit) {
    // The children form a ring: walk it once from the first.
    bool after = false;
    CGCore* c = screen->GetFirstChild();
    for (int i = 0, n = screen->GetChildCount(); i < n && c; ++i, c = c->GetNext()) {
        if (c == cursor) {
            after = true;
            continue;
        }
        auto* wave = dynamic_cast<CGGraphData*>(c);
        // Only active waveforms with a value axis count, since the visitors use that axis without
        // checking it.
        if (after && wave && wave->GetState() == GS_ACTIVE && wave->GetValueAxis()) visit(wave);
    }
}

// Sample statuses that carry a value (plain, over and under range).
bool HasValue(int status) {
    return status == 0 || status == 6 || status == 7;
}

// Keeps y one step inside the signed 16-bit range at both ends; the test runs before the graph's
// top is added. A y outside it drops the circle but not the line.
bool FitsPen(int y) {
    return y >= -32767 && y <= 32766;
}
} // namespace

CGGraphCursor::CGGraphCursor(CGCore* screen, int id, DWORD state)
    : CGPrimitive(screen, id, state, 0, 0, 0, 0) {
    if (CGGraphScreen* s = Screen()) s->SetCursor(this, this);
}

CGGraphCursor::~CGGraphCursor() {
    // Another cursor may have registered since, so the entry is cleared only while it still names
    // this one.
    if (CGGraphScreen* s = Screen(); s && s->GetCursorGadget() == this)
        s->SetCursor(nullptr, nullptr);
}

CGGraphScreen* CGGraphCursor::Screen() const {
    return dynamic_cast<CGGraphScreen*>(GetParent());
}

CGGraph* CGGraphCursor::Graph() const {
    CGGraphScreen* s = Screen();
    return s ? dynamic_cast<CGGraph*>(s->GetParent()) : nullptr;
}

CGXAxis* CGGraphCursor::TimeAxis() const {
    CGGraph* g = Graph();
    return g ? g->GetTimeAxis() : nullptr;
}

void CGGraphCursor::GetCursorIndexes(long long& a, long long& b) {
    a = m_cursorA;
    b = m_cursorB;
}

void CGGraphCursor::SetCursors(long long a, long long b) {
    m_cursorA = a;
    m_cursorB = b;
}

// Returned by reference so that the drag, timer and release code can write the cursor in motion
// without asking which one it is.
long long& CGGraphCursor::Dragged() {
    return g_dragA ? m_cursorA : m_cursorB;
}

long long CGGraphCursor::IndexUnder(int x) {
    CGXAxis* time = TimeAxis();
    if (!time) return -1;
    long long i = time->XToIndex(x);
    // The lower clamp comes first so that an empty recording ends at -1, the mark for no position:
    // with 100 samples 150 becomes 99, with 0 samples the result is -1.
    if (i < 0) i = 0;
    if (i >= m_sampleCount) i = m_sampleCount - 1;
    return i;
}

bool CGGraphCursor::CursorX(long long index, int& x) {
    CGXAxis* time = TimeAxis();
    CGGraph* graph = Graph();
    if (!time || !graph) return false;
    CRect g;
    graph->GetRectInRoot(g);
    int status = 0;
    // IndexToX counts from the graph's left edge, so adding g.left gives the root coordinate that
    // the line and strip code use. Status 3 means the index has no place, and x must not be used
    // then.
    x = time->IndexToX(index, status) + g.left;
    return status != 3;
}

// ---- Drawing ----------------------------------------------------------------------------------

void CGGraphCursor::DrawCursors(CDC* dc) {
    DrawCursorB(dc);
    DrawCursorA(dc);
}

void CGGraphCursor::DrawCursorB(CDC* dc) {
    DrawCursorAt(dc, m_cursorB);
}

void CGGraphCursor::DrawCursorA(CDC* dc) {
    DrawCursorAt(dc, m_cursorA);
}

void CGGraphCursor::DrawCursorAt(CDC* dc, long long index) {
    CGXAxis* time = TimeAxis();
    CGGraphScreen* screen = Screen();
    CGGraph* graph = Graph();
    if (!dc || !time || !screen || !graph || index < 0) return;
    long long first, last;
    time->GetVisibleIndexRange(first, last);
    if (index < first || index > last) return;
    int x;
    if (!CursorX(index, x)) return;
    ClipToVisible(dc);
    CRect plot, g;
    screen->GetRectInRoot(plot);
    graph->GetRectInRoot(g);

    CPen line(PS_SOLID, 1, kCursorColour);
    CPen* oldPen = dc->SelectObject(&line);
    dc->MoveTo(x, plot.top);
    // LineTo leaves out its end pixel, so the line stops at plot.bottom - 1, the last row inside
    // the plot.
    dc->LineTo(x, plot.bottom);

    CPen circle(PS_SOLID, 1, kCircleColour);
    dc->SelectObject(&circle);
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    ForEachWaveformAfter(screen, this, [&](CGGraphData* wave) {
        double value = 0;
        int status = 3;
        wave->ReadSample(index, value, status);
        if (!HasValue(status)) return;
        int mapped = status;
        const int y = wave->GetValueAxis()->ValueToY(value, mapped);
        if (mapped == 3 || !FitsPen(y)) return;
        const int yr = y + g.top;
        dc->Ellipse(x - 2, yr - 2, x + 3, yr + 3);
    });
    if (oldBrush) dc->SelectObject(oldBrush);
    // The pens are locals and must be out of the DC before their destructors delete them.
    dc->SelectObject(oldPen);
}

// Puts back what the back buffer holds under a line, with the same coordinates on both sides. The
// line vanishes only if the back buffer has none at that index, which the drag code takes care of.
void CGGraphCursor::RestoreStrip(CDC* windowDC, CDC* backDC, long long index) {
    CGGraphScreen* screen = Screen();
    int x;
    if (!windowDC || !backDC || !screen || index < 0 || !CursorX(index, x)) return;
    CRect plot;
    screen->GetRectInRoot(plot);
    CRect strip(x - 2, plot.top, x - 2 + kStripWidth, plot.bottom);
    CRect visible;
    GetVisibleRect(visible);
    strip.IntersectRect(&strip, &visible);
    if (strip.IsRectEmpty()) return;
    ClipDCToRect(windowDC, strip);
    windowDC->BitBlt(strip.left, strip.top, strip.Width(), strip.Height(), backDC, strip.left,
                     strip.top, SRCCOPY);
}

void CGGraphCursor::Draw(CDC* dc) {
    if (HasState(GS_ACTIVE)) DrawCursors(dc);
}

// Has the screen redraw the strips without the lines. This must happen before m_cursorA and
// m_cursorB change, because the places are computed from them. DrawStrip takes x from the plot's
// left edge, hence the subtraction.
void CGGraphCursor::EraseBackground(CDC* dc) {
    CGGraphScreen* screen = Screen();
    if (!dc || !screen) return;
    CRect plot;
    screen->GetRectInRoot(plot);
    auto erase = [&](long long index) {
        int x;
        if (index >= 0 && CursorX(index, x)) screen->DrawStrip(dc, x - 2 - plot.left, kStripWidth);
    };
    if (m_cursorA != m_cursorB) erase(m_cursorA);
    erase(m_cursorB);
}

void CGGraphCursor::BlitToWindow(CDC* windowDC, CDC* backDC) {
    RestoreStrip(windowDC, backDC, m_cursorA);
    if (m_cursorB != m_cursorA) RestoreStrip(windowDC, backDC, m_cursorB);
}

void CGGraphCursor::GetVisibleRect(CRect& rect) {
    if (CGPrimitive* parent = PrimitiveParent(this))
        parent->GetVisibleRect(rect);
    else
        rect.SetRectEmpty();
}

void CGGraphCursor::GetPrintVisibleRect(CRect& rect) {
    if (CGPrimitive* parent = PrimitiveParent(this))
        parent->GetPrintVisibleRect(rect);
    else
        rect.SetRectEmpty();
}

void CGGraphCursor::ArrangeChildren() {
    if (CGGraphScreen* screen = Screen()) {
        m_rect.right = screen->m_contentWidth;
        m_rect.bottom = screen->m_contentHeight;
    }
    CGPrimitive::ArrangeChildren();
}

// The point is ignored: any position hits as long as the state matches the mask.
BOOL CGGraphCursor::HitTest(int, int, DWORD mask) {
    return HasState(mask);
}

// ---- Mouse ------------------------------------------------------------------------------------

void CGGraphCursor::OnLButtonDown(UINT flags, int x, int) {
    const long long i = IndexUnder(x);
    g_dragA = false;
    CDC* back = GetBackDC();
    CDC* window = GetWindowDC();
    if (back && window) {
        // The old lines leave first, while the indexes still tell where they are.
        EraseBackground(back);
        BlitToWindow(window, back);
    }
    // Ctrl and Shift move one line alone only when both are placed. A plain press at 40 sets A and
    // B to 40 and drags B, so moving to 55 leaves the span 40 to 55.
    if (m_cursorA != -1 && m_cursorB != -1) {
        if (flags & MK_CONTROL) {
            m_cursorA = i;
            g_dragA = true;
        } else if (flags & MK_SHIFT) {
            m_cursorB = i;
        } else {
            m_cursorA = m_cursorB = i;
        }
    } else {
        m_cursorA = m_cursorB = i;
    }
    // Remembers where the dragged line is painted into the back buffer, so that the first move or
    // the release can take it out.
    m_pressIndex = Dragged();
    g_dragX = x;
    if (back && window) {
        DrawCursors(back);
        DrawCursorA(window);
        if (m_cursorB != m_cursorA) DrawCursorB(window);
    }
    FireCallback(GEV_CHANGED);
}

void CGGraphCursor::OnLButtonDblClk(UINT flags, int x, int y) {
    OnLButtonDown(flags, x, y);
}

// Moves the line on the window and tells whether the index changed. The new line stays out of the
// back buffer, so the next move can wipe it with a plain strip copy.
bool CGGraphCursor::MoveDragged(long long index) {
    long long& dragged = Dragged();
    if (index == dragged) return false;
    CDC* back = GetBackDC();
    CDC* window = GetWindowDC();
    if (back && window) {
        // The line drawn into the back buffer at the press leaves with the
        // cursor, unless the other cursor stands there too.
        const long long other = g_dragA ? m_cursorB : m_cursorA;
        CGGraphScreen* screen = Screen();
        int x;
        if (screen && dragged == m_pressIndex && other != dragged && CursorX(dragged, x)) {
            CRect plot;
            screen->GetRectInRoot(plot);
            screen->DrawStrip(back, x - 2 - plot.left, kStripWidth);
            m_pressIndex = -1;
        }
        RestoreStrip(window, back, dragged);
    }
    dragged = index;
    if (window) DrawCursorAt(window, dragged);
    return true;
}

void CGGraphCursor::OnMouseDrag(UINT, int x, int) {
    CGGraphScreen* screen = Screen();
    if (!screen) return;
    g_dragX = x;
    const int sx = screen->m_scrollX;
    // Both sides are in content pixels: with scroll 100 and width 400 the timer runs for x below
    // 97 or from 503 on.
    if (x < sx - kScrollMargin || x >= sx + screen->GetWidth() + kScrollMargin)
        StartRepeatTimer(GRT_REPEAT, kRepeatPeriodMs);
    else
        StopRepeatTimer();
    if (MoveDragged(IndexUnder(x))) FireCallback(GEV_CHANGED);
}

void CGGraphCursor::OnTimer(UINT_PTR timerId) {
    CGGraphScreen* screen = Screen();
    CGGraph* graph = Graph();
    if (timerId != GRT_REPEAT || !screen || !graph) return;
    const int w = screen->GetWidth(), sx = screen->m_scrollX, W = screen->m_contentWidth;
    int d = 0;
    // With sx 100, w 400 and the pointer at 510, d is 510 - 503 = 7; at 90 it is 90 + 3 - 100 =
    // -7. The farther out the pointer, the bigger the step; at the content's ends the timer stops.
    if (g_dragX > sx + w + kScrollMargin && sx < W - w)
        d = g_dragX - (sx + w + kScrollMargin);
    else if (g_dragX < sx - kScrollMargin && sx > 0)
        d = g_dragX + kScrollMargin - sx;
    else
        StopRepeatTimer();
    CGScrollBar* bar = graph->m_hBar;
    if (d != 0 && bar) {
        int value = 0;
        bar->GetIntValue(value);
        // The dragged cursor is left out while the shifted view is drawn,
        // so that no line stays at its old place.
        long long& dragged = Dragged();
        const long long kept = dragged;
        dragged = -1;
        bar->SetIntValue(value + d);
        bar->OnClick();
        dragged = kept;
        // The pointer has not moved on the window, but the content under it has; adding d keeps
        // the same distance past the edge, so the next tick scrolls by the same step.
        g_dragX += d;
    }
    const bool changed = MoveDragged(IndexUnder(g_dragX));
    if (bar) bar->Redraw(), bar->ShowOnScreen();
    if (changed) FireCallback(GEV_CHANGED);
}

void CGGraphCursor::OnLButtonUp(UINT, int x, int) {
    StopRepeatTimer();
    CGGraphScreen* screen = Screen();
    CDC* back = GetBackDC();
    CDC* window = GetWindowDC();
    Dragged() = IndexUnder(x);
    if (!back || !window || !screen) return;
    // The line drawn into the back buffer at the press goes when the
    // cursor was dragged elsewhere.
    const long long pressed = m_pressIndex;
    m_pressIndex = -1;
    // A press line that a cursor still stands on must stay; MoveDragged may have removed it
    // already, leaving -1.
    if (pressed >= 0 && pressed != m_cursorA && pressed != m_cursorB) {
        CRect plot;
        screen->GetRectInRoot(plot);
        int px;
        if (CursorX(pressed, px)) {
            screen->DrawStrip(back, px - 2 - plot.left, kStripWidth);
            RestoreStrip(window, back, pressed);
        }
    }
    DrawCursors(back);
    BlitToWindow(window, back);
}

// ---- Print ------------------------------------------------------------------------------------

void CGGraphCursor::ArrangePrintChildren(int scale) {
    if (CGGraphScreen* screen = Screen())
        SetPrintSize(screen->GetPrintRect().Width(), screen->GetPrintRect().Height());
    CGPrimitive::ArrangePrintChildren(scale);
}

COLORREF CGGraphCursor::GetPrintForegroundColour() {
    return GetPrintOptionFlag() ? kCursorColour : kBlack;
}

void CGGraphCursor::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (GetState() == GS_ACTIVE && GetRootPrintOption() == 0) PrintCursors(dc, info);
}

void CGGraphCursor::PrintCursors(CDC* dc, CPrintInfo*) {
    CGXAxis* time = TimeAxis();
    CGGraphScreen* screen = Screen();
    CGGraph* graph = Graph();
    if (!dc || !time || !screen || !graph) return;
    long long first, last;
    time->GetPrintIndexRange(first, last);
    CRect g, plot;
    graph->GetPrintRectInRoot(g);
    screen->GetPrintRectInRoot(plot);
    const int s = GetPrintScale();
    CPen line(PS_SOLID, 2, GetPrintForegroundColour());
    CPen circle(PS_SOLID, 2, kBlack);
    CPen* oldPen = dc->SelectObject(&line);
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    // B goes first so that A prints on top, as on the screen; an unset or off-page index is
    // skipped.
    for (long long index : {m_cursorB, m_cursorA}) {
        if (index < 0 || index < first || index > last) continue;
        int status = 0;
        const int x = time->IndexToPrintX(index, status) + g.left;
        if (status == 3) continue;
        dc->SelectObject(&line);
        dc->MoveTo(x, plot.top);
        dc->LineTo(x, plot.bottom);
        dc->SelectObject(&circle);
        ForEachWaveformAfter(screen, this, [&](CGGraphData* wave) {
            double value = 0;
            int sampleStatus = 3;
            wave->ReadSample(index, value, sampleStatus);
            if (!HasValue(sampleStatus)) return;
            int mapped = status;
            const int y = wave->GetValueAxis()->ValueToPrintY(value, mapped);
            if (mapped == 3 || !FitsPen(y)) return;
            const int yr = y + g.top;
            // Equal start and end points make Arc draw the closed circle. Its box grows with the
            // print scale: at s = 2 it runs from x - 6 to x + 7.
            dc->Arc(x - 3 * s, yr - 3 * s, x + 3 * s + 1, yr + 3 * s + 1, x + 3 * s + 1, yr,
                    x + 3 * s + 1, yr);
        });
    }
    if (oldBrush) dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}
