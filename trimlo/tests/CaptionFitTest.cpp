// Every caption of the calibrator's screens, in both languages, measured in
// the font it is drawn in against its box: the root's page 0 before and
// after a unit is connected, every module screen and every step screen.
#include "CalibScreensFixture.h"
#include "CaptionFitCheck.h"

#include "calgadget/GSelector.h"

#include "platform/Flavour.h"
#include "platform/ModalHooks.h"

#include <gtest/gtest.h>

namespace {

using calibtest::CalibScreensTest;
using calibtest::ThreeModuleUnit;

class CaptionFit : public CalibScreensTest, public ::testing::WithParamInterface<kq::BuildFlavour> {
protected:
    void SetUp() override {
        kq::SetBuildFlavour(GetParam());
        CalibScreensTest::SetUp();
    }
    void TearDown() override {
        CalibScreensTest::TearDown();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
    }
};

TEST_P(CaptionFit, EveryPageCaptionFitsItsBox) {
    const bool japanese = GetParam() == kq::BuildFlavour::Japanese;
    kqtest::CaptionFitCheck check(japanese ? "TrimloJ" : "TrimloE", japanese ? "ja" : "en");
    check.CheckScreen("page 0, no unit", root);
    Start({ThreeModuleUnit()});
    Connect(Address(0));
    const int pages = calib->GetSelector()->GetChildCount();
    ASSERT_GT(pages, 8) << "the module and step screens";
    for (int page = 0; page < pages; ++page) {
        calib->ShowPage(page);
        check.CheckScreen("page " + std::to_string(page), root);
    }
    calib->ShowPage(0);
    EXPECT_GT(check.Measured(), 0);
    EXPECT_TRUE(check.Clean()) << "Captions cut by their box:\n" << check.Report();
    kq::ScriptedModals drop;
    drop.Dialog(101, {}, IDCANCEL);
    Click(CentreOf(kDisconnectButtonId));
}

INSTANTIATE_TEST_SUITE_P(Builds, CaptionFit,
                         ::testing::Values(kq::BuildFlavour::English, kq::BuildFlavour::Japanese),
                         [](const ::testing::TestParamInfo<kq::BuildFlavour>& info) {
                             return info.param == kq::BuildFlavour::Japanese ? "Japanese"
                                                                             : "English";
                         });

} // namespace
