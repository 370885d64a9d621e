// The viewer's application and main frame, headless: start-up from a
// command line, the profile (placement, tool-bar state, Use Template),
// dropped files, and the answers to the sync-processor's copy-data records.
#include "GKQVWRootMaster.h"
#include "gadget/GPrimitive.h"
#include "KQVWApp.h"
#include "MarkDialog.h"
#include "MainFrm.h"
#include "ViewerAppResource.h"
#include "ViewerResource.h"

#include "KqFixture.h"
#include "kqproto/Messages.h"

#include "platform/Cursor.h"
#include "platform/DialogControls.h"
#include "platform/Flavour.h"
#include "platform/ModalHooks.h"
#include "platform/Folders.h"
#include "platform/Loop.h"
#include "platform/Menu.h"
#include "platform/Mutex.h"
#include "platform/Profile.h"
#include "platform/WindowBus.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The application with its open step recorded instead of performed (the
// opening of files is not what these tests look at).
class RecordingApp : public CKQVWApp {
public:
    // The name is recorded before anything else, with an empty string for null. Unless realOpen is
    // set the caller gets null, as after an open that failed.
    CDocument* OpenDocumentFile(LPCTSTR fileName) override {
        opened.push_back(fileName ? fileName : "");
        return realOpen ? CKQVWApp::OpenDocumentFile(fileName) : nullptr;
    }
    std::vector<std::string> opened;
    bool realOpen = false;
};

