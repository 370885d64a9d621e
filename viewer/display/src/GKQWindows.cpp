// The Alarm/Mark List window's root with its builder.
#include "GKQWindows.h"

#include "GKQDocument.h"
#include "GKQList.h"
#include "ViewerResource.h"

#include "gadget/GFifoController.h"
#include "gadget/GGroup.h"
#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSmartTabPage.h"

#include "platform/Flavour.h"
#include "platform/Print.h"

#include "platform/View.h"

#include <iterator>
#include <new>

// ---- Alarm/Mark List window -----------------------------------------------------------

namespace {
// Colours are COLORREF values, so the low three bytes run blue, green, red: kTabHighlight 0x39C6FF
// is red 255, green 198, blue 57. Keep the leading 02 byte when adding one, so that it matches its
// neighbours.
constexpr COLORREF kListBackground = 0x02F4FAFC;
constexpr COLORREF kTabHighlight = 0x0239C6FF;
constexpr COLORREF kTabUnselected = 0x02E1E6E8;
constexpr COLORREF kLineGrey = 0x02999999;
constexpr COLORREF kHeaderGrey = 0x02E1E6E8;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr UINT kAbsoluteTimeText = 151;
constexpr UINT kChannelText = 212;
constexpr UINT kTagNoText = 213;
constexpr UINT kTagCommentText = 214;
constexpr UINT kMarkText = 252;
constexpr int kTimeWidthE = 210;
constexpr int kTimeWidthJ = 180;

// Screen height for the tab captions and header buttons, and the base size that PrintPage
// multiplies by the print scale. The row text takes the same 12 or 14 from ListFontHeight in
// GList.cpp, so change both together or headers and rows drift apart.
int ListFont() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

int TimeWidth() {
    return kq::IsJapaneseBuild() ? kTimeWidthJ : kTimeWidthE;
}

// Falls back when the resource is missing and also when it loads as an empty string, so a column
// or tab still gets a readable caption.
CString Text(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
    return text;
}

// Gives null both when no descendant has the id and when the one found is not a flat button;
// callers test for that.
CGKQFlatButton* Button(CGCore* root, int id) {
    return dynamic_cast<CGKQFlatButton*>(root->FindDescendantById(id));
}

// One header button. An id of 0 marks a column that is not looked up again after building. Widths
// of 0 are placeholders for the label and time columns, whose real widths come from SetLabelColumn
// and SetTimeColumns.
struct ColumnSpec {
    int id;
    UINT caption, printCaption;
    const char *captionText, *printText;
    int widthE, widthJ;
    GCallbackFn sort;
};

// One tab: its page, FIFO controller, list with bars, header area and row,
// the screen and the header buttons.
CGListScreen* BuildListTab(CGKQVWListRoot* root, CGPageController* strip, UINT tabCaption,
                           const char* tabFallback, bool alarms, const ColumnSpec* columns,
                           int columnCount, void* manager) {
    CString caption = Text(tabCaption, tabFallback);
    // The nesting is page, FIFO controller, list, and then the bars, header area and screen inside
    // the list. Positions and sizes start at 0 here because the ArrangeTree call at the end of
    // BuildListWindow lays the window out.
    auto* page = new CGSmartTabPage(strip, 0, GS_ACTIVE, 64, ListFont(), caption);
    CString help;
    help.Format("%s\n%s", caption.GetString(), caption.GetString());
    page->SetHelpText(help);
    page->SetTabColours(kTabHighlight, kListBackground, kTabUnselected, kLineGrey);
    auto* fifo = new CGFifoController(page, 0, GS_ACTIVE, 0, 0, 0, 0, 1, kListBackground, 0);
    auto* list = new CGList(fifo, 0, GS_ACTIVE, 0, 0, 0, 0, 1, 14, kListBackground);
    auto* vBar = new CGKqVScrollBar(list, 0, GS_ACTIVE, 0, 0, 20, 20, 10);
    vBar->CreateParts(1);
    vBar->SetBackgroundColour(kHeaderGrey);
    auto* hBar = new CGKqHScrollBar(list, 0, GS_ACTIVE, 0, 0, 20, 20, 10);
    hBar->CreateParts(1);
    hBar->SetBackgroundColour(kHeaderGrey);
    // Two levels on purpose: the area stays put over the list while the row inside it slides
    // sideways with the scroll position. CGList finds the area as the row's parent.
    auto* area = new CGGroup(list, 0, GS_ACTIVE, 0, 0, 0, 18, 0, 0, kHeaderGrey);
    auto* row = new CGRowColumn(area, 0, GS_ACTIVE, 0, 0, 0, 18, 0, 1, kListBackground, 1, 1);
    // Without this link the list would reserve no height for the header and would neither scroll
    // nor print it with the rows.
    list->m_headerRow = row;
    CGListScreen* screen =
        alarms ? static_cast<CGListScreen*>(
                     new CGKQListScreenAlarm(list, IDG_LIST_ALARM_SCREEN, GS_ACTIVE, kWhite))
               : new CGKQListScreenMark(list, IDG_LIST_MARK_SCREEN, GS_ACTIVE, kWhite);
    // The callback data is the root pointer itself, given by its address and size, not the root
    // object. The sort callbacks below receive the manager pointer in the same form.
    screen->AddCallback(GEV_CHANGED, OnListSelectionChanged, sizeof root, &root);
    const bool japanese = kq::IsJapaneseBuild();
    for (int n = 0; n < columnCount; ++n) {
        const ColumnSpec& c = columns[n];
        auto* button =
            new CGKQFlatButton(row, c.id, GS_ACTIVE, japanese ? c.widthJ : c.widthE, ListFont(),
                               Text(c.caption, c.captionText), Text(c.printCaption, c.printText));
        button->AddCallback(GEV_CLICKED, c.sort, sizeof manager, &manager);
    }
    return screen;
}
} // namespace

