/*
 * Builds the manual view and the report view of a document as a tree of gadgets, and lays the same
 * tree out for screen and for paper. The builders at the end go through BuildView: the root is
 * created, BuildContentEx hangs a content column with a header area and a table or tab pages under
 * it, and OnSize gives the tree its size. Sizes travel downwards, through ArrangeChildren on
 * screen and ArrangePrintChildren, with a scale factor, on paper. A print job runs
 * OnPreparePrinting, BeginPrinting, then Print for each page; they share the stored page range,
 * the page counter and the flags telling whether counting or layout is still due.
 */
#include "GRMVRoots.h"

#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "GRMVPages.h"
#include "GRMVSheets.h"
#include "PrintRangeHook.h"
#include "ReportLook.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"

#include "platform/Print.h"
#include "platform/PrintDialog.h"
#include "platform/View.h"

#include <algorithm>
#include <new>

using namespace reportlook;

GADGET_IMPLEMENT_CLASS(CGRMVLineLabel, CGRowColumn);
GADGET_IMPLEMENT_CLASS(CGRMVAllLabel, CGRowColumn);
GADGET_IMPLEMENT_CLASS(CGRMVScroll, CGScroll);
GADGET_IMPLEMENT_CLASS(CGRMVHeaderArea, CGScrollManager);
GADGET_IMPLEMENT_CLASS(CGRKQHeaderArea, CGRMVHeaderArea);
GADGET_IMPLEMENT_CLASS(CGRMVContentColumn, CGRowColumn);
GADGET_IMPLEMENT_CLASS(CGRMVRoot, CGRoot);
GADGET_IMPLEMENT_CLASS(CGRMVManualRoot, CGRMVRoot);
GADGET_IMPLEMENT_CLASS(CGRKQManualRoot, CGRMVManualRoot);
GADGET_IMPLEMENT_CLASS(CGRMVReportRoot, CGRMVRoot);
GADGET_IMPLEMENT_CLASS(CGRKQReportRoot, CGRMVReportRoot);

namespace {
// Height kept free above the printed content for title and page number, in unscaled units: at
// print scale 4 it takes 60 device units.
constexpr int kPageHeaderBand = 15;
constexpr int kStackMode = 2;
constexpr int kTabWidthLimit = 500;

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// A caption list that is too short yields empty text instead of an access past its end. With two
// captions a report still gets its start time line, only without a caption.
CString CaptionAt(const ReportCaptionList& captions, size_t i) {
    return i < captions.size() ? captions[i] : CString();
}

// The product-styled bars of the header area.
void CreateHeaderBars(CGScrollManager* area) {
    // The pointer is needed only for styling: a gadget is attached through the parent passed to
    // its constructor and is looked up later by kind, not through a stored pointer.
    auto* hBar = new CGKqHScrollBar(area, 0, GS_ACTIVE, 0, 0, 20, 20, kBarLineStep);
    hBar->CreateParts(1);
    hBar->SetBackgroundColour(kBarColour);
    hBar->SetForegroundColour(kThumbColour);
    auto* vBar = new CGKqVScrollBar(area, 0, GS_ACTIVE, 0, 0, 20, 20, kBarLineStep);
    vBar->CreateParts(1);
    vBar->SetBackgroundColour(kBarColour);
    vBar->SetForegroundColour(kThumbColour);
}

// The header area with its label lines: serial number, unit number and,
// for a report, the start time.
void BuildHeaderArea(CGRowColumn* content, const ReportLayout& layout,
                     const CGRMVDocument* document, const ReportCaptionList& captions) {
    auto* area =
        new CGRKQHeaderArea(content, 0, GS_ACTIVE, 0, 0, layout.width, layout.headerHeight, 0,
                            layout.barWidth, layout.backgroundFlag, layout.backgroundColour);
    CreateHeaderBars(area);
    auto* scroll = new CGRMVScroll(area, 0, GS_ACTIVE);
    // Without a document the area keeps its bars and an empty scroll, so GetLabels finds no label
    // block in it.
    if (!document) return;
    auto* labels = new CGRMVAllLabel(scroll, 0, GS_ACTIVE, layout.backgroundColour);
    int font = FontHeight();
    labels->AddLine(CaptionAt(captions, 0), layout.captionWidth, document->GetSerialNo(),
                    layout.valueWidth, font);
    labels->AddLine(CaptionAt(captions, 1), layout.captionWidth, document->GetUnitNo(),
                    layout.valueWidth, font);
    // Only a report has a third line. Three lines of 14 take 42 units, which still fits the header
    // height of 45 set in ViewLayout.
    if (document->GetKind() == kRMReportDocument)
        labels->AddLine(CaptionAt(captions, 2), layout.captionWidth, document->GetStartTime(),
                        layout.valueWidth, font);
}

CGRowColumn* BuildContentColumn(CGRMVRoot* root, const ReportLayout& layout) {
    return new CGRMVContentColumn(root, 0, layout.state, layout.width, layout.height,
                                  layout.backgroundFlag, layout.backgroundColour);
}

ReportLayout ViewLayout(int width, int height, int barWidth, int valueWidth) {
    ReportLayout layout;
    layout.state = GS_ACTIVE;
    layout.backgroundFlag = 1;
    layout.backgroundColour = kBackground;
    layout.width = width;
    layout.height = height;
    layout.barWidth = barWidth;
    layout.headerHeight = 45;
    layout.captionWidth = 100;
    layout.valueWidth = valueWidth;
    return layout;
}

// The page-header font of a height: the framework's font.
CFont* FontOfHeight(int height) {
    return CGFont::GetFontHandle(GetFontBySize(height, 0, 0));
}

struct PrintMargins {
    int left, top, right, bottom;
};

// Portrait: half an inch on the left, a quarter elsewhere; landscape: a
// quarter inch but half an inch at the bottom.
PrintMargins MarginsOf(CDC* dc) {
    int width = dc->GetDeviceCaps(HORZRES), height = dc->GetDeviceCaps(VERTRES);
    // A square page counts as landscape. One axis resolution serves all four margins: at 600 dots
    // per inch portrait gives 300, 150, 150, 150 and landscape 150, 150, 150, 300, in the order
    // left, top, right, bottom.
    if (width < height) {
        int x = dc->GetDeviceCaps(LOGPIXELSX);
        return {x / 2, x / 4, x / 4, x / 4};
    }
    int y = dc->GetDeviceCaps(LOGPIXELSY);
    return {y / 4, y / 4, y / 4, y / 2};
}
} // namespace