// A window that stands for a child program's dialog: records what it gets.
class ChildWindow : public CWnd {
public:
    std::vector<UINT> messages;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Messages below WM_USER, such as those of creation and destruction, are left out, so a
        // test can compare the list exactly. The base class still receives every message.
        if (msg >= WM_USER) messages.push_back(msg);
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Each profile section is this text followed by a suffix that begins with a blank, such as "
// ToolBar".
const std::string kPrefix = "Zorvex Viewer Software R3.03.01 Data Viewer R3.03.01";

class ViewerAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        kq::SetManualTimers(true);
        // Set for each test, so a Japanese flavour left by an earlier one does not last.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
    }
    void TearDown() override { Stop(); }

    // InitInstance's result for a program started with these arguments.
    BOOL Start(std::vector<std::string> args = {}) {
        // A test may start the program several times; the previous run is ended first.
        Stop();
        app = new RecordingApp;
        // Takes the place of argv[0]. It is inserted before the pointers are collected, because
        // inserting moves the strings.
        args.insert(args.begin(), "/opt/kq/bin/VistaroE");
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which live until Start returns and so through
        // InitInstance.
        for (std::string& a : args)
            argv.push_back(a.data());
        app->SetArguments(static_cast<int>(argv.size()), argv.data());
        const BOOL started = app->InitInstance();
        // Read after InitInstance, which creates the frame.
        frame = app->MainFrame();
        Pump();
        return started;
    }
    // Closes the main window as the user does, which stores its settings.
    void Close() {
        if (frame && ::IsWindow(frame->m_hWnd)) {
            frame->SendMessage(WM_CLOSE);
            Pump();
        }
        // Stop then skips the window but still deletes the application.
        frame = nullptr;
    }
    void Stop() {
        // Makes a second call harmless, as when a test stops the program itself and TearDown
        // follows.
        if (!app) return;
        if (frame && ::IsWindow(frame->m_hWnd)) {
            // The documents are closed while their frame still exists.
            app->CloseAllDocuments(TRUE);
            frame->DestroyWindow();
        }
        // Messages left in the queue are handled while the application object still exists.
        Pump();
        frame = nullptr;
        delete app;
        app = nullptr;
        kq::PumpMessages();
    }
    void Pump() {
        kq::PumpMessages();
        // The second round takes up messages that the first one's handlers may have posted.
        kq::PumpMessages();
    }
    std::string Ini() const { return kq::ConfigFolder() + "Zorvex Viewer Software/VistaroE.ini"; }
    void WriteKey(const std::string& suffix, const char* key, const char* value) {
        // A null value removes the key, as WritePrivateProfileString defines it.
        WritePrivateProfileString((kPrefix + suffix).c_str(), key, value, Ini().c_str());
    }
    std::string ReadKey(const std::string& suffix, const char* key) {
        char text[256] = {};
        // The default is an empty string, so a missing key and an empty value read the same here.
        // Values longer than 255 characters would be cut.
        GetPrivateProfileString((kPrefix + suffix).c_str(), key, "", text, sizeof text,
                                Ini().c_str());
        return text;
    }

    RecordingApp* app = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(ViewerAppTest, StartsToAnEmptyMainWindowWithItsMenuBarsAndClass) {
    ASSERT_TRUE(Start());
    ASSERT_NE(frame, nullptr);
    // Without arguments the open step is not reached at all, not even with an empty name.
    EXPECT_TRUE(app->opened.empty());
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    // The window class carries the instance name, so the main window can be found by it without
    // knowing the title.
    EXPECT_EQ(FindWindow(kViewerInstanceName, nullptr), frame->m_hWnd);
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Data Viewer");

    // Menu 128: File, View, Help; Use Template among the File items.
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 3);
    EXPECT_NE(menu->GetSubMenu(0)->FindCommand(ID_FILE_USE_TEMPLATE), nullptr);

    // The tool bar's buttons in order, separators as 0.
    const std::vector<UINT> buttons = {ID_FILE_OPEN,
                                       ID_FILE_SAVE,
                                       0,
                                       ID_EDIT_COPY,
                                       0,
                                       ID_VIEW_DISPLAY_SETTINGS,
                                       0,
                                       ID_EDIT_APPEND_MARK,
                                       ID_MARK_LEFT_CURSOR_A,
                                       ID_MARK_RIGHT_CURSOR_A,
                                       ID_MARK_LEFT_CURSOR_B,
                                       ID_MARK_RIGHT_CURSOR_B,
                                       0,
                                       ID_VIEW_CHANNEL_NO,
                                       ID_VIEW_TAG_NO,
                                       ID_VIEW_TAG_COMMENT,
                                       0,
                                       ID_VIEW_TIME_TOGGLE,
                                       0,
                                       ID_WINDOW_GRAPH,
                                       ID_WINDOW_SHEET,
                                       ID_WINDOW_ALARM_MARK,
                                       ID_WINDOW_CONTROL,
                                       ID_WINDOW_STATISTICS,
                                       0,
                                       ID_FILE_PRINT,
                                       ID_APP_ABOUT};
    std::vector<UINT> shown;
    for (int i = 0; i < frame->ToolBar().GetCount(); ++i)
        shown.push_back(frame->ToolBar().GetItemID(i));
    // Comparing the whole list catches a missing, extra or moved button: 20 buttons and 7
    // separators, 27 entries in all.
    EXPECT_EQ(shown, buttons);
    QAction* open = frame->ToolBar().ButtonAction(ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip().toStdString(), "Open");

    // Message pane and the four key indicators.
    CStatusBar& status = frame->StatusBar();
    // Pane 0 takes the messages and panes 1 to 4 the indicators; only the first and last of these
    // are checked.
    ASSERT_EQ(status.GetCount(), 5);
    EXPECT_EQ(status.GetItemID(1), UINT(ID_INDICATOR_KANA));
    EXPECT_EQ(status.GetItemID(4), UINT(ID_INDICATOR_SCRL));
    frame->SetStatusText("Reading");
    EXPECT_STREQ(status.GetPaneText(0).GetString(), "Reading");
}

TEST_F(ViewerAppTest, BothLanguagesLoadTheSameFrame) {
    for (auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        kq::SetBuildFlavour(flavour);
        ASSERT_TRUE(Start());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ToolBar().GetCount(), 27);
        // The profile sections do not depend on the language, so both builds use the same section
        // names.
        EXPECT_EQ(app->SectionName(" ToolBar").str(), kPrefix + " ToolBar");
        Stop();
    }
}

// ---- command line and drops -----------------------------------------------------

