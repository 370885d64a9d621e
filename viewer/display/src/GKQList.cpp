// The alarm and mark lists of the Alarm/Mark List window, their header
// buttons and the callbacks of both.
#include "GKQList.h"

#include "GKQAlarmData.h"
#include "GKQAlarmDataManager.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "GKQWindows.h"
#include "ViewerAppResource.h"
#include "ViewerResource.h"

#include "gadget/GGroup.h"
#include "gadget/GHelpers.h"
#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSmartTabPage.h"

#include "platform/Cursor.h"
#include "platform/Flavour.h"
#include "platform/Print.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>

// Shows a document's alarms and marks as two list screens with sortable header buttons, and ties
// both lists to the document's two cursors. Notifications carry the document to a screen, which
// copies the data manager, modes and cursor span it needs and then lays the list out again. In the
// other direction, selecting rows becomes a time span, which the selection callback writes into
// the cursors and passes on to the other windows and tabs. Rows are highlighted by comparing their
// times with that span, not by row number. Header clicks sort the data manager itself, so
// afterwards a row number can mean another item.
GADGET_IMPLEMENT_CLASS(CGKQListScreenAlarm, CGListScreen);
GADGET_IMPLEMENT_CLASS(CGKQListScreenMark, CGListScreen);
GADGET_IMPLEMENT_CLASS(CGKQFlatButton, CGPushButton);

namespace {
// The bytes of a COLORREF run 0x02bbggrr: the high byte 2 asks for a palette-matched RGB, and red
// is the lowest byte. So 0x020000FF is full red and 0x020000C8 a darker red.
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kRed = 0x020000FF;
constexpr COLORREF kSelectedRow = 0x02CACACA;
constexpr COLORREF kButtonFace = 0x02E1E6E8;
constexpr COLORREF kButtonLine = 0x02C0C0C0;
constexpr COLORREF kPressedLight = 0x025E5E5E;
constexpr COLORREF kWhite = 0x02FFFFFF;
constexpr COLORREF kArrowFill = 0x025E5E5E;
constexpr COLORREF kArrowLine = 0x020000C8;
constexpr int kAlarmIconSize = 12;
constexpr int kMarkerIconSize = 16;

// Column widths of the rows in the two builds.
struct AlarmColumns {
    // Indexed by the label mode, 0 to 2. All widths are screen units, which printing multiplies by
    // the print scale.
    int label[3];
    // Paper has no icon column, so printType stands in for type there; 75 is 63 + 12, the type and
    // icon widths together.
    int level, type, icon, gap, time, printType;
};
struct MarkColumns {
    int time, text, group, marker, kind;
};
// The Japanese text columns are six sevenths of the others, for example 90 against 105 and 180
// against 210. The icon and gap stay the same in both because they do not depend on the font.
constexpr AlarmColumns kAlarmE{{105, 273, 161}, 84, 63, 12, 4, 210, 75};
constexpr AlarmColumns kAlarmJ{{90, 234, 138}, 72, 54, 12, 4, 180, 66};
constexpr MarkColumns kMarkE{210, 161, 273, 91, 77};
constexpr MarkColumns kMarkJ{180, 138, 234, 78, 66};

const AlarmColumns& AlarmCols() {
    return kq::IsJapaneseBuild() ? kAlarmJ : kAlarmE;
}
const MarkColumns& MarkCols() {
    return kq::IsJapaneseBuild() ? kMarkJ : kMarkE;
}

// A missing string resource and an empty one are treated alike: both give the fallback.
CString LoadText(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
    return text;
}

// The cell of the marker strip for a mark kind; -1 draws none.
int MarkerCell(int kind) {
    // Kinds and cells are not in the same order: kind 1 uses cell 1 but kind 2 uses cell 0, so the
    // kind cannot serve as the index itself.
    switch (kind) {
    case 1:
        return 1;
    case 2:
        return 0;
    case 3:
        return 2;
    case 14:
        return 4;
    default:
        return -1;
    }
}

// How many cells of that width a bitmap holds.
int CellCount(CGBitmap* bitmap, int cellWidth) {
    // A missing bitmap, a failed query or a width of zero or less counts as no cells, which makes
    // DrawCell draw nothing. The division drops a partial cell: 40 pixels at 12 per cell gives 3.
    CBitmap* handle = CGBitmap::GetBitmapHandle(bitmap);
    BITMAP info{};
    if (!handle || !handle->GetBitmap(&info) || cellWidth <= 0) return 0;
    return info.bmWidth / cellWidth;
}

// Cells are square, size by size, and image and mask are read at the same cell index. Only the
// image is measured, so the mask has to have the same layout.
void DrawCell(CDC* dc, const CRect& r, CGBitmap* image, CGBitmap* mask, int size, int cell) {
    // A cell outside the strip draws nothing rather than copying from
    // beyond the bitmap.
    if (cell < 0 || cell >= CellCount(image, size)) return;
    BlitBitmapCellCentered(dc, r.left, r.top, r.right, r.bottom, CGBitmap::GetBitmapHandle(image),
                           CGBitmap::GetBitmapHandle(mask), size, size, cell);
}

// The cell takes the full row height. It does not move the caller's x, so each caller adds the
// column width itself, also for columns left blank.
void Cell(CDC* dc, int left, int width, const CRect& row, int inset, int alignment, COLORREF colour,
          CFont* font, const char* text) {
    CRect r(left, row.top, left + width, row.bottom);
    DrawDataTextInsetInRect(dc, r, inset, alignment, colour, font, text);
}

// Works on a copy, so the alarm's or mark's own text is never shortened; null becomes an empty
// string. The font must be the one used to draw, or the measured width will not match.
CString Fitted(CDC* dc, int width, const char* text, CFont* font) {
    CString s(text ? text : "");
    FitTextWithEllipsis(dc, width, s, font);
    return s;
}

// The search starts at the gadget itself and climbs the parents; null means it does not sit inside
// a list.
CGList* ListOf(CGPrimitive* gadget) {
    for (CGCore* c = gadget; c; c = c->GetParent())
        if (auto* list = dynamic_cast<CGList*>(c)) return list;
    return nullptr;
}

CGKQDocument* DocumentOf(CGPrimitive* gadget) {
    CGPrimitive* root = gadget ? gadget->GetRoot() : nullptr;
    return root ? dynamic_cast<CGKQDocument*>(root->GetParent()) : nullptr;
}

// For example 12 s and 345 ms give 12.345.
double Seconds(const KQTime& t) {
    return t.seconds + t.milliseconds * 0.001;
}

// The file's first sample time as seconds.
double FileStart(CGKQDocument* document) {
    return Seconds(document->m_roundedStart);
}
} // namespace

