/*
 * Joins several sheet columns into one group that shares a background, a title area and the row
 * operations. The group lays its visible sub-columns side by side, paints behind them, and passes
 * row changes on to them before it applies the same change to itself. The check-and-value variants
 * fix the roles of the first two children: integers go to child 0 and doubles to child 1.
 * CreateParts has to run after construction to make that pair for the icon variant; until then its
 * setters do nothing and its getters return 3.
 */
#include "gadget/GSGroup.h"

#include "GSCellHelpers.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"
#include "gadget/GSToggleButtons.h"
#include "gadget/GSValues.h"

#include <algorithm>
#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSGroup, CGSheetArray);
GADGET_IMPLEMENT_CLASS(CGSCheckValues, CGSGroup);
GADGET_IMPLEMENT_CLASS(CGSCheckIconValues, CGSCheckValues);

namespace {
// Calls f for every sub-column, first to last.
template <typename F> void ForEachSubColumn(CGCore* group, F&& f) {
    // The child count ends the walk, so it does not depend on GetNext returning null after the
    // last child. The next child is read before f runs, and children that are not sheet columns
    // are skipped.
    CGCore* first = group->GetFirstChild();
    if (!first) return;
    int count = group->GetChildCount();
    CGCore* c = first;
    for (int i = 0; i < count && c; ++i) {
        CGCore* next = c->GetNext();
        if (c->IsKindOf(GRECORD(CGSheetArray))) f(static_cast<CGSheetArray*>(c));
        c = next;
    }
}
} // namespace

// ---- CGSGroup -------------------------------------------------------------------------------

CGSGroup::CGSGroup(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                   int fontHeight, const char* title, int subTitles)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_subTitles(subTitles) {}

// Hidden sub-columns take up no room. With widths 20, 30 and 50 and the second hidden, the others
// are placed at x = 0 and x = 20, and the group becomes 70 wide. The width given to the
// constructor is replaced by this sum.
void CGSGroup::ArrangeChildren() {
    CGSheet* sheet = GetSheet();
    long long tall = sheet ? static_cast<long long>(sheet->m_rowCount) * sheet->m_rowHeight : 0;
    // The product is made in 64 bits and limited to half of INT_MAX, so a very tall sheet cannot
    // wrap to a negative height. For example, 100,000,000 rows of 20 pixels are cut from
    // 2,000,000,000 to 1,073,741,823.
    int height = static_cast<int>(std::clamp(tall, 0LL, static_cast<long long>(INT_MAX / 2)));
    long long x = 0;
    ForEachSubColumn(this, [&](CGSheetArray* c) {
        if (!(c->GetState() & GS_VISIBLE)) return;
        c->SetPositionAndSize(static_cast<int>(x), 0, c->GetWidth(), height);
        x = std::min(x + c->GetWidth(), static_cast<long long>(INT_MAX / 2));
    });
    SetSize(static_cast<int>(x), height);
}

void CGSGroup::ArrangePrintChildren(int scale) {
    CGSheetArray::ArrangePrintChildren(scale);
    // Has to come before the loop below, which places the sub-columns by their scaled print
    // widths.
    ScaleChildrenPrintSize(scale);
    CGSheet* sheet = GetSheet();
    long long tall =
        sheet ? static_cast<long long>(scale) * sheet->m_rowCount * sheet->m_rowHeight : 0;
    int height = static_cast<int>(std::clamp(tall, 0LL, static_cast<long long>(INT_MAX / 2)));
    long long x = 0;
    ForEachSubColumn(this, [&](CGSheetArray* c) {
        if (!(c->GetState() & GS_VISIBLE)) return;
        c->SetPrintRect(static_cast<int>(x), 0, c->GetPrintRect().Width(), height);
        x = std::min(x + c->GetPrintRect().Width(), static_cast<long long>(INT_MAX / 2));
    });
    SetPrintSize(static_cast<int>(x), height);
}

// Paints only the row backgrounds, with a frame width of 1 whatever m_frameWidth is. The
// sub-columns are not drawn from here, unlike in DrawRow.
void CGSGroup::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row) {
        CRect cell;
        GetRowRect(row, cell);
        FillFramedCell(dc, cell, 1, CellBackground(IsRowSelected(row)));
    }
}

