// The data menu's and tool bar's commands on an opened data file: label
// mode, cursors, marks, the display-format word's time mode, the graph/sheet
// layout mode, the enabling of synchronise and combine, and the question on
// close. Each change marks the MFC document modified and tells the windows.
#include "GKQDocument.h"

#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "MarkDialog.h"
#include "OpenFileRules.h"
#include "ViewerResource.h"

#include "gadget/GTimeFormat.h"
#include "platform/App.h"
#include "platform/CmdUI.h"

namespace {

// A new mark's colour (green) and origin.
constexpr int kNewMarkColour = 0x0200FF00;
// Stored in the kind bits of a mark's flags. EditMark compares GetKind() with it, so text editing
// is offered just for marks made here.
constexpr int kOriginViewer = 3;
// The creator types and the sync-processed word that decide synchronise and
// combine: files the units' software wrote (1 and 6) and files the viewer's
// processing wrote (5), a combined one with the word 2.
constexpr LONG kCreatorUnit = 1;
constexpr LONG kCreatorViewer = 5;
constexpr LONG kCreatorUnitSoftware = 6;
constexpr LONG kCombined = 2;

// The milliseconds alone tell whether a cursor is set: OnEraseCursor writes {0, -1}, while {0, 0}
// is a valid, set time.
bool IsSet(const KQTime& t) {
    return t.milliseconds != -1;
}

// Widened before the multiplication: 1,700,000,000 seconds become 1,700,000,000,000 ms, which a
// 32-bit LONG can't hold.
LONGLONG TimeMs(const KQTime& t) {
    return static_cast<LONGLONG>(t.seconds) * 1000 + t.milliseconds;
}

// GetFullSpan takes a zero time as "nothing found yet", so this differs from an unset cursor with
// its -1.
bool IsZero(const KQTime& t) {
    return t.seconds == 0 && t.milliseconds == 0;
}

} // namespace

void CGKQDocument::Changed(int code) {
    // Set before the windows are told, so that a window asking during the notification already
    // finds the document modified.
    SetModifiedFlag(TRUE);
    NotifyChildren(code, this);
}

// ---- label mode --------------------------------------------------------------------

void CGKQDocument::SetLabelMode(int mode, int code) {
    // Choosing the mode already in use must not mark the document modified, or closing it could
    // ask about saving for nothing.
    if (m_labelMode == mode) return;
    m_labelMode = mode;
    Changed(code);
}

void CGKQDocument::OnShowChannelNo() {
    SetLabelMode(0, KQN_LABEL_CHANNEL_NO);
}

void CGKQDocument::OnShowTagComment() {
    SetLabelMode(1, KQN_LABEL_TAG_COMMENT);
}

void CGKQDocument::OnShowTagNo() {
    SetLabelMode(2, KQN_LABEL_TAG_NO);
}

// ---- cursors -----------------------------------------------------------------------

void CGKQDocument::OnEraseCursor() {
    // -1 ms is what IsSet() looks for. Both cursors are cleared together, which switches off the
    // commands that need a span.
    m_cursorA = KQTime{0, -1};
    m_cursorB = KQTime{0, -1};
    m_selectAll = 0;
    // Both cursors changed, yet one KQN_CURSOR_B goes out for the pair, here and in OnSelectAll.
    Changed(KQN_CURSOR_B);
}

void CGKQDocument::OnSelectAll() {
    // The span is written straight into the cursors. Without a usable time base both become {0,
    // 0}, which still counts as set.
    GetFullSpan(m_cursorA, m_cursorB);
    m_selectAll = 1;
    Changed(KQN_CURSOR_B);
}

void CGKQDocument::OnUpdateEraseCursor(CCmdUI* cmdUI) {
    cmdUI->Enable(IsSet(m_cursorA) && IsSet(m_cursorB));
}

