// Dialog data exchange and validation.
#include "DialogInternal.h"

#include "platform/DDX.h"
#include "platform/Flavour.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Code page 932 is the Japanese one; it selects the language of the refusal messages below.
bool Japanese() {
    return GetACP() == 932;
}

// Tells the user why a value was refused, in the program's language.
void Refuse(CDataExchange* dx, const std::string& utf8) {
    CString caption;
    dx->m_pDlgWnd->GetWindowText(caption);
    ::MessageBox(dx->m_pDlgWnd->m_hWnd, kq::ResourceText(utf8).c_str(), caption,
                 MB_OK | MB_ICONEXCLAMATION);
    // Fail throws, so Refuse does not return and its callers need no return after it. The message
    // has to come first for the same reason.
    dx->Fail();
}

std::string TextOf(HWND control) {
    int length = ::GetWindowTextLength(control);
    // One extra byte holds the terminator that GetWindowText writes; the resize below drops it,
    // and also any tail left when less text arrives than the length promised.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ::GetWindowText(control, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Strips spaces and tabs at both ends. For two spaces, "12" and a tab, a is 2 and b is 3, so two
// characters are kept. Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

// A whole signed or unsigned decimal number in range.
bool ParseInteger(const std::string& text, long long lo, long long hi, long long& out) {
    std::string t = Trimmed(text);
    if (t.empty()) return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // A character left at end means the text is not wholly a number: "12a" stops at the a and is
    // refused, and so is a lone minus sign.
    if (errno || *end || v < lo || v > hi) return false;
    // Catches "-0", which passes the range test because its value is 0.
    if (lo >= 0 && t[0] == '-') return false;
    out = v;
    return true;
}

// Common path of the integer overloads of DDX_Text. The value changes only after a successful
// parse; a missing control, loading or a refusal leaves it as it was.
void ExchangeInteger(CDataExchange* dx, int id, long long& value, long long lo, long long hi) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!control) return;
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowText(control, std::to_string(value).c_str());
        return;
    }
    long long parsed = 0;
    if (!ParseInteger(TextOf(control), lo, hi, parsed)) {
        // Refuse throws, so a range that starts at zero or above gets this message and does not
        // reach the next one.
        if (lo >= 0)
            Refuse(dx, Japanese() ? "正の整数を入力してください。"
                                  : "Please enter a positive integer.");
        Refuse(dx, Japanese() ? "整数を入力してください。" : "Please enter an integer.");
    }
    value = parsed;
}

} // namespace

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    m_lastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    m_lastWasEdit = false;
    return m_lastControl;
}

// PrepareCtrl clears m_lastWasEdit, so the flag has to be set after that call. DDV_MaxChars reads
// it to decide whether the last control can take a length limit.
HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    m_lastWasEdit = true;
    return control;
}

