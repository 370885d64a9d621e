/*
 * Draws and runs the two header strips of a sheet: the column titles along one edge and the row
 * numbers along another. Both strips enter themselves in their parent sheet when built and take
 * themselves out when they leave it. The title strip owns no titles: it walks the columns inside
 * the sheet's screen, lets them paint between its own top and bottom, and remembers one pressed
 * title from button down to button up. The row strip turns pointer positions into rows through the
 * screen's scroll position and moves the sheet's selection, with a timer that goes on scrolling
 * while a drag is outside it.
 */
#include "gadget/GSheetStrips.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GScrollBar.h"

#include <algorithm>
#include <climits>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGSColumn, CGSheetGadget);
GADGET_IMPLEMENT_CLASS(CGSLine, CGSheetArray);

namespace {
constexpr COLORREF kPrintInk = 0x02000000;
constexpr UINT kShiftFlag = 4;
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kDragRepeatMs = 50;

// The last pointer position of a row-selection drag, for the repeat timer.
CPoint g_lastDragPoint(0, 0);

// The runtime class is checked before the cast, so a strip that has no parent, or a parent of
// another kind, gets null and callers must test for it.
CGSheet* SheetParent(CGCore* node) {
    CGCore* parent = node->GetParent();
    return parent && parent->IsKindOf(GRECORD(CGSheet)) ? static_cast<CGSheet*>(parent) : nullptr;
}

bool IsShown(const CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}

// This compares the whole state, not one bit: a column whose state differs from GS_ACTIVE in any
// bit cannot be pressed.
bool IsTitleButton(CGSheetArray* column) {
    return column->GetState() == GS_ACTIVE && column->GetTitleButton();
}

// Calls visit(column) for the sheet columns among the screen's children in
// their order, until visit answers true.
template <class Visit> void VisitColumns(const CGCore* screen, Visit visit) {
    CGCore* c = screen->GetFirstChild();
    // The child list is a ring, so the child count ends the walk; waiting for a null GetNext would
    // go round again. The visitor must not remove the column it is given, because GetNext is
    // called on it afterwards.
    int count = screen->GetChildCount();
    for (int i = 0; i < count && c; ++i, c = c->GetNext())
        if (c->IsKindOf(GRECORD(CGSheetArray)) && visit(static_cast<CGSheetArray*>(c))) return;
}

// A row's top, kept well inside the int range for rows far off the screen.
int RowTop(long long top) {
    // Half the range leaves room to add a row height to the result. Row 200,000,000 at height 20
    // lies at 4,000,000,000, which no int holds, and comes out as 1,073,741,823.
    return static_cast<int>(
        std::clamp(top, static_cast<long long>(INT_MIN) / 2, static_cast<long long>(INT_MAX) / 2));
}
} // namespace

// Accepts plain text, "%%" and exactly one conversion of an int (d, i, o,
// u, x, X) with flags, a width and a precision of at most two digits each;
// anything else could read arguments that are not there.
BOOL IsRowNumberFormat(const char* format) {
    // "No. %05d" passes: 0 is read as a flag, 5 as the width and d as the one conversion. "%d/%d"
    // fails with two conversions, "%ld" fails at the l, and plain text fails with none.
    if (!format) return FALSE;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        // strchr also finds the terminating zero of its list, so *p is tested first; otherwise a
        // format ending in "%" would be read past its end.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9')
            ++p, ++digits;
        if (digits > 2) return FALSE;
        if (*p == '.') {
            ++p;
            digits = 0;
            while (*p >= '0' && *p <= '9')
                ++p, ++digits;
            if (digits > 2) return FALSE;
        }
        if (!*p || !std::strchr("diouxX", *p)) return FALSE;
        ++conversions;
    }
    return conversions == 1;
}

// Clears the sheet's link to a header strip that goes away. While the
// sheet itself is being destroyed it no longer answers as a sheet, and its
// strips go with it.
namespace {
// The link is cleared only if it still points to this strip, so an old strip that goes away after
// a new one has registered leaves the new link alone. A second call does no harm.
template <class Strip> void ForgetStrip(Strip* strip, Strip* CGSheet::*link) {
    CGSheet* sheet = SheetParent(strip);
    if (sheet && sheet->*link == strip) sheet->*link = nullptr;
}
} // namespace

