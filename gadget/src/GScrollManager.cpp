/*
 * Shows a large content area through a smaller view, with optional scroll bars. CGScroll holds the
 * scroll position and content size, once for the screen and once for print, while CGScrollManager
 * places the view and bars and keeps them in step. Bars and view register themselves with the
 * manager, so it must exist before them, and it copes with any of them being absent. SetScrollX
 * and SetScrollY follow a bar that has already moved, whereas ScrollTo moves the view and both
 * bars without drawing.
 */
#include "gadget/GScrollManager.h"

#include "gadget/GHelpers.h"
#include "gadget/GScrollBar.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGScroll, CGGroup);
GADGET_IMPLEMENT_CLASS(CGScrollManager, CGGroup);

namespace {
CGScrollManager* ManagerOf(CGCore* node) {
    CGCore* parent = node->GetParent();
    return parent && parent->IsKindOf(GRECORD(CGScrollManager))
               ? static_cast<CGScrollManager*>(parent)
               : nullptr;
}

int ClampScroll(int value, int content, int view) {
    // With content 500 and view 200 the result lies between 0 and 300. Content smaller than the
    // view gives a negative limit, and the outer max turns that into 0.
    return std::max(0, std::min(value, content - view));
}

DWORD StateOf(CGScrollBar* bar) {
    return bar ? bar->GetState() : 0;
}
} // namespace

// ---- Screen ----------------------------------------------------------------------------------

CGScroll::CGScroll(CGCore* parent, int id, DWORD state)
    : CGGroup(parent, id, state, 0, 0, 0, 0, 0, 1, 0x025E5E5E) {
    if (CGScrollManager* manager = ManagerOf(this)) manager->m_screen = this;
}

void CGScroll::SetScrollX(int x) {
    // Taken without clamping, since the bar has already limited its position. The tree is drawn
    // into the back buffer only; the manager then shows it on the screen.
    m_scrollX = x;
    if (CDC* back = GetBackDC()) DrawTree(back);
}

void CGScroll::SetScrollY(int y) {
    m_scrollY = y;
    if (CDC* back = GetBackDC()) DrawTree(back);
}

void CGScroll::FitContentToView() {
    m_contentWidth = GetWidth();
    m_contentHeight = GetHeight();
}

void CGScroll::SetScrollPos(int x, int y) {
    // Clamps against the current content and view sizes, so set those first. Nothing is drawn.
    m_scrollX = ClampScroll(x, m_contentWidth, GetWidth());
    m_scrollY = ClampScroll(y, m_contentHeight, GetHeight());
}

void CGScroll::SetContentSize(int width, int height) {
    m_contentWidth = width;
    m_contentHeight = height;
}

void CGScroll::SetPrintScrollPos(int x, int y) {
    m_printScrollX = ClampScroll(x, m_printContentWidth, GetPrintWidth());
    m_printScrollY = ClampScroll(y, m_printContentHeight, GetPrintHeight());
}

void CGScroll::SetPrintContentSize(int width, int height) {
    m_printContentWidth = width;
    m_printContentHeight = height;
}

void CGScroll::ContentToView(int x, int y, CPoint& out) const {
    out = CPoint(x - m_scrollX, y - m_scrollY);
}

void CGScroll::ViewToContent(int x, int y, CPoint& out) const {
    out = CPoint(x + m_scrollX, y + m_scrollY);
}

void CGScroll::ContentToPaper(int x, int y, CPoint& out) const {
    out = CPoint(x - m_printScrollX, y - m_printScrollY);
}

void CGScroll::GetChildOffset(CPoint& offset) {
    CGGroup::GetChildOffset(offset);
    // Adding the scroll position turns a point in the view into one in the content, as in
    // ViewToContent. Children rely on it to locate the mouse.
    offset.x += m_scrollX;
    offset.y += m_scrollY;
}

void CGScroll::GetPrintChildOffset(CPoint& offset) {
    CGGroup::GetPrintChildOffset(offset);
    offset.x += m_printScrollX;
    offset.y += m_printScrollY;
}