// ---- Both screens ---------------------------------------------------------------------

CGKQListScreenSpan::CGKQListScreenSpan(CGCore* parent, int id, DWORD state, COLORREF background,
                                       UINT icons, UINT iconMask)
    : CGListScreen(parent, id, state, background), m_icons(GetBitmapResource(icons)),
      m_iconMask(GetBitmapResource(iconMask)) {}

// The ends are stored in the order given, so the start may be later than the end, as when cursor B
// lies before cursor A. Readers put them in order themselves. A value of -1 means there is no
// span.
void CGKQListScreenSpan::StoreSpan(int startS, int startMs, int endS, int endMs) {
    m_spanStartS = startS;
    m_spanStartMs = startMs;
    m_spanEndS = endS;
    m_spanEndMs = endMs;
}

// Layout comes before drawing because row count and row width may both have changed. A screen
// outside a list skips the layout and redraws only itself.
void CGKQListScreenSpan::Rearrange() {
    CGList* list = ListOf(this);
    if (list) list->ArrangeTree();
    // The header row (captions, column widths) and the bars change with the
    // rows: the whole list is drawn again.
    CGPrimitive* shown = list ? static_cast<CGPrimitive*>(list) : this;
    // A list on a hidden tab is still laid out above, but not painted.
    if (shown->HasEffectiveState(GS_VISIBLE)) shown->Redraw();
}

// ---- Alarm screen ---------------------------------------------------------------------

CGKQListScreenAlarm::CGKQListScreenAlarm(CGCore* parent, int id, DWORD state, COLORREF background)
    : CGKQListScreenSpan(parent, id, state, background, IDB_ALARM_ICONS, IDB_ALARM_ICONS_MASK) {}

// A mode outside 0 to 2 gives width 0, which removes the label column from the row width, the
// screen and the printout alike.
int CGKQListScreenAlarm::LabelWidth(int labelMode) {
    return labelMode >= 0 && labelMode <= 2 ? AlarmCols().label[labelMode] : 0;
}

// Null for a missing manager or a row out of range. Drawing, selecting and highlighting all rely
// on this check instead of testing the row themselves.
CGKQAlarmData* CGKQListScreenAlarm::AlarmAt(int row) const {
    if (!m_alarms || row < 0 || row >= m_alarms->GetChildCount()) return nullptr;
    return m_alarms->GetAlarm(row);
}

int CGKQListScreenAlarm::GetRowCount() {
    return m_alarms ? m_alarms->GetChildCount() : 0;
}

// Has to match the columns DrawRowContent steps through. In the non-Japanese build with label mode
// 0 this is 105 + 84 + 63 + 12 + 4 + 2 * 210 = 688.
int CGKQListScreenAlarm::GetRowWidth() {
    const AlarmColumns& c = AlarmCols();
    return LabelWidth(m_labelMode) + c.level + c.type + c.icon + c.gap + 2 * c.time;
}

// Used when the span comes from the cursors. Clearing the two alarms makes IsRowSelected fall back
// to the stored span. The raw setter is used because this class's SetSelection(-1, -1) would reset
// that span to -1.
void CGKQListScreenAlarm::SetTimeRange(int startS, int startMs, int endS, int endMs) {
    StoreSpan(startS, startMs, endS, endMs);
    m_firstAlarm = m_lastAlarm = nullptr;
    SetSelectionRaw(-1, -1);
}

