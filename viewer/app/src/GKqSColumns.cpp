/*
 * Draws four kinds of sheet column with flat cells: cycling labels with a marker, integers, reals
 * and toggle icons. Each class leaves the row data and geometry to its base class and adds its
 * colours and its drawing. Draw walks the visible rows, while DrawRow draws one row and returns
 * early when that row does not exist. On both paths the background goes down first, chosen by the
 * row's selection, and the content follows only if the row's effective state has GS_VISIBLE. The
 * titles share one helper that darkens the header colour during a press.
 */
#include "GKqSColumns.h"

#include "KqCellLook.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSGroup.h"

GADGET_IMPLEMENT_CLASS(CGKqSCyclicLabels, CGSCyclicLabels);
GADGET_IMPLEMENT_CLASS(CGKqSIntValues, CGSIntValues);
GADGET_IMPLEMENT_CLASS(CGKqSValuesEx, CGSValuesEx);
GADGET_IMPLEMENT_CLASS(CGKqSTogIconButtons, CGSTogIconButtons);

using namespace kqcells;

namespace {

// The label text of an inactive row; the marker of a disabled row and the text of an inactive
// value cell use kInactiveText instead.
constexpr COLORREF kInactiveLabel = 0x02C0C0C0;

// The test is against the whole mask, so if GS_ACTIVE holds several bits, a state with just some
// of them counts as inactive.
bool IsActive(DWORD state) {
    return (state & GS_ACTIVE) == GS_ACTIVE;
}

// The text of a value cell: right-aligned 4 pixels inside the cell,
// centred by the font height.
void DrawValueText(CGSheetArray* column, CDC* dc, const CRect& cell, DWORD state, bool selected,
                   CString text) {
    // This must come before the drawing, because right alignment depends on the final width of the
    // text.
    TidyExponentText(text);
    // Inactive wins over selected: a row that is both gets the inactive colour, not red.
    const COLORREF colour = !IsActive(state) ? kInactiveText : selected ? kRed : kBlack;
    // In a cell 20 high with a font height of 12 the text starts 4 pixels below the top. With
    // TA_RIGHT the x given is the text's right end, so a longer text grows to the left.
    DrawTextAt(dc, cell.right - 4, cell.top + (cell.Height() - column->m_fontHeight) / 2,
               TA_RIGHT | TA_TOP, colour, CGFont::GetFontHandle(column->m_font), text);
}

// A value cell of a row: the background by the row's selection, then, on a
// shown row, the text that text() makes.
template <typename Text>
void DrawFlatValueCell(CGSheetArray* column, CDC* dc, int row, COLORREF selectedBackground,
                       COLORREF unselectedBackground, Text text) {
    CRect cell;
    column->GetRowRect(row, cell);
    const bool selected = column->IsRowSelected(row);
    // The fill comes before the visibility test, so a hidden row still gets its background and
    // keeps no old text.
    FillValueCell(dc, cell, selected ? selectedBackground : unselectedBackground);
    const DWORD state = column->GetEffectiveRowState(row);
    if (!(state & GS_VISIBLE)) return;
    // text() is called only here, so a hidden row costs no reading or formatting of its value.
    DrawValueText(column, dc, cell, state, selected, text());
}

// A flat title cell in the header colour, darker while pressed.
void DrawHeaderTitle(CGSheetArray* column, CDC* dc, int left, int top, int right, int bottom,
                     int pressed, COLORREF header, CGFont* font, const char* text) {
    DrawFlatTitleCell(column, dc, left, top, right, bottom,
                      pressed ? DarkenColour(header) : header, font, text);
}

// Draws each visible row with `cell`.
template <typename Cell> void DrawVisibleRows(CGSheetArray* column, Cell cell) {
    // The starting values describe an empty range: if GetVisibleRows leaves them as they are, the
    // loop draws nothing.
    int first = 0, last = -1;
    column->GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        cell(row);
}

} // namespace

// ---- Cyclic labels -----------------------------------------------------------------------

