/*
 * Shows rows of icon buttons, of which the last one clicked stays selected. Each cell picks its
 * icon from a strip by the row's check value, enabled state and selection. A press makes the row
 * current and frames it, a drag takes the frame off and on as the pointer leaves and returns, and
 * a release over the same row selects it and fires GEV_CLICKED.
 */
#include "calgadget/GSValIconButtons.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"

GADGET_IMPLEMENT_CLASS(CGSValIconButtons, CGSToggleButtons);

namespace {
const COLORREF kPressedFrame = 0x020000FF;
}

CGSValIconButtons::CGSValIconButtons(CGCore* parent, int id, DWORD state, int perRowStates,
                                     int width, int frameWidth, int fontHeight, UINT titleId,
                                     int cellWidth, int iconWidth, int iconHeight, UINT iconId,
                                     UINT maskId)
    : CGSToggleButtons(parent, id, state, perRowStates, width, frameWidth, fontHeight, titleId, 0,
                       nullptr),
      m_cellWidth(cellWidth), m_iconWidth(iconWidth), m_iconHeight(iconHeight) {
    // An id of 0 means no bitmap: without icons the cells stay plain, and without a mask the icon
    // is drawn unmasked.
    m_icons = iconId ? GetBitmapResource(iconId) : nullptr;
    m_iconMask = maskId ? GetBitmapResource(maskId) : nullptr;
}

// A check value of 1 gives 1 for an enabled row, 5 for an enabled selected one and 3 for a
// disabled one. The disabled test comes first, so a disabled row does not show its selection here.
int CGSValIconButtons::IconIndex(int row) {
    int index = CheckOf(row);
    if (!(GetEffectiveRowState(row) & GS_ENABLED))
        index += 2;
    else if (row == m_selectedRow)
        index |= 4;
    return index;
}

void CGSValIconButtons::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawCell(dc, row);
}

// Draws a single row outside a full Draw, so it has to check visibility and set the clipping
// itself before DrawCell.
void CGSValIconButtons::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawCell(dc, row);
}

void CGSValIconButtons::DrawCell(CDC* dc, int row) {
    if (!dc) return;
    const GSheetColours& colours = GetSheetColours();
    CRect cell;
    GetRowRect(row, cell);
    COLORREF fill = IsRowSelected(row) ? colours.selectedBackground : colours.cellBackground;
    if (m_frameWidth > 0)
        DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, m_frameWidth, fill,
                          colours.edgeTopLeft, colours.edgeBottomRight);
    else
        dc->FillSolidRect(&cell, fill);
    // A hidden row still gets its background; just the icon is left out.
    if (GetEffectiveRowState(row) & GS_VISIBLE) {
        // An index past the strip shows no icon rather than pixels beyond it.
        long long source = static_cast<long long>(IconIndex(row)) * m_iconWidth;
        // The whole icon must lie in the strip. With icons 20 wide and a strip of 80, index 3 ends
        // at 80 and is drawn, index 4 is not.
        if (m_icons && source >= 0 && source + m_iconWidth <= m_icons->m_width) {
            CBitmap* image = CGBitmap::GetBitmapHandle(m_icons);
            if (m_iconMask)
                BlitBitmapCellCentered(dc, cell.left, cell.top, cell.right, cell.bottom, image,
                                       CGBitmap::GetBitmapHandle(m_iconMask), m_iconWidth,
                                       m_iconHeight, IconIndex(row));
            else
                BlitBitmapCellCenteredNoMask(dc, cell.left, cell.top, cell.right, cell.bottom,
                                             image, m_iconWidth, m_iconHeight, IconIndex(row));
        }
    }
    // Comes last so that the frame lies over the icon. It appears on the current row alone, so
    // SetCurrentRow must come before ShowRow.
    if (m_shownPressed && row == GetCurrentRow())
        Draw3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, 1, kPressedFrame,
                    kPressedFrame);
}

void CGSValIconButtons::ShowRow(int row, bool pressed) {
    // Set before drawing because DrawCell reads it.
    m_shownPressed = pressed;
    if (CDC* back = GetBackDC()) DrawRow(back, row);
    BlitRow(row);
}

void CGSValIconButtons::OnLButtonDown(UINT, int x, int y) {
    int row = RowAtPoint(x, y);
    SetCurrentRow(row);
    // The row becomes current even when it is not active; this flag decides whether the drag and
    // the release react to the press.
    m_pressRemembered = IsRowStateSet(row, GS_ACTIVE);
    if (m_pressRemembered) ShowRow(row, true);
}

void CGSValIconButtons::OnMouseDrag(UINT, int x, int y) {
    if (!m_pressRemembered) return;
    int row = GetCurrentRow();
    bool over = row >= 0 && RowAtPoint(x, y) == row;
    if (over != m_shownPressed) ShowRow(row, over);
}

void CGSValIconButtons::OnLButtonUp(UINT, int x, int y) {
    int row = GetCurrentRow();
    // Worked out before the flag is cleared on the next line.
    bool click = m_pressRemembered && row >= 0 && RowAtPoint(x, y) == row;
    m_pressRemembered = false;
    if (m_shownPressed) ShowRow(row, false);
    if (!click) return;
    m_selectedRow = row;
    // The formerly selected row changes its icon too, so redrawing the clicked row would not be
    // enough.
    Refresh();
    // Fired last, so the callback already finds the new m_selectedRow.
    OnClick();
}

void CGSValIconButtons::OnClick() {
    FireCallback(GEV_CLICKED);
}
