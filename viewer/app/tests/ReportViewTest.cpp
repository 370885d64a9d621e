// The report and manual-sample windows in the viewer, headless: opening
// through the application, the kind pages, the tables and the label
// commands, and printing.
#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "GRMVPages.h"
#include "GRMVRoots.h"
#include "GRMVSheets.h"
#include "KQVWApp.h"
#include "KQVWTSVDoc.h"
#include "KQVWTSVView.h"
#include "MainFrm.h"
#include "ReportFixture.h"
#include "ViewerAppResource.h"
#include "ViewerFrameServices.h"

#include "gadget/GPageController.h"

#include "platform/CmdUI.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// One block of a report: kind, time, status fields, value lines.
struct Block {
    std::string kind;
    std::string time;
    // The lines a block has unless a test replaces them; with the status line they make four rows.
    std::vector<std::string> values{"Ave", "Max", "Min"};
    bool status = true;
};

// A report of `channels` channels; cell texts name the block, the line and
// the channel ("b<block>.<keyword>.<channel>"), so a misplaced value shows.
std::string ReportText(int channels, const std::vector<Block>& blocks,
                       const std::string& tagPrefix = "TAG") {
    std::string text = rptest::ReportHead() +
                       "Model\tKQ400\nSerial No.\tSN0042\nUnit No.\t7\nStart Time\t2026/03/01 "
                       "08:00:00\nCh";
    // Channel numbers start at 1001, so a heading cannot be mistaken for a tag or a column index.
    for (int k = 1; k <= channels; ++k)
        text += "\t" + std::to_string(1000 + k);
    text += "\nTag";
    for (int k = 1; k <= channels; ++k)
        text += "\t" + tagPrefix + std::to_string(k);
    text += "\nUnit";
    for (int k = 1; k <= channels; ++k)
        text += "\tV";
    text += "\n";
    // The block number in the cells is the position in the file, not within its kind, so a value
    // can be traced back after the viewer has sorted blocks onto pages.
    for (size_t b = 0; b < blocks.size(); ++b) {
        text += "Data Type\t" + blocks[b].kind + "\nTime\t" + blocks[b].time + "\n";
        if (blocks[b].status) {
            text += "Status";
            // The status text names only the block and is the same for each channel: the second
            // block gives "OK1" throughout.
            for (int k = 1; k <= channels; ++k)
                text += "\tOK" + std::to_string(b);
            text += "\n";
        }
        for (const std::string& keyword : blocks[b].values) {
            text += keyword;
            for (int k = 1; k <= channels; ++k)
                text += "\tb" + std::to_string(b) + "." + keyword + "." + std::to_string(k);
            text += "\n";
        }
    }
    return text;
}

// Channels start at 2001 and tags at M1, so they differ from those of a report. The data lines go
// in unchanged, which lets a test pass one with too few fields.
std::string ManualText(int channels, const std::vector<std::string>& lines) {
    std::string text = rptest::ManualHead() + "Serial No.\tSN0099\nUnit No.\t3\nCh";
    for (int k = 1; k <= channels; ++k)
        text += "\t" + std::to_string(2000 + k);
    text += "\nTag";
    for (int k = 1; k <= channels; ++k)
        text += "\tM" + std::to_string(k);
    text += "\nUnit";
    for (int k = 1; k <= channels; ++k)
        text += "\tA";
    text += "\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::vector<Block> Blocks(const std::vector<std::string>& kinds) {
    std::vector<Block> blocks;
    for (size_t i = 0; i < kinds.size(); ++i) {
        char time[32];
        // The day is the position plus one, giving each block its own time. Past 31 it is no real
        // date, and from 100 on it has three digits, which still fits the buffer.
        std::snprintf(time, sizeof time, "2026/03/%02d 00:00:00", static_cast<int>(i) + 1);
        blocks.push_back(Block{kinds[i], time});
    }
    return blocks;
}

// The update handler's answer for one command.
struct ProbeUI : CCmdUI {
    // The overrides only note the answer, so an update handler can be asked without a menu or
    // toolbar item.
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
    // -1 means the handler did not answer. Since -1 counts as true, a check that a command is off
    // also fails when Enable was never called.
    BOOL enabled = -1;
    int checked = -1;
};

// Takes the place of the frame services for its lifetime and puts the former ones back in its
// destructor, so it has to go before whatever installed those.
class SilentServices : public CViewerFrameServices {
public:
    SilentServices() { m_previous = SetViewerFrameServices(this); }
    ~SilentServices() override { SetViewerFrameServices(m_previous); }
    // Notes the message row and answers OK at once, so no message box can hold up a test.
    int ShowMessage(int row, const char*) override {
        rows.push_back(row);
        return IDOK;
    }
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}
    std::vector<int> rows;

private:
    CViewerFrameServices* m_previous;
};

std::vector<std::string> Texts(const std::vector<CString>& list) {
    std::vector<std::string> out;
    for (const CString& s : list)
        out.push_back(s.str());
    return out;
}

