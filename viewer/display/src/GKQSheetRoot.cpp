/*
 * Builds and runs the data table window: a tab strip with one page per group, and a single set of
 * pane tables that moves to the current group's page. A tab click loads the new group's channels
 * and notifies all roots; this root then moves the tables and ends with an attach pass that
 * refreshes tabs, title and layout. Printing first fixes the scale, then counts pages, then lays
 * out and draws each page, and counting and drawing must use the same margins and header height.
 * Date and time formats live in one bit word in the document, which the menu commands change and
 * the menu checks read.
 */
#include "GKQSheetRoot.h"

#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQSheet.h"
#include "PrintRangeHook.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSmartTabPage.h"
#include "gadget/GTimeFormat.h"

#include "platform/CmdUI.h"
#include "platform/Flavour.h"
#include "platform/Cursor.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"
#include "platform/View.h"

#include <climits>
#include <new>

namespace {
constexpr COLORREF kSheetBackground = 0x02F4FAFC;
constexpr int kGroups = CGKQGroupDataManager::kGroups;
constexpr int kCodeAttach = 4;
constexpr int kCodeCursorA = 8;
constexpr int kCodeCursorB = 9;
constexpr int kCodeGroup = 10;
constexpr int kCodeAlarmDisplay = 11;
constexpr int kCodeSelectedChannel = 14;
constexpr int kCodeSelectedPane = 22;
constexpr COLORREF kBlack = 0x02000000;

CGKQDocument* DocumentOf(void* data) {
    // The callback data points at a document pointer, not at the document, matching the &document
    // that BuildSheetWindow registers.
    return data ? *static_cast<CGKQDocument**>(data) : nullptr;
}

CGKQGroupData* GroupAt(CGKQDocument* document, int g) {
    // Covers a missing document, a missing manager and an index out of range, so callers can pass
    // m_currentGroup unchecked and test for null.
    if (!document || g < 0 || g >= kGroups || !document->GetGroupManager()) return nullptr;
    return document->GetGroupManager()->Group(g);
}

bool HasChannels(CGKQDocument* document, int g) {
    CGKQGroupData* group = GroupAt(document, g);
    return group && group->CountShownChannels() != 0;
}

CString LoadText(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
    return text;
}

// The printable area: the page less the margins, landscape pages with the
// wider margin at the bottom, portrait ones at the left.
struct PageArea {
    int width, height;
    // Four distances from the page edges stored in a CRect, not a rectangle on the page.
    CRect margins; // left, top, right, bottom
};

PageArea PageAreaOf(CDC* dc) {
    const int w = dc->GetDeviceCaps(HORZRES), h = dc->GetDeviceCaps(VERTRES);
    PageArea area{};
    if (w < h) {
        // At 600 dots per inch the left margin is 300 and the others are 150, so the width loses 3
        // * 300 / 2 = 450 and the height 300. These sums must agree with the margins, because
        // GetPageCount uses the sizes and Print uses the margins.
        const int l = dc->GetDeviceCaps(LOGPIXELSX);
        area.width = w - 3 * (l / 2) / 2;
        area.height = h - l / 2;
        area.margins = CRect(l / 2, l / 4, l / 4, l / 4);
    } else {
        const int l = dc->GetDeviceCaps(LOGPIXELSY);
        area.width = w - l / 2;
        area.height = h - 3 * (l / 2) / 2;
        area.margins = CRect(l / 4, l / 4, l / 4, l / 2);
    }
    return area;
}
} // namespace

// The date part sits in bits 0x70 and the time part in 0x0F. Each choice sets the bits it needs
// and clears those it must not have, leaving the other part alone: 0x7F with the Days command
// becomes 0x1F, still with full time.
DWORD ApplySheetFormatCommand(DWORD word, UINT id) {
    switch (id) {
    case 32792: // YYYY/MM/DD
        return word | 0x70;
    case 32793: // MM/DD
        return (word & ~DWORD(0x40)) | 0x30;
    case 32794: // Days
        return (word & ~DWORD(0x60)) | 0x10;
    case 32795: // no date
        return word & ~DWORD(0x70);
    case 32796: // HH:MM:SS.SSS
        return word | 0x0F;
    case 32797: // HH:MM:SS
        return (word & ~DWORD(0x01)) | 0x0E;
    case 32798: // HH:MM
        return (word & ~DWORD(0x03)) | 0x0C;
    case 32799: // data number
        // This one is a switch, so the same command turns it on and off: 0x7F becomes 0xFF, and
        // the next use gives 0x7F again.
        return word ^ 0x80;
    default:
        return word;
    }
}

