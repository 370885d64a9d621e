// The application framework in an MDI program: templates chosen by
// extension, documents that ask before closing, update-UI in menus and tool
// bars, command routing, child windows, dropped files and the profile.
#include "AppFixture.h"

#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QCoreApplication>

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <sstream>

namespace apptest {
namespace {

CDocument* ActiveDoc(MainFrame* main) {
    return main->GetActiveDocument();
}

TEST_F(AppFixture, TemplateIsChosenByExtensionWithoutRegardToCase) {
    struct Case {
        const char* name;
        const CRuntimeClass* docClass;
    };
    const Case cases[] = {{"a.txt", RUNTIME_CLASS(TextDoc)},
                          {"b.TXT", RUNTIME_CLASS(TextDoc)},
                          {"c.kqd", RUNTIME_CLASS(DataDoc)},
                          {"d.KqD", RUNTIME_CLASS(DataDoc)},
                          // No template claims it: the first one takes it.
                          {"e.bin", RUNTIME_CLASS(TextDoc)}};
    for (const Case& c : cases) {
        CDocument* doc = app->OpenDocumentFile(MakeFile(c.name).c_str());
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_TRUE(doc->IsKindOf(c.docClass)) << c.name;
        EXPECT_STREQ(doc->GetTitle(), c.name);
        EXPECT_EQ(ActiveDoc(main), doc) << c.name;
    }
    // Opening a file that is already open activates its document.
    CDocument* first = app->OpenDocumentFile(MakeFile("a.txt").c_str());
    EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(TextDoc)));
    EXPECT_EQ(main->GetChildFrames().size(), 5u);
    // A file that cannot be read opens nothing (and says so).
    kq::RecordingMessageBoxes boxes;
    EXPECT_EQ(app->OpenDocumentFile("/no/such/folder/x.txt"), nullptr);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(main->GetChildFrames().size(), 5u);
}

TEST_F(AppFixture, DocumentStringHasSevenFields) {
    POSITION pos = app->GetFirstDocTemplatePosition();
    CDocTemplate* text = app->GetNextDocTemplate(pos);
    CString field;
    EXPECT_TRUE(text->GetDocString(field, CDocTemplate::filterName));
    EXPECT_STREQ(field, "Text Files (*.txt)");
    EXPECT_TRUE(text->GetDocString(field, CDocTemplate::regFileTypeName));
    EXPECT_STREQ(field, "Text Document");
    EXPECT_TRUE(text->GetDocString(field, CDocTemplate::windowTitle));
    EXPECT_STREQ(field, "");
}

