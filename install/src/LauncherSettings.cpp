/*
 * Reads the launcher's configuration into a LauncherSettings. ReadInstallWindowIni loads the file
 * and names the user's language; ReadLauncherSettings looks up the area for that language, finds
 * its window block, and reads settings, sections and buttons in that order. These steps share one
 * LineReader that moves forward only, so the line that ends one part is used up and not seen by
 * the next. A blank line between the parts serves as that end. Texts are cut to fixed field sizes,
 * and numbers are limited instead of rejected.
 */
#include "install/LauncherSettings.h"

#include "gadget/GHelpers.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// The Japanese Gothic face in code page 932 bytes, with its character set.
const char kJapaneseFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr BYTE kJapaneseCharSet = 128;

// Lines as the file holds them, without their ending; a NUL ends the text
// of a line as it ends a C string. Lines of any length are read whole.
class LineReader {
public:
    // Keeps a reference, so the stream must outlive the reader.
    explicit LineReader(std::istream& in) : m_in(in) {}
    // Answers false only when nothing is left to read. A blank line gives true with an empty text,
    // and a last line without a line ending is still delivered. One carriage return is dropped, so
    // files with CR LF endings match the same keys.
    bool Next(std::string& line) {
        if (!std::getline(m_in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t nul = line.find('\0');
        if (nul != std::string::npos) line.resize(nul);
        return true;
    }

private:
    std::istream& m_in;
};

// A line shorter than the key compares unequal. Case and blanks count, so " X=5" does not begin
// with "X=".
bool StartsWith(const std::string& line, const char* key) {
    return line.compare(0, std::strlen(key), key) == 0;
}

// The value after key when the line begins with it.
bool Value(const std::string& line, const char* key, std::string& value) {
    // The value is left alone when the key does not match. Keys are passed with their "=", which
    // keeps "EXIT=" from taking an "EXIT_COLOR=" line.
    if (!StartsWith(line, key)) return false;
    value = line.substr(std::strlen(key));
    return true;
}

// A text cut to a field of the given size (NUL included), never inside a
// double-byte character.
std::string Fit(const std::string& text, int fieldSize) {
    // The NUL needs one byte of the field: with a size of 5, a text of 4 bytes is kept whole and
    // one of 5 is cut to at most 4.
    if (static_cast<int>(text.size()) < fieldSize) return text;
    CString cut(text);
    TruncateMbcsText(fieldSize - 1, cut);
    return cut.str();
}

// Parsing stops at the first character that is no digit, so "12,0,0" gives 12. A value of 300
// becomes 255 and -4 becomes 0.
int Channel(const std::string& text) {
    return std::clamp(ParseLauncherNumber(text), 0, 255);
}

// The area for the language from the lines after "[AREA]", up to the first
// empty line: the last of at most 16 language lines that names the
// language, else the Default line's area.
std::string ReadAreaSection(LineReader& lines, const std::string& language) {
    std::vector<std::pair<std::string, std::string>> areas;
    std::string fallback, line;
    // The blank line that ends the area list is consumed here. Lines without "=" are passed over
    // and do not end it.
    while (lines.Next(line) && !line.empty()) {
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = Fit(line.substr(0, equals), kLauncherAreaText);
        std::string area = Fit(line.substr(equals + 1), kLauncherAreaText);
        // The Default line does not count towards the limit, so it is taken even after 16
        // languages; a later Default replaces an earlier one.
        if (key == "Default")
            fallback = area;
        else if (static_cast<int>(areas.size()) < kLauncherMaxAreas)
            areas.emplace_back(key, area);
    }
    std::string chosen = fallback;
    // The loop runs on after a match so that the last of several lines for one language wins.
    for (const auto& [key, area] : areas)
        if (key == language) chosen = area;
    return chosen;
}

// The window settings, up to the first line that is none of their keys.
void ReadWindowSettings(LineReader& lines, LauncherSettings& s) {
    std::string line, v;
    // A blank line or a misspelt key ends the settings just as a header does, and the keys after
    // it are not read as window settings.
    while (lines.Next(line)) {
        // Since each key carries its "=", the order of these tests does not matter. TITLE FONT is
        // raised to at least 48, and BTNARRANGE is free only for exactly "Free".
        if (Value(line, "CAPTION=", v))
            s.caption = Fit(v, kLauncherShortText);
        else if (Value(line, "TITLE=", v))
            s.title = Fit(v, kLauncherShortText);
        else if (Value(line, "EXIT=", v))
            s.exitText = Fit(v, kLauncherShortText);
        else if (Value(line, "WALLBMP=", v))
            s.wallBitmap = Fit(v, kLauncherLongText);
        else if (Value(line, "TITLE FONT=", v))
            s.titleFont = std::max(ParseLauncherNumber(v), 48);
        else if (Value(line, "MENU FONT=", v))
            s.menuFont = ParseLauncherNumber(v);
        else if (Value(line, "COLOR=", v))
            s.colour = ParseLauncherColour(v);
        else if (Value(line, "BACKCOLOR=", v))
            s.backColour = ParseLauncherColour(v);
        else if (Value(line, "ICON=", v))
            s.icon = Fit(v, kLauncherLongText);
        else if (Value(line, "MASK=", v))
            s.mask = Fit(v, kLauncherLongText);
        else if (Value(line, "EXIT_COLOR=", v))
            s.exitColour = ParseLauncherColour(v);
        else if (Value(line, "BTNARRANGE=", v))
            s.freeArrangement = v == "Free";
        else if (Value(line, "EXITBTN_X=", v))
            s.exitX = ParseLauncherNumber(v);
        else if (Value(line, "EXITBTN_Y=", v))
            s.exitY = ParseLauncherNumber(v);
        else if (Value(line, "EXITBTN_WIDTH=", v))
            s.exitWidth = ParseLauncherNumber(v);
        else if (Value(line, "EXITBTN_HEIGHT=", v))
            s.exitHeight = ParseLauncherNumber(v);
        else if (Value(line, "SECTION_NUM=", v))
            s.sectionCount = ParseLauncherNumber(v);
        else
            return;
    }
}

// The section headings; answers the number of headers seen. Headers past
// the table's four are counted but keep nothing.
int ReadSections(LineReader& lines, LauncherSettings& s) {
    int seen = 0;
    LauncherSection* current = nullptr;
    std::string line, v;
    while (lines.Next(line)) {
        if (StartsWith(line, "[INSTALL FILE]")) break;
        // Headers must be numbered from 1 without gaps: after section 1 only "[INSTALL SECTION2]"
        // starts a new one.
        if (line == "[INSTALL SECTION" + std::to_string(seen + 1) + "]") {
            // From the fifth header on there is no entry to fill. The null pointer makes the lines
            // below accept its keys without storing them.
            current = seen < kLauncherMaxSections ? &s.sections[seen] : nullptr;
            ++seen;
            continue;
        }
        // Before the first header these keys belong to no section, so they are treated like other
        // unknown lines.
        if (seen > 0 && Value(line, "CAPTION=", v)) {
            if (current) current->caption = Fit(v, kLauncherShortText);
        } else if (seen > 0 && Value(line, "X=", v)) {
            if (current) current->x = ParseLauncherNumber(v);
        } else if (seen > 0 && Value(line, "Y=", v)) {
            // An unknown or blank line ends the reading only once SECTION_NUM headers were seen;
            // until then it is skipped.
            if (current) current->y = ParseLauncherNumber(v);
        } else if (seen >= s.sectionCount) {
            break;
        }
    }
    return seen;
}

// The buttons, up to a "[WINDOW SETTING" line or the end of the file.
void ReadButtons(LineReader& lines, LauncherSettings& s) {
    LauncherButton* current = nullptr;
    std::string line, v;
    while (lines.Next(line)) {
        if (StartsWith(line, "[WINDOW SETTING")) return;
        if (line == "[INSTALL FILE]") {
            current = nullptr;
            // When the table is full, current stays null and the lines of further buttons are
            // ignored.
            if (s.buttonCount < kLauncherMaxButtons) {
                current = &s.buttons[s.buttonCount++];
                *current = LauncherButton();
            }
            continue;
        }
        // Lines ahead of the first header belong to no button. Blank lines and unknown keys do not
        // end the list here, unlike in the window settings.
        if (!current) continue;
        if (Value(line, "CAPTION=", v))
            current->caption = Fit(v, kLauncherLongText);
        else if (Value(line, "PATH=", v))
            current->path = Fit(v, kLauncherLongText);
        else if (Value(line, "ICON=", v))
            current->icon = Fit(v, kLauncherLongText);
        else if (Value(line, "MASK=", v))
            current->mask = Fit(v, kLauncherLongText);
        else if (Value(line, "LABEL_COLOR=", v))
            current->labelColour = ParseLauncherColour(v);
        else if (Value(line, "X=", v))
            current->x = ParseLauncherNumber(v);
        else if (Value(line, "Y=", v))
            current->y = ParseLauncherNumber(v);
        else if (Value(line, "WIDTH=", v))
            current->width = ParseLauncherNumber(v);
        else if (Value(line, "HEIGHT=", v))
            current->height = ParseLauncherNumber(v);
    }
}

} // namespace

std::string LauncherLanguageNameOf(const std::string& code) {
    static const struct {
        const char* code;
        const char* name;
    } kNames[] = {{"ja", "Japanese"}, {"en", "English"}, {"C", "C"}, {"POSIX", "C"}};
    for (const auto& n : kNames)
        if (code == n.code) return n.name;
    // A code without an entry stands for itself, so "de" matches a line "de=..." in the area list.
    return code;
}

std::string LauncherLanguageName() {
    return LauncherLanguageNameOf(kq::UserLanguageCode());
}

// Skips blanks and tabs, takes one sign, then digits up to the first other character. "12abc"
// gives 12; an empty text or "abc" gives 0.
int ParseLauncherNumber(const std::string& value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    // Holding n at INT_MAX + 1 keeps n * 10 + 9 far inside a long long and still lets
    // "-2147483648" through. 99999999999 ends as 2147483647.
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (value[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative) n = -n;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

// Red comes before the first comma, blue after the last, green between them. "255,128,64" has
// commas at 3 and 7, so green is the 3 characters from 4, and the result is 0x024080FF. "10,20"
// has one comma and gives red 10, green 0, blue 20.
COLORREF ParseLauncherColour(const std::string& value) {
    size_t first = value.find(','), last = value.rfind(',');
    int red = Channel(value);
    int green = 0, blue = 0;
    if (first != std::string::npos) {
        blue = Channel(value.substr(last + 1));
        if (last > first) green = Channel(value.substr(first + 1, last - first - 1));
    }
    return 0x02000000u | static_cast<COLORREF>(blue) << 16 | static_cast<COLORREF>(green) << 8 |
           static_cast<COLORREF>(red);
}

int ReadLauncherSettings(std::istream& in, const std::string& language, LauncherSettings& s,
                         HWND owner) {
    // Starts from the defaults, so nothing of an earlier read remains, even when this one fails.
    s = LauncherSettings();
    if (language == "Japanese") {
        s.faceName = kJapaneseFace;
        s.charSet = kJapaneseCharSet;
    } else {
        s.faceName = "Arial";
        s.charSet = 0;
    }
    LineReader lines(in);
    std::string line;
    bool areaFound = false;
    // The flag is tested before Next, so the line after the header is not swallowed once it is
    // found.
    while (!areaFound && lines.Next(line))
        areaFound = line == "[AREA]";
    if (!areaFound) return LAUNCHER_READ_UNRIGHT;
    std::string area = ReadAreaSection(lines, language);
    if (area.empty()) return LAUNCHER_READ_UNRIGHT;
    const std::string header = "[WINDOW SETTING " + area + "]";
    // The search goes on from the end of the area list, so the window blocks must follow it in the
    // file.
    bool headerFound = false;
    while (!headerFound && lines.Next(line))
        headerFound = line == header;
    if (!headerFound) return LAUNCHER_READ_UNRIGHT;

    ReadWindowSettings(lines, s);
    if (s.sectionCount != 0) {
        int seen = ReadSections(lines, s);
        // A wrong count is reported but the read still succeeds. A negative SECTION_NUM gets here
        // too and cannot equal the number seen.
        if (seen != s.sectionCount)
            MessageBox(owner, kSectionInfoInvalid, kInstallCdCaption, MB_OK);
    }
    ReadButtons(lines, s);
    return LAUNCHER_READ_OK;
}

int ReadInstallWindowIni(LauncherSettings& s, HWND owner) {
    // Only a regular file is read: a folder, or a FIFO that would hold the
    // launcher, of that name is no file to read either.
    std::string contents;
    if (!kq::ReadWholeFile(kInstallWindowIni, contents)) {
        MessageBox(owner, kSetupFileNotFound, kInstallCaption, MB_OK);
        return LAUNCHER_READ_NOT_FOUND;
    }
    std::istringstream in(contents);
    int result = ReadLauncherSettings(in, LauncherLanguageName(), s, owner);
    // A missing file and a file without a usable area or window block get different messages. The
    // caller shows none of its own.
    if (result != LAUNCHER_READ_OK) MessageBox(owner, kUnrightSetupFile, kInstallCaption, MB_OK);
    return result;
}
