// Reads the input as InstallWindow.ini for a Japanese and an English user,
// each in its own code page, and checks that every field kept its size.
#include "install/LauncherSettings.h"

#include "platform/Flavour.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
// Aborting makes libFuzzer report the input, and unlike assert it still works in a build with
// NDEBUG.
void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckSettings(const LauncherSettings& s) {
    // The comparison is strict, which leaves one byte of the field for the terminating NUL. Sizes
    // are in bytes, so a double-byte character counts as two.
    auto fits = [](const std::string& text, int field) {
        return static_cast<int>(text.size()) < field;
    };
    Check(fits(s.caption, kLauncherShortText) && fits(s.title, kLauncherShortText) &&
          fits(s.exitText, kLauncherShortText));
    Check(fits(s.wallBitmap, kLauncherLongText) && fits(s.icon, kLauncherLongText) &&
          fits(s.mask, kLauncherLongText));
    Check(s.buttonCount >= 0 && s.buttonCount <= kLauncherMaxButtons);
    Check(s.titleFont >= 48);
    // Goes over the whole of buttons, not just the first buttonCount, so unused entries must hold
    // valid values too. A top byte of 2 marks a PALETTERGB colour: 0x02112233 passes, 0x00112233
    // aborts.
    for (const LauncherButton& b : s.buttons)
        Check(fits(b.caption, kLauncherLongText) && fits(b.path, kLauncherLongText) &&
              fits(b.icon, kLauncherLongText) && fits(b.mask, kLauncherLongText) &&
              (b.labelColour & 0xFF000000u) == 0x02000000u);
    for (const LauncherSection& section : s.sections)
        Check(fits(section.caption, kLauncherShortText));
    for (COLORREF c : {s.colour, s.backColour, s.exitColour})
        Check((c & 0xFF000000u) == 0x02000000u);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static installs the hook once per process; it answers IDOK, so a message box cannot hold
    // up the run.
    static const bool quiet =
        (kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; }), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    struct {
        kq::BuildFlavour flavour;
        const char* language;
    } users[] = {{kq::BuildFlavour::Japanese, "Japanese"}, {kq::BuildFlavour::English, "English"}};
    for (const auto& user : users) {
        // The flavour is set before reading because it decides the code page. Stream and settings
        // are new for each user, so nothing carries over from the first read.
        kq::SetBuildFlavour(user.flavour);
        std::istringstream in(text);
        LauncherSettings settings;
        int result = ReadLauncherSettings(in, user.language, settings);
        // Either result is accepted, and the settings must keep their limits after both.
        Check(result == LAUNCHER_READ_OK || result == LAUNCHER_READ_UNRIGHT);
        CheckSettings(settings);
    }
    return 0;
}
