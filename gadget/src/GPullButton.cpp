/*
 * Buttons that show and hide an attached panel by writing the panel's state, where 0 means hidden.
 * The plain button tracks the press and turns a release inside its area into OnClick. The tab
 * variants override OnClick to animate the change: the back buffer holds one complete picture, and
 * growing or shrinking strips of it are copied to the window with a wait between frames. Opening
 * lays out the new picture before the animation, while closing animates the old picture first and
 * changes the layout afterwards.
 */
#include "gadget/GPullButton.h"

#include "gadget/GHelpers.h"

#include "platform/Time.h"
#include "platform/Window.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGPullButton, CGButton);
GADGET_IMPLEMENT_CLASS(CGPullTabButton, CGPullButton);
GADGET_IMPLEMENT_CLASS(CGPullRightButton, CGPullTabButton);

namespace {
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kGrey = 0x02C0C0C0;
// A plain RGB value: the pressed and hover tabs are pale blue.
constexpr COLORREF kHoverTab = 0x00FFC0C0;
constexpr COLORREF kArrow = 0x02CA9696;
constexpr DWORD kFrameMs = 15;

void SleepWait(DWORD milliseconds) {
    Sleep(milliseconds);
}
GFrameWait g_wait = SleepWait;
} // namespace

// Passing null goes back to the plain Sleep wait. The previous function is returned so that a
// caller can put it back later; the setting is shared by all pull buttons.
GFrameWait SetPullFrameWait(GFrameWait wait) {
    GFrameWait previous = g_wait;
    g_wait = wait ? wait : SleepWait;
    return previous;
}

// ---- Plain pull button -------------------------------------------------------------------------

CGPullButton::CGPullButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           CGPrimitive* panel)
    : CGButton(parent, id, state, x, y, width, height, 1), m_panel(panel) {}

// A stored colour of -1 means unset, and the parent is then asked. With no parent either, -1 is
// returned and DrawTab leaves the area behind the tab unfilled.
COLORREF CGPullButton::GetBackgroundColour() {
    if (m_backgroundColour != static_cast<COLORREF>(-1)) return m_backgroundColour;
    if (CGPrimitive* parent = PrimitiveParent(this)) return parent->GetBackgroundColour();
    return static_cast<COLORREF>(-1);
}

void CGPullButton::SetIntValue(int value) {
    if (m_panel) m_panel->SetState(value ? DWORD(GS_ACTIVE) : DWORD(0));
}

// Yields the panel's whole state word rather than a plain 0 or 1, so callers should test it
// against zero.
int CGPullButton::GetIntValue(int& value) {
    value = m_panel ? static_cast<int>(m_panel->GetState()) : 0;
    return 0;
}

void CGPullButton::OnLButtonDown(UINT, int, int) {
    SetPressedPointerFlag(1);
    ShowFace(true);
}

// Redraws only when the pointer crosses the button's border, not on each move while it stays on
// one side.
void CGPullButton::OnMouseDrag(UINT, int x, int y) {
    int inside = HitTest(x, y, GS_VISIBLE) ? 1 : 0;
    if (inside == GetPressedPointerFlag()) return;
    SetPressedPointerFlag(inside);
    ShowFace(inside != 0);
}

void CGPullButton::OnLButtonUp(UINT, int x, int y) {
    if (!HitTest(x, y, GS_VISIBLE)) {
        // Released outside before a drag told us: the pressed face must not
        // stay behind.
        if (GetPressedPointerFlag()) ShowFace(false);
        return;
    }
    ShowFace(false);
    OnClick();
}

// The hover look is the face from DrawDisabledRaisedFace, painted straight into the back buffer
// over what the base class did. OnMouseLeave brings the raised face back.
void CGPullButton::OnMouseEnter(int x, int y) {
    CGButton::OnMouseEnter(x, y);
    CDC* back = GetBackDC();
    if (!back) return;
    ClipToVisible(back);
    DrawDisabledRaisedFace(back);
    ShowOnScreen();
}

void CGPullButton::OnMouseLeave(int x, int y) {
    CGButton::OnMouseLeave(x, y);
    ShowFace(false);
}

// ---- Tab-shaped pull buttons ------------------------------------------------------------------

void CGPullTabButton::DrawRaisedFace(CDC* dc) {
    DrawTab(dc, kGrey, kArrow);
}

void CGPullTabButton::DrawPressedFace(CDC* dc) {
    DrawTab(dc, kHoverTab, kBlack);
}

void CGPullTabButton::DrawDisabledRaisedFace(CDC* dc) {
    DrawTab(dc, kHoverTab, kArrow);
}

void CGPullTabButton::DrawArrow(CDC* dc, int left, int top, int width, int height,
                                bool pointsLeftWhenShown, COLORREF arrow) {
    // With left 0, width 23 and a shown panel, the tip lands at x 6 and the base at 16, so the
    // arrow points left. A hidden or absent panel swaps the two once more and it points right.
    int a = width - 3;
    int cy = top + height / 2;
    int halfHeight = static_cast<int>(0.3 * width);
    int tip = left + static_cast<int>(0.25 * a) + 1;
    int base = left + static_cast<int>(0.75 * a) + 1;
    if (!pointsLeftWhenShown) std::swap(tip, base);
    if (!m_panel || m_panel->GetState() == 0) std::swap(tip, base);
    POINT triangle[3] = {{tip, cy}, {base, cy - halfHeight}, {base, cy + halfHeight}};
    DrawFilledPolygon(dc, 3, triangle, arrow, kBlack);
}