// Turns rows into a time span from the earliest on time to the latest off time. If row 2 lasts
// from 10.0 to 12.5 and row 3 from 8.0 to 9.0, selecting 2 to 3 gives 8.0 to 12.5, and selecting 3
// to 2 gives 12.5 to 8.0.
void CGKQListScreenAlarm::SetSelection(int a, int b) {
    if (a < 0 || b < 0 || GetRowCount() == 0) {
        m_firstAlarm = m_lastAlarm = nullptr;
        m_spanStartS = m_spanStartMs = m_spanEndS = m_spanEndMs = -1;
        CGListScreen::SetSelection(a, b);
        return;
    }
    const int count = GetRowCount();
    // Rows past the end are pulled back to the last one: with 5 rows, 3 and 9 become 3 to 4.
    const int lo = std::min(std::min(a, b), count - 1), hi = std::min(std::max(a, b), count - 1);
    CGKQAlarmData *first = nullptr, *last = nullptr;
    // Every row in the range is examined because the list can be sorted by any column, so the
    // extreme times need not be at its ends.
    for (int row = lo; row <= hi; ++row) {
        CGKQAlarmData* alarm = AlarmAt(row);
        if (!alarm) continue;
        if (!first || alarm->CompareOnTime(*first) < 0) first = alarm;
        if (!last || alarm->CompareOffTime(*last) > 0) last = alarm;
    }
    m_firstAlarm = first;
    m_lastAlarm = last;
    if (first && last) {
        KQTime on = first->m_onTime, off = last->GetOffTime();
        // b is the end of the selection that may lie above a. The direction is kept in the span,
        // so a selection made upwards puts the later time in the start.
        if (b >= a) {
            m_spanStartS = on.seconds, m_spanStartMs = on.milliseconds;
            m_spanEndS = off.seconds, m_spanEndMs = off.milliseconds;
        } else {
            m_spanStartS = off.seconds, m_spanStartMs = off.milliseconds;
            m_spanEndS = on.seconds, m_spanEndMs = on.milliseconds;
        }
    }
    CGListScreen::SetSelection(a, b);
}

// An alarm is highlighted when its on-to-off interval overlaps the span, and touching is enough.
// With a span of 10.0 to 20.0, an alarm from 5.0 to 10.0 is selected and one starting at 20.001 is
// not. Rows that were not picked can therefore light up too.
BOOL CGKQListScreenAlarm::IsRowSelected(int row) {
    if (m_spanStartMs < 0 || m_spanEndMs < 0) return FALSE;
    CGKQAlarmData* alarm = AlarmAt(row);
    if (!alarm) return FALSE;
    const KQTime on = alarm->m_onTime, off = alarm->GetOffTime();
    // After a row selection the limits come from the two remembered alarms, which are already in
    // time order whatever the direction of the selection.
    if (m_firstAlarm && m_lastAlarm) {
        const KQTime from = m_firstAlarm->m_onTime, to = m_lastAlarm->GetOffTime();
        return CGKQAlarmData::CompareTimes(from.seconds, from.milliseconds, off.seconds,
                                           off.milliseconds) <= 0 &&
               CGKQAlarmData::CompareTimes(on.seconds, on.milliseconds, to.seconds,
                                           to.milliseconds) <= 0;
    }
    // After a cursor move only the stored span is available, and it may be reversed, so it is put
    // in order before the overlap test.
    KQTime lo{m_spanStartS, m_spanStartMs}, hi{m_spanEndS, m_spanEndMs};
    if (Seconds(hi) < Seconds(lo)) std::swap(lo, hi);
    return CGKQAlarmData::CompareTimes(off.seconds, off.milliseconds, lo.seconds,
                                       lo.milliseconds) >= 0 &&
           CGKQAlarmData::CompareTimes(hi.seconds, hi.milliseconds, on.seconds, on.milliseconds) >=
               0;
}

void CGKQListScreenAlarm::DrawRow(CDC* dc, const CRect& rect, int row) {
    BOOL selected = IsRowSelected(row);
    if (selected)
        DrawRectangle(dc, rect.left, rect.top, rect.right, rect.bottom, 1, 1, kSelectedRow,
                      kSelectedRow);
    DrawRowContent(dc, rect, row, selected);
}

// Draws the columns from left to right, with x as the running left edge. Changing a column here
// means changing GetRowWidth and the header as well.
void CGKQListScreenAlarm::DrawRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) {
    CGKQAlarmData* alarm = AlarmAt(row);
    if (!alarm) return;
    const AlarmColumns& c = AlarmCols();
    const COLORREF colour = selected ? kRed : kBlack;
    CFont* font = CGFont::GetFontHandle(m_font);
    int x = rect.left;
    const int w = LabelWidth(m_labelMode);
    // The text is fitted to 8 less than the column, 4 for the inset on each side: a column of 105
    // leaves 97 for text.
    if (w > 0)
        Cell(dc, x, w, rect, 4, GA_LEFT, colour, font,
             Fitted(dc, w - 8, alarm->GetLabelText(m_labelMode), font));
    x += w;
    char level[16];
    std::snprintf(level, sizeof level, "%d", alarm->GetLevel());
    Cell(dc, x, c.level, rect, 4, GA_CENTRE, colour, font, level);
    x += c.level;
    Cell(dc, x, c.type, rect, 4, GA_CENTRE, colour, font, alarm->GetLevelName());
    x += c.type;
    // The alarm type is used directly as the cell index; a type beyond the icon strip leaves the
    // column blank.
    DrawCell(dc, CRect(x, rect.top, x + c.icon, rect.bottom), m_icons, m_iconMask, kAlarmIconSize,
             alarm->GetType());
    x += c.icon + c.gap;
    Cell(dc, x, c.time, rect, 0, GA_RIGHT, colour, font,
         FormatListTime(alarm->m_onTime.seconds, alarm->m_onTime.milliseconds));
    x += c.time;
    // The off time is left blank when the alarm has no interval or the interval's last is
    // negative.
    const KQDllAlarmData* interval = alarm->GetInterval();
    if (interval && interval->last >= 0)
        Cell(dc, x, c.time, rect, 0, GA_RIGHT, colour, font,
             FormatListTime(alarm->m_offTime.seconds, alarm->m_offTime.milliseconds));
}

