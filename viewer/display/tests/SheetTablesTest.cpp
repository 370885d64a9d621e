// The Sheet window's tables on an opened file with two scan groups: which
// tables and columns show, value texts, alarm boxes, date/time rows and the
// date line's width, rows selected with the mouse moving the cursors and
// cursors moved elsewhere selecting rows, header clicks, the double click
// on a marked row, the selected channel position, and page counting.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "ModelFixture.h"

#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "GKQChannelDispSetting.h"
#include "GKQGroupData.h"
#include "GKQRoot.h"
#include "GKQSheet.h"
#include "GKQSheetMeters.h"

#include "gadget/GRootMaster.h"
#include "gadget/GTimeFormat.h"

#include "platform/Flavour.h"
#include "platform/GdiRecording.h"
#include "platform/MessageBox.h"
#include "platform/Print.h"

#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

constexpr COLORREF kRed = 0x020000FF;
constexpr COLORREF kGreen = 0x0200FF00;
constexpr COLORREF kSelectedPaneFace = 0x02EAE3DD;
constexpr COLORREF kOtherPaneFace = 0x02C0C0C0;

// A data document whose Mark dialog notes the text it was opened on and is
// cancelled.
class NotedDocument : public CGKQDocument {
public:
    using CGKQDocument::CGKQDocument;
    int RunMarkDialog(KQMarkDialogValues& values) override {
        edited.push_back(values.text);
        return IDCANCEL;
    }
    std::vector<std::string> edited;
};

// The root of another window of the same document: notes what it hears.
class OtherWindowRoot : public CGRoot {
public:
    explicit OtherWindowRoot(CGCore* document) : CGRoot(document, 0, GS_ACTIVE, nullptr, FALSE) {}
    void OnNotify(int code, void*) override { codes.push_back(code); }
    std::vector<int> codes;
};

// 40 channels over two scan groups (channel c in scan group c % 2), 60
// scans 100 ms apart: display group 0 shows channels 0 to 31, 16 in each
// pane. Channel 0 is over range at scan 1, lacking at scan 2 and has alarm
// levels 1 and 3 on at scan 3; two marks fall on scan 4.
kqfixture::File TwoScanGroups() {
    kqfixture::File f = ChannelsFile(40, 60, 2);
    std::vector<kqfixture::Scan>& scans = f.units[0].fifos[0].scans;
    scans[1].samples[0].status = 0x0100;
    scans[2].samples[0].status = 0x8400;
    scans[3].samples[0].status = 0x0005;
    f.marks = {{0x0300, -1, 0x020000FF, kStartPC + 400, "first"},
               {0x0300, -1, 0x0200FF00, kStartPC + 400, "second"}};
    return f;
}

class SheetTablesTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
    }
    void TearDown() override {
        host.root = nullptr;
        delete root;
        root = nullptr;
        if (host.GetSafeHwnd()) host.DestroyWindow();
        document.reset();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        kq::SetMessageBoxHook(nullptr);
        GuiFixture::TearDown();
    }

    void Open(const char* name) {
        const std::string path = Write(TwoScanGroups(), name);
        ASSERT_FALSE(path.empty());
        document = std::make_unique<NotedDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str())) << path;
        other = new OtherWindowRoot(document.get());
    }
    // The four tables of the current group under a FIFO controller that
    // fills the window, as the Sheet window's builder makes them.
    void Build() {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                  1000, 700, 0, 0));
        ASSERT_TRUE(document->LoadShownChannels(0));
        root = new CGKQRoot(document.get(), 0, GS_ACTIVE, 1, 0x02F4FAFC, &host, FALSE);
        host.root = root;
        fifo = new CGSFifoController(root, 1244, GS_ACTIVE, 0, 0, 0, 0, 1, 0x02F4FAFC, 0);
        for (int i = 0; i < 4; ++i)
            tables[i] = BuildSheetTable(fifo, document.get(), i);
        CRect client;
        host.GetClientRect(&client);
        root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        root->SetPositionAndSize(0, 0, client.Width(), client.Height());
        fifo->SetPositionAndSize(0, 0, client.Width(), client.Height());
        root->ArrangeTree();
        root->OnNotify(KQN_LAYOUT_MODE, document.get());
        Paint();
        link.modified = FALSE;
        other->codes.clear();
    }
    void Paint() {
        host.Invalidate(FALSE);
        host.UpdateWindow();
        Pump();
    }
    LONG* Record(int pane) { return document->CurrentGroup()->Pane(pane); }
    CGSAlarmMeters* Column(int table, int i) {
        return static_cast<CGSAlarmMeters*>(tables[table]->GetSheetScreen()->GetChild(i));
    }
    CGKQSMarkDateLine* Line(int table) { return tables[table]->DateLine(); }
    CPoint RowPoint(int table, int row) {
        CRect r;
        Line(table)->GetRowRect(row, r);
        return r.CenterPoint();
    }
    void Click(CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(host, at, mods);
        Release(host, at, mods);
        Pump();
    }
    // The texts and the alarm box fills of rows first..last of a column.
    struct Drawn {
        std::vector<std::string> texts;
        std::vector<COLORREF> boxes;
    };
    Drawn DrawRows(CGSAlarmMeters* column, int first, int last) {
        Drawn out;
        for (int row = first; row <= last; ++row) {
            kq::CRecordingDC dc;
            column->DrawRow(&dc, row);
            std::string text;
            for (const kq::DrawCall& call : dc.Calls())
                if (call.op == "TextOut" || call.op == "ExtTextOut" || call.op == "DrawText")
                    text = call.text;
            out.texts.push_back(text);
            for (const kq::DrawCall& call : dc.CallsOf("Rectangle"))
                out.boxes.push_back(call.brush.lbColor);
        }
        return out;
    }
    std::string RowText(int table, int row) {
        CString text;
        Line(table)->RowText(text, row);
        return text.GetString();
    }

    NotedLink link;
    std::unique_ptr<NotedDocument> document;
    gtest_gadget::RootHost host;
    CGKQRoot* root = nullptr;
    OtherWindowRoot* other = nullptr; // a child of the document
    CGSFifoController* fifo = nullptr;
    CGKQVWSheet* tables[4] = {};
};

} // namespace