TEST_F(ViewerAppTest, TheCommandLineReachesTheOpenStep) {
    // Separate words are joined again with single blanks, so an unquoted path containing a blank
    // still opens.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> opened;
        BOOL keepsRunning;
    } cases[] = {
        // One argument (quoted by the shell) or two words: the same path.
        {{"/data/run 1/a b.kqd"}, {"/data/run 1/a b.kqd"}, TRUE},
        {{"/data/run", "1/a", "b.kqd"}, {"/data/run 1/a b.kqd"}, TRUE},
        {{}, {}, TRUE},
        // A print opens the parsed name, not the line with its switch, and
        // ends the program.
        {{"/p", "/data/run 1/a b.kqd"}, {"/data/run 1/a b.kqd"}, FALSE},
    };
    for (const Case& c : cases) {
        // The last argument names the case in a failure; without arguments back() would be
        // invalid.
        const std::string label = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(Start(c.args), c.keepsRunning) << label;
        EXPECT_EQ(app->opened, c.opened) << label;
    }
}

// The later names are dropped without being recorded, whatever their extension.
TEST_F(ViewerAppTest, OfSeveralDroppedFilesOnlyTheFirstOpens) {
    ASSERT_TRUE(Start());
    frame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(
                                         kq::MakeDrop({"/d/one.kqd", "/d/two.kqd", "/d/3.kqs"})));
    Pump();
    EXPECT_EQ(app->opened, std::vector<std::string>{"/d/one.kqd"});
}

// ---- profile ------------------------------------------------------------------------

TEST_F(ViewerAppTest, PlacementIsKeptInThePrefixedSectionsOfTheUsersProfile) {
    ASSERT_TRUE(Start());
    frame->MoveWindow(40, 50, 700, 500);
    Pump();
    WINDOWPLACEMENT before{};
    // GetWindowPlacement needs the size of the structure filled in beforehand.
    before.length = sizeof before;
    frame->GetWindowPlacement(&before);
    // The placement is written on WM_CLOSE, so the profile can only be read after this.
    Close();

    // The size of a WINDOWPLACEMENT: three 4-byte fields, two points of 8 bytes and a rectangle of
    // 16 make 44.
    EXPECT_EQ(ReadKey(" WindowPlacement", "Length"), "44");
    const RECT& r = before.rcNormalPosition;
    char rect[64];
    std::snprintf(rect, sizeof rect, "%d,%d,%d,%d", int(r.left), int(r.top), int(r.right),
                  int(r.bottom));
    EXPECT_EQ(ReadKey(" WindowPlacement", "RectNormalPosition"), rect);

    ASSERT_TRUE(Start());
    WINDOWPLACEMENT after{};
    after.length = sizeof after;
    frame->GetWindowPlacement(&after);
    // Only width and height are compared after the restart; the position is left open.
    EXPECT_EQ(after.rcNormalPosition.right - after.rcNormalPosition.left, r.right - r.left);
    EXPECT_EQ(after.rcNormalPosition.bottom - after.rcNormalPosition.top, r.bottom - r.top);
}

TEST_F(ViewerAppTest, StoredPlacementsAreAppliedOrRefusedButTheWindowAlwaysShows) {
    // A length other than 44 or a rectangle without positive width and height is refused. Empty
    // values are accepted and leave the fields as they were.
    struct Case {
        const char* name;
        const char* length;
        const char* show;
        const char* rect;
        BOOL applied;
    } cases[] = {
        {"minimised restores normal", "44", "2", "10,20,610,420", TRUE},
        {"empty values keep the fields", "", "", "", TRUE},
        {"a hand-edited length", "40", "1", "10,20,610,420", FALSE},
        {"an inverted rectangle", "44", "1", "610,420,10,20", FALSE},
        {"an empty rectangle", "44", "1", "10,20,10,420", FALSE},
    };
    for (const Case& c : cases) {
        // Written before Start, so that start-up already meets these values.
        WriteKey(" WindowPlacement", "Length", c.length);
        WriteKey(" WindowPlacement", "ShowCommand", c.show);
        WriteKey(" WindowPlacement", "RectNormalPosition", c.rect);
        ASSERT_TRUE(Start()) << c.name;
        // Called once more after start-up, because only its return value tells whether the stored
        // placement was accepted.
        EXPECT_EQ(frame->RestoreWindowPlacement(), c.applied) << c.name;
        // Start-up showed the window either way, never minimised.
        EXPECT_TRUE(frame->IsWindowVisible()) << c.name;
        EXPECT_FALSE(frame->IsIconic()) << c.name;
        Stop();
    }
}