CGKQVWListRoot::CGKQVWListRoot(CGCore* parent, int id, DWORD state, CWnd* window)
    : CGKQRoot(parent, id, state, 1, kListBackground, window, FALSE) {
    m_pagePrint = 1;
}

// Both results are cleared first, so a missing alarm screen leaves two nulls rather than stale
// pointers.
void CGKQVWListRoot::GetSelectedAlarmPair(CGKQAlarmData*& first, CGKQAlarmData*& last) {
    first = last = nullptr;
    if (auto* screen =
            dynamic_cast<CGKQListScreenAlarm*>(FindDescendantById(IDG_LIST_ALARM_SCREEN)))
        screen->GetSelectedAlarms(first, last);
}

// Yields -1 and -1 when the mark screen is missing. Otherwise the two values are handed on
// unsorted, so callers must not assume that start is the smaller.
void CGKQVWListRoot::GetSelectedMarkRows(int& start, int& end) {
    start = end = -1;
    if (auto* screen =
            dynamic_cast<CGKQListScreenMark*>(FindDescendantById(IDG_LIST_MARK_SCREEN))) {
        start = screen->GetSelectionStart();
        end = screen->GetSelectionEnd();
    }
}

// Relies on the tab strip being the root's first child. The value follows the build order in
// BuildListWindow: 0 is the alarm list, 1 the mark list, and -1 means there is no strip.
int CGKQVWListRoot::GetSelectedTab() {
    auto* strip = dynamic_cast<CGPageController*>(GetFirstChild());
    if (!strip) return -1;
    int value = -1;
    strip->GetIntValue(value);
    return value;
}

// Re-captions the first alarm column for the document's label mode: 0 channel, 1 tag comment, 2
// tag number, anything else "Unknown". Screen and print captions are separate and must change
// together. The button's arrow and next direction are also reset, so an earlier sort no longer
// shows on the renamed column.
void CGKQVWListRoot::SetLabelColumn(CGKQDocument* document) {
    CGKQFlatButton* button = Button(this, IDG_LIST_LABEL_COLUMN);
    if (!button || !document) return;
    UINT caption = IDS_LIST_UNKNOWN, print = IDS_LIST_PRINT_UNKNOWN;
    const char *captionText = "Unknown", *printText = "Unknown";
    switch (document->m_labelMode) {
    case 0:
        caption = kChannelText, print = IDS_LIST_PRINT_CHANNEL;
        captionText = printText = "Channel";
        break;
    case 1:
        caption = kTagCommentText, print = IDS_LIST_PRINT_TAG_COMMENT;
        captionText = printText = "Tag Comment";
        break;
    case 2:
        caption = kTagNoText, print = IDS_LIST_PRINT_TAG_NO;
        captionText = printText = "Tag No.";
        break;
    default:
        break;
    }
    button->SetText(Text(caption, captionText));
    button->m_printCaption = Text(print, printText);
    button->SetWidth(CGKQListScreenAlarm::LabelWidth(document->m_labelMode));
    button->m_arrowShown = 0;
    button->m_nextDirection = 1;
}

// Gives the time columns the width for this build, 180 or 210, replacing the 0 from the column
// tables. Just the mark column has its captions rewritten; the ON and OFF columns keep theirs.
void CGKQVWListRoot::SetTimeColumns() {
    for (int id : {IDG_LIST_ON_TIME, IDG_LIST_OFF_TIME})
        if (CGKQFlatButton* button = Button(this, id)) button->SetWidth(TimeWidth());
    if (CGKQFlatButton* button = Button(this, IDG_LIST_MARK_TIME)) {
        button->SetWidth(TimeWidth());
        button->SetText(Text(kAbsoluteTimeText, "Absolute Time"));
        button->m_printCaption = Text(IDS_LIST_PRINT_ABSOLUTE_TIME, "Absolute Time");
    }
}

