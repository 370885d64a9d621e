/*
 * Implements a scrolling sheet whose columns share one row count and row height, with optional
 * title and row number strips. CGSheet passes row changes on to its columns, lays out the strips,
 * bars and cells, and splits a printout into pages. CGSheetScreen sets the columns side by side
 * and derives the content size from them. For print, the columns must be arranged before pages are
 * counted, and SetPrintPage must choose a page before its cells are drawn. The colours are shared
 * by all sheets.
 */
#include "gadget/GSheet.h"

#include "gadget/GHelpers.h"
#include "gadget/GScrollBar.h"
#include "gadget/GSheetArray.h"
#include "gadget/GSheetStrips.h"

#include "platform/Print.h"

#include <algorithm>
#include <climits>

GADGET_IMPLEMENT_CLASS(CGSheet, CGScrollManager);
GADGET_IMPLEMENT_CLASS(CGButtonSheet, CGSheet);
GADGET_IMPLEMENT_CLASS(CGSheetScreen, CGScroll);

// ---- Colours ---------------------------------------------------------------------------------

namespace {
// The two setters below replace these values but leave disabledText as it is here. They redraw
// nothing, so sheets already on screen keep their old colours until the next paint.
GSheetColours g_colours = {
    0x02FFFFFF, // cell text
    0x025E5E5E, // cell background
    0x02FFFFFF, // selected cell text
    0x025E4040, // selected cell background
    0x02C0C0C0, // disabled cell text
    0x02000000, // cell edge, top and left
    0x02CACACA, // cell edge, bottom and right
    0x02000000, // header text
    0x02C0C0C0, // header face
    0x020000FF, // pressed header text
    0x02C0C0C0, // pressed header face
    0x02FFFFFF, // header light edge
    0x025E5E5E, // header dark edge
};
} // namespace

const GSheetColours& GetSheetColours() {
    return g_colours;
}

void SetSheetColours(COLORREF cellText, COLORREF cellBackground, COLORREF selectedText,
                     COLORREF selectedBackground, COLORREF edgeTopLeft, COLORREF edgeBottomRight) {
    g_colours.cellText = cellText;
    g_colours.cellBackground = cellBackground;
    g_colours.selectedText = selectedText;
    g_colours.selectedBackground = selectedBackground;
    g_colours.edgeTopLeft = edgeTopLeft;
    g_colours.edgeBottomRight = edgeBottomRight;
}

void SetSheetHeaderColours(COLORREF headerText, COLORREF headerFace, COLORREF pressedText,
                           COLORREF pressedFace, COLORREF lightEdge, COLORREF darkEdge) {
    g_colours.headerText = headerText;
    g_colours.headerFace = headerFace;
    g_colours.pressedHeaderText = pressedText;
    g_colours.pressedHeaderFace = pressedFace;
    g_colours.headerLight = lightEdge;
    g_colours.headerDark = darkEdge;
}

COLORREF GetSheetCellTextColour(int selected, DWORD state) {
    // A disabled cell looks the same whether selected or not; only its background still shows the
    // selection.
    if (!(state & GS_ENABLED)) return g_colours.disabledText;
    return selected ? g_colours.selectedText : g_colours.cellText;
}

COLORREF GetSheetCellBackground(int selected, DWORD state) {
    return selected ? g_colours.selectedBackground : g_colours.cellBackground;
}

int GetSheetScreenPageCount(CGSheet* sheet) {
    CGSheetScreen* screen = sheet ? sheet->GetSheetScreen() : nullptr;
    return screen ? screen->GetColumnPageCount() : 0;
}

// ---- Helpers ---------------------------------------------------------------------------------