TEST_F(ViewerAppTest, TheToolBarStateSurvivesARestart) {
    ASSERT_TRUE(Start());
    // The command turns the bar over, so sending it again in the second run brings it back.
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    Pump();
    EXPECT_FALSE(frame->ToolBar().IsWindowVisible());
    // A proper close rather than Stop, so that the state is stored before the restart.
    Close();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(frame->ToolBar().IsWindowVisible());
    frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    Close();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(frame->ToolBar().IsWindowVisible());
}

// Any number but 0 counts as on, so 7 is turned to 0. A missing key and an empty value count as
// off and become 1.
TEST_F(ViewerAppTest, UseTemplateTurnsTheStoredValueOverAndItsCheckFollows) {
    struct Case {
        const char* stored; // null: no key
        const char* written;
    } cases[] = {{nullptr, "1"}, {"1", "0"}, {"7", "0"}, {"0", "1"}, {"", "1"}};
    // One run serves all cases, so the program has to read the profile afresh for each menu
    // opening and each command.
    ASSERT_TRUE(Start());
    CMenu* file = frame->GetMenu()->GetSubMenu(0);
    QAction* item = file->FindCommand(ID_FILE_USE_TEMPLATE);
    ASSERT_NE(item, nullptr);
    for (const Case& c : cases) {
        WriteKey(" TemplateFile", "TemplateFileUse", c.stored);
        // No menu really opens here. The signal stands for the opening, when the item's check is
        // brought up to date.
        emit file->GetQMenu()->aboutToShow();
        // The null test comes first because atoi must not be given a null pointer.
        EXPECT_EQ(item->isChecked(), c.stored && std::atoi(c.stored) != 0) << c.written;
        frame->SendMessage(WM_COMMAND, ID_FILE_USE_TEMPLATE);
        EXPECT_EQ(ReadKey(" TemplateFile", "TemplateFileUse"), c.written);
        emit file->GetQMenu()->aboutToShow();
        EXPECT_EQ(item->isChecked(), std::strcmp(c.written, "1") == 0);
        EXPECT_TRUE(item->isEnabled());
    }
}

TEST_F(ViewerAppTest, TheMarkDialogGivesBackWhatTheUserChose) {
    ASSERT_TRUE(Start());
    // Set up before DoMarkDialog, so that the script answers the modal dialog in place of a user.
    kq::ScriptedModals script;
    script.Dialog(IDD_MARK, [](CDialog& dialog) {
        // The kind list shows the mark's kind; the user picks Center.
        auto* kinds = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_MARK_KIND));
        EXPECT_EQ(kinds->GetCurSel(), 2);
        kinds->SetCurSel(1);
        dialog.GetDlgItem(IDC_MARK_TEXT)->SetWindowText("Valve");
    });
    EXPECT_EQ(frame->DoMarkDialog("Old", 1, 2, 5, 1), IDOK);
    EXPECT_STREQ(frame->GetMarkText().GetString(), "Valve");
    // The list position picked was 1, but the kind handed back is 3: the two are different
    // numbers.
    EXPECT_EQ(frame->GetMarkKind(), 3);
    EXPECT_EQ(frame->GetMarkGroupOnDisplay(), 1);
    EXPECT_EQ(frame->GetMarkDisplayTime(), 1);
}

// ---- the sync-processor's records -------------------------------------------------

class CopyDataTest : public ViewerAppTest {
protected:
    // The two process ids are made up. Only the first is entered in the process master's records,
    // which makes the second a stranger.
    static constexpr DWORD kChildPid = 424242;
    static constexpr DWORD kStrangerPid = 515151;

