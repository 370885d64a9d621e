/*
 * Draws header columns that show a text label for each row, and a channel variant that adds a
 * coloured strip under the label. Labels and colours are kept in arrays indexed by row, next to
 * the row count held by the base class. The channel class looks after its colours and leaves the
 * labels to its parent class. It also picks a font for each label by shrinking until the text
 * fits, separately for screen and paper.
 */
#include "gadget/GSLabelLine.h"

#include "GSCellHelpers.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"

#include <climits>

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSLabelLine, CGSLine);
GADGET_IMPLEMENT_CLASS(CGSChannelLine, CGSLabelLine);

namespace {
// Fills the colour entries made in the constructor. InsertRows gives its new rows colour 0
// instead.
constexpr COLORREF kChannelColourAtStart = 0x02C0C0C0;
constexpr int kSmallestRowFont = 4;

// Shrinks from a font's size by one at a time until the label fits the
// width or the size reaches the smallest.
CGFont* ShrinkToFit(CDC* dc, CGFont* font, int size, int width, const char* label) {
    // The size passed in must match the font passed in, as the steps count down from it. If 14, 13
    // and 12 are too wide and 11 fits, the font of size 11 is returned. At the smallest size the
    // label may still be too wide, and a null font ends the search and is returned.
    while (font && TextWidth(dc, font, label) > width && size > kSmallestRowFont) {
        --size;
        font = GetFontBySize(size, 0, 0);
    }
    return font;
}
} // namespace

// ---- CGSLabelLine ---------------------------------------------------------------------------

CGSLabelLine::CGSLabelLine(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                           int frameWidth, int fontHeight, const char* title, int alignment)
    : CGSLine(parent, id, state, perRowStates, width, frameWidth, fontHeight, title, alignment, 0,
              nullptr) {
    ResizeRowEntries(m_labels, m_capacity, m_capacity, CString());
}

CGSLabelLine::~CGSLabelLine() {
    delete[] m_labels;
}

void CGSLabelLine::SetRowText(int row, const char* text) {
    // A null text is stored as an empty label.
    if (HasRow(row) && m_labels) m_labels[row] = text ? text : "";
}

// Leaves text unchanged when the row does not exist, so the caller should start with a known
// value.
void CGSLabelLine::GetRowText(int row, CString& text) {
    if (HasRow(row) && m_labels) text = m_labels[row];
}

void CGSLabelLine::DrawRow(CDC* dc, int row) {
    const GSheetColours& c = GetSheetColours();
    CRect cell;
    GetRowRect(row, cell);
    bool selected = IsRowSelected(row);
    int w = m_frameWidth;
    // A frame width of 0 skips the background fill as well as the edges, so only the label is
    // drawn.
    if (w > 0)
        DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, w,
                          selected ? c.pressedHeaderFace : c.headerFace,
                          selected ? c.headerDark : c.headerLight,
                          selected ? c.headerLight : c.headerDark);
    const char* label = LabelOf(row);
    // An empty label still gets its frame, as this test comes after it. LabelOf must not return
    // null, since its result is read here directly.
    if (!*label) return;
    DrawTextInsetInRect(dc, cell, 5, m_alignment, selected ? c.pressedHeaderText : c.headerText,
                        Handle(m_font), label);
}

void CGSLabelLine::DrawPrint(CDC* dc, CPrintInfo* info) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    // Insets are given in screen units and multiplied by the print scale: at scale 4 the inset of
    // 5 becomes 20.
    int scale = GetPrintScale();
    for (int row = first; row <= last; ++row) {
        CRect cell;
        GetPrintRowRect(row, cell);
        DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 4 | 8, kPrintInk);
        DrawTextInsetInRect(dc, cell, 5 * scale, m_alignment, kPrintInk, Handle(m_printFont),
                            LabelOf(row));
    }
}

int CGSLabelLine::InsertRows(int at, int n) {
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    // New rows start with empty labels. The entries move before the base class call because the
    // move needs the old row count.
    if (!InsertRowEntries(m_labels, m_rowCount, m_capacity, at, n, CString())) return m_rowCount;
    return CGSLine::InsertRows(at, n);
}

int CGSLabelLine::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    DeleteRowEntries(m_labels, m_rowCount, at, n);
    return CGSLine::DeleteRows(at, n);
}

void CGSLabelLine::SetRowCount(int n) {
    if (n < 0) return;
    // Reallocates only when the count exceeds the capacity. If that fails, the base class never
    // sees the new count, so rows without an entry are not created.
    if (n > m_capacity && !ResizeRowEntries(m_labels, m_capacity, n, CString())) return;
    CGSLine::SetRowCount(n);
}

