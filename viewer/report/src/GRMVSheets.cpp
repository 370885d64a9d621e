/*
 * Builds and draws report tables: a sheet holds a header row, a row-header strip, scroll bars and
 * a screen whose children are the data columns. Fill creates these parts, then splits each
 * document line so that its first field labels the row and the later fields go to the columns.
 * ArrangeReportSheet places the parts for both sheet families, and each strip or column draws its
 * own stretch of the header row as well as its rows. Screen and print drawing run in parallel,
 * with print sizes multiplied by the print scale. Multi-line strips treat a fixed number of rows
 * as one group, and print paging keeps such groups whole.
 */
#include "GRMVSheets.h"

#include "GRMCManualDocument.h"
#include "ReportLook.h"
#include "ReportText.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqSColumn.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GRootMaster.h"

#include "platform/Print.h"

#include <algorithm>
#include <climits>

using namespace reportlook;

// The second argument is the base class that IsKindOf climbs to, so these pairs must match the C++
// inheritance. Tests for CGRMVSTwoLine or CGRMVSLabels elsewhere rely on this to accept the
// derived classes too.
GADGET_IMPLEMENT_CLASS(CGRMVSheet, CGSheet);
GADGET_IMPLEMENT_CLASS(CGKQSheet, CGRMVSheet);
GADGET_IMPLEMENT_CLASS(CGRMVSOneLine, CGSLine);
GADGET_IMPLEMENT_CLASS(CGRMVSTwoLine, CGSLine);
GADGET_IMPLEMENT_CLASS(CGRMVSThreeLine, CGRMVSTwoLine);
GADGET_IMPLEMENT_CLASS(CGRKQSOneLine, CGRMVSOneLine);
GADGET_IMPLEMENT_CLASS(CGRKQSTwoLine, CGRMVSTwoLine);
GADGET_IMPLEMENT_CLASS(CGRKQSThreeLine, CGRMVSThreeLine);
GADGET_IMPLEMENT_CLASS(CGRMVSLabels, CGSLabels);
GADGET_IMPLEMENT_CLASS(CGRKQSLabels, CGRMVSLabels);
GADGET_IMPLEMENT_CLASS(CGRMVManualDataArea, CGSheet);
GADGET_IMPLEMENT_CLASS(CGRKQManualDataArea, CGRMVManualDataArea);

namespace {
constexpr int kTextInset = 5;
constexpr int kProductInset = 4;

// A null gadget counts as not shown, so the layout can ask about parts a sheet was never given.
bool IsShown(const CGPrimitive* gadget) {
    return gadget && (gadget->GetState() & GS_VISIBLE);
}

bool IsProduct(const CGCore* strip) {
    // Each product strip derives from its generic counterpart, not from a shared product base, so
    // all three are tested. A new product strip has to be added here or it is drawn in the generic
    // colours.
    return strip->IsKindOf(GRECORD(CGRKQSOneLine)) || strip->IsKindOf(GRECORD(CGRKQSTwoLine)) ||
           strip->IsKindOf(GRECORD(CGRKQSThreeLine));
}

// A raised header cell of a row-header strip: the product strips take the
// sheet colours, the generic ones plain grey.
void DrawStripCell(CDC* dc, const CRect& r, bool product, bool selected, CFont* font,
                   const char* text) {
    const GSheetColours& c = GetSheetColours();
    COLORREF face =
        product ? (selected ? kSelectedRow : c.headerFace) : (selected ? kSelectedRow : kCellFace);
    COLORREF light = product ? c.headerLight : kWhite;
    COLORREF shadow = product ? c.headerDark : kCellShadow;
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, face, light, shadow);
    DrawTextInsetInRect(dc, r, kTextInset, GA_CENTRE, product ? c.headerText : kBlack, font, text);
}

// Keeps what is drawn inside one cell for its lifetime: a header text (a tag
// holding TABs, a long caption) is cut at the cell's edge as a data cell's
// text is, never drawn over the next cell.
class CellClip {
public:
    // IntersectClipRect only narrows the clip already in force, so a cell that is partly outside
    // the area being painted stays cut there as well.
    CellClip(CDC* dc, const CRect& cell) : m_dc(dc) {
        if (!m_dc) return;
        m_saved = m_dc->SaveDC();
        m_dc->IntersectClipRect(&cell);
    }
    ~CellClip() {
        // A zero m_saved means there was no DC or SaveDC failed, and then there is no saved state
        // to go back to.
        if (m_dc && m_saved) m_dc->RestoreDC(m_saved);
    }
    // A copy would restore the same saved DC state a second time, so copying is ruled out.
    CellClip(const CellClip&) = delete;
    CellClip& operator=(const CellClip&) = delete;

private:
    CDC* m_dc;
    int m_saved = 0;
};

