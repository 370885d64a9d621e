// The viewer message table: numbers, kinds, buttons and texts of the rows,
// and the owner of the box while a modal dialog is up.
#include "MessageHelper.h"
#include "ViewerResource.h"

#include "GuiFixture.h"

#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"

#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

struct RowCase {
    int row;
    const char* extra;
    int answer;
    const char* caption;
    const char* text;
    UINT style;
};

TEST(ViewerMessages, RowsShowTheirNumberKindButtonsAndText) {
    const RowCase cases[] = {
        {9, nullptr, IDYES, "Information",
         "M3110\nThis file is not synchronized.\nSynchronize data file?",
         MB_YESNO | MB_ICONINFORMATION},
        {7, nullptr, IDCANCEL, "Warning",
         "W3108\nThis file already exists. \nReplace the existing file?",
         MB_OKCANCEL | MB_ICONWARNING},
        {3, "/data/run 1.kqd", IDOK, "Error", "E0212\nCan't read file.\n/data/run 1.kqd",
         MB_OK | MB_ICONERROR},
        {0, nullptr, IDOK, "Error", "E0002\nInsufficient Memory.Please close at once.",
         MB_OK | MB_ICONERROR},
        // The viewer's own rows do not take an extra text.
        {13, "ignored", IDOK, "Error", "E3114\nThe number of data samples exceeds 5M points.",
         MB_OK | MB_ICONERROR},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.row);
        kq::RecordingMessageBoxes boxes({c.answer});
        CMessageHelper helper;
        EXPECT_EQ(helper.Show(c.row, c.extra), c.answer);
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].style, c.style);
    }
}

TEST(ViewerMessages, ARowOutsideTheTableShowsNothing) {
    kq::RecordingMessageBoxes boxes;
    CMessageHelper helper;
    for (int row : {-1, 1, 25, 1000})
        EXPECT_EQ(helper.Show(row), 0) << row;
    EXPECT_TRUE(boxes.Shown().empty());
}

class ViewerMessageOwner : public kqtest::GuiFixture {};

TEST_F(ViewerMessageOwner, TheBoxBelongsToTheFrameOrToTheModalDialogThatDisabledIt) {
    kq::RecordingMessageBoxes boxes;
    CMessageHelper helper(&Host());
    helper.Show(kMsgNoData);

    // A modal dialog of the frame is up while the message comes.
    CDialog dialog(IDD_STATUS, &Host());
    HWND dialogWindow = 0;
    BOOL frameEnabled = TRUE;
    kq::ScriptedModals script;
    script.Dialog(
        IDD_STATUS,
        [&](CDialog& live) {
            live.ShowWindow(SW_SHOW);
            dialogWindow = live.m_hWnd;
            frameEnabled = Host().IsWindowEnabled();
            helper.Show(kMsgNotSynchronized);
        },
        IDCANCEL);
    dialog.DoModal();

    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, Host().m_hWnd);
    EXPECT_FALSE(frameEnabled);
    EXPECT_NE(dialogWindow, static_cast<HWND>(0));
    EXPECT_EQ(shown[1].owner, dialogWindow);
}

// The same through a real modal loop: the dialog asks for the message from
// a message it posted to itself once it runs.
class AskingDialog : public CDialog {
public:
    static constexpr UINT kAsk = WM_USER + 5;
    AskingDialog(CWnd* parent, CMessageHelper& helper)
        : CDialog(IDD_STATUS, parent), m_helper(helper) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        PostMessage(kAsk);
        return TRUE;
    }
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (msg != kAsk) return CDialog::OnWndMsg(msg, wParam, lParam, result);
        shownIn = m_hWnd;
        answer = m_helper.Show(kMsgFileExistsReplace);
        EndDialog(IDOK);
        *result = 0;
        return TRUE;
    }
    int answer = -1;
    HWND shownIn = 0;

private:
    CMessageHelper& m_helper;
};

TEST_F(ViewerMessageOwner, InARunningModalLoopTheBoxBelongsToTheDialog) {
    // A real modal loop, not the non-interactive answer of the tests.
    const char* was = std::getenv("KQ_NONINTERACTIVE");
    const std::string nonInteractive = was ? was : "";
    unsetenv("KQ_NONINTERACTIVE");
    kq::RecordingMessageBoxes boxes({IDCANCEL});
    CMessageHelper helper(&Host());
    AskingDialog dialog(&Host(), helper);
    // A loop that never gets its message fails the test instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { dialog.EndDialog(IDABORT); });
    guard.start(10000);
    const INT_PTR result = dialog.DoModal();
    if (!nonInteractive.empty()) setenv("KQ_NONINTERACTIVE", nonInteractive.c_str(), 1);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.answer, IDCANCEL);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(dialog.shownIn, static_cast<HWND>(0));
    EXPECT_EQ(shown[0].owner, dialog.shownIn);
    EXPECT_TRUE(Host().IsWindowEnabled()) << "enabled again after the dialog";
}

} // namespace
