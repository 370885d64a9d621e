// Column titles of the viewer's tool windows in both builds, measured with
// the font that draws them: each title fits its column at the column's own
// font, so none is drawn in the shrunken title font. One binary holds both
// resource sets.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "ModelFixture.h"

#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "GKQCalculate.h"
#include "GKQCursorControl.h"

#include "gadget/GRootMaster.h"
#include "gadget/GSDigitals.h"
#include "gadget/GSheet.h"

#include "platform/Flavour.h"

#include <memory>

namespace {

class ColumnTitleFit : public kqtest::GuiFixture,
                       public ::testing::WithParamInterface<kq::BuildFlavour> {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(GetParam());
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "W", WS_OVERLAPPEDWINDOW, 20, 20, 800, 400, 0, 0));
    }
    void TearDown() override {
        if (host.GetSafeHwnd()) host.DestroyWindow();
        master.reset();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
    }

    // Every title of the sheet's columns fits at the column's own font.
    void ExpectWholeTitles(CGSheetArray* column) {
        CString title;
        column->GetText(title);
        CClientDC dc(&host);
        EXPECT_EQ(column->FitTitleFont(&dc), column->GetFont(0))
            << "\"" << title.GetString() << "\" does not fit its column of " << column->GetWidth();
    }

    std::unique_ptr<CGRootMaster> master;
    gtest_gadget::RootHost host;
};

TEST_P(ColumnTitleFit, StatisticsTitlesFitTheirColumns) {
    CGKQCalculateRoot root(master.get(), nullptr);
    for (int c = 0; c < CGKQCalculate::kColumns; ++c) {
        CGSDigitals* column = root.GetCalculate()->GetColumn(c);
        ASSERT_NE(column, nullptr);
        CString title;
        column->GetText(title);
        EXPECT_FALSE(title.IsEmpty()) << c;
        ExpectWholeTitles(column);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, ColumnTitleFit,
                         ::testing::Values(kq::BuildFlavour::English, kq::BuildFlavour::Japanese),
                         [](const ::testing::TestParamInfo<kq::BuildFlavour>& info) {
                             return info.param == kq::BuildFlavour::Japanese ? "Japanese"
                                                                             : "English";
                         });

} // namespace
