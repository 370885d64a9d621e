// Dialogs from the compiled test resource script: layout in dialog units,
// the keyboard interface, data exchange, radio groups, modeless dialogs,
// controls and gadget-style dialogs.
#include "GuiFixture.h"

#include "dialogs/dialog_ids.h"
#include "platform/DDX.h"
#include "platform/Flavour.h"
#include "platform/Text.h"
#include "platform/ModalHooks.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

using kqtest::GuiFixture;

// Adds nothing to GuiFixture but a suite name of its own.
class DialogTest : public GuiFixture {};

// The expected pixel rectangle for a place in dialog units: a quarter of the base width across, an
// eighth of the base height down. Half the divisor is added with the sign of the value, so halves
// round away from zero: with a base width of 6, 7 units are (42 + 2) / 4 = 11 pixels and -7 units
// are -11.
RECT Pixels(const CSize& units, int x, int y, int cx, int cy) {
    auto h = [&](int v) { return (v * units.cx + (v >= 0 ? 2 : -2)) / 4; };
    auto v = [&](int w) { return (w * units.cy + (w >= 0 ? 4 : -4)) / 8; };
    // The far edges are converted from x + cx and y + cy, not from the rounded sizes. With a base
    // width of 6, x = 7 and cx = 7 the right edge is (84 + 2) / 4 = 21, while two rounded halves
    // would add up to 22.
    return RECT{h(x), v(y), h(x + cx), v(y + cy)};
}