// ---- CGSChannelLine -------------------------------------------------------------------------

CGSChannelLine::CGSChannelLine(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                               int frameWidth, int fontHeight, const char* title)
    : CGSLabelLine(parent, id, state, perRowStates, width, frameWidth, fontHeight, title,
                   GA_RIGHT) {
    ResizeRowEntries(m_colours, m_capacity, m_capacity, kChannelColourAtStart);
}

CGSChannelLine::~CGSChannelLine() {
    delete[] m_colours;
}

void CGSChannelLine::SetRowColour(int row, COLORREF colour) {
    if (HasRow(row) && m_colours) m_colours[row] = colour;
}

CGFont* CGSChannelLine::FitRowFont(CDC* dc, const char* label) {
    return ShrinkToFit(dc, m_font, m_fontHeight, GetWidth() - 2, label);
}

// Starts from the print font's own height instead of m_fontHeight, because the two fonts can
// differ in size. The margin of 2 is scaled too, so at scale 4 the label has to fit the print
// width less 8.
CGFont* CGSChannelLine::FitPrintRowFont(CDC* dc, const char* label) {
    return ShrinkToFit(dc, m_printFont, FontHeight(m_printFont),
                       GetPrintRect().Width() - 2 * GetPrintScale(), label);
}

void CGSChannelLine::DrawRow(CDC* dc, int row) {
    const GSheetColours& c = GetSheetColours();
    CRect cell;
    GetRowRect(row, cell);
    // Unlike the label class, this frame looks the same whether or not the row is selected.
    if (m_frameWidth > 0)
        DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, m_frameWidth,
                          c.headerFace, c.headerLight, c.headerDark);
    COLORREF colour = HasRow(row) && m_colours ? m_colours[row] : 0;
    // The strip covers the lowest 3 pixels of the cell, so it must be drawn after the frame, whose
    // fill would hide it. A row without a colour entry uses 0.
    DrawFilled3DFrame(dc, cell.left, cell.bottom - 3, cell.right, cell.bottom, 1, colour,
                      c.headerDark, c.headerLight);
    const char* label = LabelOf(row);
    CFont* font = Handle(FitRowFont(dc, label));
    // This compares the whole state and not a single bit, so a row whose state differs from
    // GS_ACTIVE in any way gets the engraved text.
    if (GetEffectiveRowState(row) == GS_ACTIVE)
        DrawTextInRect(dc, cell.left, cell.top, cell.right, cell.bottom - 2, GA_CENTRE,
                       c.headerText, font, label);
    else
        DrawEngravedText(dc, cell.left, cell.top, cell.right, cell.bottom - 2, GA_CENTRE,
                         c.headerFace, font, label);
}

void CGSChannelLine::DrawPrint(CDC* dc, CPrintInfo* info) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    int scale = GetPrintScale();
    for (int row = first; row <= last; ++row) {
        CRect cell;
        GetPrintRowRect(row, cell);
        DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 4 | 8, kPrintInk);
        // The strip is 3 units high times the scale, 12 at scale 4. The label is centred in the
        // space above it, so the two do not overlap.
        int stripTop = cell.bottom - 3 * scale;
        COLORREF colour = HasRow(row) && m_colours ? m_colours[row] : 0;
        DrawRectangle(dc, cell.left, stripTop, cell.right, cell.bottom, 1, 1, kPrintInk, colour);
        const char* label = LabelOf(row);
        DrawTextInRect(dc, cell.left, cell.top, cell.right, stripTop, GA_CENTRE, kPrintInk,
                       Handle(FitPrintRowFont(dc, label)), label);
    }
}

int CGSChannelLine::InsertRows(int at, int n) {
    if (n <= 0 || static_cast<long long>(m_rowCount) + n > INT_MAX) return m_rowCount;
    if (!InsertRowEntries(m_colours, m_rowCount, m_capacity, at, n, COLORREF(0))) return m_rowCount;
    return CGSLabelLine::InsertRows(at, n);
}

int CGSChannelLine::DeleteRows(int at, int n) {
    if (!CanDeleteRows(at, n)) return m_rowCount;
    // Removes the colours while m_rowCount still holds the old count. The parent class then makes
    // the same check with the same arguments and removes the matching labels.
    DeleteRowEntries(m_colours, m_rowCount, at, n);
    return CGSLabelLine::DeleteRows(at, n);
}

void CGSChannelLine::SetRowCount(int n) {
    // A negative count is ignored, while 0 is accepted and empties the column without releasing
    // the colour array.
    if (n < 0) return;
    if (n > m_capacity && !ResizeRowEntries(m_colours, m_capacity, n, COLORREF(0))) return;
    CGSLabelLine::SetRowCount(n);
}
