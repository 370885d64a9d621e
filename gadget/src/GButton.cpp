/*
 * Draws a push button and turns a press followed by a release inside it into a click. The press
 * shows the pressed face, dragging across the edge swaps the faces, and the release shows the
 * raised face before OnClick fires the callback. The colours come from one scheme shared by the
 * buttons that use these default faces. Derived classes can replace the two faces or OnClick and
 * keep the rest.
 */
#include "gadget/GButton.h"

#include "gadget/GHelpers.h"

#include "platform/Input.h"
#include "platform/Window.h"

namespace {

GButtonScheme g_scheme = {
    0x02000000, 0x02C0C0C0, {0x02CACACA, 0x02FFFFFF}, {0x02000000, 0x029C9C9C},
    0x02000000, 0x02C0C0C0, {0x02000000, 0x029C9C9C}, {0x02000000, 0x029C9C9C},
};
// 1 while the face last shown for a press is the pressed one, 0 after a drag outside. One flag
// serves all buttons, and each press of an active button sets it anew.
int g_pressedPointer = 0;

} // namespace

const GButtonScheme& GetButtonScheme() {
    return g_scheme;
}

void SetButtonColours(COLORREF caption, COLORREF face, COLORREF lightOuter, COLORREF lightInner,
                      COLORREF shadowOuter, COLORREF shadowInner, COLORREF pressedCaption,
                      COLORREF pressedFace, COLORREF pressedLightOuter, COLORREF pressedLightInner,
                      COLORREF pressedShadowOuter, COLORREF pressedShadowInner) {
    // Only stores the colours; buttons take them up when they are next drawn.
    g_scheme = {caption,
                face,
                {lightOuter, lightInner},
                {shadowOuter, shadowInner},
                pressedCaption,
                pressedFace,
                {pressedLightOuter, pressedLightInner},
                {pressedShadowOuter, pressedShadowInner}};
}

int GetPressedPointerFlag() {
    return g_pressedPointer;
}

void SetPressedPointerFlag(int flag) {
    g_pressedPointer = flag;
}

GADGET_IMPLEMENT_CLASS(CGButton, CGPrimitive);

CGButton::CGButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                   int frameStyle)
    : CGPrimitive(parent, id, state, x, y, width, height), m_frameStyle(frameStyle) {}

void CGButton::DrawRaisedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, m_frameStyle, g_scheme.face,
                    g_scheme.light, g_scheme.shadow);
}

void CGButton::DrawPressedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, m_frameStyle, g_scheme.pressedFace,
                    g_scheme.pressedLight, g_scheme.pressedShadow);
}

BOOL CGButton::IsPressedUnderPointer() {
    CGPrimitive* parent = PrimitiveParent(this);
    // Only the button that holds its parent's capture can be down, so merely pointing at a button
    // leaves it raised.
    if (!parent || parent->GetCaptured() != this) return FALSE;
    CWnd* window = GetWindow();
    if (!window) return FALSE;
    CPoint p;
    ::GetCursorPos(&p);
    window->ScreenToClient(&p);
    CPoint origin;
    GetOriginInRoot(origin);
    // HitTest wants a point relative to the button: client point (120, 45) with the button's
    // origin at (100, 40) becomes (20, 5).
    return HitTest(p.x - origin.x, p.y - origin.y, GS_VISIBLE);
}

void CGButton::Draw(CDC* dc) {
    if (IsPressedUnderPointer())
        DrawPressedFace(dc);
    else
        DrawRaisedFace(dc);
}

// Draws into the back buffer first and then copies to the screen, so later repaints from the
// buffer show the same face.
void CGButton::ShowFace(bool pressed) {
    CDC* back = GetBackDC();
    if (!back) return;
    ClipToVisible(back);
    if (pressed)
        DrawPressedFace(back);
    else
        DrawRaisedFace(back);
    ShowOnScreen();
}

// Draws straight on the window and leaves the back buffer alone; the release brings both together
// again through ShowFace.
void CGButton::DrawFaceOnWindow(bool pressed) {
    CDC* window = GetWindowDC();
    if (!window) return;
    ClipToVisible(window);
    if (pressed)
        DrawPressedFace(window);
    else
        DrawRaisedFace(window);
}

void CGButton::OnLButtonDown(UINT, int, int) {
    if (!HasState(GS_ACTIVE)) return;
    g_pressedPointer = 1;
    ShowFace(true);
}

// A double click arrives as its second press.
void CGButton::OnLButtonDblClk(UINT flags, int x, int y) {
    OnLButtonDown(flags, x, y);
}

void CGButton::OnMouseDrag(UINT, int x, int y) {
    int inside = HitTest(x, y, GS_VISIBLE) ? 1 : 0;
    // Repaints only when the pointer crosses the edge, not on every move.
    if (inside == g_pressedPointer) return;
    g_pressedPointer = inside;
    DrawFaceOnWindow(inside != 0);
}

void CGButton::OnLButtonUp(UINT, int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    ShowFace(false);
    // A release outside cancels the click. OnClick comes last, after the raised face is on the
    // screen, so a slow handler does not leave the button looking pressed.
    if (HitTest(x, y, GS_VISIBLE)) OnClick();
}

void CGButton::OnClick() {
    FireCallback(GEV_CLICKED);
}
