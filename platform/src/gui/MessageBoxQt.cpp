// The Qt backend of the message box: a modal QMessageBox with the icon and
// buttons the style asks for, in the user's language.
#include "WindowInternal.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace kq {
namespace {

// Shows a message box through Qt and returns the answer code of the chosen button.
// InstallMessageBoxBackend registers ShowQtMessageBox, which splits each request's style into an
// icon, a row of buttons and a default answer. ButtonsOf pairs each Qt button with its answer code
// and Japanese label, and the click is turned back into an answer by its place in that row. The
// owner is disabled while the box runs.
struct BoxButton {
    QMessageBox::StandardButton button;
    int answer;
    const char* japanese; // UTF-8
};

// The list is never empty: an unlisted type gets a lone OK, and ShowQtMessageBox relies on a
// single choice being OK.
std::vector<BoxButton> ButtonsOf(UINT style) {
    const BoxButton ok{QMessageBox::Ok, IDOK, "OK"};
    const BoxButton cancel{QMessageBox::Cancel, IDCANCEL,
                           "\xe3\x82\xad\xe3\x83\xa3\xe3\x83\xb3\xe3\x82\xbb\xe3\x83\xab"};
    const BoxButton yes{QMessageBox::Yes, IDYES, "\xe3\x81\xaf\xe3\x81\x84"};
    const BoxButton no{QMessageBox::No, IDNO, "\xe3\x81\x84\xe3\x81\x84\xe3\x81\x88"};
    const BoxButton abort{QMessageBox::Abort, IDABORT, "\xe4\xb8\xad\xe6\xad\xa2"};
    const BoxButton retry{QMessageBox::Retry, IDRETRY, "\xe5\x86\x8d\xe8\xa9\xa6\xe8\xa1\x8c"};
    const BoxButton ignore{QMessageBox::Ignore, IDIGNORE, "\xe7\x84\xa1\xe8\xa6\x96"};
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
        return {abort, retry, ignore};
    case MB_YESNOCANCEL:
        return {yes, no, cancel};
    case MB_YESNO:
        return {yes, no};
    case MB_RETRYCANCEL:
        return {retry, cancel};
    default:
        return {ok};
    }
}

QMessageBox::Icon IconOf(UINT style) {
    // The icon values share bits, MB_ICONEXCLAMATION (0x30) containing both MB_ICONHAND (0x10) and
    // MB_ICONQUESTION (0x20), so the masked field is compared whole.
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

bool Japanese(WORD language) {
    // The sublanguage is dropped first: 0x0411 becomes 0x11, LANG_JAPANESE. Language 0 falls
    // through to the user's own setting.
    if (language) return PRIMARYLANGID(language) == LANG_JAPANESE;
    return UserLanguageIsJapanese();
}

int ShowQtMessageBox(const MessageBoxRequest& request) {
    // Widgets need a QApplication; without one no box can appear and the default answer is
    // returned at once.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return DefaultButtonAnswer(request.style);
    QWidget* parent = nullptr;
    // An owner that is a child control binds the box to its whole top-level window. With no known
    // owner the box blocks the entire application instead.
    if (CWnd* owner = LookupWindow(request.owner)) parent = owner->GetTopLevelParent()->GetWidget();
    QMessageBox box(IconOf(request.style), QString::fromStdString(ToUtf8(request.caption)),
                    QString::fromStdString(ToUtf8(request.text)), QMessageBox::NoButton, parent);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (request.style & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    std::vector<BoxButton> choices = ButtonsOf(request.style);
    bool japanese = Japanese(request.language);
    // Kept in the same order as choices, so one index serves both lists.
    std::vector<QPushButton*> buttons;
    for (const BoxButton& choice : choices) {
        QPushButton* b = box.addButton(choice.button);
        // For other languages the button keeps the text Qt gives it.
        if (japanese) b->setText(QString::fromUtf8(choice.japanese));
        buttons.push_back(b);
    }
    int answer = DefaultButtonAnswer(request.style);
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].answer == answer) box.setDefaultButton(buttons[i]);
        // Escape and the close box answer Cancel where there is one, and OK
        // on a box with only OK; a Yes/No or Abort/Retry/Ignore box has no
        // escape.
        if (choices[i].answer == IDCANCEL || (choices.size() == 1 && choices[i].answer == IDOK))
            box.setEscapeButton(buttons[i]);
    }
    // The owner takes no input while the box is open.
    ModalOwner disabledOwner(request.owner);
    // Runs a nested event loop until the box closes, so other program code can run during this
    // call.
    box.exec();
    disabledOwner.ReleaseAndActivate();
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < choices.size(); ++i)
        if (buttons[i] == clicked) return choices[i].answer;
    // Reached when the box closed without a click on one of its buttons. With an escape button the
    // answer is OK for a lone OK and Cancel otherwise; MB_YESNO has none and yields the default
    // answer.
    return box.escapeButton() ? (choices.size() == 1 ? IDOK : IDCANCEL) : answer;
}

} // namespace

void InstallMessageBoxBackend() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetMessageBoxBackend(ShowQtMessageBox);
}

} // namespace kq
