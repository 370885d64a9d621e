// Helpers shared by the dialog sources.
#pragma once

#include "platform/Window.h"
#include "platform/Text.h"

#include <QString>

class CDialog;

#include <string>
#include <vector>

namespace kq {

inline QString QtText(const std::string& bytes) {
    return QString::fromStdString(ToUtf8(bytes));
}
inline QString QtText(const char* bytes) {
    return QtText(std::string(bytes ? bytes : ""));
}
inline std::string BytesOf(const QString& text) {
    return FromUtf8(text.toStdString());
}

// WM_COMMAND with the control's id and code to its parent.
void NotifyParent(HWND control, int code);
// WM_NOTIFY with an NMHDR of the control to its parent; the parent's answer.
LRESULT NotifyParentNm(HWND control, UINT code);

// The child windows of a window in tab order (a dialog's template order;
// otherwise creation order).
std::vector<CWnd*> ChildrenInOrder(CWnd* parent);

// The radio-button group of a control: the controls from the closest
// WS_GROUP control at or before it up to the next WS_GROUP control.
std::vector<CWnd*> GroupOf(CWnd* control);

// Mnemonics: the letter after a single '&' (upper case; 0 when none); the
// buddies of a dialog's statics with a mnemonic (the control after each),
// which let Qt underline the letter and take Alt+letter; and the dialog's
// answer to Alt+letter reaching it as a message (false: no control has it).
char MnemonicOf(const std::string& text);
void LinkMnemonicLabels(CDialog* dialog);
bool PressMnemonic(CDialog* dialog, UINT vk);

inline int RoundDiv(int value, int numerator, int denominator) {
    long long n = static_cast<long long>(value) * numerator;
    return static_cast<int>(n >= 0 ? (n + denominator / 2) / denominator
                                   : -((-n + denominator / 2) / denominator));
}

} // namespace kq
