// The modal script of tests, the non-interactive mode and the owner that a
// modal window disables.
#include "platform/ModalHooks.h"

#include "WindowInternal.h"

#include "platform/Text.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

namespace kq {
namespace {
// Lets a script answer modal windows in place of a user, and keeps a modal window's owner disabled
// while that window runs. Answers are queued on a ScriptedModals object, handed out by Take and
// counted by Unused, while Record collects what was shown; m_mutex guards both lists. The script
// in force is found through this pointer, which each constructor saves and each destructor puts
// back, so nested scripts must end in reverse order of creation. ModalOwner works apart from the
// scripts.
ScriptedModals* g_script = nullptr;
}

ScriptedModals::ScriptedModals() : m_previous(g_script) {
    g_script = this;
}

ScriptedModals::~ScriptedModals() {
    g_script = m_previous;
}

ScriptedModals& ScriptedModals::Dialog(UINT templateId, DialogAction action, int button) {
    // A numeric id is stored as text, so template 130 is queued as "#130" and Take compares it
    // like a name.
    return Dialog("#" + std::to_string(templateId), std::move(action), button);
}

ScriptedModals& ScriptedModals::Dialog(const std::string& templateName, DialogAction action,
                                       int button) {
    std::lock_guard lock(m_mutex);
    Answer a{ModalKind::Dialog, templateName, std::move(action), {}, button, {}, {}, false};
    m_answers.push_back(std::move(a));
    return *this;
}

ScriptedModals& ScriptedModals::File(const std::string& path, FileDialogAction action) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(
        Answer{ModalKind::OpenFile, {}, {}, std::move(action), IDOK, path, {}, false});
    return *this;
}

ScriptedModals& ScriptedModals::CancelFile(FileDialogAction action) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(
        Answer{ModalKind::OpenFile, {}, {}, std::move(action), IDCANCEL, std::nullopt, {}, false});
    return *this;
}

ScriptedModals& ScriptedModals::Color(COLORREF colour) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(Answer{ModalKind::Color, {}, {}, {}, IDOK, {}, colour, false});
    return *this;
}

ScriptedModals& ScriptedModals::CancelColor() {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(Answer{ModalKind::Color, {}, {}, {}, IDCANCEL, {}, std::nullopt, false});
    return *this;
}

// Hands out the first unused answer that fits, in queued order, and marks it used. Answers of
// another kind, or for another dialog name (case ignored), are passed over and stay available.
// Null means that nothing fits.
ScriptedModals::Answer* ScriptedModals::Take(ModalKind kind, const std::string& name) {
    std::lock_guard lock(m_mutex);
    // Open and save dialogs share the file answers.
    if (kind == ModalKind::SaveFile) kind = ModalKind::OpenFile;
    for (Answer& a : m_answers) {
        if (a.used || a.kind != kind) continue;
        if (kind == ModalKind::Dialog && strcasecmp(a.name.c_str(), name.c_str()) != 0) continue;
        a.used = true;
        return &a;
    }
    return nullptr;
}

void ScriptedModals::Record(const ModalShown& shown) {
    std::lock_guard lock(m_mutex);
    m_shown.push_back(shown);
}

std::vector<ModalShown> ScriptedModals::Shown() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

size_t ScriptedModals::Unused() const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const Answer& a : m_answers)
        if (!a.used) ++n;
    return n;
}

ScriptedModals* CurrentModalScript() {
    return g_script;
}

bool NonInteractive() {
    const char* v = std::getenv("KQ_NONINTERACTIVE");
    // Exactly "1" turns the mode on; "true", "01" or an unset variable leaves it off.
    return v && std::string(v) == "1";
}

void ReportNonInteractive(const char* what, const std::string& caption) {
    std::fprintf(stderr, "[%s] %s\n", what, ToUtf8(caption).c_str());
}

// Disables the top-level window above the owner, not the owner itself when that is a child.
ModalOwner::ModalOwner(HWND owner) {
    CWnd* wnd = LookupWindow(owner);
    CWnd* top = wnd ? wnd->GetTopLevelParent() : nullptr;
    if (!top || !top->m_hWnd) return;
    m_window = top->m_hWnd;
    // An owner that is already disabled (by an outer modal window) stays as
    // it is, and the outer window enables it when it ends.
    if (top->IsWindowEnabled()) {
        top->EnableWindow(FALSE);
        m_disabled = true;
    }
}

ModalOwner::~ModalOwner() {
    Release();
}

void ModalOwner::Release() {
    if (!m_disabled) return;
    // Cleared first, so that the destructor after an explicit Release does not enable the window a
    // second time.
    m_disabled = false;
    // Looked up again by handle, since the window may have been destroyed in the meantime.
    if (CWnd* top = LookupWindow(m_window)) top->EnableWindow(TRUE);
}

void ModalOwner::ReleaseAndActivate() {
    // Must come before the check below, which refuses a disabled window. One that an outer modal
    // window still holds disabled is therefore not activated.
    Release();
    CWnd* top = LookupWindow(m_window);
    if (top && top->IsWindowVisible() && top->IsWindowEnabled()) top->SetActiveWindow();
}

} // namespace kq