    void SetUp() override {
        ViewerAppTest::SetUp();
        ASSERT_TRUE(Start());
        // Created without WS_VISIBLE; the test only needs a window that can receive messages.
        child.CreateEx(0, nullptr, "child", WS_POPUP, 0, 0, 10, 10, 0, 0);
    }
    void TearDown() override {
        // The child's window goes first, since the base then deletes the application.
        child.DestroyWindow();
        ViewerAppTest::TearDown();
    }
    // The process master's record of a started sync-processor.
    void KnowChild(const char* name) {
        // Fills in by hand what starting a real child would leave: the window to be told, the
        // program name and the process id that senders are compared with.
        CGProcess* record = app->ProcessMaster()->m_processManager->FindFreeRecord();
        record->m_window = child.m_hWnd;
        record->m_name = name;
        record->m_processInfo.dwProcessId = kChildPid;
    }
    void StartJob() {
        // A running job means a set flag, an output path and a disabled frame. The tests check all
        // three after each record.
        frame->SetJobRunning(true);
        frame->SetJobPath("/d/old.kqs");
        frame->EnableFrame(false);
    }
    LRESULT Send(DWORD pid, DWORD code, const std::string& path, DWORD bytes = kCopyDataBytes,
                 bool terminate = true) {
        // At least one byte, so the pointer is valid even for a size of 0. The filler is no zero
        // byte, so a terminator exists only where it is put on purpose.
        std::vector<char> payload(std::max<DWORD>(bytes, 1), 'x');
        std::memcpy(payload.data(), path.data(), std::min<size_t>(path.size(), payload.size()));
        // A path that fills the whole block leaves no room for the zero, which is how an
        // unterminated record is made.
        if (terminate && path.size() < payload.size()) payload[path.size()] = 0;
        COPYDATASTRUCT data{code, bytes, payload.data()};
        // The sender's process id is passed in directly, so no second process is needed to play a
        // child or a stranger.
        const LRESULT answer = frame->HandleCopyData(pid, &data);
        Pump();
        return answer;
    }

    ChildWindow child;
};

// 0 opens the output for both kinds of record. 15 does so only for CD_SYNC_RESULT and 21 only for
// CD_COMBINE_RESULT; the swapped pairs and 3 do not.
TEST_F(CopyDataTest, ResultsFromTheStartedChildOpenTheOutputAndEndTheChild) {
    struct Case {
        DWORD code;
        int result;
        bool opens;
    } cases[] = {
        {CD_SYNC_RESULT, 0, true},     {CD_COMBINE_RESULT, 0, true}, {CD_SYNC_RESULT, 15, true},
        {CD_COMBINE_RESULT, 21, true}, {CD_SYNC_RESULT, 21, false},  {CD_COMBINE_RESULT, 15, false},
        {CD_SYNC_RESULT, 3, false},
    };
    KnowChild("MERGELYE.EXE");
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.code) + "/" + std::to_string(c.result);
        app->opened.clear();
        child.messages.clear();
        StartJob();
        // The record's code sits in the low 16 bits and the result above them, so a result of 15
        // adds 0xF0000 to the code.
        EXPECT_EQ(Send(kChildPid, c.code | (c.result << 16), "/d/new.kqs"), 1) << label;
        // The job ends with a failed result as well: the frame is enabled again and the flag is
        // cleared, and only the opening and the new path depend on success.
        EXPECT_TRUE(frame->IsWindowEnabled()) << label;
        EXPECT_EQ(frame->IsJobRunning(), 0) << label;
        EXPECT_EQ(app->opened,
                  c.opens ? std::vector<std::string>{"/d/new.kqs"} : std::vector<std::string>{})
            << label;
        EXPECT_EQ(frame->JobPath(), c.opens ? "/d/new.kqs" : "/d/old.kqs") << label;
        // Exactly one message, in the failing cases too, since the child is waiting to be ended
        // either way.
        EXPECT_EQ(child.messages, std::vector<UINT>{UM_JOB_DONE}) << label;
    }
}

