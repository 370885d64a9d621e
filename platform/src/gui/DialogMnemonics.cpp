// Dialog mnemonics: the letter after '&' in a static text or a button's
// caption is underlined, and Alt with that letter moves the focus to the
// control after the static (or presses the button).
//
// Qt underlines a label's letter and takes the key itself only when the
// label has a buddy, so each static with a mnemonic gets the control after
// it as its buddy. Keys that reach the dialog as messages (not through Qt's
// shortcuts) are matched here the same way.
#include "DialogInternal.h"
#include "WindowInternal.h"

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/DialogControls.h"

#include <QLabel>

#include <algorithm>
#include <cctype>

namespace kq {
namespace {

bool IsStaticText(CWnd* w) {
    if (!dynamic_cast<CStatic*>(w)) return false;
    DWORD kind = w->GetStyle() & SS_TYPEMASK;
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
           kind == SS_LEFTNOWORDWRAP;
}

bool IsGroupBox(CWnd* w) {
    return dynamic_cast<CButton*>(w) && (w->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX;
}

// The control that a static's mnemonic leads to: the next one in tab order
// that is neither a static nor a group box.
CWnd* ControlAfter(const std::vector<CWnd*>& controls, size_t at) {
    for (size_t i = at + 1; i < controls.size(); ++i)
        if (!dynamic_cast<CStatic*>(controls[i]) && !IsGroupBox(controls[i])) return controls[i];
    return nullptr;
}

// The mnemonic letter of a control's text (upper case), 0 when none.
char MnemonicOfControl(CWnd* w) {
    if (IsStaticText(w) ? (w->GetStyle() & SS_NOPREFIX) != 0 : !dynamic_cast<CButton*>(w)) return 0;
    CString text;
    w->GetWindowText(text);
    return MnemonicOf(text.str());
}

} // namespace

char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

void LinkMnemonicLabels(CDialog* dialog) {
    std::vector<CWnd*> controls = dialog->ControlsInOrder();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!IsStaticText(controls[i]) || (controls[i]->GetStyle() & SS_NOPREFIX)) continue;
        auto* label = qobject_cast<QLabel*>(controls[i]->GetWidget());
        if (!label) continue;
        CString text;
        controls[i]->GetWindowText(text);
        CWnd* next = ControlAfter(controls, i);
        QWidget* buddy = next ? next->GetWidget() : nullptr;
        label->setBuddy(buddy);
        label->setText(QtText(buddy ? text.str() : WithoutMnemonics(text.str())));
    }
}

bool PressMnemonic(CDialog* dialog, UINT vk) {
    if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) return false;
    std::vector<CWnd*> controls = dialog->ControlsInOrder();
    size_t n = controls.size();
    // The search starts after the control with the focus, as the next press
    // of the same letter goes on to the next control that has it.
    CWnd* focus = CWnd::GetFocus();
    size_t start =
        static_cast<size_t>(std::find(controls.begin(), controls.end(), focus) - controls.begin());
    start = start < n ? start + 1 : 0;
    for (size_t k = 0; k < n; ++k) {
        size_t at = (start + k) % n;
        CWnd* w = controls[at];
        if (MnemonicOfControl(w) != static_cast<char>(vk) || !w->IsWindowVisible() ||
            !w->IsWindowEnabled())
            continue;
        if (IsStaticText(w) || IsGroupBox(w)) {
            CWnd* next = ControlAfter(controls, at);
            if (!next || !next->IsWindowEnabled()) return true;
            dialog->GotoDlgCtrl(next);
            return true;
        }
        DWORD kind = w->GetStyle() & BS_TYPEMASK;
        if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) dialog->GotoDlgCtrl(w);
        w->SendMessage(BM_CLICK);
        return true;
    }
    return false;
}

} // namespace kq
