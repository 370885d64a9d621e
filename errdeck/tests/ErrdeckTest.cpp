/*
 * Calls the library's exported functions while a RecordingMessageBoxes object stands in for the
 * screen, then examines what each box would have shown. The recorder has to exist before the call;
 * it supplies the button that counts as pressed and keeps caption, text, style and language for
 * Shown(). Other tests cover refused numbers and kinds, cutting of double-byte text, message
 * lookup and the exported names.
 */
#include "Errdeck.h"

#include "platform/Flavour.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <string>

namespace {

// One row of the table test. The call is stored as a function so that it runs only once the
// recorder is in place, and text is a std::string because the long cases build theirs at run time.
struct BoxCase {
    const char* what;
    std::function<int()> call;
    const char* caption;
    std::string text;
    UINT style;
    int answer;
};

TEST(Errdeck, BoxesCarryCaptionNumberLineTextAndIcon) {
    // Longer than the box can hold, so both cases that use it must be cut.
    const std::string longText(400, 'a');
    // The box holds 275 bytes before its terminator. The line E0001 with its break takes 6 and
    // leaves 269 for the text; E10000 takes 7 and leaves 268.
    BoxCase cases[] = {
        {"library error", [] { return DisplayMessage(0, 2, 0); }, "Error",
         "E0002\nInsufficient Memory.Please close at once.", MB_OK | MB_ICONSTOP, IDOK},
        {"library warning, caller's buttons", [] { return DisplayMessage(7, 1102, MB_YESNO); },
         "Warning", "W1102\nConverted data file will be overwritten. OK?",
         MB_YESNO | MB_ICONEXCLAMATION, IDNO},
        {"extra text on its own line", [] { return DisplayMessage2(7, 212, 0, "/data/run 1.kqd"); },
         "Error", "E0212\nCan't read file.\n/data/run 1.kqd", MB_ICONSTOP, IDOK},
        {"no extra text", [] { return DisplayMessage2(0, 212, 0, nullptr); }, "Error",
         "E0212\nCan't read file.", MB_ICONSTOP, IDOK},
        {"caller's text",
         [] {
             return ShowMessageBox(9, 3110, 2, "This file is not synchronized.\nSynchronize?",
                                   MB_YESNO);
         },
         "Information", "M3110\nThis file is not synchronized.\nSynchronize?",
         MB_YESNO | MB_ICONINFORMATION, IDYES},
        {"calibrator warning", [] { return ShowMessageBox(3, 4700, 1, "Check the unit.", 0); },
         "Warning", "W4700\nCheck the unit.", MB_ICONWARNING, IDOK},
        {"five-digit number", [] { return ShowMessageBox(0, 12345, 0, "x", 0); }, "Error",
         "E12345\nx", MB_ICONERROR, IDOK},
        {"text is never a format",
         [] { return ShowMessageBox(0, 7, 0, "100%s done %n %d", MB_OKCANCEL); }, "Error",
         "E0007\n100%s done %n %d", MB_OKCANCEL | MB_ICONSTOP, IDCANCEL},
        {"long text cut at the box limit",
         [&] { return ShowMessageBox(0, 1, 0, longText.c_str(), 0); }, "Error",
         "E0001\n" + std::string(269, 'a'), MB_ICONSTOP, IDOK},
        {"long text, five-digit number",
         [&] { return ShowMessageBox(0, 10000, 0, longText.c_str(), 0); }, "Error",
         "E10000\n" + std::string(268, 'a'), MB_ICONSTOP, IDOK},
    };
    for (const BoxCase& c : cases) {
        // A new recorder for each case, so Shown() holds that case's box alone. The answer given
        // here must come back from the call unchanged.
        kq::RecordingMessageBoxes boxes({c.answer});
        EXPECT_EQ(c.call(), c.answer) << c.what;
        auto shown = boxes.Shown();
        // Stops the test before shown[0] is read from an empty list.
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].caption, c.caption) << c.what;
        EXPECT_EQ(shown[0].text, c.text) << c.what;
        EXPECT_EQ(shown[0].style, c.style) << c.what;
    }
}

TEST(Errdeck, UnknownNumbersAndKindsShowNothing) {
    // The prepared answer is nonzero, so a result of 0 can only mean that no box was asked for.
    kq::RecordingMessageBoxes boxes({IDOK});
    EXPECT_EQ(DisplayMessage(0, 9999, 0), 0);
    EXPECT_EQ(DisplayMessage2(0, 5, 0, "extra"), 0);
    // 3 and -1 lie just outside the kinds 0 to 2.
    EXPECT_EQ(ShowMessageBox(0, 1, 3, "x", 0), 0);
    EXPECT_EQ(ShowMessageBox(0, 1, -1, "x", 0), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(Errdeck, JapaneseTextIsCutBetweenCharacters) {
    // In this flavour the two bytes below count as one character, which the cut must not split.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\x82\xa0"; // a double-byte character
    kq::RecordingMessageBoxes boxes;
    ShowMessageBox(0, 1, 0, text.c_str(), 0);
    // Set back before the check, because at(0) throws if no box was recorded and would skip this
    // line.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    // 269 bytes of room hold 134 whole characters.
    EXPECT_EQ(boxes.Shown().at(0).text, "E0001\n" + text.substr(0, 268));
}

TEST(Errdeck, BoxesUseTheUsersPrimaryLanguage) {
    kq::RecordingMessageBoxes boxes;
    ShowMessageBox(0, 1, 0, "x", 0);
    WORD language = boxes.Shown().at(0).language;
    // The sublanguage is left neutral, so regional variants of one language give the same value.
    EXPECT_EQ(language, MAKELANGID(PRIMARYLANGID(GetUserDefaultLangID()), SUBLANG_NEUTRAL));
}

TEST(Errdeck, MessageInfo) {
    // Not a valid kind, so the 1 expected below must have been written by the call.
    int kind = -1;
    char text[256];
    EXPECT_TRUE(GetMessageInfo(1102, &kind, text));
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(text, "Converted data file will be overwritten. OK?");

    // Fills the buffer with a known letter, so that a failed lookup can be seen to leave both
    // outputs untouched.
    std::memset(text, 'z', sizeof text);
    kind = -1;
    EXPECT_FALSE(GetMessageInfo(1103, &kind, text));
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(text[0], 'z');
}

TEST(Errdeck, ExportsPlainNames) {
    // Looks the functions up by their unmangled names among the loaded libraries. A function
    // without C linkage or default visibility would not be found.
    for (const char* name :
         {"ShowMessageBox", "DisplayMessage", "DisplayMessage2", "GetMessageInfo"})
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

} // namespace
