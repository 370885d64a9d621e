// Test program for the application framework: an MDI program with a text
// and a data document kind, a tool bar and a status bar, and a fixture
// that builds it for each test.
#pragma once

#include "app_ids.h"

#include "platform/App.h"
#include "platform/Loop.h"
#include "platform/StatusBar.h"
#include "platform/View.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace apptest {

// What the command handlers saw, in order.
inline std::vector<std::string>& Log() {
    // One list serves all source files that include this header, since the function is inline.
    // SetUp empties it, so entries do not carry over from one test to the next.
    static std::vector<std::string> log;
    return log;
}

class TextDoc : public CDocument {
    DECLARE_DYNCREATE(TextDoc)
public:
    // Constructor and destructor keep this count, so a test can compare it before and after a
    // close to see whether the document object was really destroyed.
    static int& Live() {
        static int live = 0;
        return live;
    }
    TextDoc() { ++Live(); }
    ~TextDoc() override { --Live(); }
    BOOL OnSaveDocument(LPCTSTR path) override {
        // Logged before the base class writes the file, so an entry proves that a save was
        // attempted, not that it succeeded.
        Log().push_back(std::string("save ") + path);
        return CDocument::OnSaveDocument(path);
    }
    BOOL m_gridOn = TRUE;

protected:
    afx_msg void OnDocOnly() { Log().push_back("doc"); }
    afx_msg void OnUpdateMark(CCmdUI* ui) { ui->Enable(FALSE); }
    // The check mark follows m_gridOn, which OnGrid leaves alone; a test changes the field itself
    // and then triggers an update.
    afx_msg void OnUpdateGrid(CCmdUI* ui) { ui->SetCheck(m_gridOn); }
    afx_msg void OnGrid() { Log().push_back("grid"); }
    DECLARE_MESSAGE_MAP()
};

class DataDoc : public CDocument {
    DECLARE_DYNCREATE(DataDoc)
};

class PlainView : public CView {
    DECLARE_DYNCREATE(PlainView)
public:
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override {
        Log().push_back("initial update");
        CView::OnInitialUpdate();
    }
};

class ChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(ChildFrame)
public:
    std::vector<bool> activations;

protected:
    void OnMDIActivate(BOOL activate, CWnd* on, CWnd* off) override {
        // Each switch between two children adds true to the one gaining activation and false to
        // the one losing it.
        activations.push_back(activate != FALSE);
        CMDIChildWnd::OnMDIActivate(activate, on, off);
    }
};

class MainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(MainFrame)
public:
    CToolBar m_toolBar;
    CStatusBar m_statusBar;
    std::vector<std::string> drops;

protected:
    int OnCreate(LPCREATESTRUCT cs) override {
        // The frame window has to exist first, because both bars are created as its children.
        // Returning -1 makes the creation of the frame fail.
        if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
        if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT,
                                WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !m_toolBar.LoadToolBar(IDR_MAINFRAME))
            return -1;
        // The order fixes the pane indexes: 0 is the message pane, 1 is CAP and 2 is NUM, so index
        // 3 is out of range. The count passed below must match this array.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
        if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 3)) return -1;
        return 0;
    }
    void OnDropFiles(HDROP drop) override {
        char path[MAX_PATH];
        // The index 0xFFFFFFFF asks for the number of dropped files instead of a path.
        UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            DragQueryFile(drop, i, path, sizeof path);
            drops.push_back(path);
        }
        // Called last because the framework's handler opens the files and may release the drop
        // handle, after which the paths could no longer be read.
        CMDIFrameWnd::OnDropFiles(drop);
    }
    afx_msg void OnDocOnly() { Log().push_back("frame"); }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    DECLARE_MESSAGE_MAP()
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("AppTest") {}
};

// Builds the application, its two templates and a visible main frame before each test, and takes
// them down in reverse order afterwards.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        kq::SetManualTimers(true);
        Log().clear();
        app = new TestApp;
        char arg0[] = "apptest";
        char* argv[] = {arg0};
        app->SetArguments(1, argv);
        // Registration order matters: a file whose extension no template claims, such as e.bin,
        // goes to the first one and becomes a TextDoc.
        app->AddDocTemplate(new CMultiDocTemplate(IDR_TEXTTYPE, RUNTIME_CLASS(TextDoc),
                                                  RUNTIME_CLASS(ChildFrame),
                                                  RUNTIME_CLASS(PlainView)));
        app->AddDocTemplate(new CMultiDocTemplate(IDR_DATATYPE, RUNTIME_CLASS(DataDoc),
                                                  RUNTIME_CLASS(ChildFrame),
                                                  RUNTIME_CLASS(PlainView)));
        main = new MainFrame;
        // A failure here leaves SetUp at once and skips the test body, but TearDown still runs.
        ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME));
        app->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
        main->MoveWindow(0, 0, 800, 600);
        Pump();
    }
    void TearDown() override {
        // A test may already have destroyed the frame, so documents and window are closed only
        // while the window exists. The application object goes last, after the pending messages
        // are handled.
        if (::IsWindow(mainHwnd())) {
            app->CloseAllDocuments(TRUE);
            main->DestroyWindow();
        }
        Pump();
        delete app;
        // The frame's destruction posted a quit for the (absent) loop.
        kq::PumpMessages();
    }
    HWND mainHwnd() const { return main ? main->m_hWnd : 0; }
    void Pump() {
        // The second pass handles messages that were posted while the first one ran.
        kq::PumpMessages();
        kq::PumpMessages();
    }
    // A file of the given name in a fresh folder.
    std::string MakeFile(const std::string& name) {
        // HOME must be set. The same name gives the same path again, which lets a test reopen a
        // file.
        std::string dir = std::string(std::getenv("HOME")) + "/";
        std::ofstream(dir + name) << "data\n";
        return dir + name;
    }
    TestApp* app = nullptr;
    MainFrame* main = nullptr;
};

} // namespace apptest
