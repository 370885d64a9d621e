// The configuration reader: the area for the language, the blocks and their
// ends, numbers, colours and limits.
#include "LauncherFixture.h"

#include "install/LauncherSettings.h"

#include "platform/Flavour.h"

#include <climits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using installtest::LauncherTest;

// "セットアップ" in code page 932.
const char kJapaneseTitle[] = "\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76";

// Parses text held in memory. Callers hand in the same settings object again and again, so a value
// left over from the previous read would show up in the next check.
int Read(const std::string& text, LauncherSettings& s, const std::string& language = "English") {
    std::istringstream in(text);
    return ReadLauncherSettings(in, language, s);
}

// The lines follow the window header directly, so they belong to its block until a blank line or
// another header. No area line names "English", the language Read uses by default, so Default=EN
// leads here.
std::string Window(const std::string& lines) {
    return "[AREA]\nDefault=EN\n\n[WINDOW SETTING EN]\n" + lines;
}

// The parsers have no error result: leading blanks are skipped, reading stops at the first foreign
// character, text without digits gives 0, and a number too large for an int stops at INT_MAX or
// INT_MIN.
TEST(LauncherReader, NumbersAndColours) {
    struct Number {
        const char* text;
        int value;
    } numbers[] = {{"12", 12},
                   {"  7px", 7},
                   {"-5", -5},
                   {"abc", 0},
                   {"", 0},
                   {"99999999999999", INT_MAX},
                   {"-99999999999", INT_MIN}};
    for (const Number& n : numbers)
        EXPECT_EQ(ParseLauncherNumber(n.text), n.value) << n.text;

    // Colours are 0x02BBGGRR, the high byte being the one PALETTERGB sets. "0,128,255" gives blue
    // FF, green 80 and red 00, so 0x02FF8000. "-4,999,1" is limited to 0, 255 and 1. With a single
    // comma the second number is blue: "10,20" gives red 0A and blue 14.
    struct Colour {
        const char* text;
        COLORREF value;
    } colours[] = {
        {"255,0,0", 0x020000FF},  {"0,128,255", 0x02FF8000},
        {"300,0,0", 0x020000FF}, // a channel is limited, never spills into green
        {"-4,999,1", 0x0201FF00}, {"10,20", 0x0214000A}, // no green between one comma
        {"7", 0x02000007},        {"", 0x02000000},
    };
    for (const Colour& c : colours)
        EXPECT_EQ(ParseLauncherColour(c.text), c.value) << c.text;
}

TEST(LauncherReader, WindowSettingsWithTheirDefaultsAndRules) {
    LauncherSettings s;
    // Only the title is given, so everything checked below apart from it is a default the reader
    // filled in.
    ASSERT_EQ(Read(Window("TITLE=Menu\n"), s), LAUNCHER_READ_OK);
    EXPECT_EQ(s.title, "Menu");
    EXPECT_EQ(s.titleFont, 48);
    EXPECT_EQ(s.menuFont, 24);
    EXPECT_EQ(s.colour, 0x02FFFFFFu);
    EXPECT_EQ(s.backColour, 0x025E5E5Eu);
    EXPECT_EQ(s.exitWidth, 240);
    EXPECT_EQ(s.exitHeight, 39);
    EXPECT_FALSE(s.freeArrangement);
    EXPECT_EQ(s.faceName, "Arial");

    // Each line stands alone in the window block. Keys and the word Free must match in case, a
    // value starts after the first equals sign, and a closing carriage return is dropped while a
    // blank before it stays.
    struct Case {
        const char* line;
        bool (*check)(const LauncherSettings&);
    } cases[] = {
        {"TITLE FONT=30", [](const LauncherSettings& s) { return s.titleFont == 48; }},
        {"TITLE FONT=60", [](const LauncherSettings& s) { return s.titleFont == 60; }},
        {"BTNARRANGE=Free", [](const LauncherSettings& s) { return s.freeArrangement == TRUE; }},
        {"BTNARRANGE=free", [](const LauncherSettings& s) { return s.freeArrangement == FALSE; }},
        {"COLOR=255,0,0", [](const LauncherSettings& s) { return s.colour == 0x020000FFu; }},
        {"EXIT_COLOR=1,2,3", [](const LauncherSettings& s) { return s.exitColour == 0x02030201u; }},
        {"title=lower", [](const LauncherSettings& s) { return s.title.empty(); }},
        {"TITLE=a=b \r", [](const LauncherSettings& s) { return s.title == "a=b "; }},
        {"EXITBTN_WIDTH=99999999999",
         [](const LauncherSettings& s) { return s.exitWidth == INT_MAX; }},
    };
    for (const Case& c : cases) {
        // The settings still hold the title "Menu" from the read above when this loop starts, so
        // the lower-case title case passes only because a read clears what the last one left.
        ASSERT_EQ(Read(Window(std::string(c.line) + "\n"), s), LAUNCHER_READ_OK);
        EXPECT_TRUE(c.check(s)) << c.line;
    }
}