void DrawHeaderCell(CDC* dc, const CRect& r, bool product, CFont* font, const char* text) {
    const GSheetColours& c = GetSheetColours();
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, product ? kHeaderFace : c.headerFace,
                      c.headerLight, c.headerDark);
    // The clip starts after the frame is drawn, so only the text is cut and the border stays
    // complete.
    CellClip clip(dc, r);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, c.headerText, font, text);
}

// edges is a bit set handed on to DrawEdgeLines; callers combine 1, 2, 4 and 8. The text inset is
// scaled with the page: at a print scale of 4 it is 5 * 4 = 20 units.
void PrintCell(CDC* dc, const CRect& r, int edges, int alignment, CFont* font, const char* text) {
    DrawEdgeLines(dc, r.left, r.top, r.right, r.bottom, edges, kBlack);
    CellClip clip(dc, r);
    DrawTextInsetInRect(dc, r, kTextInset * GetPrintScale(), alignment, kBlack, font, text);
}

CFont* FontOf(int height) {
    return CGFont::GetFontHandle(GetFontBySize(height, 0, 0));
}

// Measures text without leaving a trace on the DC: the previous font is selected again before
// returning. A null font measures with whatever font is selected now. A null DC or text gives 0,
// which the font-fitting loops read as "fits".
int TextWidthIn(CDC* dc, CFont* font, const char* text) {
    if (!dc || !text) return 0;
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    int width = dc->GetTextExtent(CString(text)).cx;
    if (old) dc->SelectObject(old);
    return width;
}

// Calls f for every child of the sheet's screen that is a report column.
template <typename F> void ForEachReportColumn(CGSheet* sheet, F&& f) {
    CGSheetScreen* screen = sheet ? sheet->GetSheetScreen() : nullptr;
    CGCore* first = screen ? screen->GetFirstChild() : nullptr;
    if (!first) return;
    int count = screen->GetChildCount();
    CGCore* c = first;
    // The child count bounds the walk, so it ends even if GetNext does not return null after the
    // last child. Children of other classes are passed over and do not use up a column index in
    // the callers.
    for (int i = 0; i < count && c; ++i, c = c->GetNext())
        if (c->IsKindOf(GRECORD(CGRMVSLabels))) f(static_cast<CGRMVSLabels*>(c));
}
} // namespace

// ---- helpers ----------------------------------------------------------------------------

CString ReportListEntry(const std::vector<CString>& list, size_t i) {
    // An index past the end and an empty entry both give a single blank, so a document with fewer
    // labels or units than the sheet has columns is harmless. With three units, column 3 gets " ".
    if (i >= list.size() || list[i].IsEmpty()) return CString(" ");
    return list[i];
}

// The pointers come in the screen's child order, which is what ties column k to label k and unit
// k. They are borrowed from the gadget tree and must not be deleted or kept past the life of the
// sheet.
std::vector<CGRMVSLabels*> ReportColumnsOf(CGSheet* sheet) {
    std::vector<CGRMVSLabels*> columns;
    ForEachReportColumn(sheet, [&](CGRMVSLabels* c) { columns.push_back(c); });
    return columns;
}

// Non-zero tags selects the tag names, zero the channel numbers. This is the reverse of
// m_labelFlag in CGRMVManualDataArea::Fill, where 1 selects the channel numbers.
void RelabelReportColumns(CGSheet* sheet, const CGRMVDocument& document, int tags) {
    size_t k = 0;
    for (CGRMVSLabels* column : ReportColumnsOf(sheet)) {
        const std::vector<CString>& labels =
            tags ? document.GetTags() : document.GetChannelNumbers();
        column->SetHeaderTexts(ReportListEntry(labels, k), ReportListEntry(document.GetUnits(), k));
        ++k;
    }
    // A null sheet gives an empty column list, so the loop is skipped and only this call needs the
    // guard.
    if (sheet) sheet->ArrangeTree();
}

