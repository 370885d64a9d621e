#include "MarkDialog.h"

#include "ViewerResource.h"

#include "platform/Controls.h"
#include "platform/DDX.h"

namespace {
// List entries in order: Left, Center, Right, Flag.
constexpr int kIndexKinds[] = {1, 3, 2, 4};
} // namespace

CMarkDialog::CMarkDialog(CWnd* parent) : CDialog(IDD_MARK, parent) {}

int CMarkDialog::KindToIndex(int kind) {
    switch (kind) {
    case 1: return 0;
    case 2: return 2;
    case 4: return 3;
    default: return 1; // Center, also for marks without a kind
    }
}

int CMarkDialog::IndexToKind(int index) {
    return index >= 0 && index < 4 ? kIndexKinds[index] : 0;
}

void CMarkDialog::Fill(const char* text, int groupScope, int kind, int showTime, int editable) {
    m_text = text ? text : "";
    m_groupScope = groupScope;
    m_typeIndex = KindToIndex(kind);
    m_showTime = showTime ? 1 : 0;
    m_editable = editable;
}

int CMarkDialog::GetKind() const {
    return IndexToKind(m_typeIndex);
}

BOOL CMarkDialog::OnInitDialog() {
    if (auto* kinds = static_cast<CComboBox*>(GetDlgItem(IDC_MARK_KIND))) {
        kinds->ResetContent();
        for (unsigned id : {IDS_MARK_LEFT, IDS_MARK_CENTER, IDS_MARK_RIGHT, IDS_MARK_FLAG}) {
            CString name;
            name.LoadString(id);
            kinds->AddString(name);
        }
    }
    CDialog::OnInitDialog();
    // A mark the user may not rewrite keeps its text and scope; its kind and
    // time display stay free.
    for (int id : {IDC_MARK_ALL_GROUPS, IDC_MARK_GROUP_ON_DISPLAY, IDC_MARK_TEXT})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_editable ? TRUE : FALSE);
    return TRUE;
}

void CMarkDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_MARK_SHOW_TIME, m_showTime);
    DDX_Text(dx, IDC_MARK_TEXT, m_text);
    DDV_MaxChars(dx, m_text, kMaxText);
    DDX_CBIndex(dx, IDC_MARK_KIND, m_typeIndex);
    DDX_Radio(dx, IDC_MARK_ALL_GROUPS, m_groupScope);
}
