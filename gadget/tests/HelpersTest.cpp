// Drawing and formatting helpers: colour arithmetic, pixel mapping, number
// texts, byte-safe truncation, time spans, frames, grids and text calls.
#include "GadgetTestUtil.h"

#include "platform/Flavour.h"
#include "platform/GdiImage.h"
#include "platform/GdiRecording.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Each channel is shifted on its own and held within 0..255. 0xC0 goes up by 0x3F to 0xFF and down
// by 0x40 to 0x80, while 0 gives 0x3F and stays 0 for the shadow. The top byte 0x02 of the input
// does not appear in either result.
TEST(Colours, Arithmetic) {
    COLORREF light, shadow;
    Get3DColours(0x02C0C0C0, light, shadow);
    EXPECT_EQ(light, 0xFFFFFFu);
    EXPECT_EQ(shadow, 0x808080u);
    Get3DColours(0, light, shadow);
    EXPECT_EQ(light, 0x3F3F3Fu);
    EXPECT_EQ(shadow, 0u);
    Get3DColours(0x00C1C03F, light, shadow); // channels cross the 192 line
    EXPECT_EQ(light, 0x00FFFF7Eu);

    // The results are computed while the table is built. Darkening takes four fifths, 0x64 = 100
    // to 80 = 0x50, and lightening five quarters, 0x10 = 16 to 20 = 0x14. Fractions are cut off,
    // so 3 x 0.5 = 1.5 gives 1, and a negative factor ends at 0.
    struct Case {
        const char* name;
        COLORREF got, expected;
    } cases[] = {
        {"darken", DarkenColour(0x02FF6405), 0x00CC5004},
        {"lighten", LightenColour(0x00CDCC10), 0x00FFFF14},
        {"scale up, capped", ScaleColour(0x00804020, 2.5), 0x00FFA050},
        {"scale down, toward zero", ScaleColour(0x00030303, 0.5), 0x00010101},
        {"scale negative", ScaleColour(0x00808080, -1.0), 0},
        {"average rounds down", AverageColour(0x00010203, 0x00020304), 0x00010203},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    COLORREF bright;
    // Each channel rises by 98: 0x9D = 157 just reaches 255, 0x9E would pass it and is capped, and
    // 0 becomes 0x62.
    BrightenColour(0x009E9D00, bright);
    EXPECT_EQ(bright, 0x00FFFF62u);
}

TEST(Mapping, RoundsHalfUpAndSurvivesAnEmptyRange) {
    EXPECT_EQ(MapToPixel(100, 0, 10, 2.5), 25);
    // Inverted counts from the other end, 100 - 25 = 75, as a vertical axis needs where larger
    // values lie higher.
    EXPECT_EQ(MapToPixelInverted(100, 0, 10, 2.5), 75);
    EXPECT_EQ(MapToPixel(10, 0, 4, 1), 3); // 2.5 rounds up
    EXPECT_EQ(MapToPixel(100, 5, 5, 7), 0) << "a zero range maps to the start";
    // Inversion does not apply to a zero range: the answer is 0 here too, not 100.
    EXPECT_EQ(MapToPixelInverted(100, 5, 5, 7), 0);
}

TEST(NumberTexts, FormatsAndTidying) {
    CString f;
    MakeFixedFormat(3, f);
    EXPECT_EQ(f, "%.3lf");
    // A negative number of digits is treated as 0, so the format stays valid for printf.
    MakeFixedFormat(-2, f);
    EXPECT_EQ(f, "%.0lf");
    MakeExpFormat(6, f);
    EXPECT_EQ(f, "%.6le");
    // The exponent column changes only the tail: e becomes E, a plus sign and leading zeros go,
    // but one digit stays, so +000 ends as 0 and +100 keeps its zeros. The number column also
    // trims the zeros at the end of the mantissa, and the point when nothing follows it. 12.50 has
    // no exponent and keeps its zero.
    struct Case {
        const char* in;
        const char* exponent;
        const char* number;
    } cases[] = {
        {"1.500000e+003", "1.500000E3", "1.5E3"},
        {"2.000e+003", "2.000E3", "2E3"},
        {"1.000000E+000", "1.000000E0", "1E0"},
        {"  -4.2e-007", "-4.2E-7", "-4.2E-7"},
        {"1.0e+100", "1.0E100", "1E100"},
        {"12.50", "12.50", "12.50"},
        {"1e+005", "1E5", "1E5"},
    };
    for (const Case& c : cases) {
        // Both helpers edit the text in place, so each gets its own copy of the input.
        CString e = c.in, n = c.in;
        TidyExponentText(e);
        TidyNumberText(n);
        EXPECT_EQ(e, c.exponent) << c.in;
        EXPECT_EQ(n, c.number) << c.in;
    }
    CString mask;
    MakePasswordMask("abc", mask);
    EXPECT_EQ(mask, "***");
}

TEST(NumberTexts, TruncateMbcsTextNeverSplitsADoubleByteCharacter) {
    // The flavour decides which bytes count as lead bytes. Under the Japanese one 0x82 starts a
    // two-byte character, so a cut at 5 bytes falls between 0x82 and 0xA0 and must step back to 4.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    struct Case {
        int length;
        const char* in;
        const char* out;
    } cases[] = {
        {5, "abcd\x82\xA0xyz", "abcd"},         // lead byte is the fifth byte
        {6, "abcd\x82\xA0xyz", "abcd\x82\xA0"}, // both bytes fit
        {3, "\x82\xA0\x82\xA1", "\x82\xA0"},    // second character does not fit
        {10, "short", "short"},                 // shorter than the length
        {0, "kept", "kept"},                    // below 1: unchanged
        {3, "ab\xB1", "ab\xB1"},                // half-width kana is one byte
    };
    for (const Case& c : cases) {
        CString text = c.in;
        TruncateMbcsText(c.length, text);
        EXPECT_EQ(text, c.out) << c.length << " " << c.in;
    }
    // The same bytes are cut again under the other flavour, where each byte is a character and the
    // cut at 5 keeps 0x82.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    CString western = "abcd\x82\xA0xyz";
    TruncateMbcsText(5, western);
    EXPECT_EQ(western, "abcd\x82") << "no lead bytes in code page 1252";
}

