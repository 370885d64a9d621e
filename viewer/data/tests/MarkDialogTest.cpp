// The Mark dialog: kind and list entry, the controls a fixed mark locks, the
// 15-byte text and Cancel.
#include "MarkDialog.h"
#include "ViewerResource.h"

#include "GuiFixture.h"

#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"

namespace {

// Runs the real Mark dialog with a script in place of the user. A test registers a callback for
// the dialog's resource id, calls Fill and then DoModal; the callback works on the controls while
// the dialog is open, and the script then ends it with OK unless told otherwise. The results are
// read from the dialog object afterwards.
class MarkDialogTest : public kqtest::GuiFixture {};

TEST_F(MarkDialogTest, KindsMapToListEntriesAndBack) {
    // The two maps are not inverses for every value. Kinds 0 and 9 have no entry of their own and
    // take entry 1, which maps back to kind 3; no selection, -1, gives kind 0.
    const std::pair<int, int> toIndex[] = {{0, 1}, {1, 0}, {2, 2}, {3, 1}, {4, 3}, {9, 1}};
    for (auto [kind, index] : toIndex)
        EXPECT_EQ(CMarkDialog::KindToIndex(kind), index) << kind;
    const std::pair<int, int> toKind[] = {{0, 1}, {1, 3}, {2, 2}, {3, 4}, {-1, 0}};
    for (auto [index, kind] : toKind)
        EXPECT_EQ(CMarkDialog::IndexToKind(index), kind) << index;
}

TEST_F(MarkDialogTest, AFixedMarkKeepsItsTextAndScopeAndAKindlessMarkComesBackCenter) {
    kq::ScriptedModals script;
    // Each flag starts as the opposite of what is expected, so a callback that never ran would
    // fail the test.
    bool textEnabled = true, allEnabled = true, displayEnabled = true, listEnabled = false,
         timeEnabled = false;
    CString shown;
    script.Dialog(IDD_MARK, [&](CDialog& dlg) {
        textEnabled = dlg.GetDlgItem(IDC_MARK_TEXT)->IsWindowEnabled();
        allEnabled = dlg.GetDlgItem(IDC_MARK_ALL_GROUPS)->IsWindowEnabled();
        displayEnabled = dlg.GetDlgItem(IDC_MARK_GROUP_ON_DISPLAY)->IsWindowEnabled();
        listEnabled = dlg.GetDlgItem(IDC_MARK_KIND)->IsWindowEnabled();
        timeEnabled = dlg.GetDlgItem(IDC_MARK_SHOW_TIME)->IsWindowEnabled();
        auto* list = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MARK_KIND));
        // Read inside the callback, because the controls exist only while the dialog is open.
        list->GetLBText(list->GetCurSel(), shown);
    });
    CMarkDialog dlg(&Host());
    // The arguments are text, scope, kind, show time and editable. Kind 0 selects "Center" and
    // returns as 3, and a show time of 7 returns as 1.
    dlg.Fill("Start", 1, 0, 7, 0);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(textEnabled);
    EXPECT_FALSE(allEnabled);
    EXPECT_FALSE(displayEnabled);
    EXPECT_TRUE(listEnabled);
    EXPECT_TRUE(timeEnabled);
    EXPECT_STREQ(shown, "Center");
    EXPECT_EQ(dlg.GetKind(), 3);
    EXPECT_STREQ(dlg.m_text, "Start");
    EXPECT_EQ(dlg.m_groupScope, 1);
    EXPECT_EQ(dlg.m_showTime, 1);
}

TEST_F(MarkDialogTest, TheTextHoldsFifteenBytes) {
    {
        // Typed keys stop at the limit.
        kq::ScriptedModals script;
        script.Dialog(IDD_MARK, [&](CDialog& dlg) {
            CWnd* edit = dlg.GetDlgItem(IDC_MARK_TEXT);
            edit->SetFocus();
            // Seventeen letters are typed and the last two, p and q, are dropped.
            Type(*edit, "abcdefghijklmnopq");
            dlg.CheckRadioButton(IDC_MARK_ALL_GROUPS, IDC_MARK_GROUP_ON_DISPLAY,
                                 IDC_MARK_GROUP_ON_DISPLAY);
            static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MARK_KIND))->SetCurSel(3);
        });
        CMarkDialog dlg(&Host());
        dlg.Fill("", 0, 1, 0, 1);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_STREQ(dlg.m_text, "abcdefghijklmno");
        EXPECT_EQ(dlg.m_groupScope, 1);
        EXPECT_EQ(dlg.GetKind(), 4);
    }
    {
        // A longer text put in otherwise is refused and the dialog stays.
        kq::RecordingMessageBoxes boxes;
        kq::ScriptedModals script;
        script.Dialog(IDD_MARK, [&](CDialog& dlg) {
            // Setting the text directly is not held back by the limit on typing, so all 16 letters
            // arrive and the check made on OK has to refuse them.
            dlg.SetDlgItemText(IDC_MARK_TEXT, "abcdefghijklmnop");
        });
        CMarkDialog dlg(&Host());
        dlg.Fill("old", 0, 2, 1, 1);
        // The scripted OK was refused, so the result is not IDOK, and exactly one message was
        // shown.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "Please enter no more than 15 characters.");
    }
}

TEST_F(MarkDialogTest, CancelKeepsTheFilledValues) {
    kq::ScriptedModals script;
    script.Dialog(
        IDD_MARK,
        [&](CDialog& dlg) {
            // These edits reach only the controls. The members take over control values on OK, so
            // after Cancel they must still hold what Fill put there.
            dlg.SetDlgItemText(IDC_MARK_TEXT, "changed");
            dlg.CheckDlgButton(IDC_MARK_SHOW_TIME, 0);
        },
        IDCANCEL);
    CMarkDialog dlg(&Host());
    dlg.Fill("kept", 0, 2, 1, 1);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_STREQ(dlg.m_text, "kept");
    EXPECT_EQ(dlg.GetKind(), 2);
    EXPECT_EQ(dlg.m_showTime, 1);
    EXPECT_EQ(dlg.m_groupScope, 0);
}

} // namespace