// GetWindowRect answers in screen coordinates, so the result is moved into the client area of the
// parent, where the template's positions count from.
RECT ChildRect(CWnd& parent, CWnd* child) {
    RECT r;
    child->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// The settings dialog with every exchange the programs use.
class SettingsDialog : public CDialog {
public:
    SettingsDialog() : CDialog(IDD_SETTINGS) {}
    CString name = "probe";
    int count = 5;
    int enabled = 1;
    // A radio member is the index of the checked button within its group: 1 is IDC_SLOW in the
    // group that starts at IDC_FAST.
    int mode = 1;
    int print = 0;
    int unit = 1;
    // Also collects what controls send while the dialog is being built, so tests clear it before
    // the action they look at.
    std::vector<std::pair<int, int>> commands; // id, code

protected:
    BOOL OnInitDialog() override {
        // The strings go in before the base call, because that call runs the exchange which
        // selects entry unit; with an empty list there would be no entry 1 to select.
        auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_UNIT));
        units->AddString("mV");
        units->AddString("V");
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override {
        // Each DDV check follows the DDX call for the same member and judges the value just
        // stored. A number out of range is therefore already in count when it is refused, as the
        // 500 in a test below shows.
        DDX_Text(dx, IDC_NAME, name);
        DDV_MaxChars(dx, name, 10);
        DDX_Text(dx, IDC_COUNT, count);
        DDV_MinMaxInt(dx, count, 0, 100);
        DDX_Check(dx, IDC_ENABLED, enabled);
        // The id is the first button of the group; the index counts on from it.
        DDX_Radio(dx, IDC_FAST, mode);
        DDX_Radio(dx, IDC_BW, print);
        DDX_CBIndex(dx, IDC_UNIT, unit);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Recorded before the base class acts on the command, since an OK or Cancel may end the
        // dialog there.
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
    // Twice the point size must give about twice the base units; the tolerances leave room for the
    // rounding of font metrics.
    CSize small = kq::DialogBaseUnits(9, "Arial");
    CSize large = kq::DialogBaseUnits(18, "Arial");
    EXPECT_GE(small.cx, 4);
    EXPECT_GE(small.cy, 10);
    EXPECT_NEAR(large.cx, 2 * small.cx, 2);
    EXPECT_NEAR(large.cy, 2 * small.cy, 3);

    CDialog dlg(IDD_SETTINGS);
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS, &Host()));
    EXPECT_EQ(dlg.GetBaseUnits().cx, small.cx);
    EXPECT_EQ(dlg.GetBaseUnits().cy, small.cy);
    RECT client;
    dlg.GetClientRect(&client);
    // 200 by 120 is the size of IDD_SETTINGS in dialog units; this and the rows below must change
    // together with the template.
    RECT whole = Pixels(small, 0, 0, 200, 120);
    EXPECT_EQ(client.right, whole.right);
    EXPECT_EQ(client.bottom, whole.bottom);

    struct Case {
        int id;
        int x, y, cx, cy;
        const char* kind;
    };
    for (const Case& c :
         {Case{IDC_NAME, 50, 7, 80, 14, "edit"}, Case{IDC_ENABLED, 7, 45, 60, 10, "button"},
          Case{IDOK, 143, 80, 50, 14, "button"}}) {
        CWnd* control = dlg.GetDlgItem(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        RECT r = ChildRect(dlg, control);
        RECT want = Pixels(small, c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(r.left, want.left) << c.id;
        EXPECT_EQ(r.top, want.top) << c.id;
        EXPECT_EQ(r.right, want.right) << c.id;
        EXPECT_EQ(r.bottom, want.bottom) << c.id;
        // The class of the wrapper object shows that the control was made as the right kind;
        // callers depend on it when they cast GetDlgItem.
        bool kindOk = std::string(c.kind) == "edit" ? dynamic_cast<CEdit*>(control) != nullptr
                                                    : dynamic_cast<CButton*>(control) != nullptr;
        EXPECT_TRUE(kindOk) << c.id;
    }
    EXPECT_NE(dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_UNIT)), nullptr);
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption.str(), "Settings");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscCancels) {
    struct Case {
        UINT dialog;
        int focusId; // 0: the dialog itself
        Qt::Key key;
        INT_PTR result;
    };
    // The last row puts the focus on Cancel: Enter then presses the focused button and not the
    // default one.
    for (const Case& c :
         {Case{IDD_EMPTY, 0, Qt::Key_Return, IDOK}, Case{IDD_EMPTY, 0, Qt::Key_Escape, IDCANCEL},
          Case{IDD_SETTINGS, IDC_NAME, Qt::Key_Return, IDOK},
          Case{IDD_SETTINGS, IDC_NAME, Qt::Key_Escape, IDCANCEL},
          Case{IDD_SETTINGS, IDCANCEL, Qt::Key_Return, IDCANCEL}}) {
        // The script must exist before DoModal, which runs the callback while the dialog is open.
        kq::ScriptedModals script;
        // The answer's own button would give IDABORT: only the key ends it.
        script.Dialog(
            c.dialog,
            [&](CDialog& dlg) {
                // Focus id 0 sends the key to the dialog window itself.
                CWnd* target = c.focusId ? dlg.GetDlgItem(c.focusId) : &dlg;
                dlg.GotoDlgCtrl(target);
                Key(*target, c.key);
            },
            IDABORT);
        CDialog dlg(c.dialog, &Host());
        EXPECT_EQ(dlg.DoModal(), c.result) << c.dialog << " " << c.focusId;
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].result, c.result);
    }
}

TEST_F(DialogTest, TabMovesAlongTheTabStopsInTemplateOrder) {
    CDialog dlg(IDD_SETTINGS);
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS, &Host()));
    dlg.ShowWindow(SW_SHOW);
    Pump();
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_NAME));
    std::vector<int> visited;
    // Eight steps go once round and end where they began. Each radio group is a single stop, so
    // IDC_SLOW and IDC_OFF do not appear.
    for (int i = 0; i < 8; ++i) {
        Key(*CWnd::GetFocus(), Qt::Key_Tab);
        visited.push_back(CWnd::GetFocus()->GetDlgCtrlID());
    }
    EXPECT_EQ(visited, (std::vector<int>{IDC_COUNT, IDC_UNIT, IDC_ENABLED, IDC_FAST, IDC_BW, IDOK,
                                         IDCANCEL, IDC_NAME}));
    // From the first stop Shift+Tab wraps back to the last one.
    Key(*CWnd::GetFocus(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), IDCANCEL);
    dlg.DestroyWindow();
}

