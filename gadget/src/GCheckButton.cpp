/*
 * Draws a check box whose pressed face is a frame filled with its own check colour and whose
 * raised face is filled dark grey. A click flips the check, shows it and reports the change. The
 * disabled faces use the same two colours in a halftone with light grey.
 */
#include "gadget/GCheckButton.h"

#include "gadget/GHelpers.h"

GADGET_IMPLEMENT_CLASS(CGCheckButton, CGToggleButton);

namespace {
constexpr COLORREF kDarkGrey = 0x025E5E5E;
constexpr COLORREF kLightGrey = 0x02C0C0C0;
constexpr COLORREF kLighterGrey = 0x02CACACA;
constexpr COLORREF kBlack = 0x02000000;
} // namespace

// Takes any toggle button, not just a check box. The new check is stored and shown before the
// callback fires, so a receiver that asks for the state gets the new one.
void FlipCheckAndShow(CGToggleButton* button) {
    int checked = 0;
    button->GetCheck(checked);
    button->SetCheck(!checked);
    button->Redraw();
    button->ShowOnScreen();
    button->FireCallback(GEV_CHANGED);
}

CGCheckButton::CGCheckButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height, int checked, COLORREF checkColour)
    : CGToggleButton(parent, id, state, x, y, width, height, 1, checked),
      m_checkColour(checkColour) {}

void CGCheckButton::OnClick() {
    FlipCheckAndShow(this);
}

void CGCheckButton::DrawRaisedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kDarkGrey, kBlack, kLightGrey);
}

void CGCheckButton::DrawPressedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, m_checkColour, kBlack, kLighterGrey);
}

void CGCheckButton::DrawDisabledRaisedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, kDarkGrey, kLightGrey, 0);
}

void CGCheckButton::DrawDisabledPressedFace(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, m_checkColour, kLightGrey, 0);
}
