/*
 * Runs one column of a sheet on screen and in print: where its rows lie, which are active, how its
 * title is drawn and how editing moves from cell to cell. Row height, current row and selection
 * belong to the enclosing sheet, found through the ancestors, while the column keeps its title,
 * fonts and an optional array of state flags per row. A mouse press sets the sheet's current row,
 * BeginEdit opens an editor over that row, and Update uses the code the editor ended with to pick
 * the next row or column. Columns can nest, and a sub-column's row states then depend on its group
 * column. The print methods mirror the screen ones with their own scale, row height and font.
 */
#include "gadget/GSheetArray.h"

#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"
#include "gadget/GTextEdit.h"

#include "platform/Flavour.h"

#include <algorithm>
#include <climits>

GADGET_IMPLEMENT_CLASS(CGSheetGadget, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGSheetArray, CGSheetGadget);

namespace {
// Printed titles use this one ink for both lines and text, in place of the sheet colours used on
// screen.
constexpr COLORREF kPrintInk = 0x02000000;

// The width of a text in a font, measured in the context.
int TextWidth(CDC* dc, CGFont* font, const CString& text) {
    // A font without a handle is not selected, so the text is then measured in whatever font the
    // context already holds. The old font goes back in before returning, which leaves the context
    // as the caller had it.
    CFont* handle = CGFont::GetFontHandle(font);
    CFont* old = handle ? dc->SelectObject(handle) : nullptr;
    int width = dc->GetTextExtent(text).cx;
    if (old) dc->SelectObject(old);
    return width;
}

// Calls f for every child that is a drawn gadget, first to last.
template <typename F> void ForEachPrimitive(const CGCore* node, F&& f) {
    CGCore* first = node->GetFirstChild();
    if (!first) return;
    int count = node->GetChildCount();
    CGCore* c = first;
    // The count bounds the walk, so it ends even if the sibling links never reach null. The next
    // child is read before f runs, so the step does not depend on the current child's link
    // afterwards.
    for (int i = 0; i < count && c; ++i) {
        CGCore* next = c->GetNext();
        if (c->IsKindOf(GRECORD(CGPrimitive))) f(static_cast<CGPrimitive*>(c));
        c = next;
    }
}
} // namespace

// ---- CGSheetGadget ---------------------------------------------------------------------------

CGSheetGadget::CGSheetGadget(CGCore* parent, int id, DWORD state, int x, int y, int width,
                             int height)
    : CGPrimitive(parent, id, state, x, y, width, height) {}

// Searched anew on each call and null when no ancestor is a sheet, so callers test the result
// before using it.
CGSheet* CGSheetGadget::GetSheet() {
    return static_cast<CGSheet*>(FindAncestorOfKind(GRECORD(CGSheet)));
}

// ---- Construction ----------------------------------------------------------------------------

CGSheetArray::CGSheetArray(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                           int frameWidth, int fontHeight, const char* title)
    : CGSheetGadget(parent, id, state, 0, 0, width, 0), m_perRowStates(perRowStates),
      m_fontHeight(fontHeight), m_title(title ? title : ""), m_frameWidth(frameWidth) {
    Construct(perRowStates);
}

CGSheetArray::CGSheetArray(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                           int frameWidth, int fontHeight, UINT titleId)
    : CGSheetGadget(parent, id, state, 0, 0, width, 0), m_perRowStates(perRowStates),
      m_fontHeight(fontHeight), m_frameWidth(frameWidth) {
    m_title.LoadString(titleId);
    Construct(perRowStates);
}

// Shared by both constructors. The base class must already have linked the parent, because the
// starting row count comes from the sheet found through it; without a sheet the column starts with
// no rows.
void CGSheetArray::Construct(int perRowStates) {
    m_focusToken = RegisterFocusGadget(this);
    CGSheet* sheet = GetSheet();
    m_rowCount = m_capacity = sheet ? std::max(sheet->m_rowCount, 0) : 0;
    m_font = GetFontBySize(m_fontHeight, 0, 0);
    if (perRowStates && m_capacity > 0) {
        m_rowStates = CheckAlloc(new (std::nothrow) DWORD[m_capacity], "CGSheetArray()");
        if (!m_rowStates) {
            // Without its states the column keeps no rows rather than
            // reading past an array.
            m_rowCount = m_capacity = 0;
            return;
        }
        // New rows start active. GetRowState combines these flags with the column's own by AND, so
        // a fresh row adds no restriction as far as GS_ACTIVE goes.
        std::fill(m_rowStates, m_rowStates + m_capacity, DWORD(GS_ACTIVE));
    }
}