void CGScroll::OnNotify(int code, void* data) {
    // This notification clears the positions and sizes for both screen and print before the base
    // class handles it.
    if (code == 1) {
        m_scrollX = m_scrollY = m_contentWidth = m_contentHeight = 0;
        m_printScrollX = m_printScrollY = m_printContentWidth = m_printContentHeight = 0;
    }
    CGGroup::OnNotify(code, data);
}

// The halftone shows where the view reaches past the content's plate.
void CGScroll::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, 0x02FFFFFF, 0x02000000, 0);
    if (m_contentWidth < 1 || m_contentHeight < 1) return;
    CPoint at;
    ContentToView(0, 0, at);
    CRect plate(r.left + at.x, r.top + at.y, r.left + at.x + m_contentWidth,
                r.top + at.y + m_contentHeight);
    DrawFilled3DFrame(dc, plate.left, plate.top, plate.right, plate.bottom, 1, 0x025E5E5E,
                      0x02CACACA, 0x02000000);
}

// ---- Manager ---------------------------------------------------------------------------------

CGScrollManager::CGScrollManager(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                 int height, int margin, int barWidth, int backgroundFlag,
                                 COLORREF backgroundColour)
    : CGGroup(parent, id, state, x, y, width, height, static_cast<DWORD>(margin), backgroundFlag,
              backgroundColour),
      m_margin(margin), m_barWidth(barWidth) {
    // The root's wheel dispatch finds managers by this record.
    SetScrollManagerRecord(GRECORD(CGScrollManager));
}

void CGScrollManager::SetScrollX(int x) {
    if (m_screen) m_screen->SetScrollX(x);
    ShowOnScreen();
}

void CGScrollManager::SetScrollY(int y) {
    if (m_screen) m_screen->SetScrollY(y);
    ShowOnScreen();
}

void CGScrollManager::ScrollTo(int x, int y) {
    // View and bars each clamp the request to their own limits, which agree once SyncBars has run.
    // The caller redraws, as RequestScroll does.
    if (m_screen) m_screen->SetScrollPos(x, y);
    if (m_hBar) m_hBar->SetIntValue(x);
    if (m_vBar) m_vBar->SetIntValue(y);
}

void CGScrollManager::GetScrollPos(int& x, int& y) {
    // Without a view the arguments keep their old values, so callers should initialise them.
    if (!m_screen) return;
    x = m_screen->m_scrollX;
    y = m_screen->m_scrollY;
}

void CGScrollManager::GetContentSize(int& width, int& height) {
    if (!m_screen) return;
    width = m_screen->m_contentWidth;
    height = m_screen->m_contentHeight;
}

void CGScrollManager::GetViewSize(int& width, int& height) {
    if (!m_screen) return;
    width = m_screen->GetWidth();
    height = m_screen->GetHeight();
}

void CGScrollManager::SyncBars() {
    if (!m_screen) return;
    CGScroll* s = m_screen;
    // The view or content may have changed size, so the position is clamped before the bars copy
    // it.
    s->SetScrollPos(s->m_scrollX, s->m_scrollY);
    if (m_vBar) {
        // The range must be set before the value, because SetIntValue clamps against it. SetRange
        // also shows or hides the bar, which is what ArrangeTree watches for.
        m_vBar->SetRange(0, s->m_contentHeight, s->GetHeight());
        m_vBar->SetIntValue(s->m_scrollY);
    }
    if (m_hBar) {
        m_hBar->SetRange(0, s->m_contentWidth, s->GetWidth());
        m_hBar->SetIntValue(s->m_scrollX);
    }
}

void CGScrollManager::SetPrintPage(int page) {
    // Pages count from 0, across first and then down. With 3 pages across, page 4 is column 1 of
    // row 1. The test also guards the division.
    if (!m_screen || m_pagesAcross <= 0) return;
    m_screen->m_printScrollX = m_printOriginX + (page % m_pagesAcross) * m_pageStepX;
    m_screen->m_printScrollY = m_printOriginY + (page / m_pagesAcross) * m_pageStepY;
}