TEST_F(SheetTablesTest, PanesWithChannelsShowTablesAndHiddenSlotsHideColumns) {
    Open("tables.kqd");
    Build();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(tables[i], nullptr);
        EXPECT_EQ(tables[i]->GetState(), i < 2 ? DWORD{GS_ACTIVE} : 0u) << i;
        EXPECT_EQ(tables[i]->m_paneIndex, i);
        ASSERT_EQ(tables[i]->GetSheetScreen()->GetChildCount(), 32);
    }
    EXPECT_EQ(tables[0]->m_rowCount, 60);
    EXPECT_EQ(tables[0]->m_rowHeight, 18);
    // Pane 1 shows the odd channels in slots 0..15; slots 16..31 are empty.
    for (int j = 0; j < 32; ++j) {
        CGSAlarmMeters* column = Column(1, j);
        EXPECT_EQ(column->GetState(), j < 16 ? DWORD{GS_ACTIVE} : 0u) << j;
        EXPECT_EQ(column->GetSetting() != nullptr, j < 16) << j;
        EXPECT_EQ(column->GetWidth(), 96);
    }
    EXPECT_EQ(Column(1, 0)->m_alarmLevels, 4);
    // The date line follows the default word; the screen starts after it.
    EXPECT_EQ(Line(0)->GetWidth(), 278);
    CString caption;
    Line(0)->GetText(caption);
    EXPECT_STREQ(caption.GetString(), "Absolute Time[No.]");
    EXPECT_STREQ(Line(0)->GetIntervalText().GetString(), "100msec");

    // The tag-number label mode widens the columns and names them.
    document->m_labelMode = 2;
    root->OnNotify(KQN_LABEL_TAG_NO, document.get());
    EXPECT_EQ(Column(1, 0)->GetWidth(), 130);
    EXPECT_STREQ(Column(1, 0)->GetTitle().GetString(), "TAG1");
    EXPECT_EQ(tables[1]->m_hBar->GetLineStep(), 130);
}

TEST_F(SheetTablesTest, ValuesShowStatusNamesAndAlarmBoxesByLevel) {
    Open("values.kqd");
    Record(0)[pane::kShowAlarm] = 1;
    Build();
    CGSAlarmMeters* column = Column(0, 0);
    ASSERT_EQ(column->m_showAlarm, 1);
    Drawn drawn = DrawRows(column, 0, 4);
    EXPECT_EQ(drawn.texts, (std::vector<std::string>{"0", "+OVER", "LACK", "30", "40"}));
    // Four boxes a row; row 3 has levels 1 and 3 on.
    ASSERT_EQ(drawn.boxes.size(), 20u);
    EXPECT_EQ(std::vector<COLORREF>(drawn.boxes.begin() + 12, drawn.boxes.begin() + 16),
              (std::vector<COLORREF>{kRed, kGreen, kRed, kGreen}));
    EXPECT_EQ(std::vector<COLORREF>(drawn.boxes.begin(), drawn.boxes.begin() + 4),
              (std::vector<COLORREF>(4, kGreen)));

    // On paper the boxes scale with the cell (twice as wide: 4 inside, 8
    // wide, 10 apart), black, filled while on and outlined while off.
    kq::CRecordingDC paper;
    column->PrintCellExtras(&paper, CRect(100, 0, 292, 36), 3);
    std::vector<kq::DrawCall> printed = paper.CallsOf("Rectangle");
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[1].args, (std::vector<int>{114, 4, 122, 32}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(printed[i].pen.lopnColor, 0x02000000u) << i;
        EXPECT_EQ(printed[i].brush.lbStyle == BS_NULL, i % 2 == 1) << i;
    }

    // The alarm display switched off elsewhere (11): no boxes.
    Record(0)[pane::kShowAlarm] = 0;
    root->OnNotify(11, document.get());
    EXPECT_TRUE(DrawRows(column, 0, 4).boxes.empty());

    // Exponent notation from the slot's setting on the next attach.
    column->GetSetting()->SetNotation(1);
    root->OnNotify(KQN_LAYOUT_MODE, document.get());
    EXPECT_EQ(DrawRows(column, 3, 4).texts, (std::vector<std::string>{"3.0000E+01", "4.0000E+01"}));
}