CGSheetArray::~CGSheetArray() {
    UnregisterFocusGadget(m_focusToken);
    delete[] m_rowStates;
}

// ---- The sheet's values ----------------------------------------------------------------------

int CGSheetArray::GetRowHeight() {
    CGSheet* sheet = GetSheet();
    return sheet ? sheet->m_rowHeight : 0;
}

// The sheet's count wins over the column's own m_rowCount, which sizes the state array and serves
// here only when there is no sheet.
int CGSheetArray::GetRowCount() {
    CGSheet* sheet = GetSheet();
    return sheet ? sheet->m_rowCount : m_rowCount;
}

int CGSheetArray::GetCurrentRow() {
    CGSheet* sheet = GetSheet();
    return sheet ? sheet->m_currentRow : -1;
}

void CGSheetArray::SetCurrentRow(int row) {
    if (CGSheet* sheet = GetSheet()) sheet->m_currentRow = row;
}

// The anchor and the end may come in either order: anchor 7 and end 3 select rows 3 to 7, both
// included. A negative value in either one means that nothing is selected.
BOOL CGSheetArray::IsRowSelected(int row) {
    CGSheet* sheet = GetSheet();
    if (!sheet) return FALSE;
    int a = sheet->m_selectionAnchor, e = sheet->m_selectionEnd;
    if (a < 0 || e < 0) return FALSE;
    return row >= std::min(a, e) && row <= std::max(a, e);
}

BOOL CGSheetArray::IsSelectionEnd(int row) {
    CGSheet* sheet = GetSheet();
    if (!sheet) return FALSE;
    int a = sheet->m_selectionAnchor, e = sheet->m_selectionEnd;
    if (a < 0 || e < 0) return FALSE;
    return row == a || row == e;
}

// Only the rows the screen shows; a sheet without row height shows none.
void CGSheetArray::GetVisibleRows(int& first, int& last) {
    // Without a screen, first and last keep the values the caller gave them, so callers should set
    // them beforehand.
    CGSheetScreen* screen = GetScreen();
    if (!screen) return;
    int height = GetRowHeight();
    if (height <= 0) {
        first = 0;
        last = -1;
        return;
    }
    int scroll = std::max(screen->m_scrollY, 0);
    first = scroll / height;
    // The extra row covers rows cut by the screen's edges. With scroll 45, row height 20 and
    // screen height 100, first is 2 and end is 2 + 5 + 1 = 8. The limit of count - 1 gives last =
    // -1, an empty range, when there are no rows.
    long long end = static_cast<long long>(first) + screen->GetHeight() / height + 1;
    last = static_cast<int>(std::min(end, static_cast<long long>(GetRowCount()) - 1));
}

void CGSheetArray::GetVisibleRowsPrint(int& first, int& last) {
    CGSheetScreen* screen = GetScreen();
    if (!screen) return;
    int height = GetPrintRowHeight();
    if (height <= 0) {
        first = 0;
        last = -1;
        return;
    }
    first = std::max(screen->m_printScrollY, 0) / height;
    // Here only whole rows count, unlike on screen. With print scroll 40, row height 20 and page
    // height 100, first is 2 and end is 2 + 5 - 1 = 6, which is five full rows.
    long long end = static_cast<long long>(first) + screen->GetPrintHeight() / height - 1;
    end = std::min(end, static_cast<long long>(GetRowCount()) - 1);
    CGSheet* sheet = GetSheet();
    // With the print option set, printing stops at the lower end of the selection, whichever of
    // the two marks holds it. If both marks are negative, last falls below first and the range is
    // empty.
    if (sheet && GetRootPrintOption())
        end = std::min(
            end, static_cast<long long>(std::max(sheet->m_selectionAnchor, sheet->m_selectionEnd)));
    last = static_cast<int>(end);
}

int CGSheetArray::GetPrintRowHeight() {
    CGSheet* sheet = GetSheet();
    return sheet ? sheet->m_printRowHeight : 0;
}

