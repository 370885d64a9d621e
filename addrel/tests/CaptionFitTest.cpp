// Every caption of the address-setting window, in both languages, measured
// in the font it is drawn in against its box: the list panel before and
// after a search, with a unit selected and while it is edited. The model
// column, whose width the user cannot change, shows its longest name whole.
#include "AddrelFixture.h"
#include "CaptionFitCheck.h"

#include "platform/Flavour.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace addreltest;

namespace {

class CaptionFit : public AddrelFixture, public ::testing::WithParamInterface<kq::BuildFlavour> {
protected:
    // The fixture builds the English window; the Japanese one is built
    // afresh in the same host window with the Japanese flavour in force.
    void SetUp() override {
        AddrelFixture::SetUp();
        if (GetParam() != kq::BuildFlavour::Japanese) return;
        BuildWindow(kq::BuildFlavour::Japanese);
    }
};

TEST_P(CaptionFit, EveryCaptionFitsItsBox) {
    const bool japanese = GetParam() == kq::BuildFlavour::Japanese;
    kqtest::CaptionFitCheck check(japanese ? "AddrelJ" : "AddrelE", japanese ? "ja" : "en");
    check.CheckScreen("list, no units", root);

    std::vector<unitsim::UnitDescription> units = {Unit(0), Unit(1), Unit(2)};
    units[1].searchModel = 0x00100003; // a special version: "(Sp. 3)" follows the name
    StartUnits(units);
    Search();
    ASSERT_EQ(document->GetRowCount(), 3);
    check.CheckScreen("list", root);

    root->SelectRow(1);
    document->ShowRow(1);
    Paint();
    check.CheckScreen("list and form", root);
    // The hint that points to the form lies within the list panel beside it.
    CRect hint, icon, panel;
    root->m_hint->GetRectInRoot(hint);
    root->m_hintIcon->GetRectInRoot(icon);
    dynamic_cast<CGPrimitive*>(root->m_sheet->GetParent())->GetRectInRoot(panel);
    EXPECT_TRUE(root->m_hint->HasState(GS_VISIBLE));
    EXPECT_GE(hint.left, panel.left);
    EXPECT_LE(icon.right, panel.right);
    CRect edit;
    root->m_edit->GetRectInRoot(edit);
    Click(edit.CenterPoint());
    ASSERT_TRUE(root->IsEditing());
    Paint();
    check.CheckScreen("form, editing", root);

    EXPECT_GT(check.Measured(), 0);
    EXPECT_TRUE(check.Clean()) << "Captions cut by their box:\n" << check.Report();

    // The model names, the special version's included, fit their column.
    CGSLabels* models = root->m_columns[2];
    CDC* dc = root->GetBackContext();
    CFont* old = dc->SelectObject(CGFont::GetFontHandle(models->m_font));
    for (int row = 0; row < models->GetRowCount(); ++row) {
        CString text;
        models->GetRowText(row, text);
        EXPECT_LE(dc->GetTextExtent(text).cx + 8, models->GetWidth())
            << kq::ToUtf8(text.GetString()) << " in the model column";
    }
    dc->SelectObject(old);
}

INSTANTIATE_TEST_SUITE_P(Builds, CaptionFit,
                         ::testing::Values(kq::BuildFlavour::English, kq::BuildFlavour::Japanese),
                         [](const ::testing::TestParamInfo<kq::BuildFlavour>& info) {
                             return info.param == kq::BuildFlavour::Japanese ? "Japanese"
                                                                             : "English";
                         });

} // namespace