// The printed row differs from the screen row: no icon, all text black, selection ignored, and
// each width and inset multiplied by the print scale. At scale 4 a label column of 105 becomes 420
// wide, with 420 - 32 = 388 for the text.
void CGKQListScreenAlarm::PrintRowContent(CDC* dc, const CRect& rect, int row, BOOL) {
    CGKQAlarmData* alarm = AlarmAt(row);
    if (!alarm) return;
    const AlarmColumns& c = AlarmCols();
    const int s = GetPrintScale();
    CFont* font = CGFont::GetFontHandle(m_printFont);
    int x = rect.left;
    const int w = LabelWidth(m_labelMode) * s;
    if (w > 0)
        Cell(dc, x, w, rect, 4 * s, GA_LEFT, kBlack, font,
             Fitted(dc, w - 8 * s, alarm->GetLabelText(m_labelMode), font));
    x += w;
    char level[16];
    std::snprintf(level, sizeof level, "%d", alarm->GetLevel());
    Cell(dc, x, c.level * s, rect, 0, GA_LEFT, kBlack, font, level);
    x += c.level * s;
    Cell(dc, x, c.printType * s, rect, 0, GA_LEFT, kBlack, font, alarm->GetLevelName());
    x += c.printType * s;
    Cell(dc, x, c.time * s, rect, 0, GA_LEFT, kBlack, font,
         FormatListTime(alarm->m_onTime.seconds, alarm->m_onTime.milliseconds));
    x += c.time * s;
    const KQDllAlarmData* interval = alarm->GetInterval();
    if (interval && interval->last >= 0)
        Cell(dc, x, c.time * s, rect, 0, GA_LEFT, kBlack, font,
             FormatListTime(alarm->m_offTime.seconds, alarm->m_offTime.milliseconds));
}

// Both are null after an empty selection or after the span was set from the cursors. The alarms
// still belong to the manager, so the caller must not delete them.
void CGKQListScreenAlarm::GetSelectedAlarms(CGKQAlarmData*& first, CGKQAlarmData*& last) {
    first = m_firstAlarm;
    last = m_lastAlarm;
}

// The order matters: SetTimeRange clears the row selection, so the select-all case has to come
// after it. It then replaces the cursor span with the span of all the alarms.
void CGKQListScreenAlarm::TakeCursors(CGKQDocument* document) {
    SetTimeRange(document->m_cursorA.seconds, document->m_cursorA.milliseconds,
                 document->m_cursorB.seconds, document->m_cursorB.milliseconds);
    if (document->m_selectAll && GetRowCount() > 0) SetSelection(0, GetRowCount() - 1);
}

void CGKQListScreenAlarm::OnNotify(int code, void* data) {
    // The cast is unchecked, so whoever sends a notification with data to this screen must pass
    // the document.
    auto* document = static_cast<CGKQDocument*>(data);
    if (!document) {
        CGListScreen::OnNotify(code, data);
        return;
    }
    switch (code) {
    case KQN_LAYOUT_MODE:
        // The manager has to be taken before TakeCursors, which counts its rows and may select
        // them all.
        m_alarms = document->m_alarms;
        m_labelMode = document->m_labelMode;
        m_displayFormat = document->m_displayFormat;
        m_fileStart = FileStart(document);
        TakeCursors(document);
        break;
    // The label mode changes only the text and width of the first column, so the selection is left
    // as it is.
    case KQN_LABEL_CHANNEL_NO:
    case KQN_LABEL_TAG_COMMENT:
    case KQN_LABEL_TAG_NO:
        m_labelMode = document->m_labelMode;
        break;
    case KQN_CURSOR_A:
    case KQN_CURSOR_B:
        TakeCursors(document);
        break;
    case KQN_DISPLAY_FORMAT:
        m_displayFormat = document->m_displayFormat;
        m_fileStart = FileStart(document);
        break;
    // Codes that change nothing here go to the base class and skip the costly layout and redraw
    // below.
    default:
        CGListScreen::OnNotify(code, data);
        return;
    }
    CGListScreen::OnNotify(code, data);
    Rearrange();
}

