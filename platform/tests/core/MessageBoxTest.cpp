/*
 * Checks who answers a message box when nobody sits at the screen: a recorder's list, a registered
 * backend or the default button. Recorders, the backend, the build flavour and the environment are
 * shared by the whole process, so the order of setting and putting back matters within a test. The
 * locale tests set all their variables anew for each case, so no case depends on the one before.
 */
#include "platform/MessageBox.h"
#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The MB_DEFBUTTON bits pick a position in the button set, so the same bit gives different
// answers: the second button is IDCANCEL in MB_OKCANCEL but IDNO in MB_YESNO. Icon and modality
// bits must not change the answer.
TEST(MessageBox, DefaultButtonFollowsTheStyle) {
    struct Case {
        UINT style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_TASKMODAL, IDRETRY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kq::DefaultButtonAnswer(c.style), c.answer) << c.style;
}

TEST(MessageBox, RecorderSeesEveryBoxAndAnswersInTurn) {
    // One answer for two boxes, so the second box shows what happens once the list is empty.
    kq::RecordingMessageBoxes boxes({IDNO});
    EXPECT_EQ(MessageBoxEx(42, "Replace?", "Warning", MB_YESNO | MB_ICONEXCLAMATION, 0x11), IDNO);
    // Answers ran out: the default button.
    EXPECT_EQ(MessageBox(0, "Done.", "Information", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);

    auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, 42u);
    EXPECT_EQ(shown[0].text, "Replace?");
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].style, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(shown[0].language, 0x11);
    EXPECT_EQ(shown[1].caption, "Information");
}

TEST(MessageBox, HooksNestAndRestore) {
    kq::RecordingMessageBoxes outer({IDOK});
    {
        // The inner recorder takes box "a" while it lives; the end of its scope puts the outer one
        // back. The outer one then still has its IDOK and has seen only box "b".
        kq::RecordingMessageBoxes inner({IDCANCEL});
        EXPECT_EQ(MessageBox(0, "a", "c", MB_OKCANCEL), IDCANCEL);
    }
    EXPECT_EQ(MessageBox(0, "b", "c", MB_OKCANCEL), IDOK);
    EXPECT_EQ(outer.Shown().size(), 1u);
}

TEST(MessageBox, NonInteractiveAnswersDefaultAndWritesToStandardError) {
    setenv("KQ_NONINTERACTIVE", "1", 1);
    bool backendAsked = false;
    // The lambda holds a reference to a local variable, so the previous backend has to be put back
    // before the test returns. Its IDCANCEL differs from the IDNO expected below, so the answer
    // also shows who gave it.
    auto previous = kq::SetMessageBoxBackend([&](const kq::MessageBoxRequest&) {
        backendAsked = true;
        return IDCANCEL;
    });
    testing::internal::CaptureStderr();
    int answer = MessageBox(0, "E0212\nCan't read file.", "Error", MB_YESNO | MB_DEFBUTTON2);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDNO);
    EXPECT_FALSE(backendAsked);
    EXPECT_NE(written.find("Error"), std::string::npos);
    EXPECT_NE(written.find("E0212\nCan't read file."), std::string::npos);

    // The words leave the program in UTF-8 whatever its code page.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    testing::internal::CaptureStderr();
    MessageBox(0, "E0212\n\x93\xFA\x96\x7B", "Error", MB_OK); // 日本
    written = testing::internal::GetCapturedStderr();
    // The flavour goes back to English before the check, so a failure there can't leave it
    // Japanese for later tests.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_NE(written.find("E0212\n\xE6\x97\xA5\xE6\x9C\xAC"), std::string::npos);

    // Interactive with a GUI backend: the backend answers.
    unsetenv("KQ_NONINTERACTIVE");
    EXPECT_EQ(MessageBox(0, "x", "y", MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(backendAsked);
    // Without a backend the box is still answered, never left hanging.
    kq::SetMessageBoxBackend(previous);
    // The captured text isn't checked; capturing only keeps the box out of the test's own output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(0, "x", "y", MB_OKCANCEL), IDOK);
    testing::internal::GetCapturedStderr();
}

TEST(MessageBox, UserLanguageFromTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        bool japanese;
    } cases[] = {
        {"", "", "ja_JP.UTF-8", true},
        {"", "", "en_US.UTF-8", false},
        {"C", "", "ja_JP.UTF-8", false},    // LC_ALL wins
        {"", "ja_JP.eucJP", "en_GB", true}, // then LC_MESSAGES
        {"ja", "", "", true},
        {"", "", "", false},
    };
    // An empty variable counts as not set: with LC_ALL empty, the ja_JP.eucJP of LC_MESSAGES
    // decides over the en_GB of LANG.
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LC_MESSAGES", c.lcMessages, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(kq::UserLanguageIsJapanese(), c.japanese) << c.lcAll << c.lcMessages << c.lang;
        EXPECT_EQ(GetUserDefaultLangID(), c.japanese ? 0x0411 : 0x0409);
        // PRIMARYLANGID keeps the low ten bits, so 0x0411 gives 0x11, Japanese, and 0x0409 gives
        // 0x09, English.
        EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLCID()), c.japanese ? LANG_JAPANESE : LANG_ENGLISH);
    }
}

TEST(MessageBox, LanguageCodeOfTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* code;
    } cases[] = {
        {"", "ja_JP.UTF-8", "ja"},
        {"", "en_US", "en"},
        {"", "de_DE@euro", "de"},
        {"", "C.UTF-8", "C"},
        {"POSIX", "ja_JP", "POSIX"},
        {"", "jv_ID", "jv"},
        {"", "", "C"},
    };
    // The code is the part before the first '_', '.' or '@', so de_DE@euro gives "de". With no
    // variable filled the answer is "C". The case jv_ID shows that a first letter j alone doesn't
    // make a locale Japanese.
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LC_MESSAGES", "", 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(kq::UserLanguageCode(), c.code) << c.lcAll << "/" << c.lang;
        EXPECT_EQ(kq::UserLanguageIsJapanese(), std::string(c.code) == "ja");
    }
}

} // namespace
