/*
 * Shows the data numbers, times and channel values at cursors A and B with their difference, in
 * one panel for each FIFO. A notification enters at the root, which drops those of inactive
 * documents, sets the title, passes the code on to the panels and then fits the list and the
 * window to the panels left visible. The document keeps the cursors as times, and each panel turns
 * them into data numbers with its own pane's start and interval. A number typed into a panel goes
 * the other way: it becomes a time in the document, and the document's children are notified.
 */
#include "GKQCursorControl.h"

#include "ControlDialog.h"
#include "GKQChannelDispSetting.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSLabelLine.h"
#include "gadget/GSheet.h"
#include "gadget/GSheetStrips.h"
#include "platform/Flavour.h"
#include "platform/WindowDC.h"

#include <algorithm>
#include <vector>

using namespace kqcontrol;

GADGET_IMPLEMENT_CLASS(CGKQCursorControl, CGGroup);
GADGET_IMPLEMENT_CLASS(CGCDlgFifoController, CGFifoController);
GADGET_IMPLEMENT_CLASS(CGKQCursorRoot, CGRoot);

namespace kqcontrol {

// Gives the status of B minus A, with a as the status at cursor A, so swapping the arguments
// changes the answer. Status 6 at B over a plain value at A stays 6, but 6 at A under a plain
// value at B gives 7, as subtraction turns the side around. Two equal statuses of 6 or 7, and
// anything other than 0, 6 and 7, give 11.
int DifferenceStatus(int a, int b) {
    auto kind = [](int s) { return s == 0 ? 0 : s == 6 ? 1 : s == 7 ? 2 : 3; };
    static const int table[4][4] = {
        {0, 6, 7, 11},
        {7, 11, 7, 11},
        {6, 6, 11, 11},
        {11, 11, 11, 11},
    };
    return table[kind(a)][kind(b)];
}

int ControlFontHeight() {
    return kq::IsJapaneseBuild() ? 12 : 14;
}

} // namespace kqcontrol

namespace {

// Marks a value cell with nothing to show. It must not be passed through DifferenceStatus to get a
// blank cell, since that would turn it into 11.
constexpr int kStatusBlank = 3;
// The time row header: "Absolute Time" and "Relative Time".
constexpr UINT kAbsoluteTimeText = 151, kRelativeTimeText = 152;
// The number cells have these states while their cursor has no data number, and GS_ACTIVE once it
// has one. The A and B fields lose GS_ENABLED meanwhile; the difference cell keeps it.
constexpr DWORD kBlankField = GS_VISIBLE | GS_PASSWORD;                // 5
constexpr DWORD kBlankDisplay = GS_VISIBLE | GS_ENABLED | GS_PASSWORD; // 7

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The pane's sample interval in milliseconds.
LONGLONG PaneInterval(const LONG* record) {
    // The cast comes before the product so that the multiplication is done in 64 bits.
    return static_cast<LONGLONG>(record[pane::kInterval]) * record[pane::kFactor];
}

CGKQVWButtonLabel* Header(CGCore* parent, int id, int x, int y, int w, int h, int font,
                          const char* text) {
    return new CGKQVWButtonLabel(parent, id, GS_ACTIVE, x, y, w, h, font, text);
}

} // namespace

// ---- Panel ---------------------------------------------------------------------------------

CGKQCursorControl::CGKQCursorControl(CGCore* parent, int fifo)
    : CGGroup(parent, kPanelId, 0, 0, 0, 0, 0, 1, 1, kPanelBackground),
      m_fontHeight(ControlFontHeight()), m_fifo(fifo) {
    // Runs last because Build reads m_fontHeight from the initialiser list.
    Build();
}

