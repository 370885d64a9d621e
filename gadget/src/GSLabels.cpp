/*
 * Implements two sheet columns: one with free text per row, and one where a row shows an entry of
 * a shared label list and a click steps to the next entry. Both keep a per-row array beside the
 * rows that CGSheetArray manages, so inserts, deletes and growth change that array first, while
 * m_rowCount and m_capacity still describe the old layout, and then call the base class. In the
 * cyclic column a press records the row and shows a half-turned preview, a drag switches the
 * preview off and on, and the release stores the new index and fires the callback.
 */
#include "gadget/GSLabels.h"

#include "GSCellHelpers.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"

#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSLabels, CGSheetArray);
GADGET_IMPLEMENT_CLASS(CGSCyclicLabels, CGSheetArray);

namespace {
// The high byte 0x02 is the PALETTERGB form of a COLORREF and the other bytes run blue, green,
// red, so this is a light blue.
constexpr COLORREF kCycleMarkFill = 0x02FFB4B4;
constexpr COLORREF kCycleMarkOutline = 0x02000000;
} // namespace

// ---- CGSLabels ------------------------------------------------------------------------------

CGSLabels::CGSLabels(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                     int frameWidth, int fontHeight, const char* title)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title) {
    // Sized by m_capacity rather than m_rowCount, so SetRowCount can raise the count up to the
    // capacity without a new allocation. The code that reads m_texts tests it for null first.
    ResizeRowEntries(m_texts, m_capacity, m_capacity, CString());
}

CGSLabels::~CGSLabels() {
    delete[] m_texts;
}

int CGSLabels::SetAlignment(int alignment) {
    m_alignment = alignment;
    return 0;
}

// A null text is stored as an empty string and a missing row is ignored. Nothing is redrawn here;
// the new text appears at the next Draw or DrawRow.
void CGSLabels::SetRowText(int row, const char* text) {
    if (HasRow(row) && m_texts) m_texts[row] = text ? text : "";
}

// For a missing row the caller's text stays as it was, so it should not be read as a blank result.
void CGSLabels::GetRowText(int row, CString& text) {
    if (HasRow(row) && m_texts) text = m_texts[row];
}

// The fill comes first because it wipes the row's former text. A missing row or text array gives
// an empty cell.
void CGSLabels::DrawCell(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    bool selected = IsRowSelected(row);
    FillCell(dc, cell, m_frameWidth, CellBackground(selected));
    DrawDataTextInsetInRect(dc, cell, 4, m_alignment,
                            GetSheetCellTextColour(selected, GetRowState(row)), Handle(m_font),
                            HasRow(row) && m_texts ? m_texts[row].GetString() : "");
}

void CGSLabels::Draw(CDC* dc) {
    // The range 0 to -1 is empty, so the loop draws nothing unless GetVisibleRows supplies rows.
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawCell(dc, row);
}

// Draws one row outside a full Draw, so it checks visibility and sets the clip itself before
// painting.
void CGSLabels::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawCell(dc, row);
}

void CGSLabels::DrawPrint(CDC* dc, CPrintInfo* info) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    int scale = GetPrintScale();
    // Stops at the first row that does not exist, since m_texts is indexed directly below.
    for (int row = first; row <= last && HasRow(row) && m_texts; ++row) {
        CRect cell;
        GetPrintRowRect(row, cell);
        DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 8, kPrintInk);
        // The inset grows with the print scale to keep its proportion to the cell: 5 units at
        // scale 1, 20 at scale 4.
        DrawDataTextInsetInRect(dc, cell, 5 * scale, m_alignment, kPrintInk, Handle(m_printFont),
                                m_texts[row]);
    }
}

int CGSLabels::InsertRows(int at, int n) {
    // The sum is made in long long because an int could overflow: 2147483600 rows plus 100 is
    // above INT_MAX, and the insert is refused with the count unchanged.
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    // If the texts cannot be extended, the base class is not called and the column keeps its old
    // rows.
    if (!InsertRowEntries(m_texts, m_rowCount, m_capacity, at, n, CString())) return m_rowCount;
    return CGSheetArray::InsertRows(at, n);
}

int CGSLabels::DeleteRows(int at, int n) {
    // The range is checked before the texts move, so a refused delete leaves texts and rows in
    // step.
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_texts, m_rowCount, at, n);
    return CGSheetArray::DeleteRows(at, n);
}

