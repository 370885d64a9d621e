/*
 * Implements columns of on/off cells with three looks: a plain marker box, a bitmap face, and a
 * captioned button or check box. The base class holds the check values and handles the mouse,
 * while the two derived classes bring their own cell drawing. A press flips the value at once,
 * dragging off the row and back flips it again each time, and a release on the row only reports
 * the change. Insert, delete and resize run from the most derived class down, each level adjusting
 * its own per-row array before CGSheetArray changes the rows.
 */
#include "gadget/GSToggleButtons.h"

#include "GSCellHelpers.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <algorithm>
#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSToggleButtons, CGSheetArray);
GADGET_IMPLEMENT_CLASS(CGSTogIconButtons, CGSToggleButtons);
GADGET_IMPLEMENT_CLASS(CGSTogLabelButtons, CGSToggleButtons);

// ---- CGSToggleButtons -----------------------------------------------------------------------

CGSToggleButtons::CGSToggleButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                                   int frameWidth, int fontHeight, const char* title,
                                   const int* initialValues)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title) {
    // With no count of its own, this constructor reads one value per row, so a non-null
    // initialValues must have at least m_rowCount entries.
    CopyInitial(initialValues, m_rowCount);
}

CGSToggleButtons::CGSToggleButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                                   int frameWidth, int fontHeight, UINT titleId, int count,
                                   const int* initialValues)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, titleId) {
    CopyInitial(initialValues, count);
}

CGSToggleButtons::~CGSToggleButtons() {
    delete[] m_checks;
}

// Creates the check array for the full capacity with 0 as filler, then copies as many values as
// both the source and the column have. With 4 rows and a count of 2, rows 2 and 3 keep the filler;
// with a count of 10, only 4 values are read.
void CGSToggleButtons::CopyInitial(const int* values, int count) {
    if (!ResizeRowEntries(m_checks, m_capacity, m_capacity, 0) || !m_checks || !values) return;
    int n = std::min(count, m_rowCount);
    for (int row = 0; row < n; ++row)
        m_checks[row] = values[row];
}

// Keeps the value as given, so a number other than 0 and 1 can be read back until the row is
// flipped. The cell is not redrawn here.
void CGSToggleButtons::SetRowInt(int row, int value) {
    if (HasRow(row) && m_checks) m_checks[row] = value;
}

int CGSToggleButtons::GetRowInt(int row, int& value) {
    // The result 3 reports a missing row or array, and value is then left untouched.
    if (!HasRow(row) || !m_checks) return 3;
    value = m_checks[row];
    return 0;
}

// Directly inside a sheet screen the column paints its own cell frame and background. Under
// another parent, the cell drawing that asks this adds only the marker or caption.
bool CGSToggleButtons::FillsOwnCells() {
    CGCore* parent = GetParent();
    return parent && parent->IsKindOf(GRECORD(CGSheetScreen));
}

COLORREF CGSToggleButtons::RowBackground(int row) {
    return CellBackground(IsRowSelected(row));
}

void CGSToggleButtons::DrawCell(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    COLORREF background = RowBackground(row);
    if (FillsOwnCells()) FillFramedCell(dc, cell, 1, background);
    // Comes after the fill, so a hidden row still gets its background where this column paints it.
    if (!(GetEffectiveRowState(row) & GS_VISIBLE)) return;
    DrawMarkerBox(dc, cell.left + 4, cell.top + 4, cell.right - 4, cell.bottom - 4, background,
                  CheckOf(row));
}

void CGSToggleButtons::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawCell(dc, row);
}

// Used to draw a single row, so it has to test visibility and clip for itself. The row test also
// matters to cell drawing that indexes per-row arrays directly.
void CGSToggleButtons::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawCell(dc, row);
}

void CGSToggleButtons::Flip(int row) {
    if (!HasRow(row) || !m_checks) return;
    // Turns any non-zero value into 0 and 0 into 1, so two flips of a 5 give 1 and not 5.
    m_checks[row] = m_checks[row] == 0 ? 1 : 0;
    RedrawRow(this, row);
}

void CGSToggleButtons::OnLButtonDown(UINT flags, int x, int y) {
    int row = RowAtPoint(x, y);
    // Remembered for the drag and release handlers, which compare the pointer with this row.
    SetCurrentRow(row);
    if (IsRowStateSet(row, GS_ACTIVE)) {
        SetPressedPointerFlag(1);
        Flip(row);
    } else {
        SetPressedPointerFlag(0);
    }
}

