/*
 * Lays out a trend pane from its tool bar area, control strip, curtain button and graph, and keeps
 * these parts in step. Several CGWave setters pass a value both to the graph and to the control
 * that shows it, and OnNotify sorts notification codes to handlers. CGKQWave redefines some of
 * these handlers to take settings from its pane's record in the document's current group, and it
 * lowers a zoom above the graph's highest step. A cursor change redraws the cursor lines through
 * the back buffer and scrolls the graph to follow.
 */
#include "GWave.h"

#include "GGraphCursor.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GTrendAxis.h"
#include "GViewerToolbar.h"

#include "gadget/GHelpers.h"
#include "gadget/GPullButton.h"
#include "gadget/GRoot.h"
#include "gadget/GScale.h"
#include "gadget/GScrollBar.h"

#include "platform/Print.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGKQWave, CGWave);

namespace {
constexpr COLORREF kPaneFrame = 0x02999999;
constexpr COLORREF kToolAreaColour = 0x02F4FAFC;
constexpr COLORREF kSelectedToolAreaColour = 0x02EAE3DD;
// The zone selector's buttons carry the zone codes in this order.
constexpr int kZoneOfButton[6] = {1, 5, 2, 3, 6, 4};
constexpr int kSmallestZoom = -20;
constexpr int kLargestZoom = 1000;

bool IsShown(const CGPrimitive* g) {
    return g && (g->GetState() & GS_VISIBLE);
}
} // namespace

// ---- CGWave ---------------------------------------------------------------------------

CGWave::CGWave(CGCore* parent, int id, DWORD state, int x, int y, int width, int height)
    : CGRowColumn(parent, id, state, x, y, width, height, 1, 1, kPaneFrame, 4, 1) {}

// Inverse of ButtonToZone: code 5 gives index 1, and an unknown code gives -1, which is no
// button's index.
int CGWave::ZoneToButton(int code) {
    for (int i = 0; i < 6; ++i)
        if (kZoneOfButton[i] == code) return i;
    return -1;
}

// An index outside 0 to 5 gives 0, which is no button's code.
int CGWave::ButtonToZone(int index) {
    return index >= 0 && index < 6 ? kZoneOfButton[index] : 0;
}

void CGWave::Draw(CDC* dc) {
    CGGroup::Draw(dc);
}

CGAxisBox* CGWave::AxisBox() const {
    return m_controlStrip ? m_controlStrip->GetAxisBox() : nullptr;
}

CGPrimitive* CGWave::ToolItem(int id) const {
    return m_toolBarArea ? static_cast<CGPrimitive*>(m_toolBarArea->FindDescendantById(id))
                         : nullptr;
}

// The axis box and the graph must agree on the zone. Layout calls this each time as well, so a
// part attached after SetZone still receives it.
void CGWave::PassZone() {
    if (CGAxisBox* box = AxisBox()) box->SetZoneMode(m_zone);
    if (m_trendGraph) m_trendGraph->SetZone(m_zone);
}

// Stacks the visible parts, and a hidden one takes no room. With no margins, a pane of 800 by 400,
// a tool row 30 high, a strip of 120 and a curtain button of 8 leave the graph at x 128, y 30, 672
// wide and 370 high.
void CGWave::ArrangeChildren() {
    PassZone();
    int x = m_leftMargin;
    int y = m_topMargin;
    const int width = GetWidth() - m_leftMargin - m_rightMargin;
    int height = GetHeight() - m_topMargin - m_bottomMargin;
    if (IsShown(m_toolBarArea)) {
        const int h = m_toolBarArea->GetHeight();
        m_toolBarArea->SetPositionAndSize(x, y, width, h);
        y += h;
        height -= h;
        m_toolBarArea->ArrangeChildren();
    }
    if (IsShown(m_controlStrip)) {
        m_controlStrip->SetPositionAndSize(x, y, m_controlStrip->GetWidth(), height);
        x += m_controlStrip->GetWidth();
        m_controlStrip->ArrangeChildren();
    }
    if (IsShown(m_curtainButton)) {
        m_curtainButton->SetPositionAndSize(x, y, m_curtainButton->GetWidth(), height);
        x += m_curtainButton->GetWidth();
    }
    if (IsShown(m_trendGraph)) {
        m_trendGraph->SetPositionAndSize(x, y, GetWidth() - m_rightMargin - x, height);
        m_trendGraph->ArrangeChildren();
    }
}

