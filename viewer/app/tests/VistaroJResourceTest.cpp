// The Japanese viewer's face, in-process with the Japanese resources: the
// menus of the frame and of the graph, sheet and list windows, the window
// titles of an opened file, the File Open filter, a message box, the Mark
// and Select Unit No. dialogs and the status bar's fly-by help.
#include "KQVWApp.h"
#include "KQVWDoc.h"
#include "MainFrm.h"
#include "MarkDialog.h"
#include "SelectUnitDialog.h"
#include "ViewerAppResource.h"
#include "ViewerResource.h"

#include "KqFixture.h"

#include "gadget/GGroup.h"
#include "gadget/GLabel.h"
#include "platform/CmdUI.h"
#include "platform/Flavour.h"
#include "platform/Folders.h"
#include "platform/Loop.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"
#include "platform/Text.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Code-page text of the Japanese build as UTF-8, for comparisons.
std::string Utf8(const CString& text) {
    // The resource strings hold bytes of code page 932 (Shift-JIS), while the literals in this
    // file are compared as UTF-8, so each text read from a window or menu is converted first.
    return kq::ToUtf8(text.str(), 932);
}

bool HasJapanese(const std::string& utf8) {
    // In UTF-8 every byte of a character outside ASCII is 0x80 or above. The cast matters where
    // char is signed: such bytes would be negative there and the comparison would never hold.
    return std::any_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The texts of every item of a menu and its popups, and those that read in
// English: a Japanese item holds Japanese letters or is a format written
// with its mnemonic the Japanese way.
void WalkMenu(CMenu* menu, std::vector<std::string>& texts, std::vector<std::string>& english) {
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        CString text;
        // MF_BYPOSITION makes i an index into the menu; without it the number would be looked up
        // as a command id.
        menu->GetMenuString(i, text, MF_BYPOSITION);
        const std::string item = Utf8(text);
        // Recent files show their paths.
        const UINT id = menu->GetMenuItemID(i);
        const bool recentFile = id >= ID_FILE_MRU_FIRST && id < ID_FILE_MRU_FIRST + 16;
        // Items without text, such as separators, are left out of both lists, and so are the
        // recent files, whose paths would otherwise count as English.
        if (!item.empty() && !recentFile) {
            texts.push_back(item);
            // The shortcut after the tab is Latin in both languages, so it is cut off before the
            // check. Without a tab, find gives npos and substr keeps the whole item.
            const std::string label = item.substr(0, item.find('\t'));
            // True for a label ending in a form like "(&Y)": "YYYY/MM/DD(&Y)" has 14 bytes, and
            // the two at offset 10 are "(&". The size check keeps the unsigned subtraction from
            // wrapping, which would make compare throw.
            const bool mnemonic = label.size() >= 4 && label.compare(label.size() - 4, 2, "(&") == 0;
            if (!HasJapanese(label) && !mnemonic) english.push_back(item);
        }
        // Depth first: a popup's own caption is listed before its items. Both vectors are only
        // appended to, so a caller that reuses them has to clear them.
        if (CMenu* sub = menu->GetSubMenu(i)) WalkMenu(sub, texts, english);
    }
}

std::vector<std::string> TopLevel(CMenu* menu) {
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(menu->GetMenuItemCount()); ++i) {
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        names.push_back(Utf8(text));
    }
    return names;
}

