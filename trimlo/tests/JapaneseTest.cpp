// TrimloJ, the Japanese calibrator, in-process against the simulated unit:
// the step texts take their values in the order of the Japanese sentences,
// the screens, messages and dialogs read in Japanese, a calibration sends
// the unit exactly what TrimloE sends, and every cut of a text in code page
// 932 (labels, the host entry, the password) keeps whole characters.
#include "CalibAppFixture.h"

#include "StepScreens.h"
#include "StepText.h"

#include "calgadget/GLabelEx.h"

#include "gadget/GRootMaster.h"

#include "platform/GdiRecording.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace calibapptest;

std::string Sjis(const char* utf8) {
    return kq::FromUtf8(utf8, 932);
}
std::string Utf8(const std::string& sjis) {
    return kq::ToUtf8(sjis, 932);
}

// ---- Step texts -------------------------------------------------------------------------------

// Distinct values for every fact a step text can name.
StepFacts SampleFacts() {
    StepFacts facts;
    facts.rangeName = "RNG";
    facts.input = "IN-A";
    facts.input1 = "IN-A";
    facts.input2 = "IN-B";
    facts.channel = 1; // shown as 2
    facts.slot = 3;
    facts.channel1 = 2;
    facts.channel2 = 5;
    return facts;
}