CGKQVWSheetRoot::CGKQVWSheetRoot(CGKQDocument* document, CWnd* view, int headerFontHeight)
    : CGKQRoot(document, 0, GS_ACTIVE, 1, kSheetBackground, view, FALSE),
      m_headerFontHeight(headerFontHeight) {
    // Reserves the header line, which GetPageCount takes off the height and Print adds to the top.
    m_pagePrint = 1;
}

CGKQDocument* CGKQVWSheetRoot::Document() const {
    return dynamic_cast<CGKQDocument*>(GetParent());
}

CGPageController* CGKQVWSheetRoot::GetTabStrip() const {
    // Relies on the strip being the root's first child, so anything linked ahead of it would break
    // the lookup.
    return dynamic_cast<CGPageController*>(GetFirstChild());
}

void CGKQVWSheetRoot::ArrangeChildren() {
    // Leaves a border of 5 on each side: a window of 800 by 600 gives a strip of 790 by 590.
    if (auto* strip = dynamic_cast<CGPrimitive*>(GetFirstChild()))
        strip->SetPositionAndSize(5, 5, GetWidth() - 10, GetHeight() - 10);
}

void CGKQVWSheetRoot::OnSize(UINT type, int width, int height) {
    CGKQRoot::OnSize(type, width, height);
    // ArrangeChildren works from GetWidth and GetHeight, so the new size has to be stored before
    // the tree is arranged.
    SetSize(width, height);
    ArrangeTree();
}

void CGKQVWSheetRoot::OnNotify(int code, void* data) {
    auto* document = static_cast<CGKQDocument*>(data);
    switch (code) {
    case kCodeAttach:
        AttachDocument(document);
        break;
    case kCodeGroup:
        OnGroupChanged(document);
        break;
    case kCodeCursorA:
    case kCodeCursorB:
    case kCodeAlarmDisplay:
    case kCodeSelectedChannel:
        // The tables redraw their rows through the one window context.
        AcquireDC();
        CGKQRoot::OnNotify(code, data);
        // Balances AcquireDC; an early exit added to this case would have to release the context
        // too.
        ReleaseDC();
        break;
    default:
        CGKQRoot::OnNotify(code, data);
        break;
    }
}

void CGKQVWSheetRoot::AttachDocument(CGKQDocument* document) {
    if (!document) return;
    CString title;
    document->GetSheetTitle(title);
    SetText(title);
    if (CGPageController* strip = GetTabStrip()) {
        for (int g = kGroups - 1; g >= 0; --g) {
            CGKQGroupData* group = GroupAt(document, g);
            CGTabPage* page = strip->GetPage(g);
            if (!group || !page) continue;
            // A group without shown channels keeps its page but loses its tab, so page numbers go
            // on matching group numbers.
            page->SetState(group->CountShownChannels() ? DWORD(GS_ACTIVE) : 0u);
            page->SetText(group->GetName());
            CString help;
            help.Format("%s\n%s", group->GetName(), group->GetName());
            page->SetHelpText(help);
        }
    }
    // Goes straight to the base class handler, since this class's OnNotify would lead back here
    // without end.
    CGKQRoot::OnNotify(kCodeAttach, document);
    // The tables shown and hidden by the attach are laid out again.
    ArrangeTree();
    if (!GetHeldWindowDC()) Redraw();
}