TEST_F(AppFixture, ClosingAModifiedDocumentAsksFirst) {
    std::string path = MakeFile("notes.txt");
    auto* doc = app->OpenDocumentFile(path.c_str());
    ASSERT_NE(doc, nullptr);
    int live = TextDoc::Live();
    doc->SetModifiedFlag();
    CMDIChildWnd* child = main->MDIGetActive();
    ASSERT_NE(child, nullptr);
    HWND childHwnd = child->m_hWnd;
    {
        // Cancel keeps everything.
        kq::RecordingMessageBoxes boxes({IDCANCEL});
        ::SendMessage(childHwnd, WM_CLOSE);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Save changes to notes.txt?");
        EXPECT_EQ(boxes.Shown()[0].style & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_TRUE(::IsWindow(childHwnd));
        EXPECT_EQ(TextDoc::Live(), live);
    }
    {
        // Yes saves under the document's path, then the window goes.
        kq::RecordingMessageBoxes boxes({IDYES});
        ::SendMessage(mainHwnd(), WM_COMMAND, ID_FILE_CLOSE);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(Log().back(), "save " + path);
        EXPECT_FALSE(::IsWindow(childHwnd));
        EXPECT_EQ(TextDoc::Live(), live - 1);
    }
    {
        // No discards the changes without saving; unmodified asks nothing.
        auto* again = app->OpenDocumentFile(path.c_str());
        again->SetModifiedFlag();
        kq::RecordingMessageBoxes boxes({IDNO});
        Log().clear();
        ::SendMessage(main->MDIGetActive()->m_hWnd, WM_CLOSE);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(Log().empty());
        EXPECT_EQ(main->MDIGetActive(), nullptr);
        app->OpenDocumentFile(path.c_str());
        ::SendMessage(main->MDIGetActive()->m_hWnd, WM_CLOSE);
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(main->MDIGetActive(), nullptr);
    }
}

TEST_F(AppFixture, UpdateHandlersSetMenuItemsAndToolBarButtons) {
    auto* doc = static_cast<TextDoc*>(app->OpenDocumentFile(MakeFile("u.txt").c_str()));
    ASSERT_NE(doc, nullptr);
    // The child's template menu is the one shown: File, Edit, Window.
    CMenu* bar = main->GetMenu();
    ASSERT_NE(bar, nullptr);
    CMenu* edit = bar->GetSubMenu(1);
    ASSERT_NE(edit, nullptr);
    QAction* mark = edit->FindCommand(ID_CMD_MARK);
    QAction* grid = edit->FindCommand(ID_CMD_GRID);
    ASSERT_TRUE(mark && grid);
    // The popup is brought up to date as it opens.
    emit edit->GetQMenu()->aboutToShow();
    EXPECT_FALSE(mark->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(grid->isChecked());
    doc->m_gridOn = FALSE;
    emit edit->GetQMenu()->aboutToShow();
    EXPECT_FALSE(grid->isChecked());

    // The tool bar follows at idle time.
    doc->m_gridOn = TRUE;
    app->OnIdle(0);
    QAction* markButton = main->m_toolBar.ButtonAction(ID_CMD_MARK);
    QAction* gridButton = main->m_toolBar.ButtonAction(ID_CMD_GRID);
    ASSERT_TRUE(markButton && gridButton);
    EXPECT_FALSE(markButton->isEnabled());
    EXPECT_TRUE(gridButton->isChecked());
    // The open button's app handler keeps it enabled.
    EXPECT_TRUE(main->m_toolBar.ButtonAction(ID_FILE_OPEN)->isEnabled());
    EXPECT_EQ(markButton->toolTip().toStdString(), "Mark");

    // Without a document no one handles the grid: it is disabled.
    app->CloseAllDocuments(FALSE);
    Pump();
    app->OnIdle(0);
    EXPECT_FALSE(gridButton->isEnabled());
    // A disabled command is not carried out.
    Log().clear();
    ::SendMessage(mainHwnd(), WM_COMMAND, ID_CMD_GRID);
    EXPECT_TRUE(Log().empty());
}

TEST_F(AppFixture, MenuItemsShowAMarkOnlyWhenCheckedAndAClickLeavesItToTheProgram) {
    auto* doc = static_cast<TextDoc*>(app->OpenDocumentFile(MakeFile("m.txt").c_str()));
    ASSERT_NE(doc, nullptr);
    CMenu* edit = main->GetMenu()->GetSubMenu(1);
    QAction* mark = edit->FindCommand(ID_CMD_MARK);
    QAction* grid = edit->FindCommand(ID_CMD_GRID);
    ASSERT_TRUE(mark && grid);
    // Qt draws a box for every checkable item: only a checked one is.
    emit edit->GetQMenu()->aboutToShow();
    EXPECT_FALSE(mark->isCheckable());
    EXPECT_TRUE(grid->isCheckable() && grid->isChecked());
    doc->m_gridOn = FALSE;
    emit edit->GetQMenu()->aboutToShow();
    EXPECT_FALSE(grid->isCheckable());

    // A click does not turn the mark over by itself; the command decides.
    doc->m_gridOn = TRUE;
    emit edit->GetQMenu()->aboutToShow();
    Log().clear();
    grid->trigger();
    EXPECT_TRUE(grid->isChecked());
    Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"grid"});
    EXPECT_EQ(edit->GetMenuState(ID_CMD_GRID, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
}

TEST_F(AppFixture, ChildFramesShowTheProgramsIconNotQtsLogo) {
    ASSERT_NE(app->OpenDocumentFile(MakeFile("c.txt").c_str()), nullptr);
    auto* child = dynamic_cast<CMDIChildWnd*>(main->MDIGetActive());
    ASSERT_TRUE(child && child->GetSubWindow());
    auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    QImage shown = image(child->GetSubWindow()->windowIcon());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, image(QApplication::windowIcon()));
    EXPECT_NE(shown, image(QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton)));
}

