// Opening files in the viewer, headless: what OpenDocumentFile opens,
// activates and refuses, the questions it asks for raw files, the window
// commands and layout on real frames, the print preview's minimised frame,
// and the File Open dialog's preview.
#include "GKQDocument.h"
#include "GKQWindows.h"
#include "KQVWApp.h"
#include "KQVWDoc.h"
#include "KQVWView.h"
#include "MainFrm.h"
#include "OpenFileDialog.h"
#include "ViewerAppResource.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "KqFixture.h"

#include "platform/CmdUI.h"
#include "platform/Flavour.h"
#include "platform/Folders.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

// Message rows recorded, answered from a queue (IDNO when it runs out).
class RecordingServices : public CViewerFrameServices {
public:
    // The recorder is in force for exactly its own lifetime: the constructor swaps it in and keeps
    // the services it displaced, and the destructor puts those back. Two recorders alive at once
    // would have to be destroyed in reverse order, or the wrong one would stay installed.
    RecordingServices() { m_previous = SetViewerFrameServices(this); }
    ~RecordingServices() override { SetViewerFrameServices(m_previous); }
    // The row is noted before an answer is looked up, so a message counts even with nothing
    // queued. Answers are used front first, one for each message shown.
    int ShowMessage(int row, const char*) override {
        rows.push_back(row);
        if (answers.empty()) return IDNO;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}
    std::vector<int> rows;
    std::deque<int> answers;

private:
    CViewerFrameServices* m_previous;
};

// Stands in for the real application so that a synchronise or combine request is only noted.
// Returning 1 without starting a process lets OpenDocumentFile go on as if the job were under way,
// and a test then counts the inputs.
class JobApp : public CKQVWApp {
public:
    int StartSyncProcess(const std::string& input, std::string*) override {
        syncs.push_back(input);
        return 1;
    }
    int StartCombineProcess(const std::string& input, std::string*) override {
        combines.push_back(input);
        return 1;
    }
    std::vector<std::string> syncs, combines;
};

// Varies the two header fields that decide how an open proceeds. DataFile(1, 6) opens without a
// question, DataFile(0, 5) asks whether to synchronise first, and DataFile(5, 6) is refused.
kqfixture::File DataFile(int32_t processing, int32_t creator) {
    kqfixture::File f = kqfixture::SampleRingFile(kqfixture::Order::Little);
    f.processing = processing;
    f.creator = creator;
    return f;
}

