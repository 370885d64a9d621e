/*
 * Runs the dialog that sets up a data conversion: the groups or channels, the time base, the
 * record range and step, and the output file. Setup fills the members from the document before
 * DoModal; the edit handlers then clamp each entry and write it back. UpdateMode finds the time
 * bases that the chosen groups or channels use, and SelectEntry loads one and resets the range
 * from the cursors. Normalize and CollectEntries turn the choices into an ordered range and a list
 * of channels. A replaceable host gives access to one dialog kept between calls.
 */
#include "ConversionDetailsDialog.h"

#include "ChannelSelectDialog.h"
#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "OpenFileDialog.h"
#include "ViewerResource.h"

#include "gadget/GRootMaster.h"
#include "gadget/GTimeFormat.h"
#include "platform/Controls.h"
#include "platform/DDX.h"
#include "platform/Paths.h"
#include "platform/Flavour.h"
#include "platform/WindowDC.h"

#include <algorithm>
#include <memory>

namespace {
// The position in this table is the time base's index in the document. The first and last ids are
// also passed as a range to the radio button calls, so the ids must be consecutive.
constexpr int kRadioIds[CGKQDocument::kTimeBases] = {IDC_CONV_INTERVAL_1, IDC_CONV_INTERVAL_2,
                                                     IDC_CONV_INTERVAL_3, IDC_CONV_INTERVAL_4};
// These tables are indexed by the conversion kind: 0 text, 1 LOTUS, 2 EXCEL.
constexpr UINT kExtensionIds[3] = {IDS_EXT_TEXT, IDS_EXT_LOTUS, IDS_EXT_EXCEL};
constexpr UINT kFilterIds[3] = {IDS_FILTER_TEXT, IDS_FILTER_LOTUS, IDS_FILTER_EXCEL};
constexpr UINT kCaptionIds[3] = {IDS_CONV_CAPTION_ASCII, IDS_CONV_CAPTION_LOTUS,
                                 IDS_CONV_CAPTION_EXCEL};
// The English build shows the output path in at most 41 characters, the
// Japanese build in 43.
constexpr size_t kShownPath = 41;
constexpr size_t kShownPathJapanese = 43;

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// An unknown kind is treated as text, which keeps the index inside the tables above.
int KindIndex(int kind) { return kind >= 0 && kind <= 2 ? kind : 0; }

bool SameTimeBase(const KQTimeBase& a, const KQTimeBase& b) {
    return a.unit == b.unit && a.fifo == b.fifo && a.interval == b.interval &&
           a.factor == b.factor;
}

// The time between two records. The cast comes before the multiplication, so the product is formed
// in 64 bits.
LONGLONG Step(const KQTimeBase& t) { return static_cast<LONGLONG>(t.interval) * t.factor; }

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    // Without this test the iterator below would start before the beginning of a shorter text.
    if (end.size() > text.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<ptrdiff_t>(end.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

// Not owned; null selects the built-in host.
CConversionDialogHost* g_host = nullptr;

// Creates the dialog on first use and keeps it. What Setup does not reset, such as the group or
// channel mode, therefore carries over to the next conversion.
class DefaultHost : public CConversionDialogHost {
public:
    int DoConversionDetailsDialog(CGKQDocument* document, int kind) override {
        if (!m_dialog) m_dialog = std::make_unique<CConversionDetailsDialog>();
        m_dialog->Setup(document, kind);
        return static_cast<int>(m_dialog->DoModal());
    }
    // Null until the first conversion was asked for; afterwards the user's choices can be read
    // from it.
    CConversionDetailsDialog* ConversionDialog() override { return m_dialog.get(); }

private:
    std::unique_ptr<CConversionDetailsDialog> m_dialog;
};
} // namespace

// Returns the host it replaces, so that a caller can put it back later.
CConversionDialogHost* SetConversionDialogHost(CConversionDialogHost* host) {
    CConversionDialogHost* previous = g_host;
    g_host = host;
    return previous;
}

CConversionDialogHost& ConversionDialogHost() {
    static DefaultHost fallback;
    return g_host ? *g_host : fallback;
}

CConversionDetailsDialog::CConversionDetailsDialog(CWnd* parent)
    : CDialog(IDD_CONVERSION_DETAILS, parent) {}

std::string CConversionDetailsDialog::KindExtension(int kind) {
    return LoadText(kExtensionIds[KindIndex(kind)]).str();
}

int CConversionDetailsDialog::DataCount() const { return static_cast<int>(m_timeBase.count); }

// Prepares the members while no window exists yet. The order matters: the kind decides the
// extension of the output path, and the time base must be known before the range, which in turn
// gives the time texts.
void CConversionDetailsDialog::Setup(CGKQDocument* document, int kind) {
    m_document = document;
    m_kind = KindIndex(kind);
    CGKQGroupData* group = document ? document->CurrentGroup() : nullptr;
    if (group) {
        for (int e = 0; e < CGKQDocument::kTimeBases; ++e) {
            const KQTimeBase& t = document->m_timeBases[e];
            // An interval of 0 marks an unused entry.
            if (t.interval == 0) continue;
            bool used = false;
            for (int p = 0; p < CGKQDocument::kTimeBases && !used; ++p) {
                const LONG* w = group->Pane(p);
                // The first time base that a pane of the current group shows becomes the start
                // choice; all four fields must agree.
                used = w[pane::kUnit] == t.unit && w[pane::kFifo] == t.fifo &&
                       w[pane::kInterval] == t.interval && w[pane::kFactor] == t.factor;
            }
            if (used) {
                m_timeBase = t;
                break;
            }
        }
    }
    ResetDataRange();
    const int current = document ? document->m_currentGroup : 0;
    // Groups are counted from 1 in the dialog and from 0 in the document, so current group 0 gives
    // 1 to 1.
    m_firstGroup = m_lastGroup = current + 1;
    m_step = 1;
    m_firstChannel = 0;
    const int channels =
        document && document->GetChannelManager()
            ? document->GetChannelManager()->GetChildCount()
            : 0;
    // The index of the last channel the item array can hold, or 0 when there are no channels.
    m_lastChannel = std::max(0, std::min(channels, kChannelItemCapacity) - 1);
    m_transposition = 0;
    // The extension is added behind the document's whole file name. SetOutputPath finds it there
    // and does not add it twice.
    SetOutputPath(document ? (document->m_fullPath + KindExtension(m_kind)).c_str() : "");
    UpdateTimeTexts();
    m_itemCount = FillChannelItems(document, m_items, kChannelItemCapacity);
}

// Sets the record range to the span between the two cursors. When either has no index in this time
// base, the whole record is taken.
void CConversionDetailsDialog::ResetDataRange() {
    const LONGLONG count = m_timeBase.count;
    LONGLONG a = -1, b = -1;
    if (m_document) {
        a = m_document->CursorAToIndex(m_timeBase.start.seconds, m_timeBase.start.milliseconds,
                                       Step(m_timeBase), count);
        b = m_document->CursorBToIndex(m_timeBase.start.seconds, m_timeBase.start.milliseconds,
                                       Step(m_timeBase), count);
    }
    if (a < 0 || b < 0) {
        a = 0;
        b = count - 1;
    }
    // The cursors may stand in either order: A at 500 and B at 120 give 120 to 500.
    m_start = static_cast<int>(std::min(a, b));
    m_end = static_cast<int>(std::max(a, b));
}

void CConversionDetailsDialog::UpdateTimeTexts() {
    const LONGLONG step = Step(m_timeBase);
    m_startTime = FormatPreviewTime(
        IndexToTime(m_timeBase.start.seconds, m_timeBase.start.milliseconds, m_start, step));
    m_endTime = FormatPreviewTime(
        IndexToTime(m_timeBase.start.seconds, m_timeBase.start.milliseconds, m_end, step));
    m_stepText.Empty();
    // During Setup there is no window; the texts then wait in the members until DoDataExchange
    // shows them.
    if (m_hWnd) {
        SetDlgItemText(IDC_CONV_START_TIME, m_startTime);
        SetDlgItemText(IDC_CONV_END_TIME, m_endTime);
        SetDlgItemText(IDC_CONV_STEP_TEXT, m_stepText);
    }
}

std::string CConversionDetailsDialog::ShortenPath(const std::string& path, size_t limit) {
    const size_t cut = kq::LastSeparator(path);
    if (cut == std::string::npos) return path;
    std::string dir = path.substr(0, cut);
    const std::string name = path.substr(cut + 1);
    const char separator = path[cut];
    std::string shown = path;
    while (shown.size() > limit) {
        const size_t inner = kq::LastSeparator(dir);
        // Only the first directory part is left, so a long file name can still exceed the limit.
        if (inner == std::string::npos) break;
        dir.erase(inner);
        shown = dir + separator + "..." + separator + name;
    }
    return shown;
}

// Stores the full path and its short form for display. The kind's extension is appended unless the
// path already ends in it, in upper or lower case; a null path leaves the extension alone.
void CConversionDetailsDialog::SetOutputPath(const char* path) {
    const std::string text = path ? path : "";
    const std::string extension = KindExtension(m_kind);
    m_outputPath = CString(EndsWithNoCase(text, extension) ? text : text + extension);
    m_shownPath = CString(ShortenPath(
        m_outputPath.str(), kq::IsJapaneseBuild() ? kShownPathJapanese : kShownPath));
    if (m_hWnd) SetDlgItemText(IDC_CONV_PATH, m_shownPath);
}

// Orders the range before clamping it. With 100 records, start 150 and end 20 become 20 to 99, a
// step of 0 becomes 1 and a step of 500 becomes 100.
void CConversionDetailsDialog::Normalize() {
    if (m_end < m_start) std::swap(m_start, m_end);
    const int last = std::max(0, DataCount() - 1);
    m_start = std::clamp(m_start, 0, last);
    m_end = std::clamp(m_end, 0, last);
    // An empty time base still leaves a step of 1, so that a record count
    // computed from it never divides by 0.
    m_step = m_step > 0 ? std::min(m_step, std::max(1, DataCount())) : 1;
}

// Lists what is to be converted, at most kMaxEntries pointers, which the caller's array must have
// room for. Channel mode gives the channels themselves, group mode the display settings of the
// groups' slots. The group or channel limits are clamped and put in order in the members as well.
void CConversionDetailsDialog::CollectEntries(int* count, CGChannel** entries) {
    *count = 0;
    if (!m_document) return;
    if (m_mode == 1) {
        CGKQChannelManager* manager = m_document->GetChannelManager();
        const int channels =
            manager ? std::min(manager->GetChildCount(), kChannelItemCapacity) : 0;
        if (channels <= 0) return;
        m_firstChannel = std::clamp(m_firstChannel, 0, channels - 1);
        m_lastChannel = std::clamp(m_lastChannel, 0, channels - 1);
        if (m_lastChannel < m_firstChannel) std::swap(m_firstChannel, m_lastChannel);
        // A negative unit or fifo means that no time base is chosen, so the list stays empty.
        if (m_timeBase.unit < 0 || m_timeBase.fifo < 0) return;
        for (int i = m_firstChannel; i <= m_lastChannel && *count < kMaxEntries; ++i) {
            CGKQChannel* channel = manager->ChannelAt(i);
            if (!channel) continue;
            const KQFileChannelR0102& r = channel->GetRecord();
            const KQFileFifoHeaderR0102* h = m_document->FifoHeader(r.unitIndex, r.fifoIndex);
            // One conversion has one time base, so channels recorded at another interval or in
            // another fifo are passed over.
            if (!h || r.unitIndex != m_timeBase.unit || r.fifoIndex != m_timeBase.fifo ||
                h->interval != m_timeBase.interval || h->recordFactor != m_timeBase.factor)
                continue;
            entries[(*count)++] = channel;
        }
        return;
    }
    // Steps down to the 0-based index for the clamp and back up again: an entry of 0 becomes -1,
    // then 0, then group 1.
    m_firstGroup = std::clamp(m_firstGroup - 1, 0, kGroups - 1) + 1;
    m_lastGroup = std::clamp(m_lastGroup - 1, 0, kGroups - 1) + 1;
    if (m_lastGroup < m_firstGroup) std::swap(m_firstGroup, m_lastGroup);
    CGKQGroupDataManager* groups = m_document->GetGroupManager();
    if (!groups || m_timeBase.unit < 0 || m_timeBase.fifo < 0) return;
    for (int g = m_firstGroup - 1; g <= m_lastGroup - 1; ++g) {
        CGKQGroupData* group = groups->Group(g);
        if (!group) continue;
        for (int p = 0; p < CGKQDocument::kTimeBases; ++p) {
            const LONG* w = group->Pane(p);
            if (w[pane::kUnit] != m_timeBase.unit || w[pane::kFifo] != m_timeBase.fifo) continue;
            // The stored count is clamped before it is used as an index into the pane's slot list.
            const int n = std::clamp(static_cast<int>(w[pane::kCount]), 0, kSlots);
            for (int i = 0; i < n && *count < kMaxEntries; ++i) {
                CGKQChannelDispSetting* setting = group->SlotAt(w[pane::kSlots + i]);
                // Empty slots are skipped. Duplicates are not removed, so a channel found in two
                // groups is listed for both.
                if (setting && setting->GetChannel()) entries[(*count)++] = setting;
            }
            // At most one pane of a group contributes.
            break;
        }
    }
}

// Tells whether time base e has something to convert in the chosen groups or channels; UpdateMode
// enables the radio buttons by it.
bool CConversionDetailsDialog::EntryUsed(int e) {
    if (!m_document) return false;
    const KQTimeBase& t = m_document->m_timeBases[e];
    if (t.unit < 0 || t.fifo < 0) return false;
    if (m_mode == 0) {
        CGKQGroupDataManager* groups = m_document->GetGroupManager();
        if (!groups) return false;
        // Works on ordered, clamped copies and leaves the members as the user entered them.
        const int a = std::clamp(std::min(m_firstGroup, m_lastGroup) - 1, 0, kGroups - 1);
        const int b = std::clamp(std::max(m_firstGroup, m_lastGroup) - 1, 0, kGroups - 1);
        for (int g = a; g <= b; ++g) {
            CGKQGroupData* group = groups->Group(g);
            if (!group) continue;
            for (int p = 0; p < CGKQDocument::kTimeBases; ++p) {
                const LONG* w = group->Pane(p);
                if (w[pane::kUnit] == t.unit && w[pane::kFifo] == t.fifo &&
                    w[pane::kInterval] == t.interval && w[pane::kFactor] == t.factor &&
                    w[pane::kCount] != 0 && w[pane::kDataCount] != 0)
                    return true;
            }
        }
        return false;
    }
    CGKQChannelManager* manager = m_document->GetChannelManager();
    if (!manager) return false;
    const int a = std::min(m_firstChannel, m_lastChannel);
    const int b = std::max(m_firstChannel, m_lastChannel);
    for (int i = a; i <= b; ++i) {
        CGKQChannel* channel = manager->ChannelAt(i);
        if (!channel) continue;
        const KQFileChannelR0102& r = channel->GetRecord();
        const KQFileFifoHeaderR0102* h = m_document->FifoHeader(r.unitIndex, r.fifoIndex);
        if (h && r.unitIndex == t.unit && r.fifoIndex == t.fifo && h->interval == t.interval &&
            h->recordFactor == t.factor && t.start.milliseconds >= 0 && t.end.milliseconds >= 0)
            return true;
    }
    return false;
}

// Makes entry e the current time base. A range typed for the former one is replaced, since its
// record numbers belong to another interval. An index outside the table is ignored.
void CConversionDetailsDialog::SelectEntry(int e) {
    if (!m_document || e < 0 || e >= CGKQDocument::kTimeBases) return;
    m_timeBase = m_document->m_timeBases[e];
    ResetDataRange();
    if (m_hWnd) {
        SetDlgItemInt(IDC_CONV_START, static_cast<UINT>(m_start));
        SetDlgItemInt(IDC_CONV_END, static_cast<UINT>(m_end));
    }
    UpdateTimeTexts();
}

// Brings the controls in line with the mode and picks a time base. It must run after each change
// of the mode, the groups or the channels, because each can change which time bases are usable.
void CConversionDetailsDialog::UpdateMode() {
    CheckRadioButton(IDC_CONV_GROUP_MODE, IDC_CONV_CHANNEL_MODE,
                     m_mode == 0 ? IDC_CONV_GROUP_MODE : IDC_CONV_CHANNEL_MODE);
    for (int id : {IDC_CONV_FIRST_GROUP, IDC_CONV_LAST_GROUP})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_mode == 0);
    for (int id : {IDC_CONV_FIRST_CHANNEL, IDC_CONV_LAST_CHANNEL})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_mode == 1);
    // Remembered so that the user's choice can win over the default found by the loop.
    const int before = GetCheckedRadioButton(kRadioIds[0], kRadioIds[3]);
    int checked = 0;
    // Goes from the last entry down, so the lowest usable one is selected last and becomes the
    // default: with entries 1 and 3 usable, 3 is loaded first and then 1.
    for (int e = CGKQDocument::kTimeBases - 1; e >= 0; --e) {
        CWnd* radio = GetDlgItem(kRadioIds[e]);
        if (!radio) continue;
        const KQTimeBase* t = m_document ? &m_document->m_timeBases[e] : nullptr;
        if (!t || t->interval == 0) {
            radio->SetWindowText("");
            radio->EnableWindow(FALSE);
            continue;
        }
        CString text;
        FormatInterval(t->interval, t->factor, text);
        radio->SetWindowText(text);
        const bool used = EntryUsed(e);
        radio->EnableWindow(used);
        if (used) {
            checked = kRadioIds[e];
            SelectEntry(e);
        }
    }
    if (before != 0) {
        const int e = static_cast<int>(std::find(std::begin(kRadioIds), std::end(kRadioIds), before) -
                                       std::begin(kRadioIds));
        CWnd* radio = GetDlgItem(before);
        // The earlier choice is kept if it is still usable. It has to be selected again because
        // the loop may have loaded another time base.
        if (e < CGKQDocument::kTimeBases && radio && radio->IsWindowEnabled()) {
            checked = before;
            SelectEntry(e);
        }
    }
    // When nothing is usable, checked is 0, which matches no button, so all are cleared.
    CheckRadioButton(kRadioIds[0], kRadioIds[3], checked);
}