// Where each Japanese sentence puts the sample values: every fragment must
// appear exactly once in the formatted text.
struct Placement {
    UINT id;
    std::vector<const char*> fragments;
};
const Placement kPlacements[] = {
    {400, {"KQ410-GLX-R21（RNG 手順 1）"}},
    {401, {"KQ410-GLX-R21（RNG 手順 2）"}},
    {402, {"KQ410-GLX-T37（RNG）"}},
    {403, {"KQ410-T3K-T52（RNG）"}},
    {404, {"KQ412-WFO-T19（RNG 手順 1）"}},
    {405, {"KQ412-WFO-T19（RNG 手順 2）"}},
    {406, {"KQ412-J58-T19（RNG 手順 1）"}},
    {407, {"KQ412-J58-T19（RNG 手順 2）"}},
    {408, {"KQ412-J27-T19（RNG 手順 1）"}},
    {409, {"KQ412-J27-T19（RNG 手順 2）"}},
    {410, {"（10 V 出力レンジ 手順 1）"}},
    {411, {"（10 V 出力レンジ 手順 2）"}},
    {412, {"KQ410-FNE-P85（RNG）"}},
    {470, {"次に、2 ch に IN-A を"}},
    {471, {"モジュール No.3 の 2 ch、\nRNG の", "まず、2 ch に IN-A を"}},
    {472, {"モジュール No.3 の\nRNG の", "2 ch に IN-A を、\n5 ch に IN-B を入力"}},
    {474, {"モジュール No.3 の\nRNG の", "2 ch に IN-A を、\n5 ch に IN-B を入力"}},
    {483, {"モジュール No.3 の\nRNG の", "2 ch に IN-A を、\n5 ch に IN-B を入力"}},
    {477, {"モジュール No.3 の\nRNG の"}},
    {481, {"モジュール No.3 の\nRNG の"}},
    {478, {"間だけに\nIN-A を入力"}},
    {482, {"\nIN-A を入力"}},
    {479, {"モジュール No.3 の 2 ch、", "2 ch から 0 V が"}},
    {480, {"次に、2 ch から 10V を"}},
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// What is wrong with the Japanese text of a step when it is formatted with
// the sample values in the given order; empty when each value sits where
// the sentence puts it.
std::vector<std::string> Misplaced(UINT id, const std::vector<StepFact>& facts) {
    const std::string format = kq::LoadStringText(id);
    const std::optional<std::string> formatted =
        FormatChecked(format, ValuesOf(facts, SampleFacts()));
    if (!formatted) return {"the conversions do not take the argument list"};
    const std::string text = Utf8(*formatted);
    std::vector<std::string> problems;
    const auto placement = std::find_if(std::begin(kPlacements), std::end(kPlacements),
                                        [id](const Placement& p) { return p.id == id; });
    if (placement == std::end(kPlacements)) return {"no placement known"};
    for (const char* fragment : placement->fragments)
        if (Count(text, fragment) != 1) problems.push_back(std::string("not once: ") + fragment);
    for (const char* value : {"RNG", "IN-A", "IN-B", "No.3"})
        if (Count(text, value) > 1) problems.push_back(std::string("twice: ") + value);
    return problems;
}

class JapaneseStepTextTest : public ::testing::Test {
protected:
    void SetUp() override { kq::SetBuildFlavour(kq::BuildFlavour::Japanese); }
    void TearDown() override { kq::SetBuildFlavour(kq::BuildFlavour::English); }
};

TEST_F(JapaneseStepTextTest, EveryTitleAndExplanationPutsItsValuesWhereItsSentenceDoes) {
    for (UINT id : StepTextIds()) {
        SCOPED_TRACE(id);
        const std::vector<std::string> problems =
            Misplaced(id, FactsOfText(id, kq::BuildFlavour::Japanese));
        EXPECT_TRUE(problems.empty()) << problems.front() << "\n"
                                      << Utf8(FormatStepText(id, SampleFacts()));
    }
    // The texts with an order of their own are the ones the resource check
    // lists as reordered.
    std::set<UINT> reordered;
    for (const StepTextRow& row : StepTextRows())
        if (row.flavour == kq::BuildFlavour::Japanese) reordered.insert(row.textId);
    EXPECT_EQ(reordered, (std::set<UINT>{470, 471, 472, 474, 477, 479, 481, 483}));
}

TEST_F(JapaneseStepTextTest, ASwappedEntryInACopyOfTheTableIsCaught) {
    auto japaneseFacts = [](UINT id) {
        std::vector<StepTextRow> copy = StepTextRows();
        for (StepTextRow& row : copy)
            if (row.textId == id && row.flavour == kq::BuildFlavour::Japanese) return row.facts;
        return std::vector<StepFact>{};
    };
    struct Case {
        const char* name;
        UINT id;
        StepFact a, b;
    };
    const Case cases[] = {
        // Same kinds of value: formatted, but into the wrong places.
        {"the two channels", 472, StepFact::Channel1, StepFact::Channel2},
        {"the two inputs", 483, StepFact::Input1, StepFact::Input2},
        // A number read as text: refused before formatting.
        {"slot and range name", 477, StepFact::Slot, StepFact::RangeName},
        {"channel and input", 470, StepFact::ChannelNumber, StepFact::Input},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StepFact> facts = japaneseFacts(c.id);
        ASSERT_FALSE(facts.empty());
        EXPECT_TRUE(Misplaced(c.id, facts).empty());
        auto a = std::find(facts.begin(), facts.end(), c.a);
        auto b = std::find(facts.begin(), facts.end(), c.b);
        ASSERT_TRUE(a != facts.end() && b != facts.end());
        std::iter_swap(a, b);
        EXPECT_FALSE(Misplaced(c.id, facts).empty());
    }
    // The English order given to a reordered Japanese text is refused too,
    // and the screen then shows the text unformatted.
    EXPECT_FALSE(Misplaced(471, FactsOfText(471, kq::BuildFlavour::English)).empty());
}

// ---- TrimloJ against the simulated unit --------------------------------------------------------

class TrimloJTest : public CalibAppTest {
protected:
    void SetUp() override {
        CalibAppTest::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    }

    // The texts of a page's labels and buttons, in their order.
    std::vector<std::string> PageTexts(int page) {
        std::vector<std::string> texts;
        auto* screen = Root()->GetSelector()->GetChild(page);
        for (int n = 0; screen && n < screen->GetChildCount(); ++n) {
            auto* gadget = dynamic_cast<CGPrimitive*>(screen->GetChild(n));
            if (!gadget || gadget->GetId() == kHostEntryId) continue;
            CString text;
            gadget->GetText(text);
            if (!text.IsEmpty()) texts.push_back(Utf8(text.GetString()));
        }
        return texts;
    }
    CGPrimitive* OnPage(int id) {
        const int page = Root()->GetSelector()->m_currentPage;
        return dynamic_cast<CGPrimitive*>(
            Root()->GetSelector()->GetChild(page)->FindDescendantById(id));
    }
    std::string TextOnPage(int id) {
        CString text;
        OnPage(id)->GetText(text);
        return Utf8(text.GetString());
    }

    struct StepTexts {
        std::string title, explanation, input;
    };
    // Channel 2, range 9 of the kind-0 module in slot 0 through both step
    // pages; the texts of each page and the requests the unit received.
    std::vector<StepTexts> CalibrateKind0Range9(std::vector<unitsim::LogEntry>& requests) {
        std::vector<StepTexts> pages;
        Click(CentreOf(kFirstModuleButtonId));
        EXPECT_EQ(Root()->GetSelector()->m_currentPage, 1);
        for (const auto& [id, value] :
             {std::pair{kChannelChooserId, 2}, std::pair{kRangeChooserId, 9}}) {
            Gadget(id)->SetIntValue(value);
            Gadget(id)->FireCallback(GEV_CHANGED);
        }
        m_sim.ClearLog();
        Click(kNextButton);
        for (int step = 0; step < 2; ++step) {
            EXPECT_EQ(Root()->GetSelector()->m_currentPage, 6 + step);
            pages.push_back({TextOnPage(kStepTitleId), TextOnPage(kStepExplanationId),
                             TextOnPage(kFirstValueLabelId)});
            Click(kCalibrateButton);
        }
        EXPECT_EQ(Root()->GetSelector()->m_currentPage, 1);
        EXPECT_EQ(Calib()->IsChannelPending(0, 2), 1);
        requests = m_sim.Log();
        return pages;
    }
};

TEST_F(TrimloJTest, ScreensMenusAndHelpReadInJapanese) {
    StartUnit();
    ASSERT_TRUE(Start());
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Calibrator");
    CString menu;
    frame->GetMenu()->GetMenuString(0, menu, MF_BYPOSITION);
    EXPECT_EQ(Utf8(menu.GetString()), "ファイル(&F)");
    EXPECT_EQ(Utf8(frame->StatusBar().GetPaneText(0).GetString()), "レディ");

    // The Connect button's help in the status bar, before it is used.
    Move(*View(), CentreOf(kConnectButtonId));
    Pump();
    EXPECT_EQ(Utf8(frame->StatusBar().GetPaneText(0).GetString()), "KQ/ZR に接続します");
    Connect();
    EXPECT_EQ(PageTexts(0),
              (std::vector<std::string>{"ユニット情報", "IP アドレス/ホスト名", "機種", "製造番号",
                                        "MAC アドレス", "バージョン", "電源周波数", "接続", "切断",
                                        "確認", "Zorvex /Y2 /F4 (Sp. 5)", "KQS000042",
                                        "00:80:4c:10:00:01", "R 3.18", "60Hz"}));

    // Hovering over the kind-0 module's button offers 校正 above its name.
    auto* button = dynamic_cast<CGModuleButton*>(Gadget(kFirstModuleButtonId));
    ASSERT_NE(button, nullptr);
    Move(*View(), CentreOf(kFirstModuleButtonId));
    Pump();
    ASSERT_TRUE(button->IsHovered());
    kq::CRecordingDC dc;
    button->Draw(&dc);
    std::vector<std::string> drawn;
    for (const kq::DrawCall& call : dc.Calls())
        if (!call.text.empty()) drawn.push_back(Utf8(call.text));
    EXPECT_EQ(drawn, (std::vector<std::string>{"校正", "KQ410-GLX-R21", "MOD000001"}));

    // The module page's captions, choosers and grid headings.
    Click(CentreOf(kFirstModuleButtonId));
    const std::vector<std::string> module = PageTexts(1);
    for (const char* text :
         {"KQ410-GLX-R21", "モジュール", "製造番号", "校正日時", "Ch.1", "チャンネル", "レンジ"})
        EXPECT_NE(std::find(module.begin(), module.end(), text), module.end()) << text;

    // Fonts come from the font manager in the Japanese Gothic face of
    // character set 128, and the tool tip is 12 pixels high.
    CToolTip* tip = app->GetRootMaster()->GetToolTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->GetTipFont(), nullptr);
    EXPECT_EQ(tip->GetTipFont()->GetDescription().lfHeight, 12);
    EXPECT_EQ(tip->GetTipFont()->GetDescription().lfCharSet, 128);
}

