/*
 * Draws the viewer's header cells, number fields, time cells and alarm value column, on screen and
 * partly on paper. Simple cells paint a filled frame and then their text over it. The time manager
 * stacks label children in one rectangle, feeds both the time and the span child, and switches
 * GS_ACTIVE between them. The alarm column keeps one byte of alarm bits per row beside the rows of
 * its base class, so inserting, deleting and resizing must change both together. Its screen and
 * print paths read those bytes through the same range-checked getters.
 */
#include "GKQVWControlGadgets.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GScrollManager.h"
#include "gadget/GSheet.h"
#include "gadget/GVolumeButton.h"

#include <algorithm>

using namespace kqcontrol;

GADGET_IMPLEMENT_CLASS(CGKQVWButtonLabel, CGButtonLabel);
GADGET_IMPLEMENT_CLASS(CGKQVWDigitalVolume, CGDigitalVolume);
GADGET_IMPLEMENT_CLASS(CGKQVWIntDigital, CGIntDigital);
GADGET_IMPLEMENT_CLASS(CGKQVWSpanLabel, CGSpanLabel);
GADGET_IMPLEMENT_CLASS(CGKQVWTimeLabel, CGTimeLabel);
GADGET_IMPLEMENT_CLASS(CGTimeLabelManager, CGLabel);
GADGET_IMPLEMENT_CLASS(CGKQVWSDigitals, CGSDigitals);
GADGET_IMPLEMENT_CLASS(CGKQVWSAlarmDigitals, CGKQVWSDigitals);

namespace {

// The white field with a white top-left and a grey bottom-right edge.
void DrawWhiteField(CGPrimitive* gadget, CDC* dc, int depth, CRect& r) {
    // This also fills r for the caller, which then places its text in the same rectangle that was
    // framed.
    gadget->GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, depth, kWhite, kWhite, kEdgeGrey);
}

CFont* FontOf(CGFont* font) {
    return CGFont::GetFontHandle(font);
}

} // namespace

// ---- Header cell -------------------------------------------------------------------------

void CGKQVWButtonLabel::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kHeaderFill, kWhite, kEdgeGrey);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, kBlack, FontOf(m_font), m_text);
}

void CGKQVWButtonLabel::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect r;
    GetPrintRectInRoot(r);
    DrawEdgeLines(dc, r.left, r.top, r.right, r.bottom, 15, kBlack);
    DrawTextFilled(dc, r.left, r.top, r.right, r.bottom, 0, kGrey, GA_CENTRE, kBlack,
                   FontOf(m_printFont), m_text);
}

// ---- Number fields -----------------------------------------------------------------------

void CGKQVWDigitalVolume::Draw(CDC* dc) {
    CRect r;
    DrawWhiteField(this, dc, 1, r);
    // A password field still gets its frame, but the value is never formatted or drawn.
    if (HasState(GS_PASSWORD)) return;
    CString text;
    text.Format("%ld", static_cast<long>(m_value));
    CRect textRect = r;
    // With an up button present the number must end before it: a button starting at x 80 limits
    // the text to x 78. Without one the whole field is used.
    if (m_up) {
        CRect up;
        m_up->GetRectInRoot(up);
        textRect.right = up.left - 2;
    }
    const COLORREF colour = HasEffectiveState(GS_ENABLED) ? kBlack : kGrey;
    DrawTextInsetInRect(dc, textRect, 2, GA_RIGHT, colour, FontOf(m_font), text);
}

CGKQVWIntDigital::CGKQVWIntDigital(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, int value, int fontHeight)
    : CGIntDigital(parent, id, state, x, y, width, height, 1, 2, kBlack, fontHeight, value) {}

void CGKQVWIntDigital::Draw(CDC* dc) {
    CRect r;
    DrawWhiteField(this, dc, m_frameDepth, r);
    // The frame is already painted here, so a password field shows up empty and not as a hole.
    if (HasState(GS_PASSWORD)) return;
    CString text;
    text.Format("%ld", static_cast<long>(m_value));
    DrawTextInsetInRect(dc, r, 4, GA_RIGHT, m_textColour, FontOf(m_font), text);
}

// ---- Time cells --------------------------------------------------------------------------