class NoteDialog : public CDialog {
public:
    NoteDialog() : CDialog(IDD_NOTE) {}
    std::vector<int> clicked;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The high word is the notification code; the filter keeps focus and change messages of
        // the edits out of the list.
        if (HIWORD(wParam) == BN_CLICKED) clicked.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

TEST_F(DialogTest, AltWithAMnemonicMovesTheFocusAfterTheStaticOrPressesTheButton) {
    struct Case {
        Qt::Key key;
        int focusId;   // where the focus is afterwards
        int clickedId; // the button pressed, 0 for none
    } cases[] = {
        {Qt::Key_C, IDC_COMMENT, 0},   // "&Comment:" leads to the edit after it
        {Qt::Key_N, IDC_NOTE_NAME, 0}, // "&Name:"
        {Qt::Key_U, IDC_URGENT, IDC_URGENT},
        {Qt::Key_S, IDC_NOTE_NAME, IDC_SEND}, // a push button keeps the focus where it was
    };
    // Both ways a key arrives: through Qt's shortcuts (as real keys do) and
    // as a plain key event that becomes the dialog's message.
    for (bool throughShortcuts : {true, false}) {
        for (const Case& c : cases) {
            // A new dialog for each key, so that no click, check mark or focus is carried over
            // from the case before.
            NoteDialog dlg;
            ASSERT_TRUE(dlg.Create(IDD_NOTE, &Host()));
            dlg.ShowWindow(SW_SHOW);
            dlg.SetActiveWindow();
            Pump();
            // Every case starts from the name field, which is why the push button row expects the
            // focus to be there still.
            dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_NOTE_NAME));
            QWidget* focus = dlg.GetDlgItem(IDC_NOTE_NAME)->GetWidget();
            if (throughShortcuts)
                QTest::keyClick(focus, c.key, Qt::AltModifier);
            else
                Key(*dlg.GetDlgItem(IDC_NOTE_NAME), c.key, Qt::AltModifier);
            Pump();
            QTest::qWait(150); // a button pressed by its shortcut clicks after a moment
            Pump();
            ASSERT_NE(CWnd::GetFocus(), nullptr);
            EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), c.focusId)
                << char(c.key) << " shortcuts " << throughShortcuts;
            // The whole list is compared, so a button clicked twice by one key fails as well.
            EXPECT_EQ(dlg.clicked, c.clickedId ? std::vector<int>{c.clickedId} : std::vector<int>{})
                << char(c.key) << " shortcuts " << throughShortcuts;
            if (c.key == Qt::Key_U) {
                // The mnemonic of the check box has to toggle it, not just move the focus to it.
                EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_URGENT), BST_CHECKED);
            }
            dlg.DestroyWindow();
        }
    }
}

TEST_F(DialogTest, DataExchangeRoundTripKeepsTheDialogOpenOnABadInteger) {
    // Both recorders must live across DoModal: one answers the message box about the bad number,
    // the other answers the dialog.
    kq::RecordingMessageBoxes boxes;
    kq::ScriptedModals script;
    bool stayedOpen = false;
    script.Dialog(IDD_SETTINGS, [&](CDialog& dlg) {
        // The members are shown.
        CString text;
        dlg.GetDlgItemText(IDC_NAME, text);
        EXPECT_EQ(text.str(), "probe");
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_COUNT), 5u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ENABLED), BST_CHECKED);
        EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FAST, IDC_OFF), IDC_SLOW);
        EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_BW, IDC_COLOUR), IDC_BW);
        EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(IDC_UNIT))->GetCurSel(), 1);

        // "12x" starts with digits but is no integer, so OK must be refused as a whole.
        dlg.SetDlgItemText(IDC_COUNT, "12x");
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Kept in a variable outside the callback, because once DoModal returns the dialog has
        // ended either way.
        stayedOpen = !dlg.IsEnded() && IsWindow(dlg.m_hWnd);
        // The refused field gets the focus, so the user can correct it at once.
        EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_COUNT));

        // Now everything is valid, and the OK that the script gives after this callback can end
        // the dialog. IDC_OFF is the third button of its group, hence mode 2 below.
        dlg.SetDlgItemText(IDC_COUNT, "42");
        dlg.SetDlgItemText(IDC_NAME, "new");
        dlg.GetDlgItem(IDC_OFF)->SendMessage(BM_CLICK);
        dlg.CheckDlgButton(IDC_ENABLED, BST_UNCHECKED);
        static_cast<CComboBox*>(dlg.GetDlgItem(IDC_UNIT))->SetCurSel(0);
    });
    SettingsDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Please enter an integer.");
    EXPECT_EQ(dlg.count, 42);
    EXPECT_EQ(dlg.name.str(), "new");
    EXPECT_EQ(dlg.mode, 2);
    // This group was not touched, so its index must come back unchanged although the other group
    // was clicked.
    EXPECT_EQ(dlg.print, 0);
    EXPECT_EQ(dlg.enabled, 0);
    EXPECT_EQ(dlg.unit, 0);
}

