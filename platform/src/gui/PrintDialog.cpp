// The page range dialog, built from a template of its own.
#include "platform/PrintDialog.h"

#include <cstdio>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Order matters here. WS_GROUP on rad1 opens the radio group and the same style on edt1 closes it,
// so the arrow keys stay among the three choices. Each label stands just before its edit field
// because a static's mnemonic moves the focus to the next control that can take it.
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

// The name must match the one the constructor passes to CDialog. The size leaves a margin of 7
// units past the outermost controls: OK ends at 184 + 50 = 234, giving a width of 241, and the
// group box ends at 7 + 74 = 81, giving a height of 88.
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

// The Japanese build's dialog: the same controls and ids with Japanese
// texts in the Japanese Gothic face, the choices and labels widened to hold
// them.
const kq::DialogControlTemplate kControlsJ[] = {
    {"Button", {"\u5370\u5237\u7bc4\u56f2", 0}, -1, kChild | BS_GROUPBOX, 0, 7, 7, 176, 74, 0},
    {"Button",
     {"\u3059\u3079\u3066(&A)", 0},
     rad1,
     kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
     0,
     14,
     20,
     100,
     10,
     0},
    {"Button",
     {"\u9078\u629e\u90e8\u5206(&S)", 0},
     rad2,
     kChild | BS_AUTORADIOBUTTON,
     0,
     14,
     34,
     100,
     10,
     0},
    {"Button",
     {"\u30da\u30fc\u30b8\u6307\u5b9a(&P)", 0},
     rad3,
     kChild | BS_AUTORADIOBUTTON,
     0,
     14,
     48,
     80,
     10,
     0},
    {"Static", {"\u958b\u59cb(&F):", 0}, -1, kChild, 0, 18, 63, 34, 8, 0},
    {"Edit",
     {"", 0},
     edt1,
     kChild | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
     0,
     54,
     61,
     40,
     12,
     0},
    {"Static", {"\u7d42\u4e86(&T):", 0}, -1, kChild, 0, 100, 63, 34, 8, 0},
    {"Edit",
     {"", 0},
     edt2,
     kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
     0,
     136,
     61,
     40,
     12,
     0},
    {"Button",
     {"OK", 0},
     IDOK,
     kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
     0,
     190,
     7,
     50,
     14,
     0},
    {"Button",
     {"\u30ad\u30e3\u30f3\u30bb\u30eb", 0},
     IDCANCEL,
     kChild | WS_TABSTOP,
     0,
     190,
     25,
     50,
     14,
     0},
};

// Shares its name with the English template, so the constructor needs no language test. The
// buttons sit 6 units further right than in the English one, hence a width of 190 + 50 + 7 = 247.
const kq::DialogTemplate kTemplateJ = {
    {"KQ_PRINTDLG", 0},
    false,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    0,
    247,
    88,
    0,
    "\u5370\u5237",
    {nullptr, 0},
    {nullptr, 0},
    9,
    400,
    0,
    SHIFTJIS_CHARSET,
    "\uff2d\uff33 \u30b4\u30b7\u30c3\u30af",
    kControlsJ,
    static_cast<UINT>(sizeof(kControlsJ) / sizeof(kControlsJ[0])),
};

// The English dialog serves every build but the Japanese one, which finds
// its own set first.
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
const kq::ResourceSet kSetJ = {nullptr,
                               0,
                               nullptr,
                               0,
                               nullptr,
                               0,
                               &kTemplateJ,
                               1,
                               nullptr,
                               0,
                               nullptr,
                               0,
                               kq::ResourceFlavour::Japanese};

// The static's initialiser runs on the first call only, so opening the dialog repeatedly does not
// register the sets again.
void RegisterTemplate() {
    static bool done = [] {
        kq::RegisterResources(kSet);
        kq::RegisterResources(kSetJ);
        return true;
    }();
    (void)done;
}

// Both the flag and the pointer are required: a hook left in the structure without
// PD_ENABLEPRINTHOOK is ignored, and the flag alone does not lead to a null call.
bool HookOn(const PRINTDLG& pd) {
    return (pd.Flags & PD_ENABLEPRINTHOOK) && pd.lpfnPrintHook;
}

} // namespace

