// The viewer as a person uses it: a command reaches the windows that show
// its result at once (the window surface is read straight after the command,
// with no paint in between), the tool windows keep showing the file while
// one of its windows remains and let go of it when it closes, and the
// window layout kept with the display settings comes back on the next open.
#include "GKQCalculate.h"
#include "GKQCursorControl.h"
#include "GKQDocument.h"
#include "KQVWApp.h"
#include "MainFrm.h"
#include "StatisticsDialog.h"
#include "ControlDialog.h"
#include "ViewerAppResource.h"

#include "KqFixture.h"

#include "gadget/GRoot.h"
#include "platform/CmdUI.h"
#include "platform/Flavour.h"
#include "platform/Folders.h"
#include "platform/Loop.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/WindowDC.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScreenFollowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        kq::SetManualTimers(true);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        // "Save changes?" is answered No; other boxes OK.
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest& r) {
            return (r.style & 0xF) == MB_YESNOCANCEL || (r.style & 0xF) == MB_YESNO ? IDNO : IDOK;
        });
        app = new CKQVWApp;
        char program[] = "/opt/kq/bin/VistaroE";
        char* argv[] = {program};
        app->SetArguments(1, argv);
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
        ASSERT_NE(frame, nullptr);
        frame->SetWindowPos(nullptr, 0, 0, 1280, 1000, SWP_NOZORDER);
        Pump();
        path = kq::CacheFolder("screenfollows") + "follow.kqs";
        ASSERT_TRUE(kqfixture::SaveBytes(
            path, kqfixture::Build(kqfixture::SampleRingFile(kqfixture::Order::Little))));
        std::remove((path + ".kqv").c_str());
        std::remove((path.substr(0, path.size() - 4) + ".kqv").c_str());
    }
    void TearDown() override {
        if (app) {
            if (frame && ::IsWindow(frame->m_hWnd)) {
                app->CloseAllDocuments(TRUE);
                frame->DestroyWindow();
            }
            Pump();
            delete app;
            kq::PumpMessages();
        }
        kq::SetMessageBoxHook(nullptr);
    }
    void Pump() {
        kq::PumpMessages();
        kq::PumpMessages();
    }
    CGKQDocument* Open() {
        EXPECT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
        Pump();
        return frame->GetActiveDataDocument();
    }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id); }
    static CGRoot* AsRoot(CGCore* core) { return dynamic_cast<CGRoot*>(core); }
    static QImage Shown(CGRoot* root) { return root->GetWindow()->GetSurface()->copy(); }
    // What the window would show after a full paint of the root.
    static QImage Repainted(CGRoot* root) {
        root->DrawTree(root->GetBackContext());
        root->Refresh();
        return Shown(root);
    }
    static CString Title(CWnd* window) {
        CString text;
        window->GetWindowText(text);
        return text;
    }

    CKQVWApp* app = nullptr;
    CMainFrame* frame = nullptr;
    std::string path;
};

// View > Tag No. and back to Channel No. with the Alarm/Mark List showing:
// its column header and rows change on the window at once.
TEST_F(ScreenFollowsTest, TheLabelModeShowsInTheListAtOnce) {
    CGKQDocument* document = Open();
    ASSERT_NE(document, nullptr);
    Command(ID_WINDOW_ALARM_MARK);
    Pump();
    CGRoot* list = AsRoot(document->FindListRoot());
    ASSERT_NE(list, nullptr);
    for (UINT mode : {ID_VIEW_TAG_NO, ID_VIEW_TAG_COMMENT, ID_VIEW_CHANNEL_NO}) {
        SCOPED_TRACE(mode);
        const QImage before = Shown(list);
        Command(mode);
        const QImage after = Shown(list);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, Repainted(list));
    }
}

