// The Alarm/Mark List window on an opened file with alarms and marks: the
// tree, sorting by the header buttons, row selection turned into the
// document's cursors, the highlight of a cursor span set elsewhere, the
// drag that scrolls, text fitting and the printed pages.
#include "DocumentWindowFixture.h"

#include "GKQAlarmDataManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQList.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "GKQWindows.h"
#include "ViewerFrameServices.h"

#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"

#include "platform/Flavour.h"
#include "platform/GdiRecording.h"
#include "platform/MessageBox.h"
#include "platform/Print.h"
#include "platform/View.h"

#include <cstdio>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

// A root of another window of the document: notes the codes it gets.
class OtherRoot : public CGRoot {
public:
    explicit OtherRoot(CGCore* document) : CGRoot(document, 0, GS_ACTIVE, nullptr, FALSE) {}
    // The codes are kept in order of arrival, so a test can read the latest with codes.back(),
    // which needs at least one notification to have come.
    void OnNotify(int code, void*) override { codes.push_back(code); }
    std::vector<int> codes;
};

// `statuses.size()` channels in one FIFO at 100 ms, status words scan by
// scan; channel c's alarm levels 1..4 have the types types[c].
kqfixture::File StatusFile(const std::vector<std::vector<uint16_t>>& statuses,
                           const std::vector<std::array<int, 4>>& types) {
    // The first channel sets the scan count. The other channels need at least as many status
    // words, and `types` an entry for each channel, because the loops below index them without a
    // check.
    const int scans = static_cast<int>(statuses[0].size());
    kqfixture::File f = ChannelsFile(static_cast<int>(statuses.size()), scans);
    for (std::size_t c = 0; c < statuses.size(); ++c) {
        for (int a = 0; a < 4; ++a)
            f.channels[c].alarms[a].type = types[c][a];
        for (int s = 0; s < scans; ++s)
            f.units[0].fifos[0].scans[s].samples[c].status = statuses[c][s];
    }
    return f;
}

// The time of a scan, counted from 0 at 100 ms a scan: scan 7 is 700 ms after the start, scan 12
// is 1 s and 200 ms after it.
KQTime At(int scan) {
    return KQTime{kStartSeconds + scan / 10, (scan % 10) * 100};
}

bool Same(const KQTime& a, const KQTime& b) {
    return a.seconds == b.seconds && a.milliseconds == b.milliseconds;
}

// A test first opens a document, adds marks if it wants them, then calls Build, which hands the
// document to the window. The helpers below use `root` and so work only after Build.
class ListWindowTest : public DocumentWindowFixture<CGKQVWListRoot> {
protected:

