/*
 * Edits three sets of print settings in one modal dialog, with a tab control choosing whose
 * controls are shown. RunPrintoutSettingDialog copies the caller's settings into arrays indexed by
 * kind, runs the dialog and copies them back only after IDOK. The radio buttons hold the state of
 * the selected tab alone: ShowTab fills them from the arrays and SaveTab reads them back, so
 * SaveTab has to run before the selection moves and before the dialog closes. The choice of single
 * groups is made in a second modal dialog that works on a copy. A replaceable host object offers
 * the same run, and its default keeps one dialog for reuse.
 */
#include "PrintoutSettingDialog.h"

#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "ViewerResource.h"

#include "platform/DDX.h"
#include "platform/Text.h"
#include "platform/WindowDC.h"

#include <cstring>

namespace {
// The buttons of each control group of a tab, the group box first.
constexpr int kRangeIds[] = {IDC_PRINT_RANGE_BOX, IDC_PRINT_RANGE_ALL, IDC_PRINT_RANGE_CURSOR};
constexpr int kColourIds[] = {IDC_PRINT_COLOUR_BOX, IDC_PRINT_BLACK_WHITE, IDC_PRINT_COLOUR};
constexpr int kGroupIds[] = {IDC_PRINT_GROUPS_BOX, IDC_PRINT_GROUP_ON_DISPLAY, IDC_PRINT_ALL_GROUPS,
                             IDC_PRINT_SELECTED_GROUPS, IDC_PRINT_SELECT};
constexpr int kCommentIds[] = {IDC_PRINT_COMMENT_LABEL, IDC_PRINT_COMMENT};
// The free width a check box keeps beside its text (the box itself).
constexpr int kButtonMargin = 20;

// The index of the checked button of a radio row, -1 when none is.
LONG CheckedIndex(const CDialog& dialog, std::initializer_list<int> ids) {
    // The position in ids is the stored value: with only the second of three buttons checked, the
    // result is 1.
    LONG index = 0;
    for (int id : ids) {
        if (dialog.IsDlgButtonChecked(id) == BST_CHECKED) return index;
        ++index;
    }
    return -1;
}

// Checks button `value` of a radio row and clears the others.
void CheckIndex(CDialog& dialog, std::initializer_list<int> ids, LONG value) {
    // A value of -1 matches no position and so clears the whole row, which CheckedIndex then reads
    // back as -1.
    LONG index = 0;
    for (int id : ids)
        dialog.CheckDlgButton(id, index++ == value ? BST_CHECKED : BST_UNCHECKED);
}

template <size_t N> void ShowControls(CDialog& dialog, const int (&ids)[N], bool show) {
    for (int id : ids)
        if (CWnd* control = dialog.GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The byte length of the last character of text: two for a double-byte
// character, found from the start so that a trail byte that looks like a
// lead byte is never taken for one.
size_t LastCharLength(const std::string& text) {
    // Empty text gives 0. On a Japanese code page the bytes 41 83 5C move at from 0 to 1 to 3 and
    // give 2. A lead byte with nothing after it counts as one byte.
    size_t at = 0, last = 0;
    while (at < text.size()) {
        last = IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2 : 1;
        at += last;
    }
    return last;
}

CPrintoutSettingHost* g_host = nullptr;

class DefaultHost : public CPrintoutSettingHost {
public:
    bool DoPrintoutSettingDialog(int firstTab, KQPrintSettings& graph, KQPrintSettings& sheet,
                                 KQPrintSettings& list, CString& comment) override {
        // Built on the first request and then kept. Reuse is possible because each run overwrites
        // the dialog's settings before showing it.
        if (!m_dialog) m_dialog = std::make_unique<CPrintoutSettingDialog>();
        return RunPrintoutSettingDialog(*m_dialog, firstTab, graph, sheet, list, comment);
    }

private:
    std::unique_ptr<CPrintoutSettingDialog> m_dialog;
};
} // namespace

// ---- Select Groups ----------------------------------------------------------------

CSelectGroupsDialog::CSelectGroupsDialog(CWnd* parent) : CDialog(IDD_SELECT_GROUPS, parent) {
    std::fill(std::begin(m_selected), std::end(m_selected), 1);
}

// Shortens text from its end until it fits with "..." added, measured in the button's own font.
// Text that already fits is left as it is, and text of which not even one character fits with the
// dots becomes empty. Ampersands must already be doubled.
void CSelectGroupsDialog::FitTextToButton(CButton* button, CString& text) {
    if (!button) return;
    CRect client;
    button->GetClientRect(&client);
    const int limit = client.Width() - kButtonMargin;
    CClientDC dc(button);
    CFont* old = dc.SelectObject(button->GetFont());
    auto fits = [&](const std::string& s) {
        return dc.GetTextExtent(s.c_str(), static_cast<int>(s.size())).cx <= limit;
    };
    std::string kept = text.str();
    if (!fits(kept)) {
        // Each pass removes at least one byte or ends on an empty string, so the loop terminates
        // even when the limit is negative.
        for (;;) {
            kept.erase(kept.size() - LastCharLength(kept));
            // A doubled ampersand goes as one character, so that no lone '&'
            // underlines the dots.
            size_t amps = 0;
            while (amps < kept.size() && kept[kept.size() - 1 - amps] == '&')
                ++amps;
            // From "A&&B" the first pass leaves "A&&", an even run that stays. The next removes
            // one ampersand, finds a single one left and drops it too, leaving "A".
            if (amps % 2) kept.pop_back();
            if (kept.empty()) break;
            if (fits(kept + "...")) {
                kept += "...";
                break;
            }
        }
        text = CString(kept);
    }
    dc.SelectObject(old);
}

BOOL CSelectGroupsDialog::OnInitDialog() {
    // The base call has to come first: it runs DoDataExchange, which fills m_boxes for the loop
    // below.
    CDialog::OnInitDialog();
    CGKQDocument* document = CGKQDocument::ActiveDocument();
    CGKQGroupDataManager* groups = document ? document->GetGroupManager() : nullptr;
    for (int i = 0; i < kGroups; ++i) {
        CButton* box = m_boxes[i];
        if (!box) continue;
        CGKQGroupData* group = groups ? groups->Group(i) : nullptr;
        // A disabled box still takes part in the data exchange, so the stored choice of a group
        // without shown channels is kept.
        box->EnableWindow(group && group->CountShownChannels() > 0 ? TRUE : FALSE);
        std::string name;
        // A button takes a single '&' as a shortcut mark, so "R&D" is stored as "R&&D" to be drawn
        // as written. This comes before the fitting, which relies on the pairs.
        for (const char* c = group ? group->GetName() : ""; *c; ++c) {
            name += *c;
            if (*c == '&') name += '&';
        }
        CString text(name);
        FitTextToButton(box, text);
        box->SetWindowText(text);
    }
    return TRUE;
}

void CSelectGroupsDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < kGroups; ++i) {
        // The box ids must run without gaps from IDC_SELECT_GROUP_FIRST, in group order. An id
        // without a button gives null, which OnInitDialog skips.
        m_boxes[i] = dynamic_cast<CButton*>(GetDlgItem(IDC_SELECT_GROUP_FIRST + i));
        DDX_Check(dx, IDC_SELECT_GROUP_FIRST + i, m_selected[i]);
    }
}