// Puts a channel's label on a button and shrinks the font until the text fits. An index outside
// the item array gives an empty button.
void CConversionDetailsDialog::SetChannelButton(int id, int channel) {
    CWnd* button = GetDlgItem(id);
    if (!button || !m_document) return;
    CString text;
    if (channel >= 0 && channel < kChannelItemCapacity)
        m_items[channel].GetLabel(m_document->m_labelMode, text);
    button->SetWindowText(text);
    CRect client;
    button->GetClientRect(&client);
    CClientDC dc(button);
    CFont* font = button->GetFont();
    LOGFONT description{};
    // The height of a LOGFONT can be negative, which stands for the character height, so its
    // absolute value is the start size.
    int height = font && font->GetLogFont(&description) ? std::abs(description.lfHeight) : 12;
    CFont* old = dc.SelectObject(font);
    auto width = [&]() {
        return dc.GetTextExtent(text.str().c_str(), text.GetLength()).cx;
    };
    CFont* chosen = nullptr;
    // Each round selects a font one smaller before the width is measured again; it stops at height
    // 1 or when no font can be had.
    while (width() > client.Width() && height > 1) {
        --height;
        chosen = CGFont::GetFontHandle(GetFontBySize(height, 0, 0));
        if (!chosen) break;
        dc.SelectObject(chosen);
    }
    // A font must not stay selected in the device context when that is released.
    dc.SelectObject(old);
    if (chosen) button->SetFont(chosen);
}