// ---- CGSColumn -------------------------------------------------------------------------------

CGSColumn::CGSColumn(CGCore* parent, int id, DWORD state, int height)
    : CGSheetGadget(parent, id, state, 0, 0, 0, height) {
    // The strip registered last takes the link, replacing an earlier one.
    if (CGSheet* sheet = SheetParent(this)) sheet->m_columnHeader = this;
}

CGSColumn::~CGSColumn() {
    // While a base destructor runs, this class's Unlink can no longer be reached, so the link has
    // to be cleared here too.
    ForgetStrip(this, &CGSheet::m_columnHeader);
}

void CGSColumn::Unlink() {
    // This finds the sheet through the parent, so it must run before the base class detaches the
    // strip.
    ForgetStrip(this, &CGSheet::m_columnHeader);
    CGSheetGadget::Unlink();
}

void CGSColumn::Draw(CDC* dc) {
    CGSheet* sheet = GetSheet();
    if (!sheet) return;
    CRect strip;
    GetRectInRoot(strip);
    if (CGSheetScreen* screen = sheet->GetSheetScreen()) {
        // Column rectangles are in content coordinates, so the view is expressed in them as well:
        // scrolled by 100 with a width of 300, it takes columns that end at 100 or later and start
        // before 400.
        int viewLeft = screen->m_scrollX, viewRight = screen->m_scrollX + screen->GetWidth();
        VisitColumns(screen, [&](CGSheetArray* column) {
            const CRect& r = column->GetRect();
            if ((column->GetState() & GS_VISIBLE) && r.right >= viewLeft && r.left < viewRight)
                column->DrawTitle(dc, strip.top, strip.bottom);
            return false;
        });
    }
    // The corner comes last, so that it covers titles scrolled underneath it.
    if (IsShown(sheet->m_rowHeader)) sheet->m_rowHeader->DrawTitle(dc, strip.top, strip.bottom);
}

void CGSColumn::GetVisibleRect(CRect& rect) {
    CGSheetGadget::GetVisibleRect(rect);
    CGSheet* sheet = GetSheet();
    if (!sheet) return;
    // The strip may not reach over the sheet's frame or its horizontal bar. In a sheet too low for
    // both, the limit turns negative and the height becomes 0 instead of inverting the rectangle.
    int limit = sheet->GetHeight() - 2;
    if (IsShown(sheet->m_hBar)) limit -= sheet->m_hBar->GetHeight();
    if (rect.Height() > limit) rect.bottom = rect.top + std::max(limit, 0);
}

// Gives the title in root coordinates: its sides come from the pressed column, its top and bottom
// from this strip. Without a pressed title the result is empty, so hit tests on it fail.
void CGSColumn::GetPressedTitleRect(CRect& rect) {
    rect.SetRectEmpty();
    if (!m_pressedTitle) return;
    CRect strip, title;
    GetRectInRoot(strip);
    m_pressedTitle->GetRectInRoot(title);
    rect.SetRect(title.left, strip.top, title.right, strip.bottom);
    // A column title never reaches into the corner.
    CGSheet* sheet = GetSheet();
    if (sheet && m_pressedTitle != sheet->m_rowHeader && sheet->m_screen) {
        CRect screen;
        sheet->m_screen->GetRectInRoot(screen);
        // With the screen starting at 100, a title from 80 to 160 is cut to 100 to 160. One from
        // 20 to 90 would end up inverted, so its right side is moved to 100 and it becomes empty.
        rect.left = std::max(rect.left, screen.left);
        if (rect.right < rect.left) rect.right = rect.left;
    }
}

BOOL CGSColumn::IsInPressedTitle(int x, int y) {
    CRect title;
    GetPressedTitleRect(title);
    CPoint origin;
    GetOriginInRoot(origin);
    return title.PtInRect(CPoint(x + origin.x, y + origin.y));
}

// Copies just the part of the title that lies within the strip's visible area from the back buffer
// to the window.
void CGSColumn::ShowTitleRect(const CRect& rect) {
    CRect visible, shown;
    GetVisibleRect(visible);
    if (::IntersectRect(&shown, &visible, &rect)) BlitRectToWindow(shown);
}

