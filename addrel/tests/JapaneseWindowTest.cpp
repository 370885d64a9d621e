// The Japanese build of the address-setting window against simulated units
// on loopback: the list, the form and the failure message read in Japanese,
// and host names in code page 932 are cut to their fields by whole
// characters.
#include "AddrelFixture.h"

#include "gadget/GTextEdit.h"
#include "gadget/GTogIconButton.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace addreltest;

namespace {

std::string Sjis(const char* utf8) { return kq::FromUtf8(utf8, 932); }
std::string Utf8(const CString& sjis) { return kq::ToUtf8(sjis.GetString(), 932); }

std::string TextOf(CGPrimitive* gadget) {
    CString text;
    gadget->GetText(text);
    return Utf8(text);
}

class JapaneseWindowTest : public AddrelFixture {
protected:
    // The fixture builds the English window; the Japanese one is built
    // afresh in the same host window with the Japanese flavour in force.
    void SetUp() override {
        AddrelFixture::SetUp();
        BuildWindow(kq::BuildFlavour::Japanese);
    }
    void ClickGadget(CGPrimitive* gadget) {
        CRect r;
        gadget->GetRectInRoot(r);
        Click(r.CenterPoint());
    }
    // The texts of the form's labels, buttons and toggles in their order.
    std::vector<std::string> FormTexts() {
        std::vector<std::string> texts;
        for (int n = 0; n < root->m_form->GetChildCount(); ++n) {
            auto* gadget = dynamic_cast<CGPrimitive*>(root->m_form->GetChild(n));
            if (!gadget || dynamic_cast<CGText*>(gadget) || gadget == root->m_errorLine) continue;
            const std::string text = TextOf(gadget);
            if (!text.empty()) texts.push_back(text);
        }
        return texts;
    }
};

TEST_F(JapaneseWindowTest, ListFormAndFailureMessageReadInJapanese) {
    StartUnits(3);
    EXPECT_EQ(TextOf(root->m_message), "Zorvex を検索してください。");
    EXPECT_EQ(TextOf(root->m_search), "検索");
    Search();
    ASSERT_EQ(document->GetRowCount(), 3);

    std::vector<std::string> titles;
    for (CGSLabels* column : root->m_columns)
        titles.push_back(Utf8(column->GetTitle()));
    EXPECT_EQ(titles, (std::vector<std::string>{"ホスト名", "製造番号", "機種", "バージョン",
                                                "オプション", "MAC アドレス"}));
    EXPECT_EQ(Utf8(root->m_checks->GetTitle()), "確認");
    EXPECT_EQ(TextOf(root->m_message), "設定する Zorvex を選択してください。");
    EXPECT_EQ(TextOf(root->m_hint), "右側の画面で設定します。");
    // The cells' formats and names stay as in the English build.
    EXPECT_EQ(Cell(2, 0), "Zorvex");
    EXPECT_EQ(Cell(4, 0), "/F4 /Y2");

    EXPECT_EQ(FormTexts(),
              (std::vector<std::string>{
                  "設定変更", "適用", "解除", "取消", "ホスト名", "IP アドレスを自動取得",
                  "IP アドレス", "サブネットマスク", "ゲートウェイ", "DNS 情報を自動取得",
                  "優先 DNS サーバ", "代替 DNS サーバ", "ドメイン名", "優先ドメイン接尾辞",
                  "代替ドメイン接尾辞", "ホスト名を DNS に登録する"}));

    // A refused store: message 5000 in Japanese, under the shared caption.
    root->SelectRow(1);
    document->ShowRow(1);
    Paint();
    ClickGadget(root->m_edit);
    ASSERT_TRUE(root->IsEditing());
    sim.SetUdpFault(1, kUnitCommandSet, unitsim::UdpFault::Refuse, 1);
    kq::RecordingMessageBoxes boxes;
    root->m_hostName->SetValueText("never");
    ClickGadget(root->m_apply);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(kq::ToUtf8(shown[0].text, 932), "W5000\n保存に失敗しました。");
    EXPECT_EQ(sim.State(1).sets, 0);
}

TEST_F(JapaneseWindowTest, HostNamesInCodePage932AreCutByWholeCharacters) {
    // 36 double-byte characters (72 bytes): the unit itself can only send
    // 71 of them, ending in a lone lead byte; the list keeps 35 whole
    // characters and the 63-byte form field 31.
    std::string name;
    for (int i = 0; i < 36; ++i)
        name += Sjis("ア");
    std::vector<unitsim::UnitDescription> units = {Unit(0)};
    units[0].network.hostName = name;
    StartUnits(units);
    Search();
    ASSERT_EQ(document->GetRowCount(), 1);
    EXPECT_EQ(Cell(0, 0), name.substr(0, 70));

    root->SelectRow(0);
    document->ShowRow(0);
    Paint();
    CString field;
    root->m_hostName->GetValueText(field);
    EXPECT_EQ(std::string(field.GetString()), name.substr(0, 62));
}

} // namespace