// ---- header area ------------------------------------------------------------------------

CGRMVLineLabel::CGRMVLineLabel(CGCore* parent, int id, DWORD state, int fontHeight,
                               COLORREF background)
    : CGRowColumn(parent, id, state, 0, 0, 200, 14, 0, 1, background, 1, 1), m_lineHeight(14) {
    // Both labels start empty; AddLine supplies texts and widths right after construction. They
    // must exist before SetTexts or an arrange call, which use them unchecked.
    m_captionLabel = new CGLabel(this, 0, GS_ACTIVE, 0, 0, m_captionWidth, m_lineHeight, 1,
                                 background, GA_LEFT, kBlack, fontHeight, 0, "");
    m_valueLabel = new CGLabel(this, 0, GS_ACTIVE, 0, 0, m_valueWidth, m_lineHeight, 1, background,
                               GA_LEFT, kBlack, fontHeight, 0, "");
}

void CGRMVLineLabel::SetTextsFromResources(UINT captionId, UINT valueId) {
    // The temporary strings live until SetTexts returns, and SetTexts copies them into members, so
    // no pointer to them is left behind.
    SetTexts(LoadText(captionId), LoadText(valueId));
}

void CGRMVLineLabel::SetTexts(const char* caption, const char* value) {
    // A null pointer counts as empty text. The member is rebuilt from the argument on each call,
    // so the leading blank is added once and doesn't pile up when texts are set repeatedly.
    m_caption = caption ? caption : "";
    if (m_leadingBlank) m_caption = " " + m_caption;
    m_value = value ? value : "";
    m_captionLabel->SetText(m_caption);
    m_valueLabel->SetText(m_value);
}

void CGRMVLineLabel::SetTextsAndWidths(const char* caption, int captionWidth, const char* value,
                                       int valueWidth) {
    SetTexts(caption, value);
    SetWidths(captionWidth, valueWidth);
}

void CGRMVLineLabel::SetWidths(int captionWidth, int valueWidth) {
    m_captionWidth = captionWidth;
    m_valueWidth = valueWidth;
    // Only the row itself is resized here; the two labels take their new widths when
    // ArrangeChildren next runs.
    SetSize(GetLineWidth(), GetLineHeight());
}

void CGRMVLineLabel::ArrangeChildren() {
    m_captionLabel->SetPositionAndSize(0, 0, m_captionWidth, m_lineHeight);
    m_valueLabel->SetPositionAndSize(m_captionWidth, 0, m_valueWidth, m_lineHeight);
}

