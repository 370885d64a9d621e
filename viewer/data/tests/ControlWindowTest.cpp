// The Control window: its panels per scan group, the data numbers, times and
// values under the cursors, editing a data number, the print sizes, and the
// restyled cells it is built from.
#include "ControlDialog.h"
#include "GKQCursorControl.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "ModelFixture.h"
#include "StandardFixture.h"

#include "gadget/GRepeater.h"
#include "gadget/GSLabelLine.h"
#include "gadget/GSheet.h"
#include "platform/Flavour.h"

#include <gtest/gtest.h>

using namespace modeltest;
using namespace kqcontrol;

namespace {

// Another window of the document (a Graph window's root) that records the
// codes it hears.
class OtherWindow : public CGRoot {
public:
    explicit OtherWindow(CGCore* parent) : CGRoot(parent, 77, 0, nullptr, FALSE) {}
    // Only the code is kept and the data pointer is dropped, so the tests on this class can check
    // which codes arrive and in what order, but not what came with them.
    void OnNotify(int code, void*) override { heard.push_back(code); }
    std::vector<int> heard;
};

CString Text(CGPrimitive* gadget) {
    CString text;
    gadget->GetText(text);
    return text;
}

CString RowText(CGSheetArray* column, int row) {
    CString text;
    column->GetRowValueText(row, text);
    return text;
}

// A Control tree in an offscreen window over a document opened on a
// generated file: `channels` channels spread over `fifos` scan groups, 20
// scans 100 ms apart, channel c's value at scan s is s * 10 + c.
class ControlWindowTest : public gtest_gadget::StandardFixture {
protected:
    // This is only a starting size. Two columns of panels need 2 * (442 + 10) = 904 pixels, and
    // the panel test below finds the client area resized to the list.
    CSize HostSize() const override { return CSize(900, 560); }
    CGRoot* MakeRoot() override {
        cursorRoot = new CGKQCursorRoot(master.get(), &host);
        // The tree is built once, before any document exists. Opening a document later shows or
        // hides panels that are already there, which is why Shown can ask every index up to
        // kFifos.
        cursorRoot->BuildTree();
        return cursorRoot;
    }
    // With `prepared` given, its contents are written instead of generated ones, and `channels`
    // and `fifos` no longer have an effect. Open may be called again after Close; the Control root
    // stays the same across documents.
    void Open(int channels, int fifos, kqfixture::File* prepared = nullptr) {
        kqfixture::File file = prepared ? *prepared : ChannelsFile(channels, 20, fifos);
        doc = std::make_unique<CGKQDocument>(&link);
        ASSERT_EQ(doc->LoadDataFile(Write(file, "control.kqd").c_str()), 1);
        other = new OtherWindow(doc.get());
        // The Control root is not a child of the document, so NotifyChildren would not reach it by
        // itself. This repeater is the document's child and passes the codes on to it.
        new CGRepeater(doc.get(), CGKQDocument::kRepeaterId, cursorRoot);
        doc->Activate(nullptr);
    }
    // Deactivate comes before the document is destroyed, because the Control root outlives it. A
    // second call does nothing, since `doc` is null by then; the panel test closes each document
    // itself and TearDown calls this again.
    void Close() {
        if (doc) doc->Deactivate();
        doc.reset();
    }
    void TearDown() override {
        // The document goes first, while the root that its repeater points to still belongs to a
        // standing fixture.
        Close();
        StandardFixture::TearDown();
    }
    CGKQCursorControl* Panel(int fifo) { return cursorRoot->GetList()->Panel(fifo); }
    LONG* Record(int fifo) { return doc->CurrentGroup()->Pane(fifo); }
    // Turns a data number of a pane into the time a cursor would hold there, from the pane's start
    // and its scan interval. With scans 100 ms apart, index 5 lies 500 ms after the start. The
    // interval is widened to 64 bits before it is multiplied, so the product cannot overflow a
    // LONG.
    KQTime TimeOf(int fifo, int index) {
        LONG* r = Record(fifo);
        return IndexToTime(r[pane::kStartSeconds], r[pane::kStartMs], index,
                           static_cast<LONGLONG>(r[pane::kInterval]) * r[pane::kFactor]);
    }
    // The document tells its windows, the Control window through the relay.
    void Tell(int code) { doc->NotifyChildren(code, doc.get()); }
    int Shown() {
        int n = 0;
        // The & binds tighter than the ?:, so a visible panel adds 1 and not the value of its
        // flag.
        for (int f = 0; f < kFifos; ++f)
            n += Panel(f)->GetState() & GS_VISIBLE ? 1 : 0;
        return n;
    }

