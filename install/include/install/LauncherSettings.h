// The launcher's configuration: "InstallWindow.ini" in the current folder.
//
// The file is read once, line by line. "[AREA]" starts the lines
// language=area that pick the block for the user's language; the block
// "[WINDOW SETTING <area>]" holds the window settings (keys at the start of
// a line, case-sensitive, "=" included; the value is the rest of the line),
// then, when SECTION_NUM is not 0, the "[INSTALL SECTION<n>]" headings, then
// one "[INSTALL FILE]" block per button. The first line that is none of a
// block's keys ends that block and is used up by it. Texts stay in the code
// page they were written in; values longer than their field are cut to it.
#pragma once

#include "platform/WinTypes.h"

#include <istream>
#include <string>

// Field sizes, the terminating NUL included.
inline constexpr int kLauncherShortText = 64;
inline constexpr int kLauncherLongText = 260;
inline constexpr int kLauncherMaxButtons = 8;
inline constexpr int kLauncherMaxSections = 4;
inline constexpr int kLauncherMaxAreas = 16;
inline constexpr int kLauncherAreaText = 256;

// The file, the message box texts and their captions.
inline constexpr const char* kInstallWindowIni = "InstallWindow.ini";
inline constexpr const char* kSetupFileNotFound = "Setup file not found.";
inline constexpr const char* kUnrightSetupFile = "unright setup file.";
inline constexpr const char* kSectionInfoInvalid = "Section Infomation is invalid";
inline constexpr const char* kInstallCaption = "INSTALL";
inline constexpr const char* kInstallCdCaption = "INSTALL CD";

// Results of the reader.
enum LauncherReadResult {
    LAUNCHER_READ_OK = 0,
    LAUNCHER_READ_NOT_FOUND = 1, // the file cannot be opened
    LAUNCHER_READ_UNRIGHT = 2,   // no "[AREA]", or no block for the chosen area
};

struct LauncherButton {
    std::string caption; // 260
    COLORREF labelColour = 0x02000000;
    std::string path; // 260: the command line to start
    std::string icon; // 260: bitmap files
    std::string mask; // 260
    int x = 0, y = 0, width = 0, height = 0;
};

struct LauncherSection {
    std::string caption; // 64
    int x = 0, y = 0;
};

struct LauncherSettings {
    std::string caption;  // 64: stored, shown nowhere
    std::string title;    // 64
    std::string exitText; // 64
    int buttonCount = 0;
    std::string wallBitmap; // 260
    int titleFont = 48;     // never below 48
    int menuFont = 24;
    COLORREF colour = 0x02FFFFFF;
    COLORREF backColour = 0x025E5E5E;
    COLORREF exitColour = 0x02000000;
    std::string icon; // 260
    std::string mask; // 260
    BOOL freeArrangement = FALSE;
    int exitX = 0, exitY = 0, exitWidth = 240, exitHeight = 39;
    int sectionCount = 0; // SECTION_NUM as written
    LauncherButton buttons[kLauncherMaxButtons];
    LauncherSection sections[kLauncherMaxSections];
    // The font of the user's language.
    std::string faceName;
    BYTE charSet = 0;
};

// The user's language as the launcher's area lines name it: the language
// code of the locale (kq::UserLanguageCode) as its English name ("ja"
// "Japanese", "en" "English", "C" and "POSIX" "C"; any other code as it is).
std::string LauncherLanguageName();
std::string LauncherLanguageNameOf(const std::string& languageCode);

// "R,G,B" as the palette-relative colour 0x02BBGGRR, each number limited to
// 0..255.
COLORREF ParseLauncherColour(const std::string& value);
// The leading decimal integer (after blanks, with its sign), 0 when there
// is none; saturated at the limits of int.
int ParseLauncherNumber(const std::string& value);

// Reads the configuration text for the language into settings (reset
// first). A section count that differs from SECTION_NUM shows its message
// box (owned by owner) and reading goes on.
int ReadLauncherSettings(std::istream& in, const std::string& language, LauncherSettings& settings,
                         HWND owner = 0);

// Opens "InstallWindow.ini" in the current folder and reads it for the
// user's language; an open or read failure shows its message box.
int ReadInstallWindowIni(LauncherSettings& settings, HWND owner = 0);