namespace {
bool IsShown(const CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}

// rows x height in pixels, kept within int.
int RowsExtent(long long rows, long long height) {
    long long extent = rows * height;
    // The product is formed in 64 bits and capped, since many rows at a large print scale can
    // exceed int.
    return static_cast<int>(std::clamp(extent, 0LL, static_cast<long long>(INT_MAX)));
}

int ClampToInt(long long value) {
    return static_cast<int>(
        std::clamp(value, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// Calls f for every child that is a sheet column, first to last.
template <typename F> void ForEachColumn(const CGCore* node, F&& f) {
    // Only direct children are visited. The child count ends the walk, because the sibling links
    // form a ring, on which PrintTree also relies. A return inside f skips one column and does not
    // stop the walk.
    CGCore* first = node->GetFirstChild();
    if (!first) return;
    int count = node->GetChildCount();
    CGCore* c = first;
    for (int i = 0; i < count && c; ++i) {
        // Fetched before f runs, so the walk does not depend on c afterwards.
        CGCore* next = c->GetNext();
        if (c->IsKindOf(GRECORD(CGSheetArray))) f(static_cast<CGSheetArray*>(c));
        c = next;
    }
}

// Places strips, bars, screen and (for a button sheet) the bottom bar.
void LayOutSheet(CGSheet* sheet, CGPrimitive* bottomBar) {
    // With a sheet of 300 by 200, margin 2, bar width 16 and both bars shown, 282 by 182 remain.
    // Titles 20 high and numbers 40 wide then leave cells of 242 by 162 at 42, 22.
    int w = sheet->GetWidth(), h = sheet->GetHeight(), m = sheet->m_margin, b = sheet->m_barWidth;
    bool vShown = IsShown(sheet->m_vBar), hShown = IsShown(sheet->m_hBar);
    int fullWidth = vShown ? w - m - b : w - 2 * m;
    int cellsHeight = hShown ? h - m - b : h - 2 * m;
    CGSColumn* titles = sheet->m_columnHeader;
    CGSLine* numbers = sheet->m_rowHeader;
    if (titles) titles->SetPositionAndSize(m, m, fullWidth, titles->GetHeight());
    if (sheet->m_vBar) sheet->m_vBar->SetPositionAndSize(w - b, 0, b, hShown ? h - b : h);
    if (sheet->m_hBar) sheet->m_hBar->SetPositionAndSize(0, h - b, vShown ? w - b : w, b);
    int left = m, top = m, cellsWidth = fullWidth;
    // Hidden strips take no room, though they are still given a position.
    if (IsShown(numbers)) {
        left += numbers->GetWidth();
        cellsWidth -= numbers->GetWidth();
    }
    if (IsShown(titles)) {
        top += titles->GetHeight();
        cellsHeight -= titles->GetHeight();
    }
    if (IsShown(bottomBar)) {
        // The bottom bar's height comes off first, so top + cellsHeight is the lower edge of the
        // cells, where the bar begins.
        cellsHeight -= bottomBar->GetHeight();
        bottomBar->SetPositionAndSize(m, top + cellsHeight, fullWidth, bottomBar->GetHeight());
    }
    if (numbers) numbers->SetPositionAndSize(m, top, numbers->GetWidth(), cellsHeight);
    if (sheet->m_screen) sheet->m_screen->SetPositionAndSize(left, top, cellsWidth, cellsHeight);
}
} // namespace

// ---- CGSheet ---------------------------------------------------------------------------------

CGSheet::CGSheet(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int margin, int barWidth, int rowCount, int rowHeight)
    : CGScrollManager(parent, id, state, x, y, width, height, margin, barWidth, 1, 0x025E5E5E),
      m_rowCount(rowCount < 0 ? 0 : rowCount), m_rowHeight(rowHeight) {}

CGSheetScreen* CGSheet::GetSheetScreen() const {
    // m_screen may be a plain CGScroll, so its kind is checked before the cast.
    return m_screen && m_screen->IsKindOf(GRECORD(CGSheetScreen))
               ? static_cast<CGSheetScreen*>(m_screen)
               : nullptr;
}

void CGSheet::SetSelection(int anchor, int end) {
    m_selectionAnchor = anchor;
    m_selectionEnd = end;
}

int CGSheet::GetSelectionCount() {
    // A negative row at either end means nothing is selected. The ends may come in any order and
    // both count: 5 and 2 give 4 rows.
    if (m_selectionAnchor < 0 || m_selectionEnd < 0) return 0;
    return std::abs(m_selectionAnchor - m_selectionEnd) + 1;
}

void CGSheet::EnsureCellVisible(int columnIndex, int row) {
    if (!m_screen) return;
    // The index counts every child of the screen, hidden columns included, and a child of another
    // kind is ignored.
    CGCore* column = m_screen->GetChild(columnIndex);
    if (column && column->IsKindOf(GRECORD(CGSheetArray)))
        static_cast<CGSheetArray*>(column)->ScrollRowIntoView(row);
}

void CGSheet::InsertRows(int at, int n) {
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return;
    // Compared with the old row count, so this must precede the addition. Inserting directly after
    // the last row is allowed; a position outside the sheet is passed on as -1.
    if (at < 0 || at > m_rowCount) at = -1;
    m_rowCount += n;
    if (CGSheetScreen* screen = GetSheetScreen()) screen->InsertRows(at, n);
    // The sheet's own children are visited separately, because the walk over the screen does not
    // reach columns placed directly on the sheet.
    ForEachColumn(this, [&](CGSheetArray* c) { c->InsertRows(at, n); });
}

// A negative start is refused too: every column would otherwise move
// entries from before its arrays.
void CGSheet::DeleteRows(int at, int n) {
    // A range that runs past the end is refused whole, not trimmed: with 10 rows, deleting 3 from
    // row 8 does nothing.
    if (n <= 0 || at < 0 || static_cast<long long>(at) + n > m_rowCount) return;
    m_rowCount -= n;
    if (CGSheetScreen* screen = GetSheetScreen()) screen->DeleteRows(at, n);
    ForEachColumn(this, [&](CGSheetArray* c) { c->DeleteRows(at, n); });
}

void CGSheet::SetRowCount(int n) {
    if (n < 0) return;
    m_rowCount = n;
    ForEachColumn(this, [&](CGSheetArray* c) { c->SetRowCount(n); });
    if (CGSheetScreen* screen = GetSheetScreen()) screen->SetRowCount(n);
}

void CGSheet::ScrollToRow(int row) {
    if (!m_screen) return;
    // Centres the row in the view. Row 50 at height 20 in a view of 200 gives 910, so the view
    // spans 910 to 1110 around the row at 1000 to 1020.
    int y = ClampToInt(static_cast<long long>(row) * m_rowHeight +
                       (m_rowHeight - m_screen->GetHeight()) / 2);
    if (m_vBar) {
        m_vBar->SetIntValue(y);
        // Reads back the position after the bar has clamped it, so that the view and the bar
        // agree. Nothing is redrawn here.
        m_vBar->GetIntValue(y);
        m_screen->m_scrollY = y;
    } else {
        m_screen->SetScrollPos(m_screen->m_scrollX, y);
    }
}

int CGSheet::GetPrintWidth() {
    int strip = m_rowHeader ? m_rowHeader->GetPrintRect().Width() : 0;
    return strip + (m_screen ? m_screen->m_printContentWidth : 0);
}

void CGSheet::SetScrollX(int x) {
    if (m_screen) m_screen->SetScrollX(x);
    // The titles move sideways with the cells, so they are redrawn before the result is shown.
    // SetScrollY does the same for the row numbers.
    if (m_columnHeader) m_columnHeader->Redraw();
    ShowOnScreen();
}

void CGSheet::SetScrollY(int y) {
    if (m_screen) m_screen->SetScrollY(y);
    if (m_rowHeader) m_rowHeader->Redraw();
    ShowOnScreen();
}

void CGSheet::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour(), light, shadow;
    DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, background, LightenColour(background),
                     0);
    Get3DColours(background, light, shadow);
    Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, shadow, light);
    // The corner is painted only while both bars are active, from the vertical bar's left edge and
    // the horizontal bar's top edge.
    if (::GetState(m_vBar) != GS_ACTIVE || ::GetState(m_hBar) != GS_ACTIVE) return;
    const GSheetColours& c = GetSheetColours();
    DrawFilled3DFrame(dc, r.left + m_vBar->GetRect().left, r.top + m_hBar->GetRect().top, r.right,
                      r.bottom, 1, c.headerFace, c.headerDark, c.headerLight);
}