class VistaroJTest : public ::testing::Test {
protected:
    // The flavour is set before the application is built and initialised, so that start-up already
    // runs as the Japanese build. If InitInstance fails, the test body is skipped, but TearDown
    // still runs, with frame still null.
    void SetUp() override {
        kq::StartGui();
        kq::SetManualTimers(true);
        kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
        m_dir = kq::CacheFolder("vistaroj test");
        // The folder name contains a space, hence the quotes. Emptying it keeps files of an
        // earlier run out of the test.
        std::system(("rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "'").c_str());
        app = new CKQVWApp;
        static char arg0[] = "/opt/kq/bin/VistaroJ";
        char* argv[] = {arg0};
        app->SetArguments(1, argv);
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
        Pump();
    }
    void TearDown() override {
        // The frame is null after a failed start, and a test may already have destroyed its
        // window. Documents are closed while their frame still exists.
        if (frame && ::IsWindow(frame->m_hWnd)) {
            app->CloseAllDocuments(TRUE);
            frame->DestroyWindow();
        }
        // Messages left by closing the windows are handled while the application object is still
        // alive.
        Pump();
        delete app;
        kq::PumpMessages();
        // The flavour is global to the process, so it is put back for tests that run later in the
        // same program.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
    }
    void Pump() {
        kq::PumpMessages();
        // The second round takes up messages that handlers of the first may have posted.
        kq::PumpMessages();
    }
    std::string Make(const std::string& name) {
        const std::string path = m_dir + "/" + name;
        kqfixture::File f = kqfixture::SampleRingFile(kqfixture::Order::Little);
        f.processing = 1;
        f.creator = 6;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(kqfixture::SaveBytes(path, kqfixture::Build(f)));
        return path;
    }
    std::vector<std::string> ChildTitles() {
        std::vector<std::string> titles;
        for (CMDIChildWnd* child : frame->GetChildFrames()) {
            CString text;
            child->GetWindowText(text);
            titles.push_back(Utf8(text));
        }
        // Sorting makes the result independent of the order of the child frames. The order is by
        // UTF-8 bytes, which puts ア before グ before シ, and expected lists must be written that
        // way.
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // The menu bar while the child frame whose title starts with `title`
    // is active.
    CMenu* MenuOf(const std::string& title) {
        for (CMDIChildWnd* child : frame->GetChildFrames()) {
            CString text;
            child->GetWindowText(text);
            // rfind from position 0 can match only at the start, so "グラフ[" finds "グラフ[data.kqd]"
            // whatever the file is called.
            if (Utf8(text).rfind(title, 0) == 0) {
                // The menu bar follows the active child, so the child is activated and the
                // messages are pumped before the menu is read. Null means that no title matched.
                child->MDIActivate();
                Pump();
                return frame->GetMenu();
            }
        }
        return nullptr;
    }

    std::string m_dir;
    // Owned by the fixture and deleted in TearDown; frame is only borrowed from it.
    CKQVWApp* app = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(VistaroJTest, MenusOfTheFrameAndOfEveryWindowAreJapanese) {
    std::vector<std::string> texts, english;
    WalkMenu(frame->GetMenu(), texts, english);
    EXPECT_EQ(TopLevel(frame->GetMenu()),
              (std::vector<std::string>{"ファイル(&F)", "表示(&V)", "ヘルプ(&H)"}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "開く(&O)...\tCtrl+O"), texts.end());

    CKQVWDoc* doc = dynamic_cast<CKQVWDoc*>(app->OpenDocumentFile(Make("data.kqd").c_str()));
    ASSERT_NE(doc, nullptr);
    Pump();
    // Opening a document brings up the graph window alone; these two commands add the sheet and
    // the list.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_SHEET);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_ALARM_MARK);
    Pump();
    const std::vector<std::string> top = {"ファイル(&F)", "編集(&E)",  "表示(&V)", "ウィンドウ(&W)",
                                          "変換(&C)",     "情報(&I)", "ヘルプ(&H)"};
    struct Window {
        const char* title;
        const char* only; // an item this window's menu holds
    };
    const Window windows[] = {
        {"グラフ[", "マークの検索(&H)"},
        {"シート[", "YYYY/MM/DD(&Y)"},
        {"アラーム/マーク一覧[", "Lotus 形式へ(&L)..."},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.title);
        CMenu* menu = MenuOf(w.title);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(TopLevel(menu), top);
        texts.clear();
        english.clear();
        WalkMenu(menu, texts, english);
        // The message is streamed only when the expectation fails, so front() is never called on
        // an empty vector.
        EXPECT_TRUE(english.empty()) << english.front();
        EXPECT_NE(std::find(texts.begin(), texts.end(), w.only), texts.end());
        // Accelerator hints stay as the keys read.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "表示設定の保存(&S)\tCtrl+S"), texts.end());
    }
}

TEST_F(VistaroJTest, AFileOpensByItsExtensionUnderJapaneseWindowTitles) {
    const std::string path = Make("data.kqd");
    CKQVWDoc* doc = dynamic_cast<CKQVWDoc*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr);
    Pump();
    // The template that matched the extension is the .kqd one.
    CString ext;
    ASSERT_NE(doc->GetDocTemplate(), nullptr);
    doc->GetDocTemplate()->GetDocString(ext, CDocTemplate::filterExt);
    EXPECT_EQ(ext.str(), ".kqd");
    CString filterName;
    doc->GetDocTemplate()->GetDocString(filterName, CDocTemplate::filterName);
    EXPECT_EQ(Utf8(filterName), "KQ ファイル(*.kqd)");
    EXPECT_EQ(ChildTitles(), std::vector<std::string>{"グラフ[data.kqd]"});

    frame->SendMessage(WM_COMMAND, ID_WINDOW_SHEET);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_ALARM_MARK);
    Pump();
    EXPECT_EQ(ChildTitles(), (std::vector<std::string>{"アラーム/マーク一覧[data.kqd]",
                                                       "グラフ[data.kqd]", "シート[data.kqd]"}));
}

// The fields of a "name|pattern|name|pattern|" filter.
std::vector<std::string> FilterFields(const std::string& filter) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Each bar ends a field, so "a|*.x|" gives "a" and "*.x". Text after the last bar is dropped,
    // and an empty filter gives no fields.
    for (size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    return fields;
}

TEST_F(VistaroJTest, TheOpenDialogOffersJapaneseNamesWithTheSamePatterns) {
    kq::ScriptedModals script;
    // The answer is queued before the command runs, because OnFileOpen would otherwise wait for a
    // user.
    script.CancelFile();
    app->OnFileOpen();
    ASSERT_EQ(script.Shown().size(), 1u);
    const std::vector<std::string> japanese = FilterFields(kq::ToUtf8(script.Shown()[0].filter, 932));

    // The flavour is switched just long enough to load the English filter for comparison.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    CString text;
    ASSERT_TRUE(text.LoadString(IDS_OPEN_FILTER));
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    const std::vector<std::string> english = FilterFields(text.str());

    ASSERT_EQ(japanese.size(), english.size());
    // Seven pairs: names at even indexes, patterns at odd ones. This also keeps i + 1 and the
    // fixed indexes 2 and 13 in range.
    ASSERT_EQ(japanese.size(), 14u);
    for (size_t i = 0; i < japanese.size(); i += 2) {
        SCOPED_TRACE(english[i]);
        EXPECT_TRUE(HasJapanese(japanese[i])) << japanese[i];
        EXPECT_EQ(japanese[i + 1], english[i + 1]);
    }
    EXPECT_EQ(japanese[2], "KQ データ ファイル (*.kqd)");
    EXPECT_EQ(japanese[13], "*.*");
}

TEST_F(VistaroJTest, RowNineAsksInJapaneseUnderTheLibrarysCaption) {
    kq::RecordingMessageBoxes boxes({IDNO});
    EXPECT_EQ(frame->ShowMessage(9, nullptr), IDNO);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(kq::ToUtf8(shown[0].caption, 932), "Information");
    EXPECT_EQ(kq::ToUtf8(shown[0].text, 932),
              "M3110\nこのファイルは同期処理されていません。\nデータ ファイルを同期処理しますか？");
    // The mask leaves only the button set, so icon and default-button flags do not affect the
    // comparison.
    EXPECT_EQ(shown[0].style & MB_TYPEMASK, UINT(MB_YESNO));
}

TEST_F(VistaroJTest, TheMarkDialogIsTheJapaneseTemplate) {
    kq::ScriptedModals script;
    // The size is in dialog units. MapDialogRect turns it into pixels with the dialog's own font,
    // so this has to happen in the callback, while the dialog exists.
    CRect client, units(0, 0, 131, 103);
    std::string caption, time, kind;
    script.Dialog(IDD_MARK, [&](CDialog& dlg) {
        dlg.GetClientRect(&client);
        dlg.MapDialogRect(&units);
        CString text;
        dlg.GetWindowText(text);
        caption = Utf8(text);
        dlg.GetDlgItemText(IDC_MARK_SHOW_TIME, text);
        time = Utf8(text);
        CComboBox* kinds = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MARK_KIND));
        // Entry 3 is the fourth kind. With fewer entries, text still holds the show-time label and
        // the comparison with "フラグ" fails.
        if (kinds && kinds->GetCount() > 3) kinds->GetLBText(3, text);
        kind = Utf8(text);
    });
    frame->DoMarkDialog("A", 0, 4, 1, 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(client.Width(), units.Width());
    EXPECT_EQ(client.Height(), units.Height());
    EXPECT_EQ(caption, "マーク");
    EXPECT_EQ(time, "時刻を表示");
    EXPECT_EQ(kind, "フラグ");
}