TEST_F(AppFixture, IdleUpdateRunsWhenTheLoopStartsBeforeAnyInput) {
    auto* doc = static_cast<TextDoc*>(app->OpenDocumentFile(MakeFile("i.txt").c_str()));
    ASSERT_NE(doc, nullptr);
    Pump();
    QAction* gridButton = main->m_toolBar.ButtonAction(ID_CMD_GRID);
    ASSERT_NE(gridButton, nullptr);
    // Stale bars: the grid is on but its button is not checked, and the
    // CAP indicator shows although Caps Lock is off.
    kq::ResetKeyState();
    doc->m_gridOn = FALSE;
    app->OnIdle(0);
    doc->m_gridOn = TRUE;
    UINT id = 0, style = 0;
    int width = 0;
    main->m_statusBar.GetPaneInfo(1, id, style, width);
    main->m_statusBar.SetPaneInfo(1, id, style & ~SBPS_DISABLED, width);
    ASSERT_FALSE(gridButton->isChecked());

    // What the bars show while the loop waits for its first input.
    bool checked = false;
    UINT capStyle = 0;
    QTimer::singleShot(300, [&] {
        checked = gridButton->isChecked();
        main->m_statusBar.GetPaneInfo(1, id, capStyle, width);
        ::PostQuitMessage(0);
    });
    app->Run();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(capStyle & SBPS_DISABLED);
}

TEST_F(AppFixture, CommandsReachTheDocumentBeforeTheFrame) {
    ::SendMessage(mainHwnd(), WM_COMMAND, ID_CMD_DOCONLY);
    app->OpenDocumentFile(MakeFile("r.txt").c_str());
    ::SendMessage(mainHwnd(), WM_COMMAND, ID_CMD_DOCONLY);
    // A menu choice arrives as a posted WM_COMMAND.
    main->GetMenu()->FindCommand(ID_CMD_GRID)->trigger();
    Pump();
    EXPECT_EQ(Log(), (std::vector<std::string>{"frame", "initial update", "doc", "grid"}));
    Log().clear();
    EXPECT_EQ(::SendMessage(mainHwnd(), WM_APP + 5, 40, 2), 42);
}

