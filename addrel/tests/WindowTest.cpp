// The address-setting window against simulated units on loopback: the
// search and its list, sorting by the column titles, the display check, the
// message line's states and the option column's width.
#include "AddrelFixture.h"

#include "addrel/CGZrUdp.h"
#include "platform/Cursor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace addreltest;
using namespace std::chrono_literals;

namespace {

// Drives the real window through the fixture's clicks and paints. The tests then compare three
// views of the same state: the document's rows, the controls' own counts and the pixels on the
// surface.
class WindowTest : public AddrelFixture {
protected:
    std::string Message() {
        CString text;
        root->m_message->GetText(text);
        return text.GetString();
    }
    // The display-pattern datagrams the units received: their pattern pairs.
    std::vector<unitsim::LogEntry> DisplayRequests() {
        // Filters the simulator's log by command, because the searches made earlier in a test are
        // logged there too.
        std::vector<unitsim::LogEntry> found;
        for (const unitsim::LogEntry& e : sim.Log())
            if (e.command == kUnitCommandDisplay) found.push_back(e);
        return found;
    }
};

TEST_F(WindowTest, SearchListsTheFamilysUnitsInArrivalOrderWithTheirTexts) {
    // Unit 1 answers but must be left out, so three of four answers become rows. Row 1 then shows
    // unit 2, and its unitIndex still points at slot 2 of the search table.
    std::vector<unitsim::UnitDescription> units = {Unit(0), Unit(1), Unit(2), Unit(3)};
    units[1].searchModel = 0x00200000; // answers, but is another family
    units[2].searchModel = 0x00100003;
    units[3].options = 0x00030006;
    StartUnits(units);
    CRect search;
    root->m_search->GetRectInRoot(search);
    Click(search.CenterPoint());

    ASSERT_EQ(document->GetRowCount(), 3);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"HOST00", "HOST02", "HOST03"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"SER000000", "SER000002", "SER000003"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"Zorvex", "Zorvex(Sp. 3)", "Zorvex"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"R 1.05", "R 1.05", "R 1.05"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"/F4 /Y2", "/F4 /Y2", "/F7 /Y2 /Y5"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"00:80:4c:10:00:00", "00:80:4c:10:00:02",
                                                   "00:80:4c:10:00:03"}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(document->GetRow(row).rowNumber, row) << "numbers stay contiguous";
    EXPECT_EQ(document->GetRow(1).unitIndex, 2) << "the skipped answer keeps its slot";
    // The sheet, the number column and the check column each keep a row count of their own; a
    // search has to bring all three to the document's.
    EXPECT_EQ(root->m_sheet->m_rowCount, 3);
    EXPECT_EQ(root->m_numbers->GetRowCount(), 3);
    EXPECT_EQ(root->m_checks->GetRowCount(), 3);
    EXPECT_EQ(Message(), "Please select Zorvex which does address setting.");
}

TEST_F(WindowTest, ASearchListsAtMost256Units) {
    for (int count : {256, 300}) {
        SCOPED_TRACE(count);
        StartUnits(count);
        Search();
        EXPECT_EQ(document->GetRowCount(), 256);
        EXPECT_EQ(root->m_sheet->m_rowCount, 256);
        // The last row is the unit with index 255, so with 300 answers it is the later ones that
        // are left out.
        EXPECT_EQ(Cell(1, 255), "SER000255");
        // Stopped inside the loop, so the next round starts its own number of units.
        sim.Stop();
    }
}

TEST_F(WindowTest, NoAnswerLeavesTheListEmptyAndAsksForASearch) {
    StartUnits(2);
    Search();
    ASSERT_EQ(document->GetRowCount(), 2);
    // The first search has filled the list, so the second one proves that old rows are removed
    // even when no unit answers.
    sim.Stop();
    Search();
    EXPECT_EQ(document->GetRowCount(), 0);
    EXPECT_EQ(root->m_sheet->m_rowCount, 0);
    EXPECT_EQ(Message(), "Please search Zorvex.");
    EXPECT_TRUE(root->m_messageIcon->HasState(GS_VISIBLE));
    // The search mark's blue lens is on the window.
    CRect icon;
    root->m_messageIcon->GetRectInRoot(icon);
    // The position inside the icon is covered by the lens of the search mark. Reading it from the
    // window shows that the mark was drawn and not only made visible.
    EXPECT_EQ(WindowPixel(icon.left + 5, icon.top + 1), RGB(0x10, 0x60, 0xC0));
}

