/*
 * Prints small test views through the platform's print code and checks three things: the callbacks
 * the views got, the PDF that came out and what the user was shown. Some tests call the print
 * functions on a bare view; the fixtures instead send print commands to a frame, which routes them
 * to its active view. Results flow back through fields the views fill in while the loop runs.
 * Dialogs are answered by a script set up before the command. The PDFs are then read with the
 * pdfinfo and pdftoppm tools. The print target set by SetPrintToFile outlives a view, so tests
 * that set it reset it at their end.
 */
#include "platform/Document.h"
#include "platform/Loop.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"
#include "platform/Resources.h"
#include "platform/StatusBar.h"
#include "platform/View.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string Home() {
    // HOME must be set, since a std::string cannot be built from a null pointer.
    return std::getenv("HOME");
}

// Reads the page count from pdfinfo's output. A file that is missing or unreadable yields no
// "Pages:" line, so the result stays -1; tests use that to show that nothing was printed.
int PdfPages(const std::string& pdf) {
    std::string cmd = "pdfinfo '" + pdf + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[256];
    int pages = -1;
    // A line that does not start with "Pages:" leaves the variable as it was, so the loop can run
    // over all the output without stopping at the match.
    while (fgets(line, sizeof(line), p))
        std::sscanf(line, "Pages: %d", &pages);
    pclose(p);
    return pages;
}

// Pages draw a black band whose height grows with the page number, so the
// rendered pages show which page each is.
class PagesView : public CView {
public:
    // The upper end of the range that OnPreparePrinting hands to the print code; set it before
    // printing starts.
    UINT pages = 3;
    std::vector<UINT> printed;
    std::vector<UINT> prepared;
    int horzRes = 0, logPixels = 0;
    bool begun = false, ended = false;

    BOOL OnPreparePrinting(CPrintInfo* info) override {
        info->SetMaxPage(pages);
        return kq::DoPreparePrinting(this, info);
    }
    // The device context is at hand only inside the callbacks, so its measures are copied here for
    // the test to compare after the job.
    void OnBeginPrinting(CDC* dc, CPrintInfo*) override {
        begun = true;
        horzRes = dc->GetDeviceCaps(HORZRES);
        logPixels = dc->GetDeviceCaps(LOGPIXELSX);
    }
    void OnPrepareDC(CDC*, CPrintInfo* info) override { prepared.push_back(info->m_nCurPage); }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        printed.push_back(info->m_nCurPage);
        int inch = dc->GetDeviceCaps(LOGPIXELSY);
        // One inch wide and as many inches high as the page number: at 300 dots per inch page 2
        // gets a block of 300 by 600. The text starts two inches in, clear of the columns the
        // tests sample.
        dc->FillSolidRect(0, 0, inch, inch * static_cast<int>(info->m_nCurPage), RGB(0, 0, 0));
        dc->TextOut(inch * 2, inch, "page");
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ended = true; }
    void OnDraw(CDC*) override {}
};