void CGKQVWSpanLabel::Draw(CDC* dc) {
    CRect r;
    DrawWhiteField(this, dc, 1, r);
    DrawTextInsetInRect(dc, r, 4, GA_RIGHT, kBlack, FontOf(m_font), m_text);
}

void CGKQVWTimeLabel::Draw(CDC* dc) {
    CRect r;
    DrawWhiteField(this, dc, 1, r);
    const int length = m_text.GetLength();
    // Length of the lower line, taken from the end of the text. With 3 fraction digits it is 12,
    // so a text of 23 characters gives its first 10 to the upper line and its last 12 to the
    // lower, and the one character between them is dropped.
    const int timeLength = m_fractionDigits + 9;
    // Only a full date-and-time text is split into its two lines; anything
    // shorter (an empty cell among them) is drawn as it is.
    if (length < 10 || length < timeLength) {
        DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, kBlack, FontOf(m_font),
                       m_text);
        return;
    }
    // Both lines are anchored at the centre point: the first hangs above it through TA_BOTTOM, the
    // second below it through TA_TOP, so no font height is needed to place them.
    const CPoint centre = r.CenterPoint();
    DrawTextAt(dc, centre.x, centre.y, TA_BOTTOM | TA_CENTER, kBlack, FontOf(m_font),
               m_text.Left(10));
    DrawTextAt(dc, centre.x, centre.y, TA_TOP | TA_CENTER, kBlack, FontOf(m_font),
               m_text.Right(timeLength));
}

CGTimeLabelManager::CGTimeLabelManager(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                       int height)
    : CGLabel(parent, id, state, x, y, width, height, 0, 0x025E5E5E, GA_LEFT, kWhite, 0, 0,
              static_cast<const char*>(nullptr)) {}

// Each label child gets the manager's full area, so the time and span labels lie on top of each
// other and SetRelative has to pick the active one.
void CGTimeLabelManager::ArrangeChildren() {
    for (CGCore* c : kqcontrol::Children(this))
        if (auto* label = dynamic_cast<CGLabel*>(c)) label->SetRect(0, 0, GetWidth(), GetHeight());
}

// Same stacking as ArrangeChildren, in print coordinates.
void CGTimeLabelManager::ArrangePrintChildren(int) {
    for (CGCore* c : kqcontrol::Children(this))
        if (auto* label = dynamic_cast<CGLabel*>(c))
            label->SetPrintRect(0, 0, GetPrintWidth(), GetPrintHeight());
}

// The text goes to each label child, active or not, so it stays the same when SetRelative switches
// between them.
void CGTimeLabelManager::SetText(const char* text) {
    for (CGCore* c : kqcontrol::Children(this))
        if (auto* label = dynamic_cast<CGLabel*>(c)) label->SetText(text);
}

// Finds the child by its type and not by position or id; the first match wins. Callers must expect
// null when no such child was added.
CGTimeLabel* CGTimeLabelManager::TimeChild() {
    for (CGCore* c : kqcontrol::Children(this))
        if (auto* label = dynamic_cast<CGTimeLabel*>(c)) return label;
    return nullptr;
}

CGSpanLabel* CGTimeLabelManager::SpanChild() {
    for (CGCore* c : kqcontrol::Children(this))
        if (auto* label = dynamic_cast<CGSpanLabel*>(c)) return label;
    return nullptr;
}

// Both children are updated whichever is active, so a later SetRelative needs no new times.
// Milliseconds become a fraction of a second: 250 is passed as 0.25. A missing child is skipped.
void CGTimeLabelManager::SetTimes(time_t time, int milliseconds, long long spanSeconds,
                                  int spanMilliseconds) {
    if (CGTimeLabel* t = TimeChild()) t->SetTime(CTime(time), milliseconds * 0.001);
    if (CGSpanLabel* s = SpanChild())
        s->SetSpan(CTimeSpan(static_cast<time_t>(spanSeconds)), spanMilliseconds * 0.001);
}