CGSheetScreen* CGSheetArray::GetScreen() {
    return static_cast<CGSheetScreen*>(FindAncestorOfKind(GRECORD(CGSheetScreen)));
}

COLORREF CGSheetArray::GetCellTextColour() {
    return GetSheetColours().cellText;
}

// ---- Row states ------------------------------------------------------------------------------

void CGSheetArray::SetRowState(int row, DWORD state) {
    // Ignored for a column without per-row states and for a row that HasRow refuses.
    if (m_rowStates && HasRow(row)) m_rowStates[row] = state;
}

void CGSheetArray::SetAllRowStates(DWORD state) {
    if (m_rowStates) std::fill(m_rowStates, m_rowStates + m_rowCount, state);
}

// A flag counts only if both the column and the row have it. Ancestors are not consulted here;
// GetEffectiveRowState does that.
DWORD CGSheetArray::GetRowState(int row) {
    if (!HasRow(row)) return 0;
    return m_rowStates ? m_state & m_rowStates[row] : m_state;
}

DWORD CGSheetArray::GetOwnState() {
    return m_state;
}

// A sub-column of a group column takes the group column's state of the row
// in place of its ancestors'.
DWORD CGSheetArray::GetEffectiveRowState(int row) {
    if (!HasRow(row)) return 0;
    DWORD state = m_state;
    CGCore* parent = GetParent();
    if (parent && parent->IsKindOf(GRECORD(CGSheetArray))) {
        // The recursion climbs to the outermost column, which then takes in its other ancestors in
        // the branch below. Each level tests HasRow itself, so a row that a group column does not
        // have yields 0 for its sub-columns as well.
        state &= static_cast<CGSheetArray*>(parent)->GetEffectiveRowState(row);
    } else {
        for (CGPrimitive* p = PrimitiveParent(this); p; p = PrimitiveParent(p))
            state &= p->GetState();
    }
    if (m_rowStates) state &= m_rowStates[row];
    return state;
}

DWORD CGSheetArray::GetEffectiveState() {
    return CGPrimitive::GetEffectiveState();
}

// Every bit of the mask must be set. A row that HasRow refuses has the state 0 and so fails for
// any mask but 0, which the mouse handlers use to turn away clicks outside the rows.
BOOL CGSheetArray::IsRowStateSet(int row, DWORD mask) {
    return (GetEffectiveRowState(row) & mask) == mask;
}

BOOL CGSheetArray::IsStateSet(DWORD mask) {
    return (GetEffectiveState() & mask) == mask;
}

// Only stores the flags; repainting or arranging again is up to the caller.
int CGSheetArray::SetState(DWORD state) {
    m_state = state;
    return 0;
}

// ---- Row bookkeeping -------------------------------------------------------------------------

int CGSheetArray::InsertRows(int at, int n) {
    // The sum is formed in 64 bits so that a huge n is refused instead of overflowing. A refused
    // or failed insertion returns the old count, which is how a caller can tell.
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    // Room for the states is made before the count grows, so a failure here never leaves rows
    // counted that have no state.
    if (m_perRowStates &&
        !InsertRowEntries(m_rowStates, m_rowCount, m_capacity, at, n, DWORD(GS_ACTIVE)))
        return m_rowCount;
    m_rowCount += n;
    // Columns without a state array have no helper call to raise the capacity, so it is brought up
    // to the count here.
    m_capacity = std::max(m_capacity, m_rowCount);
    return m_rowCount;
}

int CGSheetArray::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    // The helper needs the count from before the deletion, so m_rowCount is lowered only
    // afterwards. The capacity stays, and later growth can use it again.
    DeleteRowEntries(m_rowStates, m_rowCount, at, n);
    m_rowCount -= n;
    return m_rowCount;
}

void CGSheetArray::SetRowCount(int n) {
    if (n < 0) return;
    // Within the capacity only the number changes: at capacity 10, a count of 8 needs no new
    // memory while 12 resizes. The second test catches a column that wants row states but has no
    // array, as after a failed allocation. If the resize fails, the old count stands.
    if (n > m_capacity || (m_perRowStates && !m_rowStates && n > 0)) {
        if (m_perRowStates && !ResizeRowEntries(m_rowStates, m_capacity, n, DWORD(GS_ACTIVE)))
            return;
        m_capacity = std::max(m_capacity, n);
    }
    m_rowCount = n;
}