void CGSGroup::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    CRect cell;
    GetRowRect(row, cell);
    COLORREF background = CellBackground(IsRowSelected(row));
    if (m_frameWidth > 0)
        FillFramedCell(dc, cell, m_frameWidth, background);
    else
        dc->FillSolidRect(&cell, background);
    // The fill above has covered the whole row, so each visible sub-column must paint its part of
    // it again.
    ForEachSubColumn(this, [&](CGSheetArray* c) {
        if (c->GetState() & GS_VISIBLE) c->DrawRow(dc, row);
    });
}

// Takes the largest line count among the sub-columns, hidden ones included, and adds a line for
// the group's own title if it has a frame. Two one-line sub-columns give 2 with a frame and 1
// without.
int CGSGroup::GetTitleLineCount() {
    if (!m_subTitles) return 1;
    int lines = 0;
    ForEachSubColumn(this,
                     [&](CGSheetArray* c) { lines = std::max(lines, c->GetTitleLineCount()); });
    return lines + (m_frameWidth > 0 ? 1 : 0);
}

// A count below 1 gives the whole height to the group's own title.
int CGSGroup::OwnTitleBottom(int top, int bottom) {
    int n = m_subTitles ? GetTitleLineCount() : 1;
    // The group's own title gets one line's share from the top. With three lines between 0 and 60
    // it ends at 20, and the sub-columns get 20 to 60. The lower limit of 1 prevents a division by
    // zero when a frameless group has no sub-columns.
    return top + (bottom - top) / std::max(n, 1);
}

void CGSGroup::DrawTitles(CDC* dc, int top, int bottom, int pressed) {
    int middle = OwnTitleBottom(top, bottom);
    CRect r;
    GetRectInRoot(r);
    DrawTitleCell(dc, r.left, top, r.right, middle, pressed, FitTitleFont(dc), m_title);
    // With fewer than two lines the group's own title already fills the whole height, so no space
    // is left for sub-titles.
    if (!m_subTitles || GetTitleLineCount() < 2) return;
    ForEachSubColumn(this, [&](CGSheetArray* c) {
        if (!(c->GetState() & GS_VISIBLE)) return;
        if (pressed)
            c->DrawTitlePressed(dc, middle, bottom);
        else
            c->DrawTitle(dc, middle, bottom);
    });
}

void CGSGroup::DrawTitle(CDC* dc, int top, int bottom) {
    if (!m_subTitles) return CGSheetArray::DrawTitle(dc, top, bottom);
    DrawTitles(dc, top, bottom, 0);
}

void CGSGroup::DrawTitlePressed(CDC* dc, int top, int bottom) {
    if (!m_subTitles) return CGSheetArray::DrawTitlePressed(dc, top, bottom);
    DrawTitles(dc, top, bottom, 1);
}

void CGSGroup::PrintTitle(CDC* dc, int top, int bottom) {
    if (!m_subTitles) return CGSheetArray::PrintTitle(dc, top, bottom);
    int middle = OwnTitleBottom(top, bottom);
    CGSheetArray::PrintTitle(dc, top, middle);
    if (GetTitleLineCount() < 2) return;
    ForEachSubColumn(this, [&](CGSheetArray* c) {
        if (c->GetState() & GS_VISIBLE) c->PrintTitle(dc, middle, bottom);
    });
}

void CGSGroup::SetRowCount(int n) {
    // Tested before the loop, so a negative count reaches neither the sub-columns nor the group.
    if (n < 0) return;
    ForEachSubColumn(this, [&](CGSheetArray* c) { c->SetRowCount(n); });
    CGSheetArray::SetRowCount(n);
}

int CGSGroup::InsertRows(int at, int n) {
    // Sub-columns get the same position and count as the group, so that a row index means the same
    // row in each. Their return values are not used; the caller gets the group's own result.
    ForEachSubColumn(this, [&](CGSheetArray* c) { c->InsertRows(at, n); });
    return CGSheetArray::InsertRows(at, n);
}

int CGSGroup::DeleteRows(int at, int n) {
    ForEachSubColumn(this, [&](CGSheetArray* c) { c->DeleteRows(at, n); });
    return CGSheetArray::DeleteRows(at, n);
}

// ---- CGSCheckValues -------------------------------------------------------------------------

CGSCheckValues::CGSCheckValues(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                               int frameWidth, int fontHeight, const char* title)
    : CGSGroup(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, 1) {}