TEST_F(WindowTest, TheBusyBoxIsOnTheWindowWhileTheSearchBlocks) {
    StartUnits(3);
    Search();
    CRect box, field;
    root->m_busy->GetRectInRoot(box);
    root->m_hostName->GetRectInRoot(field);
    // The host name field of the cleared form, then filled by a selection.
    Paint();
    const QImage cleared = Surface(host).copy(field.left, field.top, field.Width(), field.Height());
    root->SelectRow(1);
    document->ShowRow(1);
    root->Redraw();
    Paint();
    // Counts the pixels of the host name field that differ from the cleared form. Those under the
    // busy box are left out, since the box would change them whatever the form shows.
    const auto unlikeCleared = [&] {
        int n = 0;
        for (int y = field.top; y < field.bottom; ++y)
            for (int x = field.left; x < field.right; ++x)
                if (!box.PtInRect(CPoint(x, y)))
                    n += Surface(host).pixel(x, y) != cleared.pixel(x - field.left, y - field.top);
        return n;
    };
    // A precondition: if the filled form looked like the cleared one, the zero expected later
    // would prove nothing.
    ASSERT_GT(unlikeCleared(), 0);
    std::atomic<int> sends{0};
    COLORREF seen = 0;
    bool shown = false;
    // Starts at -1, so a hook that was never called fails the comparison with 0 instead of passing
    // it.
    int formLeft = -1;
    // The search blocks this test, so the window can be looked at only from inside one of its
    // calls. The first send is the moment when the box must be up and painted and the wait has not
    // begun. Later sends are ignored.
    kq::SetSocketFaultHook([&](const char* call, SOCKET, int*) {
        if (std::strcmp(call, "sendto") == 0 && sends++ == 0) {
            shown = root->m_busy->HasState(GS_VISIBLE) && root->GetOpenDialog() == root->m_busy;
            seen = WindowPixel(box.left + 12, box.top + 12);
            formLeft = unlikeCleared();
        }
        return 0;
    });
    document->SearchAndList();
    // The hook refers to locals of this test and must be gone before they are.
    kq::SetSocketFaultHook(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(formLeft, 0) << "the form is cleared on the screen before the wait";
    EXPECT_EQ(seen, RGB(255, 255, 255)) << "the box's face is drawn before the wait";
    EXPECT_FALSE(root->m_busy->HasState(GS_VISIBLE));
    EXPECT_EQ(root->GetOpenDialog(), nullptr);
    // The rows the selection referred to have been replaced, so the selected row, the current row
    // and the anchor all go back to -1.
    EXPECT_EQ(root->GetSelectedRow(), -1);
    EXPECT_EQ(root->m_sheet->m_currentRow, -1);
    EXPECT_EQ(root->m_sheet->m_selectionAnchor, -1);
}

TEST_F(WindowTest, TitleClicksSortAscendingThenDescendingPerColumn) {
    std::vector<unitsim::UnitDescription> units;
    // Host names and serial numbers sort differently: by serial number the hosts read alpha,
    // bravo, delta, charlie. That makes it visible whether whole rows move or only the sorted
    // column.
    const char* hosts[] = {"delta", "alpha", "charlie", "bravo"};
    const char* serials[] = {"SER000003", "SER000001", "SER000004", "SER000002"};
    for (int i = 0; i < 4; ++i) {
        units.push_back(Unit(i));
        units[i].network.hostName = hosts[i];
        units[i].serial = serials[i];
    }
    StartUnits(units);
    Search();
    CPoint hostTitle = TitleCentre(root->m_columns[0]);
    CPoint serialTitle = TitleCentre(root->m_columns[1]);
    Click(hostTitle);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
    Click(hostTitle);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"delta", "charlie", "bravo", "alpha"}));
    Click(serialTitle); // its own direction: ascending first
    EXPECT_EQ(Column(1),
              (std::vector<std::string>{"SER000001", "SER000002", "SER000003", "SER000004"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "bravo", "delta", "charlie"}))
        << "whole rows move";
    // The third click on this title. After ascending and descending it turns to ascending again,
    // whatever the sort by serial number did in between.
    Click(hostTitle);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
}