void CGSLabels::SetRowCount(int n) {
    if (n < 0) return;
    // Memory is needed only beyond the capacity; a smaller count keeps the array as it is.
    if (n > m_capacity && !ResizeRowEntries(m_texts, m_capacity, n, CString())) return;
    CGSheetArray::SetRowCount(n);
}

// ---- CGSCyclicLabels ------------------------------------------------------------------------

CGSCyclicLabels::CGSCyclicLabels(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                                 int frameWidth, int fontHeight, const char* title, int labelCount,
                                 const UINT* labelIds)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title) {
    // labelIds must hold at least labelCount string ids. m_labelCount is set only once the array
    // exists, so a positive count also tells the other methods that m_labels can be indexed.
    if (labelCount > 0 && labelIds) {
        m_labels = CheckAlloc(new (std::nothrow) CString[labelCount], "CGSCyclicLabels()");
        if (m_labels) {
            m_labelCount = labelCount;
            for (int i = 0; i < labelCount; ++i)
                m_labels[i].LoadString(labelIds[i]);
        }
    }
    ResizeRowEntries(m_indexes, m_capacity, m_capacity, 0);
}

CGSCyclicLabels::~CGSCyclicLabels() {
    delete[] m_labels;
    delete[] m_indexes;
}

// Wraps the stored index into the label list, or gives -1 when there is nothing to show. In C++
// the remainder takes the sign of the dividend, hence the correction: with 3 labels, 7 shows label
// 1, and -1 leaves -1, which becomes 2.
int CGSCyclicLabels::ShownIndex(int row) {
    if (m_labelCount <= 0 || !HasRow(row) || !m_indexes) return -1;
    int i = m_indexes[row] % m_labelCount;
    return i < 0 ? i + m_labelCount : i;
}

void CGSCyclicLabels::GetRowValueText(int row, CString& text) {
    if (!HasRow(row)) return;
    int i = ShownIndex(row);
    text = i < 0 ? CString() : m_labels[i];
}

void CGSCyclicLabels::SetRowValueText(int row, const char* text) {
    if (!HasRow(row) || !m_indexes || !text) return;
    // Runs from the end, so of two equal labels the later one is chosen. The comparison is
    // case-sensitive, and a text that is not in the list leaves the row unchanged.
    for (int i = m_labelCount - 1; i >= 0; --i)
        if (m_labels[i].Compare(text) == 0) {
            m_indexes[row] = i;
            return;
        }
}

// Stores the value without wrapping it; GetRowInt returns it just so, and ShownIndex wraps it for
// display.
void CGSCyclicLabels::SetRowInt(int row, int value) {
    if (HasRow(row) && m_indexes) m_indexes[row] = value;
}

int CGSCyclicLabels::GetRowInt(int row, int& value) {
    if (!HasRow(row) || !m_indexes) return 3;
    value = m_indexes[row];
    return 0;
}

void CGSCyclicLabels::DrawContent(CDC* dc, const CRect& cell, DWORD state, bool selected,
                                  int label) {
    // The mark is the left half of an upward arrow at the cell's right edge. For a height of 20, s
    // is 8, q is 4 and x0 is 12 left of the edge: the tip is at x0 + 8, the head reaches out to
    // x0, and the shaft runs from x0 + 4 to x0 + 8.
    int t = cell.top, b = cell.bottom, h = b - t;
    int s = (h - 4) / 2, q = (h - 4) / 4, x0 = cell.right - (h / 2 + 2);
    const POINT mark[5] = {
        {x0 + s, t + 2}, {x0, t + 2 + s}, {x0 + q, t + 2 + s}, {x0 + q, b - 2}, {x0 + s, b - 2}};
    COLORREF fill = (state & GS_ENABLED) ? kCycleMarkFill : GetSheetColours().disabledText;
    DrawFilledPolygon(dc, 5, mark, fill, kCycleMarkOutline);
    if (label < 0) return;
    // A choice reads whole left of its mark, in a smaller size when it must.
    DrawTextInRect(dc, cell.left + 2, cell.top + 2, x0 - 1, cell.bottom - 2, GA_LEFT,
                   GetSheetCellTextColour(selected, state), Handle(m_font), m_labels[label]);
}

void CGSCyclicLabels::DrawRowReleased(CDC* dc, int row) {
    if (!HasRow(row)) return;
    CRect cell;
    GetRowRect(row, cell);
    bool selected = IsRowSelected(row);
    // The background is painted even for a hidden row, whose mark and label are then left out.
    FillCell(dc, cell, m_frameWidth, CellBackground(selected));
    DWORD state = GetEffectiveRowState(row);
    if (state & GS_VISIBLE) DrawContent(dc, cell, state, selected, ShownIndex(row));
}