TEST_F(CopyDataTest, StrangersBrokenPathsAndRecordsOutsideAJobChangeNothing) {
    KnowChild("MERGELYE.EXE");
    struct Case {
        const char* name;
        DWORD pid;
        DWORD bytes;
        bool terminated;
        bool job;
    } cases[] = {
        {"a stranger", kStrangerPid, kCopyDataBytes, true, true},
        {"this process", 0, kCopyDataBytes, true, true},
        {"a short record", kChildPid, 100, true, true},
        {"an unterminated path", kChildPid, kCopyDataBytes, false, true},
        {"no job running", kChildPid, kCopyDataBytes, true, false},
    };
    for (const Case& c : cases) {
        app->opened.clear();
        child.messages.clear();
        frame->SetJobRunning(c.job);
        frame->SetJobPath("/d/old.kqs");
        // Disabled even in the case without a job, so that a record wrongly accepted would show by
        // enabling the frame.
        frame->EnableFrame(false);
        // Only the unterminated case needs a path as long as the block; the other cases send a
        // normal one and fail for another reason.
        const std::string path = c.bytes == kCopyDataBytes && !c.terminated
                                     ? std::string(kCopyDataBytes, 'p')
                                     : std::string("/d/new.kqs");
        // The answer is 1 for ignored records too, so it says nothing about acceptance; the checks
        // of the state below do that.
        EXPECT_EQ(Send(c.pid, CD_SYNC_RESULT, path, c.bytes, c.terminated), 1) << c.name;
        EXPECT_FALSE(frame->IsWindowEnabled()) << c.name;
        EXPECT_EQ(frame->IsJobRunning(), c.job ? 1 : 0) << c.name;
        EXPECT_TRUE(app->opened.empty()) << c.name;
        EXPECT_EQ(frame->JobPath(), "/d/old.kqs") << c.name;
        EXPECT_TRUE(child.messages.empty()) << c.name;
        // A release request from it is refused as well.
        EXPECT_EQ(Send(c.pid, CD_RELEASE_FILE, "/d/new.kqs", c.bytes, c.terminated), 0) << c.name;
    }
    // A record with an unknown code and a null record are both answered with 1, and the frame must
    // not read from either.
    COPYDATASTRUCT other{0x555, 0, nullptr};
    EXPECT_EQ(frame->HandleCopyData(kChildPid, &other), 1);
    EXPECT_EQ(frame->HandleCopyData(kChildPid, nullptr), 1);
}

TEST_F(CopyDataTest, AChildThatSaidItClosedIsAStrangerAfterwards) {
    KnowChild("MERGELYE.EXE");
    StartJob();
    // The message names the child by its window. Its record is dropped, so the same process id is
    // no longer accepted afterwards.
    EXPECT_EQ(frame->SendMessage(UM_CHILD_CLOSED, static_cast<WPARAM>(child.m_hWnd)), 1);
    Send(kChildPid, CD_SYNC_RESULT, "/d/new.kqs");
    // The job goes on, because the late result is ignored like a stranger's.
    EXPECT_EQ(frame->IsJobRunning(), 1);
    EXPECT_TRUE(app->opened.empty());
}

TEST_F(CopyDataTest, AReleaseRequestClosesTheDocumentThatHoldsTheFile) {
    KnowChild("MERGELYE.EXE");
    const std::string held = kq::CacheFolder("held") + "out.kqs";
    kqfixture::File file = kqfixture::SampleRingFile(kqfixture::Order::Little);
    file.processing = 1;
    ASSERT_TRUE(kqfixture::SaveBytes(held, kqfixture::Build(file)));
    // This test needs a document that really holds the file, so the recording step passes the name
    // on.
    app->realOpen = true;
    CDocument* doc = app->OpenDocumentFile(held.c_str());
    ASSERT_NE(doc, nullptr);
    // A path that no open document holds is answered with 0, and the held document stays open for
    // the next request.
    EXPECT_EQ(Send(kChildPid, CD_RELEASE_FILE, "/d/other.kqs"), 0);
    EXPECT_EQ(Send(kChildPid, CD_RELEASE_FILE, held), 1);
    EXPECT_EQ(frame->FindOpenDocument(held.c_str()), nullptr);
}