TEST(Printing, ThreePagesToPdf) {
    kq::StartGui();
    std::string pdf = Home() + "/three.pdf";
    kq::SetPrintToFile(pdf);
    PagesView view;
    ASSERT_TRUE(kq::PrintView(&view, TRUE));
    // Reset before the checks, so that a failing ASSERT below cannot leave this file as the target
    // for later tests.
    kq::SetPrintToFile("");
    EXPECT_TRUE(view.begun && view.ended);
    EXPECT_EQ(view.printed, (std::vector<UINT>{1, 2, 3}));
    // OnPrepareDC must have come exactly once for each printed page, with the same page number.
    EXPECT_EQ(view.prepared, view.printed);
    EXPECT_EQ(view.logPixels, 300);
    EXPECT_GT(view.horzRes, 7 * 300); // at least 7 inches of printable width
    ASSERT_EQ(PdfPages(pdf), 3);

    std::string prefix = Home() + "/page";
    // At 20 dots per inch an inch of band is 20 rows. With fewer than ten pages the images are
    // named page-1.png to page-3.png, without leading zeros.
    ASSERT_EQ(std::system(("pdftoppm -r 20 -png '" + pdf + "' '" + prefix + "'").c_str()), 0);
    for (int page = 1; page <= 3; ++page) {
        QImage image(QString::fromStdString(prefix + "-" + std::to_string(page) + ".png"));
        ASSERT_FALSE(image.isNull()) << page;
        // The band is 20 pixels (one inch) high per page number.
        auto dark = [&](int y) { return qGray(image.pixel(10, y)) < 64; };
        // Samples 8 rows to either side of the band's lower edge. For page 2 the edge is at row
        // 40, so row 32 must be dark and row 48 light; page 1 would be light at row 32 and page 3
        // dark at row 48, so swapped pages are noticed.
        EXPECT_TRUE(dark(page * 20 - 8)) << page;
        EXPECT_FALSE(dark(page * 20 + 8)) << page;
    }
}

// A job longer than the page numbers a dialog can hold: the view counts its
// own pages and steers the loop by setting the current page to the minimum
// (go on) or the maximum (stop).
class LongRunView : public PagesView {
public:
    // The view's own page number and the last one to print; the loop knows neither.
    UINT counter = 0, last = 0;
    std::vector<UINT> own;

    // The range given to the loop is only a frame for the steering in OnPrint: the minimum and
    // maximum serve as the go-on and stop marks, while the real pages are 70000 to 70011.
    void OnBeginPrinting(CDC*, CPrintInfo* info) override {
        counter = 70000;
        last = 70011;
        info->SetMinPage(1);
        info->SetMaxPage(65500);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        own.push_back(counter);
        dc->TextOut(100, 100, "page");
        ++counter;
        // Decided after the count has moved on. After page 70000 the counter is 70001 and the
        // minimum is set; after 70011 it is 70012, past the last, so the maximum is set and no
        // further page follows.
        info->m_nCurPage = counter > last ? info->GetMaxPage() : info->GetMinPage();
    }
};

TEST(Printing, ViewSteersTheLoopThroughALongRun) {
    kq::StartGui();
    std::string pdf = Home() + "/long.pdf";
    kq::SetPrintToFile(pdf);
    LongRunView view;
    view.pages = 65500;
    ASSERT_TRUE(kq::PrintView(&view, TRUE));
    kq::SetPrintToFile("");
    std::vector<UINT> expected;
    for (UINT p = 70000; p <= 70011; ++p)
        expected.push_back(p);
    EXPECT_EQ(view.own, expected);
    // 70000 to 70011 inclusive makes 12 pages, so the steering neither dropped the last page nor
    // added one.
    EXPECT_EQ(PdfPages(pdf), 12);
}

TEST(Printing, PreviewRendersThePagesWithoutADialog) {
    kq::StartGui();
    kq::ScriptedModals script; // a dialog would be an unexpected modal
    PagesView view;
    std::vector<QImage> pages = kq::RenderPreviewPages(&view, 10);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(view.printed, (std::vector<UINT>{1, 2, 3}));
    // The preview draws at 96 pixels per inch. Page 3 has a band of 288 rows, so row 278 is dark;
    // page 1 has one of 96 rows, so row 106 is still paper.
    EXPECT_LT(qGray(pages[2].pixel(5, 96 * 3 - 10)), 64);
    EXPECT_GT(qGray(pages[0].pixel(5, 96 + 10)), 192);
}