void CGKQVWSheetRoot::OnGroupChanged(CGKQDocument* document) {
    CGPageController* strip = GetTabStrip();
    if (!document || !strip) return;
    strip->SetIntValue(document->m_currentGroup);
    for (int g = kGroups - 1; g >= 0; --g)
        if (CGTabPage* page = strip->GetPage(g))
            page->SetState(HasChannels(document, g) ? DWORD(GS_ACTIVE) : 0u);

    if (!HasChannels(document, document->m_currentGroup)) {
        // The first tab with channels, in ring order from the selected one;
        // group 0 when there is none.
        const int start =
            document->m_currentGroup >= 0 && document->m_currentGroup < kGroups
                ? document->m_currentGroup
                : 0;
        int chosen = 0;
        for (int step = 0; step < kGroups; ++step) {
            // From a start of 4 this tries 4, 5 and on to the last group, then wraps round to 0
            // and ends at 3.
            const int g = (start + step) % kGroups;
            auto* page = dynamic_cast<CGSmartTabPage*>(strip->GetPage(g));
            // Tests the state that the loop above has just set from the channel counts, so that
            // loop has to run first.
            if (page && page->GetState() == GS_ACTIVE) {
                chosen = g;
                break;
            }
        }
        document->m_currentGroup = chosen;
        strip->SetIntValue(chosen);
        // When the load fails the tables stay on their present tab and no attach pass follows.
        if (!document->LoadShownChannels(0)) return;
    }

    // The one FIFO controller moves to the current tab with its tables.
    CGTabPage* current = strip->GetPage(document->m_currentGroup);
    // The tables are searched for by id because the page that holds them changes with the group.
    if (auto* tables = dynamic_cast<CGPrimitive*>(FindDescendantById(kTablesId)); tables && current) {
        if (tables->GetParent() != current) {
            // They leave the old page before joining the new one, and the test above skips the
            // move when they are already in place.
            tables->Unlink();
            tables->LinkLast(current);
        }
        tables->SetState(GS_ACTIVE);
    }
    if (CGKQGroupData* group = GroupAt(document, document->m_currentGroup)) {
        for (int i = 0; i < CGKQGroupData::kPanes; ++i)
            if (group->Pane(i)[pane::kCount] != 0) {
                document->m_currentPane = i;
                break;
            }
    }
    // Runs the attach pass last, once group, pane and table position are settled, so that it lays
    // out the final arrangement.
    OnNotify(kCodeAttach, document);
}

LRESULT CGKQVWSheetRoot::Copy() {
    CGKQDocument* document = Document();
    return document ? document->CopySheetToClipboard() : 0;
}

void CGKQVWSheetRoot::OnUpdateEditCopy(CCmdUI* cmdUI) {
    if (CGKQDocument* document = Document())
        document->CanCopySheet(cmdUI);
    else if (cmdUI)
        cmdUI->Enable(FALSE);
}

void CGKQVWSheetRoot::ApplyFormat(UINT id) {
    CGKQDocument* document = Document();
    if (!document) return;
    document->m_displayFormat = ApplySheetFormatCommand(document->m_displayFormat, id);
    // Sent to this root's own OnNotify, unlike a group change, which goes out through
    // NotifyAllRoots.
    OnNotify(KQN_DISPLAY_FORMAT, document);
}

void CGKQVWSheetRoot::UpdateFormat(CCmdUI* cmdUI, UINT id) {
    if (!cmdUI) return;
    CGKQDocument* document = Document();
    if (!document) {
        cmdUI->Enable(FALSE);
        return;
    }
    const DWORD word = document->m_displayFormat;
    const DWORD mode = word & GDF_TIME_MODE;
    const DWORD date = word & GDF_DATE, time = word & GDF_TIME;
    bool enabled = true, checked = false;
    switch (id) {
    case 32792:
        // The whole date field is compared instead of testing bits: 0x70 also contains the bits of
        // 0x30 and 0x10, so a bit test would check several entries together.
        enabled = mode == GDF_ABSOLUTE, checked = date == 0x70;
        break;
    case 32793:
        enabled = mode == GDF_ABSOLUTE, checked = date == 0x30;
        break;
    case 32794:
        // Days is offered in relative mode only, the two calendar formats in absolute mode only;
        // the remaining entries are open in both.
        enabled = mode == GDF_RELATIVE, checked = date == 0x10;
        break;
    case 32795:
        checked = date == 0;
        break;
    case 32796:
        checked = time == 0x0F;
        break;
    case 32797:
        checked = time == 0x0E;
        break;
    case 32798:
        checked = time == 0x0C;
        break;
    case 32799:
        checked = (word & GDF_DATA_NUMBER) != 0;
        break;
    default:
        enabled = false;
        break;
    }
    cmdUI->Enable(enabled);
    // A disabled entry is shown unchecked even if its bits match, as with a date field of 0x10 in
    // absolute mode.
    cmdUI->SetCheck(enabled && checked ? 1 : 0);
}

