/*
 * Lays out and paints the tool row of a pane, with a button strip on the left and an interval box
 * at the right end. The strip itself is split between a screen of buttons and a scroll bar, and a
 * colour set on the row is handed down to that screen. The last function rates a grid of panes by
 * the room each cell gets.
 */
#include "GViewerToolbar.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GTimeFormat.h"

#include "platform/Print.h"

#include <algorithm>
#include <climits>

GADGET_IMPLEMENT_CLASS(CGKqToolBarManager, CGGroup);
GADGET_IMPLEMENT_CLASS(CGKQVWToolbar, CGToolbar);
GADGET_IMPLEMENT_CLASS(CGKQVWToolbarHScrollBar, CGToolbarHScrollBar);
GADGET_IMPLEMENT_CLASS(CGGFifoController, CGFifoController);

namespace {

bool IsShown(CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}

} // namespace

// ---- Tool bar area -----------------------------------------------------------------------------

CGKqToolBarManager::CGKqToolBarManager(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                       int height, DWORD frame, int backgroundFlag,
                                       COLORREF backgroundColour)
    : CGGroup(parent, id, state, x, y, width, height, frame, backgroundFlag, backgroundColour) {}

void CGKqToolBarManager::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF light, dark;
    MakeEdgeColours(m_backgroundColour, light, dark);
    dc->FillSolidRect(&r, m_backgroundColour);
    DrawLine(dc, r.left, r.top, r.right, r.top, 1, light);
    DrawLine(dc, r.left, r.bottom - 2, r.right, r.bottom - 2, 1, dark);
}

// Without both parts the base layout applies. Otherwise the box is pinned right with 2 pixels
// spare and the strip gets the rest: width 600 and box 80 put the box at 518, where the strip
// ends. A hidden strip lets the box move to the left edge. Children start at y 1, below the light
// line from Draw.
void CGKqToolBarManager::ArrangeChildren() {
    if (!m_toolbar || !m_intervalBox) {
        CGGroup::ArrangeChildren();
        return;
    }
    int w = GetWidth(), h = GetHeight(), boxWidth = m_intervalBox->GetWidth();
    if (IsShown(m_toolbar)) {
        m_intervalBox->SetPositionAndSize(w - boxWidth - 2, 1, boxWidth, h);
        m_toolbar->SetPositionAndSize(0, 1, w - boxWidth - 2, h);
    } else {
        m_intervalBox->SetPositionAndSize(0, 1, boxWidth, h);
    }
}

void CGKqToolBarManager::SetBackgroundColour(COLORREF colour) {
    CGGroup::SetBackgroundColour(colour);
    if (auto* screen = static_cast<CGPrimitive*>(FindDescendantOfKind(GRECORD(CGToolbarScreen))))
        screen->SetBackgroundColour(colour);
}

void CGKqToolBarManager::ArrangePrintChildren(int scale) {
    if (!m_intervalBox) {
        CGGroup::ArrangePrintChildren(scale);
        return;
    }
    // On paper the interval box is the one part given a place here; the button strip gets none.
    m_intervalBox->SetPrintRect(0, 1, m_intervalBox->GetWidth() * scale, GetHeight() * scale);
}

void CGKqToolBarManager::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (info && info->m_bPreview) return;
    if (auto* parent = dynamic_cast<CGPrimitive*>(GetParent())) parent->ClipToPrintVisible(dc);
}

void CGKqToolBarManager::SetIntervalText(int intervalMs, int multiplier) {
    auto* label = static_cast<CGPrimitive*>(FindDescendantById(kIntervalLabelId));
    if (!label) return;
    CString text;
    FormatInterval(intervalMs, multiplier, text);
    label->SetText(text);
}

// ---- Button strip ------------------------------------------------------------------------------

void CGKQVWToolbar::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour();
    dc->FillSolidRect(&r, background);
    if (!m_vBar || !m_hBar) return;
    const DWORD active = GS_VISIBLE | GS_ENABLED;
    // Both bits must be set on both bars; otherwise the corner where they meet keeps the plain
    // background.
    if ((m_vBar->GetState() & active) != active || (m_hBar->GetState() & active) != active) return;
    COLORREF bright, light, shadow;
    BrightenColour(background, bright);
    Get3DColours(bright, light, shadow);
    int left = r.right - m_vBar->GetWidth(), top = r.bottom - m_hBar->GetHeight();
    DrawFilled3DFrame(dc, left, top, r.right, r.bottom, 1, bright, light, shadow);
}

void CGKQVWToolbar::ArrangeChildren() {
    int w = GetWidth(), h = GetHeight(), m = m_margin, b = m_barWidth;
    if (m_layout == GTB_HORIZONTAL) {
        // The scroll bar is two buttons wide. With w = 400, m = 2 and b = 16 it starts at 366, and
        // the screen takes the 364 pixels from 2 up to it.
        int usable = w - 2 * m;
        if (IsShown(m_hBar)) {
            m_hBar->SetPositionAndSize(w - m - 2 * b, m, 2 * b, h - 2 * m - 2);
            usable -= 2 * b;
        }
        if (IsShown(m_screen)) m_screen->SetPositionAndSize(m, m, usable, h - 2 * m - 2);
    } else if (m_layout == GTB_VERTICAL) {
        if (IsShown(m_vBar)) m_vBar->SetPositionAndSize(m, m, w - 2 * m, 2 * b);
        if (m_screen) m_screen->SetPositionAndSize(m, m + 2 * b, w - 2 * m, h - 2 * m - 2 * b);
    }
}

// ---- Scroll bar --------------------------------------------------------------------------------

void CGKQVWToolbarHScrollBar::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour(), light, shadow;
    Get3DColours(background, light, shadow);
    // The shadow colour is used for both edges, which gives a flat outline.
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, background, shadow, shadow);
}

// ---- Pane container ----------------------------------------------------------------------------

int CGGFifoController::ScoreGrid(int width, int height, int columns, int rows) {
    // A grid without cells rates lowest, which also avoids a division by zero. Otherwise the
    // tighter side decides: 800 by 600 with 2 columns and 2 rows gives 392 for width and (300 -
    // 21) * 3 / 2 = 418 for height, so the result is 392.
    if (columns <= 0 || rows <= 0) return INT_MIN;
    return std::min(width / columns - 8, (height / rows - 21) * 3 / 2);
}