// Each test gets a fresh application, main frame and emptied folder. The members are built in
// SetUp and taken down in a fixed order in TearDown, because the documents need the frame and the
// frame needs the application.
class OpenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        kq::SetManualTimers(true);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        // The blank in the folder name is deliberate: it runs through every path made here, and
        // the command line test asserts that it is there. It is also why the shell command below
        // quotes the folder.
        m_dir = kq::CacheFolder("open test/a b");
        // Emptying the folder at the start, not at the end, clears what an earlier run left behind
        // even if that run broke off.
        std::system(("rm -rf '" + m_dir + "' && mkdir -p '" + m_dir + "'").c_str());
        app = new JobApp;
        static char arg0[] = "/opt/kq/bin/VistaroE";
        char* argv[] = {arg0};
        app->SetArguments(1, argv);
        // A failure here leaves SetUp at once, with frame and services still null. TearDown runs
        // all the same, so it has to cope with both.
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
        // Installed only after InitInstance, so rows shown during start-up are not in the list
        // that the tests compare.
        services = std::make_unique<RecordingServices>();
        Pump();
    }
    void TearDown() override {
        // Gives the previous services back first, so the recorder plays no part in the closing
        // below.
        services.reset();
        // The frame is null if start-up failed, and its window may already be gone by now.
        if (frame && ::IsWindow(frame->m_hWnd)) {
            app->CloseAllDocuments(TRUE);
            frame->DestroyWindow();
        }
        Pump();
        delete app;
        kq::PumpMessages();
    }
    // The second pass gives work posted by handlers during the first its turn before a test looks
    // at the outcome.
    void Pump() {
        kq::PumpMessages();
        kq::PumpMessages();
    }
    // Returns the full path even if saving failed. The check is EXPECT and not ASSERT because a
    // fatal assertion can only be used in a function returning void.
    std::string Make(const std::string& name, const kqfixture::File& file) {
        const std::string path = m_dir + "/" + name;
        EXPECT_TRUE(kqfixture::SaveBytes(path, kqfixture::Build(file)));
        return path;
    }
    // Counts across every document template. GetNextDoc moves the position on and leaves it null
    // after the last document, which ends the inner loop.
    int Documents() {
        int n = 0;
        POSITION pos = app->GetFirstDocTemplatePosition();
        while (pos) {
            CDocTemplate* t = app->GetNextDocTemplate(pos);
            for (POSITION d = t->GetFirstDocPosition(); d; t->GetNextDoc(d))
                ++n;
        }
        return n;
    }
    // Titles come in the order in which the frame lists its children, so tests that expect several
    // windows sort them first.
    std::vector<std::string> ChildTitles() {
        std::vector<std::string> titles;
        for (CMDIChildWnd* child : frame->GetChildFrames()) {
            CString text;
            child->GetWindowText(text);
            titles.push_back(text.str());
        }
        return titles;
    }
    // Null means either that nothing opened or that the result is no CKQVWDoc. A test that must
    // tell a started job from a refusal calls OpenDocumentFile itself and keeps the plain pointer.
    CKQVWDoc* Open(const std::string& path) {
        CDocument* doc = app->OpenDocumentFile(path.c_str());
        Pump();
        return dynamic_cast<CKQVWDoc*>(doc);
    }

    // Holds no trailing slash; whoever builds a path from it adds one.
    std::string m_dir;
    JobApp* app = nullptr;
    CMainFrame* frame = nullptr;
    std::unique_ptr<RecordingServices> services;
};