// Prepares dc for repainting the pressed title alone and hands back the strip's rectangle for its
// top and bottom. On false nothing has been clipped, and the callers must not draw.
bool CGSColumn::ClipToPressedTitle(CDC* dc, CRect& strip) {
    if (!dc || !m_pressedTitle) return false;
    CRect title, visible, clip;
    GetRectInRoot(strip);
    GetPressedTitleRect(title);
    GetVisibleRect(visible);
    if (!::IntersectRect(&clip, &visible, &title)) return false;
    ClipDCToRect(dc, clip);
    return true;
}

void CGSColumn::DrawReleased(CDC* dc) {
    CRect strip;
    if (ClipToPressedTitle(dc, strip)) m_pressedTitle->DrawTitle(dc, strip.top, strip.bottom);
}

void CGSColumn::DrawPressed(CDC* dc) {
    CRect strip;
    if (ClipToPressedTitle(dc, strip))
        m_pressedTitle->DrawTitlePressed(dc, strip.top, strip.bottom);
}

void CGSColumn::OnLButtonDown(UINT flags, int x, int y) {
    if (m_state != GS_ACTIVE) return;
    CGSheet* sheet = GetSheet();
    if (!sheet) return;
    // Forgetting the earlier title first means that a press beside all titles leaves drag and
    // release with nothing to act on.
    m_pressedTitle = nullptr;
    CGSLine* corner = sheet->m_rowHeader;
    if (IsShown(corner) && IsTitleButton(corner) && x >= corner->GetRect().left &&
        x < corner->GetRect().right && y >= m_rect.top && y < m_rect.bottom) {
        m_pressedTitle = corner;
    } else if (CGScroll* screen = sheet->m_screen) {
        // Moves x from the strip into the screen's content: x 150 with the screen at 40 and a
        // scroll of 200 gives 310.
        int content = x - screen->GetRect().left + screen->m_scrollX;
        // A smaller value means the pointer is left of the screen, where a column scrolled out of
        // view could otherwise be hit.
        if (content >= screen->m_scrollX) {
            VisitColumns(screen, [&](CGSheetArray* column) {
                if (IsTitleButton(column) && content >= column->GetRect().left &&
                    content < column->GetRect().right)
                    m_pressedTitle = column;
                return m_pressedTitle != nullptr;
            });
        }
    }
    if (!m_pressedTitle) return;
    // The flag records whether the title is currently shown pressed; OnMouseDrag compares against
    // it and repaints only when the pointer crosses the title's edge.
    SetPressedPointerFlag(1);
    DrawPressed(GetBackDC());
    CRect title;
    GetPressedTitleRect(title);
    ShowTitleRect(title);
}

void CGSColumn::OnMouseDrag(UINT flags, int x, int y) {
    if (m_state != GS_ACTIVE || !m_pressedTitle) return;
    int inside = IsInPressedTitle(x, y) ? 1 : 0;
    if (inside == GetPressedPointerFlag()) return;
    SetPressedPointerFlag(inside);
    if (inside)
        DrawPressed(GetBackDC());
    else
        DrawReleased(GetBackDC());
    CRect title;
    GetPressedTitleRect(title);
    ShowTitleRect(title);
}

// The press ends with the release wherever it happens: the title is shown
// released and forgotten; only a release inside clicks.
void CGSColumn::OnLButtonUp(UINT flags, int x, int y) {
    if (m_state != GS_ACTIVE || !m_pressedTitle) return;
    bool inside = IsInPressedTitle(x, y);
    DrawReleased(GetBackDC());
    CRect title;
    GetPressedTitleRect(title);
    ShowTitleRect(title);
    SetPressedPointerFlag(0);
    // OnClick reads m_pressedTitle, so it is cleared only afterwards.
    if (inside) OnClick();
    m_pressedTitle = nullptr;
}