// Works from the unscaled widths, not from the screen positions, so the printed line doesn't
// depend on the window. At scale 4 a caption width of 100 puts the value at 400, and both labels
// are 56 high.
void CGRMVLineLabel::ArrangePrintChildren(int scale) {
    m_captionLabel->SetPrintRect(0, 0, m_captionWidth * scale, m_lineHeight * scale);
    m_valueLabel->SetPrintRect(m_captionWidth * scale, 0, m_valueWidth * scale,
                               m_lineHeight * scale);
}

// The block starts with no size at all and grows with each AddLine.
CGRMVAllLabel::CGRMVAllLabel(CGCore* parent, int id, DWORD state, COLORREF background)
    : CGRowColumn(parent, id, state, 0, 0, 0, 0, 0, 1, background, kStackMode, 1),
      m_labelBackground(background) {}

CGRMVLineLabel* CGRMVAllLabel::AddLine(const char* caption, int captionWidth, const char* value,
                                       int valueWidth, int fontHeight) {
    auto* line = new CGRMVLineLabel(this, 0, GS_ACTIVE, fontHeight, m_labelBackground);
    line->SetTextsAndWidths(caption, captionWidth, value, valueWidth);
    // Has to follow SetTextsAndWidths, because the block size is worked out from the widths of its
    // lines, the new one included.
    SetSize(GetBlockWidth(), GetBlockHeight());
    return line;
}

// Collects the lines in child order, which is also their order from top to bottom. The size and
// arrange methods all go through this list, so a child of another kind neither takes space nor
// gets placed.
std::vector<CGRMVLineLabel*> CGRMVAllLabel::GetLines() const {
    std::vector<CGRMVLineLabel*> lines;
    CGCore* first = GetFirstChild();
    CGCore* c = first;
    while (c) {
        if (c->IsKindOf(GRECORD(CGRMVLineLabel))) lines.push_back(static_cast<CGRMVLineLabel*>(c));
        c = c->GetNext();
        // The walk ends on null as well as on coming back to the first child, so it copes with a
        // sibling list that closes into a ring.
        if (c == first) break;
    }
    return lines;
}

// The widest line decides; a block without lines has width 0.
int CGRMVAllLabel::GetBlockWidth() const {
    int width = 0;
    for (CGRMVLineLabel* line : GetLines())
        width = std::max(width, line->GetLineWidth());
    return width;
}

int CGRMVAllLabel::GetBlockHeight() const {
    int height = 0;
    for (CGRMVLineLabel* line : GetLines())
        height += line->GetLineHeight();
    return height;
}

void CGRMVAllLabel::ArrangeChildren() {
    int y = 0;
    // Lines keep their own widths and are stacked without gaps, so the last y equals
    // GetBlockHeight.
    for (CGRMVLineLabel* line : GetLines()) {
        line->SetPositionAndSize(0, y, line->GetLineWidth(), line->GetLineHeight());
        y += line->GetLineHeight();
    }
}

void CGRMVAllLabel::ArrangePrintChildren(int scale) {
    int y = 0;
    for (CGRMVLineLabel* line : GetLines()) {
        line->SetPrintRect(0, y, line->GetLineWidth() * scale, line->GetLineHeight() * scale);
        y += line->GetLineHeight() * scale;
    }
}

void CGRMVScroll::ArrangeChildren() {
    CGCore* child = FindChildOfKind(GRECORD(CGRMVAllLabel));
    int width = GetWidth(), height = GetHeight();
    if (child) {
        auto* labels = static_cast<CGRMVAllLabel*>(child);
        width = std::max(width, labels->GetBlockWidth());
        height = std::max(height, labels->GetBlockHeight());
        labels->SetPositionAndSize(0, 0, width, height);
    }
    SetContentSize(width, height);
}

void CGRMVScroll::ArrangePrintChildren(int scale) {
    CGCore* child = FindChildOfKind(GRECORD(CGRMVAllLabel));
    int width = GetPrintWidth(), height = GetPrintHeight();
    if (child) {
        auto* labels = static_cast<CGRMVAllLabel*>(child);
        // Block sizes are in screen units and must be scaled before being compared with the print
        // size, which is already in device units.
        width = std::max(width, labels->GetBlockWidth() * scale);
        height = std::max(height, labels->GetBlockHeight() * scale);
        labels->SetPrintRect(0, 0, width, height);
    }
    SetPrintContentSize(width, height);
}

// Null when there is no m_screen, or when no label block was added because the header was built
// without a document.
CGRMVAllLabel* CGRMVHeaderArea::GetLabels() const {
    return m_screen ? static_cast<CGRMVAllLabel*>(m_screen->FindChildOfKind(GRECORD(CGRMVAllLabel)))
                    : nullptr;
}

