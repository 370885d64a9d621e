// Copy of the Alarm/Mark List window: the alarm lines or the mark lines of
// the shown tab as fixed-column text on the clipboard.
#include "GKQAlarmData.h"
#include "GKQAlarmDataManager.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "ViewerAppResource.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "gadget/GHelpers.h"
#include "gadget/GPrimitive.h"

#include "platform/Clipboard.h"
#include "platform/CmdUI.h"
#include "platform/Window.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The widest alarm line: label 32, level 2, name 6, on time 24, off time 24 and CR LF 2 make 90.
constexpr size_t kAlarmLineBytes = 90;
// A mark line: time 23, text 33, group 20, origin 9, kind 9 and CR LF 2 make 96.
constexpr size_t kMarkLineBytes = 96;
// Length of a time such as 2024/01/31 12:34:56.789.
constexpr size_t kTimeChars = 23;

// A missing or empty resource string gives the fallback, so the columns keep their text.
CString LoadText(UINT id, const char* fallback) {
    CString text;
    if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
    return text;
}

// The text cut to `width` bytes (a double-byte character is not split)
// and padded with spaces to that width.
std::string Field(const char* text, int width) {
    CString s(text ? text : "");
    TruncateMbcsText(width, s);
    std::string out = s.GetString();
    // A second limit after the character-wise cut: were the text still longer than width, the
    // subtraction below would wrap to a huge count. "Pump" at width 7 gets three spaces.
    if (out.size() > static_cast<size_t>(width)) out.resize(static_cast<size_t>(width));
    out.append(static_cast<size_t>(width) - out.size(), ' ');
    return out;
}

double Seconds(const KQTime& t) {
    return t.seconds + t.milliseconds * 0.001;
}

// The two cursors in time order.
void CursorSpan(const CGKQDocument& document, KQTime& from, KQTime& to) {
    from = document.m_cursorA;
    to = document.m_cursorB;
    if (Seconds(to) < Seconds(from)) std::swap(from, to);
}

HGLOBAL AllocateLines(int count, size_t lineBytes, char fill) {
    // No lines, no block. CopyListToClipboard then skips SetClipboardData and the emptied
    // clipboard stays empty.
    if (count <= 0) return nullptr;
    // The clipboard takes movable global memory, so the block has to be locked whenever it is
    // written.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * lineBytes);
    if (!block) return nullptr;
    // The memory comes zeroed, so only another fill character needs a pass of its own.
    if (fill) {
        if (void* p = GlobalLock(block)) {
            std::memset(p, fill, count * lineBytes);
            GlobalUnlock(block);
        }
    }
    return block;
}

// The final CR LF of the written text becomes two NULs.
void EndText(char* start, char* end) {
    // CF_TEXT must end in a NUL, and a block full of full-width lines has no spare byte for it.
    // With two lines of 90 bytes, bytes 178 and 179 become the end. If nothing was written,
    // nothing is touched.
    if (end - start >= 2 && end[-2] == '\r' && end[-1] == '\n') end[-2] = end[-1] = '\0';
}

} // namespace

// An origin number without a name gives an empty text, which the caller pads to the column width.
CString MarkOriginText(int kind) {
    switch (kind) {
    case 1:
        return LoadText(IDS_LIST_ORIGIN_MATH, "Math");
    case 2:
        return LoadText(IDS_LIST_ORIGIN_MONITOR, "Monitor");
    case 3:
        return LoadText(IDS_LIST_ORIGIN_VIEWER, "Viewer");
    case 14:
        return LoadText(IDS_LIST_ORIGIN_UNIT, "Unit");
    default:
        return CString("");
    }
}

CString FormatListTime(LONG seconds, LONG milliseconds) {
    // Formatted in two passes: the time formatting turns %%03d into %03d, and snprintf then puts
    // the milliseconds there, so 5 ms end as ".005".
    CString format = LoadText(IDS_PREVIEW_TIME_FORMAT, "%Y/%m/%d %H:%M:%S.%%03d");
    CString stamp = CTime(static_cast<time_t>(seconds)).Format(format);
    char text[64];
    std::snprintf(text, sizeof text, stamp.GetString(), static_cast<int>(milliseconds));
    return CString(text);
}

