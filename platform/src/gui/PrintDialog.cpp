// The page range dialog, built from a template of its own.
#include "platform/PrintDialog.h"

#include <cstdio>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const kq::DialogControlTemplate kControls[] = {
    {"Button", {"Print range", 0}, -1, kChild | BS_GROUPBOX, 0, 7, 7, 170, 74, 0},
    {"Button",
     {"&All", 0},
     rad1,
     kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
     0,
     14,
     20,
     100,
     10,
     0},
    {"Button", {"&Selection", 0}, rad2, kChild | BS_AUTORADIOBUTTON, 0, 14, 34, 100, 10, 0},
    {"Button", {"&Pages", 0}, rad3, kChild | BS_AUTORADIOBUTTON, 0, 14, 48, 40, 10, 0},
    {"Static", {"&from:", 0}, -1, kChild, 0, 24, 63, 20, 8, 0},
    {"Edit",
     {"", 0},
     edt1,
     kChild | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
     0,
     46,
     61,
     40,
     12,
     0},
    {"Static", {"&to:", 0}, -1, kChild, 0, 94, 63, 14, 8, 0},
    {"Edit",
     {"", 0},
     edt2,
     kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
     0,
     110,
     61,
     40,
     12,
     0},
    {"Button",
     {"OK", 0},
     IDOK,
     kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
     0,
     184,
     7,
     50,
     14,
     0},
    {"Button", {"Cancel", 0}, IDCANCEL, kChild | WS_TABSTOP, 0, 184, 25, 50, 14, 0},
};

const kq::DialogTemplate kTemplate = {
    {"KQ_PRINTDLG", 0},
    false,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    0,
    241,
    88,
    0,
    "Print",
    {nullptr, 0},
    {nullptr, 0},
    8,
    400,
    0,
    0,
    "Arial",
    kControls,
    static_cast<UINT>(sizeof(kControls) / sizeof(kControls[0])),
};

const kq::ResourceSet kSet = {nullptr,
                              0,
                              nullptr,
                              0,
                              nullptr,
                              0,
                              &kTemplate,
                              1,
                              nullptr,
                              0,
                              nullptr,
                              0,
                              kq::ResourceFlavour::Any};

void RegisterTemplate() {
    static bool done = [] {
        kq::RegisterResources(kSet);
        return true;
    }();
    (void)done;
}

bool HookOn(const PRINTDLG& pd) {
    return (pd.Flags & PD_ENABLEPRINTHOOK) && pd.lpfnPrintHook;
}

} // namespace

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : CDialog("KQ_PRINTDLG", parent), m_bPrintSetupOnly(printSetupOnly) {
    m_pd.Flags = flags;
}

CPrintDialog::~CPrintDialog() = default;

INT_PTR CPrintDialog::DoModal() {
    if (m_bPrintSetupOnly) return IDOK;
    RegisterTemplate();
    return CDialog::DoModal();
}

BOOL CPrintDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pd.Flags & PD_NOSELECTION) ::EnableWindow(::GetDlgItem(m_hWnd, rad2), FALSE);
    bool pages = !(m_pd.Flags & PD_NOPAGENUMS);
    for (int id : {rad3, edt1, edt2})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), pages);
    int checked = (m_pd.Flags & PD_PAGENUMS) && pages                             ? rad3
                  : (m_pd.Flags & PD_SELECTION) && !(m_pd.Flags & PD_NOSELECTION) ? rad2
                                                                                  : rad1;
    CheckRadioButton(rad1, rad3, checked);
    if (pages) {
        SetDlgItemInt(edt1, m_pd.nFromPage, FALSE);
        SetDlgItemInt(edt2, m_pd.nToPage, FALSE);
    }
    return TRUE;
}

void CPrintDialog::OnOK() {
    DWORD flags = m_pd.Flags & ~(PD_SELECTION | PD_PAGENUMS);
    if (IsDlgButtonChecked(rad3) == BST_CHECKED) {
        // The fields may have been replaced by a hook; read what they hold.
        char text[32] = {};
        ::GetDlgItemText(m_hWnd, edt1, text, sizeof(text));
        long from = std::strtol(text, nullptr, 10);
        ::GetDlgItemText(m_hWnd, edt2, text, sizeof(text));
        long to = std::strtol(text, nullptr, 10);
        if (from < 1) from = 1;
        if (to < from) to = from;
        m_pd.nFromPage = static_cast<DWORD>(from);
        m_pd.nToPage = static_cast<DWORD>(to);
        flags |= PD_PAGENUMS;
    } else if (IsDlgButtonChecked(rad2) == BST_CHECKED) {
        flags |= PD_SELECTION;
    }
    m_pd.Flags = flags;
    CDialog::OnOK();
}

LRESULT CPrintDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
        if (HookOn(m_pd)) m_pd.lpfnPrintHook(m_hWnd, msg, wParam, reinterpret_cast<LPARAM>(&m_pd));
        return r;
    }
    if (HookOn(m_pd) && m_pd.lpfnPrintHook(m_hWnd, msg, wParam, lParam)) return 0;
    return CDialog::WindowProc(msg, wParam, lParam);
}