BOOL CConversionDetailsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadText(kCaptionIds[m_kind]));
    SetChannelButton(IDC_CONV_FIRST_CHANNEL, m_firstChannel);
    SetChannelButton(IDC_CONV_LAST_CHANNEL, m_lastChannel);
    // Comes last because it may select another time base and rewrite the range fields that the
    // base class has just filled.
    UpdateMode();
    return TRUE;
}

void CConversionDetailsDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // Only the short form is exchanged with the control, so "..." never gets into m_outputPath.
    DDX_Text(dx, IDC_CONV_PATH, m_shownPath);
    DDX_Text(dx, IDC_CONV_START_TIME, m_startTime);
    DDX_Text(dx, IDC_CONV_END_TIME, m_endTime);
    DDX_Text(dx, IDC_CONV_STEP_TEXT, m_stepText);
    DDX_Text(dx, IDC_CONV_STEP, m_step);
    DDX_Text(dx, IDC_CONV_START, m_start);
    DDX_Text(dx, IDC_CONV_END, m_end);
    DDX_Text(dx, IDC_CONV_FIRST_GROUP, m_firstGroup);
    DDX_Text(dx, IDC_CONV_LAST_GROUP, m_lastGroup);
}

// Leaves value as it was when the field holds no number, so each edit handler falls back to the
// last good entry.
bool CConversionDetailsDialog::ReadInt(int id, int& value) {
    BOOL ok = FALSE;
    const int read = static_cast<int>(GetDlgItemInt(id, &ok, TRUE));
    if (ok) value = read;
    return ok != FALSE;
}