void CreateReportBars(CGSheet* sheet) {
    // The position and the size of 20 are placeholders; ArrangeReportSheet later sets the real
    // rectangle from the sheet's margin and bar width.
    auto* hBar = new CGKqHScrollBar(sheet, 0, GS_ACTIVE, 0, 0, 20, 20, kBarLineStep);
    hBar->CreateParts(1);
    hBar->SetBackgroundColour(kBarColour);
    hBar->SetForegroundColour(kThumbColour);
    auto* vBar = new CGKqVScrollBar(sheet, 0, GS_ACTIVE, 0, 0, 20, 20, kBarLineStep);
    vBar->CreateParts(1);
    vBar->SetBackgroundColour(kBarColour);
    vBar->SetForegroundColour(kThumbColour);
}

// ---- sheets -----------------------------------------------------------------------------

int CGRMVSheet::GetGroupSize() {
    // Returns how many rows have to stay on one page. The lower limit of 1 matters because
    // ArrangePrintTree takes a remainder by this value. Three-line strips pass the test through
    // their base class; any other strip, or none, gives single rows.
    if (m_rowHeader && m_rowHeader->IsKindOf(GRECORD(CGRMVSTwoLine)))
        return std::max(static_cast<CGRMVSTwoLine*>(m_rowHeader)->GetGroupSize(), 1);
    return 1;
}

// The base class must run first, since the print height and row height read here are its results.
// Example: a print height of 1000, rows of 30 and groups of 4 give 33 rows, cut to 32, so a page
// advances by 960. A content height of 3000 then needs (3000 + 959) / 960 = 4 pages.
void CGRMVSheet::ArrangePrintTree(int scale) {
    CGSheet::ArrangePrintTree(scale);
    m_printRowsPerPage = 0;
    if (!m_screen) return;
    int group = GetGroupSize();
    int rows = m_printRowHeight > 0 ? m_screen->GetPrintHeight() / m_printRowHeight : 0;
    rows -= rows % group;
    m_printRowsPerPage = rows;
    m_pageStepY = rows * m_printRowHeight;
    // Held as long long so that adding the page step for rounding up cannot overflow an int on a
    // very long table.
    long long content = m_screen->m_printContentHeight;
    m_pagesDown = m_pageStepY > 0 ? static_cast<int>((content + m_pageStepY - 1) / m_pageStepY) : 0;
    // The screen prints exactly the page's rows, so no row of the next
    // group shows at the foot of a page and again at the top of the next.
    if (m_pageStepY > 0) m_screen->SetPrintHeight(m_pageStepY);
}

// Works from the outside in: bars and margins come off first, then the header row, then the
// row-header strip, and the screen takes the rest. With a width of 400, margin 2, a visible bar of
// 16 and a strip of 125, innerWidth is 380, the screen starts at 127 and is 255 wide, ending at
// 382 where the vertical bar begins. Hidden parts are still positioned but take no room.
void ArrangeReportSheet(CGSheet* sheet) {
    int m = sheet->m_margin, w = sheet->m_barWidth;
    int W = sheet->GetWidth(), H = sheet->GetHeight();
    bool vShown = IsShown(sheet->m_vBar), hShown = IsShown(sheet->m_hBar);
    int innerWidth = W - 2 * m - (vShown ? w : 0);
    int innerHeight = H - 2 * m - (hShown ? w : 0);
    int top = m;
    if (CGSColumn* titles = sheet->m_columnHeader) {
        // The header row spans the row-header strip as well as the columns, because the strip
        // draws its own caption there.
        titles->SetPositionAndSize(m, m, innerWidth, titles->GetHeight());
        if (IsShown(titles)) top += titles->GetHeight();
    }
    if (sheet->m_vBar) sheet->m_vBar->SetPositionAndSize(W - w - m, m, w, innerHeight);
    if (sheet->m_hBar) sheet->m_hBar->SetPositionAndSize(m, H - w - m, innerWidth, w);
    int left = m;
    // A sheet too small for its parts gets a height of 0 here instead of a negative one; the
    // screen's width is limited in the same way below.
    int rest = std::max(innerHeight - (top - m), 0);
    if (CGSLine* numbers = sheet->m_rowHeader) {
        numbers->SetPositionAndSize(m, top, numbers->GetWidth(), rest);
        if (IsShown(numbers)) left += numbers->GetWidth();
    }
    if (sheet->m_screen)
        sheet->m_screen->SetPositionAndSize(left, top, std::max(innerWidth - (left - m), 0), rest);
}

// CGKQSheet and CGRMVManualDataArea have only CGSheet in common, so the layout is a free function
// that both call.
void CGKQSheet::ArrangeChildren() {
    ArrangeReportSheet(this);
}

// ---- one-line strip ---------------------------------------------------------------------