TEST_F(DialogTest, RefusedValuesAreToldAndTheDialogIsNotEnded) {
    struct Case {
        int id;
        const char* text;
        const char* message; // nullptr or "": accepted
        int count;           // the member after the exchange
    };
    // The count after a refusal tells where it happened: 500 is an integer, so it is stored and
    // then fails the range, while an empty text or a number too large for an int is refused before
    // it is stored and leaves the 5. The name has 11 characters, one over the limit. Blanks around
    // a number are accepted.
    for (const Case& c :
         {Case{IDC_COUNT, "500", "Please enter an integer between 0 and 100.", 500},
          Case{IDC_COUNT, "", "Please enter an integer.", 5},
          Case{IDC_COUNT, "99999999999", "Please enter an integer.", 5},
          Case{IDC_NAME, "abcdefghijk", "Please enter no more than 10 characters.", 5},
          Case{IDC_COUNT, " -0 ", "", 0}, Case{IDC_COUNT, " 7 ", nullptr, 7}}) {
        kq::RecordingMessageBoxes boxes;
        kq::ScriptedModals script;
        script.Dialog(IDD_SETTINGS, [&](CDialog& dlg) { dlg.SetDlgItemText(c.id, c.text); });
        SettingsDialog dlg;
        // A null message and an empty one both mean that the value is accepted.
        bool refused = c.message && *c.message;
        // A refusal keeps the dialog open, and as the script has no further answer it is then
        // cancelled.
        EXPECT_EQ(dlg.DoModal(), refused ? IDCANCEL : IDOK) << c.text;
        EXPECT_EQ(dlg.count, c.count) << c.text;
        ASSERT_EQ(boxes.Shown().size(), refused ? 1u : 0u) << c.text;
        if (refused) {
            EXPECT_EQ(boxes.Shown()[0].text, c.message);
        }
    }
}

TEST_F(DialogTest, RefusalsAreToldInTheLanguageOfTheBuild) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    kq::RecordingMessageBoxes boxes;
    kq::ScriptedModals script;
    script.Dialog(IDD_SETTINGS, [](CDialog& dlg) { dlg.SetDlgItemText(IDC_COUNT, "x"); });
    SettingsDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the Japanese flavour for the tests after it.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The box text holds the bytes of code page 932, so the UTF-8 literal is converted before
    // comparing.
    EXPECT_EQ(boxes.Shown()[0].text, kq::FromUtf8("整数を入力してください。", 932));
}