    // Declared before `doc`, so it is destroyed after it; the document is given a pointer to this
    // link.
    NotedLink link;
    std::unique_ptr<CGKQDocument> doc;
    CGKQCursorRoot* cursorRoot = nullptr;
    // Set by each Open with the open document as its parent. Use it only between Open and Close.
    OtherWindow* other = nullptr;
};

} // namespace

// ---- Panels ------------------------------------------------------------------------------

TEST_F(ControlWindowTest, ShownPanelsFollowTheScanGroupsInAtMostTwoColumns) {
    struct Case {
        // Three scan groups fill a grid of two columns and two rows and leave its last cell empty,
        // so `shown` can be less than columns * rows.
        int fifos, shown, columns, rows;
    } cases[] = {{1, 1, 1, 1}, {2, 2, 2, 1}, {3, 3, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fifos);
        // As many channels as scan groups, which gives each group one channel.
        Open(c.fifos, c.fifos);
        Tell(KQN_CHANNELS_RELOADED);
        EXPECT_EQ(Shown(), c.shown);
        CGCDlgFifoController* list = cursorRoot->GetList();
        EXPECT_EQ(list->m_columns, c.columns);
        EXPECT_EQ(list->m_rows, c.rows);
        const CGKQCursorControl* panel = Panel(0);
        EXPECT_EQ(panel->GetWidth(), 1 + 441);
        EXPECT_EQ(panel->GetHeight(), 1 + 80 + 166);
        // Each panel takes 10 pixels more than its own size in both directions. With three groups
        // the list is 2 * (442 + 10) = 904 wide and 2 * (247 + 10) = 514 high.
        EXPECT_EQ(list->GetWidth(), c.columns * (panel->GetWidth() + 10));
        EXPECT_EQ(list->GetHeight(), c.rows * (panel->GetHeight() + 10));
        // The window's client area is the list.
        CRect client;
        host.GetClientRect(&client);
        EXPECT_EQ(client.Size(), CSize(list->GetWidth(), list->GetHeight()));
        Close();
    }
}

TEST_F(ControlWindowTest, WithoutDocumentTheFieldsStayBlankAndTheWindowTakesItsEmptySize) {
    Open(2, 1);
    // Cursor A is set and shown first, so that the blanks checked later come from losing the
    // document and not from a panel that was never filled.
    doc->m_cursorA = TimeOf(0, 3);
    Tell(KQN_CHANNELS_RELOADED);
    ASSERT_EQ(Panel(0)->GetNumberA()->GetState(), GS_ACTIVE);
    // The data of this code is the document that is now active; null means there is none. It is
    // sent to the root directly, while the test's document is still open.
    cursorRoot->OnNotify(CGKQDocument::kActiveDocumentChanged, nullptr);
    CGKQCursorControl* panel = Panel(0);
    // GS_PASSWORD is the state in which these number fields draw no digits. A and B also lose
    // GS_ENABLED, so nothing can be typed into them, while the difference field keeps it.
    EXPECT_EQ(panel->GetNumberA()->GetState(), GS_VISIBLE | GS_PASSWORD);
    EXPECT_EQ(panel->GetNumberB()->GetState(), GS_VISIBLE | GS_PASSWORD);
    EXPECT_EQ(panel->GetNumberDifference()->GetState(), GS_VISIBLE | GS_ENABLED | GS_PASSWORD);
    EXPECT_EQ(Text(panel->GetTimeA()->TimeChild()), "");
    EXPECT_EQ(Text(panel->GetTimeDifference()), "");
    EXPECT_EQ(panel->GetSheet()->m_rowCount, 0);
}