void CGSheet::ArrangeChildren() {
    LayOutSheet(this, nullptr);
}

void CGSheet::ArrangePrintChildren(int scale) {
    // Print sizes are the screen sizes times scale. A hidden strip gets size 0 and leaves its room
    // to the cells.
    int stripWidth = IsShown(m_rowHeader) ? scale * m_rowHeader->GetWidth() : 0;
    int titleHeight = IsShown(m_columnHeader) ? scale * m_columnHeader->GetHeight() : 0;
    int width = GetPrintRect().Width(), height = GetPrintRect().Height();
    if (m_screen)
        m_screen->SetPrintRect(stripWidth, titleHeight, width - stripWidth, height - titleHeight);
    if (m_rowHeader) m_rowHeader->SetPrintRect(0, titleHeight, stripWidth, height - titleHeight);
    if (m_columnHeader) m_columnHeader->SetPrintRect(0, 0, width, titleHeight);
    m_printRowHeight = scale * m_rowHeight;
}

void CGSheet::ArrangePrintTree(int scale) {
    // The base call comes first because the page figures below depend on the print sizes of the
    // screen and its columns.
    CGScrollManager::ArrangePrintTree(scale);
    m_printRowHeight = m_rowHeight * scale;
    if (!m_screen) return;
    m_pagesAcross = GetSheetScreenPageCount(this);
    // Pages across differ in width, so there is no fixed step; SetPrintPage asks the screen where
    // each one starts.
    m_pageStepX = 0;
    m_printOriginX = 0;
    // No row height: no rows fit on a page, and nothing is printed.
    int rowsPerPage = m_printRowHeight > 0 ? m_screen->GetPrintHeight() / m_printRowHeight : 0;
    // A page advances by whole rows so that none is split. With print height 1000 and row height
    // 60, 16 rows fit and the step is 960.
    m_pageStepY = rowsPerPage * m_printRowHeight;
    if (GetRootPrintOption()) {
        int selected = GetSelectionCount();
        // Rounds up: 40 selected rows at 16 per page need 3 pages. An empty selection gives 0.
        m_pagesDown = m_pageStepY > 0 ? (selected + rowsPerPage - 1) / rowsPerPage : 0;
        m_printOriginY =
            selected > 0 ? std::min(m_selectionAnchor, m_selectionEnd) * m_printRowHeight : 0;
    } else {
        long long content = m_screen->m_printContentHeight;
        m_pagesDown =
            m_pageStepY > 0 ? static_cast<int>((content + m_pageStepY - 1) / m_pageStepY) : 0;
        m_printOriginY = 0;
    }
}