// ---- Mark screen ----------------------------------------------------------------------

CGKQListScreenMark::CGKQListScreenMark(CGCore* parent, int id, DWORD state, COLORREF background)
    : CGKQListScreenSpan(parent, id, state, background, IDB_LIST_MARKERS, IDB_LIST_MARKERS_MASK) {}

int CGKQListScreenMark::GetRowCount() {
    return m_marks ? m_marks->GetChildCount() : 0;
}

// In the non-Japanese build 210 + 161 + 273 + 91 + 77 = 812; must match the columns of
// DrawRowContent.
int CGKQListScreenMark::GetRowWidth() {
    const MarkColumns& c = MarkCols();
    return c.time + c.text + c.group + c.marker + c.kind;
}

void CGKQListScreenMark::SetTimeRange(int startS, int startMs, int endS, int endMs) {
    StoreSpan(startS, startMs, endS, endMs);
    // Only the rows are cleared: the span just stored stays for the
    // highlight.
    CGListScreen::SetSelection(-1, -1);
}

// Unlike the alarm list, the span always runs from the earliest to the latest mark, whatever the
// direction of the selection. Rows at 30.0, 10.0 and 20.0 give 10.0 to 30.0 either way.
void CGKQListScreenMark::SetSelection(int a, int b) {
    const int count = GetRowCount();
    if (a < 0 || b < 0 || count == 0) {
        m_spanStartS = m_spanStartMs = m_spanEndS = m_spanEndMs = -1;
        CGListScreen::SetSelection(-1, -1);
        return;
    }
    const int lo = std::min(std::min(a, b), count - 1), hi = std::min(std::max(a, b), count - 1);
    CGKQMarkData *earliest = nullptr, *latest = nullptr;
    for (int row = lo; row <= hi; ++row) {
        CGKQMarkData* mark = m_marks->GetKQMark(row);
        if (!mark) continue;
        if (!earliest || mark->TimeSeconds() < earliest->TimeSeconds()) earliest = mark;
        if (!latest || mark->TimeSeconds() > latest->TimeSeconds()) latest = mark;
    }
    if (earliest && latest) {
        m_spanStartS = earliest->m_time.seconds, m_spanStartMs = earliest->m_time.milliseconds;
        m_spanEndS = latest->m_time.seconds, m_spanEndMs = latest->m_time.milliseconds;
    }
    CGListScreen::SetSelection(a, b);
}

// A mark is a single moment, so it is selected when it lies within the span, both ends included. A
// -1 in any of the four fields means there is no span.
BOOL CGKQListScreenMark::IsRowSelected(int row) {
    if (m_spanStartS == -1 || m_spanStartMs == -1 || m_spanEndS == -1 || m_spanEndMs == -1)
        return FALSE;
    CGKQMarkData* mark =
        m_marks && row >= 0 && row < GetRowCount() ? m_marks->GetKQMark(row) : nullptr;
    if (!mark) return FALSE;
    double a = m_spanStartS + m_spanStartMs * 0.001, b = m_spanEndS + m_spanEndMs * 0.001;
    // The span may come from cursors that are in reverse order.
    if (b < a) std::swap(a, b);
    const double t = mark->TimeSeconds();
    return a <= t && t <= b;
}

void CGKQListScreenMark::DrawRow(CDC* dc, const CRect& rect, int row) {
    BOOL selected = IsRowSelected(row);
    if (selected)
        DrawRectangle(dc, rect.left, rect.top, rect.right, rect.bottom, 1, 1, kSelectedRow,
                      kSelectedRow);
    DrawRowContent(dc, rect, row, selected);
}

namespace {
// Groups count from 0 but are shown from 1, padded to two places: group 0 named Pump reads "
// 1:Pump". A negative group gives an empty text, and a group that cannot be found keeps its number
// without a name. The document is reached as the parent of the mark manager.
CString GroupText(CGKQMarkDataManager* marks, const CGKQMarkData& mark) {
    if (mark.m_group < 0) return CString("");
    auto* document = dynamic_cast<CGKQDocument*>(marks->GetParent());
    CGKQGroupData* group = document && document->GetGroupManager()
                               ? document->GetGroupManager()->Group(mark.m_group)
                               : nullptr;
    char text[64];
    // A long name is cut so that the whole text fits in 63 characters.
    std::snprintf(text, sizeof text, "%2d:%s", mark.m_group + 1, group ? group->GetName() : "");
    return CString(text);
}

CString KindText(const CGKQMarkData& mark) {
    return mark.IsTrigger() ? LoadText(IDS_LIST_TRIGGER, "Trigger")
                            : LoadText(IDS_LIST_MARK, "Mark");
}

} // namespace

