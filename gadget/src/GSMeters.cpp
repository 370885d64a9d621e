/*
 * Shows the samples of one channel as a column of numbers or status names, on screen and in print,
 * under a title with a unit and a colour strip. Sample values are not stored per row: drawing a
 * row asks the channel for value and status, puts them into one shared current value with
 * SetValue, and has GetRowValueText turn that into text. SetValue must therefore come before
 * GetRowValueText, whose result belongs to the row loaded last. A column whose parent is itself a
 * sheet array is titled as the minimum or maximum half of a group.
 */
#include "gadget/GSMeters.h"

#include "GSCellHelpers.h"

#include "gadget/GCellStrings.h"
#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSampleSource.h"

using namespace gscells;

GADGET_IMPLEMENT_CLASS(CGSMeters, CGSheetArray);

namespace {
constexpr COLORREF kTitleText = 0x02000000;
constexpr COLORREF kMarkerFill = 0x0200DCFF;
constexpr COLORREF kMarkerOutline = 0x020000C8;
// The fill of the selection's end rows (and of any selected row redrawn
// alone).
constexpr COLORREF kSelectedEndFill = 0x02CACACA;
// Height of the colour strip under the title in screen pixels; printing multiplies it by the print
// scale.
constexpr int kStripHeight = 6;

// Falls back when the string resource is missing and also when it is empty, so a caption does not
// vanish for want of a translation.
CString LoadText(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
    return text;
}

// The name of a sample status that has one (6 to 11) from the string
// table, else the data files' own name; empty for any other status.
CString StatusName(int status) {
    static const UINT ids[] = {IDS_GS_PLUS_OVER, IDS_GS_MINUS_OVER, IDS_GS_SKIP,
                               IDS_GS_ILLEGAL,   IDS_GS_LACK,       IDS_GS_INVALID};
    // The check keeps the table index within 0 to 5; status 8, for example, takes ids[2].
    if (status < 6 || status > 11) return CString();
    return LoadText(ids[status - 6], SampleStatusText(status));
}

// Upper-cases an exponent text and keeps two exponent digits when there
// are fewer than three significant ones: "1.25e+01" stays "1.25E+01" and
// "1.0e+100" keeps its three digits.
void TidyMeterExponent(CString& text) {
    // Upper case has to come first, as the search below looks for a capital E.
    text.MakeUpper();
    WidenExponentText(text);
    int e = text.Find('E');
    if (e < 0) return;
    int at = e + 1;
    if (at < text.GetLength() && (text[at] == '+' || text[at] == '-')) ++at;
    // Drops one leading zero when three or more characters follow the sign: "1.25E+001" becomes
    // "1.25E+01", while "1.0E+100" starts with 1 and is kept.
    if (at + 3 <= text.GetLength() && text[at] == '0') text.Delete(at);
}
} // namespace

CGSMeters::CGSMeters(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                     int frameWidth, int fontHeight, const char* title, const char* unit,
                     int precision, COLORREF colour, CGSampleSource* channel)
    : CGSheetArray(parent, id, state, perRowStates, width, frameWidth, fontHeight, title),
      m_precision(precision), m_channel(channel), m_colour(colour), m_unit(unit ? unit : "") {
    MakeNumberFormat(m_precision, 0, m_format);
    // Status 3 means no value, so the text is empty until a first sample is set.
    SetValue("", 0.0, 3);
}

// Replaces the value shared by the whole column. The format must suit a single double, because
// GetRowValueText passes it exactly that.
void CGSMeters::SetValue(const char* valueFormat, double value, int status) {
    m_valueFormat = valueFormat ? valueFormat : "";
    m_value = value;
    m_status = status;
}

// The row is not used: the text comes from the last SetValue. A non-zero status gives its name, or
// an empty text if it has none, and the number is then ignored.
void CGSMeters::GetRowValueText(int row, CString& text) {
    if (m_status != 0) {
        text = StatusName(m_status);
        return;
    }
    text.Format(m_valueFormat, m_value);
    if (m_exponent == 1) TidyMeterExponent(text);
}

