// Labels: font fitting in both flavours, setters that only report change,
// the span and time texts with their rounding carries, their drawing, and
// printing with the print font and its shrinking.
#include "PinnedZone.h"
#include "StandardFixture.h"

#include "CaptionFitCheck.h"

#include "platform/GdiRecording.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace gtest_gadget;

namespace {

// Answers -1 for a gadget without a font, which no test expects as a height, so a missing font
// fails the comparison instead of crashing.
int FontHeightOf(CGPrimitive* g) {
    CGFont* f = g->GetFont(0);
    return f ? static_cast<int>(f->m_description.lfHeight) : -1;
}

class LabelTest : public StandardFixture {
protected:
    // Makes a label under the root with white text and no background flag. A font height of 0 or
    // -1 asks for a fitted font and a positive one is taken as given.
    CGLabel* Label(int w, int h, int fontHeight, const char* text, int flags = 0) {
        return new CGLabel(root, 3, GS_ACTIVE, 0, 0, w, h, 0, 0x02000000, GA_LEFT, 0x02FFFFFF,
                           fontHeight, flags, text);
    }
};

using kqtest::PinnedZone;

} // namespace

// The fitted height is twice the width per byte, 2 x (w div length), capped by the label's height
// and then held within 4..96. Eleven bytes in 10 pixels give 10 div 11 = 0 and so 4; two bytes in
// 1000 give 1000, capped to 500 and then to 96. An empty text has no length to divide by and takes
// a fixed size for the flavour.
TEST_F(LabelTest, FontFitsTheTextAndTheRectangle) {
    struct Case {
        kq::BuildFlavour flavour;
        int w, h;
        const char* text;
        int expected;
    } cases[] = {
        {kq::BuildFlavour::English, 100, 20, "", 14},
        {kq::BuildFlavour::Japanese, 100, 20, "", 12},
        {kq::BuildFlavour::English, 200, 30, "A", 30},         // capped by the height
        {kq::BuildFlavour::English, 100, 50, "ABCD", 50},      // 2 x 25, capped at 50
        {kq::BuildFlavour::English, 100, 200, "ABCD", 50},     // 2 x (100 div 4)
        {kq::BuildFlavour::English, 10, 30, "A long text", 4}, // never below 4
        {kq::BuildFlavour::English, 1000, 500, "AB", 96},      // never above 96
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' in " + std::to_string(c.w));
        // The flavour has to be set before the label is made, because the font is read straight
        // after construction.
        kq::SetBuildFlavour(c.flavour);
        CGLabel* label = Label(c.w, c.h, 0, c.text);
        EXPECT_EQ(FontHeightOf(label), c.expected);
        delete label;
    }
}

TEST_F(LabelTest, SettingZeroRefitsOnArrangeWhileMinusOneFitsOnce) {
    // "AB" in 40 pixels allows 2 x 20 = 40, so the label's height of 20 is the limit, and halving
    // that height must change the fitted font to 10.
    CGLabel* following = Label(40, 20, 0, "AB");
    CGLabel* once = Label(40, 20, -1, "AB");
    EXPECT_EQ(FontHeightOf(following), 20);
    EXPECT_EQ(FontHeightOf(once), 20);
    for (CGLabel* l : {following, once}) {
        l->SetSize(40, 10);
        // Changing the size alone is not enough here: the fit for 0 is tied to the arrangement, so
        // both labels are arranged before the heights are compared.
        l->ArrangeTree();
    }
    EXPECT_EQ(FontHeightOf(following), 10);
    EXPECT_EQ(FontHeightOf(once), 20);
}

