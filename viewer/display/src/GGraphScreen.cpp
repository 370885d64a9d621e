/*
 * Draws the plotting area of a graph: background, frame, grids, alarms, waveforms and cursor, on
 * screen and on paper. DrawTree and PrintTree paint these layers in the same order and take the
 * axes and plot lines from the parent graph. SetScrollX moves the picture already in the back
 * buffer and has DrawStrip paint only the uncovered columns, so a strip has to match what a full
 * DrawTree would show there. m_scrollX links screen columns to content columns, and
 * UpdateContentSize keeps it inside the width that sample count and zoom give.
 */
#include "GGraphScreen.h"

#include "GAlarm.h"
#include "GGraph.h"
#include "GGraphData.h"
#include "GTrendAxis.h"
#include "GYAxis.h"

#include "gadget/GHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

GADGET_IMPLEMENT_CLASS(CGGraphScreen, CGScroll);

namespace {
// The high byte 0x02 marks a palette-relative colour, as PALETTERGB builds it; the lower bytes
// hold blue, green and red.
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kFrameLight = 0x02CACACA;

bool IsVisible(CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}
} // namespace

CGGraphScreen::CGGraphScreen(CGCore* graph, int id, DWORD state, COLORREF gridColour,
                             COLORREF backgroundColour, int sampleCount)
    : CGScroll(graph, id, state), m_gridColour(gridColour), m_screenColour(backgroundColour),
      m_sampleCount(sampleCount) {}

CGGraphScreen::~CGGraphScreen() = default;

CGGraph* CGGraphScreen::Graph() const {
    return dynamic_cast<CGGraph*>(PrimitiveParent(this));
}

CGXAxis* CGGraphScreen::TimeAxis() const {
    CGGraph* graph = Graph();
    return graph ? graph->GetTimeAxis() : nullptr;
}

int CGGraphScreen::GetWaveformCount() const {
    return CountChildrenOfKind(GRECORD(CGGraphData));
}

CGGraphData* CGGraphScreen::GetWaveform(int n) const {
    if (n < 0) return nullptr;
    // The search goes by kind, so other children of the screen, such as the cursor or the alarm
    // manager, do not shift n.
    return static_cast<CGGraphData*>(FindNthChildOfKind(GRECORD(CGGraphData), n));
}

void CGGraphScreen::SetCursor(CGPrimitive* gadget, CGScreenCursor* cursor) {
    m_cursorGadget = gadget;
    m_cursor = cursor;
}

void CGGraphScreen::SetLineWidth(int width) {
    for (int i = 0, n = GetWaveformCount(); i < n; ++i)
        GetWaveform(i)->SetPenWidth(width);
}

void CGGraphScreen::DetachChannels() {
    for (int i = 0, n = GetWaveformCount(); i < n; ++i)
        GetWaveform(i)->SetChannel(nullptr);
}

void CGGraphScreen::SetWaveformState(int n, DWORD state) {
    if (CGGraphData* wave = GetWaveform(n)) wave->SetState(state);
}

void CGGraphScreen::SetWaveformChannel(int n, CGChannel* channel) {
    if (CGGraphData* wave = GetWaveform(n)) wave->SetChannel(channel);
}

void CGGraphScreen::SetHighlightedWaveform(int n) {
    m_highlighted = n;
    if (m_alarms) m_alarms->SetSelectedGroup(n);
}

void CGGraphScreen::SetAlarmStripHeight(int height) {
    if (m_alarms) m_alarms->SetStripHeight(height);
}

void CGGraphScreen::ShowAlarms(int flag) {
    m_alarmsShown = flag;
    if (m_alarms) m_alarms->SetState(flag ? static_cast<DWORD>(GS_ACTIVE) : 0);
}

int CGGraphScreen::GetAlarmAreaHeight() {
    return IsVisible(m_alarms) ? m_alarms->GetHeight() : 0;
}

int CGGraphScreen::GetPrintAlarmAreaHeight() {
    return IsVisible(m_alarms) ? m_alarms->GetPrintHeight() + 4 * GetPrintScale() : 0;
}