void CGSMeters::SetPrecision(int digits) {
    m_precision = digits;
    // Builds a format only for the exponent settings 0 and 1; under another setting the digits are
    // remembered but m_format stays as it was. Cells pick up the new format when next drawn.
    if (m_exponent == 0 || m_exponent == 1) MakeNumberFormat(m_precision, m_exponent, m_format);
}

void CGSMeters::SetExponentFormat(int flag) {
    m_exponent = flag;
    if (m_exponent == 0 || m_exponent == 1) MakeNumberFormat(m_precision, m_exponent, m_format);
}

// Finds the largest font in which the title fits the column width, going down one size at a time
// from the normal one. With no device context it cannot measure and returns the normal font; if no
// size fits, the last one tried, size 1, is returned.
CGFont* CGSMeters::GetFont(CDC* dc) {
    int width = GetWidth();
    if (!dc || TextWidth(dc, m_font, m_title) <= width) return m_font;
    CGFont* font = m_font;
    for (int size = FontHeight(m_font) - 1; size >= 1; --size) {
        font = GetFontBySize(size, 0, 0);
        if (TextWidth(dc, font, m_title) <= width) break;
    }
    return font;
}

bool CGSMeters::IsGroupHalf() {
    CGCore* parent = GetParent();
    return parent && parent->IsKindOf(GRECORD(CGSheetArray));
}

// Index 0 within the group is the minimum, and any other index the maximum.
void CGSMeters::HalfTitle(CString& text) {
    text = GetIndex() == 0 ? LoadText(IDS_GS_MIN, "Min.") : LoadText(IDS_GS_MAX, "Max.");
}

COLORREF CGSMeters::GetTitleFace() {
    return GetSheetColours().headerFace;
}

// The title cell is raised, and sunken while pressed.
void CGSMeters::DrawMeterTitle(CDC* dc, int top, int bottom, int pressed) {
    const GSheetColours& c = GetSheetColours();
    CRect cell;
    // Row 0 supplies only the left and right edges; the title's height comes from the caller.
    GetRowRect(0, cell);
    int l = cell.left, r = cell.right;
    COLORREF ink = pressed ? kPressedText : kTitleText;
    DrawFilled3DFrame(dc, l, top, r, bottom, 1, GetTitleFace(),
                      pressed ? c.headerDark : c.headerLight,
                      pressed ? c.headerLight : c.headerDark);
    // A half shows just its short caption, without strip, unit or marker.
    if (IsGroupHalf()) {
        CString half;
        HalfTitle(half);
        DrawTextInRect(dc, l, top, r, bottom, GA_CENTRE, ink, Handle(m_font), half);
        return;
    }
    DrawFilled3DFrame(dc, l, bottom - kStripHeight, r, bottom, 1, m_colour, c.edgeTopLeft,
                      c.edgeBottomRight);
    // The middle of the area above the strip. For top 0 and bottom 46 it is 20: the title stands
    // on that line and the unit hangs below it, so they do not overlap.
    int y = (top + bottom - kStripHeight) / 2;
    int x = (l + r) / 2;
    DrawTextAt(dc, x, y, TA_CENTER | TA_BOTTOM, ink, Handle(GetFont(dc)), m_title);
    if (!m_unit.IsEmpty()) {
        CString unit;
        unit.Format("[%s]", m_unit.GetString());
        DrawTextAt(dc, x, y, TA_CENTER | TA_TOP, ink, Handle(m_font), unit);
    }
    if (!m_marker) return;
    // Two small triangles at the sides of the title, with their tips pointing inwards.
    const POINT left[3] = {{l + 3, y - 3}, {l + 3, y + 3}, {l + 9, y}};
    const POINT right[3] = {{r - 3, y - 3}, {r - 3, y + 3}, {r - 9, y}};
    DrawFilledPolygon(dc, 3, left, kMarkerFill, kMarkerOutline);
    DrawFilledPolygon(dc, 3, right, kMarkerFill, kMarkerOutline);
}

// The print counterpart of GetFont: the room is the column width times the print scale, and the
// search starts from the print font.
CGFont* CGSMeters::FitPrintTitleFont(CDC* dc) {
    CGFont* font = m_printFont;
    int available = GetPrintScale() * GetWidth();
    if (!dc || TextWidth(dc, font, m_title) <= available) return font;
    for (int size = FontHeight(m_printFont) - 1; size >= 1; --size) {
        font = GetFontBySize(size, 0, 0);
        if (TextWidth(dc, font, m_title) <= available) break;
    }
    return font;
}