// ---- Printout Setting -------------------------------------------------------------

CPrintoutSettingDialog::CPrintoutSettingDialog(CWnd* parent)
    : CDialog(IDD_PRINTOUT_SETTING, parent) {
    std::fill(std::begin(m_range), std::end(m_range), -1);
    std::fill(std::begin(m_colour), std::end(m_colour), -1);
}

CPrintoutSettingDialog::~CPrintoutSettingDialog() = default;

int CPrintoutSettingDialog::CurrentTab() {
    return static_cast<int>(SendDlgItemMessage(IDC_PRINT_TABS, TCM_GETCURSEL));
}

BOOL CPrintoutSettingDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(IDC_PRINT_TABS))) {
        tabs->DeleteAllItems();
        int index = 0;
        for (UINT id : {IDS_GRAPH_PRINT, IDS_SHEET_PRINT}) {
            CString name;
            name.LoadString(id);
            tabs->InsertItem(index++, name);
        }
    }
    // Tab 0 is filled first because TCM_SETCURFOCUS, unlike TCM_SETCURSEL, sends the change
    // notifications. Moving to m_firstTab therefore saves tab 0 from its buttons, and buttons not
    // yet filled would overwrite its loaded settings.
    ShowTab(0);
    SendDlgItemMessage(IDC_PRINT_TABS, TCM_SETCURFOCUS, static_cast<WPARAM>(m_firstTab));
    return TRUE;
}

// Only kind 0 has the colour, group and comment controls. A kind outside the tabs hides and clears
// every row.
void CPrintoutSettingDialog::ShowTab(int kind) {
    const bool known = kind >= 0 && kind < kKinds;
    const bool graph = kind == 0;
    const bool range = known && kind < kTabs;
    ShowControls(*this, kRangeIds, range);
    ShowControls(*this, kColourIds, graph);
    ShowControls(*this, kGroupIds, graph);
    ShowControls(*this, kCommentIds, graph);
    // A hidden row is cleared, so that saving the tab reads it as unset.
    CheckIndex(*this, {IDC_PRINT_RANGE_ALL, IDC_PRINT_RANGE_CURSOR}, range ? m_range[kind] : -1);
    CheckIndex(*this, {IDC_PRINT_BLACK_WHITE, IDC_PRINT_COLOUR}, graph ? m_colour[kind] : -1);
    CheckIndex(*this, {IDC_PRINT_GROUP_ON_DISPLAY, IDC_PRINT_ALL_GROUPS, IDC_PRINT_SELECTED_GROUPS},
               graph ? m_groups[kind].mode : -1);
}