TEST_F(ControlWindowTest, OnlyTheActiveDocumentIsFollowed) {
    Open(2, 1);
    Tell(KQN_CHANNELS_RELOADED);
    NotedLink otherLink;
    // This document is loaded but never activated. Its file has two scan groups, so a Control
    // window that followed it would show two panels instead of one.
    CGKQDocument inactive(&otherLink);
    ASSERT_EQ(inactive.LoadDataFile(Write(ChannelsFile(3, 20, 2), "inactive.kqd").c_str()), 1);
    cursorRoot->OnNotify(KQN_CHANNELS_RELOADED, &inactive);
    EXPECT_EQ(Panel(0)->GetDocument(), doc.get());
    EXPECT_EQ(Shown(), 1);
}

// ---- Cursors -----------------------------------------------------------------------------

TEST_F(ControlWindowTest, NumbersAndTimesUnderTheCursors) {
    Open(2, 1);
    // Cursor B is left unset here, so the first half of the test sees A alone.
    doc->m_cursorA = TimeOf(0, 5);
    Tell(KQN_CHANNELS_RELOADED);
    CGKQCursorControl* panel = Panel(0);
    // A alone: A's number and time, nothing for B or the differences.
    EXPECT_EQ(panel->GetNumberA()->GetState(), GS_ACTIVE);
    // Starts at a value no data number can have, so a GetIntValue that leaves it untouched fails
    // the check below.
    int value = -1;
    panel->GetNumberA()->GetIntValue(value);
    EXPECT_EQ(value, 5);
    EXPECT_NE(Text(panel->GetTimeA()->TimeChild()), "");
    EXPECT_TRUE(panel->GetNumberB()->HasState(GS_PASSWORD));
    EXPECT_TRUE(panel->GetNumberDifference()->HasState(GS_PASSWORD));
    EXPECT_EQ(Text(panel->GetTimeB()->TimeChild()), "");
    EXPECT_EQ(Text(panel->GetTimeDifference()), "");

    // B left of A: a negative number difference and a time difference with "-".
    doc->m_cursorB = TimeOf(0, 2);
    // Only the code for cursor B is sent, and the differences must follow from it: 2 - 5 = -3 data
    // numbers, which at 100 ms a scan is a span of 0.300 s.
    Tell(KQN_CURSOR_B);
    EXPECT_EQ(panel->GetNumberDifference()->GetState(), GS_ACTIVE);
    panel->GetNumberDifference()->GetIntValue(value);
    EXPECT_EQ(value, -3);
    const CString span = Text(panel->GetTimeDifference());
    EXPECT_EQ(span.Left(1), "-") << static_cast<const char*>(span);
    // The span is searched for rather than compared as a whole, so the test does not depend on how
    // the hours and minutes before it are written.
    EXPECT_NE(span.Find("0.300"), -1) << static_cast<const char*>(span);
}