TEST_F(WindowTest, EqualTextsKeepTheExchangeSortsOrder) {
    // The exchange sort is not stable: equal texts are never exchanged
    // with each other, but an exchange with a smaller text reorders them.
    std::vector<unitsim::UnitDescription> units;
    // With two pairs of equal names the host column cannot show the order inside a pair. The
    // serial numbers, which end in the unit's index, are compared in its place.
    const char* hosts[] = {"same", "aaa", "same", "aaa"};
    for (int i = 0; i < 4; ++i) {
        units.push_back(Unit(i));
        units[i].network.hostName = hosts[i];
    }
    StartUnits(units);
    Search();
    root->ToggleSort(0);
    // p = 0: "aaa"(1) < "same"(0) -> [1,0,2,3]; "aaa"(3) not < "aaa"(1).
    // p = 1: "same"(2) not < "same"(0); "aaa"(3) < "same"(0) -> [1,3,2,0].
    // p = 2: "same"(0) not < "same"(2).
    EXPECT_EQ(Column(1),
              (std::vector<std::string>{"SER000001", "SER000003", "SER000002", "SER000000"}));
    root->ToggleSort(0);
    EXPECT_EQ(Column(1),
              (std::vector<std::string>{"SER000000", "SER000002", "SER000003", "SER000001"}))
        << "descending reads the same order from the back";
}

// A selection is kept as row numbers, so a sort has to move it along. SER000009 goes from row 0 to
// row 2, and the anchor and the end of the selection must follow, or a later range would start at
// another unit.
TEST_F(WindowTest, TheSelectedUnitStaysSelectedWhenTheListIsSorted) {
    std::vector<unitsim::UnitDescription> units;
    const char* serials[] = {"SER000009", "SER000005", "SER000001"};
    for (int i = 0; i < 3; ++i) {
        units.push_back(Unit(i));
        units[i].serial = serials[i];
    }
    StartUnits(units);
    Search();
    Click(RowCentre(root->m_numbers, 0)); // the unit SER000009
    ASSERT_EQ(root->GetSelectedRow(), 0);
    Click(TitleCentre(root->m_columns[1]));
    EXPECT_EQ(Cell(1, 2), "SER000009");
    EXPECT_EQ(root->GetSelectedRow(), 2);
    EXPECT_EQ(root->m_sheet->m_selectionAnchor, 2);
    EXPECT_EQ(root->m_sheet->m_selectionEnd, 2);
}

TEST_F(WindowTest, JapaneseHostNamesSortByBytesWithDoubleByteCharactersWhole) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    // Shift-JIS: a half-width katakana (0xB1) is one character below every
    // double-byte character (0x82A0...), though its byte is above 0x82.
    const std::string halfWidth = "\xB1";
    const std::string hiraganaA = "\x82\xA0";
    const std::string hiraganaI = "\x82\xA2";
    std::vector<unitsim::UnitDescription> units;
    const std::string hosts[] = {hiraganaI, halfWidth, hiraganaA, "Z"};
    for (int i = 0; i < 4; ++i) {
        units.push_back(Unit(i));
        units[i].network.hostName = hosts[i];
    }
    StartUnits(units);
    Search();
    // The first characters compare as 0x5A, 0xB1, 0x82A0 and 0x82A2. A plain comparison of bytes
    // would put both double-byte names before the half-width one, because 0x82 is below 0xB1.
    root->ToggleSort(0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Z", halfWidth, hiraganaA, hiraganaI}));
}