TEST_F(SheetTablesTest, DateLineWidthAndRowTextsFollowTheDisplayFormat) {
    Open("dates.kqd");
    Record(0)[pane::kStartMs] = 250;
    Build();
    struct Case {
        int word;
        int width;
        const char* row3;
    } cases[] = {
        {0x100FF, 278, "2026/01/01 00:00:00.550[00000003]"},
        {0x1007F, 208, "2026/01/01 00:00:00.550"},
        {0x1003C, 124, "01/01 00:00"},
        {0x1000E, 103, "00:00:00"},
        // Relative rows are the offset alone, without the start's ms.
        {0x2001F, 159, "0 00:00:00.300"},
        {0x20090, 138, "0[00000003]"},
    };
    for (const Case& c : cases) {
        document->m_displayFormat = c.word;
        root->OnNotify(KQN_DISPLAY_FORMAT, document.get());
        EXPECT_EQ(Line(0)->GetWidth(), c.width) << std::hex << c.word;
        EXPECT_EQ(RowText(0, 3), c.row3) << std::hex << c.word;
        CRect line, screen;
        Line(0)->GetRectInRoot(line);
        tables[0]->GetSheetScreen()->GetRectInRoot(screen);
        EXPECT_EQ(screen.left, line.right) << "the cells follow the line at once";
    }

    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    EXPECT_EQ(CGKQSMarkDateLine::WidthForFormat(0x100FF), 239);
    EXPECT_EQ(SheetRowHeight(), 16);
    EXPECT_EQ(SheetFontHeight(), 12);
}

TEST_F(SheetTablesTest, SelectingRowsMovesTheCursorsAndTheOtherTables) {
    Open("select.kqd");
    Build();
    Click(RowPoint(0, 5));
    EXPECT_EQ(tables[0]->m_selectionAnchor, 5);
    EXPECT_EQ(document->m_cursorA.seconds, kStartSeconds);
    EXPECT_EQ(document->m_cursorA.milliseconds, 500);
    EXPECT_EQ(document->m_cursorB.milliseconds, 500);
    EXPECT_TRUE(link.modified);
    EXPECT_EQ(other->codes, (std::vector<int>{9}));
    EXPECT_EQ(tables[1]->m_selectionAnchor, 5);
    EXPECT_EQ(tables[1]->m_selectionEnd, 5);

    // Shift extends: only cursor B moves.
    other->codes.clear();
    Click(RowPoint(0, 8), Qt::ShiftModifier);
    EXPECT_EQ(tables[0]->m_selectionAnchor, 5);
    EXPECT_EQ(tables[0]->m_selectionEnd, 8);
    EXPECT_EQ(document->m_cursorA.milliseconds, 500);
    EXPECT_EQ(document->m_cursorB.milliseconds, 800);
    EXPECT_EQ(other->codes, (std::vector<int>{9}));
    EXPECT_EQ(tables[1]->m_selectionEnd, 8);

    // A click below the last row selects the last row.
    CRect line;
    Line(1)->GetRectInRoot(line);
    tables[1]->ScrollToRow(59);
    Click(CPoint(line.CenterPoint().x, line.bottom - 2));
    EXPECT_EQ(tables[1]->m_selectionAnchor, tables[1]->m_selectionEnd);
    EXPECT_GE(tables[1]->m_selectionAnchor, 0);
}

TEST_F(SheetTablesTest, CursorsMovedElsewhereSelectAndCentreRows) {
    Open("cursors.kqd");
    Build();
    CGScroll* screen = tables[0]->GetSheetScreen();
    document->m_cursorA = {kStartSeconds + 3, 0};
    document->m_cursorB = {kStartSeconds + 5, 0};
    root->OnNotify(KQN_CURSOR_A, document.get());
    EXPECT_EQ(tables[0]->m_selectionAnchor, 30);
    EXPECT_EQ(tables[0]->m_selectionEnd, 50);
    const int centred = 30 * 18 + (18 - screen->GetHeight()) / 2;
    EXPECT_EQ(screen->m_scrollY, std::min(centred, screen->m_contentHeight - screen->GetHeight()));
    const int scrolled = screen->m_scrollY;

    // Cursor B outside the data: the scroll position stays.
    document->m_cursorB = {0, -1};
    root->OnNotify(KQN_CURSOR_B, document.get());
    EXPECT_EQ(tables[0]->m_selectionEnd, -1);
    EXPECT_EQ(screen->m_scrollY, scrolled);
}