TEST_F(ControlWindowTest, RelativeFormatShowsSpansFromThePaneStart) {
    Open(2, 1);
    doc->m_cursorA = TimeOf(0, 15);
    doc->SetRelativeTimeFormat();
    Tell(KQN_DISPLAY_FORMAT);
    CGKQCursorControl* panel = Panel(0);
    // Data number 15 lies 15 * 100 ms = 1.5 s after the pane's start. Only the last six
    // characters, seconds and milliseconds, are compared.
    EXPECT_EQ(Text(panel->GetTimeA()->SpanChild()).Right(6), "01.500");
    EXPECT_TRUE(panel->GetTimeA()->SpanChild()->GetState() & GS_VISIBLE);
    EXPECT_FALSE(panel->GetTimeA()->TimeChild()->GetState() & GS_VISIBLE);
    // Stays false both when the header has another text and when no child of the panel has the
    // header's id.
    bool relativeHeader = false;
    for (CGCore* c : kqcontrol::Children(panel))
        if (auto* g = dynamic_cast<CGPrimitive*>(c); g && g->GetId() == kTimeHeaderId)
            relativeHeader = Text(g) == "Relative Time";
    EXPECT_TRUE(relativeHeader);

    doc->SetAbsoluteTimeFormat();
    Tell(KQN_DISPLAY_FORMAT);
    EXPECT_TRUE(panel->GetTimeA()->TimeChild()->GetState() & GS_VISIBLE);
}

TEST_F(ControlWindowTest, EditingADataNumberMovesTheCursorInEveryWindow) {
    Open(2, 1);
    doc->m_cursorA = TimeOf(0, 1);
    Tell(KQN_CHANNELS_RELOADED);
    CGKQVWDigitalVolume* field = Panel(0)->GetNumberA();
    // The 20 scans are numbered from 0, so the last data number is 19.
    EXPECT_EQ(field->GetMaximum(), 19);
    // Set beforehand so that the check further down can see the edit clear it.
    doc->m_selectAll = 1;
    other->heard.clear();
    // Typed beyond the data count: held to the last data number.
    field->SetValueText("250");
    field->FireCallback(GEV_CHANGED);
    int value = -1;
    field->GetIntValue(value);
    EXPECT_EQ(value, 19);
    const KQTime expected = TimeOf(0, 19);
    EXPECT_EQ(doc->m_cursorA.seconds, expected.seconds);
    EXPECT_EQ(doc->m_cursorA.milliseconds, expected.milliseconds);
    EXPECT_EQ(doc->m_selectAll, 0);
    // At least one call is asked for, since the number of times the link is told is not part of
    // the rule. The codes heard by the other window are exact: one KQN_CURSOR_A and nothing else.
    EXPECT_GE(link.modifiedCalls, 1);
    EXPECT_EQ(other->heard, std::vector<int>{KQN_CURSOR_A});
}

// ---- Values ------------------------------------------------------------------------------

TEST(ControlDifferenceStatus, StatusesAtAAndB) {
    // Rows: A is a value, +OVER, -OVER, other; columns likewise for B.
    const int statuses[] = {0, 6, 7, 8};
    // The difference is B - A, so an A beyond the top turns the sign round: +OVER at A and a value
    // at B give 7, -OVER. A value at A and +OVER at B give 6. Where both are over on the same
    // side, or either has another status, no direction follows and the result is 11.
    const int expected[4][4] = {{0, 6, 7, 11}, {7, 11, 7, 11}, {6, 6, 11, 11}, {11, 11, 11, 11}};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(DifferenceStatus(statuses[a], statuses[b]), expected[a][b]) << a << "," << b;
}