// Gives null if the child is missing or is not a sheet column, which is why each forwarding method
// tests the result.
CGSheetArray* CGSCheckValues::Part(int index) {
    CGCore* c = GetChild(index);
    return c && c->IsKindOf(GRECORD(CGSheetArray)) ? static_cast<CGSheetArray*>(c) : nullptr;
}

void CGSCheckValues::SetDoubleRange(double lower, double upper) {
    if (CGSheetArray* p = Part(1)) p->SetDoubleRange(lower, upper);
}

void CGSCheckValues::BeginEdit() {
    if (CGSheetArray* p = Part(1)) p->BeginEdit();
}

void CGSCheckValues::SetRowPrecision(int row, int decimals) {
    if (CGSheetArray* p = Part(1)) p->SetRowPrecision(row, decimals);
}

void CGSCheckValues::SetRowExponent(int row, int flag) {
    if (CGSheetArray* p = Part(1)) p->SetRowExponent(row, flag);
}

void CGSCheckValues::SetRowDouble(int row, double value) {
    if (CGSheetArray* p = Part(1)) p->SetRowDouble(row, value);
}

int CGSCheckValues::GetRowDouble(int row, double& value) {
    CGSheetArray* p = Part(1);
    return p ? p->GetRowDouble(row, value) : 3;
}

void CGSCheckValues::SetRowInt(int row, int value) {
    if (CGSheetArray* p = Part(0)) p->SetRowInt(row, value);
}

int CGSCheckValues::GetRowInt(int row, int& value) {
    CGSheetArray* p = Part(0);
    return p ? p->GetRowInt(row, value) : 3;
}

void CGSCheckValues::OnLButtonDown(UINT flags, int x, int y) {
    // The row is recorded before the base class handles the press, because OnLButtonUp reads it
    // back to know which row to tick.
    SetCurrentRow(RowAtPoint(x, y));
    CGSGroup::OnLButtonDown(flags, x, y);
}

void CGSCheckValues::OnLButtonUp(UINT flags, int x, int y) {
    CGSheetArray* check = Part(0);
    CGPrimitive* captured = GetCaptured();
    // A click that ends on a pressed part other than the check column also ticks that row's check.
    // The capture and the pressed flag are read before the base class handles the release, since
    // that handling may clear them, as EditOnRelease does with the flag.
    if (check && captured && captured != check && GetPressedPointerFlag()) {
        int row = GetCurrentRow();
        check->SetRowInt(row, 1);
        RedrawRow(check, row);
    }
    CGSGroup::OnLButtonUp(flags, x, y);
}

// ---- CGSCheckIconValues ---------------------------------------------------------------------

CGSCheckIconValues::CGSCheckIconValues(CGCore* parent, int id, DWORD state, int perRowStates,
                                       int width, int frameWidth, int fontHeight, const char* title,
                                       int faceCount, int faceWidth, int faceHeight,
                                       UINT faceBitmapId, UINT maskBitmapId)
    : CGSCheckValues(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_faceCount(faceCount), m_faceWidth(faceWidth), m_faceHeight(faceHeight),
      m_faceBitmapId(faceBitmapId), m_maskBitmapId(maskBitmapId) {}

// A second call would add a second pair that the forwarding never reaches.
void CGSCheckIconValues::CreateParts() {
    if (GetFirstChild()) return;
    // The icon column is as wide as a row is high and the value column takes the rest: a group 100
    // wide with rows of 20 splits into 20 and 80. The icons must be created first, as Part finds
    // the two by child index.
    int rowHeight = GetRowHeight();
    new CGSTogIconButtons(this, 0, GS_ACTIVE, m_perRowStates, rowHeight, 0, m_fontHeight,
                          static_cast<const char*>(nullptr), m_faceCount, m_faceWidth, m_faceHeight,
                          m_faceBitmapId, m_maskBitmapId);
    new CGSValues(this, 0, GS_ACTIVE, m_perRowStates, GetWidth() - rowHeight, 0, m_fontHeight,
                  nullptr, -999999999.0, 999999999.0, nullptr, nullptr);
    // Brings the new parts to the sheet's row count, as they were created after the group.
    if (CGSheet* sheet = GetSheet()) SetRowCount(sheet->m_rowCount);
}