CGRMVContentColumn::CGRMVContentColumn(CGCore* parent, int id, DWORD state, int width, int height,
                                       int backgroundFlag, COLORREF background)
    : CGRowColumn(parent, id, state, 0, 0, width, height, 0, backgroundFlag, background, kStackMode,
                  1) {}

namespace {
// Places the visible children one below the other, each with its own height, except the last,
// which gets whatever remains. In a column of 600 with a header of 45, the table below it gets
// 555. Hidden children take no space. The children are collected first because the last visible
// one is known only after the whole walk.
template <typename F> void StackChildren(CGRowColumn* column, int height, bool print, F&& place) {
    std::vector<CGPrimitive*> children;
    CGCore* first = column->GetFirstChild();
    CGCore* c = first;
    while (c) {
        if (c->IsKindOf(GRECORD(CGPrimitive)) &&
            (static_cast<CGPrimitive*>(c)->GetState() & GS_VISIBLE))
            children.push_back(static_cast<CGPrimitive*>(c));
        c = c->GetNext();
        if (c == first) break;
    }
    int y = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        CGPrimitive* child = children[i];
        int h = print ? child->GetPrintHeight() : child->GetHeight();
        // Never negative: if the children above already use up the height, the last one gets 0.
        if (i + 1 == children.size()) h = std::max(height - y, 0);
        place(child, y, h);
        y += h;
    }
}
} // namespace

void CGRMVContentColumn::ArrangeChildren() {
    StackChildren(this, GetHeight(), false, [&](CGPrimitive* c, int y, int h) {
        c->SetPositionAndSize(0, y, GetWidth(), h);
    });
}

void CGRMVContentColumn::ArrangePrintChildren(int scale) {
    // Must come first, since StackChildren reads the print heights of the children and this call
    // sets them from the scale.
    ScaleChildrenPrintSize(scale);
    StackChildren(this, GetPrintHeight(), true,
                  [&](CGPrimitive* c, int y, int h) { c->SetPrintRect(0, y, GetPrintWidth(), h); });
}

// ---- CGRMVRoot --------------------------------------------------------------------------

CGRMVRoot::CGRMVRoot(CGCore* parent, int id, DWORD state, int backgroundFlag, COLORREF background,
                     CWnd* window)
    : CGRoot(parent, id, state, backgroundFlag, background, window, TRUE) {
    m_pagePrint = 1;
    // Windows expects the length to be filled in before the structure is handed to the window
    // placement functions.
    m_placement.length = sizeof m_placement;
}

void CGRMVRoot::BuildHeader(const ReportLayout& layout, const CGRMVDocument* document,
                            const ReportCaptionList& captions) {
    if (m_content) BuildHeaderArea(m_content, layout, document, captions);
}

CGRMVHeaderArea* CGRMVRoot::GetHeaderArea() const {
    // The area made by BuildHeaderArea is a CGRKQHeaderArea, registered above as derived from the
    // kind searched for here.
    return m_content
               ? static_cast<CGRMVHeaderArea*>(m_content->FindChildOfKind(GRECORD(CGRMVHeaderArea)))
               : nullptr;
}

void CGRMVRoot::ArrangeChildren() {
    if (m_content) m_content->SetPositionAndSize(0, 0, GetWidth(), GetHeight());
}

namespace {
// The frame that holds the root's view.
CWnd* FrameOf(CWnd* window) {
    if (auto* view = dynamic_cast<CView*>(window))
        if (CFrameWnd* frame = view->GetParentFrame()) return frame;
    return window ? window->GetParent() : nullptr;
}
} // namespace

void CGRMVRoot::MinimizeFrame() {
    CWnd* frame = FrameOf(m_window);
    if (!frame) return;
    m_placement.length = sizeof m_placement;
    frame->GetWindowPlacement(&m_placement);
    // A frame that is already minimised is remembered as such, so RestoreFrame leaves it minimised
    // instead of opening it.
    if (frame->IsIconic()) m_placement.showCmd = SW_SHOWMINIMIZED;
    // The MDI child is minimised inside the main window, left inactive.
    if (auto* child = dynamic_cast<CFrameWnd*>(frame)) {
        child->ActivateFrame(SW_SHOWMINNOACTIVE);
        return;
    }
    // A copy is changed, so that m_placement keeps the state from before and RestoreFrame can go
    // back to it.
    WINDOWPLACEMENT minimised = m_placement;
    minimised.showCmd = SW_SHOWMINIMIZED;
    frame->SetWindowPlacement(&minimised);
}

