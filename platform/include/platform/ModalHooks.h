// Scripted answers for every modal interaction, so that no test blocks:
// DoModal of a dialog template, the file dialogs and the colour dialog.
// (Message boxes have their own hook in MessageBox.h.)
//
// While a ScriptedModals object lives, each modal dialog takes the first
// unused answer that fits it and records what was shown. A dialog answer
// runs its action on the live dialog (built, initialised, not shown) and
// then presses the answer's button, as the user would; when the dialog is
// still open after that (its OnOK refused the data) it is ended with
// IDCANCEL. A file dialog answer names a path (the dialog's checks and
// OnFileNameOK apply; a refused path takes the next file answer) or cancels.
// A dialog without a fitting answer takes its default answer.
//
// With the environment variable KQ_NONINTERACTIVE=1 and no script, every
// modal dialog takes its default answer without being shown, and its
// caption goes to standard error: a template dialog presses its default
// button, file and colour dialogs cancel.
#pragma once

#include "platform/MessageBox.h"
#include "platform/WinTypes.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CDialog;
class CFileDialog;
class CColorDialog;

namespace kq {

enum class ModalKind { Dialog, OpenFile, SaveFile, Color };

// One modal dialog as it was shown.
struct ModalShown {
    ModalKind kind = ModalKind::Dialog;
    std::string name;    // template name ("#<id>" for a number); file dialogs: ""
    std::string caption; // code-page bytes
    // File dialogs: the name field at the start, the filter, the extension.
    std::string initialName;
    std::string filter;
    std::string defaultExt;
    DWORD flags = 0;
    COLORREF color = 0; // the colour dialog's initial colour
    INT_PTR result = 0; // what DoModal answered
    std::string path;   // file dialogs: the chosen path
};

using DialogAction = std::function<void(CDialog&)>;
using FileDialogAction = std::function<void(CFileDialog&)>;

class ScriptedModals {
public:
    ScriptedModals();
    ~ScriptedModals();
    ScriptedModals(const ScriptedModals&) = delete;
    ScriptedModals& operator=(const ScriptedModals&) = delete;

    // The next DoModal of the template with this id (or name) runs action
    // on the live dialog and then presses button.
    ScriptedModals& Dialog(UINT templateId, DialogAction action = {}, int button = IDOK);
    ScriptedModals& Dialog(const std::string& templateName, DialogAction action = {},
                           int button = IDOK);
    // The next file dialog (open or save) chooses path; the action, when
    // given, runs on the dialog first (its child template is built).
    ScriptedModals& File(const std::string& path, FileDialogAction action = {});
    ScriptedModals& CancelFile(FileDialogAction action = {});
    // The next colour dialog chooses colour, or is cancelled.
    ScriptedModals& Color(COLORREF colour);
    ScriptedModals& CancelColor();

    std::vector<ModalShown> Shown() const;
    // Answers that no dialog has taken yet.
    size_t Unused() const;

    // Used by the dialogs.
    struct Answer {
        ModalKind kind;
        std::string name;
        DialogAction dialogAction;
        FileDialogAction fileAction;
        int button = IDOK;
        std::optional<std::string> path;
        std::optional<COLORREF> colour;
        bool used = false;
    };
    // The first unused answer for a dialog of this kind (and template name),
    // marked used; null when there is none.
    Answer* Take(ModalKind kind, const std::string& name = {});
    void Record(const ModalShown& shown);

private:
    mutable std::mutex m_mutex;
    std::vector<Answer> m_answers;
    std::vector<ModalShown> m_shown;
    ScriptedModals* m_previous;
};

// The script in force (null when none).
ScriptedModals* CurrentModalScript();
// KQ_NONINTERACTIVE=1 is set.
bool NonInteractive();
// Writes the line a non-interactive modal dialog leaves on standard error.
void ReportNonInteractive(const char* what, const std::string& caption);

} // namespace kq