// The cells are placed by fixed coordinates that have to agree. The widths 136, 96, 96 and 112
// from x = 1 end at 441, the width of the sheet, and the rows of 24, 24 and 30 from y = 1 end at
// 79, just above the sheet at 80.
void CGKQCursorControl::Build() {
    const int font = m_fontHeight;
    const bool japanese = kq::IsJapaneseBuild();
    Header(this, 0, 1, 1, 136, 24, font, "");
    m_cursorAHeader =
        Header(this, kCursorAHeaderId, 137, 1, 96, 24, font, LoadText(IDS_CONTROL_CURSOR_A));
    Header(this, kCursorBHeaderId, 233, 1, 96, 24, font, LoadText(IDS_CONTROL_CURSOR_B));
    m_differenceHeader =
        Header(this, kDifferenceHeaderId, 329, 1, 112, 24, font, LoadText(IDS_CONTROL_DIFFERENCE));
    Header(this, kDataNoHeaderId, 1, 25, 136, 24, font, LoadText(IDS_CONTROL_DATA_NO));
    m_timeHeader = Header(this, kTimeHeaderId, 1, 49, 136, 30, font, LoadText(kAbsoluteTimeText));

    m_numberA = new CGKQVWDigitalVolume(this, 0, kBlankField, 137, 25, 96, 24);
    m_numberB = new CGKQVWDigitalVolume(this, 0, kBlankField, 233, 25, 96, 24);
    for (CGKQVWDigitalVolume* field : {m_numberA, m_numberB}) {
        field->SetFontHeight(font);
        // Both fields share one handler, which tells them apart by comparing pointers.
        field->AddCallback(GEV_CHANGED, OnNumberChanged, 0, nullptr);
    }
    m_numberDifference = new CGKQVWIntDigital(this, 0, kBlankDisplay, 329, 25, 112, 24, 0, font);

    m_timeA = new CGTimeLabelManager(this, 0, GS_ACTIVE, 137, 49, 96, 30);
    m_timeB = new CGTimeLabelManager(this, 0, GS_ACTIVE, 233, 49, 96, 30);
    // Each cell holds an absolute time and a time span in the same place. The span starts hidden
    // with state 0, and RefreshNumbers chooses between the two through SetRelative.
    for (CGTimeLabelManager* cell : {m_timeA, m_timeB}) {
        auto* time = new CGKQVWTimeLabel(cell, 0, GS_ACTIVE, 0, 0, 96, 30, 3);
        auto* span = new CGKQVWSpanLabel(cell, 0, 0, 0, 0, 96, 30, 3);
        time->SetFontHeight(font);
        span->SetFontHeight(font);
    }
    m_timeDifference = new CGKQVWSpanLabel(this, 0, GS_ACTIVE, 329, 49, 112, 30, 3);
    m_timeDifference->SetFontHeight(font);

    const int rowHeight = japanese ? 16 : 18;
    // The sheet height goes with the row height: 150 and 166 are both 22 more than eight rows, of
    // 16 and of 18.
    m_sheet = new CGSheet(this, kSheetId, GS_ACTIVE, 0, 80, 441, japanese ? 150 : 166, 1, 16, 64,
                          rowHeight);
    m_sheet->SetBackgroundColour(kPanelBackground);
    auto* bar = new CGKqVScrollBar(m_sheet, 0, GS_ACTIVE, 0, 0, 0, 0, rowHeight);
    bar->CreateParts(1);
    bar->SetBackgroundColour(kHeaderFill);
    if (CGPrimitive* thumb = bar->GetThumb()) thumb->SetForegroundColour(0x02999999);
    auto* screen = new CGSheetScreen(m_sheet, 0, GS_ACTIVE);
    screen->SetBackgroundColour(kWhite);
    new CGSColumn(m_sheet, 0, GS_VISIBLE, 20);
    m_line =
        new CGSChannelLine(m_sheet, 0, GS_ACTIVE, 1, 136, 1, font, LoadText(IDS_LABEL_CHANNEL));
    m_valueA = new CGKQVWSAlarmDigitals(screen, 0, GS_ACTIVE, 1, 96, 1, font,
                                        LoadText(IDS_CONTROL_VALUE_A), 1);
    m_valueB = new CGKQVWSAlarmDigitals(screen, 0, GS_ACTIVE, 1, 96, 1, font,
                                        LoadText(IDS_CONTROL_VALUE_B), 1);
    m_difference = new CGKQVWSDigitals(screen, 0, GS_ACTIVE, 1, 96, 1, font,
                                       LoadText(IDS_CONTROL_VALUE_DIFFERENCE));
    for (CGSDigitals* column : ValueColumns())
        column->SetAllRowStatus(kStatusBlank);
    // Comes after all children are made, since the panel takes its size from the sheet.
    ArrangeTree();
}