// Stores into the tab that the control reports as selected, so it must run while that is still the
// tab whose buttons are on screen. With no selection the index is -1 and nothing is stored.
void CPrintoutSettingDialog::SaveTab() {
    const int t = CurrentTab();
    if (t < 0 || t >= kKinds) return;
    m_range[t] = CheckedIndex(*this, {IDC_PRINT_RANGE_ALL, IDC_PRINT_RANGE_CURSOR});
    m_colour[t] = CheckedIndex(*this, {IDC_PRINT_BLACK_WHITE, IDC_PRINT_COLOUR});
    m_groups[t].mode = CheckedIndex(
        *this, {IDC_PRINT_GROUP_ON_DISPLAY, IDC_PRINT_ALL_GROUPS, IDC_PRINT_SELECTED_GROUPS});
}

void CPrintoutSettingDialog::OnSelectGroups() {
    const int t = CurrentTab();
    if (t < 0 || t >= kKinds) return;
    if (!m_selectGroups) m_selectGroups = std::make_unique<CSelectGroupsDialog>(this);
    BYTE* selected = m_groups[t].selected;
    // The second dialog gets a copy, because DDX_Check works on ints while the settings hold
    // bytes. Cancelling it leaves the bytes unchanged, and the next opening loads them again.
    for (int i = 0; i < CSelectGroupsDialog::kGroups; ++i)
        m_selectGroups->m_selected[i] = selected[i];
    if (m_selectGroups->DoModal() != IDOK) return;
    for (int i = 0; i < CSelectGroupsDialog::kGroups; ++i)
        selected[i] = static_cast<BYTE>(m_selectGroups->m_selected[i]);
}

void CPrintoutSettingDialog::OnOK() {
    // The buttons can be read only while the window exists, so the visible tab is saved before the
    // base class ends the dialog.
    SaveTab();
    CDialog::OnOK();
}

void CPrintoutSettingDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PRINT_COMMENT, m_comment);
    // When loading, this limits what can be typed; when saving, it refuses a longer text and the
    // dialog stays open.
    DDV_MaxChars(dx, m_comment, kMaxComment);
}

BOOL CPrintoutSettingDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->idFrom != IDC_PRINT_TABS)
        return CDialog::OnNotify(wParam, lParam, result);
    // During TCN_SELCHANGING the control still reports the tab being left, so its buttons go to
    // the right entry. A zero result lets the change proceed.
    if (header->code == TCN_SELCHANGING) {
        SaveTab();
        *result = 0;
        return TRUE;
    }
    // By now the control reports the new tab.
    if (header->code == TCN_SELCHANGE) {
        const int t = CurrentTab();
        if (t >= 0 && t < kKinds) ShowTab(t);
        if (CWnd* tabs = GetDlgItem(IDC_PRINT_TABS)) tabs->SetFocus();
        *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CPrintoutSettingDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_PRINT_SELECT && HIWORD(wParam) == BN_CLICKED) {
        OnSelectGroups();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- Running it on a document's settings ------------------------------------------

bool RunPrintoutSettingDialog(CPrintoutSettingDialog& dialog, int firstTab, KQPrintSettings& graph,
                              KQPrintSettings& sheet, KQPrintSettings& list, CString& comment) {
    KQPrintSettings* kinds[CPrintoutSettingDialog::kKinds] = {&graph, &sheet, &list};
    dialog.m_firstTab = firstTab;
    for (int k = 0; k < CPrintoutSettingDialog::kKinds; ++k) {
        // Any nonzero value becomes 1, so that it names the second button: a range of 5 is loaded
        // as 1. The list settings get no tab here, yet they pass through the same conversion and
        // are written back with the others.
        dialog.m_range[k] = kinds[k]->range ? 1 : 0;
        dialog.m_colour[k] = kinds[k]->colour ? 1 : 0;
        dialog.m_groups[k].mode = kinds[k]->groupMode;
        std::memcpy(dialog.m_groups[k].selected, kinds[k]->groups, sizeof kinds[k]->groups);
    }
    dialog.m_comment = comment;
    if (dialog.DoModal() != IDOK) return false;
    for (int k = 0; k < CPrintoutSettingDialog::kKinds; ++k) {
        kinds[k]->range = dialog.m_range[k];
        kinds[k]->colour = dialog.m_colour[k];
        kinds[k]->groupMode = dialog.m_groups[k].mode;
        std::memcpy(kinds[k]->groups, dialog.m_groups[k].selected, sizeof kinds[k]->groups);
    }
    comment = dialog.m_comment;
    return true;
}

// The host is not owned: the caller keeps it alive while it is set and can put the returned one
// back later. Null selects the built-in host again.
CPrintoutSettingHost* SetPrintoutSettingHost(CPrintoutSettingHost* host) {
    CPrintoutSettingHost* previous = g_host;
    g_host = host;
    return previous;
}

CPrintoutSettingHost& PrintoutSettingHost() {
    static DefaultHost fallback;
    return g_host ? *g_host : fallback;
}