TEST_F(LabelTest, SettersAnswerWhetherTheyChangedAnything) {
    // The expected answers below follow from these starting values: bold, height 14, left-aligned,
    // white text and background flag 0.
    CGLabel* label = Label(80, 20, 14, "Text", GF_BOLD);
    CGFont* bold = label->GetFont(0);
    EXPECT_EQ(label->SetBold(1), 0);
    EXPECT_EQ(label->GetFont(0), bold) << "the font is kept";
    EXPECT_EQ(label->SetBold(0), 1);
    EXPECT_NE(label->GetFont(0), bold);
    EXPECT_EQ(label->GetFont(0)->m_description.lfWeight, 400);
    // A change of weight must carry the height over to the new font.
    EXPECT_EQ(label->GetFont(0)->m_description.lfHeight, 14);
    EXPECT_EQ(label->SetItalic(1), 1);
    EXPECT_EQ(label->GetFont(0)->m_description.lfItalic, 1);

    EXPECT_EQ(label->SetAlignment(GA_LEFT), 0);
    EXPECT_EQ(label->SetAlignment(GA_RIGHT), 1);
    EXPECT_EQ(label->SetTextColour(0x02FFFFFF), 0);
    EXPECT_EQ(label->SetTextColour(0x02000000), 1);
    EXPECT_EQ(label->SetBackgroundFlag(0), 0);
    EXPECT_EQ(label->SetBackgroundFlag(1), 1);
    EXPECT_EQ(label->SetLabelBackgroundColour(0x02000000), 0);
    EXPECT_EQ(label->SetFontHeight(14), 0);
    EXPECT_EQ(label->SetFontHeight(20), 1);
    EXPECT_EQ(FontHeightOf(label), 20);
    EXPECT_EQ(label->GetBackgroundColour(), 0x02000000u) << "own colour with the flag set";
}

TEST_F(LabelTest, ActiveTextAndEngravedInactiveText) {
    CGLabel* label = Label(80, 20, 14, "Text");
    label->SetBackgroundFlag(1);
    kq::CRecordingDC rec;
    label->Draw(&rec);
    ASSERT_EQ(rec.CallsOf("TextOut").size(), 1u);
    // The mask drops the top byte 0x02 of the colour, so that only the red, green and blue values
    // are compared.
    EXPECT_EQ(rec.CallsOf("TextOut")[0].textColour & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(rec.CallsOf("FillRect").size(), 1u);
    rec.Clear();
    // Taking away everything but the visible bit makes the label inactive, though it is still
    // drawn.
    label->SetState(GS_VISIBLE);
    label->Draw(&rec);
    EXPECT_EQ(rec.CallsOf("TextOut").size(), 2u) << "a light copy and a shadow copy";
}

TEST_F(LabelTest, SpanTexts) {
    // The sign is written once in front and the parts use absolute values: -3725 is 1 h, 2 min and
    // 5 s. Hours do not wrap into days, so 25 stays 25. A negative fraction alone also makes the
    // text negative, as in 10 with -0.5.
    struct Case {
        long long seconds;
        double fraction;
        int digits;
        const char* text;
    } cases[] = {
        {-3725, 0.25, 2, "-01:02:05.25"},  {25 * 3600 + 61, 0.0, 1, "25:01:01.0"},
        {59, 0.96, 1, "00:01:00.0"},       // the fraction carries into the seconds
        {3599, 0.9996, 3, "01:00:00.000"}, // ... and on into the hours
        {10, -0.5, 1, "-00:00:10.5"},      {0, 0.123, 3, "00:00:00.123"},
    };
    auto* label = new CGSpanLabel(root, 4, GS_ACTIVE, 0, 0, 120, 20, 2);
    // The last field of the format is as wide as the precision, here 2, so a fraction such as .05
    // keeps its zero.
    EXPECT_EQ(label->GetFormat(), "%02d:%02d:%02d.%02d");
    for (const Case& c : cases) {
        // One label serves all cases, so the precision has to be set anew for each; a span left at
        // the old precision would round and carry differently.
        label->SetPrecision(c.digits);
        label->SetSpan(CTimeSpan(static_cast<time_t>(c.seconds)), c.fraction);
        CString text;
        label->GetText(text);
        EXPECT_EQ(text, c.text) << c.seconds << " + " << c.fraction;
    }
}

TEST_F(LabelTest, TimeTextsInLocalTime) {
    // The times are built from local fields and shown in local time, so the zone is fixed to make
    // the test independent of the machine. In this notation JST-9 means nine hours ahead of UTC,
    // with no summer time.
    PinnedZone zone("JST-9");
    struct Case {
        int y, mo, d, h, mi, s;
        double fraction;
        int digits;
        const char* text;
    } cases[] = {
        {2005, 3, 7, 8, 9, 10, 0.5, 3, "2005/03/07\n08:09:10.500"},
        {2005, 3, 7, 8, 9, 10, 0.96, 1, "2005/03/07\n08:09:11.0"},
        {2005, 12, 31, 23, 59, 59, 0.9996, 3, "2006/01/01\n00:00:00.000"},
    };
    auto* label = new CGTimeLabel(root, 4, GS_ACTIVE, 0, 0, 120, 40, 3);
    for (const Case& c : cases) {
        label->SetPrecision(c.digits);
        // The last case carries all the way: 0.9996 at three digits rounds up to a full second,
        // which takes 23:59:59 on the last day of the year to midnight of the next.
        label->SetTime(CTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.fraction);
        CString text;
        label->GetText(text);
        EXPECT_EQ(text, c.text);
    }
    // The year of such a time is out of range for the local time conversion, which then fails; the
    // label must answer an empty text and not use the failed result.
    label->SetTime(CTime(std::numeric_limits<time_t>::max()), 0.0);
    CString text;
    label->GetText(text);
    EXPECT_EQ(text, "") << "a time local time cannot hold";
}

TEST_F(LabelTest, TimeLabelDrawsTwoLinesUnlessHidden) {
    PinnedZone zone("JST-9");
    auto* label = new CGTimeLabel(root, 4, GS_ACTIVE, 10, 10, 120, 40, 3);
    label->SetTime(CTime(2005, 3, 7, 8, 9, 10), 0.5);
    kq::CRecordingDC rec;
    label->Draw(&rec);
    auto texts = rec.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "2005/03/07");
    EXPECT_EQ(texts[1].text, "08:09:10.500");
    EXPECT_EQ(texts[0].textAlign, UINT(TA_BOTTOM | TA_CENTER));
    EXPECT_EQ(texts[1].textAlign, UINT(TA_TOP | TA_CENTER));
    // The label spans 10..50, so its centre is y = 30. The date stands on that line with its
    // bottom and the time hangs from it with its top, so the two lines meet without measuring
    // either.
    EXPECT_EQ(texts[0].args[1], 30) << "on the centre line";

    auto* span = new CGSpanLabel(root, 5, GS_ACTIVE | GS_PASSWORD, 10, 60, 120, 20, 1);
    span->SetSpan(CTimeSpan(5), 0);
    // The time label was drawn above with this same time, so only the added password bit can
    // account for the missing texts.
    label->SetState(GS_ACTIVE | GS_PASSWORD);
    rec.Clear();
    label->Draw(&rec);
    span->Draw(&rec);
    EXPECT_TRUE(rec.CallsOf("TextOut").empty());
}