CGRMVSOneLine::CGRMVSOneLine(CGCore* parent, int id, DWORD state, int width, int frameWidth,
                             int fontHeight, const char* title)
    : CGSLine(parent, id, state, 0, width, frameWidth, fontHeight, title, GA_CENTRE, 0, "%d") {}

// Labels are matched to rows by the order in which they are added. A null text is stored as an
// empty one so that later labels keep their row.
void CGRMVSOneLine::AddLabel(const char* text) {
    m_labels.emplace_back(text ? text : "");
}

void CGRMVSOneLine::DrawCell(CDC* dc, const CRect& cell, bool selected, const char* text) {
    DrawStripCell(dc, cell, IsProduct(this), selected, CGFont::GetFontHandle(m_font), text);
}

void CGRMVSOneLine::Draw(CDC* dc) {
    // This starting range is empty, so nothing is drawn if GetVisibleRows leaves it as it is.
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawRow(dc, row);
}

void CGRMVSOneLine::DrawRow(CDC* dc, int row) {
    if (row < 0 || row >= GetRowCount()) return;
    CRect r;
    GetRowRect(row, r);
    // A row without a label is still drawn, as a blank cell, so the strip has no gaps when there
    // are more rows than labels.
    const char* text = row < static_cast<int>(m_labels.size()) ? m_labels[row].GetString() : "";
    DrawCell(dc, r, IsRowSelected(row) != FALSE, text);
}

void CGRMVSOneLine::DrawPrint(CDC* dc, CPrintInfo*) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    CFont* font = CGFont::GetFontHandle(m_printFont);
    for (int row = first; row <= last; ++row) {
        CRect r;
        GetPrintRowRect(row, r);
        const char* text = row < static_cast<int>(m_labels.size()) ? m_labels[row].GetString() : "";
        PrintCell(dc, r, 2 | 4 | 8, GA_CENTRE, font, text);
    }
}

// The caller supplies the vertical band of the header row, while the left and right edges come
// from the strip itself, which keeps the caption exactly above the strip's cells.
void CGRMVSOneLine::DrawTitle(CDC* dc, int top, int bottom) {
    CRect r;
    GetRectInRoot(r);
    DrawHeaderCell(dc, CRect(r.left, top, r.right, bottom), IsProduct(this),
                   CGFont::GetFontHandle(m_font), m_title);
}

// ---- two- and three-line strips ---------------------------------------------------------

CGRMVSTwoLine::CGRMVSTwoLine(CGCore* parent, int id, DWORD state, int width, int frameWidth,
                             int fontHeight, const char* timeCaption, const char* dataKindCaption)
    : CGSLine(parent, id, state, 0, width, frameWidth, fontHeight, "", GA_CENTRE, 0, "%d") {
    // One caption per strip column, left to right, in the same order as GetColumnChars.
    // CGRMVSThreeLine inserts its own between these two.
    m_captions = {CString(timeCaption ? timeCaption : ""),
                  CString(dataKindCaption ? dataKindCaption : "")};
}

// Times are indexed by group, not by row: add one for each group.
void CGRMVSTwoLine::AddTime(const char* text) {
    m_times.emplace_back(text ? text : "");
}

// Data kinds repeat in every group, so each one is added once and their number becomes the group
// size. With three kinds, row 7 belongs to group 2 and shows kind 1. Add them all before printing
// is arranged, because the page length depends on the group size.
void CGRMVSTwoLine::AddDataKind(const char* text) {
    m_dataKinds.emplace_back(text ? text : "");
    m_groupSize = std::max(static_cast<int>(m_dataKinds.size()), 1);
    m_longestDataKind = std::max(m_longestDataKind, m_dataKinds.back().GetLength());
    FitWidth();
}

// Column widths in characters. The last column is the data kind; the ones before it span a whole
// group and must equal the number of texts GroupTexts returns.
std::vector<int> CGRMVSTwoLine::GetColumnChars() const {
    return {24, m_longestDataKind};
}

void CGRMVSTwoLine::FitWidth() {
    int total = 0;
    for (int chars : GetColumnChars())
        total += ColumnWidth(chars);
    // The strip only grows. A width given to the constructor that is larger than needed is kept,
    // and the last column takes up the surplus when drawn.
    if (total > GetWidth()) SetWidth(total);
}

// Returns one more edge than there are columns, column k lying between edges k and k + 1. From
// left 10 with widths 100 and 60 at scale 2, the edges are 10, 210 and 330.
std::vector<int> CGRMVSTwoLine::ColumnEdges(int left, int scale) const {
    std::vector<int> edges{left};
    for (int chars : GetColumnChars())
        edges.push_back(edges.back() + scale * ColumnWidth(chars));
    return edges;
}

