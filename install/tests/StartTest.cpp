// Buttons start their programs (clicked with real mouse events); the window
// menu offers the About box.
#include "LauncherFixture.h"

#include "install/GBitmapFile.h"
#include "install/GMyButton.h"
#include "install/GMyIconButton.h"
#include "install/InstallIds.h"

#include "platform/Cursor.h"
#include "platform/Menu.h"
#include "platform/ModalHooks.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

using installtest::LauncherTest;
using installtest::ReadRecord;

// The blank line at the end closes the window block. Without it the first [INSTALL FILE] header
// would be used up as the block's end and its button would be lost.
std::string Window(const std::string& buttons) {
    return "[AREA]\nDefault=EN\n\n[WINDOW SETTING EN]\nTITLE=Setup Menu\nEXIT=Exit\n\n" + buttons;
}

// Prepares a medium with a recorder program in it. Buttons start the recorder, and the tests read
// from its record which folder and arguments it was given.
class StartTest : public LauncherTest {
protected:
    void SetUp() override {
        // The base comes first because the paths below are built on its folder.
        LauncherTest::SetUp();
        m_record = m_folder + "/record.txt";
        // The started program inherits the environment, and this is how the recorder learns where
        // to write.
        setenv("INSTALL_RECORD", m_record.c_str(), 1);
        // The stand-in, reached through a folder of the medium.
        ASSERT_EQ(mkdir((m_folder + "/setup").c_str(), 0700), 0);
        ASSERT_EQ(symlink(INSTALL_RECORDER, (m_folder + "/setup/recorder").c_str()), 0);
    }
    void TearDown() override {
        unsetenv("INSTALL_RECORD");
        // Only one test sets this; left behind, it would make the recorders of later tests wait
        // for their input to end.
        unsetenv("INSTALL_RECORDER_WAIT");
        LauncherTest::TearDown();
    }
    std::string m_record;
};

TEST_F(StartTest, AButtonPassesItsWordsAndNothingRunsThemThroughAShell) {
    // The backslash in the path must work as a separator. Blanks split the rest into words and
    // quotes hold "a b" together, while the semicolon, dollar and backquote stay plain characters.
    WriteIni(Window("[INSTALL FILE]\nCAPTION=Setup\n"
                    "PATH=setup\\recorder \"a b\" ; touch x $(touch y) `touch z`\n"));
    Open();
    auto buttons = Find(GRECORD(CGmyButton));
    // The configured button and the exit button, which comes last.
    ASSERT_EQ(buttons.size(), 2u);
    Click(buttons[0]);
    std::vector<std::string> record = ReadRecord(m_record);
    // The first line of the record is the folder the program ran in, here the medium's; the
    // arguments follow.
    std::vector<std::string> expected = {m_folder,  "a b", ";",      "touch", "x",
                                         "$(touch", "y)",  "`touch", "z`"};
    EXPECT_EQ(record, expected);
    // A shell would have run the touch commands and left these files in the folder.
    for (const char* name : {"x", "y", "z"})
        EXPECT_NE(access((m_folder + "/" + name).c_str(), F_OK), 0) << name;
    EXPECT_TRUE(m_boxes->Shown().empty());
    EXPECT_FALSE(Dialog().IsEnded());
}

TEST_F(StartTest, AMissingProgramIsReportedAndTheLauncherStays) {
    // Two ways to have nothing to start: a path to a file that is not there, and a button without
    // any PATH. Both must give the same message.
    WriteIni(Window("[INSTALL FILE]\nCAPTION=Missing\nPATH=setup\\absent.exe /q\n"
                    "[INSTALL FILE]\nCAPTION=Empty\n"));
    Open();
    auto buttons = Find(GRECORD(CGmyButton));
    ASSERT_EQ(buttons.size(), 3u);
    Click(buttons[0]);
    Click(buttons[1]);
    auto shown = m_boxes->Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, "Setup file not found.");
        EXPECT_EQ(box.caption, "INSTALL CD");
        EXPECT_EQ(box.style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    }
    EXPECT_FALSE(Dialog().IsEnded());
    EXPECT_TRUE(Dialog().IsWindowVisible());
    // The exit button ends the launcher.
    Click(buttons[2]);
    EXPECT_TRUE(Dialog().IsEnded());
    EXPECT_EQ(Dialog().m_nModalResult, IDOK);
}

TEST_F(StartTest, AnIconButtonWithoutItsIconStillShowsAndStarts) {
    // Only the mask exists, so the button is built as an icon button whose icon fails to load.
    WriteBmp("mask.bmp", 39, 39, qRgb(0, 0, 0));
    WriteIni(Window("[INSTALL FILE]\nCAPTION=Install Now\nICON=missing.bmp\nMASK=mask.bmp\n"
                    "LABEL_COLOR=200,0,0\nPATH=setup/recorder icon\n"));
    Open();
    auto icons = Find(GRECORD(CGMyIconButton));
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_FALSE(static_cast<CGMyIconButton*>(icons[0])->GetIcon()->IsLoaded());
    // Its text shows in its colour right of where the icon would be.
    Dialog().Invalidate();
    PixelAt(0, 0);
    const QImage screen = *Dialog().GetSurface();
    CRect r = RectInRoot(icons[0]);
    int coloured = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left + 44; x < r.right; ++x) {
            QRgb p = screen.pixel(x, y);
            // The label is 200,0,0. The loose bounds also accept pixels that smoothing has blended
            // a little with the background.
            if (qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60) ++coloured;
        }
    EXPECT_GT(coloured, 20);
    // The hand cursor while the pointer is over it, the arrow again after.
    Move(Dialog(), r.CenterPoint());
    ASSERT_NE(GetCursor(), nullptr);
    // 0 means the cursor is not one of the system's; the next check shows it is the hand from the
    // resources.
    EXPECT_EQ(kq::SystemCursorId(GetCursor()), 0u);
    EXPECT_EQ(GetCursor(),
              LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(IDC_HAND_CURSOR)));
    Move(Dialog(), CPoint(20, 300));
    // 32512 is IDC_ARROW.
    EXPECT_EQ(kq::SystemCursorId(GetCursor()), 32512u);
    Click(icons[0]);
    std::vector<std::string> record = ReadRecord(m_record);
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[1], "icon");
}