TEST_F(TrimloJTest, CalibratesKind0Range9AsTrimloEDoesWithJapanesePrompts) {
    std::vector<unitsim::LogEntry> japanese, english;
    StartUnit();
    ASSERT_TRUE(Start());
    Connect();
    const std::vector<StepTexts> pages = CalibrateKind0Range9(japanese);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].title, "KQ410-GLX-R21（RTD(1 mA)600 mV レンジ 手順 1）");
    EXPECT_EQ(pages[0].explanation,
              "モジュール No.0 の 3 ch、\nRTD(1 mA)600 mV レンジ の\n校正を始めます。\n"
              "このレンジは 2 段階で校正します。\nまず、3 ch に 0Ω（短絡） を\n入力します。\n"
              "続いて［校正］ボタンを選択すると\n校正が始まります。");
    EXPECT_EQ(pages[0].input, "0Ω（短絡）");
    EXPECT_EQ(pages[1].title, "KQ410-GLX-R21（RTD(1 mA)600 mV レンジ 手順 2）");
    EXPECT_EQ(pages[1].explanation, "次に、3 ch に 300Ω を\n入力します。\n"
                                    "続いて［校正］ボタンを選択すると\n校正が始まります。");
    EXPECT_EQ(pages[1].input, "300Ω");
    Stop();
    m_sim.Stop();

    kq::SetBuildFlavour(kq::BuildFlavour::English);
    StartUnit();
    ASSERT_TRUE(Start());
    Connect();
    const std::vector<StepTexts> englishPages = CalibrateKind0Range9(english);
    EXPECT_EQ(englishPages[1].input, "300 ohm");

    // The same requests, sequence numbers aside: length, command and body.
    ASSERT_EQ(japanese.size(), 2u);
    ASSERT_EQ(english.size(), japanese.size());
    for (size_t i = 0; i < japanese.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(japanese[i].command, 23u);
        EXPECT_EQ(japanese[i].length, english[i].length);
        EXPECT_EQ(japanese[i].command, english[i].command);
        ASSERT_GT(japanese[i].bytes.size(), 32u);
        EXPECT_EQ(std::vector<uint8_t>(japanese[i].bytes.begin() + 32, japanese[i].bytes.end()),
                  std::vector<uint8_t>(english[i].bytes.begin() + 32, english[i].bytes.end()));
    }
    EXPECT_EQ(unitsim::BeReader(japanese[1].bytes.data(), japanese[1].bytes.size()).Word(40),
              0x101000Au);
}