TEST_F(WindowTest, ACheckClickSendsTheNinePatternPairsToTheRowsUnit) {
    StartUnits(3);
    Search();
    Click(RowCentre(root->m_checks, 1));
    auto requests = DisplayRequests();
    ASSERT_EQ(requests.size(), 9u);
    // Neighbouring pairs of this row overlap: request i carries entries i and i + 1, so ten
    // entries make nine requests, from (0x00, 0x40) to (0x40, 0x00).
    const BYTE expected[10] = {0x00, 0x40, 0x40, 0x39, 0x77, 0x38, 0x38, 0x40, 0x40, 0x00};
    ULONGLONG serial = 0;
    for (char c : std::string("SER000001"))
        serial = (serial << 7) | BYTE(c);
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& b = requests[i].bytes;
        ASSERT_EQ(b.size(), 56u);
        // Puts the eight bytes from offset 24 together, high byte first, for comparison with the
        // serial number packed at seven bits per character.
        ULONGLONG sent = 0;
        for (int k = 0; k < 8; ++k)
            sent = (sent << 8) | b[24 + k];
        EXPECT_EQ(sent, serial);
        // The MAC address starts at offset 32, so this is its last byte, the one that carries the
        // index of unit 1.
        EXPECT_EQ(b[37], 1) << "the row's own MAC address";
        EXPECT_EQ(b[43], 1);   // word +40
        EXPECT_EQ(b[47], 200); // word +44
        EXPECT_EQ(b[48], expected[i]);
        EXPECT_EQ(b[49], expected[i + 1]);
        if (i > 0) {
            // The first request has none before it. 190 ms leaves 10 ms for timer and arrival
            // jitter.
            EXPECT_GE(requests[i].arrival - requests[i - 1].arrival, 190ms) << "200 ms apart";
        }
    }
}