// Returns the place just past the line, where the next one begins. No NUL is written, and the
// buffer needs room for kAlarmLineBytes.
char* CGKQDocument::FormatAlarmLine(const CGKQAlarmData* alarm, char* buffer) const {
    static constexpr int kLabelWidths[3] = {7, 32, 16};
    // A mode outside 0 to 2 falls back to 0 before it is used as an index. The label width sets
    // the line length: 65 bytes in mode 0, 90 in mode 1.
    const int mode = m_labelMode >= 0 && m_labelMode <= 2 ? m_labelMode : 0;
    std::string line = Field(alarm->GetLabelText(mode), kLabelWidths[mode]);
    char level[16];
    // Held to one digit, so the column stays two characters wide.
    std::snprintf(level, sizeof level, " %d", std::clamp(alarm->GetLevel(), 0, 9));
    line += level;
    line += " " + Field(alarm->GetLevelName(), 5);
    line += " " + Field(FormatListTime(alarm->m_onTime.seconds, alarm->m_onTime.milliseconds), 23);
    const KQDllAlarmData* interval = alarm->GetInterval();
    // Without an interval, or with a negative last, no off time is printed; 24 spaces keep the
    // line length the same.
    if (interval && interval->last >= 0)
        line += " " +
                Field(FormatListTime(alarm->m_offTime.seconds, alarm->m_offTime.milliseconds), 23);
    else
        line += std::string(1 + kTimeChars, ' ');
    line += "\r\n";
    // Every field has its width, so a line fits the bytes reserved for it.
    line.resize(std::min(line.size(), kAlarmLineBytes));
    std::memcpy(buffer, line.data(), line.size());
    return buffer + line.size();
}

// The lines of the alarms that are on at some time from `from` to `to`,
// at most `count` of them, in a block of `count` lines filled with `fill`.
HGLOBAL CGKQDocument::MakeAlarmLines(int count, char fill, KQTime from, KQTime to) {
    HGLOBAL block = AllocateLines(count, kAlarmLineBytes, fill);
    if (!block) return nullptr;
    char* start = static_cast<char*>(GlobalLock(block));
    char* at = start;
    int written = 0;
    // The second condition keeps the writing inside the block, which was sized for count lines.
    for (int i = 0; i < m_alarms->GetChildCount() && written < count; ++i) {
        const CGKQAlarmData* alarm = m_alarms->GetAlarm(i);
        const KQTime off = alarm->GetOffTime();
        // Skips an alarm that ended before the span or began after it; touching an end is enough
        // to stay. For 100 to 200 s, an alarm from 50 to 100 is listed and one from 50 to 99 is
        // not.
        if (CGKQAlarmData::CompareTimes(off.seconds, off.milliseconds, from.seconds,
                                        from.milliseconds) < 0 ||
            CGKQAlarmData::CompareTimes(alarm->m_onTime.seconds, alarm->m_onTime.milliseconds,
                                        to.seconds, to.milliseconds) > 0)
            continue;
        at = FormatAlarmLine(alarm, at);
        ++written;
    }
    // Done before unlocking, since start and at are valid only while the block is locked.
    EndText(start, at);
    GlobalUnlock(block);
    return block;
}

HGLOBAL CGKQDocument::MakeAlarmListText(KQTime from, KQTime to) {
    if (!m_alarms) return nullptr;
    const int n =
        m_alarms->CountAlarmsBetween(from.seconds, from.milliseconds, to.seconds, to.milliseconds);
    return MakeAlarmLines(n, 0, from, to);
}

HGLOBAL CGKQDocument::MakeAlarmListTextBetween(const CGKQAlarmData* first,
                                               const CGKQAlarmData* last) {
    if (!m_alarms || !first || !last) return nullptr;
    // The chosen pair gives both the number of lines and the span, from the first one's on time to
    // the last one's off time.
    return MakeAlarmLines(m_alarms->CountAlarmsBetweenAlarms(first, last), ' ', first->m_onTime,
                          last->GetOffTime());
}