TEST_F(OpenFileTest, PathsAsGivenOpenTheirFile) {
    const std::string path = Make("data.kqd", DataFile(1, 6));
    const std::string upper = Make("UPPER.KQD", DataFile(1, 6));
    const std::string quoted = Make("a.kqd\"b.kqd", DataFile(1, 6));
    // The decoy for the quoted case: with a.kqd present, cutting the name at the quote would open
    // a real but different file, and the path comparison below would show it.
    Make("a.kqd", DataFile(1, 6));
    struct Case {
        std::string given, opens;
    };
    const Case cases[] = {
        {"\"" + path + "\"", path},
        {path, path},
        {"\"" + path + "\" /extra", path},
        {upper, upper},
        // A name holding a quote is itself, not the name before the quote.
        {quoted, quoted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CKQVWDoc* doc = Open(c.given);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(std::string(doc->GetDataDocument()->GetFullPath()), c.opens);
        // Several cases name the same file. Without closing in between, a later case would only
        // activate the document of an earlier one and prove nothing about its own spelling.
        app->CloseAllDocuments(FALSE);
        Pump();
    }
    EXPECT_TRUE(services->rows.empty());
}

TEST_F(OpenFileTest, TheFirstWindowIsTheGraphTitledAfterTheFile) {
    // The command line's raw text is the path: blanks need no quotes.
    const std::string path = Make("data.kqd", DataFile(1, 6));
    // Guards the test's own premise: without a blank in the path, the unquoted form would not be
    // put to the test.
    ASSERT_NE(path.find(' '), std::string::npos);
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
    // The file name in info stays empty, so the path can come only from this pointer. It points
    // into the local string, hence the reset to null before that string goes out of scope.
    app->m_lpCmdLine = const_cast<char*>(path.c_str());
    ASSERT_TRUE(app->RunCommandLine(info));
    app->m_lpCmdLine = nullptr;
    Pump();
    auto* doc = dynamic_cast<CKQVWDoc*>(frame->FindOpenDocument(path.c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ChildTitles(), std::vector<std::string>{"Graph[data.kqd]"});
    EXPECT_NE(doc->GetDataDocument()->FindGraphRoot(), nullptr);
    // Its placement became the document's layout.
    EXPECT_EQ(doc->GetDataDocument()->m_windowLayout.count, 1);
    EXPECT_EQ(doc->GetDataDocument()->m_layoutApplied, 1);
}

// Where the viewer knows a particular reason, that row comes first and the general
// kMsgCantReadFile follows. The comparison covers the order as well as the rows.
TEST_F(OpenFileTest, RefusedPathsShowCantReadAndOpenNothing) {
    kqfixture::File tooNew = DataFile(1, 6);
    tooNew.version = 0x7F000000;
    kqfixture::File wrongType = DataFile(1, 6);
    wrongType.fileType = 7;
    const std::string other = m_dir + "/text.kqd";
    std::FILE* f = std::fopen(other.c_str(), "wb");
    std::fputs("not a data file at all, but long enough to have a header of some size", f);
    std::fclose(f);
    std::string deep = m_dir;
    // Each round adds 41 characters, so the folder ends up 300 to 340 long. From 60, for example,
    // six rounds give 306, and the file name makes it 315. Single names stay at 40, short enough
    // for the file system to create.
    while (deep.size() < 300)
        deep += "/" + std::string(40, 'd');
    std::system(("mkdir -p '" + deep + "'").c_str());
    const std::string longName = deep + "/data.kqd";
    // The file must really exist and be well formed, so that the length of its path is the only
    // ground left for refusing it.
    EXPECT_TRUE(kqfixture::SaveBytes(longName, kqfixture::Build(DataFile(1, 6))));
    struct Case {
        std::string path;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {Make("data.txt", DataFile(1, 6)), {kMsgCantReadFile}},
        {m_dir + "/missing.kqd", {kMsgCantReadFile}},
        {m_dir, {kMsgCantReadFile}},
        {other, {kMsgNotDataFile, kMsgCantReadFile}},
        {Make("new.kqd", tooNew), {kMsgBadFileVersion, kMsgCantReadFile}},
        {Make("type.kqd", wrongType), {kMsgBadFileType, kMsgCantReadFile}},
        // Too long for the viewer: refused, never cut to a shorter name.
        {longName, {kMsgCantReadFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        services->rows.clear();
        EXPECT_EQ(app->OpenDocumentFile(c.path.c_str()), nullptr);
        EXPECT_EQ(services->rows, c.rows);
    }
    // A refused open must not leave an empty or half-loaded document behind in a template.
    EXPECT_EQ(Documents(), 0);
}

// Relies on a file system that tells upper from lower case; on one that does not, both names would
// be the same file and the second document could not exist.
TEST_F(OpenFileTest, AnOpenFileIsActivatedAndACaseTwinIsItsOwnDocument) {
    const std::string path = Make("data.kqd", DataFile(1, 6));
    const std::string twin = Make("Data.kqd", DataFile(1, 6));
    CKQVWDoc* first = Open(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Open(path), first);
    // The quoted spelling has to be reduced to the bare path before open documents are searched,
    // or the same file would get a second document.
    EXPECT_EQ(Open("\"" + path + "\""), first);
    EXPECT_EQ(Documents(), 1);
    CKQVWDoc* second = Open(twin);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Documents(), 2);
    EXPECT_TRUE(services->rows.empty());
}

TEST_F(OpenFileTest, RawFilesAskBeforeTheyOpen) {
    // Files 7 and 8 are made as neighbouring pieces: 7 ends with condition 2 and 8 starts with
    // condition 2. The question is tested from both sides, since the No case opens 7 and the Yes
    // case opens 8.
    kqfixture::File seventh = DataFile(0, 1);
    seventh.fileNumber = 7;
    seventh.endCondition = 2;
    kqfixture::File eighth = seventh;
    eighth.fileNumber = 8;
    eighth.startCondition = 2;
    eighth.endCondition = 1;
    // At most one of opens, syncs and combines is true in a case. With all three false the file is
    // refused, as for the unknown sync word.
    struct Case {
        const char* name;
        std::vector<kqfixture::File> files; // the first is opened
        std::deque<int> answers;
        std::vector<int> rows;
        bool opens, syncs, combines;
    };
    const Case cases[] = {
        {"unit's raw file alone", {DataFile(0, 6)}, {}, {}, true, false, false},
        {"unit's raw file with a piece, No",
         {seventh, eighth},
         {IDNO},
         {kMsgCombineRelated},
         true,
         false,
         false},
        {"unit's raw file with a piece, Yes",
         {eighth, seventh},
         {IDYES},
         {kMsgCombineRelated},
         false,
         false,
         true},
        {"PC software's raw file, No",
         {DataFile(0, 5)},
         {IDNO},
         {kMsgNotSynchronized},
         true,
         false,
         false},
        {"PC software's raw file, Yes",
         {DataFile(0, 5)},
         {IDYES},
         {kMsgNotSynchronized},
         false,
         true,
         false},
        {"unknown creator", {DataFile(0, 9)}, {}, {}, true, false, false},
        {"synchronised", {DataFile(1, 5)}, {}, {}, true, false, false},
        {"unknown sync word", {DataFile(5, 6)}, {}, {kMsgCantReadFile}, false, false, false},
    };
    // Runs on across the cases, so no file overwrites another: the first case writes raw0, the
    // second raw1 and raw2, the third raw3 and raw4. Files of earlier cases stay in the folder.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string opened;
        for (const kqfixture::File& file : c.files) {
            const std::string p = Make("raw" + std::to_string(n++) + ".kqd", file);
            // Only the first file of a case is opened; a second one merely lies beside it for the
            // viewer to find.
            if (opened.empty()) opened = p;
        }
        services->rows.clear();
        // Replaces the whole queue, so an answer left unused by one case cannot reach the next.
        services->answers = c.answers;
        app->syncs.clear();
        app->combines.clear();
        CDocument* result = app->OpenDocumentFile(opened.c_str());
        Pump();
        EXPECT_EQ(services->rows, c.rows);
        // The result of a started job must fail this cast too, because it stands for no viewer
        // document.
        EXPECT_EQ(dynamic_cast<CKQVWDoc*>(result) != nullptr, c.opens);
        EXPECT_EQ(app->syncs.size(), c.syncs ? 1u : 0u);
        EXPECT_EQ(app->combines.size(), c.combines ? 1u : 0u);
        if (c.syncs || c.combines) {
            // Handled without a document.
            EXPECT_EQ(result, CKQVWApp::JobStartedResult());
            EXPECT_EQ(Documents(), 0);
        }
        app->CloseAllDocuments(FALSE);
        Pump();
    }
}

// The graph window is already there from opening the file, so its command must find that window
// and not add one. The sheet and list commands are sent twice for the same reason: five commands
// end in three windows.
TEST_F(OpenFileTest, WindowCommandsMakeOneWindowOfEachKind) {
    CKQVWDoc* doc = Open(Make("data.kqd", DataFile(1, 6)));
    ASSERT_NE(doc, nullptr);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_SHEET);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_GRAPH);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_SHEET);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_ALARM_MARK);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_ALARM_MARK);
    Pump();
    std::vector<std::string> titles = ChildTitles();
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Alarm/Mark List[data.kqd]", "Graph[data.kqd]",
                                                "Sheet[data.kqd]"}));
    EXPECT_EQ(doc->GetDataDocument()->m_alarmsLoaded, 1);

    // Three placements, and a stored layout of fewer windows closes the
    // graph window that it does not list.
    KQWindowLayout current;
    // Collects the placements of this document's windows into current, whose count is then the
    // number of windows open for it.
    frame->GetDocumentWindowPlacements(*doc->GetDataDocument(), current);
    EXPECT_EQ(current.count, 3);
    KQWindowLayout stored;
    stored.count = 2;
    stored.kinds[0] = kWindowSheet;
    stored.kinds[1] = kWindowList;
    frame->CloseWindowsNotInLayout(*doc->GetDataDocument(), stored);
    Pump();
    EXPECT_EQ(doc->GetDataDocument()->FindGraphRoot(), nullptr);
    EXPECT_EQ(ChildTitles().size(), 2u);
}