// Counterpart of MinimizeFrame, which must have stored the placement before. A maximised frame
// comes back maximised, a minimised one stays down without being activated, and other states are
// restored to normal.
void CGRMVRoot::RestoreFrame() {
    CWnd* frame = FrameOf(m_window);
    if (!frame) return;
    const UINT show = m_placement.showCmd;
    const int command = show == SW_SHOWMAXIMIZED   ? SW_MAXIMIZE
                        : show == SW_SHOWMINIMIZED ? SW_SHOWMINNOACTIVE
                                                   : SW_RESTORE;
    if (auto* child = dynamic_cast<CFrameWnd*>(frame))
        child->ActivateFrame(command);
    else
        frame->ShowWindow(command);
    // The show command alone doesn't bring back the stored normal rectangle and positions; this
    // does.
    frame->SetWindowPlacement(&m_placement);
}

// Sets the print rectangles of the whole tree. Counting and printing use the same content size and
// differ only in its origin, so the count holds for the printed pages. Example in portrait: 4800
// by 6600 at 600 dots per inch and scale 4 gives a content of 4350 by 6240 at 300, 210. The print
// scale must be set before, and m_content must exist.
void CGRMVRoot::ArrangeForPrint(CDC* dc, bool forCount) {
    const int scale = GetPrintScale();
    const int width = dc->GetDeviceCaps(HORZRES), height = dc->GetDeviceCaps(VERTRES);
    const PrintMargins m = MarginsOf(dc);
    const int band = kPageHeaderBand * scale;
    SetPrintRect(0, 0, width, height);
    if (forCount)
        m_content->SetPrintRect(0, 0, width - m.left - m.right, height - m.top - m.bottom - band);
    else
        m_content->SetPrintRect(m.left, m.top + band, width - m.left - m.right,
                                height - m.top - m.bottom - band);
    m_content->ArrangePrintTree(scale);
}

int CGRMVRoot::GetPageCount(CDC* dc) {
    // Counting lays the content out at the origin and so overwrites the positions used for
    // printing; clearing the flag makes the next Print arrange the tree again.
    m_printLayoutMade = false;
    if (!m_content || !dc) return 0;
    ArrangeForPrint(dc, true);
    CGSheet* sheet = GetTableSheet();
    return sheet ? sheet->GetPageCount(dc) : 0;
}

BOOL CGRMVRoot::OnPreparePrinting(CPrintInfo* info, CView* view) {
    if (!info || !view) return FALSE;
    PRINTDLG& pd = info->m_pPD->m_pd;
    // With this flag set the dialog would grey out its page range choice, so it is cleared before
    // DoPreparePrinting shows the dialog.
    pd.Flags &= ~DWORD(PD_NOPAGENUMS);
    // The dialog's own page fields stop at 65535; the hook's take any page.
    InstallPrintRangeHook(pd);
    BOOL result = view->DoPreparePrinting(info);
    // The range is taken over only if the user chose pages and confirmed. It comes from the hook,
    // not from the dialog structure, and waits in StoredRange until BeginPrinting reads it.
    if (result && (pd.Flags & PD_PAGENUMS)) {
        ReportPageRange& range = StoredRange();
        range.first = HookedPrintRange().from;
        range.last = HookedPrintRange().to;
    }
    return result;
}