void CGKQListScreenMark::DrawRowContent(CDC* dc, const CRect& rect, int row, BOOL selected) {
    CGKQMarkData* mark = m_marks ? m_marks->GetKQMark(row) : nullptr;
    if (!mark) return;
    const MarkColumns& c = MarkCols();
    const COLORREF colour = selected ? kRed : kBlack;
    CFont* font = CGFont::GetFontHandle(m_font);
    // The rounded time is for display only; highlighting compares the time from TimeSeconds.
    const KQTime t = mark->GetRoundedTime();
    int x = rect.left;
    Cell(dc, x, c.time, rect, 4, GA_RIGHT, colour, font, FormatListTime(t.seconds, t.milliseconds));
    x += c.time;
    Cell(dc, x, c.text, rect, 4, GA_LEFT, colour, font,
         Fitted(dc, c.text - 4, mark->GetText(), font));
    x += c.text;
    Cell(dc, x, c.group, rect, 4, GA_LEFT, colour, font,
         Fitted(dc, c.group - 8, GroupText(m_marks, *mark), font));
    x += c.group;
    // A kind without a marker draws nothing, but x still moves on so the last column stays
    // aligned.
    DrawCell(dc, CRect(x, rect.top, x + c.marker, rect.bottom), m_icons, m_iconMask,
             kMarkerIconSize, MarkerCell(mark->GetKind()));
    x += c.marker;
    Cell(dc, x, c.kind, rect, 4, GA_LEFT, colour, font,
         Fitted(dc, c.kind - 4, KindText(*mark), font));
}

// Same columns as on the screen, scaled and all in black. The margin is scaled together with the
// width: at scale 4 a text column of 161 is 644 wide and its text is fitted to (161 - 4) * 4 =
// 628.
void CGKQListScreenMark::PrintRowContent(CDC* dc, const CRect& rect, int row, BOOL) {
    CGKQMarkData* mark = m_marks ? m_marks->GetKQMark(row) : nullptr;
    if (!mark) return;
    const MarkColumns& c = MarkCols();
    const int s = GetPrintScale();
    CFont* font = CGFont::GetFontHandle(m_printFont);
    const KQTime t = mark->GetRoundedTime();
    int x = rect.left;
    Cell(dc, x, c.time * s, rect, 0, GA_LEFT, kBlack, font,
         FormatListTime(t.seconds, t.milliseconds));
    x += c.time * s;
    Cell(dc, x, c.text * s, rect, 0, GA_LEFT, kBlack, font,
         Fitted(dc, (c.text - 4) * s, mark->GetText(), font));
    x += c.text * s;
    Cell(dc, x, c.group * s, rect, 0, GA_LEFT, kBlack, font,
         Fitted(dc, (c.group - 8) * s, GroupText(m_marks, *mark), font));
    x += c.group * s;
    // On paper the marker picture is replaced by a text for the mark's kind.
    Cell(dc, x, c.marker * s, rect, 0, GA_LEFT, kBlack, font, MarkOriginText(mark->GetKind()));
    x += c.marker * s;
    Cell(dc, x, c.kind * s, rect, 0, GA_LEFT, kBlack, font,
         Fitted(dc, (c.kind - 4) * s, KindText(*mark), font));
}

// A cursor move needs only the new span, so all is false then. The other notifications also fetch
// the manager, format and start time again.
void CGKQListScreenMark::Take(CGKQDocument* document, bool all) {
    if (all) {
        m_marks = document->GetMarkManager();
        m_displayFormat = document->m_displayFormat;
        m_fileStart = FileStart(document);
    }
    SetTimeRange(document->m_cursorA.seconds, document->m_cursorA.milliseconds,
                 document->m_cursorB.seconds, document->m_cursorB.milliseconds);
}

// Unlike the alarm screen, the base class receives the code last, after any rearranging, and does
// so for handled and unhandled codes alike.
void CGKQListScreenMark::OnNotify(int code, void* data) {
    auto* document = static_cast<CGKQDocument*>(data);
    if (document) {
        switch (code) {
        case KQN_LAYOUT_MODE:
        case KQN_CHANNELS_RELOADED:
        case KQN_MARKS:
        case KQN_DISPLAY_FORMAT:
            Take(document, true);
            Rearrange();
            break;
        case KQN_CURSOR_A:
        case KQN_CURSOR_B:
            Take(document, false);
            Rearrange();
            break;
        default:
            break;
        }
    }
    CGListScreen::OnNotify(code, data);
}

// ---- Flat header button ---------------------------------------------------------------

CGKQFlatButton::CGKQFlatButton(CGCore* parent, int id, DWORD state, int width, int fontHeight,
                               const char* caption, const char* printCaption)
    : CGPushButton(parent, id, state, 0, 0, width, 18, fontHeight, caption),
      m_printCaption(printCaption ? printCaption : "") {}

// The face is drawn one pixel inside the gadget's edge. The arrow comes last so that the face does
// not cover it.
void CGKQFlatButton::DrawFace(CDC* dc, COLORREF light, COLORREF shadow, COLORREF text) {
    CRect r;
    GetRectInRoot(r);
    r.DeflateRect(1, 1);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, kButtonFace, light, shadow);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_CENTRE, text,
                   CGFont::GetFontHandle(m_font), m_caption);
    DrawSortArrow(dc, r);
}

void CGKQFlatButton::DrawRaisedFace(CDC* dc) {
    // The same colour for both edges is what makes the button look flat.
    DrawFace(dc, kButtonLine, kButtonLine, kBlack);
}