TEST_F(LabelTest, PrintFontFromTheScreenFontInBothFlavours) {
    for (auto flavour : {kq::BuildFlavour::English, kq::BuildFlavour::Japanese}) {
        kq::SetBuildFlavour(flavour);
        CGLabel* label = Label(100, 20, 14, "Hi");
        // The print rectangle is ten times the screen size while the factor below is 5, so a font
        // height taken from the rectangle would not match the expected values.
        label->SetPrintRect(0, 0, 1000, 200);
        label->ArrangePrintChildren(5);
        ASSERT_NE(label->GetPrintFont(), nullptr);
        // The Japanese flavour scales the screen height directly, 14 x 5 = 70, while the English
        // one ends at 60 for the same label.
        EXPECT_EQ(label->GetPrintFont()->m_description.lfHeight,
                  flavour == kq::BuildFlavour::English ? 60 : 70);
        kq::CRecordingDC rec;
        label->SetPrintInset(10);
        label->DrawPrint(&rec, nullptr);
        auto texts = rec.CallsOf("TextOut");
        ASSERT_EQ(texts.size(), 1u);
        // The label's screen text is white, which would not show on paper, so printing uses black.
        EXPECT_EQ(texts[0].textColour & 0xFFFFFF, 0u);
        EXPECT_EQ(texts[0].args[0], 10) << "left-aligned inside the print inset";
        delete label;
    }
}