void CGKQDocument::GetFullSpan(KQTime& start, KQTime& end) const {
    // A processed file takes its span from the file's own facts; otherwise the span is the union
    // of the time bases.
    if (m_facts.processingState != 0) {
        start = m_facts.startTime;
        end = m_facts.endTime;
        return;
    }
    start = KQTime{0, 0};
    end = KQTime{0, 0};
    for (const KQTimeBase& base : m_timeBases) {
        // A negative unit marks an entry that takes no part in the span.
        if (base.unit < 0) continue;
        // Earliest start and latest end win. With bases of 100 to 200 s and 50 to 150 s, start
        // goes 100, then 50, while end stays at 200. The zero test lets the first base in, since
        // no start would be below 0.
        if (IsZero(start) || TimeMs(base.start) < TimeMs(start)) start = base.start;
        if (IsZero(end) || TimeMs(base.end) > TimeMs(end)) end = base.end;
    }
}

// ---- marks -------------------------------------------------------------------------

int CGKQDocument::RunMarkDialog(KQMarkDialogValues& values) {
    CWinApp* app = AfxGetApp();
    CMarkDialog dialog(app ? app->m_pMainWnd : nullptr);
    dialog.Fill(values.text.c_str(), values.groupScope, values.type, values.showTime,
                values.editable);
    const int result = static_cast<int>(dialog.DoModal());
    // On any answer but OK the caller's values stay as they were, so a cancelled dialog changes
    // nothing.
    if (result != IDOK) return result;
    values.text = dialog.m_text.GetString();
    values.groupScope = dialog.m_groupScope;
    values.type = dialog.GetKind();
    values.showTime = dialog.m_showTime;
    return result;
}

void CGKQDocument::OnAppendMark() {
    if (!m_marks) return;
    KQMarkDialogValues values;
    CString text;
    text.LoadString(IDS_NEW_MARK_TEXT);
    values.text = text.GetString();
    values.groupScope = 0;
    values.type = 0;
    values.showTime = 1;
    values.editable = 1;
    if (RunMarkDialog(values) != IDOK) return;
    // Scope 1 ties the mark to the group now shown; -1 ties it to none. EditMark reads the same -1
    // back as scope 0.
    const int group = values.groupScope == 1 ? m_currentGroup : -1;
    // Type, show-time bit and origin share one word. The type is masked so that a stray value
    // can't spill into the other parts.
    const int flags = (values.type & markflags::kTypeMask) |
                      (values.showTime ? markflags::kShowTime : 0) |
                      (kOriginViewer << markflags::kKindShift);
    // Cursor A alone gives the place, because OnUpdateAppendMark enables the command when both
    // cursors stand at the same time.
    m_marks->AddMark(group, m_cursorA.seconds, m_cursorA.milliseconds, values.text.c_str(),
                     kNewMarkColour, flags);
    Changed(KQN_MARKS);
}

void CGKQDocument::OnUpdateAppendMark(CCmdUI* cmdUI) {
    // B needs no IsSet() test of its own: its milliseconds must equal those of A, which are not -1
    // here.
    cmdUI->Enable(m_marks && IsSet(m_cursorA) && m_cursorA.seconds == m_cursorB.seconds &&
                  m_cursorA.milliseconds == m_cursorB.milliseconds);
}

// The caller gets the dialog's result; a null mark is answered like a cancel. The flags are
// unpacked for the dialog and packed again only after OK.
int CGKQDocument::EditMark(CGKQMarkData* mark) {
    if (!mark) return IDCANCEL;
    KQMarkDialogValues values;
    values.text = mark->GetText();
    values.groupScope = mark->m_group != -1 ? 1 : 0;
    values.type = mark->GetFlags() & markflags::kTypeMask;
    values.showTime = (mark->GetFlags() & markflags::kShowTime) ? 1 : 0;
    values.editable = mark->GetKind() == kOriginViewer ? 1 : 0;
    const int result = RunMarkDialog(values);
    if (result != IDOK) return result;
    // The origin and the trigger bit belong to whoever made the mark.
    const int kept = mark->GetFlags() & (markflags::kKindMask | markflags::kTrigger);
    const int flags =
        (values.type & markflags::kTypeMask) | (values.showTime ? markflags::kShowTime : 0) | kept;
    // The record holds flags in 16 bits. Code that reads them back goes through unsigned short, so
    // that a set top bit does not turn into a sign.
    mark->m_record.flags = static_cast<SHORT>(flags);
    // The group is kept twice, in the mark and in its record, and both must change together. Scope
    // 1 means the group shown now, whichever group the mark was in before.
    mark->m_group = values.groupScope == 1 ? m_currentGroup : -1;
    mark->m_record.group = static_cast<SHORT>(mark->m_group);
    mark->SetMarkText(values.text.c_str());
    Changed(KQN_MARKS);
    return result;
}