std::array<CGSDigitals*, 3> CGKQCursorControl::ValueColumns() const {
    return {m_valueA, m_valueB, m_difference};
}

void CGKQCursorControl::Draw(CDC* dc) {
    if (!(GetState() & GS_VISIBLE)) return;
    CRect r;
    GetRectInRoot(r);
    COLORREF light, shadow;
    Get3DColours(m_backgroundColour, light, shadow);
    // The shadow colour is given for both edges, so the frame has a single tone. The low 16 bits
    // of m_frame are its width.
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, static_cast<int>(m_frame & 0xFFFF),
                      m_backgroundColour, shadow, shadow);
}

void CGKQCursorControl::ArrangeChildren() {
    const int frame = static_cast<int>(m_frame & 0xFFFF);
    if (!m_sheet) return;
    // The sheet is the lowest child, so its bottom edge also covers the header rows above it.
    SetSize(frame + m_sheet->GetWidth(), frame + m_sheet->GetRect().bottom);
}

void CGKQCursorControl::OnLButtonDown(UINT flags, int x, int y) {
    // There is one sheet in each panel but one scroll target in the root, so a click picks the
    // sheet of the panel it lands in.
    if (auto* root = dynamic_cast<CGRoot*>(GetRoot())) root->ExchangeScrollTarget(m_sheet);
    CGGroup::OnLButtonDown(flags, x, y);
}

// Null when there is no document, no group manager or no valid current group; callers have to test
// for it.
CGKQGroupData* CGKQCursorControl::CurrentGroupOf(CGKQDocument* document) {
    if (!document || !document->GetGroupManager()) return nullptr;
    const int index = document->m_currentGroup;
    // 50 groups: 0 to 49.
    if (index < 0 || index >= 50) return nullptr;
    return document->GetGroupManager()->Group(index);
}

// Fills slots with the slot numbers in the pane's own order and returns how many there are; the
// array must hold kSlots entries. Entries out of range and slots that are hidden or have no
// channel are left out: entries 4, -1 and 2 with slot 2 hidden give only 4. The position in the
// result is the row in the sheet.
int CGKQCursorControl::CollectShownSlots(CGKQGroupData* group, const LONG* record, int* slots) {
    int n = 0;
    for (int j = 0; j < CGKQGroupData::kSlots; ++j) {
        const LONG slot = record[pane::kSlots + j];
        if (slot < 0 || slot >= CGKQGroupData::kSlots) continue;
        CGKQChannelDispSetting* setting = group->SlotAt(slot);
        if (setting && setting->IsShownWithChannel()) slots[n++] = slot;
    }
    return n;
}

void CGKQCursorControl::OnNotify(int code, void* data) {
    // Stored before the code is looked at, so an ignored code also updates the document, and null
    // data clears it.
    m_document = static_cast<CGKQDocument*>(data);
    // The codes handled here are 2, 4 to 11 and 16; the others go to the base class. A cursor move
    // refreshes only the numbers, as labels and rows do not depend on it.
    if (code < 2 || code > 16 || code == 3 || (code >= 12 && code <= 15)) {
        CGGroup::OnNotify(code, data);
        return;
    }
    if (code == KQN_CURSOR_A || code == KQN_CURSOR_B)
        RefreshNumbers();
    else
        RefreshAll();
}