// Settles the scale, the page count and the range of the job, and returns the count, or 0 when
// counting has to wait for the first preview page.
int CGRMVRoot::BeginPrinting(CDC* dc, CPrintInfo* info) {
    // Comes first because GetPageCount arranges the tree with this scale.
    SetPrintScale(ComputePrintScale(dc));
    m_countOnFirstPage = false;
    m_printLayoutMade = false;
    if (info && info->m_bPreview && dc && dc->GetDeviceCaps(HORZRES) <= 0) {
        // A preview's pages get their size only once the first one starts:
        // the pages are counted then, and the job is steered by the page
        // counter until the last one.
        m_countOnFirstPage = true;
        m_firstPage = m_pageCounter = 1;
        m_lastPage = kDialogPageLimit;
        m_pageCount = 0;
        m_largeJob = true;
        PRINTDLG& pd = info->m_pPD->m_pd;
        pd.nFromPage = pd.nMinPage = 1;
        pd.nToPage = pd.nMaxPage = kDialogPageLimit;
        return 0;
    }
    int pages = GetPageCount(dc);
    m_pageCount = pages;
    ReportPageRange& range = StoredRange();
    int first = 1, last = pages;
    const bool preview = info && info->m_bPreview;
    // Only a real print with a range or selection uses the stored range; previews and full prints
    // take all pages and store that. With 10 pages, a range of 3 to 20 becomes 3 to 10, 4 to 0
    // becomes 4 to 4, and 12 to 15 becomes 0 to 0.
    if (info && !preview && (info->m_pPD->m_pd.Flags & (PD_SELECTION | PD_PAGENUMS))) {
        first = range.first;
        if (first < 0 || first > pages) {
            first = last = 0;
        } else {
            last = range.last;
            if (last <= 0) last = first;
            if (last > pages) last = pages;
        }
    } else {
        range.first = first;
        range.last = last;
    }
    m_firstPage = first;
    m_lastPage = last;
    m_pageCounter = first;
    m_largeJob = false;
    if (!info) return pages;
    PRINTDLG& pd = info->m_pPD->m_pd;
    // Page numbers beyond the limit don't go into the dialog fields. The fields then span 1 to the
    // limit, and when printing, m_largeJob makes Print follow m_pageCounter instead of the
    // framework's page number.
    if (first > kDialogPageLimit || last > kDialogPageLimit) {
        pd.nFromPage = pd.nMinPage = 1;
        pd.nToPage = pd.nMaxPage = kDialogPageLimit;
        m_largeJob = !preview;
    } else {
        pd.nFromPage = pd.nMinPage = static_cast<DWORD>(std::max(first, 0));
        pd.nToPage = pd.nMaxPage = static_cast<DWORD>(std::max(last, 0));
    }
    // A range outside the pages prints nothing.
    if (last <= 0) info->m_bContinuePrinting = FALSE;
    return pages;
}

void CGRMVRoot::Print(CDC* dc, CPrintInfo* info) {
    if (!info || !dc || !m_content || info->m_nCurPage == 0) return;
    // The device now has its page size, so the postponed count is made up for. It also clears
    // m_printLayoutMade, so the arrangement below is done anew at the real margins. At least one
    // page is assumed, even if the count is 0.
    if (m_countOnFirstPage) {
        m_countOnFirstPage = false;
        m_pageCount = GetPageCount(dc);
        m_lastPage = std::max(m_pageCount, 1);
    }
    // Puts the true page number in place of the framework's before the tree is printed, since
    // PrintPage shows m_nCurPage.
    if (m_largeJob) info->m_nCurPage = static_cast<UINT>(m_pageCounter);
    // Every page of a job has the same size: the layout is made once.
    if (!m_printLayoutMade) ArrangeForPrint(dc, false);
    m_printLayoutMade = true;
    PrintTree(dc, info);
    if (m_largeJob) {
        ++m_pageCounter;
        // The framework's loop adds one to m_nCurPage and ends once past the last dialog page.
        // Setting 1 keeps it running, setting the limit ends it. With a last page of 70000, the
        // counter reads 70001 after that page and the job stops.
        info->m_nCurPage = m_pageCounter > m_lastPage ? kDialogPageLimit : 1;
    }
}

// Draws title and page number into the band that ArrangeForPrint left free directly above the
// content. Both use the same rectangle, one aligned left and one right, so a very long title can
// run into the number.
void CGRMVRoot::PrintPage(CDC* dc, CPrintInfo* info) {
    if (!m_content || !info) return;
    const int scale = GetPrintScale();
    const CRect& content = m_content->GetPrintRect();
    const int band = kPageHeaderBand * scale;
    CFont* font = FontOfHeight(FontHeight() * scale);
    CString pageText;
    // The total is that of the whole document, not of the chosen range: printing pages 3 to 5 of
    // 12 starts with 3/12.
    pageText.Format("%d/%d", static_cast<int>(info->m_nCurPage), m_pageCount);
    DrawTextInRect(dc, content.left, content.top - band, content.right, content.top, GA_LEFT,
                   kBlack, font, m_printTitle);
    DrawTextInRect(dc, content.left, content.top - band, content.right, content.top, GA_RIGHT,
                   kBlack, font, pageText);
}

// ---- manual roots -----------------------------------------------------------------------

CGRMVManualRoot::CGRMVManualRoot(CGCore* parent, int id, DWORD state, CWnd* window)
    : CGRMVRoot(parent, id, state, 1, kBackground, window) {}

// One range shared by all manual roots and kept while the program runs, so it outlives a single
// view. Reports keep their own in ReportRange.
ReportPageRange& CGRMVManualRoot::ManualRange() {
    static ReportPageRange range;
    return range;
}