    // Four alarms: channel 1 level 1 High (scans 1-2), channel 1 level 2
    // Low (2-3), channel 2 level 3 dHigh (3-4), channel 3 level 1 High still
    // on at the end (from scan 5); plus marks of several origins.
    void OpenFixture(int extraScans = 0) {
        // A status word is a bit mask with bit 0 for level 1. In c0 the words 1, 3, 2 put level 1
        // on at scans 1 and 2 and level 2 on at scans 2 and 3, so the two overlap at scan 2. The 4
        // in c1 is level 3 for a single scan.
        std::vector<uint16_t> c0 = {0, 1, 3, 2, 0, 0, 0, 0}, c1 = {0, 0, 0, 4, 0, 0, 0, 0},
                              c2 = {0, 0, 0, 0, 0, 1, 1, 1};
        // Extra scans lengthen the list: the third channel goes 0, 1, 0, 1 and so on, and each
        // separate 1 starts another alarm. 200 extra scans hold 100 of them, while the first two
        // channels stay quiet.
        for (int i = 0; i < extraScans; ++i) {
            c0.push_back(0);
            c1.push_back(0);
            c2.push_back(static_cast<uint16_t>(i % 2));
        }
        const std::string path = Write(
            StatusFile({c0, c1, c2}, {{{1, 2, 0, 0}}, {{0, 0, 3, 0}}, {{1, 0, 0, 0}}}), "list.kqd");
        ASSERT_FALSE(path.empty());
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str()));
        ASSERT_TRUE(document->LoadAlarms(path.c_str()));
        // The count of four holds only for the basic eight scans, as extra scans add alarms of
        // their own.
        if (extraScans == 0) {
            ASSERT_EQ(document->m_alarms->GetChildCount(), 4);
        }
    }
    void AddMarks() {
        CGKQMarkDataManager* marks = document->GetMarkManager();
        using namespace markflags;
        // The marks go in at 0.3, 0.1 and 0.6 s, out of time order on purpose: a list that shows
        // "first" in row 0 must have been sorted and does not merely repeat the order of the
        // calls.
        ASSERT_EQ(marks->AddMark(0, kStartSeconds, 300, "second", 0, 2 << kKindShift), 0);
        ASSERT_EQ(marks->AddMark(-1, kStartSeconds, 100, "first", 0, (3 << kKindShift) | kTrigger),
                  0);
        ASSERT_EQ(marks->AddMark(1, kStartSeconds, 600, "third", 0, 14 << kKindShift), 0);
    }
    void Build(CSize size = CSize(900, 400)) {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "List", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                  size.cx, size.cy, 0, 0));
        root = static_cast<CGKQVWListRoot*>(BuildListWindow(document.get(), 0, 3, &host, 0));
        ASSERT_NE(root, nullptr);
        host.root = root;
        CRect client;
        host.GetClientRect(&client);
        // The root gets the client size, which is smaller than the window size passed in because
        // the frame and caption take their part.
        root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        Paint();
        // Cleared last, so that a test which looks at the flag sees only changes made after the
        // window was built.
        link.modified = FALSE;
    }
    void Paint() {
        host.Invalidate(FALSE);
        host.UpdateWindow();
        Pump();
    }
    CGKQListScreenAlarm* Alarms() {
        // The cast gives null both when no gadget has the id and when it is of another class, so
        // one null check covers both.
        return dynamic_cast<CGKQListScreenAlarm*>(root->FindDescendantById(IDG_LIST_ALARM_SCREEN));
    }
    CGKQListScreenMark* Marks() {
        return dynamic_cast<CGKQListScreenMark*>(root->FindDescendantById(IDG_LIST_MARK_SCREEN));
    }
    // Relies on the page strip being the root's first child.
    CGPageController* Strip() { return dynamic_cast<CGPageController*>(root->GetFirstChild()); }
    // Clicks go through the root by position, so the tree is arranged again after the page changes
    // and before a test clicks in the new page.
    void ShowTab(int tab) {
        Strip()->SetIntValue(tab);
        root->ArrangeTree();
    }
    // The header button of the list with that caption.
    CGKQFlatButton* Header(CGListScreen* screen, const char* caption) {
        // The buttons are not children of the screen itself: the way leads up to the list that
        // holds it and down into the header row. Children that are not flat buttons are passed
        // over, and an unknown caption gives null.
        auto* list = dynamic_cast<CGList*>(screen->GetParent());
        for (int n = 0; n < list->m_headerRow->GetChildCount(); ++n) {
            auto* b = dynamic_cast<CGKQFlatButton*>(list->m_headerRow->GetChild(n));
            CString text;
            if (b) b->GetText(text);
            if (b && text == caption) return b;
        }
        return nullptr;
    }
    // A click of the left button at a point of a gadget, through the root.
    void Click(CGPrimitive* gadget, int x, int y, UINT flags = 0) {
        // x and y count from the gadget's own corner and are moved to root coordinates here. Press
        // and release fall on the same point, so this is a click and not a drag.
        CRect r;
        gadget->GetRectInRoot(r);
        root->OnLButtonDown(flags, r.left + x, r.top + y);
        root->OnLButtonUp(flags, r.left + x, r.top + y);
    }
    void ClickRow(CGListScreen* screen, int row, UINT flags = 0) {
        // Rows are 18 pixels high and 9 aims at the middle of one: row 3 is hit at y = 63, or at
        // 27 when the list is scrolled by 36. The row must be in view, otherwise the click lands
        // outside the list.
        Click(screen, 10, row * 18 + 9 - screen->m_scrollY, flags);
    }
    // Reads the levels in the order of the document's alarm manager, so a header click that
    // changes this result has reordered the model and not just the drawing.
    std::vector<int> Levels() {
        std::vector<int> out;
        for (int n = 0; n < document->m_alarms->GetChildCount(); ++n)
            out.push_back(document->m_alarms->GetAlarm(n)->GetLevel());
        return out;
    }

};

