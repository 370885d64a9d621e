// The print dialog's texts in both builds: the Japanese build shows its own
// Japanese texts, and in either build every label, choice and button holds
// its whole text, measured with the font the control draws it in.
#include "GuiFixture.h"

#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <string>
#include <vector>

namespace {

// Opens the print dialog once per build flavour and checks that its texts fit their controls. A
// scripted modal stands in for the user: its callback runs while the dialog is up, records each
// text with the width it needs and the width it has, and the dialog then ends with IDCANCEL. The
// comparisons happen after DoModal returns, on these records, when the widgets are no longer
// needed.
struct Shown {
    std::string text;
    int needed = 0;
    int width = 0;
};

class PrintDialogText : public kqtest::GuiFixture,
                        public ::testing::WithParamInterface<kq::BuildFlavour> {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // Set before the test body creates the dialog, so the dialog is built in the flavour under
        // test.
        kq::SetBuildFlavour(GetParam());
    }
    void TearDown() override {
        // The flavour is global, so it goes back to English for whatever test runs next.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
    }
};

// Takes out the '&' that marks a shortcut letter, as it is not drawn and would add to the measured
// width: "&Name" counts as "Name".
QString Plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

TEST_P(PrintDialogText, EveryLabelChoiceAndButtonHoldsItsWholeText) {
    const bool japanese = GetParam() == kq::BuildFlavour::Japanese;
    std::vector<Shown> shown;
    std::string caption, allText;
    kq::ScriptedModals script;
    // The script has to be in place before DoModal, which would otherwise wait for a user.
    script.Dialog(
        "KQ_PRINTDLG",
        [&](CDialog& d) {
            // Handles what opening the dialog has queued before any width is read.
            kq::PumpMessages();
            QWidget* dialog = d.GetWidget();
            // A failure here leaves just the callback; shown then stays empty and the size check
            // after DoModal fails as well.
            ASSERT_NE(dialog, nullptr);
            caption = dialog->windowTitle().toStdString();
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().isEmpty()) continue;
                const QString text = Plain(label->text());
                shown.push_back({text.toStdString(),
                                 QFontMetrics(label->font()).horizontalAdvance(text),
                                 label->width()});
            }
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                const QString text = Plain(button->text());
                int needed = QFontMetrics(button->font()).horizontalAdvance(text);
                // A radio button also needs room for its circle and the gap beside it, a push
                // button for a margin on both sides. With a margin of 4, a 30 pixel text would
                // need 38.
                if (qobject_cast<QRadioButton*>(button))
                    needed += button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                              button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                else
                    needed += 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin);
                shown.push_back({text.toStdString(), needed, button->width()});
            }
        },
        IDCANCEL);
    CPrintDialog dialog(FALSE, 0);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    // Guards the loop below, which would pass without checking anything if no control had been
    // found.
    ASSERT_GE(shown.size(), 7u); // two labels, three choices, OK and Cancel
    for (const Shown& s : shown) {
        // The separator keeps two neighbouring texts from joining into a match that neither
        // contains.
        allText += s.text + "|";
        EXPECT_LE(s.needed, s.width) << "\"" << s.text << "\"";
    }
    // The expected Japanese caption is written as UTF-8 bytes, matching what toStdString returns.
    EXPECT_EQ(caption, japanese ? "\xE5\x8D\xB0\xE5\x88\xB7" : "Print"); // 印刷
    // The Japanese build's Cancel: キャンセル.
    EXPECT_EQ(allText.find("\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB") !=
                  std::string::npos,
              japanese)
        << allText;
}

INSTANTIATE_TEST_SUITE_P(Builds, PrintDialogText,
                         ::testing::Values(kq::BuildFlavour::English, kq::BuildFlavour::Japanese),
                         [](const ::testing::TestParamInfo<kq::BuildFlavour>& info) {
                             // Gives each run a readable suffix in its test name in place of an
                             // index.
                             return info.param == kq::BuildFlavour::Japanese ? "Japanese"
                                                                             : "English";
                         });

} // namespace
