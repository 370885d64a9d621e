/*
 * Shows numbered rows with an optional check bitmap in each, and adds check flags to the row
 * selection of CGSLine. A press in the left part of a row starts a check press, which keeps the
 * drag, release and timer events from the base until the button goes up; a press further right
 * leaves them all to the base. The flag flips at once on an active row, follows the pointer during
 * the drag and is reported by GEV_CHANGED on release if the change stands. Each change of the row
 * count also adjusts m_checks, so that flags stay with their rows.
 */
#include "GKqSCheckLine.h"

#include "KqCellLook.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSheet.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGKqSCheckLine, CGSLine);

namespace {
constexpr COLORREF kLabelColour = 0x025E5E5E;
// Shared by all check lines rather than kept in each, which lets IsCheckLinePressHeld answer
// without an object.
bool g_checkMode = false;
} // namespace

bool IsCheckLinePressHeld() {
    return g_checkMode;
}

// The second colour argument is ignored: the selected colour is derived from the normal one. A
// bitmap id of 0 leaves the rows without a check cell, and every row starts unchecked.
CGKqSCheckLine::CGKqSCheckLine(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                               int frameWidth, int fontHeight, const char* title, int firstNumber,
                               const char* format, COLORREF normalColour, COLORREF,
                               COLORREF furtherColour, UINT checkBitmapId, int cellWidth,
                               int cellHeight)
    : CGSLine(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, GA_RIGHT,
              firstNumber, format),
      m_normalColour(normalColour), m_selectedColour(kqcells::DarkEdge(normalColour) | 0x02000000),
      m_furtherColour(furtherColour),
      m_check(checkBitmapId ? GetBitmapResource(checkBitmapId) : nullptr), m_cellWidth(cellWidth),
      m_cellHeight(cellHeight) {
    m_checks.assign(static_cast<size_t>(std::max(m_rowCount, 0)), 0);
}

// A row that does not exist is ignored. Nothing is redrawn here, and any non-zero value is drawn
// as checked.
void CGKqSCheckLine::SetRowInt(int row, int value) {
    if (HasRow(row) && row < static_cast<int>(m_checks.size())) m_checks[row] = value;
}

// Returns 0 when the flag was read, or 3 for a missing row, in which case value stays as the
// caller set it.
int CGKqSCheckLine::GetRowInt(int row, int& value) {
    if (!HasRow(row) || row >= static_cast<int>(m_checks.size())) return 3;
    value = m_checks[row];
    return 0;
}

// The flags follow the rows only when the base took the change.
int CGKqSCheckLine::InsertRows(int at, int n) {
    // The count and the insertion point are taken before the base changes the rows. With 5 rows, 2
    // new ones and a point of 3, the base must report 7; two zeros then go in at 3, and the old
    // flags 3 and 4 move to 5 and 6.
    const int before = m_rowCount;
    const int point = InsertionPoint(at);
    const int after = CGSLine::InsertRows(at, n);
    if (after == before + n && n > 0)
        m_checks.insert(m_checks.begin() + std::min(point, static_cast<int>(m_checks.size())),
                        static_cast<size_t>(n), 0);
    m_checks.resize(static_cast<size_t>(std::max(m_rowCount, 0)), 0);
    return after;
}

int CGKqSCheckLine::DeleteRows(int at, int n) {
    // Validity has to be asked while the rows still exist. Without the erase, the resize below
    // would cut flags from the end, and the remaining rows would take over those of deleted ones.
    const bool valid = CanDeleteRows(at, n);
    const int after = CGSLine::DeleteRows(at, n);
    if (valid && at + n <= static_cast<int>(m_checks.size()))
        m_checks.erase(m_checks.begin() + at, m_checks.begin() + at + n);
    m_checks.resize(static_cast<size_t>(std::max(m_rowCount, 0)), 0);
    return after;
}

// Rows that remain keep their flags, and added rows start unchecked.
void CGKqSCheckLine::SetRowCount(int n) {
    CGSLine::SetRowCount(n);
    m_checks.resize(static_cast<size_t>(std::max(m_rowCount, 0)), 0);
}

void CGKqSCheckLine::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRow(dc, row);
}

