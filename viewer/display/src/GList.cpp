// The scrolling list and its row screen.
#include "GList.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GScrollBar.h"

#include "platform/Flavour.h"
#include "platform/Print.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGList, CGScrollManager);
GADGET_IMPLEMENT_CLASS(CGListScreen, CGScroll);

namespace {
constexpr COLORREF kFrameGrey = 0x02999999;
constexpr COLORREF kCorner = 0x02F4FAFC;
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kSelectionFill = 0x02FFFF00; // cyan
constexpr COLORREF kMarkerYellow = 0x0200FFFF;
constexpr COLORREF kMarkerBlue = 0x02FF0000;

// A missing bar counts as hidden, so layout and drawing need a single test.
bool Shown(CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}

// Matches ListFont in GKQWindows.cpp, which sizes the header buttons above these rows.
int ListFontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}
} // namespace

void FitTextWithEllipsis(CDC* dc, int width, CString& text, CFont* font) {
    FitTextToWidth(dc, width, text, font);
}

// ---- CGList ---------------------------------------------------------------------------

CGList::CGList(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int margin,
               int barWidth, COLORREF backgroundColour)
    : CGScrollManager(parent, id, state, x, y, width, height, margin, barWidth, 1,
                      backgroundColour) {}

void CGList::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, GetBackgroundColour(), kFrameGrey,
                      kFrameGrey);
    // With both bars showing, neither covers the square where they meet, so it is painted here:
    // its sides come from the vertical bar and its top and bottom from the horizontal one. Bar
    // rectangles are relative to the list, hence the added origin.
    if (Shown(m_vBar) && Shown(m_hBar)) {
        CRect v = m_vBar->GetRect(), h = m_hBar->GetRect();
        DrawRectangle(dc, r.left + v.left, r.top + h.top, r.left + v.right, r.top + h.bottom, 1, 1,
                      kCorner, kCorner);
    }
}

// Splits the list among header, screen and bars; a hidden bar takes no room. For 300 by 200 with
// margin 1, both bars 14 wide and a header of 18, e is 284 and c is 184. The screen then sits at
// 2, 20 with size 282 by 164, and the vertical bar at x 285.
void CGList::ArrangeChildren() {
    const int w = GetWidth(), h = GetHeight(), m = m_margin, b = m_barWidth;
    const int header = m_headerRow ? m_headerRow->GetHeight() : 0;
    int e = w - 2 * m, c = h - 2 * m;
    if (Shown(m_vBar)) e -= b;
    if (Shown(m_hBar)) c -= b;
    auto* screen = dynamic_cast<CGListScreen*>(m_screen);
    if (m_screen) m_screen->SetPositionAndSize(m + 1, m + header + 1, e - 2, c - header - 2);
    if (m_vBar) m_vBar->SetPositionAndSize(w - b - m, m, b, c);
    if (m_hBar) m_hBar->SetPositionAndSize(m, h - b - m, e, b);
    if (m_headerRow) {
        if (auto* area = dynamic_cast<CGPrimitive*>(m_headerRow->GetParent())) {
            area->SetWidth(e - 2);
            area->MoveTo(1, 0);
        }
        int scrollX = m_screen ? m_screen->m_scrollX : 0;
        m_headerRow->MoveTo(m - scrollX, m);
        // The row is as wide as the full rows, not the visible part, so that scrolling sideways
        // can bring later columns into view.
        m_headerRow->SetWidth(screen ? screen->GetRowWidth() : e);
    }
}

// Slides the header by the same amount as the rows, keeping captions above their columns. Its
// vertical position is preserved.
void CGList::SetScrollX(int x) {
    if (m_headerRow) {
        m_headerRow->MoveTo(-x, m_headerRow->GetRect().top);
        m_headerRow->Redraw();
    }
    CGScrollManager::SetScrollX(x);
}

void CGList::ArrangePrintTree(int scale) {
    CGScrollManager::ArrangePrintTree(scale);
    // Runs after the base pass so that the rectangles set there are the last ones written.
    ArrangePrintChildren(scale);
}