TEST_F(ListWindowTest, TreeHasBothTabsAndTheColumnsOfTheLabelMode) {
    OpenFixture();
    AddMarks();
    Build();
    CGPageController* strip = Strip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetPages().size(), 2u);
    CString caption;
    strip->GetPage(0)->GetText(caption);
    EXPECT_STREQ(caption.GetString(), "Alarm List");
    strip->GetPage(1)->GetText(caption);
    EXPECT_STREQ(caption.GetString(), "Mark List");
    EXPECT_EQ(root->GetSelectedTab(), 0);
    ASSERT_NE(Alarms(), nullptr);
    ASSERT_NE(Marks(), nullptr);
    EXPECT_EQ(Alarms()->GetRowCount(), 4);
    EXPECT_EQ(Marks()->GetRowCount(), 3);
    // The header buttons are as wide as the row's columns.
    auto* label = dynamic_cast<CGKQFlatButton*>(root->FindDescendantById(IDG_LIST_LABEL_COLUMN));
    ASSERT_NE(label, nullptr);
    label->GetText(caption);
    EXPECT_STREQ(caption.GetString(), "Channel");
    EXPECT_EQ(label->GetWidth(), 105);
    EXPECT_EQ(Alarms()->GetRowWidth(), 688);
    EXPECT_EQ(Marks()->GetRowWidth(), 812);
    int sum = 0;
    auto* row = dynamic_cast<CGList*>(Alarms()->GetParent())->m_headerRow;
    for (int n = 0; n < row->GetChildCount(); ++n)
        sum += static_cast<CGPrimitive*>(row->GetChild(n))->GetWidth();
    // The header's buttons must add up to the row width, otherwise the captions would stand beside
    // their columns.
    EXPECT_EQ(sum, 688);
}

