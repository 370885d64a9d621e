/*
 * A handle that resizes its parent by dragging. Button down marks the start and puts an outline on
 * the window, each move replaces that outline, and button up gives the parent its new rectangle
 * and has the surroundings laid out again. GetDragRect decides which side moves; the right-hand
 * variant here moves the right one within the set limits.
 */
#include "gadget/GSpreader.h"

#include "gadget/GHelpers.h"

#include "platform/Cursor.h"

GADGET_IMPLEMENT_CLASS(CGSpreader, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGRightSpreader, CGSpreader);

namespace {
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kBlack = 0x02000000;
} // namespace

CGSpreader::CGSpreader(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int frameDepth, int minimum, int maximum)
    : CGPrimitive(parent, id, state, x, y, width, height), m_frameDepth(frameDepth),
      m_minimum(minimum), m_maximum(maximum) {}

// The limits are just stored; a parent outside them keeps its size until the next drag.
void CGSpreader::SetIntRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void CGSpreader::GetLimits(int& minimum, int& maximum) {
    minimum = m_minimum;
    maximum = m_maximum;
}

void CGSpreader::DrawFace(CDC* dc, COLORREF fill) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, m_frameDepth, fill, kWhite, kBlack);
}

void CGSpreader::DrawRaisedFace(CDC* dc) {
    // The same test chooses the cursor in OnMouseEnter, so face and cursor agree on whether the
    // handle works.
    DrawFace(dc, HasEffectiveState(GS_ACTIVE) && !IsInert() ? 0x02B4E0E0 : 0x02C0C0C0);
}

void CGSpreader::DrawPressedFace(CDC* dc) {
    DrawFace(dc, 0x02B4B4E0);
}

// DrawFocusRect inverts pixels, so a second call with the same point erases the outline. Every
// outline must therefore be drawn exactly twice.
void CGSpreader::DrawDragOutline(int x, int y) {
    CDC* window = GetWindowDC();
    CRect r;
    if (!window || !GetDragRect(m_start.x, m_start.y, x, y, r)) return;
    ClipDCToRect(window, r);
    // Three nested rectangles make a frame three pixels thick.
    for (int i = 0; i < 3; ++i) {
        window->DrawFocusRect(&r);
        r.DeflateRect(1, 1);
    }
}

void CGSpreader::OnLButtonDown(UINT, int x, int y) {
    if (IsInert()) return;
    m_start = m_last = CPoint(x, y);
    m_dragging = true;
    if (CDC* back = GetBackDC()) {
        ClipToVisible(back);
        DrawPressedFace(back);
        ShowOnScreen();
    }
    // The outline exists on the window only, so it comes after ShowOnScreen, which would otherwise
    // paint over it.
    DrawDragOutline(x, y);
}

void CGSpreader::OnMouseDrag(UINT, int x, int y) {
    // Vertical movement alone changes nothing, and m_last keeps naming the point of the outline on
    // the window.
    if (IsInert() || !m_dragging || x == m_last.x) return;
    DrawDragOutline(m_last.x, m_last.y);
    DrawDragOutline(x, y);
    m_last = CPoint(x, y);
}

void CGSpreader::OnLButtonUp(UINT, int x, int y) {
    if (IsInert() || !m_dragging) return;
    m_dragging = false;
    // The outline on the window is the one of the last drag point, which
    // need not be the release point.
    DrawDragOutline(m_last.x, m_last.y);
    CRect r;
    CGPrimitive* parent = PrimitiveParent(this);
    // Without a sideways move the parent keeps its size, and OnClick is not called.
    if (x == m_start.x || !parent || !GetDragRect(m_start.x, m_start.y, x, y, r)) {
        Redraw();
        ShowOnScreen();
        return;
    }
    // The rectangle is in root coordinates; the parent's own rectangle is
    // kept in its parent's coordinates.
    CRect inRoot;
    parent->GetRectInRoot(inRoot);
    // If the parent is at 10 in its own parent and at 110 in the root, the shift is -100, and 110
    // to 260 becomes 10 to 160.
    r.OffsetRect(parent->GetRect().left - inRoot.left, parent->GetRect().top - inRoot.top);
    parent->SetRect(r.left, r.top, r.right, r.bottom);
    CGPrimitive* arranged = PrimitiveParent(parent);
    // Layout starts one level higher, so the parent's neighbours can adapt to its new size.
    if (!arranged) arranged = parent;
    arranged->ArrangeTree();
    arranged->Redraw();
    arranged->ShowOnScreen();
    OnClick();
}

void CGSpreader::OnMouseEnter(int x, int y) {
    SetCursor(HasEffectiveState(GS_ACTIVE) && !IsInert() ? IDC_SIZEWE : IDC_ARROW);
    ShowHelp();
}

void CGSpreader::OnMouseLeave(int x, int y) {
    CGPrimitive::OnMouseLeave(x, y);
    SetCursor(IDC_ARROW);
}

// A parent 300 wide dragged by 50 would become 350; a maximum of 320 cuts that to 320. The minimum
// is applied last and so wins if the two conflict.
BOOL CGRightSpreader::GetDragRect(int startX, int, int x, int, CRect& rect) {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent) return FALSE;
    parent->GetRectInRoot(rect);
    rect.right += x - startX;
    int minimum, maximum;
    GetLimits(minimum, maximum);
    if (rect.Width() > maximum) rect.right = rect.left + maximum;
    if (rect.Width() < minimum) rect.right = rect.left + minimum;
    return TRUE;
}
