/*
 * Turns a report document into the sheets of the tab pages, and draws and prints those pages.
 * Build and BuildForKind let SelectBlocks choose the blocks and the group size, then BuildSheet
 * creates the sheet, fills its cells and labels its rows. A page whose build returned early has no
 * sheet, so the layout code tests GetSheet for null. On screen both product pages share the
 * drawing in CGKQReportPageLook, which needs SetTabColours first. For printing,
 * ArrangePrintChildren must run before DrawPrint, because it stores the caption font and height
 * used there.
 */
#include "GRMVPages.h"

#include "GRMCReportDocument.h"
#include "GRMVSheets.h"
#include "ReportLook.h"
#include "ReportText.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqSColumn.h"
#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"

#include <algorithm>
#include <functional>

using namespace reportlook;

GADGET_IMPLEMENT_CLASS(CGReportTabDataArea, CGTabPage);
GADGET_IMPLEMENT_CLASS(CGReportAllDataPage, CGReportTabDataArea);
// The product pages name only their gadget base here. CGKQReportPageLook is a plain mixin outside
// the run-time class chain, so IsKindOf and FindChildOfKind cannot find it.
GADGET_IMPLEMENT_CLASS(CGKQReportAllDataPage, CGReportAllDataPage);
GADGET_IMPLEMENT_CLASS(CGKQReportMultiDataPage, CGReportAllDataPage);
GADGET_IMPLEMENT_CLASS(CGReportDataPage, CGReportTabDataArea);