void CGKQFlatButton::DrawPressedFace(CDC* dc) {
    // A dark upper edge with a white lower one makes the button look pushed in.
    DrawFace(dc, kPressedLight, kWhite, kRed);
}

// The caption is centred, so the arrow starts one pixel past its right end. In a rectangle from 0
// to 100 with a caption 40 wide, x is 20 + 50 + 1 = 71.
void CGKQFlatButton::DrawSortArrow(CDC* dc, const CRect& rect) {
    if (!m_arrowShown || !dc) return;
    CFont* font = CGFont::GetFontHandle(m_font);
    // The caption must be measured in the font it is drawn with; the previous font is put back
    // before the polygon is drawn.
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const int w = dc->GetTextExtent(m_caption).cx;
    if (old) dc->SelectObject(old);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const int x = w / 2 + cx + 1;
    // y grows downwards, so a base of 3 puts the flat side below and the tip above: the arrow
    // points up for direction 1 and down for 0.
    const int base = m_arrowDirection ? 3 : -3;
    POINT points[3] = {{x, cy + base}, {x + 4, cy + base}, {x + 2, cy - base}};
    DrawFilledPolygon(dc, 3, points, kArrowFill, kArrowLine);
}

void CGKQFlatButton::OnNotify(int code, void* data) {
    if (code == KQN_MARKS) {
        CGList* list = ListOf(this);
        // Only the buttons above the mark list lose their arrow, since new or changed marks may
        // break the shown order. Alarm buttons also get here but find no mark screen in their
        // list. The next sort direction is kept.
        if (list && list->FindChildById(IDG_LIST_MARK_SCREEN)) {
            m_arrowShown = 0;
            Redraw();
        }
        return;
    }
    CGPushButton::OnNotify(code, data);
}

void CGKQFlatButton::ArrangePrintChildren(int scale) {
    CGPushButton::ArrangePrintChildren(scale);
    // Set after the base class has arranged, so that this size is the one used for printing.
    m_printFont = GetFontBySize((kq::IsJapaneseBuild() ? 12 : 14) * scale, 0, 0);
}

// Prints only the print caption, which can differ from the one on screen, without frame or arrow.
void CGKQFlatButton::DrawPrint(CDC* dc, CPrintInfo*) {
    CRect r;
    GetPrintRectInRoot(r);
    DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_LEFT, kBlack,
                   CGFont::GetFontHandle(m_printFont), m_printCaption);
}

// ---- Sorting --------------------------------------------------------------------------

namespace {
// The arrow and direction bookkeeping after a sort by `button`'s column:
// the other buttons of its header row lose their arrows and start
// ascending again; the list's selection is dropped.
void FinishSort(CGKQFlatButton* button, int screenId) {
    // The direction just used becomes the arrow's, and the next one flips: next 1 shows an
    // ascending arrow and leaves 0 for the following click. This has to run after the sort, which
    // still reads the old m_nextDirection.
    button->m_arrowDirection = button->m_nextDirection;
    button->m_nextDirection = button->m_nextDirection ? 0 : 1;
    button->m_arrowShown = 1;
    if (CGCore* row = button->GetParent()) {
        for (int n = 0; n < row->GetChildCount(); ++n) {
            auto* other = dynamic_cast<CGKQFlatButton*>(row->GetChild(n));
            if (!other || other == button) continue;
            other->m_arrowShown = 0;
            other->m_nextDirection = 1;
        }
    }
    // The rows have moved, so the old row numbers would point at other items.
    if (CGList* list = ListOf(button))
        if (auto* screen = dynamic_cast<CGListScreen*>(list->FindChildById(screenId)))
            screen->SetSelectionRaw(-1, -1);
    if (CGPrimitive* root = button->GetRoot()) {
        root->Redraw();
        root->ShowOnScreen();
    }
}

// Shared body of the alarm header callbacks; the manager's sort method is chosen at compile time.
template <void (CGKQAlarmDataManager::*Sort)()>
void SortAlarms(CGPrimitive* gadget, void* data, DWORD bit) {
    auto* button = dynamic_cast<CGKQFlatButton*>(gadget);
    // data is the address of a manager pointer, not the manager, so the pointer's value is read at
    // the time of the click. Either level may be null.
    auto* alarms = data ? static_cast<CGKQAlarmDataManager*>(*static_cast<void**>(data)) : nullptr;
    // With no alarms nothing happens at all: the arrow and the next direction stay as they were.
    if (!button || !alarms || alarms->GetChildCount() == 0) return;
    CWaitCursor wait;
    // The bit is the reverse of the button's direction: next direction 1 clears it and 0 sets it.
    // It must be in place before the sort runs, and the bits of the other columns are not touched.
    if (button->m_nextDirection)
        alarms->m_directions &= ~bit;
    else
        alarms->m_directions |= bit;
    (alarms->*Sort)();
    FinishSort(button, IDG_LIST_ALARM_SCREEN);
}

// Works like SortAlarms, but the manager holds one sort column and one direction, and the
// direction is passed on without being reversed.
template <void (CGKQMarkDataManager::*Sort)()>
void SortMarks(CGPrimitive* gadget, void* data, int key) {
    auto* button = dynamic_cast<CGKQFlatButton*>(gadget);
    auto* marks = data ? static_cast<CGKQMarkDataManager*>(*static_cast<void**>(data)) : nullptr;
    if (!button || !marks || marks->GetChildCount() == 0) return;
    CWaitCursor wait;
    // Column and direction are stored before the sort method is called.
    marks->m_sortColumn = key;
    marks->m_sortDirection = button->m_nextDirection;
    (marks->*Sort)();
    FinishSort(button, IDG_LIST_MARK_SCREEN);
}
} // namespace