void CGKQVWListRoot::OnNotify(int code, void* data) {
    // The cast is unchecked, so for the codes handled below the sender must pass a CGKQDocument
    // pointer or null. Null is tolerated: the title and label column are then left as they are.
    auto* document = static_cast<CGKQDocument*>(data);
    switch (code) {
    // Refreshes title, label column and time columns in one go, which is why BuildListWindow sends
    // this code to fill in a new window.
    case KQN_LAYOUT_MODE:
        if (document) {
            CString title;
            document->GetListTitle(title);
            SetText(title);
        }
        SetLabelColumn(document);
        SetTimeColumns();
        break;
    case KQN_LABEL_CHANNEL_NO:
    case KQN_LABEL_TAG_COMMENT:
    case KQN_LABEL_TAG_NO:
        SetLabelColumn(document);
        break;
    case KQN_DISPLAY_FORMAT:
        SetTimeColumns();
        break;
    default:
        break;
    }
    CGKQRoot::OnNotify(code, data);
}

void CGKQVWListRoot::ArrangeChildren() {
    // Leaves a border of 5 on every side, so a root 400 wide gives a strip 390 wide.
    if (auto* strip = dynamic_cast<CGPrimitive*>(GetFirstChild()))
        strip->SetPositionAndSize(5, 5, GetWidth() - 10, GetHeight() - 10);
}

void CGKQVWListRoot::OnSize(UINT type, int width, int height) {
    CGKQRoot::OnSize(type, width, height);
    // The new size must be stored before ArrangeTree, because ArrangeChildren works from GetWidth
    // and GetHeight.
    SetSize(width, height);
    ArrangeTree();
}

LRESULT CGKQVWListRoot::Copy() {
    auto* document = dynamic_cast<CGKQDocument*>(GetParent());
    return document ? document->CopyListToClipboard() : 0;
}

void CGKQVWListRoot::OnUpdateEditCopy(CCmdUI* cmdUI) {
    // With no document as parent the command state is left untouched.
    if (auto* document = dynamic_cast<CGKQDocument*>(GetParent())) document->CanCopyList(cmdUI);
}

void CGKQVWListRoot::ArrangePrintChildren(int) {
    // On paper the strip fills the whole print rectangle with no border, since BeginPrinting has
    // already taken off the margins.
    if (auto* strip = dynamic_cast<CGPrimitive*>(GetFirstChild()))
        strip->SetPrintRect(0, 0, GetPrintWidth(), GetPrintHeight());
}

// Counts pages for the selected tab's screen, and gives 0 if no list screen is found. The count
// depends on the rows per page worked out during print layout, so ArrangePrintTree must have run
// first.
int CGKQVWListRoot::GetPageCount(CDC* dc) {
    const int tab = GetSelectedTab();
    auto* screen = dynamic_cast<CGListScreen*>(FindDescendantById(tab == 0   ? IDG_LIST_ALARM_SCREEN
                                                                  : tab == 1 ? IDG_LIST_MARK_SCREEN
                                                                             : -1));
    return screen ? screen->GetPageCount(dc) : 0;
}

int CGKQVWListRoot::BeginPrinting(CDC* dc, CPrintInfo* info) {
    CGKQRoot::BeginPrinting(dc, info);
    if (!dc) return 0;
    const int lx = dc->GetDeviceCaps(LOGPIXELSX), ly = dc->GetDeviceCaps(LOGPIXELSY);
    const int w = dc->GetDeviceCaps(HORZRES), h = dc->GetDeviceCaps(VERTRES);
    // Half-inch margins with a quarter-inch header strip. At 600 dots per inch the header spans
    // 300 to 450 from the top and the list starts at 450; on a page 6600 high it is 6600 - 300 -
    // 450 = 5850 tall.
    m_headerRect = CRect(lx / 2, ly / 2, w - lx / 2, ly / 2 + ly / 4);
    const int top = ly / 2 + ly / 4;
    SetPrintRect(lx / 2, top, w - lx / 2 - lx / 2, h - ly / 2 - top);
    // Layout comes before counting, because it sets the rows per page that GetPageCount divides
    // by.
    ArrangePrintTree(GetPrintScale());
    const int pages = GetPageCount(dc);
    if (info) info->SetMaxPage(static_cast<UINT>(pages));
    return pages;
}

void CGKQVWListRoot::Print(CDC* dc, CPrintInfo* info) {
    // Pages count from 1; page 0 would make the list screen start at a negative row.
    if (!info || info->m_nCurPage == 0) return;
    CGKQRoot::Print(dc, info);
}

