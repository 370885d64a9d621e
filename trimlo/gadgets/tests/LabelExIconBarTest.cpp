// The multi-line label's line breaking, the picture gadget and the progress
// bar's fill.
#include "CalFixture.h"
#include "CalGadgetsTestIds.h"

#include "calgadget/GIcon.h"
#include "calgadget/GLabelEx.h"
#include "calgadget/GProgressBar.h"

#include "platform/GdiRecording.h"

#include <string>
#include <utility>
#include <vector>

using namespace caltest;

namespace {
class LabelExTest : public CalFixture {};
class IconBarTest : public CalFixture {};
} // namespace

// The recording DC's font of height 14 is 7 pixels a byte and 14 high, so a
// line of height 18 shows its text 2 pixels below its top.
TEST_F(LabelExTest, BreaksLinesAtFeedsAndByWidth) {
    using Lines = std::vector<std::pair<std::string, int>>; // text, TextOut y
    struct Case {
        kq::BuildFlavour flavour;
        int width;
        int frame;
        const char* text;
        Lines lines;
    } cases[] = {
        {kq::BuildFlavour::English, 100, 0, "A\n\nB", {{"A", 2}, {"B", 38}}}, // empty middle line
        // A word is never split: the line breaks at the space before it, and
        // a word wider than the box is cut where it must be.
        {kq::BuildFlavour::English, 35, 0, "Hello world", {{"Hello", 2}, {"world", 20}}},
        {kq::BuildFlavour::English, 70, 0, "Go on operation.", {{"Go on", 2}, {"operation.", 20}}},
        {kq::BuildFlavour::English, 28, 0, "Calibrate", {{"Cali", 2}, {"brat", 20}, {"e", 38}}},
        {kq::BuildFlavour::English, 100, 0, "AB\n", {{"AB", 2}}},
        {kq::BuildFlavour::English, 3, 0, "AB", {{"A", 2}, {"B", 20}}}, // narrower than a byte
        {kq::BuildFlavour::English, 39, 2, "ABCDEF", {{"ABCDE", 4}, {"F", 22}}}, // inside frame
        // The double-byte character would straddle the cut after 3 bytes.
        {kq::BuildFlavour::Japanese,
         21,
         0,
         "ab\x82\xA0"
         "c",
         {{"ab", 2},
          {"\x82\xA0"
           "c",
           20}}},
        {kq::BuildFlavour::Japanese, 3, 0, "\x82\xA0z", {{"\x82\xA0", 2}, {"z", 20}}},
        // No line starts with closing punctuation: "あい。う" in two
        // characters a line takes "い" along with "。".
        {kq::BuildFlavour::Japanese,
         28,
         0,
         "\x82\xA0\x82\xA2\x81\x42\x82\xA4",
         {{"\x82\xA0", 2}, {"\x82\xA2\x81\x42", 20}, {"\x82\xA4", 38}}},
        // The step back lands on the start of "あ", never on its trail byte;
        // "、" and the small "っ" and "ー" are held back the same way, and a
        // closing bracket ")" too.
        {kq::BuildFlavour::Japanese,
         28,
         0,
         "aa\x82\xA0\x81\x41",
         {{"aa", 2}, {"\x82\xA0\x81\x41", 20}}},
        {kq::BuildFlavour::Japanese,
         28,
         0,
         "\x82\xA0\x82\xA2\x82\xC1",
         {{"\x82\xA0", 2}, {"\x82\xA2\x82\xC1", 20}}},
        {kq::BuildFlavour::Japanese,
         28,
         0,
         "ab\x83\x5D\x81\x5B",
         {{"ab", 2}, {"\x83\x5D\x81\x5B", 20}}},
        {kq::BuildFlavour::Japanese, 35, 0, "(1 mA)", {{"(1", 2}, {"mA)", 20}}},
        // A character whose trail byte is "]" is not closing punctuation.
        {kq::BuildFlavour::Japanese, 14, 0, "\x82\xA0\x83\x5D", {{"\x82\xA0", 2}, {"\x83\x5D", 20}}},
        // Only closing punctuation: the line breaks where it fits.
        {kq::BuildFlavour::Japanese, 14, 0, "\x81\x42\x81\x42", {{"\x81\x42", 2}, {"\x81\x42", 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        kq::SetBuildFlavour(c.flavour);
        CGLabelEx label(root, 9, GS_ACTIVE, 0, 0, c.width, 100, 0, 0, GA_LEFT, 0x02FFFFFF, 14, 0,
                        c.text, c.frame, 0x02000000, 18);
        kq::CRecordingDC dc;
        label.Draw(&dc);
        Lines drawn;
        for (const kq::DrawCall& call : dc.CallsOf("TextOut")) {
            drawn.emplace_back(call.text, call.args[1]);
            EXPECT_EQ(call.args[0], c.frame) << "left aligned in the box";
        }
        EXPECT_EQ(drawn, c.lines);
    }
}

TEST_F(LabelExTest, DrawsNothingWhileHiddenAndFramesTheBox) {
    CGLabelEx label(root, 9, 0, 0, 0, 50, 40, 1, 0x02FFFFFF, GA_CENTRE, 0x02000000, 14, 0, "Hi", 1,
                    0x020000FF, 18);
    kq::CRecordingDC dc;
    label.Draw(&dc);
    EXPECT_TRUE(dc.Calls().empty());
    label.SetState(GS_ACTIVE);
    label.Draw(&dc);
    EXPECT_FALSE(dc.CallsOf("FillSolidRect").empty());
    EXPECT_EQ(dc.CallsOf("LineTo").front().pen.lopnColor & 0xFFFFFF, 0x0000FFu);
    ASSERT_EQ(dc.CallsOf("TextOut").size(), 1u);
    EXPECT_EQ(dc.CallsOf("TextOut")[0].args[0], 25) << "centred";
}

TEST_F(IconBarTest, ProgressBarFillsWholePixelsOfItsInnerWidth) {
    // 302 wide: 300 inside the 1-pixel frame, from x 11.
    auto* bar = new CGProgressBar(root, 5, GS_ACTIVE, 10, 10, 302, 12, 0);
    struct Case {
        int percent;
        int filledTo; // first empty inner pixel, 300 when full
    } cases[] = {{33, 99}, {150, 300}, {-5, 0}, {100, 300}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        bar->SetIntValue(c.percent);
        root->Redraw();
        int y = 15;
        if (c.filledTo > 0) {
            EXPECT_NE(BackPixel(11 + c.filledTo - 1, y), 0xFFFFFFu);
        }
        if (c.filledTo < 300) {
            EXPECT_EQ(BackPixel(11 + c.filledTo, y), 0xFFFFFFu);
        }
        EXPECT_EQ(BackPixel(10, y), 0u) << "frame";
        EXPECT_EQ(BackPixel(311, y), 0u) << "frame";
    }
}

TEST_F(IconBarTest, IconShowsItsPictureAndOnlyNonZeroIdsReplaceIt) {
    auto* icon = new CGIcon(root, 6, GS_ACTIVE, 30, 30, 16, 16, 1, IDB_TEST_RED, 0);
    ASSERT_NE(icon->m_image, nullptr);
    EXPECT_EQ(icon->m_image->m_width, 16);
    root->Redraw();
    EXPECT_EQ(BackPixel(38, 38), 0x0000FFu) << "red picture";
    EXPECT_EQ(BackPixel(30, 38), 0u) << "frame";
    CGBitmap* red = icon->m_image;
    icon->SetPictures(0, 0);
    EXPECT_EQ(icon->m_image, red);
    icon->SetPictures(IDB_TEST_STRIP, 0);
    EXPECT_NE(icon->m_image, red);
    auto* bare = new CGIcon(root, 7, GS_ACTIVE, 60, 30, 16, 16, 0, 0, 0);
    EXPECT_EQ(bare->m_image, nullptr);
    Paint(); // no picture draws nothing and does not fail
    EXPECT_EQ(BackPixel(68, 38), kRootColour & 0xFFFFFF);
}
