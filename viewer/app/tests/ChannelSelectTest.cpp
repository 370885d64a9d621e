// Select Channel: the grid's rows and the window's height by item count,
// picks by real clicks, the cells past the last item, the no-channel
// button, the caption by label mode, the reused root, the wheel, and the
// item list of a file with more channels than a list holds.
#include "ChannelSelectDialog.h"
#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "ModelFixture.h"
#include "ViewerResource.h"

#include "GuiFixture.h"

#include "gadget/GRootMaster.h"
#include "gadget/GScrollBar.h"
#include "gadget/GSheet.h"
#include "platform/Flavour.h"
#include "platform/ModalHooks.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Each test gets its own root master and a list filled to kChannelItemCapacity, with three
// distinct texts per item. Run shows the first n of them, so a text that turns up past n in the
// grid must come from somewhere other than the items in use.
class ChannelSelectTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        m_master = std::make_unique<CGRootMaster>(nullptr, 0);
        m_master->CreateManagers();
        m_items.resize(kChannelItemCapacity);
        for (int i = 0; i < kChannelItemCapacity; ++i) {
            CChannelItem& item = m_items[static_cast<size_t>(i)];
            item.m_texts[0].Format("CH%03d", i);
            item.m_texts[1].Format("Comment %d", i);
            item.m_texts[2].Format("Tag %d", i);
            item.m_present = 1;
        }
    }
    void TearDown() override {
        // The master is made after the base SetUp, so it goes before the base TearDown.
        m_master.reset();
        GuiFixture::TearDown();
    }

    // Both values are needed to tell outcomes apart: the no-channel button gives IDOK with -1,
    // while a cancelled dialog gives IDCANCEL, also with -1.
    struct Outcome {
        int answer;
        int result;
    };
    // Runs the dialog on the first n items with the action; the scripted
    // button ends it when the action did not.
    Outcome Run(int n, std::function<void(CSelectChannelDialog&)> action, int mode = 0,
                int selection = -2, int button = IDCANCEL) {
        // The script has to be in place before DoModal, which blocks until the dialog ends. The
        // action uses the typed dlg captured by reference, so the CDialog& handed to it is
        // ignored.
        kq::ScriptedModals script;
        CSelectChannelDialog dlg(&Host());
        script.Dialog(
            IDD_SELECT_CHANNEL, [&](CDialog&) { action(dlg); }, button);
        dlg.SetItems(mode, kChannelItemCapacity, m_items.data(), n);
        // -2 stands for "make no SetSelection call", because -1 is itself a selection: it means no
        // channel.
        if (selection != -2) dlg.SetSelection(selection);
        const int answer = static_cast<int>(dlg.DoModal());
        return {answer, dlg.GetResult()};
    }
    // Items run row by row over four columns, so index % 4 is the column and index / 4 the row.
    // Item 5 is column 1, row 1.
    CPoint CellCentre(CSelectChannelDialog& dlg, int index) {
        CRect rect;
        dlg.GetRoot()->m_columns[index % 4]->GetRowRect(index / 4, rect);
        return rect.CenterPoint();
    }
    // A real click on the cell of that item's place in the grid.
    void ClickCell(CSelectChannelDialog& dlg, int index) {
        // Painting and pending messages are finished before the cell's rectangle is read, because
        // one computed point serves both the press and the release.
        dlg.UpdateWindow();
        Pump();
        const CPoint at = CellCentre(dlg, index);
        Press(dlg, at);
        Release(dlg, at);
    }
    static int CheckOf(CSelectChannelDialog& dlg, int index) {
        // Starting at -1 keeps a cell that yields no value distinct from an unchecked (0) or a
        // checked (1) one.
        int value = -1;
        dlg.GetRoot()->m_columns[index % 4]->GetRowInt(index / 4, value);
        return value;
    }

    std::unique_ptr<CGRootMaster> m_master;
    std::vector<CChannelItem> m_items;
};

// The row count is the item count divided by four, rounded up: 5 items need 2 rows. One row gives
// a height of 38 and each further row adds 18, so 2 rows give 56. For 250 rows that sum would be
// 4520; the height stays at 320 instead and the scroll bar becomes active.
TEST_F(ChannelSelectTest, RowsAndClientSizeFollowTheItemCount) {
    struct Case {
        int items, rows, height;
        bool scrolls;
    };
    const Case cases[] = {
        {1, 1, 38, false}, {4, 1, 38, false}, {5, 2, 56, false}, {1000, 250, 320, true}};
    for (const Case& c : cases) {
        int rows = 0;
        bool scrolls = false;
        CRect client;
        Run(c.items, [&](CSelectChannelDialog& dlg) {
            dlg.GetClientRect(&client);
            CGSheet* sheet = dlg.GetRoot()->m_sheet;
            rows = sheet->m_rowCount;
            // The sheet may have no vertical bar at all, so the pointer is tested before its state
            // is asked for.
            scrolls = sheet->m_vBar && sheet->m_vBar->GetState() == GS_ACTIVE;
        });
        EXPECT_EQ(rows, c.rows) << c.items;
        EXPECT_EQ(client.Height(), c.height) << c.items;
        EXPECT_EQ(client.Width(), 416) << c.items;
        EXPECT_EQ(scrolls, c.scrolls) << c.items;
    }
}