// ---- printing -------------------------------------------------------------------------

BOOL CGKQVWSheetRoot::PreparePrinting(CPrintInfo* info) {
    if (!info || !info->m_pPD) return FALSE;
    if (CGKQDocument* document = Document()) m_printOption = document->m_sheetPrint.range;
    // The hook has to be in place before DoPreparePrinting runs, because BeginPrinting later reads
    // the typed range from HookedPrintRange.
    InstallPrintRangeHook(info->m_pPD->m_pd);
    return kq::DoPreparePrinting(dynamic_cast<CView*>(m_window), info);
}

int CGKQVWSheetRoot::GetPageCount(CDC* dc) {
    CGPageController* strip = GetTabStrip();
    if (!strip || !dc) return 0;
    PageArea area = PageAreaOf(dc);
    const int scale = GetPrintScale();
    // Less height means fewer rows to a page, so leaving the header out here would make the count
    // disagree with what Print lays out.
    if (m_pagePrint) area.height -= HeaderBand(scale);
    strip->SetPrintSize(area.width, area.height);
    // The print size goes in before this call and the tables are counted after it, as the count
    // depends on the printed layout.
    strip->ArrangePrintTree(scale);
    CGTabPage* page = strip->GetPage(-1);
    // Expects the tables to be the page's first child; if they are not found the count is 0.
    auto* tables = page ? dynamic_cast<CGGroup*>(page->GetFirstChild()) : nullptr;
    return tables ? tables->GetPageCount(dc) : 0;
}

int CGKQVWSheetRoot::BeginPrinting(CDC* dc, CPrintInfo* info) {
    // GetPageCount and later Print both read this scale back, so it must be set before the count.
    SetPrintScale(ComputePrintScale(dc));
    const int pages = GetPageCount(dc);
    m_pageCount = pages;
    if (!info || !info->m_pPD) return pages;
    PRINTDLG& pd = info->m_pPD->m_pd;
    int from = 1, to = pages;
    // A preview ignores the range in the dialog and covers pages 1 to the full count.
    if (!info->m_bPreview && (pd.Flags & (PD_SELECTION | PD_PAGENUMS)) != 0) {
        from = HookedPrintRange().from;
        to = HookedPrintRange().to;
        if (from < 0 || from > pages) {
            // A start beyond the last page empties the range to 0 to 0, and Print draws nothing
            // for page 0.
            from = to = 0;
        } else {
            // With 10 pages, 4 to 0 becomes 4 to 4, and 4 to 20 becomes 4 to 10.
            if (to <= 0) to = from;
            if (to > pages) to = pages;
            // A range typed backwards prints its first page only.
            if (to < from) to = from;
        }
    }
    // These two hold the true range, which Print steps through itself in a long run.
    m_pageCounter = from;
    m_lastPage = to;
    UINT low = static_cast<UINT>(from), high = static_cast<UINT>(to);
    if (from > kDialogPageLimit || to > kDialogPageLimit) {
        m_longRun = info->m_bPreview ? 0 : 1;
        low = 1;
        high = kDialogPageLimit;
    } else {
        m_longRun = 0;
    }
    pd.nFromPage = low;
    pd.nToPage = high;
    info->SetMinPage(low);
    info->SetMaxPage(high);
    return pages;
}