TEST_F(LabelTest, FitPrintFontShrinksATooWideTextAndRestoresTheFont) {
    CGLabel* label = Label(100, 20, 14, "ABCDEFGHIJ");
    label->SetPrintRect(0, 0, 110, 50);
    // The inset counts on both sides: 110 - 2 x 5 leaves the 100 pixels that the text must fit.
    label->SetPrintInset(5);
    label->SetPrintFontHeight(40);
    kq::CRecordingDC rec;
    CFont* before = rec.GetCurrentFont();
    // Ten bytes of h / 2 pixels each fit 100 pixels from h = 21 down.
    CGFont* chosen = label->ChoosePrintFont(&rec);
    ASSERT_NE(chosen, nullptr);
    // The half is rounded down: at 21 a byte takes 10 pixels and ten bytes fill the 100 exactly,
    // while at 22 they need 110.
    EXPECT_EQ(chosen->m_description.lfHeight, 21);
    EXPECT_EQ(rec.GetCurrentFont(), before);
    EXPECT_EQ(label->FitPrintFont(&rec), 1);

    label->SetText(std::string(200, 'x').c_str());
    // At height 4 the 200 bytes still take about 400 pixels, so the search ends at its lower limit
    // with a text that does not fit.
    EXPECT_EQ(label->ChoosePrintFont(&rec)->m_description.lfHeight, 4) << "down to 4 at most";
    label->SetText("A");
    // The full 40 comes back, so the choice starts from the height that was set and not from the
    // size an earlier text had shrunk to.
    EXPECT_EQ(label->ChoosePrintFont(&rec)->m_description.lfHeight, 40) << "fits as it is";
}

TEST_F(LabelTest, PlateLabelsPrintTheirEdgesAndBlackText) {
    PinnedZone zone("JST-9");
    auto* plate = new CGButtonLabel(root, 4, GS_ACTIVE, 0, 0, 100, 20, 14, "Plate");
    auto* span = new CGSpanLabel(root, 5, GS_ACTIVE, 0, 0, 100, 20, 1);
    span->SetSpan(CTimeSpan(61), 0.0);
    auto* time = new CGTimeLabel(root, 6, GS_ACTIVE, 0, 0, 100, 40, 1);
    time->SetTime(CTime(2005, 3, 7, 8, 9, 10), 0.0);
    struct Case {
        CGLabel* label;
        std::vector<std::string> texts;
    } cases[] = {
        {plate, {"Plate"}},
        {span, {"00:01:01.0"}},
        {time, {"2005/03/07", "08:09:10.0"}},
    };
    for (const Case& c : cases) {
        // Arranging with the factor 5 provides the print font whose height of 60 is checked below.
        c.label->ArrangePrintChildren(5);
        c.label->SetPrintRect(0, 0, 0, 0);
        kq::CRecordingDC rec;
        // The plate is left out of the check with an empty rectangle; that one is made for the
        // span and time labels only.
        if (c.label != plate) {
            c.label->DrawPrint(&rec, nullptr);
            EXPECT_TRUE(rec.Calls().empty()) << "an empty print rectangle prints nothing";
        }
        c.label->SetPrintRect(50, 50, 500, 200);
        c.label->DrawPrint(&rec, nullptr);
        auto texts = rec.CallsOf("TextOut");
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(texts.size(), c.texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, c.texts[i]);
            EXPECT_EQ(texts[i].textColour & 0xFFFFFF, 0u);
            EXPECT_EQ(texts[i].font.lfHeight, 60);
        }
        EXPECT_EQ(rec.CallsOf("LineTo").size(), 4u) << "the four edges";
    }
}

// The caption fit check names a label whose caption no size of its font
// fits, and passes one that fits or steps down to fit; a hidden label is
// not drawn and not measured.
TEST_F(LabelTest, CaptionFitCheckNamesTheLabelsThatCutTheirCaptions) {
    // 22 bytes at 7 pixels take 154, so the text fits the 200-pixel label in its own size but not
    // this one, which is 40 wide.
    Label(40, 16, 14, "Secondary DNS (Server)");
    Label(200, 16, 14, "Secondary DNS (Server)");
    // Enabled but not visible, and far too narrow for its caption, so it would be reported if the
    // check did not leave hidden labels out.
    new CGLabel(root, 4, GS_ENABLED, 0, 20, 20, 16, 0, 0x02000000, GA_LEFT, 0x02FFFFFF, 14, 0,
                "Hidden caption");
    Paint();
    kqtest::CaptionFitCheck check("Demo", "en");
    check.CheckScreen("one", root);
    // Both visible labels are measured, the one that fits as well as the one that does not.
    EXPECT_EQ(check.Measured(), 2);
    EXPECT_FALSE(check.Clean());
    const std::string report = check.Report();
    EXPECT_NE(report.find("Demo en screen one gadget 3 (CGLabel) \"Secondary DNS (Server)\": "
                          "needs "),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("Hidden"), std::string::npos) << report;
    // The two visible labels share the id 3 and the caption, so finding the text above does not
    // show how many were named; one line break proves a single entry.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}