// Zero activates the absolute time and any other value the span. The two states are set as
// opposites, so both labels are not made active over each other.
void CGTimeLabelManager::SetRelative(int relative) {
    CGTimeLabel* t = TimeChild();
    CGSpanLabel* s = SpanChild();
    if (t) t->SetState(relative == 0 ? GS_ACTIVE : 0);
    if (s) s->SetState(relative == 0 ? 0 : GS_ACTIVE);
}

// ---- Alarm value column ------------------------------------------------------------------

CGKQVWSAlarmDigitals::CGKQVWSAlarmDigitals(CGCore* parent, int id, DWORD state, int perRowStates,
                                           int width, int frameWidth, int fontHeight,
                                           const char* title, int alarmBoxes)
    : CGKQVWSDigitals(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_alarmBoxes(alarmBoxes) {
    // The base constructor has already set up the rows, so the bytes are sized to cover them.
    // m_alarmCapacity is set only once the array exists, because the accessors use it as their
    // bound.
    const int length = std::max(m_capacity, m_rowCount);
    if (length > 0 && ResizeRowEntries(m_alarmBits, length, length, BYTE(0)))
        m_alarmCapacity = length;
}

CGKQVWSAlarmDigitals::~CGKQVWSAlarmDigitals() {
    delete[] m_alarmBits;
}

// A row without a byte reads as 0, meaning no alarm level is set, so drawing needs no check of its
// own.
int CGKQVWSAlarmDigitals::GetRowAlarmBits(int row) const {
    return HasRow(row) && row < m_alarmCapacity && m_alarmBits ? m_alarmBits[row] : 0;
}

// A missing row reports 3, which is not one of the two statuses that leave a cell blank.
int CGKQVWSAlarmDigitals::GetRowStatus(int row) const {
    return HasRow(row) && m_rows ? m_rows[row].status : 3;
}

void CGKQVWSAlarmDigitals::SetRowAlarmBits(int row, int bits) {
    if (!HasRow(row) || row >= m_alarmCapacity || !m_alarmBits) return;
    // Only the low eight bits are kept: 0x1FF is stored as 0xFF.
    m_alarmBits[row] = static_cast<BYTE>(bits);
}

int CGKQVWSAlarmDigitals::InsertRows(int at, int n) {
    const int before = m_rowCount;
    if (n <= 0) return m_rowCount;
    // The alarm bytes move first so that the rows and their bytes stay in
    // step; when the values cannot follow, the bytes are moved back.
    const int count = std::min(before, m_alarmCapacity);
    // A negative or too large position means append. With 5 rows, both -1 and 7 become 5, while 2
    // stays 2.
    const int place = at < 0 || at > count ? count : at;
    if (!InsertRowEntries(m_alarmBits, count, m_alarmCapacity, place, n, BYTE(0)))
        return m_rowCount;
    // With capacity 8 and 5 rows, inserting 4 needs 9 bytes and raises the capacity to 9;
    // inserting 2 leaves it at 8.
    m_alarmCapacity = std::max(m_alarmCapacity, count + n);
    const int after = CGKQVWSDigitals::InsertRows(at, n);
    // Since n is positive here, an unchanged count means that the base inserted nothing.
    if (after == before) DeleteRowEntries(m_alarmBits, count + n, place, n);
    return after;
}

int CGKQVWSAlarmDigitals::DeleteRows(int at, int n) {
    // The range is checked before anything moves, because the bytes go first and a refusal by the
    // base afterwards would leave them out of step with the rows.
    if (!CanDeleteRows(at, n)) return m_rowCount;
    // This has to run while m_rowCount still holds the old count. Deleting 2 of 6 rows at 1 moves
    // the bytes of rows 3 to 5 down to 1 to 3.
    DeleteRowEntries(m_alarmBits, std::min(m_rowCount, m_alarmCapacity), at, n);
    return CGKQVWSDigitals::DeleteRows(at, n);
}

void CGKQVWSAlarmDigitals::SetRowCount(int n) {
    if (n < 0) return;
    // The bytes grow before the rows do, and a failed allocation leaves the row count as it was. A
    // smaller count keeps the array and its capacity.
    if (n > m_alarmCapacity) {
        if (!ResizeRowEntries(m_alarmBits, m_alarmCapacity, n, BYTE(0))) return;
        m_alarmCapacity = n;
    }
    CGKQVWSDigitals::SetRowCount(n);
}

// Paints one cell for both Draw and DrawRow, so a full repaint and a single row update look alike.
void CGKQVWSAlarmDigitals::DrawAlarmCell(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    const bool selected = IsRowSelected(row) != FALSE;
    if (m_frameWidth > 0) {
        const GSheetColours& c = GetSheetColours();
        DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, m_frameWidth,
                          GetSheetCellBackground(selected, GetRowState(row)), c.edgeTopLeft,
                          c.edgeBottomRight);
    }
    const int status = GetRowStatus(row);
    // For these two statuses the cell ends with its background: neither boxes nor value text
    // follow.
    if (status == 4 || status == 5) return;
    if (m_alarmBoxes) {
        CRect box = cell;
        box.DeflateRect(2, 2);
        const int bits = GetRowAlarmBits(row);
        for (int level = 0; level < m_alarmLevels; ++level) {
            // Boxes are 4 wide on a pitch of 5, leaving a gap of 1. In a cell starting at 100 they
            // begin at 102, 107 and 112. Bit 0 is the leftmost box, so bits of 5 turn the first
            // and third red and the others green.
            const int left = box.left + level * 5;
            DrawRectangle(dc, left, box.top, left + 4, box.bottom, 1, 1, kBlack,
                          (bits >> level) & 1 ? kAlarmRed : kAlarmGreen);
        }
    }
    CString text;
    GetRowValueText(row, text);
    DrawDataTextInsetInRect(dc, cell, 5, GA_RIGHT,
                            GetSheetCellTextColour(selected, GetRowState(row)), FontOf(m_font),
                            text);
}