// Only the flags are set from the arguments; they later decide which choices are enabled and which
// one starts checked.
CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : CDialog("KQ_PRINTDLG", parent), m_bPrintSetupOnly(printSetupOnly) {
    m_pd.Flags = flags;
}

CPrintDialog::~CPrintDialog() = default;

// With setup only, no window is shown and IDOK is returned at once, leaving m_pd as the caller set
// it. Otherwise the templates are registered before the base class looks one up by name.
INT_PTR CPrintDialog::DoModal() {
    if (m_bPrintSetupOnly) return IDOK;
    RegisterTemplate();
    return CDialog::DoModal();
}

BOOL CPrintDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pd.Flags & PD_NOSELECTION) ::EnableWindow(::GetDlgItem(m_hWnd, rad2), FALSE);
    // The radio button and both edit fields are switched together, so no page number can be typed
    // when page ranges are ruled out.
    bool pages = !(m_pd.Flags & PD_NOPAGENUMS);
    for (int id : {rad3, edt1, edt2})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), pages);
    // A requested choice counts only if it is enabled. Pages wins over selection when both flags
    // are set, and everything else falls back to all: PD_PAGENUMS with PD_NOPAGENUMS and no
    // selection flag checks rad1.
    int checked = (m_pd.Flags & PD_PAGENUMS) && pages                             ? rad3
                  : (m_pd.Flags & PD_SELECTION) && !(m_pd.Flags & PD_NOSELECTION) ? rad2
                                                                                  : rad1;
    CheckRadioButton(rad1, rad3, checked);
    // With page ranges ruled out the fields stay empty instead of showing numbers that do not
    // apply.
    if (pages) {
        SetDlgItemInt(edt1, m_pd.nFromPage, FALSE);
        SetDlgItemInt(edt2, m_pd.nToPage, FALSE);
    }
    return TRUE;
}

// Turns the checked button back into flags. Both choice bits are cleared first, so at most one is
// set afterwards and neither means all pages. The page numbers in m_pd change only when rad3 is
// checked.
void CPrintDialog::OnOK() {
    DWORD flags = m_pd.Flags & ~(PD_SELECTION | PD_PAGENUMS);
    if (IsDlgButtonChecked(rad3) == BST_CHECKED) {
        // The fields may have been replaced by a hook; read what they hold.
        char text[32] = {};
        ::GetDlgItemText(m_hWnd, edt1, text, sizeof(text));
        // Text that does not start with a number, or an empty field, gives 0, which the limits
        // below raise.
        long from = std::strtol(text, nullptr, 10);
        ::GetDlgItemText(m_hWnd, edt2, text, sizeof(text));
        long to = std::strtol(text, nullptr, 10);
        // The start is fixed before the end is compared with it. From 5 to 3 becomes 5 to 5, and
        // two empty fields become 1 to 1.
        if (from < 1) from = 1;
        if (to < from) to = from;
        m_pd.nFromPage = static_cast<DWORD>(from);
        m_pd.nToPage = static_cast<DWORD>(to);
        flags |= PD_PAGENUMS;
    } else if (IsDlgButtonChecked(rad2) == BST_CHECKED) {
        flags |= PD_SELECTION;
    }
    // Stored before the base class ends the dialog, so the result is complete when DoModal
    // returns.
    m_pd.Flags = flags;
    CDialog::OnOK();
}

// Gives the caller's hook each message ahead of the dialog, except WM_INITDIALOG, where the dialog
// goes first.
LRESULT CPrintDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
        // The hook runs after OnInitDialog has filled the controls, so its changes to them are not
        // overwritten. It gets the address of m_pd in place of lParam, and its result is not used.
        if (HookOn(m_pd)) m_pd.lpfnPrintHook(m_hWnd, msg, wParam, reinterpret_cast<LPARAM>(&m_pd));
        return r;
    }
    // A nonzero result from the hook means it has dealt with the message, and the dialog does not
    // see it.
    if (HookOn(m_pd) && m_pd.lpfnPrintHook(m_hWnd, msg, wParam, lParam)) return 0;
    return CDialog::WindowProc(msg, wParam, lParam);
}