// The area name is looked up first, then its window block is sought further down the file.
TEST(LauncherReader, TheAreaOfTheLanguage) {
    // The first EN block stands before [AREA] and is passed over, so the default area yields "en"
    // and not "too early". Japanese is listed twice and the later line wins, which leads to JP2.
    const std::string text = "[WINDOW SETTING EN]\nTITLE=too early\n"
                             "[AREA]\nJapanese=JP\nEnglish=US\nJapanese=JP2\nDefault=EN\n\n"
                             "[WINDOW SETTING JP]\nTITLE=jp\n"
                             "[WINDOW SETTING JP2]\nTITLE=jp2\n"
                             "[WINDOW SETTING US]\nTITLE=us\n"
                             "[WINDOW SETTING EN]\nTITLE=en\n";
    // Neither "C" nor the lower-case "japanese" matches a language line, so both fall back to
    // Default.
    struct Case {
        const char* language;
        const char* title;
    } cases[] = {{"Japanese", "jp2"}, {"English", "us"}, {"C", "en"}, {"japanese", "en"}};
    LauncherSettings s;
    for (const Case& c : cases) {
        ASSERT_EQ(Read(text, s, c.language), LAUNCHER_READ_OK) << c.language;
        EXPECT_EQ(s.title, c.title) << c.language;
    }
    // The loop ended on the default area, so the Japanese one is read again before its face and
    // character set are checked. 128 is SHIFTJIS_CHARSET.
    ASSERT_EQ(Read(text, s, "Japanese"), LAUNCHER_READ_OK);
    EXPECT_EQ(s.faceName, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
    EXPECT_EQ(s.charSet, 128);

    // Only 16 language lines count; without a Default nothing else matches.
    std::string many = "[AREA]\n";
    for (int i = 0; i < 16; ++i)
        many += "L" + std::to_string(i) + "=X\n";
    // This is the seventeenth line of the area block. Its window block exists, so only the limit
    // on language lines can make the read fail.
    many += "Japanese=JP\n\n[WINDOW SETTING JP]\nTITLE=jp\n";
    EXPECT_EQ(Read(many, s, "Japanese"), LAUNCHER_READ_UNRIGHT);
    EXPECT_EQ(Read("[AREA]\nEnglish=EN\n\n[WINDOW SETTING EN]\n", s, "C"), LAUNCHER_READ_UNRIGHT);
    // The window block exists but stands above [AREA], and the search does not go back for it.
    EXPECT_EQ(Read("[WINDOW SETTING EN]\n[AREA]\nDefault=EN\n", s), LAUNCHER_READ_UNRIGHT);
    EXPECT_EQ(Read("", s), LAUNCHER_READ_UNRIGHT);
}

TEST(LauncherReader, BlocksEndAtTheirFirstForeignLine) {
    LauncherSettings s;
    // The header right after the window keys ends their block and is used
    // up there: the first button's keys belong to no button.
    ASSERT_EQ(Read(Window("TITLE=t\n[INSTALL FILE]\nCAPTION=Lost\nPATH=lost\n"
                          "[INSTALL FILE]\nCAPTION=Kept\nPATH=kept a\nX=5\nY=6\n"
                          "WIDTH=7\nHEIGHT=8\nLABEL_COLOR=0,255,0\nICON=i.bmp\nMASK=m.bmp\n"),
                   s),
              LAUNCHER_READ_OK);
    // The header that closed the window block made no button, so "Lost" and its path were dropped
    // and the second header made the first button.
    ASSERT_EQ(s.buttonCount, 1);
    const LauncherButton& b = s.buttons[0];
    EXPECT_EQ(b.caption, "Kept");
    EXPECT_EQ(b.path, "kept a");
    // 5 + 6 + 7 + 8 = 26, one sum for the four numbers of the button.
    EXPECT_EQ(b.x + b.y + b.width + b.height, 26);
    EXPECT_EQ(b.labelColour, 0x0200FF00u);
    EXPECT_EQ(b.icon + b.mask, "i.bmpm.bmp");

    // Nine buttons: the ninth and its keys go nowhere; the next area's block
    // ends the buttons.
    std::string nine = Window("TITLE=t\n\n");
    // The blank line above already ended the window block, so here the first header does count and
    // B1 is button 0.
    for (int i = 1; i <= 9; ++i)
        nine += "[INSTALL FILE]\nCAPTION=B" + std::to_string(i) + "\n";
    nine += "[WINDOW SETTING XX]\n[INSTALL FILE]\nCAPTION=other area\n";
    ASSERT_EQ(Read(nine, s), LAUNCHER_READ_OK);
    EXPECT_EQ(s.buttonCount, 8);
    // The ninth caption must not land in the last slot either; B8 at index 7 shows it was dropped,
    // not written over its neighbour.
    EXPECT_EQ(s.buttons[7].caption, "B8");
}

TEST(LauncherReader, SectionsInOrderAndTheirCount) {
    kq::RecordingMessageBoxes boxes;
    LauncherSettings s;
    // Sections are taken strictly by number. While section 1 is awaited, the loose caption and the
    // early SECTION2 are skipped. The later SECTION2 header ends section 1 and still opens its own
    // section, unlike a header that ends the window block. The blank line before [INSTALL FILE]
    // keeps that header for the button.
    const std::string sections = Window("SECTION_NUM=2\n\n"
                                        "CAPTION=before any header\n"
                                        "[INSTALL SECTION2]\nCAPTION=out of order\n"
                                        "[INSTALL SECTION1]\nCAPTION=One\nX=10\nY=20\n"
                                        "[INSTALL SECTION2]\nCAPTION=Two\n"
                                        "\n[INSTALL FILE]\nCAPTION=B\n");
    ASSERT_EQ(Read(sections, s), LAUNCHER_READ_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(s.sections[0].caption, "One");
    EXPECT_EQ(s.sections[0].x + s.sections[0].y, 30);
    EXPECT_EQ(s.sections[1].caption, "Two");
    EXPECT_EQ(s.buttonCount, 1);

    // One header of two: the message, reading goes on, the second is empty.
    ASSERT_EQ(Read(Window("SECTION_NUM=2\n\n[INSTALL SECTION1]\nCAPTION=One\n"
                          "[INSTALL FILE]\n[INSTALL FILE]\nCAPTION=B\n"),
                   s),
              LAUNCHER_READ_OK);
    // The recorder lives through the whole test, so its count carries over: none after the first
    // read, one from here on.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Section Infomation is invalid");
    EXPECT_EQ(boxes.Shown()[0].caption, "INSTALL CD");
    // The read before left "Two" here; a missing section must come out empty, not with old text.
    EXPECT_EQ(s.sections[1].caption, "");
    EXPECT_EQ(s.sections[1].x + s.sections[1].y, 0);
    EXPECT_EQ(s.buttonCount, 1); // the first [INSTALL FILE] ended the sections

    // Six headers: counted, but only four are kept.
    std::string six = Window("SECTION_NUM=6\n\n");
    // SECTION_NUM and the headers agree at six, so no second message appears although only four
    // sections have room.
    for (int i = 1; i <= 6; ++i)
        six += "[INSTALL SECTION" + std::to_string(i) + "]\nCAPTION=S" + std::to_string(i) + "\n";
    ASSERT_EQ(Read(six, s), LAUNCHER_READ_OK);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(s.sections[3].caption, "S4");
}

TEST(LauncherReader, LongLinesAreReadWholeAndCutToTheirField) {
    LauncherSettings s;
    // One mebibyte, far beyond any field, so a reader with a fixed line buffer would take the rest
    // of the line for further lines.
    std::string huge(1 << 20, 'x');
    // A Japanese title whose last character would be split at the limit.
    std::string title(62, 'a');
    // The title holds 63 bytes. After 62 letters only the first byte of this two-byte character
    // would fit, so the whole character is left out and 62 bytes remain.
    title += "\x83\x5A"
             "tail";
    // Cutting at whole characters depends on the code page, so the Japanese flavour is set for
    // this read and put back after it, as it is shared by the whole process.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    ASSERT_EQ(Read(Window("TITLE=" + title + "\nEXIT=" + huge + "\n\n[INSTALL FILE]\nPATH=" + huge +
                          "\nCAPTION=after\n"),
                   s),
              LAUNCHER_READ_OK);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_EQ(s.title, std::string(62, 'a'));
    EXPECT_EQ(s.exitText.size(), 63u);
    // 259 characters and a closing null make the 260 of MAX_PATH.
    EXPECT_EQ(s.buttons[0].path.size(), 259u);
    // The key after the long line is still found, so the cut-off part was consumed with its line.
    EXPECT_EQ(s.buttons[0].caption, "after");
}