TEST_F(DialogTest, AutoRadioButtonsClearOnlyTheirOwnGroup) {
    SettingsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS, &Host()));
    dlg.ShowWindow(SW_SHOW);
    Pump();
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FAST, IDC_OFF), IDC_SLOW);
    // A real click on "Fast".
    CWnd* fast = dlg.GetDlgItem(IDC_FAST);
    RECT r;
    fast->GetClientRect(&r);
    // Drops what creation and showing have sent, so the single entry expected below belongs to the
    // click.
    dlg.commands.clear();
    Press(*fast, CPoint(5, r.bottom / 2));
    Release(*fast, CPoint(5, r.bottom / 2));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_FAST), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SLOW), BST_UNCHECKED);
    // The other group keeps its button: both groups lie in the same dialog, and a click may clear
    // only the buttons of its own group.
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_BW), BST_CHECKED);
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<int, int>>{{IDC_FAST, BN_CLICKED}}));

    dlg.GetDlgItem(IDC_COLOUR)->SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_BW, IDC_COLOUR), IDC_COLOUR);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FAST, IDC_OFF), IDC_FAST);

    // Arrow keys step through the group (wrapping) and check as they go.
    dlg.GotoDlgCtrl(fast);
    // Up from the first button wraps to the last one, and Down from there wraps back to the first.
    Key(*fast, Qt::Key_Up);
    EXPECT_EQ(CWnd::GetFocus(), dlg.GetDlgItem(IDC_OFF));
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FAST, IDC_OFF), IDC_OFF);
    Key(*CWnd::GetFocus(), Qt::Key_Down);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FAST, IDC_OFF), IDC_FAST);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_BW, IDC_COLOUR), IDC_COLOUR);

    dlg.CheckRadioButton(IDC_FAST, IDC_OFF, IDC_OFF);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FAST, IDC_OFF), IDC_OFF);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_FAST), BST_UNCHECKED);
    // Reads the controls back into the members without closing the dialog: IDC_OFF gives mode 2
    // and IDC_COLOUR gives print 1.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.mode, 2);
    EXPECT_EQ(dlg.print, 1);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ControlNotificationsReachTheDialog) {
    SettingsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_SETTINGS, &Host()));
    dlg.ShowWindow(SW_SHOW);
    Pump();
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_NAME));
    // Cleared after the focus has reached the name field, so that only what follows is counted.
    dlg.commands.clear();
    // Each character sends one EN_CHANGE. The field held "probe" and ends as "ab", so moving the
    // focus there must have selected the old text for the first character to replace.
    Type(*dlg.GetDlgItem(IDC_NAME), "ab");
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDC_COUNT));
    // The member starts as 1, so the box is checked and this click clears it.
    dlg.GetDlgItem(IDC_ENABLED)->SendMessage(BM_CLICK);
    auto count = [&](int id, int code) {
        return std::count(dlg.commands.begin(), dlg.commands.end(), std::make_pair(id, code));
    };
    EXPECT_EQ(count(IDC_NAME, EN_CHANGE), 2);
    EXPECT_EQ(count(IDC_NAME, EN_KILLFOCUS), 1);
    EXPECT_EQ(count(IDC_COUNT, EN_SETFOCUS), 1);
    EXPECT_EQ(count(IDC_ENABLED, BN_CLICKED), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_ENABLED), BST_UNCHECKED);
    CString name;
    dlg.GetDlgItemText(IDC_NAME, name);
    EXPECT_EQ(name.str(), "ab");
    dlg.DestroyWindow();
}

// A modeless panel that hides on Esc and close, and logs tab notifications.
class PanelDialog : public CDialog {
public:
    PanelDialog() : CDialog(IDD_PANEL) {}
    // The tab is read at the time of the notification, so an entry shows whether the change had
    // happened yet.
    std::vector<std::pair<UINT, int>> notes; // code, current tab
    // While set, OnNotify refuses every change of tab.
    bool vetoChange = false;
    CListBox list;
    std::vector<int> listCommands;

protected:
    BOOL OnInitDialog() override {
        // The base call comes first and runs the exchange, which binds list to the control of the
        // template.
        CDialog::OnInitDialog();
        auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_TABS));
        TCITEM item{};
        item.mask = TCIF_TEXT;
        // The item structure wants a writable pointer, hence the cast; the literal must not be
        // written to, and inserting only reads it.
        item.pszText = const_cast<LPSTR>("Graph Print");
        tabs->SendMessage(TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        item.pszText = const_cast<LPSTR>("Sheet Print");
        tabs->SendMessage(TCM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item));
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_LIST, list); }
    // The base version is not called, so the window and its contents survive and must be ended
    // with DestroyWindow.
    void OnCancel() override { ShowWindow(SW_HIDE); }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // FALSE leaves the notifications of other controls unhandled.
        if (header->idFrom != IDC_TABS) return FALSE;
        // Asks the control itself: during TCN_SELCHANGING this is still the old tab, during
        // TCN_SELCHANGE the new one.
        int current = static_cast<int>(::SendMessage(header->hwndFrom, TCM_GETCURSEL));
        notes.emplace_back(header->code, current);
        *result = header->code == TCN_SELCHANGING && vetoChange ? 1 : 0;
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDC_LIST) listCommands.push_back(HIWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

TEST_F(DialogTest, ModelessDialogHidesOnEscAndShowsAgain) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PANEL, &Host()));
    Pump();
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.list.AddString("first");
    Key(dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    // WM_CLOSE ends in OnCancel too, so it may hide the panel but not destroy it.
    dlg.SendMessage(WM_CLOSE);
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.IsWindowVisible());
    // The entry was added before hiding; showing the panel again must not rebuild its controls.
    EXPECT_EQ(dlg.list.GetCount(), 1);
    EXPECT_TRUE(dlg.DestroyWindow());
    // The list is a member of the dialog object, but its window is a child and goes with the
    // parent.
    EXPECT_FALSE(IsWindow(dlg.list.m_hWnd));
}