// Sets up rows, labels, precision and number ranges, then lets RefreshNumbers fill in the values.
// Without a group the panel is emptied but keeps its state, while a pane without entries hides the
// whole panel.
void CGKQCursorControl::RefreshAll() {
    CGKQGroupData* group = CurrentGroupOf(m_document);
    if (!m_document || !group) {
        m_sheet->SetRowCount(0);
        m_sheet->ArrangeTree();
        RefreshNumbers();
        return;
    }
    LONG* record = group->Pane(m_fifo);
    if (record[pane::kCount] <= 0) {
        // State 0 lacks GS_VISIBLE, which makes the list leave this panel out of its layout.
        SetState(0);
        return;
    }
    SetState(GS_ACTIVE);
    int slots[CGKQGroupData::kSlots];
    const int rows = CollectShownSlots(group, record, slots);
    // The rows must exist before the loop below writes their colours and texts.
    m_sheet->SetRowCount(rows);
    m_sheet->ArrangeTree();

    static const UINT labelTitles[] = {IDS_LABEL_CHANNEL, IDS_LABEL_TAG_COMMENT, IDS_LABEL_TAG_NO};
    const int mode = m_document->m_labelMode;
    if (mode >= 0 && mode <= 2) m_line->SetText(LoadText(labelTitles[mode]));
    const DWORD timeMode = m_document->m_displayFormat & kTimeModeMask;
    if (timeMode == kAbsoluteTime) m_timeHeader->SetText(LoadText(kAbsoluteTimeText));
    if (timeMode == kRelativeTime) m_timeHeader->SetText(LoadText(kRelativeTimeText));

    for (int r = 0; r < rows; ++r) {
        CGKQChannelDispSetting* setting = group->SlotAt(slots[r]);
        m_line->SetRowColour(r, setting->GetColour());
        CString label, unit;
        setting->GetLabel(mode, label);
        setting->GetUnitText(unit);
        m_line->SetRowText(r, label + "[" + unit + "]");
        // The exponent form has four decimals, whatever the channel's own number is.
        const int exponent = setting->GetNotation() ? 1 : 0;
        const int decimals = exponent ? 4 : setting->GetDecimals();
        for (CGSDigitals* column : ValueColumns()) {
            column->SetRowPrecision(r, decimals);
            column->SetRowExponent(r, exponent);
        }
    }
    const LONG count = record[pane::kDataCount];
    // Data numbers start at 0, so 1000 samples give 0 to 999; an empty pane gives 0 to 0 rather
    // than an upper end of -1. OnNumberChanged holds typed numbers to this range.
    m_numberA->SetIntRange(0, std::max<LONG>(count - 1, 0));
    m_numberB->SetIntRange(0, std::max<LONG>(count - 1, 0));
    RefreshNumbers();
}