void CGSheet::SetPrintPage(int page) {
    if (!m_screen || m_pagesAcross <= 0 || page < 0) return;
    CGSheetScreen* screen = GetSheetScreen();
    int startX = screen ? screen->GetPageStartX(page % m_pagesAcross) : 0;
    m_screen->m_printScrollX = startX + m_printOriginX;
    // Written directly, because SetPrintScrollPos would clamp the last page. With content 2400,
    // page height 1000 and step 960, the third page starts at 1920, while the clamp would pull it
    // back to 1400 and repeat rows.
    m_screen->m_printScrollY =
        ClampToInt(m_printOriginY + static_cast<long long>(page / m_pagesAcross) * m_pageStepY);
}

void CGSheet::DrawPrint(CDC* dc, CPrintInfo* info) {
    // m_nCurPage counts from 1, while SetPrintPage counts from 0. This only sets the print scroll
    // position; the strips and columns draw themselves.
    if (info) SetPrintPage(static_cast<int>(info->m_nCurPage) - 1);
}

// ---- CGButtonSheet ---------------------------------------------------------------------------

void CGButtonSheet::ArrangeChildren() {
    LayOutSheet(this, m_bottomBar);
}

// ---- CGSheetScreen ---------------------------------------------------------------------------

CGSheetScreen::CGSheetScreen(CGCore* parent, int id, DWORD state) : CGScroll(parent, id, state) {}