void CGWave::ArrangeTree() {
    if (!(GetState() & GS_VISIBLE)) return;
    ArrangeChildren();
    if (m_toolBarArea) m_toolBarArea->ArrangeTree();
    if (m_trendGraph) m_trendGraph->ArrangeTree();
    if (m_controlStrip) m_controlStrip->ArrangeTree();
    // The strip's width may have changed the graph's room.
    if (m_trendGraph) m_trendGraph->ArrangeTree();
}

void CGWave::OnNotify(int code, void* data) {
    switch (code) {
    case GN_SAMPLE_COUNT:
        OnSampleCountChanged(data);
        break;
    case GN_CODE3:
        OnNotify3(data);
        break;
    case GN_REFRESH:
        OnRefresh(data);
        break;
    case GN_CURSOR_A:
        OnCursorAChanged(data);
        break;
    case GN_CURSOR_B:
        OnCursorBChanged(data);
        break;
    case GN_SELECTED_CHANNEL:
        OnSelectedChannelChanged(data);
        break;
    case GN_FORMAT:
        OnFormatChanged(data);
        break;
    case GN_LABEL_NUMBER:
    case GN_LABEL_COMMENT:
    case GN_LABEL_TAG:
    case GN_MARKS:
        CGPrimitive::OnNotify(code, data);
        break;
    // Codes without a case are dropped here, so a new one needs its own case to reach the parts.
    default:
        break;
    }
}

void CGWave::ArrangePrintTree(int scale) {
    if (!(GetState() & GS_VISIBLE)) return;
    PassZone();
    const int width = GetPrintWidth();
    int height = GetPrintHeight();
    int top = 0;
    if (m_toolBarArea) {
        top = m_toolBarArea->GetHeight() * scale;
        m_toolBarArea->SetPrintRect(0, 0, width, top);
        m_toolBarArea->ArrangePrintTree(scale);
        height -= top;
    }
    // On paper the curtain button takes no width.
    if (m_curtainButton) m_curtainButton->SetPrintRect(0, top, 0, height);
    int strip = 0;
    if (m_controlStrip) {
        // The axis box is arranged first because its print width decides the strip's width on the
        // next line. A box 200 wide at scale 4 gives 200 + 20 = 220; a hidden strip gives 0 and
        // the graph takes the full width.
        if (CGAxisBox* box = AxisBox()) box->ArrangePrintTree(scale);
        if (IsShown(m_controlStrip) && AxisBox()) strip = AxisBox()->GetPrintWidth() + 5 * scale;
        m_controlStrip->SetPrintRect(0, top, strip, height);
        m_controlStrip->ArrangePrintTree(scale);
    }
    if (m_trendGraph) {
        m_trendGraph->SetPrintRect(strip, top, width - strip, height);
        m_trendGraph->ArrangePrintTree(scale);
    }
    if (m_controlStrip) m_controlStrip->ArrangePrintTree(scale);
    if (m_trendGraph) m_trendGraph->ArrangePrintTree(scale);
}

int CGWave::GetPageCount(CDC* dc) {
    return m_trendGraph ? m_trendGraph->GetPageCount(dc) : 0;
}

void CGWave::OnRefresh(void* data) {
    CGPrimitive::OnNotify(GN_REFRESH, data);
    const int zoom = GetZoom();
    // A zoom exactly at a limit already puts its button in state 1; otherwise the button gets 3.
    if (CGPrimitive* in = ToolItem(IDG_ZOOM_IN)) in->SetState(zoom <= kSmallestZoom ? 1 : 3);
    if (CGPrimitive* out = ToolItem(IDG_ZOOM_OUT)) out->SetState(zoom >= kLargestZoom ? 1 : 3);
}