// The launcher does not wait for a program that never joins the window bus:
// it is back at once while the program still waits on its input, and the
// program is reaped when it ends.
TEST_F(StartTest, TheLauncherReturnsAtOnceAndTheProgramIsReaped) {
    WriteIni(Window("[INSTALL FILE]\nCAPTION=Waits\nPATH=setup/recorder waiting\n"));
    Open();
    int pipeEnds[2];
    // Close-on-exec keeps the write end out of the started program. If it held a copy itself, its
    // input would never end and it would wait forever.
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    int savedInput = dup(0);
    // The copy on descriptor 0 does not carry the close-on-exec flag, so the program inherits the
    // pipe as its standard input.
    ASSERT_EQ(dup2(pipeEnds[0], 0), 0);
    setenv("INSTALL_RECORDER_WAIT", "1", 1);

    auto start = std::chrono::steady_clock::now();
    Click(Find(GRECORD(CGmyButton))[0]);
    auto took = std::chrono::steady_clock::now() - start;
    // The program has its own copy of the pipe by now, so the test can take its real input back.
    dup2(savedInput, 0);
    close(savedInput);
    close(pipeEnds[0]);
    // The write end is still open here, so a launcher that waited for the program to end would not
    // have come back at all.
    EXPECT_LT(took, std::chrono::seconds(2));
    // The recorder writes its record before it starts waiting, so the folder and the one argument
    // can be read already.
    ASSERT_EQ(ReadRecord(m_record).size(), 2u);

    // The program still waits; find it among our children.
    std::string children;
    // The main thread's id equals the process id, so this file lists the children it started. Up
    // to 200 tries of 10 ms give it two seconds.
    for (int i = 0; i < 200 && children.empty(); ++i) {
        std::ifstream in("/proc/self/task/" + std::to_string(getpid()) + "/children");
        std::getline(in, children);
        if (children.empty()) usleep(10000);
    }
    ASSERT_FALSE(children.empty());
    pid_t child = std::stoi(children);
    // A zombie keeps its entry in /proc until its parent collects it, so the entry vanishing
    // proves that the program was reaped and not merely ended.
    std::string stat = "/proc/" + std::to_string(child) + "/stat";
    EXPECT_EQ(access(stat.c_str(), F_OK), 0);
    close(pipeEnds[1]); // its input ends
    bool gone = false;
    // At most 500 tries of 10 ms, five seconds for the program to end and be collected.
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = access(stat.c_str(), F_OK) != 0;
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "the ended program was left a zombie";
}

// Alt+Space opens the window menu; its About item opens the About box.
TEST_F(LauncherTest, TheWindowMenuOffersTheAboutBox) {
    struct Case {
        const char* lang;
        std::string item;
    } cases[] = {
        {"en_US.UTF-8", "&About Omberlin..."},
        // "Omberlin のﾊﾞｰｼﾞｮﾝ情報(&A)..." in code page 932.
        {"ja_JP.UTF-8", "Omberlin \x82\xcc\xca\xde\xb0\xbc\xde\xae\xdd\x8f\xee\x95\xf1(&A)..."},
    };
    for (const Case& c : cases) {
        SetLanguage(c.lang);
        WriteIni("[AREA]\nDefault=EN\n\n[WINDOW SETTING EN]\nTITLE=Menu\n");
        CInstallDialog& dialog = Open();
        CMenu* menu = dialog.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        // About must be the last item of the window menu, whatever the number of items before it.
        int last = menu->GetMenuItemCount() - 1;
        EXPECT_EQ(menu->GetMenuItemID(last), static_cast<UINT>(IDM_ABOUTBOX));
        CString text;
        menu->GetMenuString(IDM_ABOUTBOX, text, MF_BYCOMMAND);
        EXPECT_EQ(text.str(), c.item) << c.lang;
        EXPECT_NE(dialog.GetIcon(TRUE), nullptr);
        EXPECT_EQ(dialog.SendMessage(WM_QUERYDRAGICON),
                  reinterpret_cast<LRESULT>(dialog.GetAppIcon()));

        kq::ScriptedModals modals;
        // The About box is answered by the script, so no real modal dialog holds up the test.
        modals.Dialog(IDD_ABOUTBOX);
        // Queued before the key is sent, because the open menu runs its own event loop; the timer
        // fires inside it and presses A, the mnemonic in both languages.
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
                QApplication::sendEvent(popup, &key);
            }
        });
        Key(dialog, Qt::Key_Space, Qt::AltModifier, " ");
        Pump();
        auto shown = modals.Shown();
        ASSERT_EQ(shown.size(), 1u) << c.lang;
        // "#100" is the box's resource number written as a name.
        EXPECT_EQ(shown[0].name, "#100");
        EXPECT_FALSE(dialog.IsEnded());
        dialog.DestroyWindow();
    }
}

} // namespace
