// Marks of the opened file: which records of a file become marks, times on
// the file's clock, the text field's bounds, selection at a data index,
// sorted insertion and stable sorts, the previous/next searches, erasing
// around a range, edits copied back from a graph pane, and the sheet's time
// column drawing the flags of the real list.
#include "GKQGroupData.h"
#include "GKQRootRecords.h"
#include "GKQMarkDataManager.h"
#include "MarkDialog.h"
#include "ModelFixture.h"
#include "ViewerResource.h"

#include "CellsFixture.h"

#include "gadget/GRootMaster.h"
#include "gadget/GSDateLine.h"
#include "platform/Flavour.h"
#include "platform/ModalHooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

constexpr LONG kStart = 1000;
constexpr LONGLONG kStartPCTime = 5000000;

// A document that was never opened, with its clocks set, and its mark list.
class MarksTest : public ::testing::Test {
protected:
    MarksTest() {
        master.CreateManagers();
        doc.m_facts.startTime = KQTime{kStart, 0};
        doc.m_facts.startPCTime = kStartPCTime;
        doc.m_clockRatio = 1.0;
        marks = new CGKQMarkDataManager(&doc, 4);
    }
    // A mark `ms` milliseconds after the start of second 0 (ms may be
    // negative); its id.
    int Add(LONGLONG ms, int group = -1, int colour = 0, int flags = 0x0300,
            const char* text = "") {
        const int id = marks->m_nextId;
        const LONGLONG seconds = ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
        EXPECT_EQ(marks->AddMark(group, static_cast<int>(seconds),
                                 static_cast<int>(ms - seconds * 1000), text, colour, flags),
                  0);
        return id;
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int n = 0; n < marks->GetCount(); ++n)
            ids.push_back(marks->GetKQMark(n)->GetId());
        return ids;
    }
    // The current group's pane p starts at `ms`.
    void SetPaneStart(int p, LONGLONG ms) {
        LONG* w = doc.CurrentGroup()->Pane(p);
        w[pane::kStartSeconds] = static_cast<LONG>(ms / 1000);
        w[pane::kStartMs] = static_cast<LONG>(ms % 1000);
    }

    CGRootMaster master{nullptr, 0};
    CGKQDocument doc{nullptr};
    CGKQMarkDataManager* marks = nullptr;
};

KQFileMarkR0100 Record(LONGLONG pcTime, const char* text = "") {
    KQFileMarkR0100 r{};
    r.flags = 0x0100;
    r.group = -1;
    r.pcTime = pcTime;
    std::strncpy(r.text, text, sizeof r.text);
    return r;
}

bool SameTime(KQTime a, KQTime b) {
    return a.seconds == b.seconds && a.milliseconds == b.milliseconds;
}

} // namespace

TEST(MarksOfAFile, OnlyNonEmptyMarksWithinTheRecordingBecomeMarksInFileOrder) {
    kqfixture::File f = ChannelsFile(2, 20); // PC times kStartPC .. kStartPC + 1900
    f.marks = {{0x0300, -1, 0x020000FF, kStartPC + 500, "first"},
               {0x0300, 2, 0, kStartPC - 1, "before"},
               {0, 0, 0, kStartPC + 600, "empty"},
               {static_cast<int16_t>(0x8301), 1, 0x0200FF00, kStartPC + 1900, "ABCDEFGHIJKLMNOP"},
               {0x0300, -1, 0, kStartPC + 1901, "after"},
               {0x0300, 3, 0, kStartPC, "start"}};
    auto doc = std::make_unique<CGKQDocument>(nullptr);
    ASSERT_EQ(doc->LoadDataFile(Write(f, "marks.kqd").c_str()), 1);
    CGKQMarkDataManager* list = doc->GetMarkManager();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetParent(), doc.get());
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(doc->m_markRecords.size(), 5u) << "every stored non-empty record is kept";

    CGKQMarkData* first = list->GetKQMark(0);
    EXPECT_EQ(first->GetId(), 0);
    EXPECT_STREQ(first->GetText(), "first");
    EXPECT_EQ(first->m_group, -1);
    EXPECT_EQ(first->m_colour, 0x020000FF);
    EXPECT_TRUE(SameTime(first->m_time, KQTime{kStartSeconds, 500}));

    // A text that fills its field is read as its 16 bytes, no further.
    CGKQMarkData* full = list->GetKQMark(1);
    EXPECT_EQ(full->GetId(), 1);
    EXPECT_STREQ(full->GetText(), "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(full->IsTrigger());
    EXPECT_TRUE(SameTime(full->m_time, KQTime{kStartSeconds + 1, 900}));
    EXPECT_EQ(list->GetKQMark(2)->GetId(), 2);
    EXPECT_STREQ(list->GetKQMark(2)->GetText(), "start");
}