// Moves the focus to the control prepared last, then throws to leave the whole exchange.
// CDialog::UpdateData catches the exception and returns FALSE.
void CDataExchange::Fail() {
    if (CWnd* control = CWnd::FromHandle(m_lastControl)) m_pDlgWnd->GotoDlgCtrl(control);
    throw CUserException{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        value = TextOf(control);
    else
        ::SetWindowText(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    long long v = value;
    ExchangeInteger(dx, id, v, INT32_MIN, INT32_MAX);
    value = static_cast<int>(v);
}

// The accepted range is that of 32 bits even where long is wider.
void DDX_Text(CDataExchange* dx, int id, long& value) {
    long long v = value;
    ExchangeInteger(dx, id, v, INT32_MIN, INT32_MAX);
    value = static_cast<long>(v);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    long long v = value;
    ExchangeInteger(dx, id, v, 0, UINT32_MAX);
    value = static_cast<UINT>(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (!control) return;
    if (!dx->m_bSaveAndValidate) {
        char text[64];
        // Fifteen significant digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.15g", value);
        ::SetWindowText(control, text);
        return;
    }
    std::string t = Trimmed(TextOf(control));
    char* end = nullptr;
    double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    // The empty test must come first, because end is still null for empty text. The finite test
    // refuses "inf", "nan" and numbers too large for a double, such as 1e999.
    if (t.empty() || *end || !std::isfinite(v))
        Refuse(dx, Japanese() ? "数値を入力してください。" : "Please enter a number.");
    value = v;
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(control, BM_GETCHECK));
    else
        ::SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The id names the first radio button, and value is the position among the radio buttons from
// there to the end of the group. With a radio button, a check box and a second radio button, the
// second radio button has index 1.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    CWnd* start = CWnd::FromHandle(first);
    if (!start) return;
    std::vector<CWnd*> group = kq::GroupOf(start);
    auto it = std::find(group.begin(), group.end(), start);
    // Stays -1 if no button is checked. When loading, -1 matches no index and clears the buttons.
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (; it != group.end(); ++it) {
        auto* button = dynamic_cast<CButton*>(*it);
        UINT kind = (*it)->GetStyle() & BS_TYPEMASK;
        // Other controls in the group are passed over without using up an index.
        if (!button || (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON)) continue;
        if (dx->m_bSaveAndValidate) {
            if (button->GetCheck() == BST_CHECKED) value = index;
        } else {
            button->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(control, CB_GETCURSEL));
    else
        ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareCtrl(id);
    auto* box = dynamic_cast<CComboBox*>(CWnd::FromHandle(control));
    if (!box) return;
    if (dx->m_bSaveAndValidate) {
        value = TextOf(control);
        return;
    }
    for (int i = 0; i < box->GetCount(); ++i) {
        CString item;
        box->GetLBText(i, item);
        // Selects the first item that begins with the value, ignoring case: "re" picks "Red". An
        // empty value compares zero characters and so matches the first item.
        if (_strnicmp(item, value, static_cast<size_t>(value.GetLength())) == 0) {
            box->SetCurSel(i);
            return;
        }
    }
    // A drop-down list has no edit field, so text that matches no item is not shown there.
    if ((box->GetStyle() & 0x3) != CBS_DROPDOWNLIST) box->SetWindowText(value);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(control, LB_GETCURSEL));
    else
        ::SendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // The exchange runs for both loading and saving, so from the second pass on the control
    // already has its window and is left alone.
    if (control.m_hWnd) return;
    dx->m_pDlgWnd->SubclassDlgItem(static_cast<UINT>(id), &control);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (!dx->m_bSaveAndValidate) {
        // While loading, the limit goes to the control prepared last, so this call must directly
        // follow the DDX_Text of the same field.
        if (dx->m_lastWasEdit && dx->m_lastControl)
            ::SendMessage(dx->m_lastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    if (value.GetLength() <= maxChars) return;
    char text[160];
    if (Japanese())
        std::snprintf(text, sizeof text, "%d 文字以内で入力してください。", maxChars);
    else
        std::snprintf(text, sizeof text, "Please enter no more than %d characters.", maxChars);
    Refuse(dx, text);
}

// Both limits are allowed values, and the test applies only when saving. Call it right after the
// DDX_Text of the field, since a refusal moves the focus to the control prepared last. By then
// DDX_Text has already stored the number in the variable.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
    char text[160];
    if (Japanese())
        std::snprintf(text, sizeof text, "%d から %d までの整数を入力してください。", minValue,
                      maxValue);
    else
        std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", minValue,
                      maxValue);
    Refuse(dx, text);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
    char text[160];
    if (Japanese())
        std::snprintf(text, sizeof text, "%u から %u までの整数を入力してください。", minValue,
                      maxValue);
    else
        std::snprintf(text, sizeof text, "Please enter an integer between %u and %u.", minValue,
                      maxValue);
    Refuse(dx, text);
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
    // A NaN fails both comparisons and is therefore refused.
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
    char text[160];
    if (Japanese())
        std::snprintf(text, sizeof text, "%g から %g までの数値を入力してください。", minValue,
                      maxValue);
    else
        std::snprintf(text, sizeof text, "Please enter a number between %g and %g.", minValue,
                      maxValue);
    Refuse(dx, text);
}