// The update handler's answer for one command in the frame's current state.
struct ProbeUI : CCmdUI {
    // Both overrides only store the value and never reach a menu or toolbar item, so a handler can
    // be called directly with no menu on screen.
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    // Starts at -1, as checked does, so that an untouched field differs from 0. The tests for
    // "disabled" and "unchecked" therefore pass only if the handler really answered.
    BOOL enabled = -1;
    int checked = -1;
};

TEST_F(OpenFileTest, DocumentCommands) {
    CKQVWDoc* doc = Open(Make("data.kqd", DataFile(1, 6)));
    ASSERT_NE(doc, nullptr);
    CGKQDocument* data = doc->GetDataDocument();

    // The time toggle is off in the list window.
    ProbeUI probe;
    doc->OnUpdateTimeToggle(&probe);
    EXPECT_TRUE(probe.enabled);
    // Opening the list changes which window is current, and the same handler on the same document
    // must then answer differently.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_ALARM_MARK);
    Pump();
    ProbeUI inList;
    doc->OnUpdateTimeToggle(&inList);
    EXPECT_FALSE(inList.enabled);
    EXPECT_EQ(inList.checked, 0);

    // Data No. twice gives the word back.
    const DWORD word = data->m_displayFormat;
    EXPECT_EQ(ApplySheetFormatCommand(ApplySheetFormatCommand(word, ID_FORMAT_DATA_NO),
                                      ID_FORMAT_DATA_NO),
              word);
    // From an empty word the command sets 0x30. The next check goes the other way: 0x7F loses its
    // two lowest bits and becomes 0x7C, with the higher bits untouched.
    EXPECT_EQ(ApplySheetFormatCommand(0x00, ID_FORMAT_MMDD), 0x30u);
    EXPECT_EQ(ApplySheetFormatCommand(0x7F, ID_FORMAT_HHMM), 0x7Cu);

    // Relative time turns a calendar date into days, and back.
    data->m_displayFormat = 0x10070;
    doc->OnTimeToggle();
    // 0x10000 gives way to 0x20000, and 0x70 shrinks to 0x10 as the 0x60 part drops out. The
    // second toggle must bring that part back, so it cannot simply be lost.
    EXPECT_EQ(data->m_displayFormat, 0x20010u);
    doc->OnTimeToggle();
    EXPECT_EQ(data->m_displayFormat, 0x10070u);
    // The word is back at its starting value, yet the document still counts as changed.
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(OpenFileTest, ConversionKindsFromBothMenus) {
    // Notes the kind instead of converting. Two separate lists show that the list window's
    // commands reach ExportList while the others reach RequestConversion.
    struct KindDoc : CKQVWDoc {
        void RequestConversion(int kind) override { conversions.push_back(kind); }
        void ExportList(int kind) override { exports.push_back(kind); }
        std::vector<int> conversions, exports;
    } doc;
    for (UINT id : {ID_CONVERT_ASCII, ID_CONVERT_LOTUS, ID_CONVERT_EXCEL, ID_LIST_CONVERT_ASCII,
                    ID_LIST_CONVERT_LOTUS, ID_LIST_CONVERT_EXCEL})
        doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    // In both menus the order text, Lotus, Excel has to map to 0, 1, 2. Commands are handed
    // straight to OnCmdMsg, so no frame or active window is involved.
    EXPECT_EQ(doc.conversions, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(doc.exports, (std::vector<int>{0, 1, 2}));
}

TEST_F(OpenFileTest, PreviewMinimisesTheGraphFrameUntilItCloses) {
    CKQVWDoc* doc = Open(Make("data.kqd", DataFile(1, 6)));
    ASSERT_NE(doc, nullptr);
    const std::string pdf = m_dir + "/preview.pdf";
    // A setting outside the application object, so it would outlast this test; the last line sets
    // it back.
    kq::SetPrintToFile(pdf);
    // A newly opened file has a single child window, the graph, so the front one is the frame to
    // preview.
    CMDIChildWnd* child = frame->GetChildFrames().front();
    auto* view = dynamic_cast<CKQVWGraphView*>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    WINDOWPLACEMENT before{};
    // GetWindowPlacement requires the structure's length to be filled in before the call.
    before.length = sizeof before;
    child->GetWindowPlacement(&before);

    child->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    Pump();
    EXPECT_TRUE(CKQVWRootView::IsPreviewShowing());
    EXPECT_TRUE(kq::IsPrintPreviewShowing());
    EXPECT_TRUE(child->IsIconic());

    // A drop during the preview ends it, keeps the program and opens.
    const std::string dropped = Make("dropped.kqd", DataFile(1, 6));
    HDROP drop = kq::MakeDrop({dropped});
    frame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    Pump();
    EXPECT_FALSE(kq::IsPrintPreviewShowing());
    EXPECT_FALSE(CKQVWRootView::IsPreviewShowing());
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
    EXPECT_FALSE(child->IsIconic());
    WINDOWPLACEMENT after{};
    after.length = sizeof after;
    child->GetWindowPlacement(&after);
    // The normal position is the restored rectangle, whatever the window's present state, so this
    // shows that minimising and restoring did not alter the window's size.
    EXPECT_EQ(after.rcNormalPosition.right, before.rcNormalPosition.right);
    EXPECT_NE(frame->FindOpenDocument(dropped.c_str()), nullptr);
    kq::SetPrintToFile("");
}

TEST_F(OpenFileTest, OpenDialogPreviewsTheSelectedFile) {
    // The expected times are written out in UTC. The C library takes up a changed TZ at tzset, so
    // the two calls belong together, here and at the end.
    setenv("TZ", "UTC", 1);
    tzset();
    kqfixture::File file = DataFile(1, 5);
    file.flags = 2;
    // A number wider than 32 bits: the upper half holds 3 and the lower half 42. The preview must
    // show only the lower half, "File No.=42".
    file.fileNumber = (int64_t{3} << 32) | 42;
    file.startCondition = 0;
    file.endCondition = 8;
    const std::string data = Make("data.kqd", file);
    // An end never written: the last record's time stands for it.
    kqfixture::File open = DataFile(0, 6);
    // Both the counter and the clock time of the end are put before the start, which no finished
    // recording can have.
    open.endPC = open.startPC - 1000;
    open.endTime[0] = open.startTime[0] - 1;
    open.endTime[1] = open.startTime[1];
    const std::string unfinished = Make("open.kqd", open);

    std::vector<std::vector<std::string>> seen;
    std::string nameAfterFolder = "?";
    // The preview's frame lies whole inside the dialog, whose own width was
    // set before the preview joined it.
    bool previewInside = false;
    // Builds the hook that runs later, while the dialog is up. The path is copied into it because
    // it has to last until then; the results are reached by reference, so they must outlive the
    // dialogs.
    auto look = [&](const std::string& select) {
        return [&, select](CFileDialog& d) {
            // Inside the hook this name hides the fixture's main frame.
            CRect frame, dialog;
            d.GetDlgItem(IDC_PREVIEW_GROUP)->GetWindowRect(&frame);
            // The dialog object is itself a child of the visible dialog window, so the outer
            // rectangle is the parent's.
            d.GetParent()->GetWindowRect(&dialog);
            previewInside = dialog.left <= frame.left && frame.right <= dialog.right;
            d.SetCurrentPath(select);
            // Called by hand, since no user is there to change the selection and so trigger the
            // preview.
            d.OnFileNameChange();
            std::vector<std::string> rows;
            CString text;
            d.GetDlgItemText(IDC_PREVIEW_GROUP, text);
            rows.push_back(text.str());
            // Label and value controls are numbered in two parallel runs, so adding the same r to
            // both bases gives the two halves of one row.
            for (int r = 0; r < 10; ++r) {
                d.GetDlgItemText(IDC_PREVIEW_LABEL0 + r, text);
                std::string row = text.str() + "=";
                d.GetDlgItemText(IDC_PREVIEW_VALUE0 + r, text);
                rows.push_back(row + text.str());
            }
            seen.push_back(rows);
            if (select == m_dir) nameAfterFolder = d.GetControlText(edt1).str();
        };
    };
    kq::ScriptedModals script;
    // Each entry serves one dialog, in this order: the hook looks, then the dialog is cancelled.
    // Nothing is opened, so only the preview is exercised.
    script.CancelFile(look(data)).CancelFile(look(unfinished)).CancelFile(look(m_dir));
    for (int i = 0; i < 3; ++i)
        app->OnFileOpen();
    // Fatal, because the checks below index into seen.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(previewInside);
    EXPECT_EQ(seen[0], (std::vector<std::string>{
                           "File Information", "File Recovery=Recovered", "Sync-Process=Done",
                           "Creator=Data Viewer", "File No.=42", "Start Condition=Unknown",
                           "End Condition=Error Occurred", "Start Time=2023/11/14 22:13:20.000",
                           "End Time=2023/11/14 22:13:20.900", "Num. of Ch.=3", "="}));
    // Entry 0 is the group title, so entry 8 is the eighth row, the end time: 0.4 seconds after
    // the start.
    EXPECT_EQ(seen[1][8], "End Time=2023/11/14 22:13:20.400");
    // One title and ten rows. A row with blank label and value reads "=", while the title is
    // stored without that sign and so is wholly empty.
    std::vector<std::string> cleared(11, "=");
    cleared[0] = "";
    EXPECT_EQ(seen[2], cleared);
    EXPECT_EQ(nameAfterFolder, "");
    unsetenv("TZ");
    tzset();
}

TEST_F(OpenFileTest, OpenDialogPreviewsReportAndManualSampleFiles) {
    // Writes the text byte for byte, because these formats are tab-separated text and not the
    // binary layout that Build produces.
    auto write = [&](const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/" + name;
        EXPECT_TRUE(kqfixture::SaveBytes(path, std::vector<uint8_t>(text.begin(), text.end())));
        return path;
    };
    const std::string report = write("daily.rpz", "TOVK\nReport Data\tV01.00\nModel\tKQ-R\n"
                                                  "File Status\tIncomplete\nCh\t1\t2\t3\n"
                                                  "Data Type\tDaily\nStatus\tOK\tOK\tOK\n"
                                                  "Ave\t1\t2\t3\n");
    // The channel count follows the columns after Ch: two here, three in the report above.
    const std::string manual = write("samples.mnz", "TOVK\nManual Sample Data\tV01.00\n"
                                                    "Ch\t1\t2\n1\t2\t3\n");
    // Has the opening line that the good files share but nothing after it, so the failure comes
    // only once reading has begun.
    const std::string broken = write("broken.rpz", "TOVK\n");
    std::vector<std::vector<std::string>> seen;
    auto look = [&](const std::string& select) {
        return [&, select](CFileDialog& d) {
            d.SetCurrentPath(select);
            d.OnFileNameChange();
            std::vector<std::string> rows;
            CString label, value;
            for (int r = 0; r < 6; ++r) {
                d.GetDlgItemText(IDC_PREVIEW_LABEL0 + r, label);
                d.GetDlgItemText(IDC_PREVIEW_VALUE0 + r, value);
                rows.push_back(label.str() + "=" + value.str());
            }
            seen.push_back(rows);
        };
    };
    kq::ScriptedModals script;
    script.CancelFile(look(report)).CancelFile(look(manual)).CancelFile(look(broken));
    for (int i = 0; i < 3; ++i)
        app->OnFileOpen();
    ASSERT_EQ(seen.size(), 3u);
    // The value carries its own leading blank, hence "Channel Num= 3". An unused row holds a
    // single blank as its value, not an empty text.
    EXPECT_EQ(seen[0], (std::vector<std::string>{"Mode=KQ-R", "File Type=Report Data",
                                                 "File Version=V01.00", "Status=Incomplete",
                                                 "Channel Num= 3", "= "}));
    EXPECT_EQ(seen[1][1], "File Type=Manual Sample Data");
    EXPECT_EQ(seen[1][4], "Channel Num= 2");
    // An unreadable file shows blanks, never the facts of the file before.
    for (const std::string& row : seen[2])
        EXPECT_EQ(row.substr(row.find('=')), "= ") << row;
}

TEST_F(OpenFileTest, PathDialogRefusesAnExistingNameWhenAsked) {
    const std::string existing = Make("out.txt", DataFile(1, 6));
    CPathDialog dialog(FALSE);
    dialog.m_refuseExisting = 1;
    EXPECT_FALSE(dialog.AcceptPath(existing));
    // The folder was emptied in SetUp and this name is never written, so it is sure to be free.
    EXPECT_TRUE(dialog.AcceptPath(m_dir + "/free.txt"));
}

TEST_F(OpenFileTest, TheSavedWindowsComeBackAtTheNextOpen) {
    const std::string path = Make("data.kqd", DataFile(1, 6));
    CKQVWDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_SHEET);
    Pump();
    // Saving is what puts the two windows into the file; closing alone would leave nothing for the
    // second open to restore.
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    app->CloseAllDocuments(FALSE);
    Pump();
    // Makes sure the old windows are gone, so the titles checked later can come only from
    // reopening.
    EXPECT_TRUE(ChildTitles().empty());

    doc = Open(path);
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> titles = ChildTitles();
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Graph[data.kqd]", "Sheet[data.kqd]"}));
    EXPECT_EQ(doc->GetDataDocument()->m_windowLayout.count, 2);
    // Nothing moved since: no change to save.
    doc->GetDataDocument()->CheckLayoutChanged();
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(OpenFileTest, FileOpenStartsWhereTheLastOpenWas) {
    const std::string path = Make("data.kqd", DataFile(1, 6));
    const std::string before = app->m_dataFolder;
    kq::ScriptedModals script;
    // The first dialog picks an existing file with an extension the viewer refuses, the second a
    // good one, so a failed open and a successful one can be compared in a single run.
    script.File(Make("notes.txt", DataFile(1, 6))).File(path);
    app->OnFileOpen();
    // Nothing opened: the folder stays.
    EXPECT_EQ(std::string(app->m_dataFolder), before);
    EXPECT_EQ(services->rows, std::vector<int>{kMsgCantReadFile});
    app->OnFileOpen();
    // The folder is kept with its trailing slash: the cut falls one character after the last one.
    EXPECT_EQ(std::string(app->m_dataFolder), path.substr(0, path.rfind('/') + 1));
    ASSERT_EQ(script.Shown().size(), 2u);
    // Masking first means that these bits must be set, while other flags may be present without
    // failing the test.
    EXPECT_EQ(script.Shown()[1].flags & 0x1006, 0x1006u);
    EXPECT_NE(script.Shown()[1].filter.find("*.kqd;*.kqs;*.kqc;*.rpz;*.mnz"), std::string::npos);
    EXPECT_NE(frame->FindOpenDocument(path.c_str()), nullptr);
}

TEST_F(OpenFileTest, TheDataDocumentReadsTheApplicationsProfile) {
    app->WriteProfileString(app->SectionName(" TemplateFile"), "TemplateFileUse", "1");
    EXPECT_EQ(ViewerSettings().GetTemplateFileUse(), "1");
    // The second read must see the new value, so the setting cannot be remembered from the first.
    app->WriteProfileString(app->SectionName(" TemplateFile"), "TemplateFileUse", "");
    EXPECT_EQ(ViewerSettings().GetTemplateFileUse(), "");
    const std::string conv = ViewerSettings().GetConversionFolder();
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // folder begins with the application's own conversion folder.
    EXPECT_EQ(conv.rfind(app->m_convFolder, 0), 0u);
    EXPECT_EQ(conv.back(), '/');
}

} // namespace
