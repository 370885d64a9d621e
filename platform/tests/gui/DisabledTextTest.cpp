// Disabled controls still show their text: the print dialog without page
// numbers and without a selection disables its Selection and Pages choices,
// and their labels stay readable on the dialog's button face, read from the
// pixels the controls draw.
#include "GuiFixture.h"

#include "platform/Dialog.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"

#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <map>

namespace {

class DisabledTextTest : public kqtest::GuiFixture {};

// The darkest grey level among the label's pixels (right of the radio's
// indicator), 255 when the label shows nothing.
int DarkestLabelLevel(CWnd* control) {
    QWidget* w = control->GetWidget();
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int indicator = w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 2;
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = indicator; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST_F(DisabledTextTest, DisabledRadioLabelsStayReadableOnTheButtonFace) {
    const int face = qGray(qRgb(GetRValue(GetSysColor(COLOR_BTNFACE)),
                                GetGValue(GetSysColor(COLOR_BTNFACE)),
                                GetBValue(GetSysColor(COLOR_BTNFACE))));
    std::map<int, bool> enabled;
    std::map<int, int> darkest;
    kq::ScriptedModals script;
    script.Dialog(
        "KQ_PRINTDLG",
        [&](CDialog& d) {
            kq::PumpMessages();
            for (int id : {rad1, rad2, rad3}) {
                CWnd* radio = CWnd::FromHandle(::GetDlgItem(d.m_hWnd, id));
                ASSERT_NE(radio, nullptr);
                enabled[id] = radio->IsWindowEnabled() != FALSE;
                darkest[id] = DarkestLabelLevel(radio);
            }
        },
        IDCANCEL);
    CPrintDialog dialog(FALSE, PD_NOSELECTION | PD_NOPAGENUMS);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    EXPECT_TRUE(enabled[rad1]);
    EXPECT_FALSE(enabled[rad2]);
    EXPECT_FALSE(enabled[rad3]);
    // The enabled label is black; a disabled one grey, well apart from the
    // face it stands on (Qt's own disabled grey is within a few levels of it).
    EXPECT_LT(darkest[rad1], 64);
    for (int id : {rad2, rad3})
        EXPECT_LE(darkest[id], face - 48) << "radio " << id << " face " << face;
}

} // namespace