// The file in the current folder for the user's locale; its failures close
// the window.
TEST_F(LauncherTest, TheLocaleChoosesTheAreaTitleAndFace) {
    // Both areas are in one file, so the locale alone decides which title, face and code page come
    // out.
    WriteIni(std::string("[AREA]\nJapanese=JP\nDefault=EN\n\n[WINDOW SETTING JP]\nTITLE=") +
             kJapaneseTitle + "\n\n[WINDOW SETTING EN]\nTITLE=Setup Menu\n");
    struct Case {
        const char* lang;
        std::string title;
        const char* face;
        UINT codePage;
    } cases[] = {
        {"ja_JP.UTF-8", kJapaneseTitle, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
         932},
        {"en_US.UTF-8", "Setup Menu", "Arial", 1252},
    };
    for (const Case& c : cases) {
        // The locale is set before the window opens, because the file is read while opening.
        SetLanguage(c.lang);
        CInstallDialog& dialog = Open();
        ASSERT_FALSE(dialog.IsEnded()) << c.lang;
        EXPECT_EQ(dialog.GetSettings()->title, c.title);
        EXPECT_EQ(dialog.GetSettings()->faceName, c.face);
        EXPECT_EQ(GetACP(), c.codePage);
        CString shown;
        dialog.GetWindowText(shown);
        // The title bar must carry the same code page bytes as the settings, without conversion on
        // the way.
        EXPECT_EQ(shown.str(), c.title);
        dialog.DestroyWindow();
    }
    EXPECT_TRUE(m_boxes->Shown().empty());
}