template <typename Visit> void CGGraphScreen::ForEachWaveformInOrder(Visit visit) {
    // Descending order leaves lower indexes on top, and the highlighted waveform comes last so
    // that no other waveform covers it. With four waveforms and 1 highlighted the visits run 3, 2,
    // 0, 1; a highlight out of range leaves 3, 2, 1, 0.
    const int n = GetWaveformCount();
    for (int i = n - 1; i >= 0; --i)
        if (i != m_highlighted) visit(GetWaveform(i));
    if (m_highlighted >= 0 && m_highlighted < n) visit(GetWaveform(m_highlighted));
}

void CGGraphScreen::DrawGrids(CDC* dc, const CRect& area) {
    CRect r;
    GetRectInRoot(r);
    if (CGXAxis* time = TimeAxis()) time->DrawGrid(dc, r.top, r.bottom, m_gridColour);
    if (CGGraph* graph = Graph()) {
        for (int i = 0, n = graph->GetYAxisCount(); i < n; ++i) {
            CGYAxis* axis = graph->GetYAxis(i);
            // Only visible axes in column 0 draw grid lines. The lines run from area.left to
            // area.right, so a strip repaint gets just its own part.
            if (IsVisible(axis) && axis->GetColumn() == 0)
                axis->DrawGrid(dc, area.left, area.right, m_gridColour);
        }
        if (CGPlotLines* trips = graph->GetTripLines()) trips->DrawPlotLines(dc, area);
        if (CGPlotLines* marks = graph->GetMarkLines()) marks->DrawPlotLines(dc, area);
    }
}

void CGGraphScreen::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    dc->FillSolidRect(&r, m_screenColour);
    // The frame one pixel outside: dark above and left, light below and
    // right.
    DrawEdgeLines(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, 1, kBlack);
    DrawEdgeLines(dc, r.left - 1, r.top - 1, r.right, r.bottom + 1, 4, kBlack);
    DrawEdgeLines(dc, r.left - 1, r.bottom, r.right + 1, r.bottom, 1, kFrameLight);
    DrawEdgeLines(dc, r.right, r.top, r.right, r.bottom + 1, 4, kFrameLight);
    DrawGrids(dc, r);
}

void CGGraphScreen::DrawTree(CDC* dc) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    ClipDCToRect(dc, visible);
    Draw(dc);
    if (m_alarms) m_alarms->DrawTree(dc);
    ForEachWaveformInOrder([&](CGGraphData* wave) { wave->DrawTree(dc); });
    if (IsVisible(m_cursorGadget)) m_cursorGadget->DrawTree(dc);
}

void CGGraphScreen::ClipStrip(CDC* dc, int x, int width) {
    CRect r;
    GetRectInRoot(r);
    // x counts from the screen's left edge, while the clip is in root coordinates. One
    // intersection keeps the strip on the screen, the other keeps it to the part now visible.
    CRect strip(r.left + x, r.top, r.left + x + width, r.bottom);
    CRect visible;
    GetVisibleRect(visible);
    strip.IntersectRect(&strip, &r);
    strip.IntersectRect(&strip, &visible);
    ClipDCToRect(dc, strip);
}

void CGGraphScreen::DrawStrip(CDC* dc, int x, int width) {
    if (!dc || width <= 0) return;
    ClipStrip(dc, x, width);
    CRect r;
    GetRectInRoot(r);
    CRect strip(r.left + x, r.top, r.left + x + width, r.bottom);
    strip.IntersectRect(&strip, &r);
    if (strip.IsRectEmpty()) return;
    dc->FillSolidRect(&strip, m_screenColour);
    DrawGrids(dc, strip);
    CGXAxis* time = TimeAxis();
    if (!time || GetChildCount() == 0) return;
    // Adding the scroll position turns screen columns into content columns. The end is inclusive:
    // x 370, width 30 and scroll 200 ask for columns 570 to 599.
    const int contentX = x + m_scrollX;
    long long first, last;
    time->GetStripIndexRange(contentX, contentX + width - 1, first, last);
    if (IsVisible(m_alarms)) m_alarms->DrawRange(dc, first, last);
    ForEachWaveformInOrder([&](CGGraphData* wave) {
        if (IsVisible(wave)) wave->DrawRange(dc, first, last);
    });
}