TEST_F(ControlWindowTest, ValuesAlarmsAndOverAtBothCursors) {
    kqfixture::File file = ChannelsFile(2, 20, 1);
    Open(2, 1, &file);
    // Channel 0: +OVER at scan 2, alarm levels 1 and 3 at scan 4.
    CGKQChannel* channel = doc->GetChannelManager()->ChannelAt(0);
    std::vector<RawSample> samples(20);
    for (int s = 0; s < 20; ++s)
        samples[s] = {0, s * 10};
    samples[2] = {0x0100, 0};
    // 0x0005 has bits 0 and 2 set, which are levels 1 and 3 counted from one.
    samples[4] = {0x0005, 40};
    SetSamples(*channel, samples);
    std::vector<RawSample> plain(20);
    // The values are one higher than channel 0's, so a row that took its number from the wrong
    // channel would show.
    for (int s = 0; s < 20; ++s)
        plain[s] = {0, s * 10 + 1};
    SetSamples(*doc->GetChannelManager()->ChannelAt(1), plain);
    // Set before the notification, because the reload is when the panel's columns take over the
    // number of alarm levels.
    doc->m_facts.alarmsPerChannel = 4;
    doc->m_cursorA = TimeOf(0, 2);
    doc->m_cursorB = TimeOf(0, 4);
    Tell(KQN_CHANNELS_RELOADED);
    CGKQCursorControl* panel = Panel(0);
    ASSERT_EQ(panel->GetSheet()->m_rowCount, 2);
    EXPECT_EQ(RowText(panel->GetValueA(), 0), "+OVER");
    // +OVER at A and the value 40 at B give -OVER, as in the status table above.
    EXPECT_EQ(RowText(panel->GetDifference(), 0), "-OVER");
    EXPECT_EQ(panel->GetValueB()->GetRowAlarmBits(0), 5);
    EXPECT_EQ(panel->GetValueB()->GetAlarmLevels(), 4);
    // Channel 1 holds values at both: B - A = 41 - 21.
    double d = 0;
    panel->GetDifference()->GetRowDouble(1, d);
    EXPECT_DOUBLE_EQ(d, 20.0);
    EXPECT_EQ(RowText(panel->GetDifference(), 1), "20");
}

// ---- Print -------------------------------------------------------------------------------

TEST_F(ControlWindowTest, PrintExtentOfOnePanelWithThreeChannels) {
    Open(3, 1);
    Tell(KQN_CHANNELS_RELOADED);
    CGCDlgFifoController* list = cursorRoot->GetList();
    const int s = 4;
    // The print sizes read below are those laid out by this call for the scale `s`, so it has to
    // come first.
    list->ArrangePrintChildren(s);
    int width = 0, height = 0;
    cursorRoot->GetPanelExtent(width, height);
    // Four fixed parts of 98 in all and 18 for each of the three channels make 152. At scale 4 the
    // panel is 608 high, and with the 5 added below it the extent is 4 * 157 = 628.
    const int panelHeight = 24 + 30 + 24 + 20 + 3 * 18;
    EXPECT_EQ(width, s * (1 + 441));
    EXPECT_EQ(height, s * (panelHeight + 5));
    CGKQCursorControl* panel = Panel(0);
    EXPECT_EQ(panel->GetPrintHeight(), s * panelHeight);
    EXPECT_EQ(panel->GetNumberDifference()->GetPrintWidth(), s * 96);
    EXPECT_EQ(panel->GetTimeDifference()->GetPrintWidth(), s * 96);
}

// ---- Cells -------------------------------------------------------------------------------

namespace {
using CellTest = gtest_gadget::StandardFixture;

bool HasColour(CGRoot* root, const CRect& r, COLORREF colour) {
    // The right and bottom edges are left out, as usual for a CRect. The mask drops the top byte,
    // so only red, green and blue are compared.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((root->GetBackContext()->GetPixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// Text is drawn smoothed, so a black text's ink is any dark pixel, not only
// pure black ones.
bool HasInk(CGRoot* root, const CRect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = root->GetBackContext()->GetPixel(x, y);
            // All three parts have to be dark. Pure red, green or blue therefore does not count as
            // ink, and neither does the light fringe of smoothed text.
            if (GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60) return true;
        }
    return false;
}
} // namespace