TEST_F(DialogTest, TabControlAsksBeforeChangingAndTellsAfter) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PANEL, &Host()));
    Pump();
    auto* tabs = static_cast<CTabCtrl*>(dlg.GetDlgItem(IDC_TABS));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(dlg.notes.empty());

    // This message changes the tab the way a user does, with the question first and the report
    // after; SetCurSel at the end of this test sends neither.
    tabs->SendMessage(TCM_SETCURFOCUS, 1);
    EXPECT_EQ(dlg.notes,
              (std::vector<std::pair<UINT, int>>{{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 1}}));
    dlg.notes.clear();
    dlg.vetoChange = true;
    RECT first;
    ASSERT_TRUE(tabs->GetItemRect(0, &first));
    // Pressed in the middle of the tab that is not selected. With the veto only the question
    // arrives, and tab 1 stays.
    Press(*tabs, CPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2));
    EXPECT_EQ(dlg.notes, (std::vector<std::pair<UINT, int>>{{TCN_SELCHANGING, 1}}));
    EXPECT_EQ(tabs->GetCurSel(), 1);

    dlg.notes.clear();
    dlg.vetoChange = false;
    Press(*tabs, CPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(dlg.notes.size(), 2u);

    dlg.notes.clear();
    // Returns the tab selected before, which is 0 after the allowed click above.
    EXPECT_EQ(tabs->SetCurSel(1), 0);
    EXPECT_TRUE(dlg.notes.empty());
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ListPasswordAndIconControlsOfATemplate) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_PANEL, &Host()));
    Pump();
    // DDX_Control bound the member to the template's list box in place.
    ASSERT_EQ(dlg.GetDlgItem(IDC_LIST), &dlg.list);
    RECT r = ChildRect(dlg, &dlg.list);
    RECT want = Pixels(dlg.GetBaseUnits(), 10, 25, 80, 45);
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    for (const char* s : {"beta", "alpha", "gamma"})
        dlg.list.AddString(s);
    // A selection made by the program sends no command; LBN codes are for what the user does.
    dlg.list.SetCurSel(1);
    EXPECT_TRUE(dlg.listCommands.empty());
    // A start of -1 searches from the first entry, and case is ignored. Index 2 is where "gamma"
    // was added, so the list keeps the order of insertion.
    EXPECT_EQ(dlg.list.FindStringExact(-1, "GAMMA"), 2);
    CString text;
    dlg.list.GetText(1, text);
    EXPECT_EQ(text.str(), "alpha");

    auto* secret = dynamic_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SECRET)->GetWidget());
    ASSERT_NE(secret, nullptr);
    // Password mode changes only what is displayed; the text read back below is the plain one.
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    dlg.SetDlgItemText(IDC_SECRET, "hidden");
    CString back;
    dlg.GetDlgItemText(IDC_SECRET, back);
    EXPECT_EQ(back.str(), "hidden");

    auto* icon = dynamic_cast<QLabel*>(dlg.GetDlgItem(IDC_ICON)->GetWidget());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().width(), 16);
    dlg.DestroyWindow();
}