TEST_F(AppFixture, AcceleratorsOfTheActiveChildRunEnabledCommands) {
    app->OpenDocumentFile(MakeFile("k.txt").c_str());
    CView* view = main->GetActiveView();
    ASSERT_NE(view, nullptr);
    Log().clear();
    auto press = [&](Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(view->GetWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(view->GetWidget(), &up);
        Pump();
    };
    press(Qt::Key_G);
    // Ctrl+M belongs to a command its update handler disables.
    press(Qt::Key_M);
    EXPECT_EQ(Log(), std::vector<std::string>{"grid"});
}

TEST_F(AppFixture, ChildWindowsCascadeTileAndSwitchMenus) {
    HMENU mainMenu = main->GetMenu()->m_hMenu;
    std::vector<CDocument*> docs;
    for (const char* name : {"one.txt", "two.txt", "three.kqd"})
        docs.push_back(app->OpenDocumentFile(MakeFile(name).c_str()));
    Pump();
    std::vector<CMDIChildWnd*> children = main->GetChildFrames();
    ASSERT_EQ(children.size(), 3u);
    // Window order: the active (last opened) first.
    EXPECT_EQ(children[0], main->MDIGetActive());
    EXPECT_EQ(children[0]->GetActiveDocument(), docs[2]);
    EXPECT_EQ(main->GetMenu()->GetSubMenu(1)->GetMenuItemID(0), static_cast<UINT>(ID_CMD_GRID));

    // Activating another child tells both and shows its template's menu.
    auto* first = static_cast<ChildFrame*>(children[2]);
    auto* last = static_cast<ChildFrame*>(children[0]);
    first->activations.clear();
    last->activations.clear();
    main->MDIActivate(first);
    EXPECT_EQ(main->MDIGetActive(), first);
    EXPECT_EQ(first->activations, std::vector<bool>{true});
    EXPECT_EQ(last->activations, std::vector<bool>{false});
    EXPECT_EQ(main->GetMenu()->GetSubMenu(1)->GetMenuItemID(0), static_cast<UINT>(ID_CMD_MARK));

    ::SendMessage(mainHwnd(), WM_COMMAND, ID_WINDOW_CASCADE);
    Pump();
    std::vector<QRect> cascaded;
    for (CMDIChildWnd* c : main->GetChildFrames())
        cascaded.push_back(c->GetSubWindow()->geometry());
    ASSERT_EQ(cascaded.size(), 3u);
    EXPECT_NE(cascaded[0].topLeft(), cascaded[1].topLeft());
    EXPECT_NE(cascaded[1].topLeft(), cascaded[2].topLeft());
    // Cascaded windows keep most of the area, never just their title bars.
    const QSize room = main->GetMdiArea()->viewport()->size();
    for (const QRect& r : cascaded) {
        EXPECT_GE(r.width(), room.width() / 2);
        EXPECT_GE(r.height(), room.height() / 2);
    }

    main->MDITile();
    Pump();
    std::vector<QRect> tiled;
    for (CMDIChildWnd* c : main->GetChildFrames())
        tiled.push_back(c->GetSubWindow()->geometry());
    for (size_t i = 0; i < tiled.size(); ++i)
        for (size_t j = i + 1; j < tiled.size(); ++j)
            EXPECT_FALSE(tiled[i].intersects(tiled[j])) << i << " " << j;

    // Minimise and restore one child.
    first->ActivateFrame(SW_MINIMIZE);
    EXPECT_TRUE(first->IsIconic());
    main->MDIIconArrange();
    first->MDIRestore();
    EXPECT_FALSE(first->IsIconic());

    // With every child closed the frame's own menu is back.
    app->CloseAllDocuments(FALSE);
    Pump();
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_EQ(main->GetMenu()->m_hMenu, mainMenu);
}

TEST_F(AppFixture, DroppedFilesReachOnDropFilesAndOpen) {
    std::string path = MakeFile("dropped.kqd");
    main->DragAcceptFiles();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path)),
                  QUrl(QStringLiteral("https://example.invalid/x"))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main->GetWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main->GetWidget(), &drop);
    Pump();
    EXPECT_EQ(main->drops, std::vector<std::string>{path});
    ASSERT_NE(ActiveDoc(main), nullptr);
    EXPECT_TRUE(ActiveDoc(main)->IsKindOf(RUNTIME_CLASS(DataDoc)));
}