void CGKQVWSAlarmDigitals::Draw(CDC* dc) {
    CGSheetScreen* screen = GetScreen();
    if (!screen) return;
    const CRect r = GetRect();
    // Skips a column that lies wholly outside the scrolled view. With m_scrollX at 100 and a
    // screen 300 wide, only columns touching 100 to 400 are drawn.
    if (r.right < screen->m_scrollX || r.left > screen->m_scrollX + screen->GetWidth()) return;
    // Starting with last below first makes the loop empty if no visible range is filled in.
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawAlarmCell(dc, row);
}

void CGKQVWSAlarmDigitals::DrawRow(CDC* dc, int row) {
    // A single row can be asked for at any time, so the row's existence and the gadget's effective
    // visibility are tested here.
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    DrawAlarmCell(dc, row);
}

void CGKQVWSAlarmDigitals::DrawPrint(CDC* dc, CPrintInfo*) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    const int scale = GetPrintScale();
    // The floor of 1 protects the divisions below when the column has no width.
    const int screenWidth = std::max(GetWidth(), 1);
    for (int row = first; row <= last; ++row) {
        CRect cell;
        GetPrintRowRect(row, cell);
        DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 8, kBlack);
        const int status = GetRowStatus(row);
        // The cell's edge lines are already printed, so the grid stays complete around a blank
        // cell.
        if (status == 4 || status == 5) continue;
        if (m_alarmBoxes) {
            const int paper = cell.Width();
            // Screen measures are scaled by paper width over screen width, multiplying first to
            // lose less in the integer division. For 800 on paper and 100 on screen the box is 32,
            // the inset 16 and the pitch 40, so boxes start at 16, 56 and 96.
            const int boxWidth = 4 * paper / screenWidth;
            const int inset = 2 * paper / screenWidth;
            const int pitch = paper / screenWidth + boxWidth;
            const int bits = GetRowAlarmBits(row);
            for (int level = 0; level < m_alarmLevels; ++level) {
                const int left = cell.left + inset + level * pitch;
                const bool on = (bits >> level) & 1;
                // Both colours are black on paper, so a set bit differs from a clear one only by
                // the flag of 1 or 0, not by red and green.
                DrawRectangle(dc, left, cell.top + inset, left + boxWidth, cell.bottom - inset, 1,
                              on ? 1 : 0, kBlack, kBlack);
            }
        }
        CString text;
        GetRowValueText(row, text);
        DrawDataTextInsetInRect(dc, cell, 5 * scale, GA_RIGHT, kBlack, FontOf(m_printFont), text);
    }
}