// A click on the corner switches between all rows and none; a click on a column title is just
// reported through the callback.
void CGSColumn::OnClick() {
    CGSheet* sheet = GetSheet();
    if (!sheet || !m_pressedTitle) return;
    if (m_pressedTitle == sheet->m_rowHeader) {
        int last = sheet->m_rowCount - 1;
        int a = sheet->m_selectionAnchor, e = sheet->m_selectionEnd;
        // Anchor and end can stand in either order. With five rows, anchor 4 and end 0 still count
        // as everything selected, so the click clears the selection.
        bool all = last >= 0 && std::min(a, e) == 0 && std::max(a, e) == last;
        if (all || last < 0)
            sheet->SetSelection(-1, -1);
        else
            sheet->SetSelection(0, last);
        CGSheetArray* strip = m_pressedTitle;
        // The selection is changed before the callback, so the receiver sees the new one, and the
        // repaint comes after it.
        strip->FireCallback(GEV_HEADER_CLICKED);
        sheet->Redraw();
        sheet->ShowOnScreen();
        return;
    }
    m_pressedTitle->FireCallback(GEV_HEADER_CLICKED);
}

// Takes the same path as Draw, but the print page decides which columns appear, not the scroll
// position.
void CGSColumn::DrawPrint(CDC* dc, CPrintInfo* info) {
    CGSheet* sheet = GetSheet();
    if (!sheet) return;
    CRect strip;
    GetPrintRectInRoot(strip);
    if (CGSheetScreen* screen = sheet->GetSheetScreen()) {
        VisitColumns(screen, [&](CGSheetArray* column) {
            if ((column->GetState() & GS_VISIBLE) && column->IsInPrintPage())
                column->PrintTitle(dc, strip.top, strip.bottom);
            return false;
        });
    }
    if (IsShown(sheet->m_rowHeader)) sheet->m_rowHeader->PrintTitle(dc, strip.top, strip.bottom);
}

// ---- CGSLine ---------------------------------------------------------------------------------

CGSLine::CGSLine(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                 int fontHeight, const char* title, int alignment, int firstNumber,
                 const char* format)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_format(IsRowNumberFormat(format) ? format : "%d"), m_firstNumber(firstNumber),
      m_alignment(alignment) {
    if (CGSheet* sheet = SheetParent(this)) sheet->m_rowHeader = this;
}

CGSLine::~CGSLine() {
    ForgetStrip(this, &CGSheet::m_rowHeader);
}

void CGSLine::Unlink() {
    ForgetStrip(this, &CGSheet::m_rowHeader);
    CGSheetArray::Unlink();
}

CGSheetScreen* CGSLine::GetScreen() {
    CGSheet* sheet = GetSheet();
    return sheet ? sheet->GetSheetScreen() : nullptr;
}

// Rows count from 0: with m_firstNumber 1 and the format "%03d", row 4 gives "005".
void CGSLine::FormatRowNumber(int row, CString& text) {
    // Wraps instead of overflowing for extreme first numbers.
    int number =
        static_cast<int>(static_cast<unsigned>(m_firstNumber) + static_cast<unsigned>(row));
    // The constructor keeps only a format that takes exactly one int and otherwise uses "%d",
    // which is what makes this call valid.
    text.Format(m_format, number);
}

// Works in root coordinates: with the strip at 30, a height of 20 and a scroll of 150, row 10
// spans 80 to 100. The sum is 64 bits wide because row times height can exceed an int.
void CGSLine::GetRowRect(int row, CRect& rect) {
    GetRectInRoot(rect);
    CGSheetScreen* screen = GetScreen();
    rect.top = RowTop(rect.top + static_cast<long long>(row) * GetRowHeight() -
                      (screen ? screen->m_scrollY : 0));
    rect.bottom = rect.top + GetRowHeight();
}

void CGSLine::GetVisibleRect(CRect& rect) {
    CGSheetArray::GetVisibleRect(rect);
    CGSheet* sheet = GetSheet();
    if (!sheet) return;
    // The same limit as for the title strip, but across: frame and vertical bar are taken off, and
    // the strip's own width is a further bound.
    int limit = sheet->GetWidth() - 2;
    if (IsShown(sheet->m_vBar)) limit -= sheet->m_vBar->GetWidth();
    limit = std::min(limit, GetWidth());
    if (rect.Width() > limit) rect.right = rect.left + std::max(limit, 0);
}