TEST_F(AppFixture, StatusBarShowsReadyAndPaneTexts) {
    EXPECT_STREQ(main->m_statusBar.GetPaneText(0), "Ready");
    EXPECT_STREQ(main->m_statusBar.GetPaneText(1), "CAP");
    EXPECT_TRUE(main->m_statusBar.SetPaneText(2, "x"));
    EXPECT_STREQ(main->m_statusBar.GetPaneText(2), "x");
    EXPECT_FALSE(main->m_statusBar.SetPaneText(3, "y"));
    // Fly-by help puts a command's prompt in the message pane.
    ::SendMessage(mainHwnd(), WM_SETMESSAGESTRING, ID_CMD_MARK, 0);
    EXPECT_STREQ(main->m_statusBar.GetPaneText(0), "Mark the selection");
    // The status bar toggles from the View menu.
    ::SendMessage(mainHwnd(), WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(main->m_statusBar.IsWindowVisible());
}

TEST_F(AppFixture, ProfileValuesRoundTripThroughTheIniFile) {
    std::string ini = std::string(std::getenv("HOME")) + "/apptest.ini";
    app->m_pszProfileName = ini.c_str();
    EXPECT_TRUE(app->WriteProfileString("Settings", "Name", "value one"));
    EXPECT_TRUE(app->WriteProfileInt("Settings", "Count", -12));
    EXPECT_STREQ(app->GetProfileString("settings", "name"), "value one");
    EXPECT_EQ(static_cast<int>(app->GetProfileInt("Settings", "Count", 0)), -12);
    EXPECT_EQ(app->GetProfileInt("Settings", "Missing", 7), 7u);
    std::stringstream text;
    text << std::ifstream(ini).rdbuf();
    EXPECT_NE(text.str().find("[Settings]"), std::string::npos);
    EXPECT_NE(text.str().find("Name=value one"), std::string::npos);

    // The recent-file list is kept in the same file.
    app->LoadStdProfileSettings(2);
    for (const char* p : {"/d/a.txt", "/d/b.txt", "/d/c.txt", "/d/b.txt"})
        app->AddToRecentFileList(p);
    app->ExitInstance();
    TestApp other;
    other.m_pszProfileName = ini.c_str();
    other.LoadStdProfileSettings(4);
    ASSERT_EQ(other.RecentFiles().size(), 2u);
    EXPECT_STREQ(other.RecentFiles()[0], "/d/b.txt");
    EXPECT_STREQ(other.RecentFiles()[1], "/d/c.txt");
}

TEST_F(AppFixture, RegistryKeyProfileLivesInTheUserConfigFolder) {
    app->SetRegistryKey("Maker Product");
    EXPECT_TRUE(app->WriteProfileInt("Window", "Left", 30));
    std::string expected =
        std::string(std::getenv("XDG_CONFIG_HOME")) + "/Maker Product/AppTest.ini";
    EXPECT_EQ(app->ProfilePath(), expected);
    EXPECT_EQ(GetPrivateProfileInt("Window", "Left", 0, expected.c_str()), 30u);
}

TEST(CommandLine, SwitchesAreKnownNamesAndPathsAreFiles) {
    struct Case {
        std::vector<const char*> args;
        int command;
        const char* file;
        const char* printer;
    };
    using C = CCommandLineInfo;
    const Case cases[] = {
        {{}, C::FileNew, "", ""},
        {{"/tmp/data.kqd"}, C::FileOpen, "/tmp/data.kqd", ""},
        {{"/p", "/tmp/x.txt"}, C::FilePrint, "/tmp/x.txt", ""},
        {{"-PT", "f.txt", "Office"}, C::FilePrintTo, "f.txt", "Office"},
        {{"/dde"}, C::FileDDE, "", ""},
        {{"/Unregister"}, C::AppUnregister, "", ""},
        // Unknown switch-like words are parameters (an absolute path).
        {{"/pwh=3"}, C::FileOpen, "/pwh=3", ""},
        // The system's UTF-8 becomes the program's code page.
        {{"/tmp/mesure_\xC3\xA9t\xC3\xA9.kqd"}, C::FileOpen, "/tmp/mesure_\xE9t\xE9.kqd", ""},
    };
    for (const Case& c : cases) {
        CWinApp app("CmdLine");
        std::vector<char*> argv{const_cast<char*>("prog")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        app.SetArguments(static_cast<int>(argv.size()), argv.data());
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_STREQ(info.m_strFileName, c.file);
        EXPECT_STREQ(info.m_strPrinterName, c.printer);
    }
}

} // namespace
// A child frame's placement is its sub-window's: a maximised child that is
// minimised for a while (as during a print preview) and given its saved
// placement back comes back maximised, with its normal rectangle kept.
TEST_F(AppFixture, MaximisedChildPlacementRoundTrips) {
    app->OpenDocumentFile(MakeFile("placed.txt").c_str());
    Pump();
    std::vector<CMDIChildWnd*> children = main->GetChildFrames();
    ASSERT_EQ(children.size(), 1u);
    CMDIChildWnd* child = children[0];
    const QRect normal = child->GetSubWindow()->geometry();
    child->MDIMaximize();
    Pump();
    WINDOWPLACEMENT saved{};
    saved.length = sizeof saved;
    ASSERT_TRUE(child->GetWindowPlacement(&saved));
    EXPECT_EQ(saved.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(saved.rcNormalPosition.left, normal.left());
    EXPECT_EQ(saved.rcNormalPosition.right - saved.rcNormalPosition.left, normal.width());

    child->ActivateFrame(SW_SHOWMINNOACTIVE);
    Pump();
    child->ActivateFrame(SW_MAXIMIZE);
    ASSERT_TRUE(child->SetWindowPlacement(&saved));
    Pump();
    EXPECT_TRUE(child->GetSubWindow()->isMaximized());
    EXPECT_TRUE(child->GetSubWindow()->isVisible());
    child->MDIRestore();
    Pump();
    EXPECT_EQ(child->GetSubWindow()->geometry(), normal);
}

} // namespace apptest