void CGWave::OnFormatChanged(void* data) {
    CGPrimitive::OnNotify(GN_FORMAT, data);
}

void CGWave::OnSampleCountChanged(void* data) {
    if (m_trendGraph) m_trendGraph->OnNotify(GN_SAMPLE_COUNT, data);
}

void CGWave::OnNotify3(void* data) {
    if (m_trendGraph) m_trendGraph->OnNotify(GN_CODE3, data);
}

void CGWave::OnSelectedChannelChanged(void* data) {
    if (data) SetSelectedChannel(*static_cast<int*>(data));
}

void CGWave::SetGridGrey(int level) {
    if (m_controlStrip && m_controlStrip->GetGridScale())
        m_controlStrip->GetGridScale()->SetDoubleValue(level);
    if (m_trendGraph) m_trendGraph->SetGridGrey(level);
}

void CGWave::SetBackgroundGrey(int level) {
    if (m_controlStrip && m_controlStrip->GetBackgroundScale())
        m_controlStrip->GetBackgroundScale()->SetDoubleValue(level);
    if (m_trendGraph) m_trendGraph->SetScreenGrey(level);
}

int CGWave::SetZone(int code) {
    int changed = 0;
    if (code != m_zone) {
        m_zone = code;
        PassZone();
        changed = 1;
    }
    // Done even if the code is unchanged, so the selector is brought back in line with the zone in
    // force; the return value tells whether the zone changed.
    if (CGPrimitive* selector = ToolItem(IDG_ZONE_SELECTOR))
        selector->SetIntValue(ZoneToButton(code));
    return changed;
}

void CGWave::SetShowAlarm(int flag) {
    if (m_trendGraph) m_trendGraph->ShowAlarms(flag);
    if (CGPrimitive* button = ToolItem(IDG_SHOW_ALARM)) button->SetIntValue(flag);
}

void CGWave::SetClip(int flag) {
    if (m_trendGraph) m_trendGraph->SetAxisClip(flag);
    if (CGPrimitive* button = ToolItem(IDG_CLIP)) button->SetIntValue(flag);
}

void CGWave::SetTimeMode(int mode) {
    if (!m_trendGraph) return;
    if (auto* axis = dynamic_cast<CGTrendAxis*>(m_trendGraph->GetTimeAxis()))
        axis->SetRelative(mode);
}

// Turns the channel position into an axis button index, which the box and the graph share. Without
// a box the index is -1.
void CGWave::SetSelectedChannel(int position) {
    CGAxisBox* box = AxisBox();
    const int n = box ? box->FindActiveButton(position) : -1;
    if (box) box->SetIntValue(n);
    if (m_trendGraph) m_trendGraph->SelectAxis(n);
}

int CGWave::GetZoom() const {
    return m_trendGraph ? m_trendGraph->GetZoom() : 1;
}

void CGWave::SetZoom(int step) {
    if (m_trendGraph) m_trendGraph->SetZoom(step);
}

int CGWave::GetMaxZoomStep(const int* table, int count) const {
    return m_trendGraph ? m_trendGraph->GetMaxZoomStep(table, count) : 1;
}

// ---- CGKQWave -------------------------------------------------------------------------

CGKQWave::CGKQWave(CGCore* parent, int id, int paneIndex, DWORD state, int x, int y, int width,
                   int height)
    : CGWave(parent, id, state, x, y, width, height), m_paneIndex(paneIndex) {}

CGKQDocument* CGKQWave::Document() {
    return static_cast<CGKQDocument*>(FindAncestorOfKind(GRECORD(CGKQDocument)));
}

// The pointer leads into the document's current group, so it is fetched anew for each use and not
// kept; writing through it changes the document's data. Callers must expect null when there is no
// document or group or the pane index is out of range.
LONG* CGKQWave::Record() {
    CGKQDocument* document = Document();
    if (!document || m_paneIndex < 0 || m_paneIndex >= CGKQGroupData::kPanes) return nullptr;
    CGKQGroupData* group = document->CurrentGroup();
    return group ? group->Pane(m_paneIndex) : nullptr;
}