void CGSheetArray::SetRowTextFromResource(int row, UINT stringId) {
    CString text;
    text.LoadString(stringId);
    SetRowText(row, text);
}

// The SetAllRow methods run over the column's own m_rowCount, not the sheet's count, and go
// through the single-row setter for each row.
void CGSheetArray::SetAllRowDoubles(double value) {
    for (int row = 0; row < m_rowCount; ++row)
        SetRowDouble(row, value);
}

void CGSheetArray::SetAllRowInts(int value) {
    for (int row = 0; row < m_rowCount; ++row)
        SetRowInt(row, value);
}

void CGSheetArray::SetAllRowTexts(const char* text) {
    for (int row = 0; row < m_rowCount; ++row)
        SetRowText(row, text);
}

void CGSheetArray::SetAllRowTextsFromResource(UINT stringId) {
    CString text;
    // An id of 0 skips the lookup and gives the rows an empty text.
    if (stringId) text.LoadString(stringId);
    SetAllRowTexts(text);
}

// ---- Geometry --------------------------------------------------------------------------------

void CGSheetArray::GetRowRect(int row, CRect& rect) {
    GetRectInRoot(rect);
    // Row 0 starts at the column's top; with top 50 and row height 20, row 3 spans 110 to 130. The
    // product is taken in 64 bits, and the clamp to half the int range leaves room to add the row
    // height for the bottom without overflow.
    long long top = rect.top + static_cast<long long>(row) * GetRowHeight();
    rect.top = static_cast<int>(
        std::clamp(top, static_cast<long long>(INT_MIN) / 2, static_cast<long long>(INT_MAX) / 2));
    rect.bottom = rect.top + GetRowHeight();
}

// Gives the part of the cell that can be seen, or an empty rectangle when the row is scrolled out
// of view; BlitRow relies on the latter to skip hidden rows.
void CGSheetArray::GetRowClipRect(int row, CRect& rect) {
    CRect visible, cell;
    GetVisibleRect(visible);
    GetRowRect(row, cell);
    if (!::IntersectRect(&rect, &visible, &cell)) rect.SetRectEmpty();
}

void CGSheetArray::BlitRow(int row) {
    CRect r;
    GetRowClipRect(row, r);
    if (!r.IsRectEmpty()) BlitRectToWindow(r);
}

int CGSheetArray::RowAtPoint(int x, int y) {
    CPoint offset;
    GetChildOffset(offset);
    // The point is moved into the column's own coordinates, where row 0 begins at y = 0.
    x += offset.x;
    y += offset.y;
    if (x < 0 || x >= GetWidth()) return -1;
    int height = GetRowHeight();
    // Negative y must be refused before the division, which rounds towards zero: -5 / 20 would
    // give row 0. A y of 45 with row height 20 gives row 2.
    if (height <= 0 || y < 0) return -1;
    int row = y / height;
    return row < GetRowCount() ? row : -1;
}

void CGSheetArray::ScrollRowIntoView(int row) {
    CGSheetScreen* screen = GetScreen();
    if (!screen) return;
    CRect cell, view;
    // A negative row borrows the rectangle of row 0 to bring the column into view sideways; the
    // vertical position is then left alone.
    GetRowRect(row < 0 ? 0 : row, cell);
    screen->GetRectInRoot(view);
    int x = screen->m_scrollX, y = screen->m_scrollY;
    int nx = x, ny = y;
    // Each direction moves just far enough: with a cell ending at 320, a view ending at 300 and
    // scroll 10, the new scroll is 30. The left edge is tested first, so it takes precedence for a
    // column that sticks out on both sides.
    if (cell.left < view.left)
        nx = x + cell.left - view.left;
    else if (cell.right > view.right)
        nx = x + cell.right - view.right;
    if (row >= 0) {
        if (cell.top < view.top)
            ny = y + cell.top - view.top;
        else if (cell.bottom > view.bottom)
            ny = y + cell.bottom - view.bottom;
    }
    // Returning here saves a refresh when the cell is already in view. Otherwise the position is
    // set first, so that the bars and the redraw follow the new one.
    if (nx == x && ny == y) return;
    screen->SetScrollPos(nx, ny);
    if (CGSheet* sheet = GetSheet()) {
        sheet->SyncBars();
        sheet->Refresh();
    }
}

// ---- Titles ----------------------------------------------------------------------------------

