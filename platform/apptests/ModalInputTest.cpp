// Modal windows answered with real input: mouse and key events posted to the
// windows Qt shows (QTest at the QWindow level, the way the window system
// delivers them), not through the modal script or the message-box hook.
// While a modal window is open its owner and the owner's frame take no
// input and run no accelerators; nested modal windows unwind in order; the
// common dialogs open centred on their owner.
#include "AppFixture.h"

#include "platform/CommonDialogs.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <sys/stat.h>

namespace apptest {
namespace {

// A top-level window of the layer that notes the input messages it gets.
class PlainWnd : public CWnd {
public:
    std::vector<UINT> input;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
            (msg >= WM_KEYFIRST && msg <= WM_KEYLAST))
            input.push_back(msg);
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Runs act once, from whichever event loop is running (a modal window's
// own), as soon as ready holds.
void When(std::function<bool()> ready, std::function<void()> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        if (!ready()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

template <class T> T* ShownModal() {
    auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
    return w && w->isVisible() ? w : nullptr;
}

// Real input: events posted to the window, delivered by Qt to the widget
// under the point or to the window's focus widget.
void ClickOn(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(top, widget->rect().center()));
}
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(window->window()->windowHandle(), key, mods);
}
void Type(QWidget* window, const std::string& text) {
    for (char c : text)
        QTest::keyClick(window->window()->windowHandle(), c);
}

// Input that reaches a layer window past Qt's own modality (as when the
// window system still sends it there): the layer has to hold it back.
void ClickPastQt(CWnd& wnd) {
    QWidget* w = wnd.GetWidget();
    QPointF at(5, 5);
    QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
}
void KeyPastQt(CWnd& wnd, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(wnd.GetWidget(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(wnd.GetWidget(), &up);
}

// Whether a dialog's centre is its owner's centre.
bool CentredOn(QWidget* dialog, CWnd& owner) {
    RECT r;
    owner.GetWindowRect(&r);
    QPoint mine = dialog->frameGeometry().center();
    QPoint theirs = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).center();
    return (mine - theirs).manhattanLength() <= 2;
}

class ModalInputTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const char* was = std::getenv("KQ_NONINTERACTIVE");
        m_nonInteractive = was ? was : "";
        unsetenv("KQ_NONINTERACTIVE");
        // A broken modal window fails the test instead of hanging it.
        m_guard = new QTimer;
        m_guard->setSingleShot(true);
        QObject::connect(m_guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "a modal window did not react to the input";
            while (QWidget* w = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->hide();
                if (QApplication::activeModalWidget() == w) break;
            }
        });
        m_guard->start(120000);
        app->OpenDocumentFile(MakeFile("modal.txt").c_str());
        view = main->GetActiveView();
        ASSERT_NE(view, nullptr);
        Log().clear();
    }
    void TearDown() override {
        delete m_guard;
        if (!m_nonInteractive.empty()) setenv("KQ_NONINTERACTIVE", m_nonInteractive.c_str(), 1);
        AppFixture::TearDown();
    }
    CView* view = nullptr;

private:
    QTimer* m_guard = nullptr;
    std::string m_nonInteractive;
};

enum class Owner { Plain, Dialog, View };
enum class Answer { ClickOk, Enter, Escape };

TEST_F(ModalInputTest, MessageBoxesTakeClicksAndKeysWhileTheirOwnersTakeNone) {
    PlainWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40, 400,
                               300, 0, 0));
    struct Case {
        Owner owner;
        Answer answer;
        int expected;
    };
    const Case cases[] = {
        {Owner::Plain, Answer::ClickOk, IDOK},   {Owner::Plain, Answer::Enter, IDOK},
        {Owner::Plain, Answer::Escape, IDCANCEL}, {Owner::Dialog, Answer::ClickOk, IDOK},
        {Owner::Dialog, Answer::Enter, IDOK},     {Owner::Dialog, Answer::Escape, IDCANCEL},
        {Owner::View, Answer::ClickOk, IDOK},     {Owner::View, Answer::Enter, IDOK},
        {Owner::View, Answer::Escape, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << static_cast<int>(c.owner) << ", answer "
                                        << static_cast<int>(c.answer));
        plain.input.clear();
        // Which windows the box must disable: the owner's top-level window,
        // and for a box over a dialog also the frame the dialog disabled.
        std::vector<CWnd*> disabled;
        bool allDisabled = false;
        auto answerBox = [&] {
            When([] { return ShownModal<QMessageBox>() != nullptr; },
                 [&] {
                     QMessageBox* box = ShownModal<QMessageBox>();
                     allDisabled = true;
                     for (CWnd* w : disabled)
                         allDisabled = allDisabled && !w->IsWindowEnabled();
                     if (c.owner == Owner::Plain) ClickPastQt(plain);
                     switch (c.answer) {
                     case Answer::ClickOk:
                         ClickOn(box->button(QMessageBox::Ok));
                         break;
                     case Answer::Enter:
                         Press(box, Qt::Key_Return);
                         break;
                     case Answer::Escape:
                         Press(box, Qt::Key_Escape);
                         break;
                     }
                 });
        };
        const char* text = "Save the changes?";
        UINT style = MB_OKCANCEL | MB_ICONQUESTION;
        int answer = 0;
        if (c.owner == Owner::Dialog) {
            CDialog ask(IDD_ASK, main);
            bool dialogBackAfterBox = false;
            When([&] { return ask.m_hWnd && ask.IsWindowVisible(); },
                 [&] {
                     disabled = {&ask, main};
                     answerBox();
                     answer = ::MessageBox(ask.m_hWnd, text, "Ask", style);
                     // The box gave the dialog back; the frame stays the
                     // dialog's until the dialog ends.
                     dialogBackAfterBox = ask.IsWindowEnabled() && !main->IsWindowEnabled();
                     Press(ask.GetWidget(), Qt::Key_Escape);
                 });
            EXPECT_EQ(ask.DoModal(), IDCANCEL) << "the dialog takes real keys after the box";
            EXPECT_TRUE(dialogBackAfterBox);
        } else {
            CWnd* owner = c.owner == Owner::Plain ? static_cast<CWnd*>(&plain) : view;
            disabled = {owner->GetTopLevelParent()};
            answerBox();
            answer = ::MessageBox(owner->m_hWnd, text, "Modal", style);
        }
        EXPECT_EQ(answer, c.expected);
        EXPECT_TRUE(allDisabled);
        EXPECT_TRUE(plain.input.empty()) << "the box's input reached its owner";
        EXPECT_TRUE(plain.IsWindowEnabled());
        EXPECT_TRUE(main->IsWindowEnabled());
    }
    plain.DestroyWindow();
}