// Leaving the row undoes the flip, coming back redoes it.
void CGSToggleButtons::OnMouseDrag(UINT flags, int x, int y) {
    int row = GetCurrentRow();
    if (!IsRowStateSet(row, GS_ACTIVE)) return;
    int over = IsOverRow(this, x, y, row) ? 1 : 0;
    // The flag tells whether the flip is in force now. Acting only when it differs from the
    // pointer's position gives one flip per crossing; without this test each mouse move would
    // toggle the value.
    if (over == (GetPressedPointerFlag() ? 1 : 0)) return;
    SetPressedPointerFlag(over);
    Flip(row);
}

void CGSToggleButtons::OnLButtonUp(UINT flags, int x, int y) {
    // Worked out before the flag is cleared, since it depends on it. The value was already changed
    // by the press, so a click only sends the notification.
    bool click = GetPressedPointerFlag() && IsOverRow(this, x, y, GetCurrentRow());
    SetPressedPointerFlag(0);
    if (click) OnClick();
}

void CGSToggleButtons::OnClick() {
    FireCallback(GEV_CHANGED);
}

int CGSToggleButtons::InsertRows(int at, int n) {
    // Adds in long long, as an int sum could overflow before it is compared; a refused insert
    // returns the current count.
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    // Needs the old row count to know which values to shift, so it runs before the base class
    // call.
    if (!InsertRowEntries(m_checks, m_rowCount, m_capacity, at, n, 0)) return m_rowCount;
    return CGSheetArray::InsertRows(at, n);
}

int CGSToggleButtons::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_checks, m_rowCount, at, n);
    return CGSheetArray::DeleteRows(at, n);
}

void CGSToggleButtons::SetRowCount(int n) {
    if (n < 0) return;
    // Within the capacity the array is left alone; beyond it, a failed resize keeps the old row
    // count.
    if (n > m_capacity && !ResizeRowEntries(m_checks, m_capacity, n, 0)) return;
    CGSheetArray::SetRowCount(n);
}

// ---- CGSTogIconButtons ----------------------------------------------------------------------

CGSTogIconButtons::CGSTogIconButtons(CGCore* parent, int id, DWORD state, int perRowStates,
                                     int width, int frameWidth, int fontHeight, const char* title,
                                     int faceCount, int faceWidth, int faceHeight,
                                     UINT faceBitmapId, UINT maskBitmapId)
    : CGSToggleButtons(parent, id, state, perRowStates, width, frameWidth, fontHeight, title,
                       nullptr),
      m_faceCount(faceCount), m_faceWidth(faceWidth), m_faceHeight(faceHeight) {
    LoadFaces(faceBitmapId, maskBitmapId);
}

CGSTogIconButtons::CGSTogIconButtons(CGCore* parent, int id, DWORD state, int perRowStates,
                                     int width, int frameWidth, int fontHeight, UINT titleId,
                                     int faceCount, int faceWidth, int faceHeight,
                                     UINT faceBitmapId, UINT maskBitmapId)
    : CGSToggleButtons(parent, id, state, perRowStates, width, frameWidth, fontHeight, titleId, 0,
                       nullptr),
      m_faceCount(faceCount), m_faceWidth(faceWidth), m_faceHeight(faceHeight) {
    LoadFaces(faceBitmapId, maskBitmapId);
}

// An id of 0 means no bitmap. Without faces the cell shows only its background, and without a mask
// the face is copied as a plain rectangle.
void CGSTogIconButtons::LoadFaces(UINT faceBitmapId, UINT maskBitmapId) {
    m_faces = faceBitmapId ? GetBitmapResource(faceBitmapId) : nullptr;
    m_mask = maskBitmapId ? GetBitmapResource(maskBitmapId) : nullptr;
}

// Picks the picture by state: 0 off, 1 on, and 2 more for a row that is not enabled. The result is
// limited to the last face, so with 3 faces both disabled states share face 2. The count is the
// low four bits of m_faceCount, and a count of 0 gives -1 for no picture.
int CGSTogIconButtons::FaceIndex(int row) {
    int faces = m_faceCount & 0x0F;
    if (faces <= 0) return -1;
    int face = CheckOf(row) != 0 ? 1 : 0;
    if (!(GetEffectiveRowState(row) & GS_ENABLED)) face += 2;
    return std::min(face, faces - 1);
}

void CGSTogIconButtons::DrawCell(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    // Fills the cell under any parent, unlike the marker and label variants, which ask
    // FillsOwnCells first.
    FillCell(dc, cell, m_frameWidth, RowBackground(row));
    if (!(GetEffectiveRowState(row) & GS_VISIBLE)) return;
    int face = FaceIndex(row);
    if (face < 0 || !m_faces) return;
    CBitmap* image = CGBitmap::GetBitmapHandle(m_faces);
    if (m_mask)
        BlitBitmapCellCentered(dc, cell.left, cell.top, cell.right, cell.bottom, image,
                               CGBitmap::GetBitmapHandle(m_mask), m_faceWidth, m_faceHeight, face);
    else
        BlitBitmapCellCenteredNoMask(dc, cell.left, cell.top, cell.right, cell.bottom, image,
                                     m_faceWidth, m_faceHeight, face);
}

