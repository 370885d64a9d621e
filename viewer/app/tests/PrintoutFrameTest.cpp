// The main frame's Printout Setting service: one dialog kept for the
// frame's life, ranges and colours handed in as 0 or 1, values back only
// after OK.
#include "MainFrm.h"
#include "ViewerResource.h"

#include "platform/DialogControls.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"

#include <gtest/gtest.h>

namespace {

// Runs the same action twice on one frame, first with Cancel and then with OK, so the second run
// also shows that the reused dialog is filled afresh.
TEST(PrintoutFrame, KeepsItsDialogAndCopiesBackOnlyAfterOk) {
    kq::StartGui();
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    CMainFrame frame;
    KQPrintSettings graph, sheet, list;
    // Neither -1 nor 5 is a valid choice. Both are expected to check the second button, which
    // stands for 1.
    graph.range = -1;
    graph.colour = 5;
    sheet.range = 1;
    CString comment = "Night shift";

    std::vector<const CDialog*> dialogs;
    std::vector<std::pair<bool, bool>> shown; // Cursor, Color checked
    auto action = [&](CDialog& dlg) {
        dialogs.push_back(&dlg);
        shown.push_back({dlg.IsDlgButtonChecked(IDC_PRINT_RANGE_CURSOR) == BST_CHECKED,
                         dlg.IsDlgButtonChecked(IDC_PRINT_COLOUR) == BST_CHECKED});
        static_cast<CButton*>(dlg.GetDlgItem(IDC_PRINT_RANGE_ALL))->Click();
        dlg.GetDlgItem(IDC_PRINT_COMMENT)->SetWindowText("Day shift");
    };
    {
        kq::ScriptedModals script;
        script.Dialog(IDD_PRINTOUT_SETTING, action, IDCANCEL);
        EXPECT_FALSE(frame.DoPrintoutSettingDialog(0, graph, sheet, list, comment));
    }
    // After Cancel even the corrected values stay out of the caller's records.
    EXPECT_EQ(graph.range, -1);
    EXPECT_EQ(graph.colour, 5);
    EXPECT_STREQ(comment, "Night shift");
    {
        kq::ScriptedModals script;
        script.Dialog(IDD_PRINTOUT_SETTING, action, IDOK);
        EXPECT_TRUE(frame.DoPrintoutSettingDialog(0, graph, sheet, list, comment));
    }
    ASSERT_EQ(dialogs.size(), 2u);
    // Equal addresses show that the frame opened the same dialog object both times.
    EXPECT_EQ(dialogs[0], dialogs[1]);
    EXPECT_EQ(shown[0], std::make_pair(true, true));
    EXPECT_EQ(graph.range, 0);
    // The colour was not clicked, so the 5 handed in comes back as the 1 that was shown.
    EXPECT_EQ(graph.colour, 1);
    EXPECT_EQ(sheet.range, 1);
    EXPECT_STREQ(comment, "Day shift");
}

} // namespace