void CGKqSCheckLine::DrawRow(CDC* dc, int row) {
    CRect r;
    GetRowRect(row, r);
    const bool selected = IsRowSelected(row);
    const COLORREF background = selected ? m_selectedColour : m_normalColour;
    dc->FillSolidRect(&r, background);
    DrawEdgeLines(dc, r.left, r.top, r.right - 1, r.bottom - 1, 1, kqcells::LightEdge(background));
    DrawEdgeLines(dc, r.left, r.top, r.right - 1, r.bottom - 1, 2 | 8,
                  kqcells::DarkEdge(background));
    int textLeft = r.left + 5;
    if (m_check) {
        // The margin that centres the cell vertically also serves as its left margin: a 13-pixel
        // cell in a 21-pixel row sits 4 pixels in from the top and left.
        const int margin = (r.Height() - m_cellHeight) / 2;
        const int left = r.left + margin, top = r.top + margin;
        int value = 0;
        GetRowInt(row, value);
        BlitBitmapCellCenteredNoMask(dc, left, top, left + m_cellWidth, top + m_cellHeight,
                                     CGBitmap::GetBitmapHandle(m_check), m_cellWidth, m_cellHeight,
                                     value ? 1 : 0);
        textLeft = left + m_cellWidth + 5;
    }
    CString text;
    FormatRowNumber(row, text);
    DrawTextAt(dc, textLeft, r.top + (r.Height() - m_fontHeight) / 2, TA_LEFT | TA_TOP,
               selected ? kqcells::kRed : kLabelColour, CGFont::GetFontHandle(m_font), text);
}

void CGKqSCheckLine::DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed,
                                   CGFont* font, const char* text) {
    kqcells::DrawFlatTitleCell(this, dc, left, top, right, bottom,
                               pressed ? m_selectedColour : m_normalColour, font, text);
}

// Repaints a single row in the back buffer and copies it out. Without a back buffer nothing is
// drawn, though the flag has already changed.
void CGKqSCheckLine::ShowRow(int row) {
    if (CDC* back = GetBackDC()) {
        ClipToVisible(back);
        DrawRow(back, row);
        BlitRow(row);
    }
}

void CGKqSCheckLine::Flip(int row) {
    if (!HasRow(row) || row >= static_cast<int>(m_checks.size())) return;
    m_checks[row] = m_checks[row] ? 0 : 1;
    ShowRow(row);
}

void CGKqSCheckLine::OnLButtonDown(UINT flags, int x, int y) {
    CPoint offset;
    GetChildOffset(offset);
    // The check area is as wide as a row is high, measured after adding the child offset. It
    // applies even when there is no check bitmap.
    if (x + offset.x >= GetRowHeight()) {
        g_checkMode = false;
        CGSLine::OnLButtonDown(flags, x, y);
        return;
    }
    g_checkMode = true;
    const int row = RowAtPoint(x, y);
    // The pressed row becomes the current row, which is how OnMouseDrag finds it again.
    SetCurrentRow(row);
    m_flipped = false;
    if (IsRowStateSet(row, GS_ACTIVE)) {
        Flip(row);
        m_flipped = true;
    }
}

void CGKqSCheckLine::OnMouseDrag(UINT flags, int x, int y) {
    if (!g_checkMode) {
        CGSLine::OnMouseDrag(flags, x, y);
        return;
    }
    const int row = GetCurrentRow();
    if (!IsRowStateSet(row, GS_ACTIVE)) return;
    const bool over = RowAtPoint(x, y) == row;
    // m_flipped tells whether the row now differs from its state before the press. The flag
    // therefore changes only when the pointer crosses the row's edge: leaving undoes the flip, and
    // coming back repeats it.
    if (over == m_flipped) return;
    m_flipped = over;
    Flip(row);
}

void CGKqSCheckLine::OnLButtonUp(UINT flags, int x, int y) {
    if (!g_checkMode) {
        CGSLine::OnLButtonUp(flags, x, y);
        return;
    }
    // The press state is cleared before the callback, so a handler that asks IsCheckLinePressHeld
    // finds the press ended. A flip undone by dragging off the row fires nothing.
    g_checkMode = false;
    const bool changed = m_flipped;
    m_flipped = false;
    if (changed) FireCallback(GEV_CHANGED);
}

// The base's timer work is held back while a check press lasts.
void CGKqSCheckLine::OnTimer(UINT_PTR timerId) {
    if (!g_checkMode) CGSLine::OnTimer(timerId);
}