// Collects a shell command's standard output. An empty string comes back both when the command
// printed nothing and when the pipe could not be opened; the exit status is not reported.
std::string ReadCommand(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // Appends by byte count rather than as a terminated string, so the output is kept exactly,
        // form feeds included.
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class ReportViewTest : public ::testing::Test {
protected:
    // Starts a whole application with its main frame for each test. The GUI, the timer mode and
    // the flavour are set before InitInstance, so that start-up already runs under them.
    void SetUp() override {
        kq::StartGui();
        kq::SetManualTimers(true);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        app = new CKQVWApp;
        // A writable array, because the argument list takes char* and a string literal is
        // constant.
        static char arg0[] = "/opt/kq/bin/VistaroE";
        char* argv[] = {arg0};
        app->SetArguments(1, argv);
        // A failure here ends SetUp with frame still null. The test body is then skipped, but
        // TearDown runs, which is why it checks the frame.
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
        // A fixed size makes the layout independent of the default window size.
        frame->MoveWindow(0, 0, 1000, 700);
        // Installed after InitInstance, so these services replace whatever the application has set
        // up by then.
        services = std::make_unique<SilentServices>();
        Pump();
    }
    // Undoes SetUp in reverse: the former services return while the frame still exists, the
    // documents close before their frame is destroyed, and the application is deleted after the
    // remaining messages are delivered.
    void TearDown() override {
        services.reset();
        if (frame && ::IsWindow(frame->m_hWnd)) {
            app->CloseAllDocuments(TRUE);
            frame->DestroyWindow();
        }
        Pump();
        delete app;
        kq::PumpMessages();
    }
    // Two passes, so that messages posted while handling the first are delivered as well.
    void Pump() {
        kq::PumpMessages();
        kq::PumpMessages();
    }
    // Opens through the application, as a user's file would be, and pumps so that the window is
    // laid out before the test looks at it.
    CDocument* Open(const std::string& path) {
        CDocument* doc = app->OpenDocumentFile(path.c_str());
        Pump();
        return doc;
    }
    // Writes the text to a file, opens it and returns the document's first view. The answer is
    // null if the file did not open as a report, so callers assert on it first.
    CKQVWTSVReportView* OpenReport(const std::string& name, const std::string& text) {
        auto* doc = dynamic_cast<CKQVWTSVReportDoc*>(Open(rptest::WriteFile(name, text)));
        if (!doc) return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        return dynamic_cast<CKQVWTSVReportView*>(doc->GetNextView(pos));
    }
    // The same path for a manual-sample file: another document class or a failed open gives null.
    CKQVWTSVManualView* OpenManual(const std::string& name, const std::string& text) {
        auto* doc = dynamic_cast<CKQVWTSVManualDoc*>(Open(rptest::WriteFile(name, text)));
        if (!doc) return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        return dynamic_cast<CKQVWTSVManualView*>(doc->GetNextView(pos));
    }
    std::vector<std::string> ChildTitles() {
        std::vector<std::string> titles;
        for (CMDIChildWnd* child : frame->GetChildFrames()) {
            CString text;
            child->GetWindowText(text);
            titles.push_back(text.str());
        }
        return titles;
    }
    // Prints the view into a PDF (the print dialog answered by the
    // action) and answers the text of each page.
    std::vector<std::string> PrintPages(CView* view, kq::DialogAction action = {}) {
        const std::string pdf = rptest::MissingPath("print.pdf");
        // A file left by an earlier print would otherwise be read when this one prints nothing,
        // and an empty job would seem to have pages.
        std::remove(pdf.c_str());
        kq::SetPrintToFile(pdf);
        {
            // The script lives only in this block, so its answer covers this one print dialog and
            // does not reach later ones.
            kq::ScriptedModals script;
            script.Dialog("KQ_PRINTDLG", action);
            kq::PrintView(view);
        }
        kq::SetPrintToFile("");
        // The layout option keeps table columns side by side. Error output is dropped, so a
        // missing PDF simply gives empty text.
        std::string text = ReadCommand("pdftotext -layout '" + pdf + "' - 2>/dev/null");
        std::vector<std::string> pages;
        size_t start = 0;
        // The converter ends each page with a form feed, so a page counts only when one follows
        // it. "a\fb\f" gives two pages, and empty text gives none.
        for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
            pages.push_back(text.substr(start, ff - start));
        return pages;
    }

    // Created in SetUp and deleted in TearDown; a plain pointer because the order against the
    // frame's destruction matters.
    CKQVWApp* app = nullptr;
    CMainFrame* frame = nullptr;
    std::unique_ptr<SilentServices> services;
};

std::vector<std::string> TabCaptions(CGPageController* pages) {
    std::vector<std::string> captions;
    for (CGTabPage* page : pages->GetPages())
        captions.push_back(page->m_caption.str());
    return captions;
}

// Null if the page has no sheet. The casts are unchecked, so the page has to be a report tab. The
// All page's header comes back through the same type and is cast on to its three-line class by the
// caller.
CGRMVSTwoLine* RowHeaderOf(CGTabPage* page) {
    CGKQSheet* sheet = static_cast<CGReportTabDataArea*>(page)->GetSheet();
    return sheet ? static_cast<CGRMVSTwoLine*>(sheet->m_rowHeader) : nullptr;
}

// A column past the last gives an empty string, which differs from the single blank that stands
// for a missing value. Both indexes count from 0.
std::string Cell(CGSheet* sheet, int column, int row) {
    std::vector<CGRMVSLabels*> columns = ReportColumnsOf(sheet);
    CString text;
    if (column < static_cast<int>(columns.size())) columns[column]->GetRowText(row, text);
    return text.str();
}

// ---- Opening ----------------------------------------------------------------------------

TEST_F(ReportViewTest, FilesOpenInTitledWindowsOnceEach) {
    const std::string report =
        rptest::WriteFile("open/daily.rpz", ReportText(2, Blocks({"Daily"})));
    const std::string manual =
        rptest::WriteFile("open/sample.mnz", ManualText(2, {"2026/03/01 10:00:00\t1\t2"}));
    CDocument* r = Open(report);
    CDocument* m = Open(manual);
    ASSERT_NE(dynamic_cast<CKQVWTSVReportDoc*>(r), nullptr);
    ASSERT_NE(dynamic_cast<CKQVWTSVManualDoc*>(m), nullptr);
    std::vector<std::string> titles = ChildTitles();
    // The titles carry the kind of file and the bare name, without the folder.
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Report File[daily.rpz]"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Manual Sample File[sample.mnz]"),
              titles.end());

    // The same file again comes to the front instead of opening twice.
    EXPECT_EQ(Open(report), r);
    EXPECT_EQ(Open(manual), m);
    EXPECT_EQ(frame->GetChildFrames().size(), 2u);

    POSITION pos = r->GetFirstViewPosition();
    auto* view = dynamic_cast<CKQVWTSVView*>(r->GetNextView(pos));
    ASSERT_NE(view, nullptr);
    // The title for printed pages is formed separately from the window title and has blanks inside
    // the brackets.
    EXPECT_EQ(view->GetReportRoot()->GetPrintTitle().str(), "Report [ daily.rpz ]");
}