TEST_F(ListWindowTest, HeaderClicksSortAndMoveTheArrow) {
    OpenFixture();
    AddMarks();
    Build();
    CGKQFlatButton* level = Header(Alarms(), "Level");
    CGKQFlatButton* type = Header(Alarms(), "Type");
    ASSERT_TRUE(level && type);
    ClickRow(Alarms(), 0);
    // Makes sure there is a selection to lose, as the -1 expected after the sort would prove
    // nothing otherwise.
    ASSERT_NE(Alarms()->m_selectionStart, -1);

    Click(level, 5, 5);
    // Direction 1 is ascending and 0 descending. The first click sorts upwards, and the second on
    // the same column turns the order round.
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_TRUE(level->m_arrowShown);
    EXPECT_EQ(level->m_arrowDirection, 1);
    EXPECT_EQ(Alarms()->m_selectionStart, -1) << "a sort drops the selection";
    Click(level, 5, 5);
    EXPECT_EQ(Levels(), (std::vector<int>{3, 2, 1, 1}));
    EXPECT_EQ(level->m_arrowDirection, 0);

    Click(type, 5, 5);
    EXPECT_TRUE(type->m_arrowShown);
    EXPECT_EQ(type->m_arrowDirection, 1) << "another column starts ascending";
    EXPECT_FALSE(level->m_arrowShown);
    EXPECT_EQ(level->m_nextDirection, 1);

    // A label-mode change resets the first column.
    auto* label = dynamic_cast<CGKQFlatButton*>(root->FindDescendantById(IDG_LIST_LABEL_COLUMN));
    Click(label, 5, 5);
    Click(label, 5, 5);
    EXPECT_EQ(label->m_nextDirection, 1);
    // After two clicks the next direction is 1 already. The third click leaves it at 0 with the
    // arrow shown, so the values checked after the mode change can only come from the reset.
    Click(label, 5, 5);
    ASSERT_TRUE(label->m_arrowShown);
    document->OnShowTagComment();
    CString caption;
    label->GetText(caption);
    EXPECT_STREQ(caption.GetString(), "Tag Comment");
    EXPECT_EQ(label->GetWidth(), 273);
    EXPECT_FALSE(label->m_arrowShown);
    EXPECT_EQ(label->m_nextDirection, 1);
    // Only the label column changed: 688 - 105 leaves 583 for the other columns, and 583 + 273 is
    // 856.
    EXPECT_EQ(Alarms()->GetRowWidth(), 856);

    // Marks: the key and direction go to the manager; code 15 hides only the
    // mark arrows.
    ShowTab(1);
    CGKQFlatButton* time = Header(Marks(), "Absolute Time");
    ASSERT_NE(time, nullptr);
    Click(time, 5, 5);
    Click(time, 5, 5);
    EXPECT_EQ(document->GetMarkManager()->m_sortColumn, CGKQMarkDataManager::kSortTime);
    EXPECT_EQ(document->GetMarkManager()->m_sortDirection, 0);
    // The second click sorted downwards, so the mark at 0.6 s leads. The third click below brings
    // the one at 0.1 s back to the top.
    EXPECT_STREQ(document->GetMarkManager()->GetKQMark(0)->GetText(), "third");
    Click(time, 5, 5);
    EXPECT_STREQ(document->GetMarkManager()->GetKQMark(0)->GetText(), "first");
    ShowTab(0);
    // The clicks on other columns had hidden this arrow. It is shown again so that the
    // notification has an alarm arrow it must leave alone.
    Click(level, 5, 5);
    root->OnNotify(KQN_MARKS, document.get());
    EXPECT_FALSE(time->m_arrowShown);
    EXPECT_EQ(time->m_nextDirection, 0) << "only the arrow is hidden";
    EXPECT_TRUE(level->m_arrowShown) << "the alarm arrows stay";
}

TEST_F(ListWindowTest, ClicksOnAnEmptyListChangeNothing) {
    OpenFixture();
    Build();
    ShowTab(1);
    ASSERT_EQ(Marks()->GetRowCount(), 0);
    CGKQFlatButton* text = Header(Marks(), "Mark");
    ASSERT_NE(text, nullptr);
    Click(text, 5, 5);
    EXPECT_FALSE(text->m_arrowShown);
    // Still 1: a click without rows to sort must not use up the ascending turn, or the first real
    // sort would run downwards.
    EXPECT_EQ(text->m_nextDirection, 1);
    // Kept from before the click to show that a click below an empty list moves no cursor.
    const KQTime a = document->m_cursorA;
    ClickRow(Marks(), 0);
    EXPECT_EQ(Marks()->m_selectionStart, -1);
    EXPECT_TRUE(Same(document->m_cursorA, a));
    EXPECT_FALSE(link.modified);
}