TEST_F(VistaroJTest, SelectUnitAsksInJapanese) {
    kq::ScriptedModals script;
    std::string caption, prompt;
    CSelectUnitDialog dlg(frame);
    script.Dialog(IDD_SELECT_UNIT, [&](CDialog& d) {
        CString text;
        d.GetWindowText(text);
        caption = Utf8(text);
        // The prompt is a gadget, so it is found by walking the direct children of the root's box
        // to the first label. With no label there, prompt stays empty and the last check fails.
        CGCore* label = dlg.GetRoot()->m_box->GetFirstChild();
        while (label && !dynamic_cast<CGLabel*>(label))
            label = label->GetNext();
        if (label) {
            static_cast<CGLabel*>(label)->GetText(text);
            prompt = Utf8(text);
        }
    });
    const char* units[] = {"Unit 1", "Unit 2"};
    // The units are handed over before DoModal, which returns only once the dialog has ended.
    dlg.SetUnits(2, units);
    dlg.DoModal();
    EXPECT_EQ(caption, "ユニット番号の選択");
    EXPECT_EQ(prompt, "一覧からユニット番号を選んでください");
}

// Real Qt events: hovering a tool button shows its status line, leaving the
// bar shows the idle text again.
TEST_F(VistaroJTest, TheStatusBarSaysReadyInJapaneseAfterAHelpText) {
    QAction* open = frame->ToolBar().ButtonAction(ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip().toStdString(), "開く");
    open->hover();
    Pump();
    CStatusBar& status = frame->StatusBar();
    EXPECT_EQ(Utf8(status.GetPaneText(0)), "データ ファイルを開きます");
    QToolBar* bar = frame->GetWidget()->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QEvent leave(QEvent::Leave);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(bar, &leave);
    Pump();
    EXPECT_EQ(Utf8(status.GetPaneText(0)), "レディ");
}

} // namespace