CGFont* CGSheetArray::TitleFontOfHeight(int height) {
    return GetFontBySize(height, 0, 0);
}

CGFont* CGSheetArray::FitTitleFont(CDC* dc) {
    int available = GetWidth() - 4;
    if (dc && m_font && TextWidth(dc, m_font, m_title) <= available) return m_font;
    int n = m_title.GetLength();
    // When the normal font is too wide, a height is estimated by taking a character to be half as
    // wide as it is high. A column 64 wide leaves 60, and 10 characters give 60 / 10 * 2 = 12. The
    // two tests below keep the result between 4 and 96. The new font is not measured again.
    int h = n > 0 ? available / n * 2 : 4;
    if (h < 3) h = 4;
    if (h > 94) h = 96;
    return TitleFontOfHeight(h);
}

void CGSheetArray::DrawTitle(CDC* dc, int top, int bottom) {
    CRect r;
    GetRectInRoot(r);
    DrawTitleCell(dc, r.left, top, r.right, bottom, 0, FitTitleFont(dc), m_title);
}

void CGSheetArray::DrawTitlePressed(CDC* dc, int top, int bottom) {
    CRect r;
    GetRectInRoot(r);
    DrawTitleCell(dc, r.left, top, r.right, bottom, 1, FitTitleFont(dc), m_title);
}

void CGSheetArray::DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed,
                                 CGFont* font, const char* text) {
    const GSheetColours& c = GetSheetColours();
    DrawFilled3DFrame(dc, left, top, right, bottom, 1, c.headerFace,
                      pressed ? c.headerDark : c.headerLight,
                      pressed ? c.headerLight : c.headerDark);
    CFont* handle = CGFont::GetFontHandle(font);
    // Engraved text marks a title button that is switched off. Only the column's own flags count
    // here, not those of its ancestors.
    if (m_titleButton && (m_state & GS_ACTIVE) != GS_ACTIVE)
        DrawEngravedText(dc, left, top, right, bottom, GA_CENTRE, c.headerFace, handle, text);
    else
        DrawTextInRect(dc, left, top, right, bottom, GA_CENTRE,
                       pressed ? c.pressedHeaderText : c.headerText, handle, text);
}

// Counts the levels of titles stacked in nested columns. The deepest sub-column decides, and this
// column adds a line only if it has a frame: a framed group over framed plain columns gives 2.
// Hidden columns add nothing.
int CGSheetArray::GetTitleLineCount() {
    if (!(m_state & GS_VISIBLE)) return 0;
    int lines = 0;
    ForEachPrimitive(this, [&](CGPrimitive* c) {
        if (c->IsKindOf(GRECORD(CGSheetArray)))
            lines = std::max(lines, static_cast<CGSheetArray*>(c)->GetTitleLineCount());
    });
    return lines + (m_frameWidth > 0 ? 1 : 0);
}

void CGSheetArray::SetText(const char* text) {
    m_title = text ? text : "";
}

void CGSheetArray::SetTextFromResource(UINT stringId) {
    CString text;
    text.LoadString(stringId);
    m_title = text;
}

// ---- Single values on the current row --------------------------------------------------------

void CGSheetArray::SetDoubleValue(double value) {
    SetRowDouble(GetCurrentRow(), value);
}

void CGSheetArray::SetIntValue(int value) {
    SetRowInt(GetCurrentRow(), value);
}

void CGSheetArray::SetValueText(const char* text) {
    SetRowValueText(GetCurrentRow(), text);
}

void CGSheetArray::SetPrecision(int digits) {
    SetRowPrecision(GetCurrentRow(), digits);
}

void CGSheetArray::SetExponentFormat(int flag) {
    SetRowExponent(GetCurrentRow(), flag);
}

int CGSheetArray::GetDoubleValue(double& value) {
    int row = GetCurrentRow();
    // A current row outside the sheet gives 3 and leaves value untouched; success gives 0.
    // GetIntValue works the same way, while GetValueText just leaves its text unchanged.
    if (row < 0 || row >= GetRowCount()) return 3;
    GetRowDouble(row, value);
    return 0;
}

int CGSheetArray::GetIntValue(int& value) {
    int row = GetCurrentRow();
    if (row < 0 || row >= GetRowCount()) return 3;
    GetRowInt(row, value);
    return 0;
}