TEST_F(ListWindowTest, SelectionSetsTheCursorsAndTheOtherWindowsFollow) {
    OpenFixture();
    AddMarks();
    Build();
    // A second root on the same document, which stands for another window that must hear of the
    // cursor change.
    auto* other = new OtherRoot(document.get());
    // Rows in list order: ch1 L1 (1-2), ch1 L2 (2-3), ch2 L3 (3-4), ch3 L1
    // (5-end). Upward from the last row to row 1: A = latest OFF (the file's
    // end, the alarm is still on), B = earliest ON.
    ClickRow(Alarms(), 3);
    ClickRow(Alarms(), 1, MK_SHIFT);
    EXPECT_TRUE(Same(document->m_cursorA, document->m_facts.endTime));
    EXPECT_TRUE(Same(document->m_cursorB, At(2)));
    EXPECT_TRUE(link.modified);
    // The code for cursor B comes last, when both cursors are already set, so a window that
    // redraws on it sees the complete span.
    EXPECT_EQ(other->codes.back(), KQN_CURSOR_B);
    CGKQAlarmData *first = nullptr, *last = nullptr;
    Alarms()->GetSelectedAlarms(first, last);
    // The pair comes in list order, row 1 before row 3, although the selection was made upwards.
    EXPECT_EQ(first, document->m_alarms->GetAlarm(1));
    EXPECT_EQ(last, document->m_alarms->GetAlarm(3));
    // The mark tab follows the span: marks from scan 2 on are in it.
    EXPECT_FALSE(Marks()->IsRowSelected(0)); // 0.1 s
    EXPECT_TRUE(Marks()->IsRowSelected(2));  // 0.6 s

    // Cursors moved in another window: the overlapping rows are highlighted.
    document->m_cursorA = At(3);
    document->m_cursorB = At(4);
    // Writing the cursor fields tells nobody, so the test sends the notification itself, after
    // both are set.
    document->NotifyAllRoots(KQN_CURSOR_B, document.get());
    std::vector<bool> lit;
    for (int row = 0; row < 4; ++row)
        lit.push_back(Alarms()->IsRowSelected(row));
    // The span is 0.3 to 0.4 s. Row 0 ended at 0.2 s and row 3 starts at 0.5 s, so both stay dark.
    // Row 1 ends exactly at 0.3 s and is lit: touching the edge counts as overlap.
    EXPECT_EQ(lit, (std::vector<bool>{false, true, true, false}));
    Alarms()->GetSelectedAlarms(first, last);
    // Highlighted rows are not a row selection: the earlier one is gone, and the pointer set
    // before is overwritten with null.
    EXPECT_EQ(first, nullptr);
}

TEST_F(ListWindowTest, DragBelowTheListScrollsUntilTheLastRowShows) {
    OpenFixture(200);
    // A low window, so that the rows cannot all fit. The assertion below makes sure of it, because
    // without hidden rows nothing would scroll.
    Build(CSize(900, 200));
    CGKQListScreenAlarm* screen = Alarms();
    const int count = screen->GetRowCount();
    ASSERT_GT(count * 18, screen->GetHeight());
    CRect r;
    screen->GetRectInRoot(r);
    root->OnLButtonDown(0, r.left + 10, r.top + 5);
    // The pointer stops 30 pixels below the list and does not move again, so the scrolling that
    // follows comes from the timer ticks.
    root->OnMouseDrag(MK_LBUTTON, r.left + 10, r.bottom + 30);
    int ticks = 0;
    // Ends when the lower edge of the view reaches the end of the rows. The limit of 100 ticks
    // turns a list that has stopped scrolling into a failed check instead of an endless loop.
    while (ticks < 100 && screen->m_scrollY + screen->GetHeight() < count * 18) {
        root->OnTimer(1);
        ++ticks;
    }
    EXPECT_LT(ticks, 100);
    // Equal, not just at least: the last step must be cut short so that no empty space shows below
    // the last row.
    EXPECT_EQ(screen->m_scrollY + screen->GetHeight(), count * 18);
    root->OnLButtonUp(0, r.left + 10, r.bottom + 30);
    // The larger bound is one past the last row, so it equals the row count. Taking the maximum
    // keeps the check independent of which field holds the anchor.
    EXPECT_EQ(std::max(screen->m_selectionStart, screen->m_selectionEnd), count);
}