TEST_F(ReportViewTest, DataFileAndWindowCommandsAreOffInReportWindows) {
    auto* view = OpenReport("cmds/r.rpz", ReportText(2, Blocks({"Daily"})));
    ASSERT_NE(view, nullptr);
    CDocument* doc = view->GetDocument();
    // Two things are required: the document takes the update request itself, and its answer is
    // "off".
    for (UINT id : {ID_VIEW_DISPLAY_SETTINGS, ID_EDIT_APPEND_MARK, ID_MARK_RIGHT_CURSOR_A,
                    ID_MARK_LEFT_CURSOR_A, ID_MARK_RIGHT_CURSOR_B, ID_MARK_LEFT_CURSOR_B,
                    ID_VIEW_TIME_TOGGLE, ID_FILE_SAVE}) {
        ProbeUI probe;
        EXPECT_TRUE(doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr)) << id;
        EXPECT_FALSE(probe.enabled) << id;
    }
    // The window commands are asked through the frame, so it is the answer for the active report
    // window that counts.
    for (UINT id : {ID_WINDOW_GRAPH, ID_WINDOW_SHEET, ID_WINDOW_ALARM_MARK}) {
        ProbeUI probe;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        EXPECT_FALSE(probe.enabled) << id;
    }
    // Print Settings is there but does nothing.
    ProbeUI settings;
    EXPECT_TRUE(doc->OnCmdMsg(ID_FILE_PRINT_SETTINGS, CN_UPDATE_COMMAND_UI, &settings, nullptr));
    EXPECT_TRUE(settings.enabled);
    // The command is accepted, no dialog is scripted for it, and the document stays unmodified.
    EXPECT_TRUE(doc->OnCmdMsg(ID_FILE_PRINT_SETTINGS, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(doc->IsModified());
}

// ---- Pages ------------------------------------------------------------------------------

TEST_F(ReportViewTest, KindPagesInFixedOrderThenAll) {
    // Repeated kinds share one tab, and the order in the file does not matter. A kind the viewer
    // does not know, such as "Odd", gets no tab of its own and is left to All.
    struct Case {
        std::vector<std::string> kinds;
        std::vector<std::string> tabs;
    } cases[] = {
        {{"Free", "Daily", "Free", "Daily"}, {"Daily", "Free", "All"}},
        {{"Monthly", "Hourly", "Weekly"}, {"Hourly", "Weekly", "Monthly", "All"}},
        {{"Odd"}, {"All"}},
    };
    // Numbers the files, because opening the same path again would bring back the earlier window
    // instead of a new one.
    int n = 0;
    for (const Case& c : cases) {
        auto* view =
            OpenReport("pages/k" + std::to_string(n++) + ".rpz", ReportText(3, Blocks(c.kinds)));
        ASSERT_NE(view, nullptr);
        CGPageController* pages = view->GetRoot()->GetPages();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(TabCaptions(pages), c.tabs);
        // Starts at -1, so the 0 has to come from the controller: the first tab is the one
        // selected after opening.
        int selected = -1;
        pages->GetIntValue(selected);
        EXPECT_EQ(selected, 0);
    }
}

TEST_F(ReportViewTest, AKindPageListsItsBlocksAndAllListsEveryBlockWithItsKind) {
    auto* view = OpenReport("pages/mix.rpz", ReportText(2, Blocks({"Free", "Daily", "Free"})));
    ASSERT_NE(view, nullptr);
    std::vector<CGTabPage*> pages = view->GetRoot()->GetPages()->GetPages();
    ASSERT_EQ(pages.size(), 3u);
    // The tabs are Daily, Free and All, so index 1 is Free. Its blocks are the first and third of
    // the file, with days 01 and 03.
    CGRMVSTwoLine* free = RowHeaderOf(pages[1]);
    EXPECT_EQ(Texts(free->GetTimes()),
              (std::vector<std::string>{"2026/03/01 00:00:00", "2026/03/03 00:00:00"}));
    CGKQSheet* freeSheet = static_cast<CGReportTabDataArea*>(pages[1])->GetSheet();
    // Two blocks of four rows each: Status, Ave, Max and Min.
    EXPECT_EQ(freeSheet->m_rowCount, 8);
    EXPECT_EQ(Cell(freeSheet, 1, 0), "OK0");
    // Row 5 is the second row of the second group, so it is the Ave line of the file's block 2,
    // and column 1 is channel 2.
    EXPECT_EQ(Cell(freeSheet, 1, 5), "b2.Ave.2");

    // The All page adds the kind of report to the row header, which needs the three-line class. It
    // lists three blocks in file order but the data kinds only once, as they repeat with each
    // group of four.
    auto* all = static_cast<CGRMVSThreeLine*>(RowHeaderOf(pages[2]));
    EXPECT_EQ(Texts(all->GetReportKinds()), (std::vector<std::string>{"Free", "Daily", "Free"}));
    EXPECT_EQ(Texts(all->GetDataKinds()),
              (std::vector<std::string>{"Status", "Ave", "Max", "Min"}));
    EXPECT_EQ(all->GetGroupSize(), 4);
}

TEST_F(ReportViewTest, HeaderAreaOnlyWithoutChannelsOrBlocks) {
    // Either lack is enough: a block without channels, or channels without a block. In both cases
    // the window opens with its header area but no page controller.
    struct Case {
        std::string name;
        std::string text;
    } cases[] = {
        {"none/nochannels.rpz", ReportText(0, Blocks({"Daily"}))},
        {"none/noblocks.rpz", ReportText(3, {})},
    };
    for (const Case& c : cases) {
        auto* view = OpenReport(c.name, c.text);
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->GetRoot()->GetPages(), nullptr) << c.name;
        ASSERT_NE(view->GetRoot()->GetHeaderArea(), nullptr) << c.name;
    }
}

