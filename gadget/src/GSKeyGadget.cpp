/*
 * Handles focus, mouse and drawing for sheet columns whose cells can be edited, and adds a column
 * of integers on top of that. A press picks the current row, dragging updates the pressed flag,
 * and a release with the flag still set starts the edit. Drawing asks GetRowValueText for the
 * text, so a column type supplies its values through that method. Edited text comes back through
 * SetRowValueText, which limits it to the range.
 */
#include "gadget/GSKeyGadget.h"

#include "GSCellHelpers.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSKeyGadget, CGSheetArray);
GADGET_IMPLEMENT_CLASS(CGSIntValues, CGSKeyGadget);

// ---- CGSKeyGadget ---------------------------------------------------------------------------

BOOL CGSKeyGadget::CanFocus() {
    // Focus depends on the current row alone: other active rows do not help if this one is
    // inactive.
    return IsRowStateSet(GetCurrentRow(), GS_ACTIVE);
}

int CGSKeyGadget::FocusFirst() {
    return CanFocus() ? GetFocusToken() : 0;
}

int CGSKeyGadget::FocusLast() {
    return CanFocus() ? GetFocusToken() : 0;
}

void CGSKeyGadget::OnLButtonDown(UINT flags, int x, int y) {
    int row = RowAtPoint(x, y);
    SetCurrentRow(row);
    // An inactive row still becomes the current row, but without the flag the release will not
    // start an edit.
    SetPressedPointerFlag(IsRowStateSet(row, GS_ACTIVE) ? 1 : 0);
}

void CGSKeyGadget::OnMouseDrag(UINT flags, int x, int y) {
    int row = GetCurrentRow();
    // The current row stays the one that was pressed. Leaving it clears the flag and coming back
    // sets it again, so a release elsewhere cancels the edit.
    if (IsRowStateSet(row, GS_ACTIVE)) SetPressedPointerFlag(IsOverRow(this, x, y, row) ? 1 : 0);
}

void CGSKeyGadget::EditOnRelease() {
    if (!GetPressedPointerFlag()) return;
    SetPressedPointerFlag(0);
    ScrollRowIntoView(GetCurrentRow());
    BeginEdit();
}

void CGSKeyGadget::DrawValueCell(CDC* dc, int row, const char* text) {
    CRect cell;
    GetRowRect(row, cell);
    bool selected = IsRowSelected(row);
    FillCell(dc, cell, m_frameWidth, CellBackground(selected));
    DWORD state = GetEffectiveRowState(row);
    // Tested after the fill, so a hidden row shows an empty background instead of old text.
    if (!(state & GS_VISIBLE)) return;
    // Centres the text by height: a cell of 20 with a font height of 14 starts the text 3 pixels
    // down.
    TextOutAligned(dc, cell.right - 4, cell.top + (cell.Height() - m_fontHeight) / 2,
                   TA_RIGHT | TA_TOP, GetSheetCellTextColour(selected, state), Handle(m_font),
                   text);
}

void CGSKeyGadget::DrawValueRows(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row) {
        CString text;
        GetRowValueText(row, text);
        DrawValueCell(dc, row, text);
    }
}

void CGSKeyGadget::DrawValueRow(CDC* dc, int row) {
    ClipToVisible(dc);
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    CString text;
    GetRowValueText(row, text);
    DrawValueCell(dc, row, text);
}

// ---- CGSIntValues ---------------------------------------------------------------------------

CGSIntValues::CGSIntValues(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                           int frameWidth, int fontHeight, const char* title, int minimum,
                           int maximum, const int* initialValues)
    : CGSKeyGadget(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_minimum(minimum), m_maximum(maximum) {
    if (!ResizeRowEntries(m_values, m_capacity, m_capacity, 0)) return;
    // A non-null initialValues must hold at least m_rowCount numbers. They are copied without a
    // range check, and a null pointer leaves the rows at 0.
    for (int row = 0; initialValues && m_values && row < m_rowCount; ++row)
        m_values[row] = initialValues[row];
}

CGSIntValues::~CGSIntValues() {
    delete[] m_values;
}

// Values already stored are not adjusted; the new range applies to later calls of SetRowValueText.
void CGSIntValues::SetIntRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void CGSIntValues::SetRowInt(int row, int value) {
    if (HasRow(row) && m_values) m_values[row] = value;
}

int CGSIntValues::GetRowInt(int row, int& value) {
    if (!HasRow(row) || !m_values) return 3;
    value = m_values[row];
    return 0;
}

void CGSIntValues::GetRowValueText(int row, CString& text) {
    if (HasRow(row) && m_values) text.Format("%d", m_values[row]);
}

void CGSIntValues::SetRowValueText(int row, const char* text) {
    if (!HasRow(row) || !m_values) return;
    int value = ReadLimitedInteger(text);
    // With a range of 0 to 100, an entry of 250 is stored as 100. The minimum is applied last, so
    // it wins if the two limits are crossed.
    if (value > m_maximum) value = m_maximum;
    if (value < m_minimum) value = m_minimum;
    m_values[row] = value;
}

void CGSIntValues::Draw(CDC* dc) {
    DrawValueRows(dc);
}

void CGSIntValues::DrawRow(CDC* dc, int row) {
    DrawValueRow(dc, row);
}

void CGSIntValues::OnLButtonUp(UINT flags, int x, int y) {
    EditOnRelease();
}

int CGSIntValues::InsertRows(int at, int n) {
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    // Opens the gap while m_rowCount is still the old count, and new rows start at 0. If it fails,
    // the base class is not called and the count stays unchanged.
    if (!InsertRowEntries(m_values, m_rowCount, m_capacity, at, n, 0)) return m_rowCount;
    return CGSKeyGadget::InsertRows(at, n);
}

int CGSIntValues::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_values, m_rowCount, at, n);
    return CGSKeyGadget::DeleteRows(at, n);
}

void CGSIntValues::SetRowCount(int n) {
    if (n < 0) return;
    if (n > m_capacity && !ResizeRowEntries(m_values, m_capacity, n, 0)) return;
    CGSKeyGadget::SetRowCount(n);
}