TEST(MarkClock, PCTimesBecomeFileTimesRoundedHalfUpWithBorrow) {
    struct Case {
        LONGLONG pcOffset;
        double ratio;
        KQTime expected;
    };
    const Case cases[] = {
        {1500, 1.0, {101, 750}},  {-1, 1.0, {100, 249}},
        {-251, 1.0, {99, 999}},                            // a negative remainder borrows a second
        {-1250, 1.0, {99, 0}},    {1, 2.0, {100, 251}},    // 0.5 ms rounds up
        {-1, 2.0, {100, 250}},                             // -0.5 ms rounds up too
        {-3, 2.0, {100, 249}},                             // -1.5 ms
        {1010, 1.01, {101, 250}}, {1000, 0.0, {101, 250}}, // no ratio: the file's own clock
    };
    for (const Case& c : cases) {
        const KQMarkClock clock{KQTime{100, 250}, 7000, c.ratio};
        const KQTime t = clock.TimeFromPC(7000 + c.pcOffset);
        EXPECT_TRUE(SameTime(t, c.expected))
            << c.pcOffset << " at " << c.ratio << ": " << t.seconds << "." << t.milliseconds;
        EXPECT_GE(t.milliseconds, 0);
        EXPECT_LE(t.milliseconds, 999);
    }
    const KQMarkClock clock{KQTime{100, 250}, 7000, 1.01};
    EXPECT_EQ(clock.PCFromTime(KQTime{101, 250}), 7000 + 1010);
    EXPECT_EQ(clock.PCFromTime(KQTime{99, 250}), 7000 - 1010);

    // A record before the start gives a time before the start.
    CGKQMarkData mark(nullptr, 0, Record(7000 - 1), clock);
    EXPECT_TRUE(SameTime(mark.m_time, KQTime{100, 249}));
}

TEST(MarkData, RoundedTimes) {
    const struct {
        KQTime in, out;
    } cases[] = {{{10, 994}, {10, 990}},
                 {{10, 995}, {11, 0}},
                 {{10, 5}, {10, 10}},
                 {{59, 996}, {60, 0}},
                 {{7, 0}, {7, 0}}};
    for (const auto& c : cases) {
        CGKQMarkData mark(nullptr, 0, Record(0), KQMarkClock{});
        mark.m_time = c.in;
        const KQTime r = mark.GetRoundedTime();
        EXPECT_TRUE(SameTime(r, c.out)) << c.in.seconds << "." << c.in.milliseconds;
    }
}