void CGKQDocument::OnDeleteMark() {
    if (!m_marks) return;
    // The user may have placed B before A. The span is put in time order here through references,
    // so the cursors themselves don't move.
    const bool aFirst = TimeMs(m_cursorA) <= TimeMs(m_cursorB);
    const KQTime& from = aFirst ? m_cursorA : m_cursorB;
    const KQTime& to = aFirst ? m_cursorB : m_cursorA;
    m_marks->EraseMarks(m_currentGroup, from.seconds, from.milliseconds, to.seconds,
                        to.milliseconds);
    Changed(KQN_MARKS);
}

void CGKQDocument::OnUpdateDeleteMark(CCmdUI* cmdUI) {
    cmdUI->Enable(m_marks && m_marks->GetCount() > 0 && IsSet(m_cursorA) && IsSet(m_cursorB));
}

void CGKQDocument::OnResetMark() {
    if (!m_marks) return;
    // ReloadFileMarks only adds, so without emptying the manager first, the marks already there
    // would remain beside the reloaded ones.
    m_marks->ReleaseChildren();
    ReloadFileMarks();
    Changed(KQN_MARKS);
}

void CGKQDocument::ReloadFileMarks() {
    if (!m_marks) return;
    const KQMarkClock clock = m_marks->GetClock();
    for (auto record = m_markRecords.rbegin(); record != m_markRecords.rend(); ++record) {
        // As at open: empty records and marks outside the recording stay
        // hidden.
        if (record->flags == 0) continue;
        // Both ends belong to the recording: a mark exactly at the start or end PC time is kept.
        if (record->pcTime < m_facts.startPCTime || record->pcTime > m_facts.endPCTime) continue;
        const KQTime t = clock.TimeFromPC(record->pcTime);
        // The text field is read as its 16 bytes, terminated or not.
        const std::string text(record->text, strnlen(record->text, sizeof record->text));
        // The flags are widened without sign: 0x8000 stored in a SHORT would otherwise arrive as
        // 0xFFFF8000. A result other than 0 means no mark was added, and the loop must go on,
        // because m_nextId - 1 would then name an earlier mark.
        if (m_marks->AddMark(record->group, t.seconds, t.milliseconds, text.c_str(), record->colour,
                             static_cast<unsigned short>(record->flags)) != 0)
            continue;
        // The mark takes the whole record, so that it is the mark the file
        // showed at open: its PC time and a text that fills the field.
        if (CGKQMarkData* mark = m_marks->FindMarkById(m_marks->m_nextId - 1))
            mark->SetRecord(*record, clock);
    }
}

// The search starts at the cursor's own time and takes the current group into account. Whatever
// time the manager returns becomes the cursor.
void CGKQDocument::MoveCursorToMark(KQTime& cursor, bool next, int code) {
    if (!m_marks) return;
    cursor =
        next ? m_marks->GetNextMarkTime(cursor.seconds, cursor.milliseconds, m_currentGroup)
             : m_marks->GetPreviousMarkTime(cursor.seconds, cursor.milliseconds, m_currentGroup);
    // Once one cursor has moved, the pair no longer stands for the whole recording.
    m_selectAll = 0;
    Changed(code);
}

void CGKQDocument::OnMarkSearchLeftA() {
    MoveCursorToMark(m_cursorA, false, KQN_CURSOR_A);
}