void CGPullTabButton::OnClick() {
    CGPrimitive* parent = PrimitiveParent(this);
    if (m_panel && parent) {
        // About a tenth of the panel's width per frame, but at least 1, because a step of 0 would
        // keep the frame loops from ending.
        int step = std::max(1, m_panel->GetWidth() / 10);
        if (m_panel->GetState() == 0)
            SlideOpen(parent, step);
        else
            SlideShut(parent, step);
    } else if (m_panel) {
        SetIntValue(m_panel->GetState() == 0);
    }
    FireCallback(GEV_CHANGED);
}

void CGPullTabButton::ShowFrame() {
    if (CWnd* wnd = GetWindow()) wnd->UpdateWindow();
    // This blocks the caller, so a slide of 10 frames holds up the message loop for at least 150
    // ms.
    g_wait(kFrameMs);
}

void CGPullTabButton::SlideOpen(CGPrimitive* parent, int step) {
    // State and layout change first, so the buffer receives the finished open picture and the
    // rectangles read below are the new positions. Without a window context the buffer is still up
    // to date for a later paint.
    m_panel->SetState(GS_ACTIVE);
    parent->ArrangeTree();
    CDC* back = GetBackDC();
    CDC* window = GetWindowDC();
    if (!back) return;
    parent->DrawTree(back);
    if (!window) return;
    parent->ClipToVisible(window);
    parent->ClipToVisible(back);
    CRect pr, br;
    parent->GetRectInRoot(pr);
    GetRectInRoot(br);
    OpenFrames(window, back, pr, br, step);
    // The steps may stop short of the exact end position, so the complete picture is copied once
    // more.
    parent->BlitToWindow(window, back);
}

void CGPullTabButton::SlideShut(CGPrimitive* parent, int step) {
    CDC* back = GetBackDC();
    CDC* window = GetWindowDC();
    if (back && window) {
        parent->ClipToVisible(window);
        parent->ClipToVisible(back);
        CRect pr, br;
        parent->GetRectInRoot(pr);
        GetRectInRoot(br);
        COLORREF fill = GetBackgroundColour();
        if (fill == static_cast<COLORREF>(-1)) fill = parent->GetBackgroundColour();
        ShutFrames(window, back, pr, br, step, fill);
    }
    // Only now may the panel close: the frames above copy from the buffer that still shows it
    // open. The panel also closes when no context was available to animate with.
    m_panel->SetState(0);
    parent->ArrangeTree();
    parent->Redraw();
    parent->ShowOnScreen();
}

// ---- Pull-right button -------------------------------------------------------------------------

void CGPullRightButton::DrawTab(CDC* dc, COLORREF tab, COLORREF arrow) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour();
    if (background != static_cast<COLORREF>(-1)) dc->FillSolidRect(&r, background);
    int left = r.left + 1, top = r.top + 1, right = r.right - 2, bottom = r.bottom - 2;
    // The tab keeps its full height at the left and loses half its width at both ends on the
    // right. A rectangle of 12 by 60 at the origin gives a left edge from 1 to 58 and a right edge
    // from 5 to 54.
    int half = (right - left) / 2;
    POINT outline[4] = {{left, top}, {left, bottom}, {right, bottom - half}, {right, top + half}};
    DrawFilledPolygon(dc, 4, outline, tab, kBlack);
    DrawLine(dc, left, bottom, left, top, 1, kWhite);
    DrawLine(dc, left, top, right, top + half, 1, kWhite);
    DrawArrow(dc, left, top, r.Width(), r.Height(), true, arrow);
}

// The new layout slides in from the left: ever wider strips of the back
// buffer ending at the button's right edge are copied to the parent's left
// edge.
void CGPullRightButton::OpenFrames(CDC* window, CDC* back, const CRect& parent,
                                   const CRect& button, int step) {
    int y = button.top, h = button.Height(), width = button.Width();
    // The sum of c and width stays constant, so each strip ends at the button's right edge. With
    // left 100, button width 12 and step 10, the first strip starts at 90 and is 22 wide, ending
    // at 112.
    for (int c = m_rect.left - step; c >= 0; c -= step) {
        width += step;
        window->BitBlt(parent.left, y, width, h, back, parent.left + c, y, SRCCOPY);
        ShowFrame();
    }
}

// The old picture slides out to the left; the strip it leaves at the
// right is filled with the button's background.
void CGPullRightButton::ShutFrames(CDC* window, CDC* back, const CRect& parent,
                                   const CRect& button, int step, COLORREF fill) {
    int y = button.top, h = button.Height();
    int right = m_rect.right;
    // Here c plus the reduced right stays equal to m_rect.right. With left 100, right 112 and step
    // 10, the first copy takes 102 pixels starting at 10.
    for (int c = step; c <= m_rect.left; c += step) {
        window->FillSolidRect(parent.left + right, y, step, h, fill);
        right -= step;
        window->BitBlt(parent.left, y, right, h, back, parent.left + c, y, SRCCOPY);
        ShowFrame();
    }
}
