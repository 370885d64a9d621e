/*
 * Keeps the selected value axis as the one active axis, except in two zone modes that leave the
 * states as the base selection left them.
 */
#include "GTrendGraph.h"

#include "GYAxis.h"

GADGET_IMPLEMENT_CLASS(CGTrendGraph, CGGraphEx);

namespace {
constexpr int kMultiZone = 4;
constexpr int kAutoZone = 6;
} // namespace

CGTrendGraph::CGTrendGraph(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int margin, int barWidth, int fontHeight, int sampleCount)
    : CGGraphEx(parent, id, state, x, y, width, height, margin, barWidth, fontHeight),
      m_sampleCount(sampleCount) {}

void CGTrendGraph::SelectAxis(int n) {
    CGGraphEx::SelectAxis(n);
    if (m_zoneMode == kMultiZone || m_zoneMode == kAutoZone) return;
    // All axes are cleared first, so an n for which GetYAxis gives null leaves no axis active.
    for (int i = 0, count = GetYAxisCount(); i < count; ++i)
        GetYAxis(i)->SetState(0);
    if (CGYAxis* axis = GetYAxis(n)) axis->SetState(GS_ACTIVE);
}

int CGTrendGraph::RequestScroll(int flags, int delta, int x, int y) {
    if (flags & 1) return 0;
    return CGGraph::RequestScroll(flags, delta, x, y);
}