TEST(ListText, LongTextsEndInDotsWithoutSplittingACharacter) {
    kq::CRecordingDC dc;
    CString text("abcdefghij");
    // The width is exactly that of the expected result, which also shows that a text that just
    // fits is accepted.
    FitTextWithEllipsis(&dc, dc.GetTextExtent(CString("abc...")).cx, text, nullptr);
    EXPECT_STREQ(text.GetString(), "abc...");
    CString shortText("ab");
    FitTextWithEllipsis(&dc, 1000, shortText, nullptr);
    EXPECT_STREQ(shortText.GetString(), "ab");
    CString none("abcdef");
    // One unit has no room even for the dots, so the text becomes empty and no part of the dots is
    // left.
    FitTextWithEllipsis(&dc, 1, none, nullptr);
    EXPECT_STREQ(none.GetString(), "");

    // Japanese build: room for three bytes and the dots keeps one whole
    // double-byte character, never its lead byte alone.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    const char* kana = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6";
    CString wide(kana);
    // Three bytes would reach into the second character. The cut must go back to two bytes, which
    // leaves one character and the dots.
    const int room = dc.GetTextExtent(kana, 3).cx + dc.GetTextExtent(CString("...")).cx;
    FitTextWithEllipsis(&dc, room, wide, nullptr);
    EXPECT_STREQ(wide.GetString(), "\x82\xa0...");
    // The flavour is a global setting and this test has no fixture, so it puts the setting back
    // itself for the tests that follow.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

} // namespace

namespace {

// A view that prints the list root the way the list window's view does.
class PrintingView : public CView {
public:
    // Not owned by the view. It must be set before printing starts, as the handlers use it without
    // a check.
    CGKQVWListRoot* root = nullptr;
    UINT maxPage = 0;
    BOOL OnPreparePrinting(CPrintInfo* info) override { return kq::DoPreparePrinting(this, info); }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        // The root works out the page count here and stores it in the print info, so the maximum
        // can be read only after this call.
        root->BeginPrinting(dc, info);
        maxPage = info->GetMaxPage();
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override { root->Print(dc, info); }
    void OnDraw(CDC*) override {}
};

TEST_F(ListWindowTest, MarkListPrintsPageByPageWithItsHeader) {
    OpenFixture();
    CGKQMarkDataManager* marks = document->GetMarkManager();
    // The marks are 1 ms apart, so time order and number order agree and "mark 199" is the last
    // row. The number is large enough to need more than one page.
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ(marks->AddMark(0, kStartSeconds, n, ("mark " + std::to_string(n)).c_str(), 0,
                                 3 << markflags::kKindShift),
                  0);
    Build();
    // The shown tab decides which list is printed, as the title checked below confirms.
    ShowTab(1);
    const std::string pdf = TempPath("marklist.pdf");
    kq::SetPrintToFile(pdf);
    PrintingView view;
    view.root = root;
    ASSERT_TRUE(kq::PrintView(&view, TRUE));
    kq::SetPrintToFile("");
    const int pages = static_cast<int>(view.maxPage);
    ASSERT_GE(pages, 2);
    // The finished file is examined with the command line tools pdfinfo and pdftotext, which must
    // be installed where the test runs.
    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    // Stays -1 when the output has no page line, so a missing tool or file fails the comparison
    // instead of passing unnoticed.
    int pdfPages = -1;
    const size_t at = info.find("Pages:");
    if (at != std::string::npos) std::sscanf(info.c_str() + at, "Pages: %d", &pdfPages);
    EXPECT_EQ(pdfPages, pages) << "as many pages as the count said";
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Mark List [ list.kqd ]"), std::string::npos) << text.substr(0, 400);
    // The page numbers have the form page/total, for example 1/3, 2/3 and 3/3 when there are three
    // pages.
    for (int p = 1; p <= pages; ++p)
        EXPECT_NE(text.find(std::to_string(p) + "/" + std::to_string(pages)), std::string::npos)
            << p;
    EXPECT_NE(text.find("mark 199"), std::string::npos) << "the last row is printed";
    EXPECT_NE(text.find("Absolute Time"), std::string::npos);
}

} // namespace