void CGGraphScreen::SetScrollX(int x) {
    if (x == m_scrollX) return;
    const int old = m_scrollX;
    // Stored before any drawing, because DrawStrip reads it, and before the early return, so that
    // a hidden screen still keeps its position.
    m_scrollX = x;
    CDC* back = GetBackDC();
    if (!back || !(GetEffectiveState() & GS_VISIBLE)) return;
    const long long dx = static_cast<long long>(x) - old;
    const int w = GetWidth();
    // After a jump of about three quarters of the width little can be reused, so everything is
    // redrawn; at width 400 that starts at 300 pixels.
    if (std::llabs(dx) >= (w / 4) * 3) {
        DrawTree(back);
        return;
    }
    CRect r;
    GetRectInRoot(r);
    const int d = static_cast<int>(dx), h = GetHeight();
    ClipToVisible(back);
    // Scrolling right by 30 at width 400 copies 370 columns from offset 30 to offset 0 and paints
    // the strip at 370. Scrolling left copies the other way and paints at 0.
    if (d > 0) {
        back->BitBlt(r.left, r.top, w - d, h, back, r.left + d, r.top, SRCCOPY);
        DrawStrip(back, w - d, d);
    } else {
        back->BitBlt(r.left - d, r.top, w + d, h, back, r.left, r.top, SRCCOPY);
        DrawStrip(back, 0, -d);
    }
    if (IsVisible(m_cursorGadget)) m_cursorGadget->DrawTree(back);
}

void CGGraphScreen::UpdateContentSize() {
    CGGraph* graph = Graph();
    auto* trend = graph ? dynamic_cast<CGTrendAxis*>(graph->GetTimeAxis()) : nullptr;
    if (!trend) return;
    // A positive zoom is samples per pixel, rounded up: 100 samples at 3 need 34 columns. A
    // negative zoom is pixels between samples: at -4 they need 1 + 4 * 99 = 397. Zero counts as 1.
    const long long z = trend->GetZoom() == 0 ? 1 : trend->GetZoom();
    const long long c = m_sampleCount;
    long long width = 0;
    if (c > 0) width = z <= 0 ? 1 - z * (c - 1) : (c + z - 1) / z;
    m_contentWidth = static_cast<int>(std::min<long long>(width, INT_MAX));
    m_contentHeight = GetHeight();
    // Content that has shrunk pulls the scroll position back to its new end; content narrower than
    // the screen gives 0.
    m_scrollX = std::max(0, std::min(m_scrollX, m_contentWidth - GetWidth()));
}

void CGGraphScreen::ArrangeChildren() {
    UpdateContentSize();
    CGScroll::ArrangeChildren();
}

void CGGraphScreen::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect p;
    GetPrintRectInRoot(p);
    // Paper gets no background fill and no frame, and its grid is black whatever m_gridColour
    // holds.
    if (CGXAxis* time = TimeAxis()) time->PrintGrid(dc, p.top, p.bottom, kBlack);
    CGGraph* graph = Graph();
    if (!graph) return;
    for (int i = 0, n = graph->GetYAxisCount(); i < n; ++i) {
        CGYAxis* axis = graph->GetYAxis(i);
        if (IsVisible(axis) && axis->GetColumn() == 0) axis->PrintGrid(dc, p.left, p.right, kBlack);
    }
    if (CGPlotLines* trips = graph->GetTripLines()) trips->PrintPlotLines(dc, p);
    if (CGPlotLines* marks = graph->GetMarkLines()) marks->PrintPlotLines(dc, p);
}

void CGGraphScreen::PrintTree(CDC* dc, CPrintInfo* info) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetPrintVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    ClipToPrintVisible(dc);
    DrawPrint(dc, info);
    if (m_alarms) m_alarms->PrintTree(dc, info);
    ForEachWaveformInOrder([&](CGGraphData* wave) { wave->PrintTree(dc, info); });
    if (IsVisible(m_cursorGadget)) m_cursorGadget->PrintTree(dc, info);
}