// The Control window keeps the file's numbers when the Alarm/Mark List
// closes and the graph stays; Statistics drops the file when its last window
// closes.
TEST_F(ScreenFollowsTest, ToolWindowsFollowTheWindowsThatCloseAndTheFileThatGoes) {
    CGKQDocument* document = Open();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->FindGraphRoot(), nullptr);
    Command(ID_WINDOW_ALARM_MARK);
    Pump();
    Command(ID_WINDOW_CONTROL);
    Command(ID_WINDOW_STATISTICS);
    Pump();
    CControlDialog* control = frame->GetControlDialog();
    ASSERT_NE(control, nullptr);
    CGRoot* controlRoot = control->GetRoot();
    const CString filledTitle = Title(control);
    EXPECT_NE(filledTitle.Find("follow.kqs"), -1) << filledTitle.GetString();
    const QImage filled = Shown(controlRoot);

    CGRoot* list = AsRoot(document->FindListRoot());
    ASSERT_NE(list, nullptr);
    list->GetWindow()->GetParent()->SendMessage(WM_CLOSE);
    Pump();
    ASSERT_EQ(document->FindListRoot(), nullptr);
    EXPECT_STREQ(Title(control).GetString(), filledTitle.GetString());
    EXPECT_EQ(Shown(controlRoot), filled);
    EXPECT_EQ(CGKQDocument::ActiveDocument(), document);

    CStatisticsDialog* statistics = frame->GetStatisticsDialog();
    ASSERT_NE(statistics, nullptr);
    EXPECT_NE(Title(statistics).Find("follow.kqs"), -1);
    CGRoot* graph = AsRoot(document->FindGraphRoot());
    ASSERT_NE(graph, nullptr);
    graph->GetWindow()->GetParent()->SendMessage(WM_CLOSE);
    Pump();
    EXPECT_EQ(frame->GetActiveDataDocument(), nullptr);
    EXPECT_STREQ(Title(statistics).GetString(), "Statistics");
    EXPECT_EQ(statistics->GetDocument(), nullptr);
    EXPECT_LE(statistics->GetRoot()->GetCalculate()->GetRowCount(), 0);
    EXPECT_STREQ(Title(control).GetString(), "Control");
}

// The windows placed by the user (Window > Tile, or a window put somewhere
// by hand), saved with the display settings, come back at those places after
// the file is closed and opened again.
TEST_F(ScreenFollowsTest, TheSavedWindowLayoutComesBack) {
    for (bool tiled : {true, false}) {
        SCOPED_TRACE(tiled);
        CGKQDocument* document = Open();
        ASSERT_NE(document, nullptr);
        Command(ID_WINDOW_SHEET);
        Pump();
        CGRoot* graph = AsRoot(document->FindGraphRoot());
        ASSERT_NE(graph, nullptr);
        CWnd* child = graph->GetWindow()->GetParent();
        if (tiled) {
            Command(ID_WINDOW_TILE_HORZ);
        } else {
            WINDOWPLACEMENT placed{};
            placed.length = sizeof placed;
            child->GetWindowPlacement(&placed);
            placed.showCmd = SW_SHOWNORMAL;
            placed.rcNormalPosition = {4, 24, 604, 424};
            child->SetWindowPlacement(&placed);
        }
        Pump();
        WINDOWPLACEMENT saved{};
        saved.length = sizeof saved;
        child->GetWindowPlacement(&saved);
        Command(ID_FILE_SAVE);
        Pump();
        app->CloseAllDocuments(FALSE);
        Pump();
        ASSERT_EQ(frame->GetActiveDataDocument(), nullptr);

        document = Open();
        ASSERT_NE(document, nullptr);
        graph = AsRoot(document->FindGraphRoot());
        ASSERT_NE(graph, nullptr);
        WINDOWPLACEMENT back{};
        back.length = sizeof back;
        graph->GetWindow()->GetParent()->GetWindowPlacement(&back);
        EXPECT_EQ(CRect(back.rcNormalPosition), CRect(saved.rcNormalPosition));
        app->CloseAllDocuments(FALSE);
        Pump();
    }
}

// Closing a file whose display settings changed asks in the program's own
// language, with the file's name.
TEST_F(ScreenFollowsTest, TheSaveQuestionComesInTheBuildsLanguage) {
    struct Case {
        kq::BuildFlavour flavour;
        const char* question;
    } cases[] = {{kq::BuildFlavour::English, "Save changes to follow.kqs?"},
                 {kq::BuildFlavour::Japanese, "follow.kqs への変更を保存しますか?"}};
    for (const Case& c : cases) {
        kq::SetBuildFlavour(c.flavour);
        std::vector<std::string> asked;
        kq::SetMessageBoxHook([&](const kq::MessageBoxRequest& r) {
            // The Japanese build's texts are in code page 932.
            asked.push_back(kq::ToUtf8(r.text, kq::IsJapaneseBuild() ? 932 : 1252));
            return IDNO;
        });
        ASSERT_NE(Open(), nullptr);
        Command(ID_VIEW_TAG_NO);
        Command(ID_FILE_CLOSE);
        Pump();
        EXPECT_EQ(frame->GetActiveDataDocument(), nullptr);
        EXPECT_EQ(asked, std::vector<std::string>{c.question});
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

} // namespace