TEST_F(ModalInputTest, AcceleratorsDoNotRunBehindAMessageBoxOrADialog) {
    When([] { return ShownModal<QMessageBox>() != nullptr; },
         [&] {
             QMessageBox* box = ShownModal<QMessageBox>();
             // Ctrl+G on the box, and Ctrl+G that reaches the view anyway.
             Press(box, Qt::Key_G, Qt::ControlModifier);
             KeyPastQt(*view, Qt::Key_G, Qt::ControlModifier);
             ClickOn(box->button(QMessageBox::Ok));
         });
    EXPECT_EQ(AfxMessageBox("Close the document?", MB_OKCANCEL), IDOK);
    Pump();
    EXPECT_TRUE(Log().empty()) << Log().front();
    // The keys of a modal dialog never pass the frame's accelerators.
    CDialog ask(IDD_ASK, main);
    When([&] { return ask.m_hWnd && ask.IsWindowVisible(); },
         [&] {
             Press(ask.GetWidget(), Qt::Key_G, Qt::ControlModifier);
             KeyPastQt(*view, Qt::Key_G, Qt::ControlModifier);
             Press(ask.GetWidget(), Qt::Key_Escape);
         });
    EXPECT_EQ(ask.DoModal(), IDCANCEL);
    Pump();
    EXPECT_TRUE(Log().empty()) << Log().front();
    // Once the box is gone the same key runs the command.
    KeyPastQt(*view, Qt::Key_G, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(Log(), std::vector<std::string>{"grid"});
}

TEST_F(ModalInputTest, FileDialogTakesATypedNameEnterCancelAndEsc) {
    std::string dir = std::string(std::getenv("HOME")) + "/files";
    ::mkdir(dir.c_str(), 0700);
    std::ofstream(dir + "/data.txt") << "x";
    enum class End { Enter, ClickCancel, Escape };
    struct Case {
        End end;
        INT_PTR result;
        std::string path;
    };
    const Case cases[] = {
        {End::Enter, IDOK, dir + "/data.txt"},
        {End::ClickCancel, IDCANCEL, ""},
        {End::Escape, IDCANCEL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        CFileDialog file(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                         "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", view);
        file.m_ofn.lpstrInitialDir = dir.c_str();
        bool centred = false, ownerDisabled = false;
        When([] { return ShownModal<QFileDialog>() != nullptr; },
             [&] {
                 QFileDialog* d = ShownModal<QFileDialog>();
                 centred = CentredOn(d, *main);
                 ownerDisabled = !main->IsWindowEnabled();
                 Type(d, "data.txt");
                 switch (c.end) {
                 case End::Enter:
                     Press(d, Qt::Key_Return);
                     break;
                 case End::ClickCancel:
                     ClickOn(d->findChild<QDialogButtonBox*>("buttonBox")
                                 ->button(QDialogButtonBox::Cancel));
                     break;
                 case End::Escape:
                     Press(d, Qt::Key_Escape);
                     break;
                 }
             });
        EXPECT_EQ(file.DoModal(), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(file.GetPathName().str(), c.path);
        }
        EXPECT_TRUE(centred);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(main->IsWindowEnabled());
    }
}

TEST_F(ModalInputTest, ColourDialogTakesATypedColourAndEsc) {
    struct Case {
        bool escape;
        INT_PTR result;
        COLORREF colour;
    };
    const Case cases[] = {{false, IDOK, RGB(0x10, 0x20, 0x30)}, {true, IDCANCEL, RGB(200, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escape);
        CColorDialog colour(RGB(200, 0, 0), 0, view);
        bool centred = false, ownerDisabled = false;
        When([] { return ShownModal<QColorDialog>() != nullptr; },
             [&] {
                 QColorDialog* d = ShownModal<QColorDialog>();
                 centred = CentredOn(d, *main);
                 ownerDisabled = !main->IsWindowEnabled();
                 if (c.escape) {
                     Press(d, Qt::Key_Escape);
                     return;
                 }
                 // The HTML field: "#rrggbb".
                 for (QLineEdit* edit : d->findChildren<QLineEdit*>()) {
                     if (!edit->text().startsWith('#')) continue;
                     ClickOn(edit);
                     Press(d, Qt::Key_A, Qt::ControlModifier);
                     Type(d, "#102030");
                     break;
                 }
                 Press(d, Qt::Key_Return);
             });
        EXPECT_EQ(colour.DoModal(), c.result);
        EXPECT_EQ(colour.GetColor(), c.colour);
        EXPECT_TRUE(centred);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_TRUE(main->IsWindowEnabled());
    }
}

} // namespace
} // namespace apptest