// Null until a table has been built, which includes a document without channels; callers have to
// check.
CGSheet* CGRMVManualRoot::GetTableSheet() {
    return m_content
               ? static_cast<CGSheet*>(m_content->FindChildOfKind(GRECORD(CGRMVManualDataArea)))
               : nullptr;
}

CGRKQManualRoot::CGRKQManualRoot(CGCore* parent, int id, DWORD state, CWnd* window)
    : CGRMVManualRoot(parent, id, state, window) {}

void CGRKQManualRoot::BuildHeader(const ReportLayout& layout, const CGRMVDocument* document,
                                  const ReportCaptionList& captions) {
    CGRMVRoot::BuildHeader(layout, document, captions);
}

void CGRKQManualRoot::BuildContentEx(const ReportLayout& layout, CGRMCManualDocument* document,
                                     const ReportCaptionList& captions) {
    m_document = document;
    // The column must be set before BuildHeader is called, which does nothing while m_content is
    // null.
    m_content = BuildContentColumn(this, layout);
    BuildHeader(layout, document, captions);
    // Without channels the view consists of the header only; GetPageCount then gives 0 and
    // SetLabelMode has no effect.
    if (!document || document->GetChannelCount() < 1) return;
    // The table gets the height below the header, 555 of 600, and 0 rather than a negative height
    // when the window is lower than the header.
    auto* area = new CGRKQManualDataArea(m_content, 0, GS_ACTIVE, 0, 0, layout.width,
                                         std::max(layout.height - layout.headerHeight, 0), 1, 14, 0,
                                         RowHeight());
    area->Fill(document);
    area->SetBackgroundColour(kBackground);
    SetScrollTarget(area);
}

void CGRKQManualRoot::SetLabelMode(int flag) {
    CGSheet* table = GetTableSheet();
    if (!table || !m_document) return;
    // The table's flag has the opposite sense of the argument: a nonzero mode passes 0, and mode 0
    // passes 1.
    static_cast<CGRMVManualDataArea*>(table)->SetLabelFlag(flag ? 0 : 1);
    RelabelReportColumns(table, *m_document, flag);
    Refresh();
}

// ---- report roots -----------------------------------------------------------------------

CGRMVReportRoot::CGRMVReportRoot(CGCore* parent, int id, DWORD state, CWnd* window)
    : CGRMVRoot(parent, id, state, 1, kBackground, window) {}

ReportPageRange& CGRMVReportRoot::ReportRange() {
    static ReportPageRange range;
    return range;
}

CGPageController* CGRMVReportRoot::GetPages() const {
    return m_content ? static_cast<CGPageController*>(
                           m_content->FindChildOfKind(GRECORD(CGPageController)))
                     : nullptr;
}

// Counting depends on the page that GetPage(-1) returns. A page of another kind, or none, gives
// null and so a page count of 0.
CGSheet* CGRMVReportRoot::GetTableSheet() {
    CGPageController* pages = GetPages();
    CGTabPage* page = pages ? pages->GetPage(-1) : nullptr;
    if (!page || !page->IsKindOf(GRECORD(CGReportTabDataArea))) return nullptr;
    return static_cast<CGReportTabDataArea*>(page)->GetSheet();
}

void CGRMVReportRoot::SetLabelMode(int flag) {
    SetPeriodPageLabels(flag);
    SetAllDataPageLabels(flag);
    // The new headers show at once.
    Refresh();
}

CGRKQReportRoot::CGRKQReportRoot(CGCore* parent, int id, DWORD state, CWnd* window)
    : CGRMVReportRoot(parent, id, state, window) {}

void CGRKQReportRoot::BuildHeader(const ReportLayout& layout, const CGRMVDocument* document,
                                  const ReportCaptionList& captions) {
    CGRMVRoot::BuildHeader(layout, document, captions);
}