TEST_F(ReportViewTest, OnlyTheReportHeaderShowsTheStartTime) {
    auto* report = OpenReport("hdr/r.rpz", ReportText(1, Blocks({"Daily"})));
    auto* manual = OpenManual("hdr/m.mnz", ManualText(1, {"2026/03/01 10:00:00\t1"}));
    ASSERT_NE(report, nullptr);
    ASSERT_NE(manual, nullptr);
    // Joins caption and value so that one comparison covers the wording, the values and the order.
    // The leading blank is part of each caption.
    auto values = [](CGRMVRoot* root) {
        std::vector<std::string> out;
        for (CGRMVLineLabel* line : root->GetHeaderArea()->GetLabels()->GetLines())
            out.push_back(line->m_caption.str() + "=" + line->m_value.str());
        return out;
    };
    EXPECT_EQ(values(report->GetRoot()),
              (std::vector<std::string>{" Serial No.=SN0042", " Unit No.=7",
                                        " Start Time=2026/03/01 08:00:00"}));
    EXPECT_EQ(values(manual->GetRoot()),
              (std::vector<std::string>{" Serial No.=SN0099", " Unit No.=3"}));
}

// The tab strip as drawn on screen: the selected tab in the page's face,
// the other tabs in their own face and the strip beside them in the tab
// background, whichever tab is selected.
TEST_F(ReportViewTest, TabStripShowsTheTabBackgroundBesideTheTabs) {
    auto* view = OpenReport("pages/strip.rpz", ReportText(2, Blocks({"Daily", "Free"})));
    ASSERT_NE(view, nullptr);
    // Maximised so that the three tabs leave free strip to their right, where the first probes are
    // taken.
    view->GetParentFrame()->ShowWindow(SW_MAXIMIZE);
    Pump();
    CGRKQReportRoot* root = view->GetRoot();
    CGPageController* controller = root->GetPages();
    ASSERT_NE(controller, nullptr);
    const std::vector<CGTabPage*> tabs = controller->GetPages();
    ASSERT_EQ(tabs.size(), 3u);
    CRect area;
    // Taken in root coordinates, because the whole tree is drawn from the root's corner into the
    // image.
    controller->GetRectInRoot(area);

    constexpr COLORREF kStripColour = 0x39C6FF; // RGB(255, 198, 57)
    // A COLORREF holds blue, green and red from the high byte down, so this is RGB(252, 250, 244),
    // and the next is RGB(232, 230, 225).
    constexpr COLORREF kSelectedFace = 0xF4FAFC;
    constexpr COLORREF kOtherFace = 0xE1E6E8;
    // The first and the last tab are tried, since the last one borders on the strip that is
    // probed.
    for (int selected : {0, 2}) {
        SCOPED_TRACE(selected);
        controller->SetIntValue(selected);
        QImage image(root->GetWidth(), root->GetHeight(), QImage::Format_RGB32);
        // Black is none of the expected colours, so a spot that was not painted fails its check.
        image.fill(Qt::black);
        CDC canvas;
        ASSERT_TRUE(canvas.AttachImage(&image));
        // Opens the clip to the whole image before drawing.
        ClipDCToRect(&canvas, CRect(0, 0, image.width(), image.height()));
        root->DrawTree(&canvas);
        // Drawing leaves the last gadget's clip; the probes read the whole image.
        ClipDCToRect(&canvas, CRect(0, 0, image.width(), image.height()));
        // Masks the top byte, leaving the three colour parts to compare.
        auto at = [&](int x, int y) { return canvas.GetPixel(x, y) & 0xFFFFFF; };

        CRect last;
        tabs.back()->GetTabRect(last);
        // A line just under the top edge of the last tab, where its right neighbour is bare strip.
        const int y = last.top + 2;
        // Beside the last tab, up to the strip's end.
        EXPECT_EQ(at(last.right + 2, y), kStripColour);
        EXPECT_EQ(at((last.right + area.right) / 2, y), kStripColour);
        EXPECT_EQ(at(area.right - 3, last.bottom - 3), kStripColour);
        // Each tab's own face, just inside its outline.
        for (int t = 0; t < 3; ++t) {
            CRect tab;
            tabs[t]->GetTabRect(tab);
            EXPECT_EQ(at(tab.left + 1, tab.bottom - 3), t == selected ? kSelectedFace : kOtherFace)
                << t;
        }
        // The body below the strip keeps the page's face.
        EXPECT_EQ(at(area.left + 3, last.bottom + 3), kSelectedFace);
    }
}

// ---- Tables -----------------------------------------------------------------------------

TEST_F(ReportViewTest, TagCommandRelabelsEveryColumnOfEveryPage) {
    auto* view = OpenReport("tables/twelve.rpz", ReportText(12, Blocks({"Daily", "Hourly"})));
    ASSERT_NE(view, nullptr);
    CGRKQReportRoot* root = view->GetRoot();
    // Gives "label/width" for each column of a page, so a relabelling that also changed the column
    // width would show.
    auto headers = [&](int page) {
        std::vector<std::string> out;
        CGTabPage* p = root->GetPages()->GetPages()[page];
        for (CGRMVSLabels* c : ReportColumnsOf(static_cast<CGReportTabDataArea*>(p)->GetSheet()))
            out.push_back(c->GetHeaderLabel().str() + "/" + std::to_string(c->GetWidth()));
        return out;
    };
    // Asks both label commands for their check marks; as a pair they show that exactly one is
    // marked.
    auto checks = [&] {
        ProbeUI channel, tag;
        view->OnCmdMsg(ID_VIEW_CHANNEL_NO, CN_UPDATE_COMMAND_UI, &channel, nullptr);
        view->OnCmdMsg(ID_VIEW_TAG_NO, CN_UPDATE_COMMAND_UI, &tag, nullptr);
        return std::make_pair(channel.checked, tag.checked);
    };
    ASSERT_EQ(headers(2).size(), 12u);
    // Page 2 is All, after Hourly and Daily. The twelfth column starts with its channel number,
    // 1000 + 12.
    EXPECT_EQ(headers(2)[11], "1012/100");
    EXPECT_EQ(checks(), std::make_pair(1, 0));

    // Sent to the child frame like a menu choice, so the routing from frame to view is tested too.
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_VIEW_TAG_NO);
    // Covers the pages that are not on screen as well; they have to be relabelled at once, not
    // when they are next selected.
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(headers(page).front(), "TAG1/100") << page;
        EXPECT_EQ(headers(page).back(), "TAG12/100") << page;
    }
    EXPECT_EQ(checks(), std::make_pair(0, 1));

    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_VIEW_CHANNEL_NO);
    EXPECT_EQ(headers(1).front(), "1001/100");
    EXPECT_EQ(checks(), std::make_pair(1, 0));
}