TEST_F(CopyDataTest, TheJapaneseBuildEndsItsOwnSyncProcessor) {
    // SetUp has started the program in English, so this works only because the flavour is looked
    // at when the result arrives.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    KnowChild("MERGELYE.EXE");
    StartJob();
    Send(kChildPid, CD_SYNC_RESULT, "/d/new.kqs");
    // The result is taken, but a child with the English program's name is not told to end by the
    // Japanese build.
    EXPECT_TRUE(child.messages.empty());

    // The first record is removed because the second has the same window and process id, and the
    // old name could otherwise be found first.
    app->ProcessMaster()->m_processManager->ForgetChild(child.m_hWnd);
    KnowChild("MERGELYJ.EXE");
    // The result sent before has ended the job, so it must be started again for the second one to
    // count.
    StartJob();
    Send(kChildPid, CD_SYNC_RESULT, "/d/new.kqs");
    EXPECT_EQ(child.messages, std::vector<UINT>{UM_JOB_DONE});
}

} // namespace

// The Control window opens at the top-left corner of the frame's client
// area (below the menu and the tool bar), keeps the place the user gave it
// when shown again, and the value axes' drag cursors are the program's own.
TEST_F(ViewerAppTest, TheControlWindowOpensOverTheClientAreaAndTheAxisCursorsLoad) {
    ASSERT_TRUE(Start());
    // Away from the screen's corner, so that a window placed at 0, 0 by mistake would not pass the
    // check.
    frame->SetWindowPos(nullptr, 50, 40, 900, 600, SWP_NOZORDER);
    // The command wants an open data file.
    const std::string path = kq::CacheFolder("control") + "control.kqs";
    ASSERT_TRUE(kqfixture::SaveBytes(
        path, kqfixture::Build(kqfixture::SampleRingFile(kqfixture::Order::Little))));
    app->realOpen = true;
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    Pump();
    frame->SendMessage(WM_COMMAND, ID_WINDOW_CONTROL);
    Pump();
    CGPrimitive* root = frame->GetControlRoot();
    ASSERT_NE(root, nullptr);
    CWnd* control = root->GetWindow();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->IsWindowVisible());
    CWnd* client = CWnd::FromHandle(frame->m_hWndMDIClient);
    ASSERT_NE(client, nullptr);
    CRect area, at, menuFrame;
    client->GetWindowRect(&area);
    control->GetWindowRect(&at);
    frame->GetWindowRect(&menuFrame);
    EXPECT_EQ(at.TopLeft(), area.TopLeft());
    EXPECT_GT(at.top, menuFrame.top + 20); // not over the title and menu bars

    // SWP_NOSIZE makes the two zeros for width and height count for nothing, so the window only
    // moves.
    control->SetWindowPos(nullptr, area.left + 100, area.top + 80, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    // Cancel hides the window without destroying it, so the same pointer serves for the checks
    // that follow.
    control->SendMessage(WM_COMMAND, IDCANCEL);
    Pump();
    EXPECT_FALSE(control->IsWindowVisible());
    frame->SendMessage(WM_COMMAND, ID_WINDOW_CONTROL);
    Pump();
    control->GetWindowRect(&at);
    EXPECT_EQ(at.TopLeft(), CPoint(area.left + 100, area.top + 80));

    // Any instance but null will do: LoadCursor with null looks among the system's cursors and not
    // the program's.
    const HINSTANCE kProgram = reinterpret_cast<HINSTANCE>(1);
    for (UINT id : {IDC_AXIS_HOVER, IDC_AXIS_DRAGGING, IDC_AXIS_DROPPING}) {
        HCURSOR cursor = LoadCursor(kProgram, MAKEINTRESOURCE(id));
        EXPECT_NE(cursor, nullptr) << id;
        // 0 means that the handle is not one of the system's cursors, so no standard arrow has
        // been put in place of a missing resource.
        EXPECT_EQ(kq::SystemCursorId(cursor), 0u) << id;
    }
    // An unknown id gives null, which shows that the non-null results above mean cursors that were
    // really found.
    EXPECT_EQ(LoadCursor(kProgram, MAKEINTRESOURCE(9999)), nullptr);
}