void CGList::ArrangePrintChildren(int scale) {
    CGScrollManager::ArrangePrintChildren(scale);
    const int width = GetPrintWidth(), height = GetPrintHeight();
    int header = 0;
    if (m_headerRow) {
        header = m_headerRow->GetHeight() * scale;
        if (auto* area = dynamic_cast<CGPrimitive*>(m_headerRow->GetParent()))
            area->SetPrintRect(0, 0, width, header);
        m_headerRow->SetPrintRect(0, 0, width, header);
        m_headerRow->ArrangePrintChildren(scale);
    }
    if (m_screen) {
        // The screen gets what the header leaves, and needs this rectangle before its own print
        // layout, which derives rows per page from the height. Scroll is zeroed so that printing
        // does not start from the on-screen position.
        m_screen->SetPrintRect(0, header, width, height - header);
        m_screen->SetPrintScrollPos(0, 0);
        m_screen->ArrangePrintChildren(scale);
    }
    // Empty rectangles keep the scroll bars off the paper.
    if (m_vBar) m_vBar->SetPrintRect(0, 0, 0, 0);
    if (m_hBar) m_hBar->SetPrintRect(0, 0, 0, 0);
}

void CGList::DrawPrint(CDC* dc, CPrintInfo*) {
    if (!m_headerRow) return;
    CRect r;
    GetPrintRectInRoot(r);
    int bottom = r.top + m_headerRow->GetPrintHeight();
    DrawLine(dc, r.left, r.top, r.right, r.top, 1, kBlack);
    DrawLine(dc, r.left, bottom, r.right, bottom, 1, kBlack);
}

// ---- CGListScreen ---------------------------------------------------------------------

CGListScreen::CGListScreen(CGCore* parent, int id, DWORD state, COLORREF background)
    : CGScroll(parent, id, state), m_font(GetFontBySize(ListFontHeight(), 0, 0)) {
    SetBackgroundColour(background);
}

CGList* CGListScreen::List() const {
    // Null when the parent is not a CGList; OnTimer checks for this.
    return dynamic_cast<CGList*>(GetParent());
}

int CGListScreen::ScaledFontHeight(int scale) const {
    return ListFontHeight() * scale;
}

// Turns two row numbers into a pair of boundaries. Values past the end are cut to the last row; a
// negative value or an empty list clears the selection to -1, -1. Clicking row 4 stores 4 and 5.
void CGListScreen::SetSelection(int a, int b) {
    const int count = GetRowCount();
    auto clamp = [count](int v) { return count <= 0 ? -1 : std::min(v, count - 1); };
    a = clamp(a);
    b = clamp(b);
    if (a < 0 || b < 0) {
        m_selectionStart = m_selectionEnd = -1;
        return;
    }
    // Rows a..b inclusive in either order: the end is one past the later.
    if (b >= a) {
        m_selectionStart = a;
        m_selectionEnd = b + 1;
    } else {
        // Dragging up from row 5 to row 2 stores 6 and 2, so start stays on the anchor's side and
        // rows 2 to 5 are all included.
        m_selectionStart = a + 1;
        m_selectionEnd = b;
    }
}

// Takes boundaries rather than rows, so the limit is count, not count - 1: the edge below the last
// row is valid. Negative values pass through unchanged.
void CGListScreen::SetSelectionRaw(int a, int b) {
    const int count = GetRowCount();
    m_selectionStart = std::min(a, count);
    m_selectionEnd = std::min(b, count);
}

// Works for either order of the boundaries. The lower is included and the upper is not, so equal
// values, such as the cleared -1 and -1, select nothing.
BOOL CGListScreen::IsRowSelected(int row) {
    return std::min(m_selectionStart, m_selectionEnd) <= row &&
           row < std::max(m_selectionStart, m_selectionEnd);
}

int CGListScreen::RowAtPoint(int, int y) {
    const int count = GetRowCount(), height = GetRowHeight();
    if (count <= 0 || height <= 0) return -1;
    // Takes y relative to the screen's top. With rows 20 high and a scroll of 50, y 15 gives 65 /
    // 20 = row 3. Points beyond the list give the first or last row, which lets a drag carry on
    // outside.
    return std::clamp((y + m_scrollY) / height, 0, count - 1);
}

