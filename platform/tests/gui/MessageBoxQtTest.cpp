// The Qt message box: icon, buttons, default button and the answer.
#include "GuiFixture.h"

#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

using kqtest::GuiFixture;

namespace {

// Opens the message box and answers it from a timer, because the call blocks until the box closes.
// The timer callback runs in the box's event loop, copies what the box shows into a Seen and then
// clicks a button or rejects the box. The fixture clears KQ_NONINTERACTIVE so that a box appears
// at all and sets it again afterwards; the last test sets it itself and gets an answer with no box
// to click.
struct Seen {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class MessageBoxQtTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        unsetenv("KQ_NONINTERACTIVE");
    }
    void TearDown() override {
        setenv("KQ_NONINTERACTIVE", "1", 1);
        GuiFixture::TearDown();
    }
    // Shows a box; once it is up, notes what it shows and clicks the given
    // button (NoButton: presses Escape).
    int ShowAndClick(UINT style, QMessageBox::StandardButton click, Seen& seen, WORD language = 0) {
        // Queued before the blocking call below, or nothing would ever answer the box. Capturing
        // seen by reference works because the caller waits in that call.
        QTimer::singleShot(0, [&seen, click] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            // Labels are appended, so a Seen used for several boxes gathers them all, while its
            // other fields describe the latest box.
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            seen.defaultButton = box->standardButton(box->defaultButton());
            if (click == QMessageBox::NoButton)
                box->reject();
            else
                box->button(click)->click();
        });
        // The byte E9 is an accented e in the Windows code page, and the box must show it as that
        // Unicode character.
        return MessageBoxEx(Host().m_hWnd, "Caf\xE9 open?", "Warning", style, language);
    }
};

TEST_F(MessageBoxQtTest, BoxShowsTheStyleAndAnswersTheClickedButton) {
    Seen seen;
    EXPECT_EQ(ShowAndClick(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes, seen),
              IDYES);
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_EQ(seen.text, QString::fromUtf8("Caf\u00e9 open?"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons.size(), 2);
    // MB_DEFBUTTON2 picks the second of Yes and No.
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);

    struct Case {
        UINT style;
        QMessageBox::StandardButton click;
        int answer;
    };
    for (Case c :
         {Case{MB_ABORTRETRYIGNORE, QMessageBox::Retry, IDRETRY},
          Case{MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
          Case{MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY}, Case{MB_OK, QMessageBox::Ok, IDOK}})
        EXPECT_EQ(ShowAndClick(c.style, c.click, seen), c.answer) << c.style;
}

TEST_F(MessageBoxQtTest, EscapeAnswersCancel) {
    Seen seen;
    // Escape has no button of its own; rejecting the box must come back as Cancel.
    EXPECT_EQ(ShowAndClick(MB_OKCANCEL | MB_ICONHAND, QMessageBox::NoButton, seen), IDCANCEL);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST_F(MessageBoxQtTest, JapaneseButtons) {
    Seen seen;
    // The language argument alone switches the labels, here to the Japanese words for yes and no.
    ShowAndClick(MB_YESNO, QMessageBox::Yes, seen, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
    EXPECT_TRUE(seen.buttons.contains(QString::fromUtf8("\u306f\u3044")));
    EXPECT_TRUE(seen.buttons.contains(QString::fromUtf8("\u3044\u3044\u3048")));
}

TEST_F(MessageBoxQtTest, NonInteractiveRunsNeverShowTheBox) {
    setenv("KQ_NONINTERACTIVE", "1", 1);
    // The answer is that of the default button, the second one, hence No. No timer is set here, so
    // a box would block the test.
    EXPECT_EQ(MessageBox(Host().m_hWnd, "text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

} // namespace
