// The edit and combo box controls: keys through PreTranslateMessage and the
// control's handlers, notifications to the parent, limits and lists.
#include "GuiFixture.h"

#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/DialogControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

using kqtest::GuiFixture;
using kqtest::LoggingWnd;

namespace {

// Creates controls under a parent that logs its messages, feeds them keys and direct calls, and
// checks the text, selection and WM_COMMAND codes that follow. A typed key meets the parent's
// PreTranslateMessage first, then the control's own handler, then the default handling, and an
// earlier stage can keep it from the later ones. The fixture's parent takes Enter and Tab at the
// first stage, so the test of the control's handler brings a plain parent of its own.
CString TextOf(const CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text;
}

// A parent that takes Enter and Tab before its edit control does, as the
// drawn windows' editors do.
struct KeyTakingParent : LoggingWnd {
    // The shift state is stored with the key because it has to be read while the message is being
    // handled; afterwards the key may be up again.
    struct Seen {
        WPARAM key;
        bool shift;
    };
    std::vector<Seen> seen;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_TAB))
            return FALSE;
        // GetKeyState sets the high bit of its short result while the key is down, which makes the
        // value negative.
        seen.push_back({msg->wParam, GetKeyState(VK_SHIFT) < 0});
        return TRUE;
    }
};

class ControlsTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), &Host(), 1));
    }
    void TearDown() override {
        // The parent is a child of the host, so it goes before the base class tears down.
        parent.DestroyWindow();
        GuiFixture::TearDown();
    }
    // WM_COMMAND carries the control's id in the low word of wParam and the notification code in
    // the high word. The codes come back in the order of the log, and the list is empty if the
    // control sent none.
    std::vector<WORD> Notifications(WORD id) {
        std::vector<WORD> codes;
        for (auto& r : parent.Messages(WM_COMMAND))
            if (LOWORD(r.wParam) == id) codes.push_back(HIWORD(r.wParam));
        return codes;
    }
    KeyTakingParent parent;
};

TEST_F(ControlsTest, EnterAndShiftTabInAnEditReachThePreTranslateHook) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                            CRect(10, 30, 140, 80), &parent, 10000));
    Type(edit, "ab");
    Key(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    // Qt reports Shift+Tab as a key of its own, Backtab; the hook has to see it as VK_TAB with
    // shift down.
    Key(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(parent.seen.size(), 2u);
    EXPECT_EQ(parent.seen[0].key, static_cast<WPARAM>(VK_RETURN));
    EXPECT_FALSE(parent.seen[0].shift);
    EXPECT_EQ(parent.seen[1].key, static_cast<WPARAM>(VK_TAB));
    EXPECT_TRUE(parent.seen[1].shift);
    EXPECT_EQ(TextOf(edit), "ab") << "taken keys never reach the control";
}

TEST_F(ControlsTest, EditHandlerTakesSomeKeysAndLeavesTheRestToTheControl) {
    struct TabEdit : CEdit {
        std::vector<UINT> taken;
        // Returning without calling the base class keeps the key from the widget; other keys must
        // be passed on or typing would stop working.
        void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
            if (key == VK_TAB || key == VK_RETURN) {
                taken.push_back(key);
                return;
            }
            CEdit::OnKeyDown(key, repeat, flags);
        }
    } edit;
    LoggingWnd plain; // a parent without a hook
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 200, 100), &Host(), 2));
    ASSERT_TRUE(
        edit.Create(WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, CRect(0, 0, 150, 40), &plain, 7));
    Type(edit, "x");
    Key(edit, Qt::Key_Tab, Qt::NoModifier, "\t");
    Key(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    Type(edit, "y");
    EXPECT_EQ(edit.taken, (std::vector<UINT>{VK_TAB, VK_RETURN}));
    EXPECT_EQ(TextOf(edit), "xy");

    // A key a program sends itself also reaches the control's default handling.
    edit.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    // Home has moved the caret in front of "xy", so the new letter lands first.
    Type(edit, "w");
    EXPECT_EQ(TextOf(edit), "wxy");
}