void CGSheetArray::GetValueText(CString& text) {
    int row = GetCurrentRow();
    if (row >= 0 && row < GetRowCount()) GetRowValueText(row, text);
}

// ---- Focus and editing -----------------------------------------------------------------------

int CGSheetArray::NextActiveRow() {
    int n = GetRowCount(), current = GetCurrentRow();
    if (n <= 0) return current;
    // The search starts after the current row and wraps round: with 5 rows and current row 4, the
    // first one tried is 0. The current row itself is tried last, and it is also the result when
    // no row is active.
    for (long long i = 1; i <= n; ++i) {
        int row = static_cast<int>(((current + i) % n + n) % n);
        if ((GetRowState(row) & GS_ACTIVE) == GS_ACTIVE) return row;
    }
    return current;
}

int CGSheetArray::PreviousActiveRow() {
    int n = GetRowCount(), current = GetCurrentRow();
    if (n <= 0) return current;
    for (long long i = 1; i <= n; ++i) {
        // Adding n before the second remainder brings negative values back into range: from row 0
        // of 5, -1 becomes 4.
        int row = static_cast<int>(((current - i) % n + n) % n);
        if ((GetRowState(row) & GS_ACTIVE) == GS_ACTIVE) return row;
    }
    return current;
}

int CGSheetArray::TakeFocus(int argument) {
    // Picks the first row if none is current, since BeginEdit opens nothing on a negative row.
    if (GetCurrentRow() < 0) SetCurrentRow(0);
    ScrollRowIntoView(GetCurrentRow());
    return 0;
}

// A current row outside the rows (an empty sheet after TakeFocus, say)
// opens no editor.
void CGSheetArray::BeginEdit() {
    int row = GetCurrentRow();
    // GetRowCount is the sheet's count and HasRow is the column's own test; the row has to pass
    // both.
    if (row < 0 || row >= GetRowCount() || !HasRow(row)) return;
    // The callback runs before the cell's text is read, so a value it sets in this row appears in
    // the editor.
    FireCallback(GEV_EDIT_BEGIN);
    CRect r;
    GetRowRect(row, r);
    CString text;
    GetRowValueText(row, text);
    if (m_state & GS_PASSWORD)
        ShowPasswordEditor(r.left + 1, r.top + 1, r.right - 2, r.bottom - 2, GetFont(0), text, 2);
    else
        ShowTextEditor(r.left + 1, r.top + 1, r.right - 2, r.bottom - 2, GetFont(0), text, 2);
}

void CGSheetArray::PassEditingTo(int token) {
    CGPrimitive* next = FocusGadgetOf(token);
    if (!next) return;
    // Focus comes before editing: TakeFocus makes sure the next gadget has had the chance to
    // choose a row before BeginEdit looks for one. A token without a gadget ends the move with no
    // editor opened.
    next->TakeFocus(m_focusToken);
    next->BeginEdit();
}