TEST_F(LauncherTest, AFileThatCannotBeUsedClosesTheWindow) {
    struct Case {
        const char* ini; // null: no file
        const char* text;
    } cases[] = {
        {nullptr, "Setup file not found."},
        {"", "Setup file not found."}, // a folder of that name
        {"[WINDOW SETTING EN]\nTITLE=t\n[AREA]\nDefault=EN\n", "unright setup file."},
    };
    for (const Case& c : cases) {
        // An empty text stands for the folder case. The order of the cases matters: the folder
        // made here has to be removed before the last case can write a file of the same name.
        if (c.ini && !*c.ini) {
            mkdir((m_folder + "/InstallWindow.ini").c_str(), 0700);
        } else if (c.ini) {
            rmdir((m_folder + "/InstallWindow.ini").c_str());
            WriteIni(c.ini);
        }
        // The old recorder is destroyed first. Assigning alone would build the new one while the
        // old still exists and destroy the old one afterwards.
        m_boxes.reset();
        m_boxes = std::make_unique<kq::RecordingMessageBoxes>();
        CInstallDialog& dialog = Open();
        EXPECT_TRUE(dialog.IsEnded());
        ASSERT_EQ(m_boxes->Shown().size(), 1u);
        EXPECT_EQ(m_boxes->Shown()[0].text, c.text);
        EXPECT_EQ(m_boxes->Shown()[0].caption, "INSTALL");
        // Ended does not mean destroyed: the window is still there after the failure and has to go
        // before the next case opens its own.
        dialog.DestroyWindow();
    }
}

} // namespace