CGKqSCyclicLabels::CGKqSCyclicLabels(CGCore* parent, int id, DWORD state, int perRowStates,
                                     int width, int frameWidth, int fontHeight, const char* title,
                                     int labelCount, const UINT* labelIds, COLORREF markerColour,
                                     COLORREF selectedBackground, COLORREF unselectedBackground)
    : CGSCyclicLabels(parent, id, state, perRowStates, width, frameWidth, fontHeight, title,
                      labelCount, labelIds),
      m_markerColour(markerColour), m_selectedBackground(selectedBackground),
      m_unselectedBackground(unselectedBackground) {}

// Maps the row's stored number to a label index, or -1 when there are no labels or the row cannot
// be read. The number may lie outside the label range and is wrapped: with 3 labels, 7 gives 1,
// and -1 gives a remainder of -1, which becomes 2.
int CGKqSCyclicLabels::ShownLabel(int row) {
    int value = 0;
    if (m_labelCount <= 0 || !m_labels || GetRowInt(row, value) != 0) return -1;
    const int i = value % m_labelCount;
    return i < 0 ? i + m_labelCount : i;
}

void CGKqSCyclicLabels::DrawContent(CDC* dc, const CRect& cell, DWORD state, bool selected,
                                    int label) {
    const int h = cell.Height();
    // The marker is half an upward arrow at the right of the cell. For a cell from top 0 to bottom
    // 20 with its right edge at 100, L is 8, R is 88 and S is 92, so the points are (96,2),
    // (88,10), (92,10), (92,18) and (96,18). The label then has to end at R - 1, which is 87.
    const int L = (h - 4) / 2;
    const int R = cell.right - h / 2 - 2;
    const int S = R + (h - 4) / 4;
    const POINT marker[5] = {{R + L, cell.top + 2},
                             {R, cell.top + 2 + L},
                             {S, cell.top + 2 + L},
                             {S, cell.bottom - 2},
                             {R + L, cell.bottom - 2}};
    COLORREF light, shadow;
    Get3DColours(m_unselectedBackground, light, shadow);
    // The marker's colour depends on GS_ENABLED, while the label's colour below depends on
    // GS_ACTIVE, so the two can differ in one row.
    DrawFilledPolygon(dc, 5, marker, (state & GS_ENABLED) ? m_markerColour : kInactiveText, shadow);
    // A row without a label still shows its marker; leaving here keeps -1 from being used as an
    // index into m_labels.
    if (label < 0) return;
    const COLORREF colour = !IsActive(state) ? kInactiveLabel : selected ? kRed : kBlack;
    // A choice reads whole left of its mark, in a smaller size when it must.
    DrawTextInRect(dc, cell.left + 2, cell.top + 2, R - 1, cell.bottom - 2, GA_LEFT, colour,
                   CGFont::GetFontHandle(m_font), m_labels[label]);
}

void CGKqSCyclicLabels::DrawRowReleased(CDC* dc, int row) {
    if (!HasRow(row)) return;
    CRect cell;
    GetRowRect(row, cell);
    const bool selected = IsRowSelected(row);
    const COLORREF background = selected ? m_selectedBackground : m_unselectedBackground;
    // Without a frame of its own the column fills one pixel inside the cell, so the outermost
    // pixels keep what was drawn there before.
    if (m_frameWidth > 0) {
        FillValueCell(dc, cell, background);
    } else {
        CRect inner = cell;
        inner.DeflateRect(1, 1);
        dc->FillSolidRect(&inner, background);
    }
    const DWORD state = GetEffectiveRowState(row);
    if (state & GS_VISIBLE) DrawContent(dc, cell, state, selected, ShownLabel(row));
}