// The strain modules' second step in the Japanese build: the reference
// values read whole ("117.154Ω", not "17.154Ω"), in labels wide enough for
// them in the build's font.
TEST_F(TrimloJTest, TheStrainReferenceLabelsShowTheirWholeValues) {
    StartUnit();
    ASSERT_TRUE(Start());
    auto* page = dynamic_cast<CGRangeScreen*>(Root()->GetSelector()->GetChild(11));
    ASSERT_NE(page, nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    const char* const values[] = {"117.154Ω", "113.010Ω", "80Ω"};
    for (int kind = 3; kind <= 5; ++kind)
        for (int range = 0; range < 3; ++range) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " range " << range);
            page->SetUpStep({0, kind, 0, range, 0});
            auto* label = dynamic_cast<CGPrimitive*>(page->FindDescendantById(kFirstValueLabelId + 3));
            ASSERT_NE(label, nullptr);
            CString text;
            label->GetText(text);
            EXPECT_EQ(Utf8(text.GetString()), values[range]);
            CFont* old = dc.SelectObject(CGFont::GetFontHandle(label->GetFont(0)));
            EXPECT_LE(dc.GetTextExtent(text).cx, label->GetWidth());
            if (old) dc.SelectObject(old);
        }
}

TEST_F(TrimloJTest, ARefusedWriteShowsW4701InJapanese) {
    StartUnit();
    ASSERT_TRUE(Start());
    Connect();
    CalibrateOnePoint();
    m_sim.SetTcpFault(0, 24, unitsim::TcpFault::Refuse);
    kq::RecordingMessageBoxes boxes;
    frame->SendMessage(WM_COMMAND, ID_FILE_WRITE);
    Pump();
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Utf8(shown[0].text), "W4701\n校正値の書き込みに失敗しました。");
    EXPECT_EQ(Calib()->GetPending(), 1);
}