// Clamps the group to 1..kGroups and writes it back: with group 3 set, text that is no number
// brings back 3, and 0 becomes 1.
void CConversionDetailsDialog::OnGroupEdit(int id, int& value) {
    int read = value;
    ReadInt(id, read);
    value = std::clamp(read, 1, kGroups);
    SetDlgItemInt(id, static_cast<UINT>(value));
    UpdateMode();
}

void CConversionDetailsDialog::OnDataEdit(int id, int& value) {
    int read = value;
    ReadInt(id, read);
    // With 100 records the last index is 99, so an entry of 100 becomes 99. Start and end are not
    // compared here; Normalize puts them in order.
    value = std::clamp(read, 0, std::max(0, DataCount() - 1));
    SetDlgItemInt(id, static_cast<UINT>(value));
    UpdateTimeTexts();
}

void CConversionDetailsDialog::OnStepEdit() {
    int read = m_step;
    ReadInt(IDC_CONV_STEP, read);
    m_step = std::clamp(read, 1, std::max(1, DataCount()));
    SetDlgItemInt(IDC_CONV_STEP, static_cast<UINT>(m_step));
}

void CConversionDetailsDialog::OnChannelButton(bool first) {
    if (!m_document) return;
    CSelectChannelDialog select(this);
    // The "no channel" button acts as Cancel in this use. The caption belongs to a root that goes
    // back to the stock, so it is restored after the dialog has closed.
    select.SetNoneCaption(LoadText(IDS_CANCEL));
    select.SetItems(m_document->m_labelMode, kChannelItemCapacity, m_items, m_itemCount);
    select.SetSelection(first ? m_firstChannel : m_lastChannel);
    const INT_PTR result = select.DoModal();
    select.SetNoneCaption(LoadText(IDS_NO_CHANNEL));
    // That button ends the dialog with IDOK and -1, so both the return value and the index are
    // tested before the channel is replaced.
    if (result == IDOK && select.GetResult() >= 0) {
        (first ? m_firstChannel : m_lastChannel) = select.GetResult();
        SetChannelButton(first ? IDC_CONV_FIRST_CHANNEL : IDC_CONV_LAST_CHANNEL,
                         select.GetResult());
    }
    UpdateMode();
}