// A dialog without controls whose client area is drawn and handled by the
// program, like a view.
class GadgetHost : public CDialog {
public:
    GadgetHost() : CDialog(IDD_GADGET) {}
    std::vector<UINT> seen;
    // Starts outside the client area, so a press that does not arrive cannot pass for a click.
    CPoint click{-1, -1};

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Noted before the base class handles it, so messages that CDialog consumes itself are
        // recorded too.
        seen.push_back(msg);
        if (msg == WM_LBUTTONDOWN) click = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return CDialog::WindowProc(msg, wParam, lParam);
    }
};

TEST_F(DialogTest, GadgetDialogReceivesInputLikeAView) {
    GadgetHost dlg;
    ASSERT_TRUE(dlg.Create(IDD_GADGET, &Host()));
    dlg.ShowWindow(SW_SHOW);
    Pump();
    dlg.seen.clear();
    Press(dlg, CPoint(30, 20));
    Release(dlg, CPoint(30, 20));
    EXPECT_EQ(dlg.click, CPoint(30, 20));
    // 120 is one notch of the wheel.
    Wheel(dlg, CPoint(30, 20), 120);
    Key(dlg, Qt::Key_A, Qt::NoModifier, "a");
    // The interval is far longer than the test runs; Tick delivers the timer message without
    // waiting for it.
    dlg.SetTimer(7, 1000);
    EXPECT_TRUE(Tick(dlg, 7));
    dlg.PostMessage(WM_USER + 1, 3, 4);
    dlg.Invalidate();
    // The posted message and the repaint are only queued up to here and arrive while the queue is
    // pumped.
    Pump();
    // Looks for presence only: order and number of the messages are left open.
    auto has = [&](UINT m) {
        return std::find(dlg.seen.begin(), dlg.seen.end(), m) != dlg.seen.end();
    };
    for (UINT m :
         std::initializer_list<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYDOWN,
                                     WM_CHAR, WM_TIMER, static_cast<UINT>(WM_USER + 1), WM_PAINT})
        EXPECT_TRUE(has(m)) << std::hex << m;
    EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    dlg.DestroyWindow();
}

// Ends itself from a posted command once its modal loop runs.
class SelfEndingDialog : public CDialog {
public:
    SelfEndingDialog() : CDialog(IDD_EMPTY) {}
    bool visibleAtOk = false;

protected:
    BOOL OnInitDialog() override {
        // Posted, not sent, so it waits in the queue until the modal loop fetches it. That makes
        // OnOK run from inside the loop, after the dialog has been set up.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return CDialog::OnInitDialog();
    }
    void OnOK() override {
        // Read before the base call, which ends the dialog.
        visibleAtOk = IsWindowVisible();
        CDialog::OnOK();
    }
};

TEST_F(DialogTest, ModalLoopRunsUntilEndDialog) {
    const char* was = getenv("KQ_NONINTERACTIVE");
    // A copy is needed because the pointer from getenv need not stay valid once the variable is
    // removed.
    std::string saved = was ? was : "";
    // With the variable set, DoModal would take the default answer and not run a real loop.
    unsetenv("KQ_NONINTERACTIVE");
    SelfEndingDialog dlg;
    // A guard so that a broken loop fails instead of hanging.
    QTimer::singleShot(5000, [&dlg] { dlg.EndDialog(IDABORT); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.visibleAtOk);
    // The object outlives its window, and its handle must be cleared when the loop has ended.
    EXPECT_EQ(dlg.m_hWnd, 0u);
    if (was) setenv("KQ_NONINTERACTIVE", saved.c_str(), 1);
}

TEST_F(DialogTest, NonInteractiveModalDialogsTakeTheirDefault) {
    setenv("KQ_NONINTERACTIVE", "1", 1);
    SettingsDialog settings;
    settings.count = 9;
    // The default here is OK, which runs the exchange in both directions; the 9 has to survive the
    // way into the control and back.
    EXPECT_EQ(settings.DoModal(), IDOK);
    EXPECT_EQ(settings.count, 9);
    // No template has this id, so the dialog cannot be made and DoModal reports -1, which differs
    // from every button result.
    CDialog missing(999u);
    EXPECT_EQ(missing.DoModal(), -1);
}

} // namespace