// Five items fill cells 0 to 4. Cell 5 lies in the same second row but has no item behind it, so a
// click there must end with its check at 0, no result and the dialog still open.
TEST_F(ChannelSelectTest, TheCellAfterTheLastItemSwitchesBackOffAndAnItemsCellIsPicked) {
    int checkAfterEmpty = -1;
    bool stayed = false;
    const Outcome out = Run(5, [&](CSelectChannelDialog& dlg) {
        ClickCell(dlg, 5);
        checkAfterEmpty = CheckOf(dlg, 5);
        stayed = dlg.GetResult() == -1;
        // This second click works only if the dialog survived the first one. The script's own
        // button is IDCANCEL, so the IDOK expected below can come from nothing but this pick.
        ClickCell(dlg, 4);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(checkAfterEmpty, 0);
    EXPECT_EQ(out.answer, IDOK);
    EXPECT_EQ(out.result, 4);
}

// IDOK is what separates this pick from a cancel, as both leave -1 as the result. Item 3 is
// preselected so that the button starts unchecked and the click has a real choice to replace.
TEST_F(ChannelSelectTest, TheNoChannelButtonPicksMinusOne) {
    bool noneChecked = false;
    const Outcome out = Run(
        9,
        [&](CSelectChannelDialog& dlg) {
            int check = 0;
            dlg.GetRoot()->m_none->GetCheck(check);
            noneChecked = check == 1;
            dlg.UpdateWindow();
            Pump();
            CRect rect;
            dlg.GetRoot()->m_none->GetRectInRoot(rect);
            Press(dlg, rect.CenterPoint());
            Release(dlg, rect.CenterPoint());
        },
        0, 3);
    EXPECT_EQ(out.answer, IDOK);
    EXPECT_EQ(out.result, -1);
    // The preselection of item 3 did not check the no-channel button.
    EXPECT_FALSE(noneChecked);
}

// Three outcomes are told apart: -1 checks the button, an index within the items checks that one
// cell, and an index past them checks neither.
TEST_F(ChannelSelectTest, SelectionChecksTheCellTheButtonOrNothing) {
    struct Case {
        int selection;
        bool none;
        int cell; // -1: no cell
    };
    // 6 items: 5 is the last; 6 and 2000 lie past the items.
    const Case cases[] = {{-1, true, -1}, {5, false, 5}, {6, false, -1}, {2000, false, -1}};
    for (const Case& c : cases) {
        int none = -1, checkedCells = 0, cell = -1;
        Run(
            6,
            [&](CSelectChannelDialog& dlg) {
                dlg.GetRoot()->m_none->GetCheck(none);
                // The walk covers the sheet's full kSheetRows, not just the two rows that 6 items
                // use, so a stray check further down is counted too. The count shows that there is
                // one checked cell and the index shows which.
                for (int i = 0; i < CGChSelectRoot::kSheetRows * 4; ++i)
                    if (CheckOf(dlg, i) == 1) ++checkedCells, cell = i;
            },
            0, c.selection);
        EXPECT_EQ(none == 1, c.none) << c.selection;
        EXPECT_EQ(checkedCells, c.cell < 0 ? 0 : 1) << c.selection;
        if (c.cell >= 0) {
            EXPECT_EQ(cell, c.cell);
        }
    }
}

// The mode indexes the item's three texts and, in the same order, the three captions. Mode 2, for
// example, shows "Tag 0" under "Tag No.".
TEST_F(ChannelSelectTest, CaptionAndCellTextsFollowTheLabelMode) {
    // Item 1 keeps its texts but is marked as not present, so an empty cell in column 1 shows that
    // the mark decides and not the text.
    m_items[1].m_present = 0;
    const char* titles[] = {"Channel", "Tag Comment", "Tag No."};
    const char* first[] = {"CH000", "Comment 0", "Tag 0"};
    for (int mode = 0; mode < 3; ++mode) {
        CString title, text0, text1;
        Run(
            3,
            [&](CSelectChannelDialog& dlg) {
                dlg.GetWindowText(title);
                dlg.GetRoot()->m_columns[0]->GetRowText(0, text0);
                dlg.GetRoot()->m_columns[1]->GetRowText(0, text1);
            },
            mode);
        EXPECT_STREQ(title, titles[mode]);
        EXPECT_STREQ(text0, first[mode]);
        EXPECT_STREQ(text1, "") << "an empty slot shows no text";
    }
}

// The first run leaves marks on the root and the second must not see them. Column 3, row 1 is cell
// 7 (1 * 4 + 3): it held "CH007" with 9 items and has no item with 2.
TEST_F(ChannelSelectTest, TheRootGoesBackToTheStockAndComesBackClean) {
    CGChSelectRoot* first = nullptr;
    Run(9, [&](CSelectChannelDialog& dlg) {
        first = dlg.GetRoot();
        dlg.GetRoot()->m_columns[3]->SetRowInt(1, 1);
        dlg.GetRoot()->m_none->SetCheck(1);
    });
    CGChSelectRoot* second = nullptr;
    CString text;
    // Both start at 1, so the expected zeros must really have been read from the root.
    int check = 1, none = 1;
    const Outcome out = Run(2, [&](CSelectChannelDialog& dlg) {
        second = dlg.GetRoot();
        dlg.GetRoot()->m_columns[3]->GetRowText(1, text);
        check = CheckOf(dlg, 7);
        dlg.GetRoot()->m_none->GetCheck(none);
    });
    // Without this check the others would prove little: a newly made root would be clean anyway.
    EXPECT_EQ(second, first);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(check, 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(out.answer, IDCANCEL);
    EXPECT_EQ(out.result, -1);
}

// The font height is looked at on a root constructed after the flavour is set, so each pass builds
// its own.
TEST_F(ChannelSelectTest, TheGridsFontFollowsTheBuild) {
    for (bool japanese : {false, true}) {
        kq::SetBuildFlavour(japanese ? kq::BuildFlavour::Japanese : kq::BuildFlavour::English);
        CGChSelectRoot root(nullptr);
        for (CGKQSTogLabelButtons* column : root.m_columns)
            EXPECT_EQ(column->m_fontHeight, japanese ? 12 : 14);
    }
    // The flavour outlives this test, so English is put back for those that follow.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST_F(ChannelSelectTest, TheWheelScrollsALongGridAndAPickBelowTheFoldIsRight) {
    int scrolled = -1;
    const Outcome out = Run(1000, [&](CSelectChannelDialog& dlg) {
        dlg.UpdateWindow();
        Pump();
        // One wheel notch is 120 and a negative value scrolls down. The grid moves by 18, the
        // height of one row.
        Wheel(dlg, CPoint(100, 100), -120);
        Pump();
        scrolled = dlg.GetRoot()->m_sheet->m_screen->m_scrollY;
        // Row 1 now shows at the top: its second cell is item 5.
        ClickCell(dlg, 5);
    });
    EXPECT_EQ(scrolled, 18);
    EXPECT_EQ(out.answer, IDOK);
    EXPECT_EQ(out.result, 5);
}

TEST_F(ChannelSelectTest, AListHoldsAtMostItsCapacity) {
    // A document of 2500 channels offers the first 2000; nothing is
    // written past the list.
    const std::string path = modeltest::Write(modeltest::ChannelsFile(1, 1), "one.kqd");
    ASSERT_FALSE(path.empty());
    std::unique_ptr<CGKQDocument> doc = modeltest::Open(path);
    ASSERT_TRUE(doc);
    // The file brings one channel and the loop adds 2499. No pointers are kept here; the new
    // channels are reached through the document afterwards. Numbers count from 0 and names from 1,
    // so the last listed channel, number 1999, reads "CH02000".
    for (int i = 1; i < 2500; ++i)
        (new CGKQChannel(doc->GetChannelManager(), 0))->Record().number = i;
    // One item more than the capacity told to FillChannelItems: its text and its unset present
    // mark reveal any write past the end.
    std::vector<CChannelItem> items(kChannelItemCapacity + 1);
    items.back().m_texts[0] = "guard";
    EXPECT_EQ(FillChannelItems(doc.get(), items.data(), kChannelItemCapacity),
              kChannelItemCapacity);
    EXPECT_EQ(items[kChannelItemCapacity - 1].IsPresent(), 1);
    EXPECT_STREQ(items[kChannelItemCapacity - 1].m_texts[0], "CH02000");
    EXPECT_EQ(items.back().IsPresent(), 0);
    EXPECT_STREQ(items.back().m_texts[0], "guard");

    // A count above the capacity is cut to it.
    int count = 0, rows = 0;
    kq::ScriptedModals script;
    CSelectChannelDialog dlg(&Host());
    script.Dialog(
        IDD_SELECT_CHANNEL,
        [&](CDialog&) {
            count = dlg.GetRoot()->m_itemCount;
            rows = dlg.GetRoot()->m_sheet->m_rowCount;
        },
        IDCANCEL);
    // The capacity is 16 here and the count 2500, so 16 items remain, which fill 4 rows of four.
    dlg.SetItems(0, 16, items.data(), 2500);
    dlg.DoModal();
    EXPECT_EQ(count, 16);
    EXPECT_EQ(rows, 4);
}

} // namespace