void CGSLine::Draw(CDC* dc) {
    // These values form an empty range, so no row is drawn unless GetVisibleRows sets another.
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRow(dc, row);
}

void CGSLine::DrawRow(CDC* dc, int row) {
    const GSheetColours& c = GetSheetColours();
    CRect r;
    GetRowRect(row, r);
    bool selected = IsRowSelected(row);
    // A selected row swaps the light and dark edges, which makes it look pushed in.
    DrawFilled3DFrame(
        dc, r.left, r.top, r.right, r.bottom, 1, selected ? c.pressedHeaderFace : c.headerFace,
        selected ? c.headerDark : c.headerLight, selected ? c.headerLight : c.headerDark);
    CString text;
    FormatRowNumber(row, text);
    DrawDataTextInsetInRect(dc, r, 5, m_alignment, selected ? c.pressedHeaderText : c.headerText,
                            CGFont::GetFontHandle(m_font), text);
}

// Answers -1 for a point beside the strip, above the first row or below the last. With a scroll of
// 100 and rows 20 high, y 35 is content 135 and so row 6.
int CGSLine::RowAtPoint(int x, int y) {
    CPoint offset;
    GetChildOffset(offset);
    x += offset.x;
    y += offset.y;
    if (x < 0 || x >= GetWidth()) return -1;
    int height = GetRowHeight();
    if (height <= 0) return -1;
    CGSheetScreen* screen = GetScreen();
    long long content = static_cast<long long>(y) + (screen ? screen->m_scrollY : 0);
    // Division rounds toward zero, so -5 / 20 would wrongly name row 0 without this test.
    if (content < 0) return -1;
    long long row = content / height;
    return row < GetRowCount() ? static_cast<int>(row) : -1;
}

// Serves drags, which may leave the strip: x is not looked at, points above give row 0 and points
// below give the last row. Only a sheet without rows or row height yields -1.
int CGSLine::RowAtPointClamped(int x, int y) {
    int count = GetRowCount(), height = GetRowHeight();
    if (count <= 0 || height <= 0) return -1;
    CPoint offset;
    GetChildOffset(offset);
    CGSheetScreen* screen = GetScreen();
    long long content = static_cast<long long>(y) + offset.y + (screen ? screen->m_scrollY : 0);
    long long row = content < 0 ? 0 : content / height;
    return static_cast<int>(std::min(row, static_cast<long long>(count) - 1));
}

// Strip and screen are both repainted before the sheet is shown once, so the numbers and the cells
// change together.
void CGSLine::ShowSelectionChange() {
    CGSheet* sheet = GetSheet();
    Redraw();
    if (sheet && sheet->m_screen) sheet->m_screen->Redraw();
    if (sheet) sheet->ShowOnScreen();
}

// Only an existing selection is extended: a click that cleared it leaves
// nothing to extend.
bool CGSLine::MoveSelectionEnd(int x, int y) {
    CGSheet* sheet = GetSheet();
    if (!sheet || sheet->m_selectionAnchor < 0) return false;
    int row = RowAtPointClamped(x, y);
    // False tells the callers that nothing changed, so they neither repaint nor fire GEV_CHANGED
    // for moves within one row.
    if (row < 0 || row == sheet->m_selectionEnd) return false;
    sheet->m_selectionEnd = row;
    return true;
}

void CGSLine::OnLButtonDown(UINT flags, int x, int y) {
    if (flags & kShiftFlag) {
        // A shift click extends the selection just as a drag to that point would.
        OnMouseDrag(flags, x, y);
        return;
    }
    CGSheet* sheet = GetSheet();
    if (!sheet) return;
    int row = RowAtPoint(x, y);
    // Below the last row this is -1, which clears the selection.
    sheet->SetSelection(row, row);
    ShowSelectionChange();
    FireCallback(GEV_CHANGED);
}

void CGSLine::OnMouseDrag(UINT flags, int x, int y) {
    // Stored before the timer is started, because OnTimer has no pointer position of its own.
    g_lastDragPoint = CPoint(x, y);
    if (HitTest(x, y, 0))
        StopRepeatTimer();
    else
        StartRepeatTimer(kRepeatTimer, kDragRepeatMs);
    if (MoveSelectionEnd(x, y)) {
        ShowSelectionChange();
        FireCallback(GEV_CHANGED);
    }
}