void CGKQVWSheetRoot::Print(CDC* dc, CPrintInfo* info) {
    if (!dc || !info || info->m_nCurPage == 0) return;
    CGPageController* strip = GetTabStrip();
    if (!strip) return;
    // Puts the real page number in place of the framework's, so that the header and whatever else
    // is drawn from info use the right page.
    if (m_longRun) info->m_nCurPage = static_cast<UINT>(m_pageCounter);
    const int w = dc->GetDeviceCaps(HORZRES), h = dc->GetDeviceCaps(VERTRES);
    const int scale = GetPrintScale();
    SetPrintRect(0, 0, w, h);
    const CRect m = PageAreaOf(dc).margins;
    int top = m.top;
    // Moves the strip down by the header height; PrintPage then draws its line in the gap just
    // above the strip.
    if (m_pagePrint) top += HeaderBand(scale);
    strip->SetPrintRect(m.left, top, w - m.left - m.right, h - top - m.bottom);
    // Both print rectangles must be set before the tree is arranged, and the tree arranged before
    // it is printed.
    ArrangePrintTree(scale);
    PrintTree(dc, info);
    if (m_longRun) {
        ++m_pageCounter;
        // Steers the framework's page loop. In a run of three pages the first two calls put back
        // the minimum so that the loop goes on, and the third puts in the maximum so that it ends.
        info->m_nCurPage = m_pageCounter > m_lastPage ? info->GetMaxPage() : info->GetMinPage();
    }
}

void CGKQVWSheetRoot::PrintPage(CDC* dc, CPrintInfo* info) {
    CGKQDocument* document = Document();
    CGPageController* strip = GetTabStrip();
    if (!dc || !info || !document || !strip) return;
    const int scale = GetPrintScale();
    const CRect& r = strip->GetPrintRect();
    // Hangs the band on top of the strip's print rectangle, so Print must have set that first: a
    // strip top of 450 and a band height of 120 give 330 to 450.
    const CRect band(r.left, r.top - HeaderBand(scale), r.right, r.top);
    CFont* font = CGFont::GetFontHandle(GetFontBySize(m_headerFontHeight * scale, 0, 0));
    CString left, right;
    left.Format("%s [ %s%s ]", LoadText(IDS_SHEET_DATA_LIST, "Data List").GetString(),
                document->m_name.c_str(), document->m_extension.c_str());
    // The total is that of the whole sheet, not of the chosen range: printing pages 4 to 6 of 10
    // starts with 4/10.
    right.Format("%d/%d", static_cast<int>(info->m_nCurPage), m_pageCount);
    DrawTextInRect(dc, band.left, band.top, band.right, band.bottom, GA_LEFT, kBlack, font, left);
    DrawTextInRect(dc, band.left, band.top, band.right, band.bottom, GA_RIGHT, kBlack, font,
                   right);
}

// ---- callbacks ------------------------------------------------------------------------

void OnGroupTabChanged(CGPrimitive* strip, int, void* data) {
    CGKQDocument* document = DocumentOf(data);
    int value = 0;
    // GetIntValue returns its status and fills in value; a nonzero status or a number outside the
    // groups leaves the document untouched.
    if (!document || !strip || strip->GetIntValue(value) != 0 || value < 0 || value >= kGroups)
        return;
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int old = document->m_currentGroup;
    // LoadShownChannels is not passed a group, so the new one is stored in the document before the
    // load and taken back if the load fails.
    document->m_currentGroup = value;
    if (document->LoadShownChannels(0)) {
        // The group goes out before the cursor, so that the tables are already on the new group
        // when they handle cursor B.
        document->NotifyAllRoots(kCodeGroup, document);
        document->NotifyAllRoots(kCodeCursorB, document);
        // Clicking the tab already selected still reloads and notifies, but does not mark the
        // document as changed.
        if (value != old) document->SetModifiedFlag(TRUE);
    } else {
        // The new group's samples could not be read: the document and the
        // windows stay on the group they showed, whose channels are loaded.
        document->m_currentGroup = old;
        if (value != old) {
            document->LoadShownChannels(0);
            strip->SetIntValue(old);
            strip->Redraw();
        }
    }
    // Reached on both the success and the failure path, so the wait cursor does not remain.
    SetCursor(previous);
}

// ---- BuildSheetWindow -----------------------------------------------------------------