CGSheet* CGSheetScreen::GetParentSheet() const {
    CGCore* parent = GetParent();
    return parent && parent->IsKindOf(GRECORD(CGSheet)) ? static_cast<CGSheet*>(parent) : nullptr;
}

void CGSheetScreen::SetRowCount(int n) {
    ForEachColumn(this, [&](CGSheetArray* c) { c->SetRowCount(n); });
}

void CGSheetScreen::InsertRows(int at, int n) {
    ForEachColumn(this, [&](CGSheetArray* c) { c->InsertRows(at, n); });
}

void CGSheetScreen::DeleteRows(int at, int n) {
    ForEachColumn(this, [&](CGSheetArray* c) { c->DeleteRows(at, n); });
}

// A column that does not fit beside the ones before it starts a new page;
// a column wider than a page gets a page of its own rather than an empty
// page before it.
int CGSheetScreen::GetColumnPageCount() {
    // With page width 100 and columns of 40, 50, 30, 120 and 20, pages begin at the first, third,
    // fourth and fifth column, so the count is 4.
    long long page = GetPrintWidth(), used = 0;
    int count = 0;
    ForEachColumn(this, [&](CGSheetArray* c) {
        if (!(c->GetState() & GS_VISIBLE)) return;
        int w = c->GetPrintRect().Width();
        if (used > 0 && used + w > page) {
            ++count;
            used = w;
        } else {
            used += w;
        }
    });
    // The loop counts a page when the next one starts, so the last page is added here. Without
    // visible columns the result stays 0.
    if (used > 0) ++count;
    return count;
}

int CGSheetScreen::GetPageStartX(int n) {
    if (n <= 0) return 0;
    // Must break pages by the same rule as GetColumnPageCount, or the pages would not match their
    // count. For the widths 40, 50, 30, 120 and 20 on a page of 100, n of 1 gives 90 and n of 2
    // gives 120.
    long long page = GetPrintWidth(), used = 0;
    int breaks = 0, start = 0;
    bool found = false;
    ForEachColumn(this, [&](CGSheetArray* c) {
        // The walk cannot be stopped early, so found makes it pass over the remaining columns.
        if (found || !(c->GetState() & GS_VISIBLE)) return;
        int w = c->GetPrintRect().Width();
        if (used > 0 && used + w > page) {
            if (++breaks == n) {
                // The left edge is the one set by ArrangePrintChildren, which must have run
                // before.
                start = c->GetPrintRect().left;
                found = true;
                return;
            }
            used = w;
        } else {
            used += w;
        }
    });
    return found ? start : 0;
}

void CGSheetScreen::ShowRows(int first, int last) {
    CGSheet* sheet = GetParentSheet();
    if (!sheet || last < first) return;
    CRect r;
    GetRectInRoot(r);
    // Rows are placed relative to the scrolled top of the content. With the view's top at 100,
    // scroll 50 and row height 20, rows 3 to 4 cover 110 to 150.
    long long base = static_cast<long long>(r.top) - m_scrollY;
    long long top = base + static_cast<long long>(first) * sheet->m_rowHeight;
    long long bottom = base + (static_cast<long long>(last) + 1) * sheet->m_rowHeight;
    CRect visible;
    GetVisibleRect(visible);
    top = std::max(top, static_cast<long long>(visible.top));
    bottom = std::min(bottom, static_cast<long long>(visible.bottom));
    // If the rows lie wholly outside the visible part, bottom falls above top. Taking the larger
    // one makes the rectangle empty, and the test below ends the call.
    CRect rows(std::max(r.left, visible.left), static_cast<int>(top),
               std::min(r.right, visible.right), static_cast<int>(std::max(top, bottom)));
    if (rows.IsRectEmpty()) return;
    BlitRectToWindow(rows);
}