TEST_F(ReportViewTest, ManualTableFieldsAndShortLines) {
    // The second line has a time and one field where three channels are expected.
    auto* view =
        OpenManual("tables/m.mnz", ManualText(3, {"10:00:00\t1.5\t2.5\t3.5", "10:00:01\tshort"}));
    ASSERT_NE(view, nullptr);
    CGSheet* table = view->GetRoot()->GetTableSheet();
    ASSERT_NE(table, nullptr);
    auto* times = static_cast<CGRMVSOneLine*>(table->m_rowHeader);
    // The first field of a line becomes its row label, so cell column 0 is the second field.
    EXPECT_EQ(Texts(times->GetLabels()), (std::vector<std::string>{"10:00:00", "10:00:01"}));
    EXPECT_EQ(Cell(table, 2, 0), "3.5");
    EXPECT_EQ(Cell(table, 0, 1), "short");
    // A line with fewer fields than channels shows itself whole there.
    EXPECT_EQ(Cell(table, 2, 1), "10:00:01\tshort");

    // The same label command works on the manual table, where the second column's tag is M2.
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_VIEW_TAG_NO);
    EXPECT_EQ(ReportColumnsOf(table)[1]->GetHeaderLabel().str(), "M2");
}

TEST_F(ReportViewTest, MixedBlockSizesKeepEachBlocksValuesUnderItsOwnTime) {
    std::vector<Block> blocks = Blocks({"Daily", "Daily", "Daily"});
    // Blocks of one, three and two value lines, each with a status line in front.
    blocks[0].values = {"Ave"};
    blocks[1].values = {"Ave", "Max", "Min"};
    blocks[2].values = {"Ave", "Max"};
    auto* view = OpenReport("tables/mixed.rpz", ReportText(2, blocks));
    ASSERT_NE(view, nullptr);
    CGTabPage* daily = view->GetRoot()->GetPages()->GetPages()[0];
    CGKQSheet* sheet = static_cast<CGReportTabDataArea*>(daily)->GetSheet();
    CGRMVSTwoLine* header = RowHeaderOf(daily);
    // The group takes the size of the largest block, the status row and three values, and the
    // smaller blocks are filled up to it.
    EXPECT_EQ(header->GetGroupSize(), 4);
    EXPECT_EQ(Texts(header->GetDataKinds()),
              (std::vector<std::string>{"Status", "Ave", "Max", "Min"}));
    // Four cells to a line, one line per block. Without the blanks the second block's status would
    // move up into the first block's group.
    const std::vector<std::string> expected = {"OK0", "b0.Ave.1", " ",        " ",
                                               "OK1", "b1.Ave.1", "b1.Max.1", "b1.Min.1",
                                               "OK2", "b2.Ave.1", "b2.Max.1", " "};
    // Has to hold before the loop, which reads the expected list by row number.
    ASSERT_EQ(sheet->m_rowCount, 12);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(Cell(sheet, 0, row), expected[row]) << row;
}

TEST_F(ReportViewTest, ABlockWithoutStatusGivesABlankLabel) {
    std::vector<Block> blocks = Blocks({"Free"});
    blocks[0].status = false;
    auto* view = OpenReport("tables/nostatus.rpz", ReportText(1, blocks));
    ASSERT_NE(view, nullptr);
    // The status row keeps its place at the head of the group even though the file has no such
    // line.
    EXPECT_EQ(RowHeaderOf(view->GetRoot()->GetPages()->GetPages()[0])->GetDataKinds().front().str(),
              " ");
}

