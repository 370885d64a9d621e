/*
 * Implements a sheet column whose rows each hold a colour that the user can change. Pressing an
 * active row and releasing the pointer over it opens the colour dialog; an accepted colour is
 * stored, drawn and reported with GEV_CHANGED. The colours lie in m_colours, parallel to the rows
 * of the base class, so each change of the row count adjusts this array first and the base second.
 */
#include "gadget/GSColors.h"

#include "GSCellHelpers.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"

#include "platform/CommonDialogs.h"

#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSColors, CGSheetArray);

// Rows start at 0 unless initialColours is given; it must then hold at least m_rowCount entries.
// If the array cannot be allocated, the constructor stops, and the other methods test m_colours
// before using it.
CGSColors::CGSColors(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                     int frameWidth, int fontHeight, const char* title, const int* initialColours)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title) {
    if (!ResizeRowEntries(m_colours, m_capacity, m_capacity, 0)) return;
    for (int row = 0; initialColours && m_colours && row < m_rowCount; ++row)
        m_colours[row] = initialColours[row];
}

CGSColors::~CGSColors() {
    delete[] m_colours;
}

void CGSColors::SetRowInt(int row, int value) {
    if (HasRow(row) && m_colours) m_colours[row] = value;
}

// Returns 0 on success, or 3 with value left unchanged.
int CGSColors::GetRowInt(int row, int& value) {
    if (!HasRow(row) || !m_colours) return 3;
    value = m_colours[row];
    return 0;
}

// A pressed row shows the plain cell background in place of its colour. Clipping is left to the
// caller, as in DrawRow() and ShowRow().
void CGSColors::DrawRowPressed(CDC* dc, int row, int pressed) {
    if (!HasRow(row) || !m_colours) return;
    CRect cell;
    GetRowRect(row, cell);
    COLORREF fill =
        pressed ? GetSheetColours().cellBackground : static_cast<COLORREF>(m_colours[row]);
    FillFramedCell(dc, cell, m_frameWidth, fill);
}

void CGSColors::Draw(CDC* dc) {
    // This range is empty, so the loop draws nothing if no visible rows are filled in.
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRowPressed(dc, row, 0);
}

void CGSColors::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawRowPressed(dc, row, 0);
}

void CGSColors::ShowRow(int row, int pressed) {
    if (CDC* back = GetBackDC()) {
        ClipToVisible(back);
        DrawRowPressed(back, row, pressed);
    }
    BlitRow(row);
}

void CGSColors::OnLButtonDown(UINT flags, int x, int y) {
    int row = RowAtPoint(x, y);
    SetCurrentRow(row);
    if (IsRowStateSet(row, GS_ACTIVE)) {
        // The flag means that the pointer is over the row being pressed; dragging updates it and
        // the release reads it.
        SetPressedPointerFlag(1);
        ShowRow(row, 1);
    } else {
        SetPressedPointerFlag(0);
    }
}

void CGSColors::OnMouseDrag(UINT flags, int x, int y) {
    int row = GetCurrentRow();
    if (!IsRowStateSet(row, GS_ACTIVE)) return;
    int over = IsOverRow(this, x, y, row) ? 1 : 0;
    // Redraws only when the pointer enters or leaves the row, not on every move.
    if (over == (GetPressedPointerFlag() ? 1 : 0)) return;
    SetPressedPointerFlag(over);
    ShowRow(row, over);
}

void CGSColors::OnLButtonUp(UINT flags, int x, int y) {
    int row = GetCurrentRow();
    bool active = IsRowStateSet(row, GS_ACTIVE);
    if (active) ShowRow(row, 0);
    // Read before it is cleared. Both the flag and the pressed look are reset before the dialog
    // opens, because DoModal() runs its own message loop.
    bool held = GetPressedPointerFlag() != 0;
    SetPressedPointerFlag(0);
    if (!held || !active || !m_colours) return;
    // The mask keeps the three colour bytes and drops the top one: 0x020000FF becomes 0x0000FF.
    CColorDialog dialog(static_cast<COLORREF>(m_colours[row]) & 0xFFFFFF, CC_RGBINIT, GetWindow());
    if (dialog.DoModal() != IDOK) return;
    m_colours[row] = static_cast<int>(dialog.GetColor());
    ShowRow(row, 0);
    // Fired last, so a listener that calls GetRowInt() reads the new colour. Cancelling the dialog
    // fires nothing.
    FireCallback(GEV_CHANGED);
}

int CGSColors::InsertRows(int at, int n) {
    // The sum is formed in 64 bits, since the int addition itself could overflow.
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    // Needs the old m_rowCount, so it runs before the base class counts the new rows. On failure
    // neither side changes.
    if (!InsertRowEntries(m_colours, m_rowCount, m_capacity, at, n, 0)) return m_rowCount;
    return CGSheetArray::InsertRows(at, n);
}

int CGSColors::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    // Also works with the old row count and therefore precedes the base call.
    DeleteRowEntries(m_colours, m_rowCount, at, n);
    return CGSheetArray::DeleteRows(at, n);
}

void CGSColors::SetRowCount(int n) {
    if (n < 0) return;
    // The array grows before the base accepts the count; if that fails, the old count stays, so no
    // row lacks an entry.
    if (n > m_capacity && !ResizeRowEntries(m_colours, m_capacity, n, 0)) return;
    CGSheetArray::SetRowCount(n);
}