// A group without a time gives an empty text, not a shorter list, because DrawGroup uses the
// list's length to find the data-kind column.
std::vector<CString> CGRMVSTwoLine::GroupTexts(int group) const {
    return {group >= 0 && group < static_cast<int>(m_times.size()) ? m_times[group] : CString()};
}

// Draws one group for screen or paper: first the cells spanning all its rows, then one data-kind
// cell per row. The last group may be short: with 10 rows and groups of 4, group 2 covers rows 8
// and 9 only.
void CGRMVSTwoLine::DrawGroup(CDC* dc, int group, bool print) {
    int G = std::max(m_groupSize, 1);
    int firstRow = group * G;
    int rows = GetRowCount();
    if (firstRow >= rows) return;
    int lastRow = std::min(firstRow + G - 1, rows - 1);
    CRect top, bottom, strip;
    if (print) {
        GetPrintRowRect(firstRow, top);
        GetPrintRowRect(lastRow, bottom);
        GetPrintRectInRoot(strip);
    } else {
        GetRowRect(firstRow, top);
        GetRowRect(lastRow, bottom);
        GetRectInRoot(strip);
    }
    int scale = print ? GetPrintScale() : 1;
    std::vector<int> edges = ColumnEdges(strip.left, scale);
    // The last column reaches the strip's right edge.
    edges.back() = std::max(edges.back(), static_cast<int>(strip.right));
    CFont* font = CGFont::GetFontHandle(print ? m_printFont : m_font);
    bool product = IsProduct(this);
    std::vector<CString> spans = GroupTexts(group);
    size_t spanning = spans.size();
    // A spanning cell shows as selected when both the first and the last row of its group are;
    // rows between them are not asked.
    bool selected = IsRowSelected(firstRow) && IsRowSelected(lastRow);
    for (size_t k = 0; k < spanning && k + 1 < edges.size(); ++k) {
        CRect cell(edges[k], top.top, edges[k + 1], bottom.bottom);
        if (print)
            PrintCell(dc, cell, 1 | 2 | 4 | 8, GA_CENTRE, font, spans[k]);
        else
            DrawStripCell(dc, cell, product, selected, font, spans[k]);
    }
    // The data-kind column comes right after the spanning ones and needs an edge on both sides.
    if (spanning + 1 >= edges.size()) return;
    for (int row = firstRow; row <= lastRow; ++row) {
        CRect r;
        if (print)
            GetPrintRowRect(row, r);
        else
            GetRowRect(row, r);
        CRect cell(edges[spanning], r.top, edges[spanning + 1], r.bottom);
        int i = row - firstRow;
        const char* text =
            i < static_cast<int>(m_dataKinds.size()) ? m_dataKinds[i].GetString() : "";
        if (print)
            PrintCell(dc, cell, 1 | 2 | 4 | 8, GA_CENTRE, font, text);
        else
            DrawStripCell(dc, cell, product, IsRowSelected(row) != FALSE, font, text);
    }
}

void CGRMVSTwoLine::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    // This return is needed and not just a shortcut: integer division rounds toward zero, so for
    // an empty range of 0 to -1 with groups of 4, -1 / 4 is 0 and the loop would draw group 0.
    if (last < first) return;
    int G = std::max(m_groupSize, 1);
    // Groups that are only partly in view are drawn whole, so a spanning text stays centred on its
    // full group. Visible rows 5 to 9 with groups of 4 draw groups 1 and 2.
    for (int group = first / G; group <= last / G; ++group)
        DrawGroup(dc, group, false);
}

void CGRMVSTwoLine::DrawRow(CDC* dc, int row) {
    if (row < 0 || row >= GetRowCount()) return;
    // One row cannot be repainted alone because its time cell is shared, so the whole group is
    // drawn.
    DrawGroup(dc, row / std::max(m_groupSize, 1), false);
}

void CGRMVSTwoLine::DrawPrint(CDC* dc, CPrintInfo*) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    // An empty range must stop here for the same rounding reason as in Draw.
    if (last < first) return;
    int G = std::max(m_groupSize, 1);
    for (int group = first / G; group <= last / G; ++group)
        DrawGroup(dc, group, true);
}

