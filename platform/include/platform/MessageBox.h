// Message boxes and the user's language.
//
// Every box goes to one place, in this order: the hook a test has set (it
// records what was asked and answers a chosen button); with
// KQ_NONINTERACTIVE=1 the non-interactive answer (the default button, with
// caption and text written to standard error); the GUI backend the window
// layer installs; and without one, the non-interactive answer again. No box
// ever blocks a test.
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Buttons.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
// Default button.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
// Modality and placement.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u
#define MB_MODEMASK 0x00003000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// languageId chooses the language of the buttons (0: the user's).
int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD languageId);

// ---- Languages ------------------------------------------------------------
using LANGID = WORD;
using LCID = DWORD;

#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_JAPANESE_JAPAN 0x01
#define SORT_DEFAULT 0x0
#define MAKELANGID(p, s) (static_cast<LANGID>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)
#define MAKELCID(lgid, srtid)                                                                      \
    (static_cast<DWORD>((static_cast<DWORD>(static_cast<WORD>(srtid)) << 16) |                     \
                        static_cast<DWORD>(static_cast<WORD>(lgid))))
#define LANGIDFROMLCID(lcid) (static_cast<LANGID>(lcid))
#endif

// Japanese (0x0411) when the user's locale is Japanese, else English (0x0409).
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();

namespace kq {
// One box as it was asked for.
struct MessageBoxRequest {
    HWND owner = 0;
    std::string text;
    std::string caption;
    UINT style = 0;
    WORD language = 0;
};

// Shows (or answers) one box and gives the button pressed.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// The test hook; an empty handler removes it. Returns the previous one.
MessageBoxHandler SetMessageBoxHook(MessageBoxHandler hook);
// The GUI backend (installed by the window layer). Returns the previous one.
MessageBoxHandler SetMessageBoxBackend(MessageBoxHandler backend);

// The answer of a box's default button: the button named by MB_DEFBUTTONn
// when the box has that many buttons, else its first button.
int DefaultButtonAnswer(UINT style);

// Records every box while it lives and answers each with the next of the
// given answers (the default button once they run out). Restores the
// previous hook when it goes.
class RecordingMessageBoxes {
public:
    explicit RecordingMessageBoxes(std::vector<int> answers = {});
    ~RecordingMessageBoxes();
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    // The boxes asked for so far, oldest first.
    std::vector<MessageBoxRequest> Shown() const;

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_answers;
    size_t m_next = 0;
    std::vector<MessageBoxRequest> m_shown;
    MessageBoxHandler m_previous;
};

// The user's language is Japanese when the language code of the locale
// (UserLanguageCode) is "ja".
bool UserLanguageIsJapanese();

// The language code of the user's locale: the first set of LC_ALL,
// LC_MESSAGES and LANG, up to its first '_', '.' or '@' ("ja" for
// "ja_JP.UTF-8", "C" for "C.UTF-8"); "C" when none is set.
std::string UserLanguageCode();
} // namespace kq