void CGListScreen::GetVisibleRows(int& first, int& last) {
    const int height = GetRowHeight(), count = GetRowCount();
    if (height <= 0 || count <= 0) {
        first = 0;
        // A last row below the first makes the drawing loop run zero times.
        last = -1;
        return;
    }
    // Rows cut by an edge count as visible. With rows 20 high, a scroll of 50 and a height of 100,
    // this gives rows 2 to 7.
    first = std::max(0, m_scrollY / height);
    last = std::min(count - 1, (m_scrollY + GetHeight() - 1) / height);
}

// Gives root coordinates with scrolling applied. The row is not checked, and Draw relies on that
// by passing the row count to place a marker below the last row.
void CGListScreen::GetRowRect(int row, CRect& rect) {
    CRect r;
    GetRectInRoot(r);
    const int height = GetRowHeight();
    const int left = r.left - m_scrollX, top = r.top + row * height - m_scrollY;
    rect = CRect(left, top, left + GetRowWidth(), top + height);
}

void CGListScreen::DrawBackground(CDC* dc, const CRect& rect) {
    COLORREF colour = GetBackgroundColour();
    DrawRectangle(dc, rect.left, rect.top, rect.right, rect.bottom, 1, 1, colour, colour);
}

void CGListScreen::DrawRow(CDC* dc, const CRect& rect, int row) {
    BOOL selected = IsRowSelected(row);
    // The fill goes down before the content, which would otherwise be painted over.
    if (selected)
        DrawRectangle(dc, rect.left, rect.top, rect.right, rect.bottom, 1, 1, kSelectionFill,
                      kSelectionFill);
    DrawRowContent(dc, rect, row, selected);
}

void CGListScreen::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawBackground(dc, r);
    int first, last;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row) {
        CRect rect;
        GetRowRect(row, rect);
        DrawRow(dc, rect, row);
    }
    if (!m_showMarkers) return;
    const int count = GetRowCount();
    // Drawn after the rows so that the markers lie on top. Each is a yellow band 3 high with a
    // blue centre line on a selection boundary; a cleared boundary of -1 is skipped.
    for (int value : {m_selectionStart, m_selectionEnd}) {
        if (value < 0 || value > count) continue;
        CRect rect;
        GetRowRect(value, rect);
        int top = rect.top - 1;
        DrawRectangle(dc, r.left, top, r.right, top + 3, 1, 1, kMarkerYellow, kMarkerYellow);
        DrawLine(dc, r.left, top + 1, r.right, top + 1, 1, kMarkerBlue);
    }
}

void CGListScreen::ArrangeChildren() {
    // The row count may have changed, so the content size is recomputed, a drag in progress is
    // dropped because its row numbers may be stale, and the selection is cut to the new count.
    SetContentSize(GetRowWidth(), GetRowCount() * GetRowHeight());
    m_dragAnchor = m_dragCurrent = -1;
    SetSelectionRaw(m_selectionStart, m_selectionEnd);
    CGScroll::ArrangeChildren();
}

void CGListScreen::ShowSelection() {
    Redraw();
    ShowOnScreen();
    FireCallback(GEV_CHANGED);
}

void CGListScreen::OnLButtonDown(UINT flags, int x, int y) {
    const CRect& r = GetRect();
    m_pointer = CPoint(x - r.left, y - r.top);
    // Shift extends the selection from the earlier anchor. With no anchor it acts as a plain
    // click.
    if ((flags & MK_SHIFT) && m_dragAnchor >= 0) {
        FollowPointer();
        return;
    }
    int row = RowAtPoint(m_pointer.x, m_pointer.y);
    m_dragAnchor = m_dragCurrent = row;
    // A click on an empty list selects nothing and leaves the cursors alone.
    if (row < 0) return;
    SetSelection(row, row);
    ShowSelection();
}

// Extends the selection to the row under the stored pointer and returns false if that row has not
// changed, which avoids redrawing on every small move. Callers check that an anchor exists, since
// a negative one would clear the selection.
bool CGListScreen::FollowPointer() {
    int row = RowAtPoint(m_pointer.x, m_pointer.y);
    if (row == m_dragCurrent) return false;
    m_dragCurrent = row;
    SetSelection(m_dragAnchor, m_dragCurrent);
    ShowSelection();
    return true;
}

