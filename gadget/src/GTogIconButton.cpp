/*
 * Draws a toggle button as a square icon cell with a caption to its right, and routes clicks
 * through a check helper in place of the base class's own flip and callback.
 */
#include "gadget/GTogIconButton.h"

#include "gadget/GCheckButton.h"

GADGET_IMPLEMENT_CLASS(CGTogIconButton, CGToggleButton);

CGTogIconButton::CGTogIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                 int height, int checked, COLORREF textColour, int fontHeight,
                                 const char* caption, int style, int cellWidth, int cellHeight,
                                 UINT imageId, UINT maskId)
    : CGToggleButton(parent, id, state, x, y, width, height, 1, checked),
      m_face(textColour, fontHeight, caption, style, cellWidth, cellHeight, imageId, maskId) {}

void CGTogIconButton::OnClick() {
    FlipCheckAndShow(this);
}

void CGTogIconButton::DrawFace(CDC* dc, int k) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour();
    dc->FillSolidRect(&r, background);
    int h = r.Height();
    // The cell is as wide as the button is high: at left 10 and height 20 it covers x 10 to 30,
    // and the caption starts at 32.
    m_face.DrawCell(dc, CRect(r.left, r.top, r.left + h, r.bottom), k);
    m_face.DrawCaption(dc, r.left + h + 2, r.top, r.right, r.bottom, HasEffectiveState(GS_ACTIVE),
                       background);
}
