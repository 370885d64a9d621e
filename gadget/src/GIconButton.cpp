/*
 * Draws a button face from a bitmap, either one centred picture or one cell of a strip, over the
 * parent's background colour. The raised, pressed and hover paths all go through DrawCell and
 * differ in the cell they pass and in the edge drawn afterwards. Hover changes are painted into
 * the back buffer first and then shown.
 */
#include "gadget/GIconButton.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGIconButton, CGButton);

CGIconButton::CGIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int frameStyle, int mode, int cellWidth, int cellHeight, UINT imageId,
                           UINT maskId)
    : CGButton(parent, id, state, x, y, width, height, frameStyle), m_mode(mode),
      m_cellWidth(cellWidth), m_cellHeight(cellHeight) {
    if (imageId) m_image = GetBitmapResource(imageId);
    if (maskId) m_mask = GetBitmapResource(maskId);
}

COLORREF CGIconButton::GetBackgroundColour() {
    if (CGPrimitive* parent = PrimitiveParent(this)) return parent->GetBackgroundColour();
    return GetButtonScheme().face;
}

// Clamps to the cells the mode declares: with two cells a request for 2 gives 1. A count of 0
// gives 0, since the outer max is applied last.
int CGIconButton::CellFor(int wanted) const {
    int count = m_mode & GIM_CELL_COUNT;
    return std::max(0, std::min(count - 1, wanted));
}

void CGIconButton::DrawCell(CDC* dc, int cell) {
    CRect r;
    GetRectInRoot(r);
    ClipToVisible(dc);
    // Filling before the image check leaves a button without a bitmap with a plain background.
    dc->FillSolidRect(&r, GetBackgroundColour());
    CBitmap* image = CGBitmap::GetBitmapHandle(m_image);
    if (!image) return;
    if (m_mode & GIM_STRIP)
        BlitBitmapCellCentered(dc, r.left, r.top, r.right, r.bottom, image,
                               CGBitmap::GetBitmapHandle(m_mask), m_cellWidth, m_cellHeight, cell);
    else
        BlitBitmapCentered(dc, r.left, r.top, r.right, r.bottom, image);
}

void CGIconButton::DrawRaisedFace(CDC* dc) {
    // Active shows cell 0; inactive asks for cell 2, or the last cell of a shorter strip.
    DrawCell(dc, HasState(GS_ACTIVE) ? 0 : CellFor(2));
    if (m_frameStyle == 0) return;
    const GButtonScheme& s = GetButtonScheme();
    CRect r;
    GetRectInRoot(r);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, s.light[1], s.shadow[1]);
}

void CGIconButton::DrawPressedFace(CDC* dc) {
    DrawCell(dc, CellFor(1));
    const GButtonScheme& s = GetButtonScheme();
    CRect r;
    GetRectInRoot(r);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, s.shadow[1], s.light[1]);
}

void CGIconButton::OnMouseEnter(int x, int y) {
    CGButton::OnMouseEnter(x, y);
    // Only frameless, active buttons swap to cell 1 on hover.
    if (m_frameStyle != 0 || !HasState(GS_ACTIVE)) return;
    CDC* back = GetBackDC();
    if (!back) return;
    DrawCell(back, CellFor(1));
    ShowOnScreen();
}

void CGIconButton::OnMouseLeave(int x, int y) {
    CGButton::OnMouseLeave(x, y);
    if (m_frameStyle != 0 || !HasEffectiveState(GS_ACTIVE)) return;
    CDC* back = GetBackDC();
    if (!back) return;
    DrawCell(back, 0);
    // A frame in the background colour erases any frame left behind.
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour();
    Draw3DFrame(back, r.left, r.top, r.right, r.bottom, 1, background, background);
    ShowOnScreen();
}