void CGSheetScreen::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour();
    DrawHalftoneRect(dc, r.left, r.top, r.right, r.bottom, background, LightenColour(background),
                     0);
}

void CGSheetScreen::ArrangeChildren() {
    CGSheet* sheet = GetParentSheet();
    if (!sheet) return;
    int height = RowsExtent(sheet->m_rowCount, sheet->m_rowHeight);
    long long x = 0;
    ForEachColumn(this, [&](CGSheetArray* c) {
        // Hidden columns take no width, so the next visible one moves up against the last. The
        // height covers all rows, whether in view or not.
        if (!(c->GetState() & GS_VISIBLE)) return;
        c->MoveTo(static_cast<int>(std::min(x, static_cast<long long>(INT_MAX))), 0);
        c->SetHeight(height);
        x += c->GetWidth();
    });
    SetContentSize(static_cast<int>(std::min(x, static_cast<long long>(INT_MAX))), height);
    // The content may have shrunk, so the scroll position is clamped again. SetContentSize must
    // come first because the clamp uses its result.
    SetScrollPos(m_scrollX, m_scrollY);
}

void CGSheetScreen::ArrangeTree() {
    if (!(m_state & GS_VISIBLE)) return;
    // Each column arranges itself before ArrangeChildren runs, since its width is needed there to
    // place the next one.
    ForEachColumn(this, [&](CGSheetArray* c) {
        if (c->GetState() & GS_VISIBLE) c->ArrangeTree();
    });
    ArrangeChildren();
}

void CGSheetScreen::FitContentToView() {
    // Here the content size comes from the columns, not from the view as in CGScroll, so the
    // layout is run instead.
    ArrangeTree();
}

void CGSheetScreen::ArrangePrintTree(int scale) {
    if (!(m_state & GS_VISIBLE)) return;
    // The columns need their print widths before ArrangePrintChildren lines them up.
    ForEachColumn(this, [&](CGSheetArray* c) {
        if (c->GetState() & GS_VISIBLE) c->ArrangePrintTree(scale);
    });
    ArrangePrintChildren(scale);
}

void CGSheetScreen::ArrangePrintChildren(int scale) {
    CGSheet* sheet = GetParentSheet();
    if (!sheet) return;
    int height = RowsExtent(static_cast<long long>(scale) * sheet->m_rowCount, sheet->m_rowHeight);
    long long x = 0;
    ForEachColumn(this, [&](CGSheetArray* c) {
        if (!(c->GetState() & GS_VISIBLE)) return;
        c->SetPrintRect(static_cast<int>(std::min(x, static_cast<long long>(INT_MAX))), 0,
                        c->GetPrintRect().Width(), height);
        x += c->GetPrintRect().Width();
    });
    SetPrintContentSize(static_cast<int>(std::min(x, static_cast<long long>(INT_MAX))), height);
    SetPrintScrollPos(m_printScrollX, m_printScrollY);
}

void CGSheetScreen::PrintTree(CDC* dc, CPrintInfo* info) {
    if (!(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetPrintVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    // Comes before the children, so that they print over whatever the screen itself draws.
    DrawPrint(dc, info);
    CGCore* first = GetFirstChild();
    if (!first) return;
    int count = GetChildCount();
    // In the ring of siblings the one before the first is the last, so children print from last to
    // first.
    CGCore* c = first->GetPrevious();
    for (int i = 0; i < count && c; ++i) {
        CGCore* previous = c->GetPrevious();
        if (c->IsKindOf(GRECORD(CGSheetArray))) {
            auto* column = static_cast<CGSheetArray*>(c);
            // Columns belonging to another page are skipped, while other children are asked to
            // print on every page.
            if (column->IsInPrintPage()) column->PrintTree(dc, info);
        } else if (c->IsKindOf(GRECORD(CGPrimitive))) {
            static_cast<CGPrimitive*>(c)->PrintTree(dc, info);
        }
        c = previous;
    }
}