void CGKQCursorControl::RefreshNumbers() {
    // Data numbers.
    m_numberA->SetState(kBlankField);
    m_numberB->SetState(kBlankField);
    m_numberDifference->SetState(kBlankDisplay);
    m_timeA->SetText("");
    m_timeB->SetText("");
    m_timeDifference->SetText("");
    for (CGSDigitals* column : ValueColumns())
        column->SetAllRowStatus(kStatusBlank);

    CGKQGroupData* group = CurrentGroupOf(m_document);
    if (!m_document || !group || !group->HasChannels()) return;
    LONG* record = group->Pane(m_fifo);
    const LONG s0 = record[pane::kStartSeconds], ms0 = record[pane::kStartMs];
    const LONGLONG interval = PaneInterval(record);
    const LONGLONG count = record[pane::kDataCount];
    // An index of -1 stands for a cursor without a data number in this pane. Start and interval
    // differ between panes, so one cursor time can give a different number in each panel.
    const LONGLONG a = m_document->CursorAToIndex(s0, ms0, interval, count);
    const LONGLONG b = m_document->CursorBToIndex(s0, ms0, interval, count);
    if (a != -1) {
        m_numberA->SetState(GS_ACTIVE);
        m_numberA->SetInt64Value(a);
    }
    if (b != -1) {
        m_numberB->SetState(GS_ACTIVE);
        m_numberB->SetInt64Value(b);
    }
    if (a != -1 && b != -1) {
        m_numberDifference->SetState(GS_ACTIVE);
        // Negative when cursor B lies before cursor A.
        m_numberDifference->SetInt64Value(b - a);
    }

    // Times.
    const DWORD timeMode = m_document->m_displayFormat & kTimeModeMask;
    // Gives the cell both forms of the time, then selects one by the display mode. The relative
    // form counts from the pane's start: from 100 s 900 ms to 102 s 100 ms is 2000 + 100 - 900 =
    // 1200 ms, passed as 1 s and 200 ms.
    auto fillTime = [&](CGTimeLabelManager* cell, LONGLONG index, KQTime& t) {
        t = IndexToTime(s0, ms0, index, interval);
        const long long total =
            (static_cast<long long>(t.seconds) - s0) * 1000 + t.milliseconds - ms0;
        cell->SetTimes(static_cast<time_t>(t.seconds), t.milliseconds, total / 1000,
                       static_cast<int>(total % 1000));
        if (timeMode == kRelativeTime) cell->SetRelative(1);
        if (timeMode == kAbsoluteTime) cell->SetRelative(0);
    };
    KQTime ta{0, 0}, tb{0, 0};
    if (a != -1) fillTime(m_timeA, a, ta);
    if (b != -1) fillTime(m_timeB, b, tb);
    if (a != -1 && b != -1) {
        // Working in whole milliseconds avoids a separate borrow between the two parts. Division
        // and remainder both round towards zero, so -1500 ms gives -1 s and -0.5 s with matching
        // signs.
        const long long total = (static_cast<long long>(tb.seconds) - ta.seconds) * 1000 +
                                tb.milliseconds - ta.milliseconds;
        m_timeDifference->SetSpan(CTimeSpan(static_cast<time_t>(total / 1000)),
                                  static_cast<double>(total % 1000) * 0.001);
    }

    // Values.
    const int levels = static_cast<int>(m_document->m_facts.alarmsPerChannel);
    m_valueA->SetAlarmLevels(levels);
    m_valueB->SetAlarmLevels(levels);
    const int boxes = record[pane::kShowAlarm] ? 1 : 0;
    m_valueA->SetAlarmBoxes(boxes);
    m_valueB->SetAlarmBoxes(boxes);
    int slots[CGKQGroupData::kSlots];
    // A cursor notification does not resize the sheet, so the shown slots may by now outnumber its
    // rows; the smaller number keeps the writes inside.
    const int rows = std::min(CollectShownSlots(group, record, slots), m_valueA->m_rowCount);
    auto sample = [](CGKQChannelDispSetting* setting, LONGLONG index, double& value, int& status,
                     int& alarms) {
        // The outputs are preset because the display setting leaves them alone when it has no
        // channel, and because a cursor without an index returns early.
        value = 0.0;
        status = kStatusBlank;
        alarms = 0;
        if (index < 0 || !setting->GetChannel()) return;
        // Only the alarm bits are wanted from GetStatusAt; the status shown is the one GetValue
        // gave, so this one is dropped.
        int stateAtIndex = kStatusBlank;
        setting->GetValue(index, &value, &status);
        setting->GetStatusAt(index, &alarms, &stateAtIndex);
    };
    for (int r = 0; r < rows; ++r) {
        CGKQChannelDispSetting* setting = group->SlotAt(slots[r]);
        double va, vb;
        int sa, sb, alarmsA, alarmsB;
        sample(setting, a, va, sa, alarmsA);
        sample(setting, b, vb, sb, alarmsB);
        m_valueA->SetRowDouble(r, va);
        m_valueA->SetRowAlarmBits(r, alarmsA);
        m_valueA->SetRowStatus(r, sa);
        m_valueB->SetRowDouble(r, vb);
        m_valueB->SetRowAlarmBits(r, alarmsB);
        m_valueB->SetRowStatus(r, sb);
        // The subtraction is done even where a side has no value, which then counts as 0.0 or as
        // whatever GetValue left; the status set next decides how the cell reads.
        m_difference->SetRowDouble(r, vb - va);
        // Without both cursors there is no difference to show.
        m_difference->SetRowStatus(r, a != -1 && b != -1 ? DifferenceStatus(sa, sb) : kStatusBlank);
    }
}

