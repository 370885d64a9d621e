/*
 * Draws a sheet column of floating-point numbers and keeps a value, status, precision and exponent
 * flag for each row in m_rows. Screen and print drawing both take their text from GetRowValueText,
 * where a status text can stand in for the number. The array must hold at least m_rowCount
 * entries, so the row methods adjust it before they call the base class.
 */
#include "gadget/GSDigitals.h"

#include "GSCellHelpers.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSDigitals, CGSheetArray);

CGSDigitals::CGSDigitals(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                         int frameWidth, int fontHeight, const char* title)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title) {
    ResizeRowEntries(m_rows, m_capacity, m_capacity, Row());
}

CGSDigitals::~CGSDigitals() {
    delete[] m_rows;
}

void CGSDigitals::SetRowStatus(int row, int status) {
    if (Row* r = RowAt(row)) r->status = status;
}

void CGSDigitals::SetAllRowStatus(int status) {
    for (int row = 0; row < m_rowCount; ++row)
        SetRowStatus(row, status);
}

void CGSDigitals::SetRowDouble(int row, double value) {
    if (Row* r = RowAt(row)) r->value = value;
}

// Returns 3 and leaves value untouched if there is no such row, otherwise 0. A row with a nonzero
// status still gives its stored number.
int CGSDigitals::GetRowDouble(int row, double& value) {
    Row* r = RowAt(row);
    if (!r) return 3;
    value = r->value;
    return 0;
}

void CGSDigitals::SetRowPrecision(int row, int decimals) {
    if (Row* r = RowAt(row)) r->decimals = decimals;
}

void CGSDigitals::SetRowExponent(int row, int flag) {
    if (Row* r = RowAt(row)) r->exponent = flag;
}

// Leaves text as it was if the row does not exist. A nonzero status replaces the number in the
// text but does not erase the stored value.
void CGSDigitals::GetRowValueText(int row, CString& text) {
    Row* r = RowAt(row);
    if (!r) return;
    if (r->status != 0) {
        text = SampleStatusText(r->status);
        return;
    }
    CString format;
    MakeNumberFormat(r->decimals, r->exponent, format);
    text.Format(format, r->value);
    if (r->exponent) TidyExponentText(text);
}

void CGSDigitals::DrawCell(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    bool selected = IsRowSelected(row);
    // With a frame width of 0 nothing is filled here, so the background has to be painted
    // beforehand.
    if (m_frameWidth > 0) FillFramedCell(dc, cell, m_frameWidth, CellBackground(selected));
    CString text;
    GetRowValueText(row, text);
    DrawDataTextInsetInRect(dc, cell, 5, GA_RIGHT,
                            GetSheetCellTextColour(selected, GetRowState(row)), Handle(m_font),
                            text);
}

void CGSDigitals::Draw(CDC* dc) {
    if (IsOutsideScreenView(this)) return;
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawCell(dc, row);
}

void CGSDigitals::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    DrawCell(dc, row);
}

void CGSDigitals::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!IsOnPrintedPage(this)) return;
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    int scale = GetPrintScale();
    for (int row = first; row <= last; ++row) {
        CRect cell;
        GetPrintRowRect(row, cell);
        DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 8, kPrintInk);
        CString text;
        GetRowValueText(row, text);
        DrawDataTextInsetInRect(dc, cell, 5 * scale, GA_RIGHT, kPrintInk, Handle(m_printFont),
                                text);
    }
}

int CGSDigitals::InsertRows(int at, int n) {
    // The sum is made in 64 bits because an int sum could overflow before it is compared.
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    if (!InsertRowEntries(m_rows, m_rowCount, m_capacity, at, n, Row())) return m_rowCount;
    return CGSheetArray::InsertRows(at, n);
}

int CGSDigitals::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    // Must run before the base class call, since it needs the row count from before the deletion.
    DeleteRowEntries(m_rows, m_rowCount, at, n);
    return CGSheetArray::DeleteRows(at, n);
}

void CGSDigitals::SetRowCount(int n) {
    if (n < 0) return;
    // The array only grows here. A smaller count keeps the allocation, and a failed growth leaves
    // the old count in force.
    if (n > m_capacity && !ResizeRowEntries(m_rows, m_capacity, n, Row())) return;
    CGSheetArray::SetRowCount(n);
}
