// Every caption of the launcher, in both languages and both arrangements,
// measured in the font it is drawn in against its box: the title, the
// section heading, the buttons and the exit button.
#include "LauncherFixture.h"
#include "CaptionFitCheck.h"

#include "gadget/GRoot.h"

#include "platform/Text.h"

namespace {

using installtest::LauncherTest;

// Builds one window block. The blank line ahead of "[INSTALL FILE]" ends the window settings, or
// in the free arrangement the sections, so the reader of the buttons still meets the header.
std::string Area(const char* area, const char* title, const char* exit, const char* first,
                 const char* second, bool free) {
    std::string text = std::string("[WINDOW SETTING ") + area + "]\nTITLE=" + title +
                       "\nEXIT=" + exit + "\nMENU FONT=20\n";
    if (free)
        text += "BTNARRANGE=Free\nEXITBTN_X=40\nEXITBTN_Y=300\nEXITBTN_WIDTH=240\n"
                "EXITBTN_HEIGHT=39\nSECTION_NUM=1\n\n[INSTALL SECTION1]\n"
                "CAPTION=Programs - choose one\nX=40\nY=20\n";
    text += std::string("\n[INSTALL FILE]\nCAPTION=") + first + "\nPATH=p1\n";
    if (free) text += "X=40\nY=60\nWIDTH=300\nHEIGHT=44\n";
    text += std::string("[INSTALL FILE]\nCAPTION=") + second + "\nPATH=p2\n";
    if (free) text += "X=40\nY=120\n";
    return text + "\n";
}

TEST_F(LauncherTest, EveryCaptionFitsItsBox) {
    // The launcher works on code page 932 bytes for Japanese, so the texts are converted before
    // they go into the file.
    const std::string japanese = kq::FromUtf8("Omberlin セットアップ", 932);
    const std::string exit = kq::FromUtf8("終了", 932);
    const std::string install = kq::FromUtf8("ソフトウェアのインストール", 932);
    const std::string manual = kq::FromUtf8("マニュアル", 932);
    struct Case {
        const char* lang;
        const char* language;
        bool free;
    } cases[] = {{"en_US.UTF-8", "en", false},
                 {"en_US.UTF-8", "en", true},
                 {"ja_JP.UTF-8", "ja", false},
                 {"ja_JP.UTF-8", "ja", true}};
    for (const Case& c : cases) {
        // The file holds both areas in each case. Japanese picks JP by its own line, while English
        // has none and falls back to Default, which is EN.
        WriteIni(
            "[AREA]\nJapanese=JP\nDefault=EN\n\n" +
            Area("JP", japanese.c_str(), exit.c_str(), install.c_str(), manual.c_str(), c.free) +
            Area("EN", "Omberlin Setup", "Exit", "Install the software", "Manual", c.free));
        SetLanguage(c.lang);
        CInstallDialog& dialog = Open();
        ASSERT_FALSE(dialog.IsEnded()) << c.lang;
        kqtest::CaptionFitCheck check("Install", c.language);
        check.CheckScreen(c.free ? "free arrangement" : "standard arrangement", dialog.GetRoot());
        // Without this a check that found no captions at all would pass.
        EXPECT_GT(check.Measured(), 0) << c.lang;
        EXPECT_TRUE(check.Clean()) << "Captions cut by their box:\n" << check.Report();
        dialog.DestroyWindow();
    }
    // No message in the four passes also means that the files were accepted and the section count
    // agreed with the headers.
    EXPECT_TRUE(m_boxes->Shown().empty());
}

} // namespace