// A hook written against the common print dialog's ids.
int g_from = 0, g_to = 0;
bool g_initSawFields = false;
// Returning 0 leaves a message to the dialog, non-zero says the hook has dealt with it. The
// numbers used here are the controls the test below fills in as edt1, edt2 and rad3.
UINT_PTR RangeHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        g_initSawFields =
            GetDlgItem(dialog, 1152) && GetDlgItem(dialog, 1153) && GetDlgItem(dialog, 1058);
        return 0;
    }
    // The OK button. The texts are read at this point because the fields hold the user's final
    // input only now.
    if (msg == WM_COMMAND && wParam == 1) {
        char text[16];
        GetDlgItemText(dialog, 1152, text, sizeof(text));
        g_from = std::atoi(text);
        GetDlgItemText(dialog, 1153, text, sizeof(text));
        g_to = std::atoi(text);
        // Refuses OK for a page range that starts below 1. Text that is not a number reads as 0
        // and is refused as well.
        if (IsDlgButtonChecked(dialog, 1058) == BST_CHECKED && g_from <= 0) return 1;
    }
    return 0;
}

TEST(Printing, PrintDialogRunsAHookWrittenForTheCommonIds) {
    kq::StartGui();
    struct Case {
        const char* from;
        const char* to;
        // What the dialog is expected to end with. Both cases press OK; in the second the hook
        // swallows it because the range starts at 0, so the print does not go ahead.
        INT_PTR result;
    } cases[] = {{"70000", "70010", IDOK}, {"0", "5", IDCANCEL}};
    for (const Case& c : cases) {
        // -1 is in neither case, so a value left from the previous round cannot pass for one the
        // hook read in this round.
        g_from = g_to = -1;
        g_initSawFields = false;
        kq::ScriptedModals script;
        script.Dialog(
            "KQ_PRINTDLG",
            [&](CDialog& d) {
                // Clears the group and selects the page range button; without it the hook would
                // not test the first page.
                d.CheckRadioButton(rad1, rad3, rad3);
                d.SetDlgItemText(edt1, c.from);
                d.SetDlgItemText(edt2, c.to);
            },
            IDOK);
        CPrintInfo info;
        // The hook pointer set below counts only with PD_ENABLEPRINTHOOK in the flags.
        info.m_pPD->m_pd.Flags = PD_ENABLEPRINTHOOK | PD_NOSELECTION;
        info.m_pPD->m_pd.lpfnPrintHook = RangeHook;
        EXPECT_EQ(kq::DoPreparePrinting(nullptr, &info), c.result == IDOK) << c.from;
        EXPECT_TRUE(g_initSawFields);
        EXPECT_EQ(g_from, std::atoi(c.from));
        if (c.result == IDOK) {
            EXPECT_EQ(g_to, 70010);
            EXPECT_TRUE(info.m_pPD->m_pd.Flags & PD_PAGENUMS);
            // 70000 does not fit in 16 bits and would come back as 4464 if cut down, so this shows
            // that the range keeps its full width.
            EXPECT_EQ(info.GetFromPage(), 70000u);
            EXPECT_EQ(info.GetToPage(), 70010u);
        }
    }
}

// What a framework-style view saw of the print loop; the view itself goes
// with its frame.
struct PrintRecord {
    std::vector<UINT> printed;
    std::vector<UINT> prepared;
    bool begun = false, ended = false, direct = false, preview = false;
    // A count and not a flag, so that a preview ended twice is noticed.
    int previewsEnded = 0;
};