namespace {
constexpr int kPageInset = 7;
// Added as it stands to the scaled caption height; the print scale does not multiply it.
constexpr int kPrintTitleGap = 25;
constexpr int kTabCaptionInset = 3;
const char kBlank[] = " ";

// An id of 0 gives an empty text without a resource lookup.
CString LoadText(UINT id) {
    CString text;
    if (id) text.LoadString(id);
    return text;
}

// The fields of one line split once: field n of a line with fewer fields
// is the whole line (the reader's field rule).
class SplitLine {
public:
    explicit SplitLine(const CString* line) {
        // A null line leaves m_present false, which Field tells apart from a line that is there
        // but empty.
        if (!line) return;
        m_whole = *line;
        const std::string& text = line->str();
        size_t start = 0;
        // Runs once more than there are separators, so an empty line still yields one empty field
        // and two separators in a row yield an empty field between them.
        for (;;) {
            size_t tab = text.find(kReportFieldSeparator, start);
            m_fields.emplace_back(text.substr(start, tab == std::string::npos ? tab : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        m_present = true;
    }
    // Field n (n >= 1) of the line; a single blank without a line.
    CString Field(size_t n) const {
        if (!m_present) return CString(kBlank);
        // With the two fields "A" and "5", Field(1) is "5", while Field(2) is the whole line,
        // separator included.
        return n < m_fields.size() ? m_fields[n] : m_whole;
    }

private:
    bool m_present = false;
    CString m_whole;
    std::vector<CString> m_fields;
};

CString BlankIfEmpty(const CString& text) {
    return text.IsEmpty() ? CString(kBlank) : text;
}

// What one page shows: which blocks, how many value rows per block, and
// the block whose keywords label the rows.
struct PageBlocks {
    std::vector<int> blocks;
    // Indexed by the block's number in the document, not by its place in the blocks list.
    std::vector<int> firstValueLine; // per block of the document
    int valueRows = 0;
    // Stays -1 when no block matches; the page then gets no data-kind labels.
    int labelBlock = -1;
};

// Blocks may differ in their number of value lines: every group has as
// many value rows as the longest block of the page, a shorter block leaves
// its missing rows blank, and the keywords come from the first block of
// that length, so no value shows under another block's time.
PageBlocks SelectBlocks(const CGRMVReportDocument& document, int kindBit) {
    PageBlocks page;
    const std::vector<int>& counts = document.GetBlockValueCounts();
    const std::vector<int>& kinds = document.GetKinds();
    int first = 0;
    for (size_t b = 0; b < counts.size(); ++b) {
        page.firstValueLine.push_back(first);
        first += counts[b];
        // A kindBit of 0 takes every block. For a real kind, a block without an entry in the kinds
        // list is left out.
        if (kindBit && (b >= kinds.size() || kinds[b] != kindBit)) continue;
        page.blocks.push_back(static_cast<int>(b));
        // The first test makes the first chosen block the label block even if it has no value
        // lines, so its status row still gets a keyword. The strict comparison keeps the earliest
        // of equally long blocks: counts 2, 3, 3 choose block 1 and three value rows.
        if (page.labelBlock < 0 || counts[b] > page.valueRows) {
            page.valueRows = counts[b];
            page.labelBlock = static_cast<int>(b);
        }
    }
    return page;
}

const CString* LineAt(const std::vector<CString>& lines, size_t i) {
    return i < lines.size() ? &lines[i] : nullptr;
}

// Makes the page's sheet: bars, screen, column header, the given row
// header, one column per channel, the rows, and fills the cells.
CGKQSheet* BuildSheet(CGTabPage* page, const CGRMVReportDocument& document, const PageBlocks& p,
                      const std::function<CGRMVSTwoLine*(CGSheet*)>& makeRowHeader) {
    auto* sheet = new CGKQSheet(page, 0, GS_ACTIVE, 0, 0, 0, 0, 1, 14, 0, RowHeight());
    CreateReportBars(sheet);
    sheet->SetBackgroundColour(kBackground);
    auto* screen = new CGSheetScreen(sheet, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kWhite);
    CGRMVSTwoLine* rowHeader = makeRowHeader(sheet);
    new CGKqSColumn(sheet, 0, GS_ACTIVE, kColumnHeaderHeight, kHeaderFace);

    const int channels = document.GetChannelCount();
    std::vector<CGRKQSLabels*> columns;
    for (int k = 0; k < channels; ++k) {
        auto* column = new CGRKQSLabels(screen, 0, GS_ACTIVE, 100, 1, FontHeight());
        column->SetHeaderTexts(ReportListEntry(document.GetChannelNumbers(), k),
                               ReportListEntry(document.GetUnits(), k));
        columns.push_back(column);
    }
    // One status row plus the value rows. With three value rows a group has four rows, and the
    // third chosen block starts at row 8. The row header receives the same number of data-kind
    // labels below, which keeps its group size equal to this one.
    const int group = p.valueRows + 1;
    sheet->SetRowCount(static_cast<int>(p.blocks.size()) * group);

    const std::vector<CString>& status = document.GetStatusLines();
    const std::vector<CString>& values = document.GetValueLines();
    const std::vector<int>& counts = document.GetBlockValueCounts();
    int row = 0;
    for (int b : p.blocks) {
        SplitLine statusLine(LineAt(status, b));
        for (int k = 0; k < channels; ++k)
            columns[k]->SetRowText(row, statusLine.Field(k + 1));
        for (int i = 0; i < p.valueRows; ++i) {
            const CString* line = i < counts[b]
                                      ? LineAt(values, static_cast<size_t>(p.firstValueLine[b] + i))
                                      : nullptr;
            SplitLine valueLine(line);
            for (int k = 0; k < channels; ++k)
                columns[k]->SetRowText(row + 1 + i, valueLine.Field(k + 1));
        }
        row += group;
    }

    // Row header: the keywords of the label block.
    if (p.labelBlock >= 0) {
        const CString* statusText = LineAt(status, p.labelBlock);
        rowHeader->AddDataKind(statusText ? BlankIfEmpty(CReportTextLine(*statusText).Field(0))
                                          : CString(kBlank));
        // valueRows is the label block's own count, so these lines all belong to that block;
        // LineAt covers a document with fewer value lines than its counts promise.
        for (int i = 0; i < p.valueRows; ++i) {
            const CString* line =
                LineAt(values, static_cast<size_t>(p.firstValueLine[p.labelBlock] + i));
            rowHeader->AddDataKind(line ? BlankIfEmpty(CReportTextLine(*line).Field(0))
                                        : CString(kBlank));
        }
    }
    const std::vector<CString>& times = document.GetTimes();
    // One time per chosen block, in the order the groups were filled, so entry n belongs to group
    // n.
    for (int b : p.blocks)
        rowHeader->AddTime(ReportListEntry(times, static_cast<size_t>(b)));
    return sheet;
}
} // namespace

// Accepts exactly one kind bit; anything else gives 0, which Build turns into a single blank.
UINT ReportKindTextId(int kindBit) {
    switch (kindBit) {
    case kReportKindFree:
        return IDS_REPORT_KIND_FREE;
    case kReportKindHourly:
        return IDS_REPORT_KIND_HOURLY;
    case kReportKindDaily:
        return IDS_REPORT_KIND_DAILY;
    case kReportKindWeekly:
        return IDS_REPORT_KIND_WEEKLY;
    case kReportKindMonthly:
        return IDS_REPORT_KIND_MONTHLY;
    default:
        return 0;
    }
}

// ---- CGReportTabDataArea ----------------------------------------------------------------

CGReportTabDataArea::CGReportTabDataArea(CGCore* parent, int id, DWORD state, int tabWidth,
                                         int fontHeight, const char* caption)
    : CGTabPage(parent, id, state, tabWidth, fontHeight, caption) {}

CGKQSheet* CGReportTabDataArea::GetSheet() const {
    CGCore* sheet = FindChildOfKind(GRECORD(CGKQSheet));
    return static_cast<CGKQSheet*>(sheet);
}

void CGReportTabDataArea::ArrangePrintChildren(int scale) {
    m_titleHeight = m_fontHeight * scale;
    m_titleFont = GetFontBySize(m_titleHeight, 0, 0);
    if (CGKQSheet* sheet = GetSheet()) {
        // For example, a font height of 14 at scale 10 gives a caption of 140 units and a table
        // top of 165. The height is held at 0 when the page is shorter than that.
        int top = m_titleHeight + kPrintTitleGap;
        sheet->SetPrintRect(0, top, GetPrintWidth(), std::max(GetPrintHeight() - top, 0));
    }
}

void CGReportTabDataArea::ArrangePrintTree(int scale) {
    if (IsCurrentPage()) CGTabPage::ArrangePrintTree(scale);
}

void CGReportTabDataArea::PrintTree(CDC* dc, CPrintInfo* info) {
    if (IsCurrentPage()) CGTabPage::PrintTree(dc, info);
}

void CGReportTabDataArea::DrawPrint(CDC* dc, CPrintInfo*) {
    if (!IsCurrentPage()) return;
    CRect r;
    GetPrintRectInRoot(r);
    DrawTextInRect(dc, r.left, r.top, r.right, r.top + m_titleHeight, GA_LEFT, kBlack,
                   CGFont::GetFontHandle(m_titleFont), m_caption);
}

// ---- CGReportAllDataPage ----------------------------------------------------------------

CGReportAllDataPage::CGReportAllDataPage(CGCore* parent, int id, DWORD state, int tabWidth,
                                         int fontHeight, const char* caption)
    : CGReportTabDataArea(parent, id, state, tabWidth, fontHeight, caption) {
    for (CString& text : m_kindTexts)
        text = "        ";
}

void CGReportAllDataPage::SetKindTexts(UINT hourly, UINT daily, UINT weekly, UINT monthly,
                                       UINT freeKind) {
    // The order must match the indexes in GetKindText: hourly 0, daily 1, weekly 2, monthly 3,
    // free 4.
    const UINT ids[5] = {hourly, daily, weekly, monthly, freeKind};
    for (int i = 0; i < 5; ++i)
        m_kindTexts[i] = ids[i] ? LoadText(ids[i]) : CString("        ");
}

const CString& CGReportAllDataPage::GetKindText(int kindBit) const {
    // Static because the function returns a reference, which must outlive the call.
    static const CString blank(kBlank);
    switch (kindBit) {
    case kReportKindHourly:
        return m_kindTexts[0];
    case kReportKindDaily:
        return m_kindTexts[1];
    case kReportKindWeekly:
        return m_kindTexts[2];
    case kReportKindMonthly:
        return m_kindTexts[3];
    case kReportKindFree:
        return m_kindTexts[4];
    default:
        return blank;
    }
}

// ---- product look -----------------------------------------------------------------------

void CGKQReportPageLook::SetTabColours(COLORREF background, COLORREF selectedFace,
                                       COLORREF otherFace, COLORREF outline) {
    // Until this is called all four colours are 0, which is black.
    m_tabBackground = background;
    m_selectedFace = selectedFace;
    m_otherFace = otherFace;
    m_outline = outline;
}

void CGKQReportPageLook::DrawPageTab(CGTabPage* page, CDC* dc) {
    CRect t;
    page->GetTabRect(t);
    t.bottom = t.top + page->GetTabStripHeight();
    bool selected = page->IsCurrentPage() != 0;
    // The fill stops one unit short of the right edge, where the outline is drawn.
    CRect face(t.left, t.top, t.right - 1, t.bottom);
    dc->FillSolidRect(&face, selected ? m_selectedFace : m_otherFace);
    DrawLineRun(dc,
                {{t.left, t.bottom - 1},
                 {t.left, t.top},
                 {t.right - 1, t.top},
                 {t.right - 1, t.bottom - 1}},
                m_outline);
    // The selected tab opens into the page; the others sit on its edge.
    if (!selected) DrawLine(dc, t.left, t.bottom - 1, t.right, t.bottom - 1, 1, m_outline);
    page->DrawTabCaption(dc, page->GetEffectiveState(), t.left + kTabCaptionInset, t.top,
                         t.right - kTabCaptionInset, t.bottom,
                         selected ? m_selectedFace : m_otherFace, page->m_textColour, page->m_font,
                         page->m_caption);
}

void CGKQReportPageLook::DrawStripBackground(CGTabPage* page, CDC* dc, const CRect& r, int h) {
    // The controller has drawn every shown tab before the selected page; the
    // strip after the last of them, down to the body's top edge, takes the
    // tab background.
    CGCore* parent = page->GetParent();
    // The list of tabs comes from the page controller, so a page under another parent fills
    // nothing. A strip of height 1 or less has no row above the body.
    if (!parent || !parent->IsKindOf(GRECORD(CGPageController)) || h <= 1) return;
    int tabsEnd = r.left;
    for (CGTabPage* shown : static_cast<CGPageController*>(parent)->GetVisiblePages()) {
        CRect tab;
        shown->GetTabRect(tab);
        tabsEnd = std::max<int>(tabsEnd, tab.right);
    }
    // Ends just above the body's top row: with a strip height of 20 it fills rows 0 to 18 of the
    // page. The rectangle is empty when the tabs reach the right edge.
    CRect strip(tabsEnd, r.top, r.right, r.top + h - 1);
    if (!strip.IsRectEmpty()) dc->FillSolidRect(&strip, m_tabBackground);
}

void CGKQReportPageLook::DrawPage(CGTabPage* page, CDC* dc) {
    int h = page->GetTabStripHeight();
    CRect r, t;
    page->GetRectInRoot(r);
    page->GetTabRect(t);
    DrawStripBackground(page, dc, r, h);
    // Body and tab strip share one row, so the selected tab's face can cover the body's top edge.
    CRect body(r.left, r.top + h - 1, r.right - 1, r.bottom - 1);
    dc->FillSolidRect(&body, m_selectedFace);
    // The run starts at the tab's left side and goes round the body to its right side, leaving the
    // edge under the tab open.
    DrawLineRun(dc,
                {{t.left, body.top},
                 {body.left, body.top},
                 {body.left, body.bottom},
                 {body.right, body.bottom},
                 {body.right, body.top},
                 {t.right - 1, body.top}},
                m_outline);
    // A lighter inner edge.
    COLORREF inner = AverageColour(m_outline, m_selectedFace);
    // Only the left side gets this line. The high byte 0x02 marks a palette-relative colour, as
    // PALETTERGB does.
    DrawLineRun(dc, {{body.left + 1, body.bottom - 1}, {body.left + 1, body.top + 1}},
                inner | 0x02000000);
    // Must come after the body fill, which would paint over the tab's bottom row.
    if (page->IsCurrentPage()) DrawPageTab(page, dc);
}

// ---- CGKQReportAllDataPage --------------------------------------------------------------

void CGKQReportAllDataPage::Build(const CGRMVReportDocument* document, UINT tabCaptionId,
                                  UINT timeCaptionId, UINT kindCaptionId, UINT dataKindCaptionId) {
    if (tabCaptionId) SetText(LoadText(tabCaptionId));
    // The caption is already set, so an empty report still shows a named tab, but without a sheet.
    if (!document || document->GetChannelCount() == 0 || document->GetBlockCount() == 0) return;
    PageBlocks p = SelectBlocks(*document, 0);
    const CString captions[3] = {LoadText(timeCaptionId), LoadText(kindCaptionId),
                                 LoadText(dataKindCaptionId)};
    CGKQSheet* sheet = BuildSheet(this, *document, p, [&](CGSheet* s) -> CGRMVSTwoLine* {
        return new CGRKQSThreeLine(s, 0, GS_ACTIVE, 320, 2, FontHeight(), captions[0], captions[1],
                                   captions[2]);
    });
    // The cast holds because the callback above makes this very type; change both together.
    auto* header = static_cast<CGRKQSThreeLine*>(sheet->m_rowHeader);
    const std::vector<int>& kinds = document->GetKinds();
    // Walks the same block list as the times in BuildSheet, so kind n and time n label the same
    // group.
    for (int b : p.blocks) {
        int bit = static_cast<size_t>(b) < kinds.size() ? kinds[b] : 0;
        UINT id = ReportKindTextId(bit);
        header->AddReportKind(id ? LoadText(id) : CString(kBlank));
    }
}

void CGKQReportAllDataPage::Draw(CDC* dc) {
    DrawPage(this, dc);
}

// The colours passed in are ignored in favour of those from SetTabColours.
void CGKQReportAllDataPage::DrawTab(CDC* dc, COLORREF, COLORREF, COLORREF) {
    DrawPageTab(this, dc);
}

void CGKQReportAllDataPage::ArrangeChildren() {
    int h = GetTabStripHeight();
    if (CGKQSheet* sheet = GetSheet())
        sheet->SetPositionAndSize(kPageInset, h + kPageInset, GetWidth() - 2 * kPageInset,
                                  GetHeight() - h - 2 * kPageInset);
}

// ---- CGKQReportMultiDataPage ------------------------------------------------------------

void CGKQReportMultiDataPage::BuildForKind(const CGRMVReportDocument* document, int kindBit,
                                           UINT tabCaptionId, UINT timeCaptionId,
                                           UINT dataKindCaptionId) {
    if (tabCaptionId) SetText(LoadText(tabCaptionId));
    // Unlike Build, this does not test the channel count. A report with blocks but none of this
    // kind still gets a sheet, with zero rows and no row labels.
    if (!document || document->GetBlockCount() == 0) return;
    PageBlocks p = SelectBlocks(*document, kindBit);
    const CString captions[2] = {LoadText(timeCaptionId), LoadText(dataKindCaptionId)};
    BuildSheet(this, *document, p, [&](CGSheet* s) -> CGRMVSTwoLine* {
        return new CGRKQSTwoLine(s, 0, GS_ACTIVE, 237, 2, FontHeight(), captions[0], captions[1]);
    });
}

void CGKQReportMultiDataPage::Draw(CDC* dc) {
    DrawPage(this, dc);
}

void CGKQReportMultiDataPage::DrawTab(CDC* dc, COLORREF, COLORREF, COLORREF) {
    DrawPageTab(this, dc);
}

// Keep this in step with the "All" page, so that the table does not shift when the user changes
// tabs.
void CGKQReportMultiDataPage::ArrangeChildren() {
    int h = GetTabStripHeight();
    if (CGKQSheet* sheet = GetSheet())
        sheet->SetPositionAndSize(kPageInset, h + kPageInset, GetWidth() - 2 * kPageInset,
                                  GetHeight() - h - 2 * kPageInset);
}