void CGRMVSTwoLine::DrawTitle(CDC* dc, int top, int bottom) {
    CRect strip;
    GetRectInRoot(strip);
    std::vector<int> edges = ColumnEdges(strip.left, 1);
    // The same stretch as in DrawGroup; without it the last caption would end short of the cells
    // below it whenever the strip is wider than its columns.
    edges.back() = std::max(edges.back(), static_cast<int>(strip.right));
    CFont* font = CGFont::GetFontHandle(m_font);
    for (size_t k = 0; k < m_captions.size() && k + 1 < edges.size(); ++k)
        DrawHeaderCell(dc, CRect(edges[k], top, edges[k + 1], bottom), IsProduct(this), font,
                       m_captions[k]);
}

void CGRMVSTwoLine::PrintTitle(CDC* dc, int top, int bottom) {
    CRect strip;
    GetPrintRectInRoot(strip);
    // Column widths are screen sizes, so they are scaled here, while the strip's print rectangle
    // is used as it comes.
    std::vector<int> edges = ColumnEdges(strip.left, GetPrintScale());
    edges.back() = std::max(edges.back(), static_cast<int>(strip.right));
    CFont* font = CGFont::GetFontHandle(m_printFont);
    for (size_t k = 0; k < m_captions.size() && k + 1 < edges.size(); ++k)
        PrintCell(dc, CRect(edges[k], top, edges[k + 1], bottom), 1 | 2 | 4 | 8, GA_CENTRE, font,
                  m_captions[k]);
}

CGRMVSThreeLine::CGRMVSThreeLine(CGCore* parent, int id, DWORD state, int width, int frameWidth,
                                 int fontHeight, const char* timeCaption,
                                 const char* reportKindCaption, const char* dataKindCaption)
    : CGRMVSTwoLine(parent, id, state, width, frameWidth, fontHeight, timeCaption,
                    dataKindCaption) {
    // Position 1 puts this caption between time and data kind, matching the column order in
    // GetColumnChars and GroupTexts. These three must change together.
    m_captions.insert(m_captions.begin() + 1, CString(reportKindCaption ? reportKindCaption : ""));
}

// As with times, one entry per group.
void CGRMVSThreeLine::AddReportKind(const char* text) {
    m_reportKinds.emplace_back(text ? text : "");
}

std::vector<int> CGRMVSThreeLine::GetColumnChars() const {
    return {24, 10, m_longestDataKind};
}

std::vector<CString> CGRMVSThreeLine::GroupTexts(int group) const {
    std::vector<CString> texts = CGRMVSTwoLine::GroupTexts(group);
    // Appending a second text moves the per-row data-kind column to index 2 in DrawGroup; a group
    // without a report kind still adds an empty one to hold the place.
    texts.push_back(group >= 0 && group < static_cast<int>(m_reportKinds.size())
                        ? m_reportKinds[group]
                        : CString());
    return texts;
}

// ---- cell columns -----------------------------------------------------------------------

CGRMVSLabels::CGRMVSLabels(CGCore* parent, int id, DWORD state, int width, int frameWidth,
                           int fontHeight)
    : CGSLabels(parent, id, state, 0, width, frameWidth, fontHeight, "") {
    // DrawPrint and CGRKQSLabels::DrawCell pass GA_RIGHT themselves, so changing this member does
    // not affect them.
    m_alignment = GA_RIGHT;
}

// Only stores the texts; neither a redraw nor a new layout is started here, which is why
// RelabelReportColumns arranges the tree afterwards.
void CGRMVSLabels::SetHeaderTexts(const char* label, const char* unit) {
    m_headerLabel = label ? label : "";
    m_headerUnit = unit ? unit : "";
}

// The label keeps the column's font, the unit line's, whenever it fits the
// column; only a longer one is drawn smaller, as on paper.
int CGRMVSLabels::FitHeaderLabelHeight(CDC* dc) {
    int available = GetWidth();
    // Tries one height after another from the column's own downwards, so the first that fits is
    // the largest. If none above 1 fits, 1 is returned and the clip in DrawTitle cuts what is left
    // over.
    for (int height = m_fontHeight; height > 1; --height)
        if (TextWidthIn(dc, FontOf(height), m_headerLabel) <= available) return height;
    return 1;
}