void CGKQVWListRoot::PrintPage(CDC* dc, CPrintInfo* info) {
    auto* document = dynamic_cast<CGKQDocument*>(GetParent());
    if (!dc || !info || !document) return;
    m_printHeaderFont = GetFontBySize(ListFont() * GetPrintScale(), 0, 0);
    const int tab = GetSelectedTab();
    CString name = tab == 0   ? Text(IDS_LIST_ALARM_HEADER, "Alarm List")
                   : tab == 1 ? Text(IDS_LIST_MARK_HEADER, "Mark List")
                              : Text(IDS_LIST_PRINT_UNKNOWN, "Unknown");
    CString left, right;
    // Gives a heading such as "Alarm List [ name ]", with name and extension joined without a
    // separator. The "2/7" page count shares the same rectangle, aligned to the right.
    left.Format("%s [ %s%s ]", name.GetString(), document->m_name.c_str(),
                document->m_extension.c_str());
    right.Format("%d/%d", static_cast<int>(info->m_nCurPage), GetPageCount(dc));
    CFont* font = CGFont::GetFontHandle(m_printHeaderFont);
    const CRect& r = m_headerRect;
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_LEFT, 0x02000000, font, left);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_RIGHT, 0x02000000, font, right);
}

// Builds the whole window and returns its root, or null if an argument is null or memory runs out.
CGKQRoot* BuildListWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int) {
    if (!document || !view) return nullptr;
    static const ColumnSpec kAlarmColumns[] = {
        {IDG_LIST_LABEL_COLUMN, IDS_LIST_UNKNOWN, IDS_LIST_PRINT_UNKNOWN, "Unknown", "Unknown", 0,
         0, OnSortAlarmChannel},
        {0, IDS_LIST_LEVEL, IDS_LIST_PRINT_LEVEL, "Level", "Level", 84, 72, OnSortAlarmLevel},
        {0, IDS_LIST_TYPE, IDS_LIST_PRINT_TYPE, "Type", "Type", 79, 70, OnSortAlarmType},
        {IDG_LIST_ON_TIME, IDS_LIST_ALARM_ON, IDS_LIST_PRINT_ALARM_ON, "Alarm ON", "Alarm ON", 0, 0,
         OnSortAlarmOnTime},
        {IDG_LIST_OFF_TIME, IDS_LIST_ALARM_OFF, IDS_LIST_PRINT_ALARM_OFF, "Alarm OFF", "Alarm OFF",
         0, 0, OnSortAlarmOffTime},
    };
    static const ColumnSpec kMarkColumns[] = {
        {IDG_LIST_MARK_TIME, kAbsoluteTimeText, IDS_LIST_PRINT_ABSOLUTE_TIME, "Absolute Time",
         "Absolute Time", 0, 0, OnSortMarkTime},
        {0, IDS_LIST_MARK_TEXT, kMarkText, "Mark", "Mark", 161, 138, OnSortMarkText},
        {0, IDS_GROUP, IDS_LIST_PRINT_GROUP, "Group", "Group", 273, 234, OnSortMarkGroup},
        {0, IDS_LIST_MARKER, IDS_LIST_PRINT_MARKER, "Marker", "Marker", 91, 78, OnSortMarkKind},
        {0, IDS_LIST_KIND, IDS_LIST_PRINT_KIND, "Kind", "Kind", 77, 66, OnSortMarkTrigger},
    };
    CGKQVWListRoot* root = nullptr;
    try {
        root = new CGKQVWListRoot(document, id, state, view);
        auto* strip =
            new CGPageController(root, 0, GS_ACTIVE, 0, 0, 0, 0, 64, 1, kListBackground, 0);
        strip->CreateTabScrollButtons(1);
        // The alarm tab must be built first, since GetPageCount and PrintPage take tab 0 to be
        // alarms and tab 1 marks.
        BuildListTab(root, strip, IDS_LIST_ALARM_TAB, "Alarm List", true, kAlarmColumns,
                     static_cast<int>(std::size(kAlarmColumns)),
                     static_cast<void*>(document->m_alarms));
        BuildListTab(root, strip, IDS_LIST_MARK_TAB, "Mark List", false, kMarkColumns,
                     static_cast<int>(std::size(kMarkColumns)),
                     static_cast<void*>(document->GetMarkManager()));
        strip->SetIntValue(0);
        CRect client;
        view->GetClientRect(&client);
        root->SetSize(client.Width(), client.Height());
        // Sent once both tabs exist, because it looks up their header buttons by id, and before
        // ArrangeTree, so that layout sees the final column widths.
        root->OnNotify(KQN_LAYOUT_MODE, document);
        root->ArrangeTree();
    } catch (const std::bad_alloc&) {
        // The root may still be null here if its own allocation failed; deleting null does
        // nothing.
        delete root;
        return nullptr;
    }
    return root;
}