void CGSLine::OnTimer(UINT_PTR timerId) {
    if (timerId != kRepeatTimer) return;
    CGSheet* sheet = GetSheet();
    CGSheetScreen* screen = GetScreen();
    if (!sheet || !screen) {
        StopRepeatTimer();
        return;
    }
    // Relative to the strip's top. The distance past the edge becomes the scroll step, so pulling
    // further scrolls faster: at height 200, y 215 moves 16 per tick and y -8 moves 8 back.
    int y = g_lastDragPoint.y - m_rect.top;
    int step = 0;
    if (y >= GetHeight()) {
        if (screen->m_scrollY < screen->m_contentHeight - screen->GetHeight())
            step = y - (GetHeight() - 1);
    } else if (y < 0) {
        if (screen->m_scrollY >= 1) step = y;
    }
    bool scrolled = false;
    if (step != 0) {
        int before = screen->m_scrollY;
        long long wanted = static_cast<long long>(before) + step;
        int target = static_cast<int>(
            std::clamp(wanted, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
        if (sheet->m_vBar) {
            sheet->m_vBar->SetIntValue(target);
            // The value is read back so that the screen follows what the bar actually holds, not
            // what was asked for.
            sheet->m_vBar->GetIntValue(target);
            screen->m_scrollY = target;
        } else {
            screen->SetScrollPos(screen->m_scrollX, target);
        }
        scrolled = screen->m_scrollY != before;
    } else {
        // The pointer is back inside or the content has reached its end, so further ticks would do
        // nothing.
        StopRepeatTimer();
    }
    // This must follow the scrolling: the pointer has not moved, but another row now lies under
    // it.
    bool changed = MoveSelectionEnd(g_lastDragPoint.x, g_lastDragPoint.y);
    if (!changed && !scrolled) return;
    Redraw();
    screen->Redraw();
    if (sheet->m_vBar) sheet->m_vBar->Redraw();
    sheet->ShowOnScreen();
    if (changed) FireCallback(GEV_CHANGED);
}

void CGSLine::OnLButtonUp(UINT flags, int x, int y) {
    StopRepeatTimer();
    // The release point can differ from the last drag point, so the end is moved once more.
    if (MoveSelectionEnd(x, y)) {
        ShowSelectionChange();
        FireCallback(GEV_CHANGED);
    }
}

// The strip is not inside the screen, so its printed rows follow the
// screen's print scroll here, as its rows on screen follow the scroll.
void CGSLine::GetPrintRowRect(int row, CRect& rect) {
    GetPrintRectInRoot(rect);
    CGSheetScreen* screen = GetScreen();
    int height = GetPrintRowHeight();
    rect.top =
        RowTop(rect.top + static_cast<long long>(row) * height - (screen ? screen->m_printScrollY : 0));
    rect.bottom = rect.top + height;
}

void CGSLine::DrawPrint(CDC* dc, CPrintInfo* info) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    // The text inset of 5 used on screen is multiplied by this to suit the printer's units.
    int scale = GetPrintScale();
    CFont* font = CGFont::GetFontHandle(m_printFont);
    for (int row = first; row <= last; ++row) {
        CRect r;
        GetPrintRowRect(row, r);
        DrawEdgeLines(dc, r.left, r.top, r.right, r.bottom, 2 | 4 | 8, kPrintInk);
        CString text;
        FormatRowNumber(row, text);
        DrawDataTextInsetInRect(dc, r, 5 * scale, m_alignment, kPrintInk, font, text);
    }
}

// Prints the corner for CGSColumn::DrawPrint: the sides are this strip's, top and bottom are the
// title strip's.
void CGSLine::PrintTitle(CDC* dc, int top, int bottom) {
    CRect r;
    GetPrintRectInRoot(r);
    DrawEdgeLines(dc, r.left, top, r.right, bottom, 1 | 2 | 4 | 8, kPrintInk);
    DrawTextInRect(dc, r.left, top, r.right, bottom, GA_CENTRE, kPrintInk,
                   CGFont::GetFontHandle(FitPrintTitleFont(dc)), m_title);
}