void CConversionDetailsDialog::OnBrowse() {
    // The dialog structure keeps only a pointer to the title, so the string has to live until
    // DoModal returns.
    const CString title = LoadText(IDS_CONV_FILE_TITLE);
    CPathDialog dialog(FALSE, nullptr, m_outputPath, OFN_HIDEREADONLY,
                       LoadText(kFilterIds[m_kind]), nullptr);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) return;
    // SetOutputPath adds the kind's extension when the chosen name lacks it.
    SetOutputPath(dialog.GetPathName());
}

BOOL CConversionDetailsDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Fields are checked when the focus leaves them, not at each key, so a half-typed number is
    // not clamped.
    if (code == EN_KILLFOCUS) {
        switch (id) {
        case IDC_CONV_FIRST_GROUP: OnGroupEdit(id, m_firstGroup); return TRUE;
        case IDC_CONV_LAST_GROUP: OnGroupEdit(id, m_lastGroup); return TRUE;
        case IDC_CONV_START: OnDataEdit(id, m_start); return TRUE;
        case IDC_CONV_END: OnDataEdit(id, m_end); return TRUE;
        case IDC_CONV_STEP: OnStepEdit(); return TRUE;
        default: break;
        }
    }
    // This code is 0, which other commands carry too; ids not handled here, such as OK and Cancel,
    // go on to the base class.
    if (code == BN_CLICKED) {
        for (int e = 0; e < CGKQDocument::kTimeBases; ++e)
            if (id == kRadioIds[e]) {
                SelectEntry(e);
                return TRUE;
            }
        switch (id) {
        case IDC_CONV_GROUP_MODE: m_mode = 0; UpdateMode(); return TRUE;
        case IDC_CONV_CHANNEL_MODE: m_mode = 1; UpdateMode(); return TRUE;
        case IDC_CONV_FIRST_CHANNEL: OnChannelButton(true); return TRUE;
        case IDC_CONV_LAST_CHANNEL: OnChannelButton(false); return TRUE;
        case IDC_CONV_BROWSE: OnBrowse(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
