/*
 * Horizontal axis that hands itself to a parent able to host a time axis, updates its range on a
 * size change and erases its own band across the graph.
 */
#include "GXAxis.h"

GADGET_IMPLEMENT_CLASS(CGXAxis, CGAxis);

CGXAxis::CGXAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 COLORREF colour)
    : CGAxis(parent, id, state, x, y, width, height, colour, 14, nullptr, nullptr) {
    if (auto* host = dynamic_cast<CGTimeAxisHost*>(parent)) {
        m_host = host;
        host->AdoptTimeAxis(this);
    }
}

void CGXAxis::SetSize(int width, int height) {
    CGAxis::SetSize(width, height);
    UpdateRange();
}

void CGXAxis::HostGraphRect(CRect& rect) {
    // Without a host the parent's rectangle stands in, and without a parent the axis's own.
    if (m_host) {
        m_host->GetGraphRectInRoot(rect);
        return;
    }
    CGPrimitive* parent = PrimitiveParent(this);
    if (parent)
        parent->GetRectInRoot(rect);
    else
        GetRectInRoot(rect);
}

void CGXAxis::EraseBackground(CDC* dc) {
    CRect graph;
    HostGraphRect(graph);
    CRect band;
    GetRectInRoot(band);
    int bottom = m_host ? m_host->GetAxisBackgroundBottom() : graph.bottom;
    // Stays a pixel inside the graph's left and right edges, leaving those columns untouched.
    CRect fill(graph.left + 1, band.top, graph.right - 1, bottom - 1);
    if (fill.IsRectEmpty()) return;
    int saved = dc->SaveDC();
    ClipDCToRect(dc, graph);
    dc->FillSolidRect(&fill, GetBackgroundColour());
    dc->RestoreDC(saved);
}