HGLOBAL CGKQDocument::MakeMarkListText(KQTime from, KQTime to) {
    CGKQMarkDataManager* marks = GetMarkManager();
    if (!marks) return nullptr;
    const int n =
        marks->CountMarksBetween(from.seconds, from.milliseconds, to.seconds, to.milliseconds);
    HGLOBAL block = AllocateLines(n, kMarkLineBytes, 0);
    if (!block) return nullptr;
    char* start = static_cast<char*>(GlobalLock(block));
    char* at = start;
    int written = 0;
    const double lo = Seconds(from), hi = Seconds(to);
    for (int i = 0; i < marks->GetChildCount() && written < n; ++i) {
        const CGKQMarkData* mark = marks->GetKQMark(i);
        const double t = mark->TimeSeconds();
        // Marks exactly on either end of the span are included.
        if (t < lo || t > hi) continue;
        // Only the printed time is rounded; the test above used the exact one.
        const KQTime rounded = mark->GetRoundedTime();
        std::string line = Field(FormatListTime(rounded.seconds, rounded.milliseconds), 23);
        line += " " + Field(mark->GetText(), 32);
        CGKQGroupData* group = mark->m_group >= 0 && GetGroupManager()
                                   ? GetGroupManager()->Group(mark->m_group)
                                   : nullptr;
        // A mark of no group gets blanks as wide as the number and name columns, 4 + 16.
        if (mark->m_group < 0) {
            line += std::string(20, ' ');
        } else {
            char number[16];
            // Groups count from 0 inside and from 1 on screen: group 0 prints as "  1 ". The limit
            // of 99 keeps the column at four characters.
            std::snprintf(number, sizeof number, " %2d ", std::clamp(mark->m_group + 1, 0, 99));
            line += number + Field(group ? group->GetName() : "", 16);
        }
        line += " " + Field(MarkOriginText(mark->GetKind()), 8);
        line += " " + Field(mark->IsTrigger() ? LoadText(IDS_LIST_TRIGGER, "Trigger")
                                              : LoadText(IDS_LIST_MARK, "Mark"),
                            8);
        line += "\r\n";
        line.resize(std::min(line.size(), kMarkLineBytes));
        std::memcpy(at, line.data(), line.size());
        at += line.size();
        ++written;
    }
    EndText(start, at);
    GlobalUnlock(block);
    return block;
}

int CGKQDocument::CopyListToClipboard() {
    auto* list = dynamic_cast<CKQListSelection*>(FindListRoot());
    if (!list) return 0;
    // The same root seen through another base class, which gives the window that is to own the
    // clipboard.
    auto* root = dynamic_cast<CGPrimitive*>(FindListRoot());
    CWnd* window = root ? root->GetWindow() : nullptr;
    if (!OpenClipboard(window ? window->GetSafeHwnd() : HWND{})) {
        ViewerFrameServices().ShowMessage(kMsgClipboardOpen, nullptr);
        return 0;
    }
    // Emptying makes this window the clipboard's owner and has to come before SetClipboardData.
    // From here on, each way out must close the clipboard.
    if (!EmptyClipboard()) {
        ViewerFrameServices().ShowMessage(kMsgClipboardEmpty, nullptr);
        CloseClipboard();
        return 0;
    }
    KQTime from, to;
    CursorSpan(*this, from, to);
    HGLOBAL block = nullptr;
    switch (list->GetListTab()) {
    case 0: {
        CGKQAlarmData *first = nullptr, *last = nullptr;
        list->GetSelectedAlarmPair(first, last);
        // A complete selection of two alarms wins; with either end missing, the cursor span
        // decides.
        block = first && last ? MakeAlarmListTextBetween(first, last) : MakeAlarmListText(from, to);
        break;
    }
    case 1:
        block = MakeMarkListText(from, to);
        break;
    default:
        // Another tab has no text to give: the clipboard has been emptied and the call still
        // counts as done.
        CloseClipboard();
        return 1;
    }
    // After success the system owns the block and it must not be freed. After a failure it is
    // still ours, so it is released here.
    if (block && !SetClipboardData(CF_TEXT, block)) {
        GlobalFree(block);
        ViewerFrameServices().ShowMessage(kMsgClipboardSet, nullptr);
    }
    CloseClipboard();
    return 1;
}

void CGKQDocument::CanCopyList(CCmdUI* cmdUI) {
    if (!cmdUI) return;
    auto* list = dynamic_cast<CKQListSelection*>(FindListRoot());
    BOOL enable = FALSE;
    if (list) {
        switch (list->GetListTab()) {
        case 0: {
            CGKQAlarmData *first = nullptr, *last = nullptr;
            list->GetSelectedAlarmPair(first, last);
            // Needs both ends of the selection, although the copy itself could fall back to the
            // cursors.
            enable = first && last;
            break;
        }
        case 1: {
            int start = -1, end = -1;
            list->GetSelectedMarkRows(start, end);
            // -1 stands for no row, and one chosen row is enough. The copy takes its marks from
            // the cursor span, not from these rows.
            enable = start != -1 || end != -1;
            break;
        }
        default:
            break;
        }
    }
    cmdUI->Enable(enable);
}