TEST(MarkData, TextKeepsATerminatorAndNeverHalfACharacter) {
    CGKQMarkData mark(nullptr, 0, Record(0, "old"), KQMarkClock{});
    mark.SetMarkText("0123456789ABCDEFGH");
    EXPECT_STREQ(mark.GetText(), "0123456789ABCDE");
    EXPECT_EQ(mark.m_record.text[15], '\0');
    mark.SetMarkText(nullptr);
    EXPECT_STREQ(mark.GetText(), "");
    EXPECT_EQ(std::string(mark.m_record.text, 16), std::string(16, '\0'));

    // Code page 932: 14 single bytes and a double-byte character from byte
    // 15 on: the character is left out whole.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    mark.SetMarkText("ABCDEFGHIJKLMN\x82\xA0");
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_STREQ(mark.GetText(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(mark.m_record.text[14], '\0');
}

TEST_F(MarksTest, SelectionAtADataIndexCountsHalfAnIntervalEachWay) {
    SetPaneStart(1, 10000); // t = 10 000 ms at index 0, 100 ms apart
    Add(9949, -1, 1);
    Add(9950, 2, 2);
    Add(10049, -1, 3);
    Add(10050, -1, 4);
    Add(10000, 5, 5);
    struct Case {
        int group;
        long long index;
        std::vector<int> colours;
    };
    const Case cases[] = {
        {-1, 0, {2, 5, 3}}, // list order is time order here
        {2, 0, {2, 3}},     // group 5's mark left out
        {3, 0, {3}},        {-1, 1, {4}}, {-1, -1, {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marks->CountMarksAt(c.group, c.index, 100, 1), static_cast<int>(c.colours.size()))
            << "group " << c.group << " index " << c.index;
        std::vector<int> got(8, -7);
        const int n = marks->GetMarksAt(c.group, c.index, 8, got.data(), 100, 1);
        got.resize(static_cast<size_t>(std::max(n, 0)));
        EXPECT_EQ(got, c.colours) << "group " << c.group << " index " << c.index;
    }
    EXPECT_EQ(marks->FindMarkAt(2, 0, 100, 1)->m_colour, 2);
    EXPECT_EQ(marks->FindMarkAt(-1, 2, 100, 1), nullptr);
    EXPECT_EQ(marks->CountMarksAt(-1, 100, 100, 0), 3) << "pane 0 starts at 0";
    EXPECT_EQ(marks->CountMarksAt(-1, 0, 100, 4), 0) << "no pane 4";

    // At most `count` colours; none at all for count 0.
    int colours[3] = {-7, -7, -7};
    EXPECT_EQ(marks->GetMarksAt(-1, 0, 2, colours, 100, 1), 2);
    EXPECT_EQ(colours[2], -7);
    colours[0] = -7;
    EXPECT_EQ(marks->GetMarksAt(-1, 0, 0, colours, 100, 1), 0);
    EXPECT_EQ(colours[0], -7);
}

TEST_F(MarksTest, AddMarkFollowsEqualKeysAscendingAndPrecedesThemDescending) {
    const int a = Add(5000), b = Add(3000), c = Add(5000);
    EXPECT_EQ(Ids(), (std::vector<int>{b, a, c}));
    marks->m_sortDirection = 0;
    marks->SortByTime();
    EXPECT_EQ(Ids(), (std::vector<int>{a, c, b}));
    const int d = Add(5000), e = Add(9000), f = Add(1000);
    EXPECT_EQ(Ids(), (std::vector<int>{e, d, a, c, b, f}));
    EXPECT_EQ(marks->GetKQMark(1)->m_time.seconds, 5);
    EXPECT_EQ(marks->GetKQMark(1)->m_record.pcTime, kStartPCTime + (5000 - kStart * 1000));
    // A record of the general kind, which has no time, is not taken.
    CGMarkDataManager* general = marks;
    EXPECT_EQ(general->AddMark(0, 10, "x", 0), nullptr);
    EXPECT_EQ(marks->GetCount(), 6);
    // Milliseconds beyond a second are carried.
    const char text[16] = "";
    ASSERT_EQ(marks->AddMark(-1, 8, 1500, text, 0, 0x0300), 0);
    EXPECT_TRUE(SameTime(marks->GetKQMark(0)->m_time, KQTime{9, 500}));
}

TEST_F(MarksTest, SortsKeepTheOrderWithinEqualKeys) {
    const int t0 = Add(1000, 0, 0, 0x8300), n1 = Add(2000, 0, 0, 0x0100),
              t2 = Add(3000, 0, 0, 0x8100), n3 = Add(4000, 0, 0, 0x0300);
    marks->SortByTrigger();
    EXPECT_EQ(Ids(), (std::vector<int>{n1, n3, t0, t2}));
    marks->m_sortDirection = 0;
    marks->SortByTrigger();
    EXPECT_EQ(Ids(), (std::vector<int>{t0, t2, n1, n3}));
    marks->m_sortDirection = 1;
    marks->SortByKind(); // kinds 3, 1, 1, 3
    EXPECT_EQ(Ids(), (std::vector<int>{t2, n1, t0, n3}));
    marks->SortByTime();
    EXPECT_EQ(Ids(), (std::vector<int>{t0, n1, t2, n3}));

    // Text and group as keys, new marks placed by the current key.
    marks->SortByText();
    marks->m_sortColumn = CGKQMarkDataManager::kSortText;
    const int late = Add(500, 1, 0, 0x0300, "b");
    const int early = Add(600, 1, 0, 0x0300, "a");
    EXPECT_EQ(Ids(), (std::vector<int>{t0, n1, t2, n3, early, late})) << "empty texts first";
    marks->m_sortDirection = 0;
    marks->SortByGroup();
    EXPECT_EQ(Ids(), (std::vector<int>{early, late, t0, n1, t2, n3}));
}

TEST_F(MarksTest, PreviousAndNextMarkTimesAndCountsBetween) {
    Add(1000, 2);
    Add(2000, 3);
    Add(3000, -1);
    Add(3000, 2);
    Add(4000, 3);
    const struct {
        int seconds, group;
        KQTime previous, next;
    } cases[] = {
        {3, 2, {1, 0}, {3, 0}}, // strictly before and after; time 3 s itself unchanged next
        {3, 3, {2, 0}, {4, 0}}, {3, -1, {2, 0}, {4, 0}},
        {1, 2, {1, 0}, {3, 0}}, // no earlier mark: the time itself
        {5, 3, {4, 0}, {5, 0}}, // no later mark
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameTime(marks->GetPreviousMarkTime(c.seconds, 0, c.group), c.previous))
            << c.seconds << " group " << c.group;
        EXPECT_TRUE(SameTime(marks->GetNextMarkTime(c.seconds, 0, c.group), c.next))
            << c.seconds << " group " << c.group;
    }
    EXPECT_EQ(marks->CountMarksBetween(2, 0, 3, 0), 3) << "both ends, every group";
    EXPECT_EQ(marks->CountMarksBetween(3, 1, 3, 999), 0);
}

TEST_F(MarksTest, EraseWidensTheRangeByHalfTheActivePanesInterval) {
    LONG* w = doc.CurrentGroup()->Pane(2);
    w[pane::kInterval] = 25;
    w[pane::kFactor] = 4; // records 100 ms apart: 50 ms each way
    doc.m_currentPane = 2;
    const int keptBefore = Add(949), gone1 = Add(950, 1), gone2 = Add(2050, -1);
    const int otherGroup = Add(1500, 2), keptAfter = Add(2051);
    (void)gone1;
    (void)gone2;
    marks->EraseMarks(1, 1, 0, 2, 0);
    EXPECT_EQ(Ids(), (std::vector<int>{keptBefore, otherGroup, keptAfter}));
    EXPECT_EQ(marks->GetCount(), 3);
    // The next mark reuses a deleted one and gets the next id.
    EXPECT_EQ(Add(0), 5);
    EXPECT_EQ(marks->GetCount(), 4);
}

namespace {

class PaneMarks : public CGPaneMarkList {
public:
    int CountPaneMarks() const override { return static_cast<int>(list.size()); }
    KQPaneMark GetPaneMark(int n) const override { return list[static_cast<size_t>(n)]; }
    std::vector<KQPaneMark> list;
};

} // namespace

TEST_F(MarksTest, SyncMarksTakesThePaneEditsById) {
    const int a = Add(1000, -1, 1, 0x0300, "one");
    const int b = Add(2000, 2, 2, 0x0300, "two");
    PaneMarks pane;
    KQPaneMark edit;
    edit.id = b;
    edit.group = 4;
    std::memcpy(edit.text, "SIXTEEN BYTES!!!", 16); // no terminator
    edit.colour = 0x02123456;
    edit.flags = 0x8301;
    KQPaneMark unknown;
    unknown.id = 99;
    pane.list = {edit, unknown};
    marks->SyncMarks(pane);
    const CGKQMarkData* changed = marks->FindMarkById(b);
    EXPECT_EQ(changed->m_group, 4);
    EXPECT_EQ(changed->m_record.group, 4);
    EXPECT_STREQ(changed->GetText(), "SIXTEEN BYTES!!!");
    EXPECT_EQ(changed->m_colour, 0x02123456);
    EXPECT_EQ(changed->m_record.colour, 0x02123456);
    EXPECT_EQ(changed->GetFlags(), 0x8301);
    EXPECT_TRUE(SameTime(changed->m_time, KQTime{2, 0})) << "the time stays";
    EXPECT_STREQ(marks->FindMarkById(a)->GetText(), "one");
}

namespace {

// A scan-group sheet in a root, drawing its time column with the document's
// real mark list.
class MarkFlagsTest : public gtest_cells::CellsTest {};

} // namespace

TEST_F(MarkFlagsTest, ADateLineDrawsTheFlagsOfTheRealMarkList) {
    CGKQDocument doc(nullptr);
    doc.m_facts.startTime = KQTime{kStart, 0};
    doc.m_clockRatio = 1.0;
    auto* list = new CGKQMarkDataManager(&doc, 4);
    LONG* w = doc.CurrentGroup()->Pane(2); // the fixture's sheet shows pane 2
    w[pane::kStartSeconds] = 100;
    w[pane::kStartMs] = 0;
    // Row 2 at 300 ms a row lies at 100.600 s.
    const char text[16] = "x";
    list->AddMark(0, 100, 600, text, 0x020000FF, 0x0300);
    list->AddMark(-1, 100, 700, text, 0x0200FF00, 0x0300);
    list->AddMark(5, 100, 600, text, 0x02FF0000, 0x0300); // another group
    list->AddMark(0, 100, 900, text, 0x02FFFFFF, 0x0300); // row 3

    delete parts.numbers;
    parts.numbers = nullptr;
    auto* line = new CGSMarkDateLine(sheet, 50, GS_ACTIVE, 0, 200, 0, 0, 0);
    Arrange();
    line->m_interval = 0.3;
    line->m_markSource = list;
    kq::CRecordingDC dc;
    line->DrawMarks(&dc, CRect(0, 100, 200, 120), 1, 2);
    const std::vector<kq::DrawCall> flags = dc.CallsOf("Polygon");
    ASSERT_EQ(flags.size(), 2u);
    // The last mark is drawn first.
    EXPECT_EQ(flags[0].brush.lbColor, 0x0200FF00u);
    EXPECT_EQ(flags[1].brush.lbColor, 0x020000FFu);
}

namespace {

// Window roots as the display windows declare them.
class GraphRoot : public CGCore {
    GADGET_CLASS_WITH_RECORD(g_graphRootRecord)

public:
    using CGCore::CGCore;
};

class SheetRoot : public CGCore {
    GADGET_CLASS_WITH_RECORD(g_sheetRootRecord)

public:
    using CGCore::CGCore;
};

} // namespace

TEST(DataDocumentRoots, EachRootIsFoundByItsKindAmongTheChildren) {
    CGKQDocument doc(nullptr);
    EXPECT_EQ(doc.FindGraphRoot(), nullptr);
    auto* sheet = new SheetRoot(&doc, 0);
    auto* graph = new GraphRoot(&doc, 0);
    new GraphRoot(&doc, 0);
    EXPECT_EQ(doc.FindGraphRoot(), graph);
    EXPECT_EQ(doc.FindSheetRoot(), sheet);
    EXPECT_EQ(doc.FindListRoot(), nullptr);
}

namespace {

class MarkTextBytesTest : public kqtest::GuiFixture {};

} // namespace

TEST_F(MarkTextBytesTest, TheMarkDialogCountsTheBytesAMarkKeeps) {
    // Code page 932: 13 single bytes and a double-byte character fill the
    // 15 bytes; the next character is refused whole.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    kq::ScriptedModals script;
    script.Dialog(IDD_MARK, [&](CDialog& dlg) {
        CWnd* edit = dlg.GetDlgItem(IDC_MARK_TEXT);
        edit->SetFocus();
        Type(*edit, QString::fromUtf8("abcdefghijklm\xE3\x81\x82\xE3\x81\x84"));
    });
    CMarkDialog dlg(&Host());
    dlg.Fill("", 0, 1, 0, 1);
    const INT_PTR result = dlg.DoModal();
    CGKQMarkData mark(nullptr, 0, Record(0), KQMarkClock{});
    mark.SetMarkText(dlg.m_text);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    ASSERT_EQ(result, IDOK);
    EXPECT_STREQ(dlg.m_text, "abcdefghijklm\x82\xA0");
    EXPECT_STREQ(mark.GetText(), dlg.m_text.GetString()) << "the mark keeps every byte";
}