void CGKQWave::Draw(CDC* dc) {
    COLORREF light, shadow;
    Get3DColours(m_backgroundColour, light, shadow);
    CRect r;
    GetRectInRoot(r);
    // The low 16 bits of m_frame hold the depth, so 0x00010002 means 2.
    const int depth = static_cast<int>(m_frame & 0xFFFF);
    if (m_backgroundFlag == 1)
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, depth, m_backgroundColour, shadow,
                          shadow);
    else
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, depth, shadow, shadow);
}

void CGKQWave::ArrangeTree() {
    CGWave::ArrangeTree();
    // Comes after the layout because the highest zoom step is asked of the graph at its new size.
    CheckZoom();
}

void CGKQWave::CheckZoom() {
    if (!(GetState() & GS_VISIBLE)) return;
    CGKQDocument* document = Document();
    LONG* record = Record();
    if (!document || !record || record[pane::kUnit] == -1 || record[pane::kFifo] == -1) return;
    const int m = GetMaxZoomStep(pane::kZoomSteps, pane::kZoomStepCount);
    CGPrimitive* zoomOut = ToolItem(IDG_ZOOM_OUT);
    // A raised limit switches the button to 3 first, then the next line sets it to 1 if the zoom
    // has reached the new limit. With the limit going from 5 to 8, zoom 6 ends at state 3 and zoom
    // 8 at state 1. m_zoomLimit is updated after the comparison, which needs the old value.
    if (zoomOut && m_zoomLimit < m) zoomOut->SetState(3);
    if (zoomOut && record[pane::kZoom] >= m) zoomOut->SetState(1);
    m_zoomLimit = m;
    // A zoom above the limit is lowered in the record and the graph alike, and the document counts
    // as changed: zoom 6 with limit 4 becomes 4.
    if (record[pane::kZoom] > m) {
        record[pane::kZoom] = m;
        SetZoom(m);
        document->SetModifiedFlag(TRUE);
    }
}

void CGKQWave::OnLButtonDown(UINT flags, int x, int y) {
    CGWave::OnLButtonDown(flags, x, y);
    FireCallback(GEV_CLICKED);
}

void CGKQWave::OnNotify(int code, void* data) {
    // The base class would drop this code. Of the parts, the tool area alone is refreshed, since
    // its colour is what changes.
    if (code != GN_SELECTED_PANE) {
        CGWave::OnNotify(code, data);
        return;
    }
    UpdateSelectedLook(static_cast<CGKQDocument*>(data));
    if (m_toolBarArea) m_toolBarArea->Refresh();
}

void CGKQWave::DrawPrint(CDC* dc, CPrintInfo* info) {
    // The pane's parts print inside the container's printable area.
    if (info && info->m_bPreview) return;
    if (CGPrimitive* parent = dynamic_cast<CGPrimitive*>(GetParent()))
        parent->ClipToPrintVisible(dc);
}

void CGKQWave::UpdateSelectedLook(CGKQDocument* document) {
    COLORREF colour = kToolAreaColour;
    if (document && m_paneIndex == document->m_currentPane) {
        colour = kSelectedToolAreaColour;
        SetScrollTarget(m_trendGraph);
    }
    if (m_toolBarArea) m_toolBarArea->SetBackgroundColour(colour);
}

void CGKQWave::OnRefresh(void* data) {
    if (!(GetState() & GS_VISIBLE)) return;
    auto* document = static_cast<CGKQDocument*>(data);
    if (LONG* record = Record(); record && m_toolBarArea)
        m_toolBarArea->SetIntervalText(record[pane::kInterval], record[pane::kFactor]);
    UpdateSelectedLook(document);
    CGWave::OnRefresh(data);
}

void CGKQWave::OnFormatChanged(void* data) {
    if (GetState() & GS_VISIBLE) CGWave::OnFormatChanged(data);
}

void CGKQWave::OnSelectedChannelChanged(void*) {
    LONG* record = Record();
    if (!record) return;
    // The data argument is ignored because each pane has its own selected channel in its record.
    SetSelectedChannel(record[pane::kSelected]);
    ArrangeTree();
    Refresh();
}