void CGRMVSLabels::DrawTitle(CDC* dc, int top, int bottom) {
    CRect r;
    GetRectInRoot(r);
    const GSheetColours& c = GetSheetColours();
    bool product = IsKindOf(GRECORD(CGRKQSLabels));
    DrawFilled3DFrame(dc, r.left, top, r.right, bottom, 1, product ? kHeaderFace : c.headerFace,
                      c.headerLight, c.headerDark);
    // The two lines share the band with a small overlap toward the middle. For a band from 0 to
    // 36, middle is 18, the label gets 2 to 20 and the unit 16 to 34.
    int middle = top + (bottom - top) / 2;
    CellClip clip(dc, CRect(r.left, top, r.right, bottom));
    DrawTextInRect(dc, r.left, top + 2, r.right, middle + 2, GA_CENTRE, c.headerText,
                   FontOf(FitHeaderLabelHeight(dc)), m_headerLabel);
    DrawTextInRect(dc, r.left, middle - 2, r.right, bottom - 2, GA_CENTRE, c.headerText,
                   CGFont::GetFontHandle(m_font), m_headerUnit);
}

void CGRMVSLabels::PrintTitle(CDC* dc, int top, int bottom) {
    CRect r;
    GetPrintRectInRoot(r);
    int scale = GetPrintScale();
    DrawEdgeLines(dc, r.left, top, r.right, bottom, 1 | 2 | 4 | 8, kBlack);
    int middle = top + (bottom - top) / 2;
    CFont* font = CGFont::GetFontHandle(m_printFont);
    // The label's print font shrinks as the screen's does.
    int height = m_fontHeight * scale;
    // The width compared is the printed one, so the search starts from the scaled font height.
    // Only the label shrinks; the unit line keeps the print font and is cut by the clip if too
    // wide.
    while (height > 1 && TextWidthIn(dc, FontOf(height), m_headerLabel) > r.Width())
        --height;
    CellClip clip(dc, CRect(r.left, top, r.right, bottom));
    DrawTextInRect(dc, r.left, top + 2 * scale, r.right, middle + 2 * scale, GA_CENTRE, kBlack,
                   FontOf(height), m_headerLabel);
    DrawTextInRect(dc, r.left, middle - 2 * scale, r.right, bottom - 2 * scale, GA_CENTRE, kBlack,
                   font, m_headerUnit);
}

void CGRMVSLabels::DrawPrint(CDC* dc, CPrintInfo*) {
    int first = 0, last = -1;
    GetVisibleRowsPrint(first, last);
    CFont* font = CGFont::GetFontHandle(m_printFont);
    // Printing stops at the first row the column does not have, so no empty cells are printed
    // below its data.
    for (int row = first; row <= last && HasRow(row) && m_texts; ++row) {
        CRect cell;
        GetPrintRowRect(row, cell);
        PrintCell(dc, cell, 2 | 8, GA_RIGHT, font, m_texts[row]);
    }
}

CGRKQSLabels::CGRKQSLabels(CGCore* parent, int id, DWORD state, int width, int frameWidth,
                           int fontHeight)
    : CGRMVSLabels(parent, id, state, width, frameWidth, fontHeight) {}

void CGRKQSLabels::DrawCell(CDC* dc, int row) {
    CRect cell;
    GetRowRect(row, cell);
    bool selected = IsRowSelected(row) != FALSE;
    const GSheetColours& c = GetSheetColours();
    COLORREF fill = selected ? kSelectedRow : c.cellBackground;
    // Without a frame the fill stays one pixel inside the cell on every side: an 80 by 20 cell is
    // filled over 78 by 18, leaving the outer pixels as they were.
    if (m_frameWidth < 1) {
        CRect inner(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
        dc->FillSolidRect(&inner, fill);
    } else {
        DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, m_frameWidth, fill,
                          c.edgeTopLeft, c.edgeBottomRight);
    }
    // A row the column does not have is painted with its background and an empty text, so Draw can
    // cover the whole visible range without checking each row.
    DrawTextInsetInRect(
        dc, cell, kProductInset, GA_RIGHT, GetSheetCellTextColour(selected, GetRowState(row)),
        CGFont::GetFontHandle(m_font), HasRow(row) && m_texts ? m_texts[row].GetString() : "");
}

void CGRKQSLabels::Draw(CDC* dc) {
    int first = 0, last = -1;
    GetVisibleRows(first, last);
    for (int row = first; row <= last; ++row)
        DrawCell(dc, row);
}

void CGRKQSLabels::DrawRow(CDC* dc, int row) {
    // Unlike Draw, this single-row path checks for itself that the row exists and the column is
    // visible, and then clips before painting.
    if (!HasRow(row) || !(GetEffectiveState() & GS_VISIBLE)) return;
    ClipToVisible(dc);
    DrawCell(dc, row);
}