// Turns a data number entered in field A or B into a cursor time. It is a plain callback without
// an object, so the panel is found as the field's parent.
void CGKQCursorControl::OnNumberChanged(CGPrimitive* gadget, int, void*) {
    auto* panel = dynamic_cast<CGKQCursorControl*>(gadget->GetParent());
    auto* field = dynamic_cast<CGKQVWDigitalVolume*>(gadget);
    if (!panel || !field) return;
    CGKQDocument* document = panel->m_document;
    CGKQGroupData* group = CurrentGroupOf(document);
    if (!document || !group) return;
    LONG* record = group->Pane(panel->m_fifo);
    int n = 0;
    field->GetIntValue(n);
    // A typed number is held to the pane's data numbers like a stepped one.
    n = std::clamp(n, field->GetMinimum(), field->GetMaximum());
    // Written back so that the field shows the number really used: 5000 in a pane of 1000 samples
    // becomes 999.
    field->SetIntValue(n);
    // The document keeps a time because the cursor is shared by panes of different intervals.
    // Number 25 at an interval of 100 ms lies 2500 ms after the pane's start.
    const KQTime t =
        IndexToTime(record[pane::kStartSeconds], record[pane::kStartMs], n, PaneInterval(record));
    const bool isA = field == panel->m_numberA;
    (isA ? document->m_cursorA : document->m_cursorB) = t;
    document->m_selectAll = 0;
    document->SetModifiedFlag(TRUE);
    // The panel does not redraw the other cells itself; that is left to the notification, which
    // carries the code of the cursor that moved.
    if (group->HasChannels()) document->NotifyChildren(isA ? KQN_CURSOR_A : KQN_CURSOR_B, document);
}

// The height in screen units that shows all rows at once, as paper cannot scroll: ten rows of 16
// add 160 to the three header rows and the sheet's title strip.
int CGKQCursorControl::PrintPanelHeight() {
    int header = 0;
    if (CGSheetScreen* screen = m_sheet->GetSheetScreen()) (void)screen;
    for (CGCore* c : kqcontrol::Children(m_sheet))
        if (auto* strip = dynamic_cast<CGSColumn*>(c)) header = strip->GetHeight();
    return m_numberA->GetHeight() + m_timeA->GetHeight() + m_cursorAHeader->GetHeight() + header +
           m_sheet->m_rowCount * m_sheet->m_rowHeight;
}

void CGKQCursorControl::ArrangePrintChildren(int scale) {
    // The base class scales all children first; the steps below then correct some of the
    // rectangles it made.
    CGGroup::ArrangePrintChildren(scale);
    const int width = m_cursorAHeader->GetPrintWidth();
    // On screen the difference cells are 112 wide and a cursor column is 96. In print they take
    // the width of the cursor A column, like the value columns of the sheet.
    for (CGPrimitive* cell : {static_cast<CGPrimitive*>(m_differenceHeader),
                              static_cast<CGPrimitive*>(m_numberDifference),
                              static_cast<CGPrimitive*>(m_timeDifference)}) {
        const CRect r = cell->GetPrintRect();
        cell->SetPrintRect(r.left, r.top, width, r.Height());
    }
    const CRect own = GetPrintRect();
    const int height = scale * PrintPanelHeight();
    SetPrintRect(own.left, own.top, m_sheet->GetPrintWidth(), height);
    const CRect sheet = m_sheet->GetPrintRect();
    // The sheet gets what is left below the three header rows. Their heights, 24, 24 and 30, are
    // the same as those PrintPanelHeight adds up, so the title strip and all rows remain.
    m_sheet->SetPrintRect(sheet.left, sheet.top, sheet.Width(),
                          height - scale * (m_numberDifference->GetHeight() +
                                            m_timeDifference->GetHeight() +
                                            m_differenceHeader->GetHeight()));
}