namespace {
constexpr COLORREF kTabHighlight = 0x0239C6FF;
constexpr COLORREF kTabUnselected = 0x02E1E6E8;
constexpr COLORREF kLineGrey = 0x02999999;

// The FIFO controller on the current group's tab, with one table per pane.
void BuildSheetTables(CGTabPage* page, CGKQDocument* document) {
    auto* fifo = new CGSFifoController(page, CGKQVWSheetRoot::kTablesId, GS_ACTIVE, 0, 0, 0, 0, 1,
                                       kSheetBackground, 0);
    for (int i = 0; i < CGKQGroupData::kPanes; ++i)
        if (!BuildSheetTable(fifo, document, i)) throw std::bad_alloc();
}

// Each table shows cursor B's row in the middle of its rows; a cursor
// outside the pane's data leaves the table where it is.
void CentreCursorRows(CGKQVWSheetRoot* root, CGKQDocument* document) {
    auto* fifo = dynamic_cast<CGPrimitive*>(root->FindDescendantById(CGKQVWSheetRoot::kTablesId));
    for (int n = 0; fifo && n < fifo->GetChildCount(); ++n) {
        auto* table = dynamic_cast<CGKQVWSheet*>(fifo->GetChild(n));
        LONG* w = table ? table->PaneRecord(document) : nullptr;
        if (!w) continue;
        // Widened before multiplying, since the product can pass the 32-bit limit: 3,000,000 times
        // 1,000 is 3,000,000,000, above 2,147,483,647.
        const LONGLONG interval = static_cast<LONGLONG>(w[pane::kInterval]) * w[pane::kFactor];
        const LONGLONG row = document->CursorBToIndex(w[pane::kStartSeconds], w[pane::kStartMs],
                                                      interval, w[pane::kDataCount]);
        // ScrollToRow takes an int, so a row above INT_MAX is skipped instead of being cut down to
        // a wrong row.
        if (row >= 0 && row <= INT_MAX) table->ScrollToRow(static_cast<int>(row));
    }
}
} // namespace

CGKQRoot* BuildSheetWindow(CGKQDocument* document, int, DWORD, CWnd* view, int) {
    if (!document || !view) return nullptr;
    // Declared outside the try block so that the handler can delete a half-built tree; it is still
    // null if creating the root itself failed, and deleting null does nothing.
    CGKQVWSheetRoot* root = nullptr;
    try {
        root = new CGKQVWSheetRoot(document, view, SheetFontHeight());
        auto* strip =
            new CGPageController(root, 0, GS_ACTIVE, 0, 0, 0, 0, 64, 1, kSheetBackground, 0);
        strip->CreateTabScrollButtons(1);
        for (int g = 0; g < kGroups; ++g) {
            CGKQGroupData* group = GroupAt(document, g);
            const char* name = group ? group->GetName() : "";
            // Empty groups get a page too, hidden, and pages are made in ascending order, so that
            // GetPage(g) is the page of group g.
            auto* page = new CGSmartTabPage(strip, 0, HasChannels(document, g) ? DWORD(GS_ACTIVE) : 0u,
                                            24, SheetFontHeight(), name);
            CString help;
            help.Format("%s\n%s", name, name);
            page->SetHelpText(help);
            page->SetTabColours(kTabHighlight, kSheetBackground, kTabUnselected, kLineGrey);
        }
        strip->SetIntValue(document->m_currentGroup);
        CGTabPage* page = strip->GetPage(document->m_currentGroup);
        // A current group outside the pages falls back to the first page, so the tables have a
        // parent.
        if (!page) page = strip->GetPage(0);
        BuildSheetTables(page, document);
        // Registered after the first SetIntValue, so setting the opening tab cannot run
        // OnGroupTabChanged during the build.
        strip->AddCallback(GEV_CHANGED, OnGroupTabChanged, sizeof document, &document);

        CRect client;
        view->GetClientRect(&client);
        root->SetSize(client.Width(), client.Height());
        // The layout comes before centring, since the middle row depends on how many rows each
        // table has room for.
        root->ArrangeTree();
        CentreCursorRows(root, document);
        root->OnNotify(kCodeAttach, document);
    } catch (const std::bad_alloc&) {
        delete root;
        return nullptr;
    }
    return root;
}