namespace {

TEST_F(ListWindowTest, JapaneseBuildUsesItsNarrowerColumns) {
    // Set before the window is built, so that its columns are created with the widths of this
    // flavour.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    OpenFixture();
    Build();
    struct Case {
        void (CGKQDocument::*command)();
        int labelWidth, rowWidth;
    };
    // In all three modes the columns after the label take 502: 234 + 502 = 736, 138 + 502 = 640
    // and 90 + 502 = 592.
    const Case cases[] = {{&CGKQDocument::OnShowTagComment, 234, 736},
                          {&CGKQDocument::OnShowTagNo, 138, 640},
                          {&CGKQDocument::OnShowChannelNo, 90, 592}};
    auto* label = dynamic_cast<CGKQFlatButton*>(root->FindDescendantById(IDG_LIST_LABEL_COLUMN));
    ASSERT_NE(label, nullptr);
    for (const Case& c : cases) {
        (document.get()->*c.command)();
        EXPECT_EQ(label->GetWidth(), c.labelWidth);
        EXPECT_EQ(Alarms()->GetRowWidth(), c.rowWidth);
    }
    EXPECT_EQ(Marks()->GetRowWidth(), 696);
    auto* time = dynamic_cast<CGKQFlatButton*>(root->FindDescendantById(IDG_LIST_MARK_TIME));
    EXPECT_EQ(time->GetWidth(), 180);
}

} // namespace

namespace {

// Texts and icon copies of one drawn alarm row.
struct DrawnRow {
    std::vector<std::string> texts;
    size_t blits = 0;
};

TEST_F(ListWindowTest, AlarmRowsDrawIconsOnlyFromTheStripAndNoOffTimeWhileOn) {
    // Channel 0: type 1 (High) from scan 1 to 2; channel 1: type 12, which
    // the icon strip has no cell for, from scan 3 to the end.
    const std::string path =
        Write(StatusFile({{0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}}, {{{1, 0, 0, 0}}, {{12, 0, 0, 0}}}),
              "icons.kqd");
    document = std::make_unique<CGKQDocument>(&link);
    ASSERT_TRUE(document->LoadDataFile(path.c_str()));
    ASSERT_TRUE(document->LoadAlarms(path.c_str()));
    // The type without an icon still makes an alarm and a row; only its picture is missing.
    ASSERT_EQ(document->m_alarms->GetChildCount(), 2);
    Build();
    // A fresh recording context for each row keeps the texts and copies of one row apart from
    // those of the other.
    auto draw = [&](int row) {
        kq::CRecordingDC dc;
        Alarms()->DrawRowContent(&dc, CRect(0, 0, 688, 18), row, FALSE);
        DrawnRow out;
        for (const kq::DrawCall& call : dc.Calls()) {
            if (!call.text.empty()) out.texts.push_back(call.text);
            // Matches on part of the operation's name, so plain, stretched and masked copies all
            // count.
            if (call.op.find("Blt") != std::string::npos) ++out.blits;
        }
        return out;
    };
    const DrawnRow known = draw(0), unknown = draw(1);
    EXPECT_GT(known.blits, 0u);
    EXPECT_EQ(unknown.blits, 0u) << "no cell to copy";
    // Finds time texts by their shape: 10 characters of date, a blank, 8 of clock time and 4 of
    // milliseconds make 23, with a slash after the four digits of the year.
    auto times = [](const DrawnRow& r) {
        size_t n = 0;
        for (const std::string& t : r.texts)
            n += t.size() == 23 && t[4] == '/';
        return n;
    };
    EXPECT_EQ(times(known), 2u);
    EXPECT_EQ(times(unknown), 1u) << "still on: the OFF cell is empty";
}

} // namespace