// A view written the framework way: OnPreparePrinting sets the range and
// calls the member DoPreparePrinting; the print commands come to it from
// the frame through command routing.
class RoutedView : public CView {
public:
    // The record is borrowed and must outlive the view; the fixtures hold it as a member and
    // destroy the frame first.
    explicit RoutedView(PrintRecord* record) : m_record(record) {}

protected:
    BOOL OnPreparePrinting(CPrintInfo* info) override {
        info->SetMaxPage(3);
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC*, CPrintInfo* info) override {
        m_record->begun = true;
        m_record->direct = info->m_bDirect;
        m_record->preview = info->m_bPreview;
    }
    void OnPrepareDC(CDC*, CPrintInfo* info) override {
        // The framework also prepares a context for drawing on the screen, and then passes no
        // print info.
        if (info) m_record->prepared.push_back(info->m_nCurPage);
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        m_record->printed.push_back(info->m_nCurPage);
        dc->TextOut(100, 100, "page");
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { m_record->ended = true; }
    void OnEndPrintPreview(CDC*, CPrintInfo*, POINT, CView*) override { ++m_record->previewsEnded; }
    void OnDraw(CDC*) override {}

private:
    PrintRecord* m_record;
};

class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Print commands"));
        auto* view = new RoutedView(&record);
        ASSERT_TRUE(view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                   CRect(0, 0, 200, 100), frame, AFX_IDW_PANE_FIRST));
        // Commands sent to the frame reach the view only as its active view.
        frame->SetActiveView(view);
        pdf = Home() + "/routed.pdf";
        kq::SetPrintToFile(pdf);
    }
    void TearDown() override {
        kq::SetPrintToFile("");
        // Takes the view along, while the record it writes to is still alive.
        frame->DestroyWindow();
    }

    CFrameWnd* frame = nullptr;
    PrintRecord record;
    std::string pdf;
};

