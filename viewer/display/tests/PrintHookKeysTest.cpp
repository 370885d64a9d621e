// The Sheet window's print dialog driven by real Qt key and mouse events in
// both builds: nine digits typed into each page field leave seven, the
// Pages choice is clicked, and OK hands the typed range to the sheet. The
// English build types into the hook's own fields (empty at the start); the
// Japanese build into the dialog's own fields (holding the dialog's pages).
#include "GuiFixture.h"

#include "PrintRangeHook.h"

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/ModalHooks.h"
#include "platform/Print.h"
#include "platform/PrintDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PrintHookKeys : public kqtest::GuiFixture,
                      public ::testing::WithParamInterface<kq::BuildFlavour> {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(GetParam());
        HookedPrintRange() = {};
    }
    void TearDown() override {
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
    }

    static std::string FieldText(HWND dialog, int id) {
        char text[32] = {};
        ::GetDlgItemText(dialog, id, text, sizeof text);
        return text;
    }
    // Selects the field's text and types over it, key by key.
    void TypeInto(HWND dialog, int id, const char* digits) {
        HWND field = ::GetDlgItem(dialog, id);
        ASSERT_TRUE(field != 0);
        ::SendMessage(field, EM_SETSEL, 0, -1);
        Type(*CWnd::FromHandle(field), QString::fromLatin1(digits));
    }
    void Click(HWND control) {
        CWnd* wnd = CWnd::FromHandle(control);
        RECT r;
        wnd->GetClientRect(&r);
        const CPoint at(6, (r.bottom - r.top) / 2);
        Press(*wnd, at);
        Release(*wnd, at);
        Pump();
    }
};

TEST_P(PrintHookKeys, NineTypedDigitsLeaveSevenAndOkHandsTheRangeToTheSheet) {
    const bool japanese = GetParam() == kq::BuildFlavour::Japanese;
    std::string initialFrom, typedFrom, typedTo;
    kq::ScriptedModals script;
    script.Dialog(
        "KQ_PRINTDLG",
        [&](CDialog& d) {
            kq::PumpMessages(); // the posted text limits arrive
            initialFrom = FieldText(d.m_hWnd, edt1);
            TypeInto(d.m_hWnd, edt1, "123456789");
            TypeInto(d.m_hWnd, edt2, "987654321");
            typedFrom = FieldText(d.m_hWnd, edt1);
            typedTo = FieldText(d.m_hWnd, edt2);
            Click(::GetDlgItem(d.m_hWnd, rad3));
            EXPECT_EQ(::IsDlgButtonChecked(d.m_hWnd, rad3), UINT(BST_CHECKED));
        },
        IDOK);
    CPrintInfo info;
    info.m_pPD->m_pd.nFromPage = 1;
    info.m_pPD->m_pd.nToPage = 9;
    InstallPrintRangeHook(info.m_pPD->m_pd);
    EXPECT_TRUE(kq::DoPreparePrinting(nullptr, &info));

    // The Japanese build keeps the dialog's field with its page in it.
    EXPECT_EQ(initialFrom, japanese ? "1" : "");
    EXPECT_EQ(typedFrom, "1234567");
    EXPECT_EQ(typedTo, "9876543");
    EXPECT_EQ(HookedPrintRange().from, 1234567);
    EXPECT_EQ(HookedPrintRange().to, 9876543);
}

INSTANTIATE_TEST_SUITE_P(Builds, PrintHookKeys,
                         ::testing::Values(kq::BuildFlavour::English, kq::BuildFlavour::Japanese),
                         [](const ::testing::TestParamInfo<kq::BuildFlavour>& info) {
                             return info.param == kq::BuildFlavour::Japanese ? "Japanese"
                                                                             : "English";
                         });

} // namespace