void CGScrollManager::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour(), light, shadow;
    Get3DColours(background, light, shadow);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, background, shadow, light);
    // The corner square exists only where both bars meet. StateOf gives 0 for an absent bar, so
    // both pointers are valid below.
    if (StateOf(m_vBar) != GS_ACTIVE || StateOf(m_hBar) != GS_ACTIVE) return;
    COLORREF corner;
    BrightenColour(background, corner);
    Get3DColours(corner, light, shadow);
    DrawFilled3DFrame(dc, r.right - m_vBar->GetWidth(), r.bottom - m_hBar->GetHeight(), r.right - 1,
                      r.bottom - 1, 1, corner, shadow, light);
}

void CGScrollManager::ArrangeChildren() {
    int w = GetWidth(), h = GetHeight(), m = m_margin, s = m_barWidth;
    bool vShown = m_vBar && (m_vBar->GetState() & GS_VISIBLE);
    bool hShown = m_hBar && (m_hBar->GetState() & GS_VISIBLE);
    // A shown bar replaces the margin on its side. With width 300, margin 2 and bar width 16, the
    // view is 282 wide beside the bar and 296 without it.
    if (m_screen)
        m_screen->SetPositionAndSize(m, m, vShown ? w - m - s : w - 2 * m,
                                     hShown ? h - m - s : h - 2 * m);
    if (m_vBar) m_vBar->SetPositionAndSize(w - s, 0, s, hShown ? h - s : h);
    if (m_hBar) m_hBar->SetPositionAndSize(0, h - s, vShown ? w - s : w, s);
}

void CGScrollManager::ArrangeTree() {
    DWORD h = StateOf(m_hBar), v = StateOf(m_vBar);
    // Showing one bar shrinks the view, which can make the other one necessary, so layout repeats
    // until neither state changes. If the vertical bar appears in pass 1 and its width brings up
    // the horizontal one in pass 2, pass 3 finds no change and returns. The sixth pass ends the
    // search, as the states could otherwise alternate forever.
    for (m_lastPasses = 1; m_lastPasses <= 6; ++m_lastPasses) {
        CGGroup::ArrangeTree();
        SyncBars();
        if (m_lastPasses == 6) break;
        DWORD nh = StateOf(m_hBar), nv = StateOf(m_vBar);
        if (nh == h && nv == v) return;
        h = nh;
        v = nv;
    }
    // The bars never settled.
    if (m_hBar) m_hBar->SetState(0);
    if (m_vBar) m_vBar->SetState(0);
    // Both bars now have state 0, and this last layout gives their room back to the view.
    CGGroup::ArrangeTree();
}

void CGScrollManager::OnLButtonDown(UINT flags, int x, int y) {
    // Makes this manager the target for later scroll requests before the click is passed on.
    SetScrollTarget(this);
    CGGroup::OnLButtonDown(flags, x, y);
}

BOOL CGScrollManager::CanScrollBy(int, int delta, int, int) {
    if (!HasEffectiveState(GS_ACTIVE) || !m_vBar || m_vBar->GetState() != GS_ACTIVE || !m_screen)
        return FALSE;
    // A positive delta scrolls up, which is possible unless the view is at the top. Otherwise some
    // content must remain below the view's lower edge.
    if (delta > 0) return m_screen->m_scrollY > 0;
    return static_cast<long long>(m_screen->m_scrollY) + m_screen->GetHeight() <
           m_screen->m_contentHeight;
}

int CGScrollManager::RequestScroll(int, int delta, int, int) {
    if (!m_vBar || !m_vBar->HasEffectiveState(GS_ACTIVE) || !m_screen) return 0;
    // One wheel notch is 120 and moves one line step, upward when positive. From position 50 with
    // line step 20, delta 120 gives 30. The integer division drops parts of a notch, so delta 60
    // moves nothing yet still returns 1.
    long long y =
        static_cast<long long>(delta / -120) * m_vBar->GetLineStep() + m_screen->m_scrollY;
    y = std::clamp(y, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX));
    ScrollTo(m_screen->m_scrollX, static_cast<int>(y));
    Redraw();
    ShowOnScreen();
    return 1;
}