TEST_F(CellTest, IntDigitalIsBlankWhileHiddenAndShowsItsValueOtherwise) {
    auto* field = new CGKQVWIntDigital(root, 2, GS_VISIBLE | GS_ENABLED | GS_PASSWORD, 10, 10, 100,
                                       24, 88, 14);
    Paint();
    root->Redraw();
    // The rectangle lies 2 pixels inside the field, which covers 10 to 110 across and 10 to 34
    // down, so a frame at its edge is not taken for digits.
    EXPECT_FALSE(HasInk(root, CRect(12, 12, 108, 32)));
    EXPECT_EQ(BackPixel(50, 20), RGB(255, 255, 255));
    // Only the state changes. No value was ever set, so the field has to draw the one it starts
    // with.
    field->SetState(GS_ACTIVE);
    Paint();
    root->Redraw();
    EXPECT_TRUE(HasInk(root, CRect(12, 12, 108, 32)));
}

TEST_F(CellTest, TimeManagerShowsOneChildAndBlanksBoth) {
    auto* cell = new CGTimeLabelManager(root, 2, GS_ACTIVE, 0, 0, 96, 30);
    new CGKQVWTimeLabel(cell, 0, GS_ACTIVE, 0, 0, 96, 30, 3);
    new CGKQVWSpanLabel(cell, 0, 0, 0, 0, 96, 30, 3);
    // An absolute time and a span are handed over together; SetRelative then only chooses which
    // child is visible. The span of 3 s and 250 ms gives the "03.250" below.
    cell->SetTimes(kStartSeconds, 250, 3, 250);
    cell->SetRelative(1);
    EXPECT_TRUE(cell->SpanChild()->GetState() & GS_VISIBLE);
    EXPECT_FALSE(cell->TimeChild()->GetState() & GS_VISIBLE);
    EXPECT_EQ(Text(cell->SpanChild()).Right(6), "03.250");
    cell->SetRelative(0);
    EXPECT_TRUE(cell->TimeChild()->GetState() & GS_VISIBLE);
    // Both children are emptied, the hidden one too, so a later switch of the time mode cannot
    // bring an old text back.
    cell->SetText("");
    EXPECT_EQ(Text(cell->TimeChild()), "");
    EXPECT_EQ(Text(cell->SpanChild()), "");
}

TEST_F(CellTest, ShortTimeTextsAreDrawnWhole) {
    auto* label = new CGKQVWTimeLabel(root, 2, GS_ACTIVE, 0, 0, 96, 30, 3);
    for (const char* text : {"", "12:00", "2026/01/01"}) {
        label->SetText(text);
        Paint();
        root->Redraw(); // must not read before the text's start
    }
    label->SetText("2026/01/01 00:00:00.000");
    Paint();
    root->Redraw();
    // The full text is drawn on two lines, so the upper and the lower half of the label each need
    // ink of their own.
    EXPECT_TRUE(HasInk(root, CRect(0, 0, 96, 15)));
    EXPECT_TRUE(HasInk(root, CRect(0, 15, 96, 30)));
}

namespace {
class AlarmColumnTest : public gtest_gadget::StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        sheet = new CGSheet(root, 2, GS_ACTIVE, 0, 0, 220, 140, 1, 16, 4, 18);
        auto* screen = new CGSheetScreen(sheet, 3, GS_ACTIVE);
        new CGSColumn(sheet, 4, GS_ACTIVE, 20);
        column = new CGKQVWSAlarmDigitals(screen, 5, GS_ACTIVE, 1, 96, 1, 14, "Value A", 1);
        // Rows get their positions only when the tree is arranged, and GetRowRect depends on them.
        root->ArrangeTree();
    }
    CGSheet* sheet = nullptr;
    CGKQVWSAlarmDigitals* column = nullptr;
};
} // namespace