void CGSheetArray::Update(int endCode) {
    CGPrimitive::Update(endCode);
    switch (endCode) {
    case GEE_ENTER:
    case GEE_SHIFT_ENTER: {
        // Enter goes down and Shift+Enter goes up, passing over inactive rows. The new row must be
        // stored before BeginEdit, which reads the current row from the sheet. If no other row is
        // active, the same one is edited again.
        int row = endCode == GEE_ENTER ? NextActiveRow() : PreviousActiveRow();
        SetCurrentRow(row);
        ScrollRowIntoView(row);
        BeginEdit();
        break;
    }
    case GEE_TAB:
        PassEditingTo(FocusNext());
        break;
    case GEE_SHIFT_TAB:
        PassEditingTo(FocusPrevious());
        break;
    default:
        break;
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

void CGSheetArray::OnLButtonDown(UINT flags, int x, int y) {
    int row = RowAtPoint(x, y);
    // The row becomes current even when it is inactive, and a click outside the rows sets -1. The
    // base class sees the press only for an active row.
    SetCurrentRow(row);
    if (IsRowStateSet(row, GS_ACTIVE)) CGSheetGadget::OnLButtonDown(flags, x, y);
}

void CGSheetArray::OnLButtonDblClk(UINT flags, int x, int y) {
    int row = RowAtPoint(x, y);
    SetCurrentRow(row);
    if (IsRowStateSet(row, GS_ACTIVE)) CGSheetGadget::OnLButtonDblClk(flags, x, y);
}

void CGSheetArray::OnLButtonUp(UINT flags, int x, int y) {
    // Release and drag go by the row that was pressed, not the one now under the pointer.
    if (IsRowStateSet(GetCurrentRow(), GS_ACTIVE))
        CGSheetGadget::OnLButtonUp(flags, x, y);
    else
        m_leftCaptured = nullptr;
}

void CGSheetArray::OnMouseDrag(UINT flags, int x, int y) {
    if (IsRowStateSet(GetCurrentRow(), GS_ACTIVE)) CGSheetGadget::OnMouseDrag(flags, x, y);
}

// ---- Arranging -------------------------------------------------------------------------------

void CGSheetArray::ArrangeTree() {
    if (!(m_state & GS_VISIBLE)) return;
    // Visible children are arranged first, so that ArrangeChildren runs with their own layout
    // already done. ArrangePrintTree keeps the same order.
    ForEachPrimitive(this, [&](CGPrimitive* c) {
        if (c->GetState() & GS_VISIBLE) c->ArrangeTree();
    });
    ArrangeChildren();
}

// ---- Printing --------------------------------------------------------------------------------

void CGSheetArray::ArrangePrintTree(int scale) {
    if (!(m_state & GS_VISIBLE)) return;
    ForEachPrimitive(this, [&](CGPrimitive* c) {
        if (c->GetState() & GS_VISIBLE) c->ArrangePrintTree(scale);
    });
    ArrangePrintChildren(scale);
}

void CGSheetArray::ArrangePrintChildren(int scale) {
    // Other builds print with a font 2 units smaller before scaling: at font height 12 and scale 4
    // the result is 40, against 48 in the Japanese build.
    int height = kq::IsJapaneseBuild() ? scale * m_fontHeight : scale * (m_fontHeight - 2);
    m_printFont = GetFontBySize(height, 0, 0);
    SetPrintWidth(scale * GetWidth());
}

void CGSheetArray::GetPrintRowRect(int row, CRect& rect) {
    GetPrintRectInRoot(rect);
    int height = GetPrintRowHeight();
    // Uses the same 64-bit product and clamp as GetRowRect, but with the print row height.
    long long top = rect.top + static_cast<long long>(row) * height;
    rect.top = static_cast<int>(
        std::clamp(top, static_cast<long long>(INT_MIN) / 2, static_cast<long long>(INT_MAX) / 2));
    rect.bottom = rect.top + height;
}

CGFont* CGSheetArray::FitPrintTitleFont(CDC* dc) {
    int scale = GetPrintScale();
    int available = GetPrintRect().Width() - 4 * scale;
    if (dc && m_printFont && TextWidth(dc, m_printFont, m_title) <= available) return m_printFont;
    int n = m_title.GetLength();
    // The same estimate as in FitTitleFont, with margin and limits multiplied by the print scale.
    // At scale 4, a print width of 256 leaves 240, and 20 characters give 24, within the limits of
    // 16 and 384. An empty title that gets this far ends at the lower limit.
    int h = n > 0 ? available / n * 2 : 0;
    h = std::max(h, 4 * scale);
    h = std::min(h, 96 * scale);
    return TitleFontOfHeight(h);
}

void CGSheetArray::PrintTitle(CDC* dc, int top, int bottom) {
    CRect r;
    GetPrintRectInRoot(r);
    DrawEdgeLines(dc, r.left, top, r.right, bottom, 1 | 2 | 8, kPrintInk);
    DrawTextInRect(dc, r.left, top, r.right, bottom, GA_CENTRE, kPrintInk,
                   CGFont::GetFontHandle(FitPrintTitleFont(dc)), m_title);
}

// A column that starts the page is printed even when it is wider than the
// page (clipped), so that no column is left out of every page.
BOOL CGSheetArray::IsInPrintPage() {
    CGSheetScreen* screen = GetScreen();
    if (!screen) return TRUE;
    CRect column, page;
    GetPrintRectInRoot(column);
    screen->GetPrintRectInRoot(page);
    // This test must come before the fit test. On a page from 0 to 500, a column from 400 to 600
    // is held back, and it is printed on a page that starts at 400, whatever its width.
    if (column.left == page.left) return TRUE;
    return column.left >= page.left && column.right <= page.right;
}