void CGSCyclicLabels::DrawRowPressed(CDC* dc, int row) {
    if (!HasRow(row)) return;
    CRect cell, visible, clip;
    GetRowRect(row, cell);
    // Shrinking by one pixel leaves the cell's border untouched while the content appears to roll.
    cell.DeflateRect(1, 1);
    GetVisibleRect(visible);
    if (!::IntersectRect(&clip, &cell, &visible)) return;
    bool selected = IsRowSelected(row);
    // The two half-shifted contents reach beyond the cell, and without this clip they would paint
    // over the neighbouring rows.
    ClipDCToRect(dc, clip);
    dc->FillSolidRect(&clip, CellBackground(selected));
    DWORD state = GetEffectiveRowState(row);
    if (!(state & GS_VISIBLE)) return;
    int shown = ShownIndex(row);
    int next = shown < 0 ? -1 : (shown + 1) % m_labelCount;
    int h = cell.Height();
    CRect out = cell, in = cell;
    // Moves the current label up and the next one in from below so that they meet without a gap.
    // For h = 19 the first goes up 9 and the second down 10, and both meet 10 pixels below the
    // top.
    out.OffsetRect(0, -(h / 2));
    in.OffsetRect(0, h - h / 2);
    DrawContent(dc, out, state, selected, shown);
    DrawContent(dc, in, state, selected, next);
}

void CGSCyclicLabels::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRowReleased(dc, row);
}

void CGSCyclicLabels::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawRowReleased(dc, row);
}

// Paints the row in the back buffer and then copies that row to the screen; without a back buffer
// it does nothing.
void CGSCyclicLabels::ShowRow(int row, bool pressed) {
    CDC* back = GetBackDC();
    if (!back) return;
    if (pressed) {
        DrawRowPressed(back, row);
    } else {
        ClipToVisible(back);
        DrawRowReleased(back, row);
    }
    BlitRow(row);
}

void CGSCyclicLabels::OnLButtonDown(UINT flags, int x, int y) {
    int row = RowAtPoint(x, y);
    // The row is recorded even if it cannot be pressed, because the drag and release handlers take
    // it from here and not from their own coordinates.
    SetCurrentRow(row);
    if (m_labelCount > 0 && IsRowStateSet(row, GS_ACTIVE)) {
        SetPressedPointerFlag(1);
        ShowRow(row, true);
    } else {
        SetPressedPointerFlag(0);
    }
}

void CGSCyclicLabels::OnMouseDrag(UINT flags, int x, int y) {
    int row = GetCurrentRow();
    if (m_labelCount <= 0 || !IsRowStateSet(row, GS_ACTIVE)) return;
    int over = IsOverRow(this, x, y, row) ? 1 : 0;
    // Redraws only when the pointer crosses the row's border, not on each move inside or outside
    // it.
    if (over == (GetPressedPointerFlag() ? 1 : 0)) return;
    SetPressedPointerFlag(over);
    ShowRow(row, over != 0);
}

void CGSCyclicLabels::OnLButtonUp(UINT flags, int x, int y) {
    // A drag off the row has cleared the flag, so a release out there changes nothing.
    if (!GetPressedPointerFlag()) return;
    SetPressedPointerFlag(0);
    int row = GetCurrentRow();
    int shown = ShownIndex(row);
    if (shown < 0) return;
    // Steps from the shown index, not the stored one, which also brings an out-of-range value back
    // into the list: with 3 labels a stored 7 shows 1 and becomes 2. The callback comes last, so a
    // handler reads the new value.
    m_indexes[row] = (shown + 1) % m_labelCount;
    ShowRow(row, false);
    FireCallback(GEV_CHANGED);
}

int CGSCyclicLabels::InsertRows(int at, int n) {
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    if (!InsertRowEntries(m_indexes, m_rowCount, m_capacity, at, n, 0)) return m_rowCount;
    return CGSheetArray::InsertRows(at, n);
}

int CGSCyclicLabels::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_indexes, m_rowCount, at, n);
    return CGSheetArray::DeleteRows(at, n);
}

void CGSCyclicLabels::SetRowCount(int n) {
    if (n < 0) return;
    if (n > m_capacity && !ResizeRowEntries(m_indexes, m_capacity, n, 0)) return;
    CGSheetArray::SetRowCount(n);
}