TEST_F(PrintCommands, PrintDirectPrintsEveryPageWithoutADialog) {
    kq::ScriptedModals script; // a dialog would be an unexpected modal
    // SendMessage returns only after the command was handled, so the record and the file can be
    // checked at once.
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_TRUE(record.begun && record.ended && record.direct);
    EXPECT_EQ(record.printed, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(record.prepared, record.printed);
    EXPECT_EQ(PdfPages(pdf), 3);
}

TEST_F(PrintCommands, PrintAsksForTheRangeAndCancelPrintsNothing) {
    {
        // The inner block ends this script before the next one starts, so each counts only its own
        // dialogs.
        kq::ScriptedModals script;
        script.Dialog(
            "KQ_PRINTDLG",
            [](CDialog& d) {
                d.CheckRadioButton(rad1, rad3, rad3);
                d.SetDlgItemText(edt1, "2");
                d.SetDlgItemText(edt2, "3");
            },
            IDOK);
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_FALSE(record.direct);
    EXPECT_EQ(record.printed, (std::vector<UINT>{2, 3}));
    EXPECT_EQ(PdfPages(pdf), 2);

    record = PrintRecord{};
    // With the first job's file gone, a page count of -1 below proves that the cancelled job wrote
    // none.
    std::remove(pdf.c_str());
    kq::ScriptedModals script;
    script.Dialog("KQ_PRINTDLG", {}, IDCANCEL);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_FALSE(record.begun);
    EXPECT_TRUE(record.printed.empty());
    EXPECT_EQ(PdfPages(pdf), -1);
}

TEST_F(PrintCommands, PreviewShowsThePagesInAWindow) {
    kq::ScriptedModals script;
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_TRUE(record.preview);
    EXPECT_EQ(record.printed, (std::vector<UINT>{1, 2, 3}));
    QWidget* preview = nullptr;
    // The preview is a Qt window of its own, not a child of the frame, so it is looked up by its
    // title among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Print Preview") preview = w;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(kq::IsPrintPreviewShowing());
    EXPECT_EQ(record.previewsEnded, 0);
    // Closing the window ends the view's preview, once.
    preview->close();
    QApplication::processEvents();
    EXPECT_FALSE(kq::IsPrintPreviewShowing());
    EXPECT_EQ(record.previewsEnded, 1);
    // With no preview open this reports false and must not end the view's preview again.
    EXPECT_FALSE(kq::ClosePrintPreview());
    EXPECT_EQ(record.previewsEnded, 1);
}

TEST_F(PrintCommands, EscInThePreviewEndsIt) {
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    QWidget* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Print Preview") preview = w;
    ASSERT_NE(preview, nullptr);
    // The key goes where a real one would, to the focused widget, if that lies in the preview;
    // otherwise straight to the preview window.
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == preview
                          ? QApplication::focusWidget()
                          : preview;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
    EXPECT_FALSE(kq::IsPrintPreviewShowing());
    EXPECT_EQ(record.previewsEnded, 1);
}

TEST_F(PrintCommands, PreviewToolBarStepsThroughThePagesAndCloses) {
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    QWidget* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Print Preview") preview = w;
    ASSERT_NE(preview, nullptr);
    // Keyed by the text at this moment. An action that changes its text later is still found under
    // the old one, as "Two Page" is below.
    std::map<QString, QAction*> actions;
    for (QAction* a : preview->findChildren<QAction*>())
        if (!a->text().isEmpty()) actions[a->text()] = a;
    for (const char* name :
         {"Print...", "Next Page", "Prev Page", "Two Page", "Zoom In", "Zoom Out", "Close"})
        ASSERT_TRUE(actions.count(name)) << name;
    EXPECT_FALSE(actions["Prev Page"]->isEnabled());
    // Two steps lead from page 1 to page 3, the last, where only the way back stays enabled.
    actions["Next Page"]->trigger();
    actions["Next Page"]->trigger();
    EXPECT_TRUE(actions["Prev Page"]->isEnabled());
    EXPECT_FALSE(actions["Next Page"]->isEnabled()) << "page 3 of 3";
    actions["Two Page"]->trigger();
    EXPECT_EQ(actions["Two Page"]->text(), "One Page");
    actions["Close"]->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(kq::IsPrintPreviewShowing());
    EXPECT_EQ(record.previewsEnded, 1);
}

TEST_F(PrintCommands, PreviewTitleAndToolBarTakeTheProgramsTexts) {
    static const kq::StringResource strings[] = {
        {AFX_IDS_PREVIEW_TITLE, "印刷プレビュー"}, {AFX_IDS_PREVIEW_PRINT, "印刷..."},
        {AFX_IDS_PREVIEW_NEXT, "次ページ"},       {AFX_IDS_PREVIEW_PREV, "前ページ"},
        {AFX_IDS_ONEPAGE, "1 ページ"},            {AFX_IDS_TWOPAGE, "2 ページ"},
        {AFX_IDS_PREVIEW_ZOOMIN, "拡大"},         {AFX_IDS_PREVIEW_ZOOMOUT, "縮小"},
        {AFX_IDS_PREVIEW_CLOSE, "閉じる"}};
    const kq::ResourceSet set{strings, std::size(strings), nullptr, 0, nullptr, 0, nullptr, 0,
                              nullptr, 0,       nullptr,           0, kq::ResourceFlavour::Any};
    kq::RegisterResources(set);
    // Unregisters on every way out, also when an ASSERT returns early. Otherwise later tests would
    // not find their window under the title "Print Preview".
    struct Unregister {
        const kq::ResourceSet& set;
        ~Unregister() { kq::UnregisterResources(set); }
    } unregister{set};
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    QWidget* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QString::fromUtf8("印刷プレビュー")) preview = w;
    ASSERT_NE(preview, nullptr);
    std::map<QString, QAction*> actions;
    for (QAction* a : preview->findChildren<QAction*>())
        if (!a->text().isEmpty()) actions[a->text()] = a;
    for (const char* name : {"印刷...", "次ページ", "前ページ", "2 ページ", "拡大", "縮小", "閉じる"})
        EXPECT_TRUE(actions.count(QString::fromUtf8(name))) << name;
    // Looking up a missing text in the map yields a null action, which the ASSERT below catches
    // before it is used.
    QAction* pages = actions[QString::fromUtf8("2 ページ")];
    QAction* close = actions[QString::fromUtf8("閉じる")];
    ASSERT_TRUE(pages && close);
    pages->trigger();
    EXPECT_EQ(pages->text(), QString::fromUtf8("1 ページ"));
    close->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(kq::IsPrintPreviewShowing());
}

TEST_F(PrintCommands, ASecondPreviewOrACloseRequestEndsTheFirst) {
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    QApplication::processEvents();
    // Opening the second preview ended the first, so one end is counted while a preview is still
    // showing; the close request then brings the second.
    EXPECT_EQ(record.previewsEnded, 1);
    EXPECT_TRUE(kq::ClosePrintPreview());
    QApplication::processEvents();
    EXPECT_EQ(record.previewsEnded, 2);
    EXPECT_FALSE(kq::IsPrintPreviewShowing());
}

// Printing without a printer: the PDF is named after the document, a taken
// name gets a number, and the user is told where the file went.
class NoPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        kq::StartGui();
        // The skip leaves SetUp and the test body does not run, since a default printer would take
        // the job instead of a PDF.
        if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is set up";
        ::unsetenv("KQ_PRINT_TO_PDF");
        kq::SetPrintToFile("");
        doc.m_bAutoDelete = FALSE; // the test owns it
        doc.SetTitle("Weekly report");
    }
    // A frame (with a status bar or without) holding a view of the document.
    CFrameWnd* MakeFrame(bool statusBar) {
        auto* frame = new CFrameWnd;
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        // The caller must destroy the returned frame before the fixture's members go.
        EXPECT_TRUE(frame->Create(nullptr, "No printer"));
        if (statusBar) {
            static const UINT panes[] = {ID_SEPARATOR};
            EXPECT_TRUE(status.Create(frame) && status.SetIndicators(panes, 1));
        }
        auto* view = new RoutedView(&record);
        EXPECT_TRUE(view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                   CRect(0, 0, 200, 100), frame, AFX_IDW_PANE_FIRST));
        // Links the view to the document, whose title names the PDF.
        doc.AddView(view);
        frame->SetActiveView(view);
        return frame;
    }
    // The names in a folder, sorted (a temporary left behind shows too).
    static std::vector<std::string> Names(const std::string& folder) {
        // A folder that cannot be opened gives an empty list.
        std::vector<std::string> names;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        // readdir promises no order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    CDocument doc;
    CStatusBar status;
    PrintRecord record;
};