void CGRKQSLabels::DrawTitle(CDC* dc, int top, int bottom) {
    // The product look needs no code here, since the base method picks the header face by testing
    // for this class.
    CGRMVSLabels::DrawTitle(dc, top, bottom);
}

// ---- the manual-sample table ------------------------------------------------------------

CGRMVManualDataArea::CGRMVManualDataArea(CGCore* parent, int id, DWORD state, int x, int y,
                                         int width, int height, int margin, int barWidth,
                                         int rowCount, int rowHeight)
    : CGSheet(parent, id, state, x, y, width, height, margin, barWidth, rowCount, rowHeight) {}

// Has to be called before Fill, because CreateParts hands the caption to the strip as it is
// created. An id of 0 or a string that fails to load gives blanks. The CGRKQManualDataArea version
// of CreateParts loads its own caption and does not use this one.
void CGRMVManualDataArea::SetCaption(UINT stringId) {
    if (stringId == 0 || !m_caption.LoadString(stringId)) m_caption = "     ";
}

void CGRMVManualDataArea::ArrangeChildren() {
    ArrangeReportSheet(this);
}

void CGRMVManualDataArea::CreateParts(int columns, int rows) {
    auto* hBar = new CGHScrollBar(this, 0, GS_ACTIVE, 0, 0, 20, 20, kBarLineStep);
    hBar->CreateParts(1);
    auto* vBar = new CGVScrollBar(this, 0, GS_ACTIVE, 0, 0, 20, 20, kBarLineStep);
    vBar->CreateParts(1);
    new CGSheetScreen(this, 0, GS_ACTIVE);
    new CGRMVSOneLine(this, 0, GS_ACTIVE, 125, 0, FontHeight(), m_caption);
    new CGSColumn(this, 0, GS_ACTIVE, 36);
    SetRowCount(rows);
    CGSheetScreen* screen = GetSheetScreen();
    // Columns are children of the screen, not of the sheet, which is where ReportColumnsOf looks
    // for them. Without a screen none are made, and Fill then stops at its empty-list check.
    for (int j = 0; j < columns && screen; ++j)
        new CGRMVSLabels(screen, 0, GS_ACTIVE, 80, 1, FontHeight());
    // The earlier call ran before there were any columns; this one runs with all of them in place,
    // before Fill writes their row texts.
    SetRowCount(rows);
}

// Follows the same order of steps as the generic version, since Fill depends on the same
// structure, but with product classes and colours.
void CGRKQManualDataArea::CreateParts(int columns, int rows) {
    CreateReportBars(this);
    auto* screen = new CGSheetScreen(this, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kWhite);
    CString caption;
    caption.LoadString(IDS_REPORT_DATE_TIME);
    new CGRKQSOneLine(this, 0, GS_ACTIVE, 180, 0, FontHeight(), caption);
    new CGKqSColumn(this, 0, GS_ACTIVE, kColumnHeaderHeight, kHeaderFace);
    SetRowCount(rows);
    for (int j = 0; j < columns; ++j)
        new CGRKQSLabels(screen, 0, GS_ACTIVE, 80, 1, FontHeight());
    SetRowCount(rows);
}

// Each call creates a new set of parts, so fill a sheet once. m_labelFlag must be set beforehand,
// as it is read only here. A null document leaves the sheet without parts.
void CGRMVManualDataArea::Fill(const CGRMCManualDocument* document) {
    if (!document) return;
    const std::vector<CString>& lines = document->GetDataLines();
    CreateParts(document->GetChannelCount(), static_cast<int>(lines.size()));
    std::vector<CGRMVSLabels*> columns = ReportColumnsOf(this);
    // The kind test protects the cast that follows; a product strip passes it because it derives
    // from CGRMVSOneLine.
    if (columns.empty() || !m_rowHeader || !m_rowHeader->IsKindOf(GRECORD(CGRMVSOneLine))) return;
    auto* times = static_cast<CGRMVSOneLine*>(m_rowHeader);
    for (const CString& line : lines)
        times->AddLabel(CReportTextLine(line).Field(0));
    const std::vector<CString>& labels =
        m_labelFlag == 1 ? document->GetChannelNumbers() : document->GetTags();
    for (size_t j = 0; j < columns.size(); ++j) {
        columns[j]->SetHeaderTexts(ReportListEntry(labels, j),
                                   ReportListEntry(document->GetUnits(), j));
        for (size_t i = 0; i < lines.size(); ++i)
            columns[j]->SetRowText(static_cast<int>(i),
                                   CReportTextLine(lines[i]).Field(static_cast<int>(j) + 1));
    }
}