TEST_F(WindowTest, SearchAndCheckRunUnderTheWaitCursor) {
    StartUnits(1);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    std::vector<bool> waiting;
    kq::SetSocketFaultHook([&](const char* call, SOCKET, int*) {
        // Notes the cursor at the moment of each send, because it is back to the arrow by the time
        // the calls return.
        if (std::strcmp(call, "sendto") == 0) waiting.push_back(GetCursor() == wait);
        return 0;
    });
    document->SearchAndList();
    // Replaces the pause between patterns by nothing, so nine requests go out without their 200 ms
    // gaps. The previous function is put back afterwards, as the setting is not tied to this
    // document.
    CGAddrelDocument::PauseFunction previous = CGAddrelDocument::SetCheckPause([](DWORD) {});
    document->CheckUnit(0);
    CGAddrelDocument::SetCheckPause(previous);
    kq::SetSocketFaultHook(nullptr);
    EXPECT_EQ(waiting, std::vector<bool>(10, true)) << "one search, nine patterns";
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(WindowTest, WhileTheBusyBoxIsOpenOnlyItIsHovered) {
    CRect box, search;
    root->ShowBusyBox(IDS_SEARCHING);
    root->m_busy->GetRectInRoot(box);
    root->m_search->GetRectInRoot(search);
    Move(host, box.CenterPoint());
    EXPECT_EQ(root->GetHovered(), root->m_busy);
    // The pointer leaves the box for a button that lies outside it. While the box is open nothing
    // else may take the hover, so the result is no control at all.
    Move(host, search.CenterPoint());
    EXPECT_EQ(root->GetHovered(), nullptr) << "the Search button is not entered";
    Move(host, box.CenterPoint());
    EXPECT_EQ(root->GetHovered(), root->m_busy);
    root->HideBusyBox();
    CursorAt(search.CenterPoint());
    Move(host, search.CenterPoint());
    EXPECT_EQ(root->GetHovered(), root->m_rowColumn) << "the usual tracking is back";
    // Gives up the pinned cursor position, so that later tests do not inherit it.
    kq::OverrideCursorPos(std::nullopt);
}

TEST_F(WindowTest, HelpTextsShowOnTheStatusLineWhileThePointerIsOver) {
    // Makes two rows without a search. The tree has to be arranged again before the centre of row
    // 1 is asked for, since the centre depends on the layout.
    root->m_sheet->SetRowCount(2);
    root->ArrangeTree();
    root->Refresh();
    CRect search;
    root->m_search->GetRectInRoot(search);
    struct Case {
        CPoint at;
        const char* status;
    } cases[] = {
        {search.CenterPoint(), "Search the network for units"},
        {RowCentre(root->m_checks, 1), "Show CALL on the unit's display to find it"},
        {CPoint(200, 300), "Ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The cursor position is pinned before the move is sent, so both agree on where the
        // pointer is. The status text is read only after the pending messages have been handled.
        CursorAt(c.at);
        Move(host, c.at);
        Pump();
        EXPECT_EQ(std::string(root->GetStatusText()), c.status);
    }
    kq::OverrideCursorPos(std::nullopt);
}

TEST_F(WindowTest, ListTextsAreCutToTheirFieldsWithoutSplittingACharacter) {
    const std::string dbcs = "\x82\xA0";
    struct Case {
        bool japanese;
        std::string text; // up to 72 bytes, no NUL when 72
        std::string kept;
    } cases[] = {
        {false, std::string(72, 'a'), std::string(71, 'a')},
        {false, std::string(70, 'a') + "\x82\xA0", std::string(70, 'a') + "\x82"},
        {true, std::string(70, 'a') + dbcs, std::string(70, 'a')},
        {true, std::string(69, 'a') + dbcs + "b", std::string(69, 'a') + dbcs},
        {true, "short" + dbcs, "short" + dbcs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        kq::SetBuildFlavour(c.japanese ? kq::BuildFlavour::Japanese : kq::BuildFlavour::English);
        char field[72];
        // Ends the shorter texts with a NUL. A text of 72 bytes overwrites the whole field and so
        // has none.
        std::memset(field, 0, sizeof field);
        std::memcpy(field, c.text.data(), c.text.size());
        char row[72];
        // The filling makes a missing NUL visible: the copy would run on into it.
        std::memset(row, 'x', sizeof row);
        CopyCutText(row, sizeof row, field, sizeof field);
        EXPECT_EQ(std::string(row), c.kept);
    }
}

TEST_F(WindowTest, ACheckOfNoRowSendsNothing) {
    StartUnits(2);
    Search();
    sim.ClearLog();
    // No current row since the search: the title click has nothing to check.
    Click(TitleCentre(root->m_checks));
    // A row that no longer exists.
    document->CheckUnit(2);
    document->CheckUnit(-1);
    // Gives a datagram sent by mistake time to reach the simulator's log; without it the log could
    // be empty merely because it was read too early.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(DisplayRequests().empty());
    // The title click checks the current row once there is one.
    Click(RowCentre(root->m_numbers, 0));
    // The check title acts on the sheet's current row, which is a value apart from the selected
    // row, so the test sets it itself.
    root->m_sheet->m_currentRow = 0;
    CGAddrelDocument::PauseFunction previous = CGAddrelDocument::SetCheckPause([](DWORD) {});
    Click(TitleCentre(root->m_checks));
    CGAddrelDocument::SetCheckPause(previous);
    EXPECT_EQ(DisplayRequests().size(), 9u);
}

TEST_F(WindowTest, TheMessageLineFollowsTheRowsTheSelectionAndTheEdit) {
    CRect icon, hintIcon;
    root->m_messageIcon->GetRectInRoot(icon);
    EXPECT_EQ(Message(), "Please search Zorvex.");
    // Each mark is recognised by one pixel that it colours in its own way, at (5, 1) for the
    // search mark and at (1, 6) for the select mark.
    EXPECT_EQ(WindowPixel(icon.left + 5, icon.top + 1), RGB(0x10, 0x60, 0xC0));
    EXPECT_FALSE(root->m_hint->HasState(GS_VISIBLE));
    EXPECT_FALSE(root->m_hintIcon->HasState(GS_VISIBLE));

    StartUnits(2);
    Search();
    EXPECT_EQ(Message(), "Please select Zorvex which does address setting.");
    EXPECT_EQ(WindowPixel(icon.left + 1, icon.top + 6), RGB(0x20, 0xA0, 0x40)) << "select mark";

    Click(RowCentre(root->m_numbers, 1));
    // With a unit selected there is nothing left to ask for, so the text and its icon go, and the
    // hint appears in their place for as long as the Edit button is enabled.
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(root->m_messageIcon->HasState(GS_VISIBLE));
    EXPECT_EQ(WindowPixel(icon.left + 1, icon.top + 6), RGB(0xFF, 0xFB, 0xF7)) << "icon gone";
    EXPECT_EQ(root->m_edit->GetState(), DWORD(GS_ACTIVE)) << "the Edit button is enabled";
    EXPECT_TRUE(root->m_hint->HasState(GS_VISIBLE));
    EXPECT_TRUE(root->m_hintIcon->HasState(GS_VISIBLE));

    // Takes GS_ACTIVE away from the button and leaves it visible. The hint follows that state, but
    // only once Refresh has been called.
    root->m_edit->SetState(GS_VISIBLE); // as while editing
    root->Refresh();
    EXPECT_FALSE(root->m_hint->HasState(GS_VISIBLE));
    EXPECT_FALSE(root->m_hintIcon->HasState(GS_VISIBLE));

    root->ClearSelection();
    root->Refresh();
    EXPECT_EQ(Message(), "Please select Zorvex which does address setting.");
}

TEST_F(WindowTest, TheOptionColumnIsAsWideAsItsWidestText) {
    std::vector<unitsim::UnitDescription> units = {Unit(0), Unit(1)};
    // No options give an empty text, so the width falls back to the minimum of 65.
    units[0].options = 0;
    units[1].options = 0;
    StartUnits(units);
    Search();
    EXPECT_EQ(root->m_columns[4]->GetWidth(), 65) << "at least 65";
    sim.Stop();
    units[1].options = 0x00030006;
    StartUnits(units);
    Search();
    CDC* dc = root->GetBackContext();
    // The expected width depends on the font, so the text is measured in the column's own font.
    // The one selected before goes back in, because the drawing context belongs to the root.
    CFont* previous = dc->SelectObject(CGFont::GetFontHandle(root->m_columns[4]->m_font));
    int text = dc->GetTextExtent(CString("/F7 /Y2 /Y5")).cx;
    dc->SelectObject(previous);
    // The text gets 14 pixels of room, and the minimum still applies should the font be narrow.
    EXPECT_EQ(root->m_columns[4]->GetWidth(), std::max(65, text + 14));
}

TEST_F(WindowTest, PaintBringsTheClientToTheRootsSizeOnceThenPaintsAnyway) {
    // Gives the window a size other than the root's; the next paint has to correct it.
    host.SetWindowPos(nullptr, 0, 0, 600, 380, SWP_NOMOVE | SWP_NOZORDER);
    Paint();
    CRect client;
    host.GetClientRect(&client);
    EXPECT_EQ(client.Width(), CGAddrelRoot::kWidth);
    EXPECT_EQ(client.Height(), CGAddrelRoot::kHeight);
    // A size the window keeps coming back to is not fought again: the root
    // paints at the size it has.
    host.SetWindowPos(nullptr, 0, 0, 600, 380, SWP_NOMOVE | SWP_NOZORDER);
    CRect kept;
    host.GetClientRect(&kept);
    // Confirms that the second resize took effect. Without it, a window already at the root's size
    // would pass the comparison below for the wrong reason.
    ASSERT_NE(kept.Width(), CGAddrelRoot::kWidth);
    Paint();
    host.GetClientRect(&client);
    // The paint has left the size alone this time. Correcting it on each paint could go on for
    // ever with a window that keeps returning to its own size.
    EXPECT_EQ(client, kept);
    EXPECT_EQ(WindowPixel(3, 3), RGB(0xFF, 0xFB, 0xF7)) << "painted all the same";
}

} // namespace