// The current label slides up by half a row while the next one shows half a
// row below it, inside the row's clip rectangle.
void CGKqSCyclicLabels::DrawRowPressed(CDC* dc, int row) {
    if (!HasRow(row)) return;
    CRect cell, clip;
    GetRowRect(row, cell);
    // The edge pixel of the row stays untouched during a press. What remains is cut to the row's
    // clip rectangle, and if nothing is left there is nothing to draw.
    cell.DeflateRect(1, 1);
    GetRowClipRect(row, clip);
    CRect visible;
    if (!::IntersectRect(&visible, &clip, &cell)) return;
    clip = visible;
    const bool selected = IsRowSelected(row);
    ClipDCToRect(dc, clip);
    dc->FillSolidRect(&clip, selected ? m_selectedBackground : m_unselectedBackground);
    const DWORD state = GetEffectiveRowState(row);
    if (!(state & GS_VISIBLE)) return;
    const int shown = ShownLabel(row);
    // A shown index of 0 or more proves that m_labelCount is above zero, so the remainder is
    // valid. With 3 labels, index 2 is followed by 0.
    const int next = shown < 0 ? -1 : (shown + 1) % m_labelCount;
    const int h = cell.Height();
    CRect out = cell, in = cell;
    out.OffsetRect(0, -(h / 2));
    // The two shifts add up to h even when h is odd, so the copies meet without a gap or an
    // overlap: for h = 21 the first moves up 10 and the second down 11.
    in.OffsetRect(0, h - h / 2);
    DrawContent(dc, out, state, selected, shown);
    DrawContent(dc, in, state, selected, next);
}

// Goes straight to DrawRowReleased, which sets no clip and does not look at the column's own
// state. DrawRow does both before it draws a single row.
void CGKqSCyclicLabels::Draw(CDC* dc) {
    DrawVisibleRows(this, [&](int row) { DrawRowReleased(dc, row); });
}

void CGKqSCyclicLabels::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawRowReleased(dc, row);
}

// This class is given no header colour, so the background of selected rows serves for the title
// too.
void CGKqSCyclicLabels::DrawTitleCell(CDC* dc, int left, int top, int right, int bottom,
                                      int pressed, CGFont* font, const char* text) {
    DrawHeaderTitle(this, dc, left, top, right, bottom, pressed, m_selectedBackground, font, text);
}

// ---- Integer and real values -------------------------------------------------------------

CGKqSIntValues::CGKqSIntValues(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                               int frameWidth, int fontHeight, const char* title, int minimum,
                               int maximum, const int* initialValues, COLORREF headerColour,
                               COLORREF selectedBackground, COLORREF unselectedBackground)
    : CGSIntValues(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, minimum,
                   maximum, initialValues),
      GKqCellColours{headerColour, selectedBackground, unselectedBackground} {}

void CGKqSIntValues::Draw(CDC* dc) {
    DrawVisibleRows(this, [&](int row) { DrawRow(dc, row); });
}

void CGKqSIntValues::DrawRow(CDC* dc, int row) {
    if (!HasRow(row)) return;
    DrawFlatValueCell(this, dc, row, m_selectedBackground, m_unselectedBackground, [&] {
        // The zero is what gets drawn if GetRowInt fails and leaves the value alone.
        int value = 0;
        GetRowInt(row, value);
        CString text;
        text.Format("%d", value);
        return text;
    });
}

void CGKqSIntValues::DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed,
                                   CGFont* font, const char* text) {
    DrawHeaderTitle(this, dc, left, top, right, bottom, pressed, m_headerColour, font, text);
}

// The braces fill GKqCellColours by position, so the order header, selected, unselected must be
// kept. The three have the same type, and a swap would compile without complaint.
CGKqSValuesEx::CGKqSValuesEx(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                             int frameWidth, int fontHeight, const char* title, double lower,
                             double upper, const double* initialValues, const int* initialDecimals,
                             COLORREF headerColour, COLORREF selectedBackground,
                             COLORREF unselectedBackground)
    : CGSValuesEx(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, lower,
                  upper, initialValues, initialDecimals),
      GKqCellColours{headerColour, selectedBackground, unselectedBackground} {}

void CGKqSValuesEx::Draw(CDC* dc) {
    DrawVisibleRows(this, [&](int row) { DrawRow(dc, row); });
}