TEST_F(SheetTablesTest, ClicksSelectThePaneAndTheChannel) {
    Open("headers.kqd");
    Build();
    ASSERT_EQ(document->m_currentPane, 0);
    EXPECT_EQ(tables[0]->HeaderStrip()->GetHeaderColour(), kSelectedPaneFace);
    EXPECT_EQ(Column(0, 0)->GetTitleFace(), kSelectedPaneFace);
    EXPECT_EQ(Column(1, 0)->GetTitleFace(), kOtherPaneFace);

    // A click on the title of column 2 of table 1: pane 1 and channel 2.
    CRect title, strip;
    Column(1, 2)->GetRowRect(0, title);
    tables[1]->HeaderStrip()->GetRectInRoot(strip);
    Click(CPoint(title.CenterPoint().x, strip.CenterPoint().y));
    EXPECT_EQ(document->m_currentPane, 1);
    EXPECT_EQ(Record(1)[pane::kSelected], 2);
    EXPECT_TRUE(link.modified);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(Column(1, j)->m_marker, j == 2 ? 1 : 0) << j;
    EXPECT_EQ(other->codes, (std::vector<int>{22, 14}));
    EXPECT_EQ(tables[1]->HeaderStrip()->GetHeaderColour(), kSelectedPaneFace);
    EXPECT_EQ(tables[0]->HeaderStrip()->GetHeaderColour(), kOtherPaneFace);
    EXPECT_EQ(Column(1, 0)->GetTitleFace(), kSelectedPaneFace);
}

TEST_F(SheetTablesTest, DoubleClickOnAMarkedRowEditsItsFirstMark) {
    Open("marks.kqd");
    Build();
    DoubleClick(host, RowPoint(0, 2));
    Pump();
    EXPECT_TRUE(document->edited.empty()) << "no mark on row 2";
    DoubleClick(host, RowPoint(0, 4));
    Pump();
    ASSERT_EQ(document->edited.size(), 1u);
    EXPECT_EQ(document->edited[0], "first");
    // A single click afterwards opens nothing.
    Click(RowPoint(0, 4));
    EXPECT_EQ(document->edited.size(), 1u);
}

TEST_F(SheetTablesTest, TheSelectedChannelMovesToAShownColumnFromAnyStoredPosition) {
    Open("position.kqd");
    Build();
    struct Case {
        LONG stored;
        LONG expected;
    } cases[] = {
        {5, 5}, {20, 0}, {31, 0}, {-7, 0}, {-32, 0}, {40, 0}, {0x7FFFFFFF, 0}, {15, 15},
    };
    for (const Case& c : cases) {
        Record(1)[pane::kSelected] = c.stored;
        root->OnNotify(KQN_LAYOUT_MODE, document.get());
        EXPECT_EQ(Record(1)[pane::kSelected], c.expected) << c.stored;
        EXPECT_EQ(Column(1, c.expected)->m_marker, 1) << c.stored;
    }
}

TEST_F(SheetTablesTest, PagesCountOnlyVisibleTablesAndPrintInTurn) {
    Open("pages.kqd");
    Build();
    kq::CRecordingDC dc;
    root->SetPrintRect(0, 0, 800, 600);
    fifo->SetPrintRect(0, 0, 800, 600);
    fifo->ArrangePrintTree(1);
    const int first = tables[0]->GetPageCount(&dc), second = tables[1]->GetPageCount(&dc);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(fifo->GetPageCount(&dc), first + second);

    // The first page of table 1 comes after the pages of table 0.
    CPrintInfo info;
    info.m_nCurPage = first + 1;
    fifo->PrintTree(&dc, &info);
    std::vector<std::string> texts;
    for (const kq::DrawCall& call : dc.Calls())
        if (call.op == "TextOut" || call.op == "ExtTextOut" || call.op == "DrawText")
            texts.push_back(call.text);
    std::string all;
    for (auto& t : texts)
        all += "|" + t;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1"), texts.end()) << all;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "0"), texts.end()) << "not channel 0's";

    dc.Clear();
    info.m_nCurPage = first + second + 1;
    fifo->PrintTree(&dc, &info);
    EXPECT_TRUE(dc.CallsOf("TextOut").empty() && dc.CallsOf("DrawText").empty());
}
