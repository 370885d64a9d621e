/*
 * Keeps a number for each row of a gadget, with its decimals and exponent flag, and converts rows
 * to text and back. The entries sit in an array that runs parallel to the rows of CGSKeyGadget,
 * and CGSValuesEx adds a second array with limits per row. Entered text goes through
 * SetRowValueText to StoreValueText, which clamps the number before storing it. Changes to the row
 * count start in the most derived class, and each level adjusts its own array before calling its
 * base.
 */
#include "gadget/GSValues.h"

#include "GSCellHelpers.h"

#include "gadget/GHelpers.h"

#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSValues, CGSKeyGadget);
GADGET_IMPLEMENT_CLASS(CGSValuesEx, CGSValues);

// ---- CGSValues ------------------------------------------------------------------------------

CGSValues::CGSValues(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                     int frameWidth, int fontHeight, const char* title, double lower, double upper,
                     const double* initialValues, const int* initialDecimals)
    : CGSKeyGadget(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_lower(lower), m_upper(upper) {
    if (!ResizeRowEntries(m_rows, m_capacity, m_capacity, Row())) return;
    // The initial arrays are read up to m_rowCount entries, so they must be at least that long. A
    // null array gives 0.0 or 3 decimals instead.
    for (int row = 0; m_rows && row < m_rowCount; ++row) {
        m_rows[row].value = initialValues ? initialValues[row] : 0.0;
        m_rows[row].decimals = initialDecimals ? initialDecimals[row] : 3;
    }
}

CGSValues::~CGSValues() {
    delete[] m_rows;
}

void CGSValues::GetValueFormat(int row, CString& format) {
    if (Row* r = RowAt(row)) MakeNumberFormat(r->decimals, r->exponent, format);
}

// Values already stored are not clamped again. In CGSValuesEx these limits only fill new entries;
// existing ones keep their own.
void CGSValues::SetDoubleRange(double lower, double upper) {
    m_lower = lower;
    m_upper = upper;
}

void CGSValues::SetRowPrecision(int row, int decimals) {
    if (Row* r = RowAt(row)) r->decimals = decimals;
}

void CGSValues::SetRowExponent(int row, int flag) {
    if (Row* r = RowAt(row)) r->exponent = flag;
}

// Stores the value as given: the limits apply only to numbers that arrive as text.
void CGSValues::SetRowDouble(int row, double value) {
    if (Row* r = RowAt(row)) r->value = value;
}

int CGSValues::GetRowDouble(int row, double& value) {
    Row* r = RowAt(row);
    // With no such row the result is 3 and value stays untouched, so the caller must test the
    // result first.
    if (!r) return 3;
    value = r->value;
    return 0;
}

void CGSValues::GetRowValueText(int row, CString& text) {
    Row* r = RowAt(row);
    if (!r) return;
    CString format;
    GetValueFormat(row, format);
    text.Format(format, r->value);
    TidyExponentText(text);
}

void CGSValues::StoreValueText(int row, const char* text, double lower, double upper) {
    Row* r = RowAt(row);
    if (!r) return;
    double value = ReadRealNumber(text);
    // The lower limit is applied last and so wins if the two are reversed. With limits 0 and 10, a
    // parsed 12 is stored as 10.
    if (value > upper) value = upper;
    if (value < lower) value = lower;
    r->value = value;
}

void CGSValues::SetRowValueText(int row, const char* text) {
    StoreValueText(row, text, m_lower, m_upper);
}

void CGSValues::Draw(CDC* dc) {
    DrawValueRows(dc);
}

void CGSValues::DrawRow(CDC* dc, int row) {
    DrawValueRow(dc, row);
}

void CGSValues::OnLButtonUp(UINT flags, int x, int y) {
    EditOnRelease();
}

int CGSValues::InsertRows(int at, int n) {
    // The sum is taken in 64 bits because INT_MAX rows plus one more would overflow an int.
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    if (!InsertRowEntries(m_rows, m_rowCount, m_capacity, at, n, Row())) return m_rowCount;
    // The base comes last because the call above needs the row count and capacity from before the
    // insertion.
    return CGSKeyGadget::InsertRows(at, n);
}

int CGSValues::DeleteRows(int at, int n) {
    // Tested here as well as further down, because the entries below are moved before the base
    // class sees the request.
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_rows, m_rowCount, at, n);
    return CGSKeyGadget::DeleteRows(at, n);
}

void CGSValues::SetRowCount(int n) {
    if (n < 0) return;
    // Only growth past the capacity reallocates. Shrinking leaves the entries where they are.
    if (n > m_capacity && !ResizeRowEntries(m_rows, m_capacity, n, Row())) return;
    CGSKeyGadget::SetRowCount(n);
}

// ---- CGSValuesEx ----------------------------------------------------------------------------

CGSValuesEx::CGSValuesEx(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                         int frameWidth, int fontHeight, const char* title, double lower,
                         double upper, const double* initialValues, const int* initialDecimals)
    : CGSValues(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, lower, upper,
                initialValues, initialDecimals) {
    ResizeRowEntries(m_limits, m_capacity, m_capacity, Limits{lower, upper});
}

CGSValuesEx::~CGSValuesEx() {
    delete[] m_limits;
}

void CGSValuesEx::SetRowValueText(int row, const char* text) {
    // The constructor does not report a failed allocation, so m_limits is tested before each
    // direct use.
    if (!HasRow(row) || !m_limits) return;
    StoreValueText(row, text, m_limits[row].lower, m_limits[row].upper);
}

void CGSValuesEx::SetRowLimits(int row, double lower, double upper) {
    if (HasRow(row) && m_limits) m_limits[row] = Limits{lower, upper};
}

int CGSValuesEx::InsertRows(int at, int n) {
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    if (!InsertRowEntries(m_limits, m_rowCount, m_capacity, at, n, Limits{m_lower, m_upper}))
        return m_rowCount;
    return CGSValues::InsertRows(at, n);
}

int CGSValuesEx::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_limits, m_rowCount, at, n);
    return CGSValues::DeleteRows(at, n);
}

void CGSValuesEx::SetRowCount(int n) {
    if (n < 0) return;
    // Must run before the base call: CGSValues compares n with m_capacity again to decide whether
    // its own array has to grow.
    if (n > m_capacity && !ResizeRowEntries(m_limits, m_capacity, n, Limits{m_lower, m_upper}))
        return;
    CGSValues::SetRowCount(n);
}