void CGKQDocument::OnMarkSearchRightA() {
    MoveCursorToMark(m_cursorA, true, KQN_CURSOR_A);
}

void CGKQDocument::OnMarkSearchLeftB() {
    MoveCursorToMark(m_cursorB, false, KQN_CURSOR_B);
}

void CGKQDocument::OnMarkSearchRightB() {
    MoveCursorToMark(m_cursorB, true, KQN_CURSOR_B);
}

void CGKQDocument::OnUpdateMarkSearch(CCmdUI* cmdUI) {
    // Both cursors must be set, although each search moves just one of them.
    cmdUI->Enable(m_marks && m_marks->GetCount() > 0 && IsSet(m_cursorA) && IsSet(m_cursorB));
}

// ---- display format and layout -----------------------------------------------------

void CGKQDocument::SetRelativeTimeFormat() {
    // The relative and absolute bits exclude each other, so one is cleared as the other is set;
    // the remaining format bits are kept.
    DWORD word = (m_displayFormat & ~DWORD(GDF_ABSOLUTE)) | GDF_RELATIVE;
    const DWORD date = word & GDF_DATE;
    // Two date values fall together into 0x10 here, and SetAbsoluteTimeFormat turns 0x10 into
    // 0x70. So 0x30 becomes 0x10 and then 0x70 after switching to relative and back.
    if (date == 0x70 || date == 0x30) word = (word & ~DWORD(GDF_DATE)) | 0x10;
    m_displayFormat = word;
}

void CGKQDocument::SetAbsoluteTimeFormat() {
    DWORD word = (m_displayFormat & ~DWORD(GDF_RELATIVE)) | GDF_ABSOLUTE;
    if ((word & GDF_DATE) == 0x10) word = (word & ~DWORD(GDF_DATE)) | 0x70;
    m_displayFormat = word;
}

void CGKQDocument::OnAbsoluteTime() {
    // There is no test for the format already shown, unlike SetLabelMode: each choice marks the
    // document modified and redraws.
    SetAbsoluteTimeFormat();
    Changed(KQN_DISPLAY_FORMAT);
}

void CGKQDocument::OnRelativeTime() {
    SetRelativeTimeFormat();
    Changed(KQN_DISPLAY_FORMAT);
}

int CGKQDocument::SetLayoutMode(int mode) {
    // The result tells the caller whether anything changed: 0 for the mode already in use, 1 after
    // a switch.
    if (m_tileMode == mode) return 0;
    m_tileMode = mode;
    Changed(KQN_LAYOUT_MODE);
    return 1;
}

// ---- synchronise, combine and close ------------------------------------------------

void CGKQDocument::OnUpdateSync(CCmdUI* cmdUI) {
    const LONG creator = m_facts.creator;
    // Creators 1 and 6 are refused, 5 is refused just with the word 2, and any other creator is
    // allowed.
    bool enable = creator != kCreatorUnit && creator != kCreatorUnitSoftware;
    if (creator == kCreatorViewer && m_facts.processingState == kCombined) enable = false;
    cmdUI->Enable(enable);
}

void CGKQDocument::OnUpdateCombine(CCmdUI* cmdUI) {
    const LONG creator = m_facts.creator;
    // Off unless a case below allows it. Creators 1 and 6 need related files beside this one, 5
    // needs the word 2, and other creators stay off.
    bool enable = false;
    if (creator == kCreatorUnit || creator == kCreatorUnitSoftware)
        enable = HasRelatedFiles(m_fullPath.c_str());
    else if (creator == kCreatorViewer)
        enable = m_facts.processingState == kCombined;
    cmdUI->Enable(enable);
}

int CGKQDocument::SaveModified() {
    // This must come before the question, since a moved or closed window may set the modified flag
    // that the question is about.
    CheckLayoutChanged();
    auto* link = dynamic_cast<CGKQDocumentLink*>(m_document);
    // Without a linked document there is nobody to ask, and TRUE lets MFC go on closing.
    return link ? link->AskSaveModified() : TRUE;
}