TEST_F(ReportViewTest, LongTagShrinksAndSelectedRowsAreGrey) {
    // With its channel number added, the tag is far wider than the 100 units of the column.
    auto* view = OpenReport("tables/long.rpz",
                            ReportText(1, Blocks({"Daily"}), "AVERYLONGTAGNAMETHATDOESNOTFIT"));
    ASSERT_NE(view, nullptr);
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_VIEW_TAG_NO);
    CGRKQReportRoot* root = view->GetRoot();
    // Maximised before the image is made, as the image takes its size from the root.
    view->GetParentFrame()->ShowWindow(SW_MAXIMIZE);
    Pump();
    CGKQSheet* sheet =
        static_cast<CGReportTabDataArea*>(root->GetPages()->GetPages()[0])->GetSheet();
    CGRMVSLabels* column = ReportColumnsOf(sheet).front();
    QImage image(root->GetWidth(), root->GetHeight(), QImage::Format_RGB32);
    CDC canvas;
    ASSERT_TRUE(canvas.AttachImage(&image));
    CDC* dc = &canvas;
    // The heading is fitted by shrinking its font, here to below 10 from the usual 14.
    EXPECT_LT(column->FitHeaderLabelHeight(dc), 10);
    // A label that fits keeps the column's font, the unit line's.
    column->SetHeaderTexts("1", "V");
    EXPECT_EQ(column->FitHeaderLabelHeight(dc), 14);

    // The second row selected: its cell is filled in the selection grey.
    sheet->SetSelection(1, 1);
    ClipDCToRect(dc, CRect(0, 0, image.width(), image.height()));
    column->Draw(dc);
    CRect cell;
    // Measured after drawing and probed three units inside the corner, clear of the cell border.
    // The next row, not selected, has to stay white.
    column->GetRowRect(1, cell);
    EXPECT_EQ(dc->GetPixel(cell.left + 3, cell.top + 3) & 0xFFFFFF, 0xCACACAu);
    column->GetRowRect(2, cell);
    EXPECT_EQ(dc->GetPixel(cell.left + 3, cell.top + 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ReportViewTest, JapaneseBuildDrawsSmallerRowsAndFonts) {
    struct Case {
        kq::BuildFlavour flavour;
        int rowHeight, fontHeight, stripWidth;
        std::string tab;
    } cases[] = {
        // Strip: time (24 characters) and "Status" (6), 15 units of edge
        // each, at least its 237.
        {kq::BuildFlavour::English, 18, 14, (24 * 7 + 15) + (6 * 7 + 15), "Daily"},
        {kq::BuildFlavour::Japanese, 16, 12, 237, "\x93\xFA\x95\xF1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Set before the file is opened, since the sizes and captions are checked on a window
        // created under that flavour.
        kq::SetBuildFlavour(c.flavour);
        auto* view = OpenReport("flavour/f" + std::to_string(n++) + ".rpz",
                                ReportText(2, Blocks({"Daily"})));
        ASSERT_NE(view, nullptr);
        CGTabPage* page = view->GetRoot()->GetPages()->GetPages()[0];
        CGKQSheet* sheet = static_cast<CGReportTabDataArea*>(page)->GetSheet();
        EXPECT_EQ(sheet->m_rowHeight, c.rowHeight);
        EXPECT_EQ(ReportColumnsOf(sheet).front()->m_fontHeight, c.fontHeight);
        EXPECT_EQ(RowHeaderOf(page)->m_fontHeight, c.fontHeight);
        EXPECT_EQ(page->m_fontHeight, c.fontHeight);
        // The strip is the row header, whose width follows from the longest time and data kind and
        // the font of the flavour.
        EXPECT_EQ(RowHeaderOf(page)->GetWidth(), c.stripWidth);
        EXPECT_EQ(page->m_caption.str(), c.tab);
    }
    // Puts English back for tests of other fixtures in the same run; this fixture sets it again in
    // SetUp anyway.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

// Every cell of a sheet, column by column.
std::vector<std::string> AllCells(CGSheet* sheet) {
    // A flat list is enough for comparing two sheets of equal shape: the entry for column c and
    // row r lies at c * rows + r.
    std::vector<std::string> cells;
    const int columns = static_cast<int>(ReportColumnsOf(sheet).size());
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < sheet->m_rowCount; ++r)
            cells.push_back(Cell(sheet, c, r));
    return cells;
}

// The Japanese build shows the same files with its own captions: the tabs
// change, the values in the cells do not.
TEST_F(ReportViewTest, JapaneseBuildShowsTheSameValuesUnderItsOwnCaptions) {
    const std::string report = ReportText(3, Blocks({"Hourly", "Daily", "Free", "Daily"}));
    // A sign, an overflow word and plain whole numbers, so that a conversion or reformatting of
    // the field texts would be noticed.
    const std::string manual =
        ManualText(3, {"10:00:00\t1.5\t-2.5\t+OVER", "10:00:01\t4\t5\t6"});
    // What one flavour showed, kept as plain text so that the two runs can be compared after the
    // loop.
    struct Shown {
        std::vector<std::string> tabs;
        std::vector<std::vector<std::string>> pages;
        std::vector<std::string> manual;
    } shown[2];
    const kq::BuildFlavour flavours[2] = {kq::BuildFlavour::English, kq::BuildFlavour::Japanese};
    for (int f = 0; f < 2; ++f) {
        kq::SetBuildFlavour(flavours[f]);
        // Separate names for the two flavours; the same path would return the window already open
        // from the English round.
        const std::string suffix = std::to_string(f);
        auto* view = OpenReport("same/r" + suffix + ".rpz", report);
        ASSERT_NE(view, nullptr);
        shown[f].tabs = TabCaptions(view->GetRoot()->GetPages());
        for (CGTabPage* page : view->GetRoot()->GetPages()->GetPages())
            shown[f].pages.push_back(AllCells(static_cast<CGReportTabDataArea*>(page)->GetSheet()));
        auto* manualView = OpenManual("same/m" + suffix + ".mnz", manual);
        ASSERT_NE(manualView, nullptr);
        shown[f].manual = AllCells(manualView->GetRoot()->GetTableSheet());
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_EQ(shown[0].tabs, (std::vector<std::string>{"Hourly", "Daily", "Free", "All"}));
    // The loop below indexes both lists by the same number, so their sizes have to match first.
    ASSERT_EQ(shown[1].tabs.size(), shown[0].tabs.size());
    for (size_t i = 0; i < shown[0].tabs.size(); ++i) {
        EXPECT_NE(shown[1].tabs[i], shown[0].tabs[i]) << i;
        // Japanese captions: 932 lead bytes, not ASCII.
        ASSERT_FALSE(shown[1].tabs[i].empty());
        EXPECT_GE(static_cast<unsigned char>(shown[1].tabs[i][0]), 0x81u) << i;
    }
    EXPECT_EQ(shown[1].pages, shown[0].pages);
    // Two empty results would also be equal, so the comparison above means something only if cells
    // were read at all.
    EXPECT_FALSE(shown[0].pages.back().empty());
    EXPECT_EQ(shown[1].manual, shown[0].manual);
    // Three channels by two lines.
    EXPECT_EQ(shown[0].manual.size(), 6u);
}

// ---- Printing ---------------------------------------------------------------------------

TEST_F(ReportViewTest, PrintedPagesBreakAtWholeGroups) {
    // A sheet built by hand, without a file or window, so the row count and page height can be
    // chosen exactly.
    CGKQSheet sheet(nullptr, 0, GS_ACTIVE, 0, 0, 600, 400, 1, 14, 0, 18);
    new CGSheetScreen(&sheet, 0, GS_ACTIVE);
    auto* header = new CGRKQSThreeLine(&sheet, 0, GS_ACTIVE, 320, 2, 14, "T", "K", "D");
    new CGSColumn(&sheet, 0, GS_ACTIVE, 32);
    // Four data kinds make a group of four rows, the unit that must not be split between pages.
    for (const char* kind : {"Status", "Ave", "Max", "Min"})
        header->AddDataKind(kind);
    new CGRKQSLabels(sheet.GetSheetScreen(), 0, GS_ACTIVE, 100, 1, 14);
    sheet.SetRowCount(40);
    // Room for the 32-unit heading and ten rows of 18 units.
    sheet.SetPrintRect(0, 0, 600, 32 + 10 * 18);
    sheet.ArrangePrintTree(1);
    // Ten rows would fit, but only two whole groups of four do, so a page takes 8 rows. The 40
    // rows then need 40 / 8 = 5 pages, with the screen part 8 * 18 = 144 high.
    EXPECT_EQ(sheet.GetPrintRowsPerPage(), 8);
    EXPECT_EQ(sheet.m_pagesDown, 5);
    EXPECT_EQ(sheet.GetSheetScreen()->GetPrintHeight(), 8 * 18);
}

TEST_F(ReportViewTest, OnlyTheSelectedPagePrintsWithItsPageHeader) {
    // Sixty Daily blocks run over more than one page, and the one Free block gives a second kind
    // that must not be printed with them.
    std::vector<std::string> kinds(60, "Daily");
    kinds.push_back("Free");
    auto* view = OpenReport("print/long.rpz", ReportText(2, Blocks(kinds)));
    ASSERT_NE(view, nullptr);
    std::vector<std::string> pages = PrintPages(view);
    ASSERT_GE(pages.size(), 2u);
    // The page total is taken from the output, so the test does not depend on how many rows a page
    // holds.
    const std::string total = "/" + std::to_string(pages.size());
    const std::string& second = pages[1];
    EXPECT_NE(second.find("Report [ long.rpz ]"), std::string::npos) << second;
    EXPECT_NE(second.find("2" + total), std::string::npos) << second;
    // The title stands before the page number in the extracted text.
    EXPECT_LT(second.find("Report [ long.rpz ]"), second.find("2" + total));
    // The Daily page's caption and table, never the All page's kind column.
    EXPECT_NE(pages[0].find("Daily"), std::string::npos);
    for (const std::string& page : pages)
        EXPECT_EQ(page.find("Report Kind"), std::string::npos);
    // The table starts under the printed caption and ends at the foot of
    // its page, never below it.
    CGTabPage* selected = view->GetRoot()->GetPages()->GetPage(-1);
    const CRect& table = static_cast<CGReportTabDataArea*>(selected)->GetSheet()->GetPrintRect();
    EXPECT_GT(table.top, 25);
    EXPECT_EQ(table.bottom, selected->GetPrintHeight());
}

// Every printed page of a report or a manual-sample file carries the header
// area's fields above its table; a report without blocks or channels prints
// no page at all.
TEST_F(ReportViewTest, PrintedPagesCarryTheHeaderAreaAndEmptyReportsPrintNothing) {
    auto* report = OpenReport("print/hdr.rpz", ReportText(2, Blocks({"Daily", "Daily"})));
    auto* manual = OpenManual("print/hdr.mnz", ManualText(1, {"2026/03/01 10:00:00\t1"}));
    ASSERT_NE(report, nullptr);
    ASSERT_NE(manual, nullptr);
    struct Case {
        CView* view;
        std::vector<std::string> fields;
    };
    // The second file has no start time, so its fields stop at the unit number.
    std::vector<Case> cases = {
        {report, {"Serial No.", "SN0042", "Unit No.", "7", "Start Time", "2026/03/01 08:00:00"}},
        {manual, {"Serial No.", "SN0099", "Unit No.", "3"}},
    };
    // The generator's files: 8 channels, 24 hourly blocks, 100 samples.
    const std::string generated = rptest::MissingPath("print/gen.rpz");
    const std::string generatedManual = rptest::MissingPath("print/gen.mnz");
    // The generator is an external program and has to end with 0, otherwise there is no file to
    // open. The paths are quoted for the shell.
    ASSERT_EQ(std::system((std::string(KQ_RPTGEN) + " report '" + generated + "'").c_str()), 0);
    ASSERT_EQ(std::system((std::string(KQ_RPTGEN) + " manual '" + generatedManual + "'").c_str()),
              0);
    // Gives null when the file does not open or has no view; the loop asserts on that before
    // printing.
    auto viewOf = [&](const std::string& path) {
        CDocument* doc = Open(path);
        POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
        return pos ? doc->GetNextView(pos) : nullptr;
    };
    const std::vector<std::string> generatedFields = {"Serial No.", "12345678", "Unit No.", "1",
                                                      "Start Time", "2026/01/01 00:00:00"};
    cases.push_back({viewOf(generated), generatedFields});
    cases.push_back({viewOf(generatedManual), {"Serial No.", "12345678", "Unit No."}});
    for (const Case& c : cases) {
        ASSERT_NE(c.view, nullptr);
        std::vector<std::string> pages = PrintPages(c.view);
        ASSERT_FALSE(pages.empty());
        // Checked on each page and not just the first, since the header area is expected to
        // repeat.
        for (const std::string& page : pages)
            for (const std::string& field : c.fields)
                EXPECT_NE(page.find(field), std::string::npos) << field << "\n" << page;
    }
    for (const std::string& name : {std::string("print/noblocks.rpz"), std::string("print/nochannels.rpz")}) {
        // The name decides which part is left out: no blocks at all, or a block without channels.
        auto* empty = OpenReport(name, name.find("noblocks") != std::string::npos
                                           ? ReportText(3, {})
                                           : ReportText(0, Blocks({"Daily"})));
        ASSERT_NE(empty, nullptr) << name;
        // Relies on PrintPages removing the old PDF first, as no new one may be written here.
        EXPECT_TRUE(PrintPages(empty).empty()) << name;
    }
}

TEST_F(ReportViewTest, TypedRangesAreClampedToThePages) {
    std::vector<std::string> kinds(160, "Daily");
    auto* view = OpenReport("print/range.rpz", ReportText(1, Blocks(kinds)));
    ASSERT_NE(view, nullptr);
    // A full print comes first, because the number of pages depends on the printer's page size and
    // is needed for the expected lists.
    const int all = static_cast<int>(PrintPages(view).size());
    // With at least six pages, page 3 is neither the first nor the last, and the range from 4 on
    // holds several pages.
    ASSERT_GE(all, 6);
    struct Case {
        const char* from;
        const char* to;
        std::vector<int> printed;
    } cases[] = {
        {"3", "0", {3}},
        {"4", "99", {}},
    };
    // The second list can be filled only now that the page count is known: "99" is expected to
    // come down to the last page. In the first case a "to" below "from" prints the "from" page
    // alone.
    cases[1].printed.clear();
    for (int p = 4; p <= all; ++p)
        cases[1].printed.push_back(p);
    for (const Case& c : cases) {
        std::vector<std::string> pages = PrintPages(view, [&](CDialog& d) {
            // Picks the page range button of the print dialog and then types both ends as a user
            // would.
            d.CheckRadioButton(rad1, rad3, rad3);
            d.SetDlgItemText(edt1, c.from);
            d.SetDlgItemText(edt2, c.to);
        });
        ASSERT_EQ(pages.size(), c.printed.size()) << c.from << "-" << c.to;
        for (size_t i = 0; i < pages.size(); ++i) {
            // A part print keeps the numbering of the whole report, so page 3 still says 3 out of
            // all pages.
            const std::string number = std::to_string(c.printed[i]) + "/" + std::to_string(all);
            EXPECT_NE(pages[i].find(number), std::string::npos) << number;
        }
    }
}

// Records the page numbers of the page headers ("n/m") drawn into it.
class PageNumberDC : public kq::CPageCountingDC {
public:
    using kq::CPageCountingDC::CPageCountingDC;
    BOOL TextOut(int x, int y, LPCSTR text, int count) override {
        // A negative count means the text is terminated; otherwise it may go on past count, so
        // only that many characters are taken.
        std::string s = count < 0 ? std::string(text) : std::string(text, count);
        // The used length rejects texts that merely begin like a page number: "2026/03/01" reads
        // as 2026 and 3 but stops after 7 of 10 characters.
        int page = 0, total = 0, used = 0;
        // Only the page header's "n/m" counts.
        if (std::sscanf(s.c_str(), "%d/%d%n", &page, &total, &used) == 2 &&
            used == static_cast<int>(s.size()) && total == pages)
            numbers.push_back(page);
        // Passes the text on, so the base class sees the same drawing calls as it would without
        // the recorder.
        return kq::CPageCountingDC::TextOut(x, y, text, count);
    }
    std::vector<int> numbers;
    // The total a header has to show to be counted. It must be set before printing, as TextOut
    // compares against it.
    int pages = 0;
};

TEST_F(ReportViewTest, AJobBeyondTheDialogsPageLimitPrintsEveryPageInOrder) {
    // One block a page on a short landscape page: 70,000 blocks, 70,000 pages.
    const int blocks = 70000;
    // Only the head comes from ReportText. The blocks are added by hand with a status and one
    // value line, which keeps the text short and each group at two rows.
    std::string text = ReportText(1, {});
    for (int b = 0; b < blocks; ++b)
        text += "Data Type\tDaily\nTime\tt" + std::to_string(b) + "\nStatus\tOK\nAve\t1\n";
    auto* view = OpenReport("print/huge.rpz", text);
    ASSERT_NE(view, nullptr);
    PageNumberDC dc(2000, 271, 120);
    dc.pages = blocks;
    // Hands over the address of a local object, so it is taken back right after the print and
    // before the checks that could end the test.
    kq::SetPrintIntoCountingDC(&dc);
    EXPECT_TRUE(kq::PrintView(view, TRUE));
    kq::SetPrintIntoCountingDC(nullptr);
    EXPECT_TRUE(view->GetRoot()->IsLargeJob());
    // The count of pages started and the numbers in their headers are checked apart, since a page
    // could be printed with a missing or repeated number.
    EXPECT_EQ(dc.PagesStarted(), blocks);
    ASSERT_EQ(dc.numbers.size(), static_cast<size_t>(blocks));
    // Folded into one result, so a shifted order gives one failure instead of up to 70,000.
    bool inOrder = true;
    for (int i = 0; i < blocks; ++i)
        inOrder = inOrder && dc.numbers[i] == i + 1;
    EXPECT_TRUE(inOrder);
}

TEST_F(ReportViewTest, PreviewMinimisesTheFrameUntilItCloses) {
    auto* view = OpenManual("print/m.mnz", ManualText(2, {"t\t1\t2"}));
    ASSERT_NE(view, nullptr);
    CFrameWnd* child = view->GetParentFrame();
    WINDOWPLACEMENT before{};
    // GetWindowPlacement needs the structure's size filled in before the call.
    before.length = sizeof before;
    child->GetWindowPlacement(&before);
    kq::SetPrintToFile(rptest::MissingPath("preview.pdf"));
    // Sent as a command to the child frame, which then has to minimise itself while the preview is
    // open.
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    Pump();
    EXPECT_TRUE(CKQVWTSVView::IsReportPreviewRunning());
    EXPECT_TRUE(child->IsIconic());
    // The main frame also notes that printing is going on; the value has to return to 0 when the
    // preview closes.
    EXPECT_EQ(frame->m_printing, 1);
    kq::ClosePrintPreview();
    Pump();
    EXPECT_FALSE(CKQVWTSVView::IsReportPreviewRunning());
    EXPECT_FALSE(child->IsIconic());
    EXPECT_EQ(frame->m_printing, 0);
    WINDOWPLACEMENT after{};
    after.length = sizeof after;
    child->GetWindowPlacement(&after);
    // The restored size is compared as well, because leaving the minimised state alone would not
    // show that the frame kept its former place.
    EXPECT_EQ(after.rcNormalPosition.right, before.rcNormalPosition.right);
    kq::SetPrintToFile("");
}

} // namespace