// In each of these callbacks the sort method and the direction bit must belong to the same column,
// or the wrong bit is changed.
void OnSortAlarmChannel(CGPrimitive* button, int, void* data) {
    SortAlarms<&CGKQAlarmDataManager::ToggleSortChannel>(button, data,
                                                         CGKQAlarmDataManager::kDirChannel);
}
void OnSortAlarmLevel(CGPrimitive* button, int, void* data) {
    SortAlarms<&CGKQAlarmDataManager::ToggleSortLevel>(button, data,
                                                       CGKQAlarmDataManager::kDirLevel);
}
void OnSortAlarmType(CGPrimitive* button, int, void* data) {
    SortAlarms<&CGKQAlarmDataManager::ToggleSortType>(button, data, CGKQAlarmDataManager::kDirType);
}
void OnSortAlarmOnTime(CGPrimitive* button, int, void* data) {
    SortAlarms<&CGKQAlarmDataManager::ToggleSortOnTime>(button, data,
                                                        CGKQAlarmDataManager::kDirOnTime);
}
void OnSortAlarmOffTime(CGPrimitive* button, int, void* data) {
    SortAlarms<&CGKQAlarmDataManager::ToggleSortOffTime>(button, data,
                                                         CGKQAlarmDataManager::kDirOffTime);
}
// The mark callbacks likewise pair each sort method with its own column key.
void OnSortMarkTime(CGPrimitive* button, int, void* data) {
    SortMarks<&CGKQMarkDataManager::SortByTime>(button, data, CGKQMarkDataManager::kSortTime);
}
void OnSortMarkText(CGPrimitive* button, int, void* data) {
    SortMarks<&CGKQMarkDataManager::SortByText>(button, data, CGKQMarkDataManager::kSortText);
}
void OnSortMarkGroup(CGPrimitive* button, int, void* data) {
    SortMarks<&CGKQMarkDataManager::SortByGroup>(button, data, CGKQMarkDataManager::kSortGroup);
}
void OnSortMarkKind(CGPrimitive* button, int, void* data) {
    SortMarks<&CGKQMarkDataManager::SortByKind>(button, data, CGKQMarkDataManager::kSortKind);
}
void OnSortMarkTrigger(CGPrimitive* button, int, void* data) {
    SortMarks<&CGKQMarkDataManager::SortByTrigger>(button, data, CGKQMarkDataManager::kSortTrigger);
}

// ---- Selection to cursors -------------------------------------------------------------

void OnListSelectionChanged(CGPrimitive* gadget, int, void* data) {
    auto* screen = dynamic_cast<CGListScreen*>(gadget);
    auto* root = data ? *static_cast<CGKQVWListRoot**>(data) : nullptr;
    CGKQDocument* document = root ? dynamic_cast<CGKQDocument*>(root->GetParent()) : nullptr;
    if (!screen || !document) return;
    int code = 0;
    const KQTime start = screen->GetRangeStart(), end = screen->GetRangeEnd();
    // A cursor is written only when it differs. Clearing m_selectAll matters, because otherwise
    // the alarm screen would select every row again at the next cursor notification.
    if (start.seconds != document->m_cursorA.seconds ||
        start.milliseconds != document->m_cursorA.milliseconds) {
        document->m_cursorA = start;
        document->m_selectAll = 0;
        document->SetModifiedFlag(TRUE);
        code = KQN_CURSOR_A;
    }
    if (end.seconds != document->m_cursorB.seconds ||
        end.milliseconds != document->m_cursorB.milliseconds) {
        document->m_cursorB = end;
        document->m_selectAll = 0;
        document->SetModifiedFlag(TRUE);
        // When both cursors changed, only this later code is sent. That is enough for the two list
        // screens, which read both cursors on either code.
        code = KQN_CURSOR_B;
    }
    // An unchanged span sends nothing, so repeating a selection causes no further notifications.
    if (code == 0) return;
    // The list's own window is left out, because a cursor notification would clear the row
    // selection just made there.
    document->NotifyRootsExceptWindow(root->GetWindow(), code, document);
    // The other tab's list follows the new span.
    if (auto* strip = dynamic_cast<CGPageController*>(root->GetFirstChild())) {
        for (int n = 0; n < strip->GetChildCount(); ++n) {
            auto* page = dynamic_cast<CGSmartTabPage*>(strip->GetChild(n));
            // The page holding this screen is skipped for the same reason. The other pages share
            // the excluded window, so they have to be told directly.
            if (!page || page->FindDescendantById(screen->GetId())) continue;
            page->OnNotify(code, document);
        }
    }
}