// ---- CGSTogLabelButtons ---------------------------------------------------------------------

CGSTogLabelButtons::CGSTogLabelButtons(CGCore* parent, int id, DWORD state, int perRowStates,
                                       int width, int frameWidth, int fontHeight, const char* title,
                                       int style, COLORREF textColour, COLORREF backgroundColour,
                                       const int* initialValues)
    : CGSToggleButtons(parent, id, state, perRowStates, width, frameWidth, fontHeight, title,
                       initialValues),
      m_style(style), m_textColour(textColour), m_backgroundColour(backgroundColour) {
    // The base constructor has already made the checks; the captions get the same capacity so that
    // both arrays can be indexed by the same row.
    ResizeRowEntries(m_captions, m_capacity, m_capacity, CString());
}

CGSTogLabelButtons::~CGSTogLabelButtons() {
    delete[] m_captions;
}

void CGSTogLabelButtons::SetRowText(int row, const char* text) {
    if (HasRow(row) && m_captions) m_captions[row] = text ? text : "";
}

void CGSTogLabelButtons::GetRowText(int row, CString& text) {
    if (HasRow(row) && m_captions) text = m_captions[row];
}

// In style 0 the cell itself is the button and has its own colour, but a selected row still takes
// the normal selection colour.
COLORREF CGSTogLabelButtons::RowBackground(int row) {
    if (m_style == 0 && !IsRowSelected(row)) return m_backgroundColour;
    return CGSToggleButtons::RowBackground(row);
}

void CGSTogLabelButtons::DrawCell(CDC* dc, int row) {
    const GSheetColours& c = GetSheetColours();
    CRect cell;
    GetRowRect(row, cell);
    COLORREF background = RowBackground(row);
    if (FillsOwnCells()) FillFramedCell(dc, cell, 1, background);
    DWORD state = GetEffectiveRowState(row);
    if (!(state & GS_VISIBLE)) return;
    CRect inner = cell;
    inner.DeflateRect(1, 1);
    // The row is not checked here, so callers must pass an existing one.
    const char* caption = m_captions ? m_captions[row].GetString() : "";
    int on = CheckOf(row) != 0;
    if (m_style != 0) {
        // The box takes a square as wide as the cell is high, less 3 pixels on each side: a cell
        // 20 high gives a box of 14, and the caption starts 20 pixels from the inner left edge.
        int side = cell.Height();
        CRect box(inner.left, inner.top, inner.left + side, inner.top + side);
        box.DeflateRect(3, 3);
        DrawMarkerBox(dc, box.left, box.top, box.right, box.bottom, background, on);
        // The whole state is compared, not a single bit, so a state other than exactly GS_ACTIVE
        // gets the disabled text colour.
        DrawTextInRect(dc, inner.left + side, inner.top, inner.right, inner.bottom, GA_LEFT,
                       state == GS_ACTIVE ? c.cellText : c.disabledText, Handle(m_font), caption);
        return;
    }
    // Swapping the two edge colours turns the frame's relief over between off and on.
    Draw3DFrame(dc, inner.left, inner.top, inner.right, inner.bottom, 1,
                on ? c.edgeTopLeft : c.edgeBottomRight, on ? c.edgeBottomRight : c.edgeTopLeft);
    DrawTextInRect(dc, inner.left, inner.top, inner.right, inner.bottom, GA_CENTRE,
                   on ? kPressedText : m_textColour, Handle(m_font), caption);
}

int CGSTogLabelButtons::InsertRows(int at, int n) {
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    // Captions are shifted first, while the row count is still the old one. The parent class then
    // does the same for the checks and passes the insert on to CGSheetArray.
    if (!InsertRowEntries(m_captions, m_rowCount, m_capacity, at, n, CString())) return m_rowCount;
    return CGSToggleButtons::InsertRows(at, n);
}

int CGSTogLabelButtons::DeleteRows(int at, int n) {
    // Tested here as well as in the parent, because the captions would otherwise already have
    // moved when the parent refuses.
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_captions, m_rowCount, at, n);
    return CGSToggleButtons::DeleteRows(at, n);
}

void CGSTogLabelButtons::SetRowCount(int n) {
    if (n < 0) return;
    // The captions must grow before the parent raises the count, or new rows would index past
    // their end.
    if (n > m_capacity && !ResizeRowEntries(m_captions, m_capacity, n, CString())) return;
    CGSToggleButtons::SetRowCount(n);
}