void CGRKQReportRoot::BuildContentEx(const ReportLayout& layout, CGRMCReportDocument* document,
                                     const ReportCaptionList& captions) {
    m_document = document;
    m_content = BuildContentColumn(this, layout);
    BuildHeader(layout, document, captions);
    // Reports need at least one block as well as a channel; otherwise only the header is built and
    // GetPages returns null.
    if (!document || document->GetChannelCount() < 1 || document->GetBlockCount() < 1) return;
    auto* pages = new CGPageController(m_content, 0, GS_ACTIVE, 0, 0, layout.width,
                                       std::max(layout.height - layout.headerHeight, 0),
                                       kTabWidthLimit, 1, kBackground, 0);
    pages->CreateTabScrollButtons(1);
    // The order here is the order in which the pages are created. A kind gets a page only if its
    // bit is in the document's mask: with the daily and monthly bits set, the result is a daily, a
    // monthly and the page for all data.
    static const struct {
        int bit;
        UINT caption;
    } kKinds[] = {{kReportKindHourly, IDS_REPORT_TAB_HOURLY},
                  {kReportKindDaily, IDS_REPORT_TAB_DAILY},
                  {kReportKindWeekly, IDS_REPORT_TAB_WEEKLY},
                  {kReportKindMonthly, IDS_REPORT_TAB_MONTHLY},
                  {kReportKindFree, IDS_REPORT_TAB_FREE}};
    // The two page classes share this base, so their tab colours can be set in one loop once the
    // pages are built.
    std::vector<CGKQReportPageLook*> looks;
    for (const auto& kind : kKinds) {
        if (!(document->GetKindMask() & kind.bit)) continue;
        auto* page = new CGKQReportMultiDataPage(pages, 0, GS_ACTIVE, 0, FontHeight(), "");
        page->BuildForKind(document, kind.bit, kind.caption, IDS_REPORT_DATE_TIME,
                           IDS_REPORT_DATA_KIND);
        looks.push_back(page);
    }
    // Created whatever the mask says, so the controller has at least one page even if no kind
    // matched.
    auto* all = new CGKQReportAllDataPage(pages, 0, GS_ACTIVE, 0, FontHeight(), "");
    all->Build(document, IDS_REPORT_TAB_ALL, IDS_REPORT_DATE_TIME, IDS_REPORT_REPORT_KIND,
               IDS_REPORT_DATA_KIND);
    looks.push_back(all);
    for (CGKQReportPageLook* look : looks)
        look->SetTabColours(kTabBackground, kBackground, kTabOtherFace, kTabOutline);
    pages->SetIntValue(0);
}

// Together with SetAllDataPageLabels this covers both page classes; each picks its own by kind,
// and SetLabelMode calls the two before a single refresh.
void CGRKQReportRoot::SetPeriodPageLabels(int flag) {
    CGPageController* pages = GetPages();
    if (!pages || !m_document) return;
    for (CGTabPage* page : pages->GetPages())
        if (page->IsKindOf(GRECORD(CGKQReportMultiDataPage)))
            RelabelReportColumns(static_cast<CGReportTabDataArea*>(page)->GetSheet(), *m_document,
                                 flag);
}

void CGRKQReportRoot::SetAllDataPageLabels(int flag) {
    CGPageController* pages = GetPages();
    if (!pages || !m_document) return;
    for (CGTabPage* page : pages->GetPages())
        if (page->IsKindOf(GRECORD(CGKQReportAllDataPage)))
            RelabelReportColumns(static_cast<CGReportTabDataArea*>(page)->GetSheet(), *m_document,
                                 flag);
}

// ---- builders ---------------------------------------------------------------------------

namespace {
// Common path of both builders: the content must be complete before OnSize, which passes the size
// to the finished tree. If memory runs out, the partly built root is deleted and the caller gets
// null, so the result has to be checked. Other exceptions pass through.
template <typename Root, typename Document>
Root* BuildView(Document* document, int id, DWORD state, CView* view, const ReportLayout& layout,
                const ReportCaptionList& captions) {
    Root* root = nullptr;
    try {
        root = new Root(document, id, state, view);
        root->BuildContentEx(layout, document, captions);
        root->OnSize(SIZE_RESTORED, layout.width, layout.height);
        root->OnNotify(4, document);
    } catch (const std::bad_alloc&) {
        delete root;
        return nullptr;
    }
    return root;
}
} // namespace

// The unnamed BOOL has no effect. Value texts get a width of 100 here, so a label line is 200
// wide.
CGRKQManualRoot* BuildManualView(CGRMCManualDocument* document, int id, DWORD state, CView* view,
                                 BOOL, int width, int height, const ReportCaptionList& captions) {
    return BuildView<CGRKQManualRoot>(document, id, state, view, ViewLayout(width, height, 14, 100),
                                      captions);
}

// Same path as the manual view, with wider bars, 16 against 14, and a value width of 200 instead
// of 100.
CGRKQReportRoot* BuildReportView(CGRMCReportDocument* document, int id, DWORD state, CView* view,
                                 BOOL, int width, int height, const ReportCaptionList& captions) {
    return BuildView<CGRKQReportRoot>(document, id, state, view, ViewLayout(width, height, 16, 200),
                                      captions);
}
