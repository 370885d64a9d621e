// The Select Unit No. dialog: window height from the units, cells chosen by
// clicks, empty cells, the reused tree and Cancel.
#include "SelectUnitDialog.h"
#include "ViewerResource.h"

#include "GuiFixture.h"

#include "gadget/GRootMaster.h"
#include "gadget/GSToggleButtons.h"
#include "gadget/GSheet.h"
#include "platform/ModalHooks.h"

#include <string>
#include <vector>

namespace {

// Checks the Select Unit No. dialog by running it modally under a script and reading back its
// result and selection. Run hands the dialog its units, and the scripted action then works on the
// open window, either through real clicks from ClickCell or directly on the columns of its root.
// Units fill four columns row by row, so the chosen position is row * 4 + column. The root master
// must exist before a dialog is made and is released before the base fixture is torn down.
class SelectUnitDialogTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        m_master = std::make_unique<CGRootMaster>(nullptr, 0);
        m_master->CreateManagers();
    }
    void TearDown() override {
        m_master.reset();
        GuiFixture::TearDown();
    }
    static std::vector<std::string> Units(int n) {
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) texts.push_back("Unit " + std::to_string(i));
        return texts;
    }
    // Runs the dialog on n units with the action; the result and the choice.
    std::pair<int, int> Run(int n, std::function<void(CSelectUnitDialog&)> action,
                            int button = IDCANCEL) {
        // The list holds bare pointers into these strings, so texts must stay alive and unchanged
        // until the dialog is done with them.
        const std::vector<std::string> texts = Units(n);
        std::vector<const char*> list;
        for (const std::string& t : texts) list.push_back(t.c_str());
        kq::ScriptedModals script;
        CSelectUnitDialog dlg(&Host());
        // The action has to be registered before DoModal, which blocks until the dialog ends.
        script.Dialog(
            IDD_SELECT_UNIT, [&](CDialog&) { action(dlg); }, button);
        dlg.SetUnits(n, list.data());
        const int result = static_cast<int>(dlg.DoModal());
        return {result, dlg.GetSelection()};
    }
    // A real click in the middle of the cell at that column and row.
    void ClickCell(CSelectUnitDialog& dlg, int column, int row) {
        // The root takes input once it has painted.
        dlg.UpdateWindow();
        Pump();
        CGSTogLabelButtons* cells = dlg.GetRoot()->m_columns[column];
        CRect rect;
        cells->GetRectInRoot(rect);
        // Row r is hit at r * kRowHeight plus half a row below the column's top, so the click
        // stays clear of the cell borders.
        const CPoint at(rect.left + rect.Width() / 2,
                        rect.top + row * CGUnitSelectRoot::kRowHeight +
                            CGUnitSelectRoot::kRowHeight / 2);
        Press(dlg, at);
        Release(dlg, at);
    }

    std::unique_ptr<CGRootMaster> m_master;
};

TEST_F(SelectUnitDialogTest, TheWindowIsAsHighAsTheRowsOfUnits) {
    // The heights come to 50 plus 18 for each started row of four: 9 units take 3 rows, 50 + 54 =
    // 104, and the 21st opens a sixth row, 158.
    const std::pair<int, int> heights[] = {{2, 68}, {9, 104}, {20, 140}, {21, 158}};
    for (auto [units, height] : heights) {
        CRect client;
        Run(units, [&](CSelectUnitDialog& dlg) { dlg.GetClientRect(&client); });
        EXPECT_EQ(client.Height(), height) << units;
        EXPECT_EQ(client.Width(), 420) << units;
    }
}

TEST_F(SelectUnitDialogTest, AUnitsCellEndsTheDialogAndAnEmptyCellSwitchesBackOff) {
    int checkAfterEmpty = -1;
    bool stayed = false;
    auto [result, chosen] = Run(2, [&](CSelectUnitDialog& dlg) {
        for (int column : {2, 3}) {
            ClickCell(dlg, column, 0);
            // Starts at 1 so that a read which stores nothing fails the check for 0 as well.
            int value = 1;
            dlg.GetRoot()->m_columns[column]->GetRowInt(0, value);
            checkAfterEmpty = std::max(checkAfterEmpty, value);
        }
        stayed = dlg.GetSelection() == -1;
        // IDOK can only come from this click, since the script's own button is IDCANCEL.
        ClickCell(dlg, 1, 0);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(checkAfterEmpty, 0);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chosen, 1);
}

TEST_F(SelectUnitDialogTest, CellsAreDrawnOnTheirFace) {
    QRgb cell = 0;
    Run(9, [&](CSelectUnitDialog& dlg) {
        dlg.UpdateWindow();
        Pump();
        CRect rect;
        dlg.GetRoot()->m_columns[1]->GetRectInRoot(rect);
        cell = Surface(dlg).pixel(rect.left + 5, rect.top + 9) & 0xFFFFFF;
    });
    EXPECT_EQ(cell, 0xE8E6E1u);
}

TEST_F(SelectUnitDialogTest, TheTwentyFirstUnitCanBeChosen) {
    // Column 0 of row 5 is position 5 * 4 + 0 = 20, the only cell used in the last row.
    auto [result, chosen] = Run(21, [&](CSelectUnitDialog& dlg) { ClickCell(dlg, 0, 5); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chosen, 20);
}

TEST_F(SelectUnitDialogTest, ASecondRunShowsNothingOfTheFirstAndCancelChoosesNothing) {
    CGUnitSelectRoot* first = nullptr;
    Run(9, [&](CSelectUnitDialog& dlg) {
        first = dlg.GetRoot();
        // Position 7 of 9 is switched on here; with two units the same cell must come back blank
        // and off.
        dlg.GetRoot()->m_columns[3]->SetRowInt(1, 1);
    });
    CString text;
    int check = 1;
    CGUnitSelectRoot* second = nullptr;
    auto [result, chosen] = Run(2, [&](CSelectUnitDialog& dlg) {
        second = dlg.GetRoot();
        dlg.GetRoot()->m_columns[3]->GetRowText(1, text);
        dlg.GetRoot()->m_columns[3]->GetRowInt(1, check);
    });
    // Without the same root in both runs, the clean cell would prove nothing about reuse. The
    // pointers are only compared, as both dialogs are gone.
    EXPECT_EQ(second, first) << "the tree comes from the stock";
    EXPECT_STREQ(text, "");
    EXPECT_EQ(check, 0);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(chosen, -1);
}

} // namespace