TEST_F(AlarmColumnTest, BoxesShowEachLevelRedWhenOnAndGreenWhenOff) {
    column->SetAlarmLevels(4);
    column->SetRowAlarmBits(0, 0b0101);
    column->SetRowStatus(0, 0);
    Paint();
    root->Redraw();
    CRect cell;
    column->GetRowRect(0, cell);
    const int y = cell.top + cell.Height() / 2;
    const COLORREF expected[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 255, 0)};
    for (int level = 0; level < 4; ++level) {
        // The boxes start 2 pixels from the cell's left edge and follow each other every 5 pixels;
        // 2 more lands inside a box. Level 3 is read at left + 2 + 15 + 2 = left + 19.
        const int x = cell.left + 2 + level * 5 + 2;
        EXPECT_EQ(BackPixel(x, y), expected[level]) << level;
    }
    // The alarm bits stay as they were set above, so the missing colours come from the boxes being
    // switched off.
    column->SetAlarmBoxes(0);
    Paint();
    root->Redraw();
    EXPECT_FALSE(HasColour(root, cell, kAlarmRed));
    EXPECT_FALSE(HasColour(root, cell, kAlarmGreen));
}

TEST_F(AlarmColumnTest, AlarmBytesStayInStepWithTheRows) {
    for (int r = 0; r < 4; ++r)
        column->SetRowAlarmBits(r, r + 1);
    // The sheet has rows 0 to 3, so both -1 and 4 are outside and must be ignored without
    // disturbing row 3.
    column->SetRowAlarmBits(-1, 9);
    column->SetRowAlarmBits(4, 9);
    EXPECT_EQ(column->GetRowAlarmBits(3), 4);
    // The new row goes in before row 2 and starts without alarms: 1, 2, 3, 4 becomes 1, 2, 0, 3,
    // 4. Deleting two rows from row 0 then leaves 0, 3, 4.
    sheet->InsertRows(2, 1);
    const int afterInsert[] = {1, 2, 0, 3, 4};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(column->GetRowAlarmBits(r), afterInsert[r]) << r;
    sheet->DeleteRows(0, 2);
    const int afterDelete[] = {0, 3, 4};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(column->GetRowAlarmBits(r), afterDelete[r]) << r;
}

// ---- Dialog ------------------------------------------------------------------------------

TEST_F(CellTest, DialogCaptionAndCancelHideWithoutDestroying) {
    LONG shown = 1;
    CControlDialog dialog;
    // The dialog keeps this pointer and writes 0 through it when it is cancelled, so the variable
    // has to live as long as the dialog.
    dialog.SetShownFlag(&shown);
    ASSERT_TRUE(dialog.CreateHidden(nullptr));
    ASSERT_NE(dialog.GetRoot(), nullptr);
    struct Case {
        // Without a file name the group is left out as well; without a group the colon goes too.
        const char *file, *group, *caption;
    } cases[] = {{nullptr, "G", "Control"},
                 {"a.kqd", "Group 1", "Control[a.kqd:Group 1]"},
                 {"a.kqd", nullptr, "Control[a.kqd]"}};
    for (const Case& c : cases) {
        dialog.SetTitle(c.file, c.group);
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, c.caption);
    }
    dialog.ShowWindow(SW_SHOW);
    dialog.OnCancel();
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
    // Without a document the window takes its empty size.
    dialog.GetRoot()->OnNotify(CGKQDocument::kActiveDocumentChanged, nullptr);
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CGKQCursorRoot::EmptyClientSize());
    // Cancel only hid the window, so the test has to destroy it itself.
    dialog.DestroyWindow();
}

TEST_F(CellTest, JapaneseBuildUsesSmallerFontsAndRows) {
    // The flavour is set before the tree is built, because the fonts and row heights are chosen
    // while building. EmptyClientSize is static and follows the same setting.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    CGKQCursorRoot japanese(master.get(), nullptr);
    japanese.BuildTree();
    CGKQCursorControl* panel = japanese.GetList()->Panel(0);
    EXPECT_EQ(panel->GetSheet()->GetHeight(), 150);
    EXPECT_EQ(panel->GetSheet()->m_rowHeight, 16);
    EXPECT_EQ(panel->GetValueA()->m_fontHeight, 12);
    EXPECT_EQ(CGKQCursorRoot::EmptyClientSize(), CSize(451, 240));
}