// ---- Value list ----------------------------------------------------------------------------

CGCDlgFifoController::CGCDlgFifoController(CGCore* parent)
    : CGFifoController(parent, kListId, GS_ACTIVE, 0, 0, 0, 0, 1, kPanelBackground, 0) {}

CGKQCursorControl* CGCDlgFifoController::Panel(int fifo) const {
    for (CGCore* c : kqcontrol::Children(this))
        if (auto* panel = dynamic_cast<CGKQCursorControl*>(c))
            if (panel->GetFifo() == fifo) return panel;
    return nullptr;
}

void CGCDlgFifoController::ArrangeChildren() {
    std::vector<CGKQCursorControl*> shown;
    for (CGCore* c : kqcontrol::Children(this))
        if (auto* panel = dynamic_cast<CGKQCursorControl*>(c)) {
            // Sizes each panel before the layout below reads its width and height.
            panel->ArrangeTree();
            if (panel->GetState() & GS_VISIBLE) shown.push_back(panel);
        }
    int width = 0, height = 0;
    m_columns = 1;
    m_rows = 1;
    // Two or more panels stand in two columns. The left panel of each row sets its height, so five
    // panels make three rows, measured at panels 0, 2 and 4. The 10 added to each size is the
    // spacing of 5 on both sides.
    if (shown.size() > 1) {
        width = shown[0]->GetWidth() + 10 + shown[1]->GetWidth() + 10;
        height = shown[0]->GetHeight() + 10;
        m_columns = 2;
        for (size_t i = 2; i < shown.size(); i += 2) {
            height += shown[i]->GetHeight() + 10;
            ++m_rows;
        }
    } else if (shown.size() == 1) {
        width = shown[0]->GetWidth() + 10;
        height = shown[0]->GetHeight() + 10;
    }
    SetSize(width, height);
    SetSpacing(5, 5, 5, 5, 5);
    // With no visible panel the size stays 0 by 0, which the root takes as the sign to use its
    // empty size.
    if (!shown.empty()) CGRowColumn::ArrangeChildren();
}

// In print the visible panels stand in one column, so their heights add up while the width is that
// of a single panel.
void CGCDlgFifoController::ScaleChildrenPrintSize(int scale) {
    int width = 0, height = 0;
    for (CGCore* c : kqcontrol::Children(this)) {
        auto* panel = dynamic_cast<CGKQCursorControl*>(c);
        if (!panel || !(panel->GetState() & GS_VISIBLE)) continue;
        const int h = panel->PrintPanelHeight();
        panel->SetPrintSize(scale * panel->GetWidth(), scale * h);
        width = scale * panel->GetWidth();
        height += scale * (h + 5);
    }
    SetPrintSize(width, height);
}

void CGCDlgFifoController::ArrangePrintChildren(int scale) {
    ScaleChildrenPrintSize(scale);
    // At scale 2, panels of height 300 and 200 start at 10 and at 10 + 600 + 10 = 620.
    int y = scale * 5;
    for (CGCore* c : kqcontrol::Children(this)) {
        auto* panel = dynamic_cast<CGKQCursorControl*>(c);
        if (!panel || !(panel->GetState() & GS_VISIBLE)) continue;
        const int h = panel->GetPrintHeight();
        panel->SetPrintRect(scale * 5, y, GetPrintWidth() - scale * 10, h);
        // Follows SetPrintRect because the panel reads its own left and top again when it corrects
        // its height.
        panel->ArrangePrintChildren(scale);
        y += h + scale * 5;
    }
}