void CGKQWave::SetGrid(int pattern) {
    if (m_trendGraph) m_trendGraph->SetGridStep(pattern);
    if (CGPrimitive* selector = ToolItem(IDG_GRID_SELECTOR)) selector->SetIntValue(pattern);
}

void CGKQWave::OnCursorAChanged(void* data) {
    FollowCursor(static_cast<CGKQDocument*>(data), 0);
}

void CGKQWave::OnCursorBChanged(void* data) {
    FollowCursor(static_cast<CGKQDocument*>(data), 1);
}

void CGKQWave::FollowCursor(CGKQDocument* document, int which) {
    if (GetState() == 0 || !document || !m_trendGraph) return;
    LONG* record = Record();
    CGGraphScreen* screen = m_trendGraph->GetScreen();
    auto* cursor =
        screen ? static_cast<CGGraphCursor*>(screen->FindChildOfKind(GRECORD(CGGraphCursor)))
               : nullptr;
    if (!record || !cursor) return;
    // The cast comes before the product, which can pass 32 bits: 3600000 ms times 1000 is above
    // 2147483647.
    const LONGLONG interval =
        static_cast<LONGLONG>(record[pane::kInterval]) * record[pane::kFactor];
    const LONG s0 = record[pane::kStartSeconds], ms0 = record[pane::kStartMs];
    const LONGLONG count = record[pane::kDataCount];
    // The document keeps the cursors independently of a pane; the start time, interval and count
    // turn them into this pane's own sample indexes.
    const LONGLONG a = document->CursorAToIndex(s0, ms0, interval, count);
    const LONGLONG b = document->CursorBToIndex(s0, ms0, interval, count);
    long long oldA, oldB;
    cursor->GetCursorIndexes(oldA, oldB);
    if (oldA == a && oldB == b) return;

    CDC* window = GetWindowDC();
    CDC* back = GetBackDC();
    if (!window || !back) {
        cursor->SetCursors(a, b);
        return;
    }
    // The old lines leave the back buffer and the window first.
    cursor->EraseBackground(back);
    cursor->BlitToWindow(window, back);
    const LONGLONG moved = which == 0 ? a : b;
    // Must follow the erasing, as the cursor still stands at its old lines until this call.
    cursor->SetCursors(a, b);
    if (moved < 0) return;

    auto* axis = dynamic_cast<CGTrendAxis*>(m_trendGraph->GetTimeAxis());
    if (!axis) return;
    const int view = screen->GetWidth();
    // Centres the moved cursor and keeps the result in range. With a view of 400, content of 1500
    // and the cursor at 1000, x is 800; at 1400 it would be 1200 and is held to 1100. At 100 it
    // would be -100 and becomes 0. Content narrower than the view also gives 0.
    long long x = axis->IndexToContentX(moved) - view / 2;
    x = std::min<long long>(x, std::max(0, screen->m_contentWidth - view));
    x = std::max<long long>(x, 0);
    // A pane that is not shown still takes the new scroll position and bar value, but this method
    // draws nothing more for it.
    const bool visible = HasEffectiveState(GS_VISIBLE);
    if (static_cast<int>(x) != screen->m_scrollX) {
        if (visible)
            m_trendGraph->SetScrollX(static_cast<int>(x));
        else
            m_trendGraph->ScrollTo(static_cast<int>(x), 0);
        if (m_trendGraph->m_hBar) m_trendGraph->m_hBar->SetIntValue(static_cast<int>(x));
        if (visible) {
            // The bar and the cursor go into the back buffer before ShowOnScreen, so that the
            // window gets them together with the scrolled graph.
            if (m_trendGraph->m_hBar) m_trendGraph->m_hBar->DrawTree(back);
            cursor->DrawTree(back);
            m_trendGraph->ShowOnScreen();
        }
    } else if (visible) {
        // The scroll position is unchanged, so redrawing the cursor lines is enough.
        cursor->DrawTree(back);
        cursor->BlitToWindow(window, back);
    }
}