void CGKqSValuesEx::DrawRow(CDC* dc, int row) {
    if (!HasRow(row)) return;
    DrawFlatValueCell(this, dc, row, m_selectedBackground, m_unselectedBackground, [&] {
        double value = 0.0;
        GetRowDouble(row, value);
        CString format, text;
        // The format is asked for per row, so rows of one column can differ in their decimals. It
        // has to contain exactly one conversion for a double, as that is the single argument
        // passed.
        GetValueFormat(row, format);
        text.Format(format, value);
        return text;
    });
}

void CGKqSValuesEx::DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed,
                                  CGFont* font, const char* text) {
    DrawHeaderTitle(this, dc, left, top, right, bottom, pressed, m_headerColour, font, text);
}

// ---- Toggle icons ------------------------------------------------------------------------

CGKqSTogIconButtons::CGKqSTogIconButtons(CGCore* parent, int id, DWORD state, int perRowStates,
                                         int width, int frameWidth, int fontHeight,
                                         const char* title, int faceCount, int faceWidth,
                                         int faceHeight, UINT faceBitmapId, UINT maskBitmapId,
                                         COLORREF headerColour, COLORREF selectedBackground,
                                         COLORREF unselectedBackground)
    : CGSTogIconButtons(parent, id, state, perRowStates, width, frameWidth, fontHeight, title,
                        faceCount, faceWidth, faceHeight, faceBitmapId, maskBitmapId),
      GKqCellColours{headerColour, selectedBackground, unselectedBackground} {}

// Tells whether the column overlaps its parent's visible area from left to right; the vertical
// position is not looked at. Edges that merely touch do not count: a column from 100 to 150 beside
// a view that starts at 150 is skipped. A column without a parent is drawn.
bool CGKqSTogIconButtons::MeetsParentView() {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent) return true;
    CRect own, view;
    GetRectInRoot(own);
    parent->GetVisibleRect(view);
    return own.right > view.left && own.left < view.right;
}

void CGKqSTogIconButtons::Draw(CDC* dc) {
    if (!MeetsParentView()) return;
    DrawVisibleRows(this, [&](int row) { DrawCell(dc, row); });
}

void CGKqSTogIconButtons::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE) || !MeetsParentView()) return;
    ClipToVisible(dc);
    DrawCell(dc, row);
}

// Does not test that the row exists. DrawRow has done so before it calls, and Draw passes rows
// from the visible range.
void CGKqSTogIconButtons::DrawCell(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    const COLORREF background = IsRowSelected(row) ? m_selectedBackground : m_unselectedBackground;
    CGCore* parent = GetParent();
    // A frameless column inside a group shrinks its fill by the group's frame width, so that it
    // does not paint over that frame. The IsKindOf test is what makes the static_cast below valid.
    if (m_frameWidth <= 0 && parent && parent->IsKindOf(GRECORD(CGSGroup))) {
        const int frame = static_cast<CGSGroup*>(parent)->m_frameWidth;
        cell.DeflateRect(frame, frame);
        dc->FillSolidRect(&cell, background);
    } else {
        FillValueCell(dc, cell, background);
    }
    if (!(GetEffectiveRowState(row) & GS_VISIBLE)) return;
    const int face = FaceIndex(row);
    // Without a face or a face bitmap the cell stays plain background.
    if (face < 0 || !m_faces) return;
    CBitmap* image = CGBitmap::GetBitmapHandle(m_faces);
    // The mask is optional; without one the face is copied by the variant that takes none.
    if (m_mask)
        BlitBitmapCellCentered(dc, cell.left, cell.top, cell.right, cell.bottom, image,
                               CGBitmap::GetBitmapHandle(m_mask), m_faceWidth, m_faceHeight, face);
    else
        BlitBitmapCellCenteredNoMask(dc, cell.left, cell.top, cell.right, cell.bottom, image,
                                     m_faceWidth, m_faceHeight, face);
}

void CGKqSTogIconButtons::DrawTitleCell(CDC* dc, int left, int top, int right, int bottom,
                                        int pressed, CGFont* font, const char* text) {
    DrawHeaderTitle(this, dc, left, top, right, bottom, pressed, m_headerColour, font, text);
}