// Returns what the last ScaleChildrenPrintSize stored, so the print layout has to run before this.
void CGCDlgFifoController::GetPrintExtent(int& width, int& height) {
    width = GetPrintWidth();
    height = GetPrintHeight();
}

// ---- Root ----------------------------------------------------------------------------------

CGKQCursorRoot::CGKQCursorRoot(CGCore* parent, CWnd* window)
    : CGRoot(parent, 0, GS_ACTIVE, 1, kPanelBackground, window, TRUE) {}

void CGKQCursorRoot::BuildTree() {
    auto* list = new CGCDlgFifoController(this);
    // The panels are made once, one for each FIFO; later refreshes only show or hide them.
    for (int fifo = 0; fifo < kFifos; ++fifo) {
        auto* panel = new CGKQCursorControl(list, fifo);
        panel->ArrangeTree();
        list->SetSize(panel->GetWidth() * 2, panel->GetHeight() * 2);
    }
    list->ArrangeChildren();
}

CGCDlgFifoController* CGKQCursorRoot::GetList() const {
    return dynamic_cast<CGCDlgFifoController*>(GetFirstChild());
}

CSize CGKQCursorRoot::EmptyClientSize() {
    // The room one panel would take: 441 + 10 wide, and 80 + 150 + 10 = 240 high, or 80 + 166 + 10
    // = 256 with the taller rows.
    return CSize(451, kq::IsJapaneseBuild() ? 240 : 256);
}

void CGKQCursorRoot::GetPanelExtent(int& width, int& height) {
    width = height = 0;
    if (CGCDlgFifoController* list = GetList()) list->GetPrintExtent(width, height);
}

void CGKQCursorRoot::OnNotify(int code, void* data) {
    auto* document = static_cast<CGKQDocument*>(data);
    // Every data document's relay reaches this window; only the active one
    // is shown, so that the panels never keep a document that closes while
    // another is active.
    if (document && document != CGKQDocument::ActiveDocument()) return;
    auto* dialog = dynamic_cast<CControlDialog*>(GetWindow());
    if (dialog) {
        // Null data means no document: the title is cleared, and the notification still goes on so
        // that the panels drop their pointer.
        if (!document) {
            dialog->SetTitle(nullptr, nullptr);
        } else {
            CString file;
            file.Format("%s%s", document->m_name.c_str(), document->m_extension.c_str());
            CGKQGroupData* group = CGKQCursorControl::CurrentGroupOf(document);
            const char* name = group && group->HasChannels() ? group->GetName() : nullptr;
            dialog->SetTitle(file, name);
        }
    }
    // The panels refresh and change their visibility here, so the list can be arranged only
    // afterwards.
    CGRoot::OnNotify(code, data);
    FreeBackDC();
    CGCDlgFifoController* list = GetList();
    if (list) list->ArrangeChildren();
    CWnd* window = GetWindow();
    // The notification may come while there is no window; the panels are up to date by then, and
    // only sizing and painting are left out.
    if (!window || !window->GetSafeHwnd()) return;
    CRect outer, client;
    window->GetWindowRect(&outer);
    window->GetClientRect(&client);
    CSize size = list ? CSize(list->GetWidth(), list->GetHeight()) : CSize(0, 0);
    if (size.cx == 0 && size.cy == 0) size = EmptyClientSize();
    // The size asked for is that of the client area, so borders and caption are added: an outer
    // width of 467 around a client width of 451 adds 16. The position of 0, 0 is ignored because
    // of SWP_NOMOVE.
    window->SetWindowPos(nullptr, 0, 0, size.cx + outer.Width() - client.Width(),
                         size.cy + outer.Height() - client.Height(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetRect(0, 0, size.cx, size.cy);
    {
        // The inner block releases the device context before Refresh is called.
        CClientDC dc(window);
        PaintTo(&dc);
    }
    Refresh();
}