TEST_F(TrimloJTest, APasswordIsCutBeforeItsThirtiethByteWhenThatStartsACharacter) {
    // 29 single bytes, then あ across bytes 30 and 31: stored from 29 bytes.
    const std::string a29(29, 'a');
    const std::string entry = a29 + Sjis("あ") + "b";
    ASSERT_TRUE(Start());
    app->Document()->SetPasswordWorkFactor(1000);
    kq::ScriptedModals modals;
    modals.Dialog(IDD_NEW_PASSWORD,
                  Typed({{IDC_NEW_PASSWORD, entry}, {IDC_NEW_PASSWORD_AGAIN, entry}}));
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW_PASSWORD);
    Pump();
    ASSERT_EQ(modals.Shown().size(), 1u);
    EXPECT_EQ(Utf8(modals.Shown()[0].caption), "新しいパスワード");
    Close();
    const std::string stored = ReadProfile("Calibrator", "Password");
    EXPECT_TRUE(StoredPasswordMatches(stored, a29));
    EXPECT_FALSE(StoredPasswordMatches(stored, a29 + "\x82"));

    // The full entry passes at the next start; a wrong one is refused with
    // message 4703 in Japanese.
    std::vector<int> messages;
    EXPECT_TRUE(StartTyping(entry, &messages));
    EXPECT_TRUE(messages.empty());
    Stop();
    kq::ScriptedModals prompt;
    prompt.Dialog(IDD_PASSWORD, Typed({{IDC_PASSWORD, Sjis("あいう")}}));
    kq::RecordingMessageBoxes boxes;
    EXPECT_FALSE(Start());
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(Utf8(prompt.Shown()[0].caption), "パスワード");
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Utf8(shown[0].text), "W4703\nパスワードが違います。");
}

TEST_F(TrimloJTest, TextsAreCutAtWholeCharacters) {
    ASSERT_TRUE(Start());
    // The host entry keeps at most 64 bytes: after one single-byte letter,
    // 31 katakana fit, the 32nd would be split and is left out.
    std::string host = "a";
    for (int i = 0; i < 40; ++i)
        host += Sjis("ア");
    Gadget(kHostEntryId)->SetValueText(host.c_str());
    Gadget(kHostEntryId)->FireCallback(GEV_CHANGED);
    EXPECT_EQ(Calib()->GetHost(), host.substr(0, 63));

    // A long explanation in the step page's box: the recording DC measures
    // 6 pixels a byte, so the 218-pixel inside holds 36 bytes and the long
    // Dip switch sentence is cut just before a character that would end
    // there half drawn.
    Root()->GetSelector()->Select(10);
    StepFacts facts = SampleFacts();
    facts.rangeName = Sjis("2000uSTR レンジ");
    const std::string text = FormatStepText(477, facts);
    auto* box = dynamic_cast<CGLabelEx*>(OnPage(kStepExplanationId));
    ASSERT_NE(box, nullptr);
    box->SetText(text.c_str());
    kq::CRecordingDC dc;
    box->Draw(&dc);
    std::string joined;
    int lines = 0;
    for (const kq::DrawCall& call : dc.Calls()) {
        if (call.text.empty()) continue;
        ++lines;
        EXPECT_EQ(call.font.lfCharSet, 128);
        EXPECT_EQ(std::string(call.font.lfFaceName), Sjis("ＭＳ ゴシック"));
        EXPECT_LE(call.text.size(), 36u) << Utf8(call.text);
        // Walking the line by characters ends exactly at its end.
        size_t i = 0;
        while (i < call.text.size())
            i += IsDBCSLeadByte(static_cast<BYTE>(call.text[i])) ? 2 : 1;
        EXPECT_EQ(i, call.text.size()) << Utf8(call.text);
        joined += call.text;
    }
    std::string unbroken = text;
    unbroken.erase(std::remove(unbroken.begin(), unbroken.end(), '\n'), unbroken.end());
    EXPECT_EQ(joined, unbroken);
    EXPECT_GT(lines, static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
}

} // namespace