TEST(TimeTexts, SpansTruncateTowardZeroAndFractionsCarry) {
    CTimeSpan span;
    SecondsToTimeSpan(90061.75, span);
    // 90061 is one day, one hour, one minute and one second; the .75 is dropped and not rounded
    // up.
    EXPECT_EQ(span.GetTotalSeconds(), 90061);
    SecondsToTimeSpan(-3725.9, span);
    // Rounding down would give -3726 here, so this tells truncation toward zero from a floor.
    EXPECT_EQ(span.GetTotalSeconds(), -3725);
    // NaN has no integer value, and converting it directly is undefined in C++, so the helper has
    // to catch it and answer 0.
    SecondsToTimeSpan(std::numeric_limits<double>::quiet_NaN(), span);
    EXPECT_EQ(span.GetTotalSeconds(), 0);

    int carry = 0;
    // 0.9996 x 1000 = 999.6 rounds to 1000, which does not fit three digits. The function answers
    // 0 and sets the carry, and the caller has to add that to the whole seconds.
    EXPECT_EQ(RoundFractionDigits(0.9996, 3, carry), 0);
    EXPECT_EQ(carry, 1) << "0.9996 s at 3 digits is the next second, not .1000";
    EXPECT_EQ(RoundFractionDigits(0.25, 2, carry), 25);
    // The carry was still 1 from the call before, so this also shows that it is written on each
    // call and not only when it is set.
    EXPECT_EQ(carry, 0);
    // With no digits to show, the whole fraction goes into the carry: 0.5 rounds up to one second.
    EXPECT_EQ(RoundFractionDigits(0.5, 0, carry), 0);
    EXPECT_EQ(carry, 1);
}

TEST(SampleStates, Texts) {
    // State 0 answers a null pointer while state 3 answers an empty text, so a caller must test
    // for null before it uses the result as a string.
    EXPECT_EQ(SampleStatusText(0), nullptr);
    EXPECT_STREQ(SampleStatusText(3), "");
    EXPECT_STREQ(SampleStatusText(6), "+OVER");
    EXPECT_STREQ(SampleStatusText(11), "INVALID");
    EXPECT_STREQ(SampleStatusText(12), "- OFF -");
    EXPECT_STREQ(SampleStatusText(1), "- OFF -");
}

namespace {
QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(0xFFFFFF);
    return image;
}
// QImage pixels read 0xRRGGBB while a COLORREF is 0xBBGGRR, so red and blue change places between
// what a test draws with and what it reads here.
unsigned Px(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}
} // namespace

