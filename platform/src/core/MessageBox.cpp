/*
 * Sends each message box to one handler and returns the button it chose. An installed hook comes
 * first, then the backend unless KQ_NONINTERACTIVE is "1"; with neither, the text goes to standard
 * error and the default button is the answer. Both handlers are process-wide and share one mutex.
 * RecordingMessageBoxes takes the hook's place for its lifetime, and the language functions read
 * the locale variables.
 */
#include "platform/MessageBox.h"

#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
std::mutex g_handlerMutex;
kq::MessageBoxHandler g_hook;
kq::MessageBoxHandler g_backend;

bool NonInteractive() {
    const char* value = std::getenv("KQ_NONINTERACTIVE");
    return value && std::strcmp(value, "1") == 0;
}

// Answers with the default button and leaves the box's words on standard
// error, so that an unattended run still tells what it would have asked.
// The words leave the program there, so they are written in UTF-8.
int AnswerNonInteractively(const kq::MessageBoxRequest& request) {
    std::string line = kq::ToUtf8(request.caption + ": " + request.text + "\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return kq::DefaultButtonAnswer(request.style);
}

// Fills in the button ids in order and returns their count. The array needs room for three, and an
// unlisted type gets OK alone.
int ButtonsOf(UINT style, int* buttons) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons[0] = IDOK, buttons[1] = IDCANCEL;
        return 2;
    case MB_ABORTRETRYIGNORE:
        buttons[0] = IDABORT, buttons[1] = IDRETRY, buttons[2] = IDIGNORE;
        return 3;
    case MB_YESNOCANCEL:
        buttons[0] = IDYES, buttons[1] = IDNO, buttons[2] = IDCANCEL;
        return 3;
    case MB_YESNO:
        buttons[0] = IDYES, buttons[1] = IDNO;
        return 2;
    case MB_RETRYCANCEL:
        buttons[0] = IDRETRY, buttons[1] = IDCANCEL;
        return 2;
    default:
        buttons[0] = IDOK;
        return 1;
    }
}

const char* LocaleName() {
    // The first variable that is not empty wins, so an empty LC_ALL does not hide LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}
} // namespace

namespace kq {
MessageBoxHandler SetMessageBoxHook(MessageBoxHandler hook) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return std::exchange(g_hook, std::move(hook));
}

MessageBoxHandler SetMessageBoxBackend(MessageBoxHandler backend) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return std::exchange(g_backend, std::move(backend));
}

int DefaultButtonAnswer(UINT style) {
    int buttons[3];
    int count = ButtonsOf(style, buttons);
    // The default-button bits become an index: MB_YESNO with MB_DEFBUTTON2 gives 1 and so IDNO,
    // while a lone OK button with the same flag falls back to IDOK.
    int wanted = static_cast<int>((style & MB_DEFMASK) >> 8);
    return wanted < count ? buttons[wanted] : buttons[0];
}

RecordingMessageBoxes::RecordingMessageBoxes(std::vector<int> answers)
    : m_answers(std::move(answers)) {
    // The hook captures this, so the object must stay in place until its destructor takes the hook
    // out.
    m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back(request);
        // Prepared answers are used in order; once they run out, the box's default button answers.
        if (m_next < m_answers.size()) return m_answers[m_next++];
        return DefaultButtonAnswer(request.style);
    });
}

RecordingMessageBoxes::~RecordingMessageBoxes() {
    // Each recorder puts back the hook it found, so nested recorders must end in reverse order.
    SetMessageBoxHook(std::move(m_previous));
}

std::vector<MessageBoxRequest> RecordingMessageBoxes::Shown() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

bool UserLanguageIsJapanese() {
    return UserLanguageCode() == "ja";
}

std::string UserLanguageCode() {
    const char* name = LocaleName();
    // Cuts the name at territory, encoding or modifier: "ja_JP.UTF-8" gives "ja", and no locale at
    // all gives "C".
    std::string code(name, std::strcspn(name, "_.@"));
    return code.empty() ? "C" : code;
}
} // namespace kq

int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD languageId) {
    kq::MessageBoxRequest request;
    request.owner = owner;
    request.text = text ? text : "";
    // Windows captions a box without a caption "Error".
    request.caption = caption ? caption : "Error";
    request.style = type;
    request.language = languageId;

    kq::MessageBoxHandler handler;
    {
        // The handler is copied under the lock but called after it is released, so it can open
        // another box or change the hook without deadlocking.
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_hook;
        if (!handler && !NonInteractive()) handler = g_backend;
    }
    return handler ? handler(request) : AnswerNonInteractively(request);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return MessageBoxEx(owner, text, caption, type, 0);
}

LANGID GetUserDefaultLangID() {
    return kq::UserLanguageIsJapanese() ? MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)
                                        : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

LANGID GetSystemDefaultLangID() {
    return GetUserDefaultLangID();
}

LCID GetUserDefaultLCID() {
    return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT);
}

LCID GetSystemDefaultLCID() {
    return MAKELCID(GetSystemDefaultLangID(), SORT_DEFAULT);
}