TEST_F(NoPrinter, PdfGoesToTheDocumentsFolderNamedAfterTheDocumentAndNeverReplaces) {
    const std::string documents = Home() + "/Documents";
    // Fails if the folder is already there, so the test needs a fresh HOME.
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    CFrameWnd* frame = MakeFrame(true);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_STREQ(status.GetPaneText(0), ("Printed to " + documents + "/Weekly report.pdf").c_str());
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_STREQ(status.GetPaneText(0),
                 ("Printed to " + documents + "/Weekly report (2).pdf").c_str());
    // The numbered name comes first because a space sorts before a dot. The exact list also shows
    // that no other file was left in the folder.
    EXPECT_EQ(Names(documents),
              (std::vector<std::string>{"Weekly report (2).pdf", "Weekly report.pdf"}));
    EXPECT_EQ(PdfPages(documents + "/Weekly report.pdf"), 3);
    EXPECT_EQ(PdfPages(documents + "/Weekly report (2).pdf"), 3);
    frame->DestroyWindow();
}

// Needs a HOME without the Documents folder that the test above creates, and XDG_CACHE_HOME must
// be set.
TEST_F(NoPrinter, WithoutADocumentsFolderThePdfGoesToTheCacheAndAMessageBoxSaysSo) {
    kq::RecordingMessageBoxes boxes;
    doc.SetTitle("Q1/Q2\\report");
    // Without a status bar there is no pane for the notice, so it comes as a message box, which is
    // recorded here instead of shown.
    CFrameWnd* frame = MakeFrame(false);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    frame->DestroyWindow();
    const std::string cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/Print";
    // Separators in the title do not become folders.
    EXPECT_EQ(Names(cache), std::vector<std::string>{"Q1_Q2_report.pdf"});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Printed to " + cache + "/Q1_Q2_report.pdf");
}

} // namespace