// The right and bottom bounds are exclusive: a rectangle of 2..18 has its last column at 17. With
// depth 2 the second level lies one pixel further in, at row 3 on the top side and row 16 on the
// bottom side.
TEST(Frames, ThreeDFrameEdgesAndDepth) {
    QImage image = Canvas(20, 20);
    CDC dc;
    dc.AttachImage(&image);
    // first colour red (0x0000FF), second blue (0xFF0000)
    Draw3DFrame(&dc, 2, 2, 18, 18, 2, 0x0000FF, 0xFF0000);
    dc.DetachImage();
    EXPECT_EQ(Px(image, 2, 10), 0xFF0000u) << "left edge: first colour (red)";
    EXPECT_EQ(Px(image, 10, 3), 0xFF0000u) << "top edge, second level";
    EXPECT_EQ(Px(image, 17, 10), 0x0000FFu) << "right edge: second colour";
    EXPECT_EQ(Px(image, 10, 16), 0x0000FFu) << "bottom edge, second level";
    EXPECT_EQ(Px(image, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(Px(image, 18, 10), 0xFFFFFFu) << "nothing outside the rectangle";

    kq::CRecordingDC rec;
    Draw3DFrame(&rec, 0, 0, 10, 10, 0, 1, 2);
    EXPECT_TRUE(rec.Calls().empty()) << "depth 0 draws nothing";
}

TEST(Grids, LinesInsideTheRectOnlyAndNoneForAZeroStep) {
    kq::CRecordingDC rec;
    // Values run upwards: 0 lies at y = 100 and 10 at y = 0, so the lines come out from the bottom
    // to the top, 25 pixels apart for each step of 2.5.
    DrawHGridLines(&rec, 0, 0, 50, 100, 0, 10, 2.5, PS_SOLID, 0);
    std::vector<int> ys;
    for (const auto& c : rec.CallsOf("LineTo"))
        ys.push_back(c.args[1]);
    EXPECT_EQ(ys, (std::vector<int>{100, 75, 50, 25, 0}));
    rec.Clear();
    // This variant keeps the last line within the rectangle. A width of 101 has its last column at
    // 100, so 10 lands on 100 and 5 on 50.
    DrawVGridLinesInRect(&rec, 0, 0, 101, 10, 0, 10, 5, PS_SOLID, 0);
    std::vector<int> xs;
    for (const auto& c : rec.CallsOf("LineTo"))
        xs.push_back(c.args[0]);
    EXPECT_EQ(xs, (std::vector<int>{0, 50, 100}));
    rec.Clear();
    // Three inputs that must end without a line: a zero step, which would not advance, an empty
    // range 3..3, and a step so small that 0..1e12 would take 1e21 lines.
    DrawHGridLines(&rec, 0, 0, 50, 100, 0, 10, 0, PS_SOLID, 0);
    DrawVGridLines(&rec, 0, 0, 50, 100, 3, 3, 1, PS_SOLID, 0);
    DrawHGridLines(&rec, 0, 0, 50, 100, 0, 1e12, 1e-9, PS_SOLID, 0);
    EXPECT_TRUE(rec.CallsOf("LineTo").empty());
    rec.Clear();
    DrawLogHGridLines(&rec, 0, 0, 10, 100, 0, 1, PS_SOLID, 0);
    EXPECT_EQ(rec.CallsOf("LineTo").size(), 11u) << "1..10 in the decade, then 10 again";
}

TEST(TextHelpers, AlignmentAndFontRestore) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CFont* font = CGFont::GetFontHandle(GetFontBySize(14, 0, 0));
    kq::CRecordingDC rec;
    // The helper has to select its own font to draw, so the current one is kept here to check that
    // it is put back, also after the empty text below.
    CFont* before = rec.GetCurrentFont();
    DrawTextInRect(&rec, 10, 20, 110, 40, GA_RIGHT, 0x0000FF, font, "abc");
    auto texts = rec.CallsOf("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    // With right alignment the x passed on is the right edge of the box, and the text extends to
    // the left of it.
    EXPECT_EQ(texts[0].args[0], 110);
    EXPECT_EQ(texts[0].args[1], 30 - 7) << "centred vertically on the text height";
    EXPECT_EQ(texts[0].textAlign & TA_RIGHT, static_cast<UINT>(TA_RIGHT));
    EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
    EXPECT_EQ(texts[0].textColour, 0x0000FFu);
    EXPECT_EQ(texts[0].font.lfHeight, 14);
    EXPECT_EQ(rec.GetCurrentFont(), before);

    rec.Clear();
    DrawTextInRect(&rec, 10, 20, 110, 40, GA_CENTRE, 0, font, "");
    EXPECT_TRUE(rec.CallsOf("TextOut").empty()) << "an empty text draws nothing";
    EXPECT_EQ(rec.GetCurrentFont(), before);
}

// A caption too wide for its box is drawn whole in a smaller size; a data
// text keeps its font and ends in dots. Only captions are told to the
// watcher of whole texts.
TEST(TextHelpers, CaptionsStepDownDataTextsEndInDots) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CFont* font = CGFont::GetFontHandle(GetFontBySize(14, 0, 0));
    std::vector<std::string> told;
    // The watcher receives the room before the width, and the record turns them round to
    // width/room.
    SetWholeTextWatcher([&](const char* text, int room, int width) {
        told.push_back(std::string(text) + " " + std::to_string(width) + "/" +
                       std::to_string(room));
    });
    // In 60 pixels the caption steps to height 13, where a byte takes 6 pixels and ten take
    // exactly 60. The data text stays at 7 a byte: five letters and three dots take 56, and one
    // more letter would take 63. In 20 pixels not even the dots fit, at 21, so nothing is drawn.
    kq::CRecordingDC rec;
    // 7 pixels a byte at height 14: "abcdefghij" takes 70.
    struct Case {
        bool data;
        int width;
        const char* shown;
        int height;
    } cases[] = {
        {false, 70, "abcdefghij", 14},
        {false, 60, "abcdefghij", 13},
        {true, 70, "abcdefghij", 14},
        {true, 60, "abcde...", 14},
        {true, 20, "", 14},
    };
    for (const Case& c : cases) {
        rec.Clear();
        if (c.data)
            DrawDataTextInRect(&rec, 0, 0, c.width, 20, GA_LEFT, 0, font, "abcdefghij");
        else
            DrawTextInRect(&rec, 0, 0, c.width, 20, GA_LEFT, 0, font, "abcdefghij");
        const auto texts = rec.CallsOf("TextOut");
        const std::string where = (c.data ? "data in " : "caption in ") + std::to_string(c.width);
        if (!*c.shown) {
            EXPECT_TRUE(texts.empty()) << where;
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << where;
        EXPECT_EQ(texts[0].text, c.shown) << where;
        EXPECT_EQ(texts[0].font.lfHeight, c.height) << where;
    }
    SetWholeTextWatcher(nullptr);
    // The width told is the one after stepping down, 60 and not the original 70, and the data
    // texts leave no entry.
    EXPECT_EQ(told, (std::vector<std::string>{"abcdefghij 70/70", "abcdefghij 60/60"}));
}

TEST(Bitmaps, MaskedCellShowsTheBackgroundWhereTheMaskIsWhite) {
    // A strip of two 4 x 4 cells: cell 1 is green where the mask is black.
    QImage strip(8, 4, QImage::Format_RGB32), mask(8, 4, QImage::Format_RGB32);
    // The strip stays black wherever the mask is white, and only column 5, which is column 1 of
    // cell 1, carries colour with a black mask.
    strip.fill(0x000000);
    mask.fill(0xFFFFFF);
    for (int y = 0; y < 4; ++y) {
        strip.setPixel(5, y, 0x00FF00);
        mask.setPixel(5, y, 0x000000);
    }
    CBitmap image, maskBitmap;
    image.Attach(kq::CreateBitmapFromImage(strip));
    maskBitmap.Attach(kq::CreateBitmapFromImage(mask));
    QImage canvas = Canvas(10, 10);
    canvas.fill(0xFF0000);
    CDC dc;
    dc.AttachImage(&canvas);
    // A 4 x 4 cell centred in 10 x 10 starts at (10 - 4) / 2 = 3, so its column 1 lands on x = 4.
    BlitBitmapCellCentered(&dc, 0, 0, 10, 10, &image, &maskBitmap, 4, 4, 1);
    dc.DetachImage();
    EXPECT_EQ(Px(canvas, 4, 4), 0x00FF00u) << "cell placed at (3,3): its column 1";
    EXPECT_EQ(Px(canvas, 3, 4), 0xFF0000u) << "the background through white mask";
    EXPECT_EQ(Px(canvas, 0, 0), 0xFF0000u);
}