void CGListScreen::OnMouseDrag(UINT, int x, int y) {
    const CRect& r = GetRect();
    m_pointer = CPoint(x - r.left, y - r.top);
    const bool outside = m_pointer.y < 0 || m_pointer.y >= GetHeight();
    // Leaving by the top or bottom starts the auto-scroll timer. The flag keeps further moves
    // outside from starting it again.
    if (outside && !m_timerRunning) {
        StartRepeatTimer(kRepeatTimer, kRepeatMs);
        m_timerRunning = true;
    } else if (!outside && m_timerRunning) {
        StopRepeatTimer();
        m_timerRunning = false;
    }
    if (m_dragAnchor >= 0) FollowPointer();
}

void CGListScreen::OnLButtonUp(UINT, int x, int y) {
    if (m_timerRunning) {
        StopRepeatTimer();
        m_timerRunning = false;
    }
    const CRect& r = GetRect();
    m_pointer = CPoint(x - r.left, y - r.top);
    // Takes in the release point, in case the pointer moved after the last drag message.
    if (m_dragAnchor >= 0) FollowPointer();
}

void CGListScreen::OnTimer(UINT_PTR timerId) {
    if (timerId != kRepeatTimer) return;
    CGList* list = List();
    const int y = m_pointer.y, height = GetHeight();
    int target = m_scrollY;
    if (y >= height && m_scrollY + height < m_contentHeight)
        target = m_scrollY + (y - height);
    else if (y < 0 && m_scrollY > 0)
        target = m_scrollY + y;
    if (target == m_scrollY || !list) {
        StopRepeatTimer();
        m_timerRunning = false;
        return;
    }
    list->ScrollTo(m_scrollX, target);
    Redraw();
    ShowOnScreen();
    // The pointer may be still while the rows move beneath it, so its row is looked up again. If
    // the row is unchanged, listeners are still told about the scroll.
    if (m_dragAnchor >= 0 && !FollowPointer()) FireCallback(GEV_CHANGED);
}

void CGListScreen::ArrangePrintChildren(int scale) {
    CGScroll::ArrangePrintChildren(scale);
    m_printFont = GetFontBySize(ScaledFontHeight(scale), 0, 0);
    const int rowHeight = GetRowHeight() * scale;
    // Holds back one row's height per page: a height of 5742 with rows of 120 fits 47 and uses 46.
    // The result can be 0 or less on a tiny area, which the page count and DrawPrint both check.
    m_rowsPerPage = rowHeight > 0 ? GetPrintHeight() / rowHeight - 1 : 0;
}

int CGListScreen::GetPageCount(CDC*) {
    if (m_rowsPerPage <= 0) return 0;
    const int rows = GetPrintRowCount();
    // Rounds up: 100 rows at 46 a page give 145 / 46 = 3 pages, and no rows give 0.
    return (rows + m_rowsPerPage - 1) / m_rowsPerPage;
}

void CGListScreen::PrintRow(CDC* dc, const CRect& rect, int row) {
    // Passes the selected state on but, unlike DrawRow, paints no fill.
    PrintRowContent(dc, rect, row, IsRowSelected(row));
}

void CGListScreen::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!info || m_rowsPerPage <= 0) return;
    CRect r;
    GetPrintRectInRoot(r);
    const int scale = GetPrintScale();
    const int rowHeight = GetRowHeight() * scale;
    // Pages count from 1, so at 46 rows a page, page 2 prints rows 46 to 91. The last page stops
    // at the final row, and the closing line follows directly beneath it.
    const int page = static_cast<int>(info->m_nCurPage) - 1;
    const int first = page * m_rowsPerPage;
    const int last = std::min((page + 1) * m_rowsPerPage, GetPrintRowCount()) - 1;
    DrawLine(dc, r.left, r.top, r.right, r.top, 1, kBlack);
    int top = r.top;
    for (int row = first; row <= last; ++row) {
        CRect rect(r.left, top, r.right, top + rowHeight);
        PrintRow(dc, rect, row);
        top += rowHeight;
    }
    DrawLine(dc, r.left, top, r.right, top, 1, kBlack);
}