TEST_F(ControlsTest, EditTextLimitSelectionAndNotifications) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &parent, 12));
    // Drops what the creation logged, so that only the typing is counted below.
    parent.log.clear();
    // Of the four letters the first three fit and send one EN_CHANGE each; the refused fourth
    // changes nothing and sends none, hence three codes.
    edit.LimitText(3);
    Type(edit, "abcd");
    EXPECT_EQ(TextOf(edit), "abc") << "the limit counts bytes";
    EXPECT_EQ(Notifications(12), (std::vector<WORD>(3, EN_CHANGE)));

    // Zero lifts the limit of three, under which the five bytes of "hello" pasted back below would
    // not fit.
    edit.LimitText(0);
    edit.SetWindowText("hello");
    // The end is exclusive: 1 to 3 selects the two characters "el".
    edit.SetSel(1, 3);
    int from = -1, to = -1;
    edit.GetSel(from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    // From 0 to -1 selects the whole text, so the cut empties the control and leaves the text on
    // the clipboard for the paste.
    edit.SetSel(0, -1);
    edit.Cut();
    EXPECT_EQ(TextOf(edit), "");
    edit.Paste();
    EXPECT_EQ(TextOf(edit), "hello");

    edit.SetMargins(0, 0);
    // The result packs the left margin in the low word and the right one in the high word, so a
    // single zero checks both.
    EXPECT_EQ(edit.SendMessage(EM_GETMARGINS), 0);

    parent.log.clear();
    edit.SetFocus();
    // Giving the focus to the parent is what takes it from the edit and causes EN_KILLFOCUS.
    parent.SetFocus();
    EXPECT_EQ(Notifications(12), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
}

TEST_F(ControlsTest, EditStylesChooseTheWidget) {
    CEdit password, multi, single;
    ASSERT_TRUE(password.Create(ES_PASSWORD | ES_AUTOHSCROLL, CRect(0, 0, 50, 20), &parent, 1));
    ASSERT_TRUE(multi.Create(ES_MULTILINE, CRect(0, 0, 50, 20), &parent, 2));
    ASSERT_TRUE(single.Create(ES_AUTOHSCROLL, CRect(0, 0, 50, 20), &parent, 3));
    auto* line = qobject_cast<QLineEdit*>(password.GetWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(multi.GetWidget()), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(single.GetWidget()), nullptr);
    EXPECT_FALSE(password.IsWindowVisible());
}

TEST_F(ControlsTest, ComboListSelectionAndNotification) {
    struct Combo : CComboBox {
        int reflected = 0;
        // Sees the control's own notification before the parent does. Returning FALSE lets it
        // travel on, which is why the parent's log holds the same CBN_SELCHANGE that is counted
        // here.
        BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM, LRESULT*) override {
            if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) ++reflected;
            return FALSE;
        }
    } combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 30, 140, 80),
                             &parent, 10001));
    RECT r;
    combo.GetClientRect(&r);
    EXPECT_LT(r.bottom, 50) << "the room for the list is not part of the window";
    for (const char* s : {"one", "two", "three"})
        combo.AddString(s);
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    // An index past the end is refused and also clears the selection, so row 1 is not kept.
    EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    // Selects row 1 again so that the Down key has a row to move from, to row 2.
    combo.SetCurSel(1);
    CString text;
    combo.GetLBText(2, text);
    EXPECT_EQ(text, "three");
    EXPECT_TRUE(Notifications(10001).empty()) << "changes by messages are not notified";

    Key(combo, Qt::Key_Down);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(Notifications(10001), std::vector<WORD>{CBN_SELCHANGE});
    EXPECT_EQ(combo.reflected, 1);

    // Index -1 means the selection field and not a list row; the window then follows it, 14 giving
    // a client height of 20.
    combo.SetItemHeight(-1, 14);
    combo.GetClientRect(&r);
    EXPECT_EQ(r.bottom, 20) << "the selection field is the window";

    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST_F(ControlsTest, ListBoxShowsWholeRowsUnlessNoIntegralHeight) {
    struct Case {
        DWORD style;
        int height;
        bool whole;
    } cases[] = {
        {WS_BORDER | WS_VSCROLL, 100, true},
        {WS_BORDER | WS_VSCROLL, 57, true},
        {WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 57, false},
    };
    for (const Case& c : cases) {
        CListBox list;
        ASSERT_TRUE(
            list.Create(WS_VISIBLE | c.style, CRect(10, 10, 150, 10 + c.height), &Host(), 7));
        // Twenty rows are more than the boxes can show, so the lower edge always falls among rows.
        for (int i = 0; i < 20; ++i)
            list.AddString(("row " + std::to_string(i)).c_str());
        Pump();
        auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
        ASSERT_NE(widget, nullptr);
        CRect client;
        list.GetClientRect(&client);
        // The row height depends on the font, so it is measured and not assumed.
        int row = widget->visualItemRect(widget->item(0)).height();
        int inside = client.Height() - 2 * widget->frameWidth();
        // The box shrinks by less than one row. With rows of 16 and a frame of 1, a height of 57
        // would become 3 * 16 + 2 = 50, which is above 57 - 16 = 41.
        if (c.whole) {
            EXPECT_EQ(inside % row, 0) << c.height << ": " << inside << " / " << row;
            EXPECT_LE(client.Height(), c.height);
            EXPECT_GT(client.Height(), c.height - row);
        } else {
            EXPECT_EQ(client.Height(), c.height);
        }
        // The last row that shows is whole: the row below starts at the edge.
        if (c.whole) {
            EXPECT_EQ(widget->viewport()->height() % row, 0) << c.height;
        }
    }
}

} // namespace