void CGSMeters::PrintRowCell(CDC* dc, const CRect& cell, const char* valueFormat, double value,
                             int status) {
    // The lines come before the status test, so a row without a value still prints as an empty
    // cell.
    DrawEdgeLines(dc, cell.left, cell.top, cell.right, cell.bottom, 2 | 8, kPrintInk);
    if (status == 3) return;
    SetValue(valueFormat, value, status);
    CString text;
    GetRowValueText(0, text);
    DrawDataTextInsetInRect(dc, cell, 5 * GetPrintScale(), GA_RIGHT, kPrintInk, Handle(m_printFont),
                            text);
}

void CGSMeters::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (!IsOnPrintedPage(this)) return;
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    for (int row = first; row <= last; ++row) {
        double value = 0.0;
        // Without a channel the status stays 3, and the row prints blank.
        int status = 3;
        if (m_channel) m_channel->GetValue(row, value, status);
        CRect cell;
        GetPrintRowRect(row, cell);
        PrintRowCell(dc, cell, m_format, value, status);
        PrintCellExtras(dc, cell, row);
    }
}

void CGSMeters::PrintTitle(CDC* dc, int top, int bottom) {
    CRect cell;
    GetPrintRowRect(0, cell);
    int l = cell.left, r = cell.right;
    DrawEdgeLines(dc, l, top, r, bottom, 1 | 2 | 8, kPrintInk);
    if (IsGroupHalf()) {
        CString half;
        HalfTitle(half);
        DrawTextInRect(dc, l, top, r, bottom, GA_CENTRE, kPrintInk, Handle(m_printFont), half);
        return;
    }
    int scale = GetPrintScale();
    // The strip is scaled like the rest of the page, so at scale 4 it is 24 units high, and y
    // below allows for the same height.
    DrawRectangle(dc, l, bottom - kStripHeight * scale, r, bottom, 1, 1, kPrintInk, m_colour);
    int y = (top + bottom - kStripHeight * scale) / 2;
    int x = (l + r) / 2;
    DrawTextAt(dc, x, y, TA_CENTER | TA_BOTTOM, kPrintInk, Handle(FitPrintTitleFont(dc)), m_title);
    if (!m_unit.IsEmpty()) {
        CString unit;
        unit.Format("[%s]", m_unit.GetString());
        DrawTextAt(dc, x, y, TA_CENTER | TA_TOP, kPrintInk, Handle(m_printFont), unit);
    }
}

// Selected rows are the selected background, the selection's two end rows
// light grey; a row redrawn alone is light grey whenever it is selected.
void CGSMeters::DrawCell(CDC* dc, int row, bool anySelectedLight) {
    const GSheetColours& c = GetSheetColours();
    CRect cell;
    GetRowRect(row, cell);
    bool selected = IsRowSelected(row);
    COLORREF fill = c.cellBackground;
    if (selected)
        fill = anySelectedLight || IsSelectionEnd(row) ? kSelectedEndFill : c.selectedBackground;
    FillFramedCell(dc, cell, 1, fill);
    double value = 0.0;
    int status = 3;
    if (m_channel) m_channel->GetValue(row, value, status);
    // Drawn after the fill, which would cover it, and before the text, which must stay readable on
    // top. Rows without a value get it too.
    DrawCellExtras(dc, cell, row);
    // Done before the early return, so the shared value matches the row just drawn even when it is
    // blank.
    SetValue(m_format, value, status);
    if (status == 3) return;
    CString text;
    GetRowValueText(row, text);
    DrawDataTextInsetInRect(dc, cell, 5, GA_RIGHT, selected ? c.selectedText : c.cellText,
                            Handle(m_font), text);
}

// A full draw passes false, which limits the light grey to the ends of the selection; DrawRow
// passes true.
void CGSMeters::Draw(CDC* dc) {
    if (IsOutsideScreenView(this)) return;
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawCell(dc, row, false);
}

void CGSMeters::DrawRow(CDC* dc, int row) {
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawCell(dc, row, true);
}
