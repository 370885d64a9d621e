// Text placement, fonts from LOGFONT descriptions and their face mapping.
#include "GdiTestUtil.h"

#include "platform/Flavour.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <cstring>

using kq::test::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Builds a description in which a positive height asks for a cell height and a negative one for a
// character height without internal leading.
LOGFONT Describe(int height, const char* face, int weight = FW_NORMAL, BYTE charSet = 0) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = 0x30;
    // Copying at most LF_FACESIZE - 1 bytes into the zeroed structure leaves the last byte zero,
    // so even an overlong name stays terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Rows and columns holding ink.
struct Ink {
    // Edges are inclusive pixel positions, and -1 means no ink was found. Check for that before
    // testing upper limits, since -1 would satisfy them.
    int top = -1, bottom = -1, left = -1, right = -1;
};

// Counts every pixel that is not pure white as ink, including the pale edges of smoothed glyphs.
// It therefore only works on a canvas with a white background.
Ink InkOf(const Canvas& canvas) {
    Ink ink;
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x) {
            if (canvas.At(x, y) == kWhite) continue;
            // Rows are visited downwards, so the first one with ink is the top and the last one
            // written is the bottom. Columns start again on each row, so left and right need a
            // real minimum and maximum.
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
        }
    return ink;
}

// The reference line is y = 30 and the cell is at most 14 high. TA_TOP must keep the ink within 30
// to 44, TA_BOTTOM within 16 to 29. "Hxg" has both a tall letter and a descender, so it reaches
// towards both ends of the cell.
TEST(GdiText, VerticalAlignmentPlacesTextAboveOrBelowTheReferencePoint) {
    struct Case {
        UINT align;
        bool below; // all ink at or below y
    } cases[] = {{TA_TOP, true}, {TA_BOTTOM, false}};
    for (const Case& c : cases) {
        Canvas canvas(80, 60);
        CFont font;
        const LOGFONT lf = Describe(14, "Arial");
        font.CreateFontIndirect(&lf);
        canvas.dc.SelectObject(&font);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextAlign(c.align | TA_LEFT);
        canvas.dc.TextOut(5, 30, "Hxg", 3);
        const Ink ink = InkOf(canvas);
        // Without this check an empty canvas would pass the test for ink above the line, because
        // its bottom is -1.
        ASSERT_GE(ink.top, 0) << c.align;
        if (c.below) {
            EXPECT_GE(ink.top, 30) << c.align;
            EXPECT_LE(ink.bottom, 30 + 14) << c.align;
        } else {
            EXPECT_LT(ink.bottom, 30) << c.align;
            EXPECT_GE(ink.top, 30 - 14) << c.align;
        }
        canvas.Dump("gdi-text-align-" + std::to_string(c.align));
        // The font is destroyed at the end of each pass, before the canvas, so it has to be
        // deselected first.
        canvas.dc.SelectStockObject(SYSTEM_FONT);
    }
    // Baseline: the descender of 'g' reaches below the reference line.
    Canvas canvas(80, 60);
    CFont font;
    const LOGFONT lf = Describe(14, "Arial");
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetTextAlign(TA_BASELINE);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.TextOut(5, 30, "g", 1);
    const Ink ink = InkOf(canvas);
    EXPECT_LT(ink.top, 30);
    EXPECT_GE(ink.bottom, 30);
    canvas.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(GdiText, HorizontalAlignmentPlacesTextAroundTheReferencePoint) {
    struct Case {
        UINT align;
        // The canvas is 100 wide, so relative ink positions can only run from -50 to 49. The
        // limits of 60 and -60 thus leave that side open, and the zeros and the 30s do the
        // checking.
        int minLeft, maxRight; // ink range allowed, relative to x = 50
    } cases[] = {{TA_LEFT, 0, 60}, {TA_RIGHT, -60, 0}, {TA_CENTER, -30, 30}};
    for (const Case& c : cases) {
        Canvas canvas(100, 30);
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextAlign(c.align);
        canvas.dc.TextOut(50, 5, "MMMM", 4);
        const Ink ink = InkOf(canvas);
        ASSERT_GE(ink.left, 0);
        EXPECT_GE(ink.left - 50, c.minLeft) << c.align;
        EXPECT_LE(ink.right - 50, c.maxRight) << c.align;
        // The range alone would also accept text lying wholly on one side, so centred text must
        // have ink on both sides of x = 50.
        if (c.align == TA_CENTER) {
            EXPECT_LT(ink.left, 50);
            EXPECT_GT(ink.right, 50);
        }
    }
}

// The background covers exactly the measured cell, with the right and bottom edges excluded.
// Starting at (2, 2), the last blue row is 2 + tmHeight - 1, and the row and column just past the
// cell stay white.
TEST(GdiText, OpaqueModeFillsTheCellWithTheBackgroundColour) {
    Canvas canvas(60, 30);
    canvas.dc.SetBkColor(RGB(0, 0, 255));
    canvas.dc.SetBkMode(OPAQUE);
    canvas.dc.TextOut(2, 2, "i", 1);
    TEXTMETRIC tm{};
    canvas.dc.GetTextMetrics(&tm);
    const CSize size = canvas.dc.GetTextExtent("i", 1);
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(2, 2 + tm.tmHeight - 1), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(2, 2 + tm.tmHeight), kWhite);
    EXPECT_EQ(canvas.At(2 + size.cx, 2), kWhite);
}

// Compares the two meanings of lfHeight for the same number. For 14, the cell font may be 12 to 14
// high in total, while the character font must be higher than 14 and come to exactly 14 once
// internal leading is taken off.
TEST(GdiFonts, CellHeightFitsTheRequestAndCharacterHeightAddsLeading) {
    Canvas canvas(10, 10);
    for (int height : {12, 14, 20, 36}) {
        CFont cell, character;
        const LOGFONT a = Describe(height, "Arial"), b = Describe(-height, "Arial");
        cell.CreateFontIndirect(&a);
        character.CreateFontIndirect(&b);
        TEXTMETRIC tm{};
        canvas.dc.SelectObject(&cell);
        canvas.dc.GetTextMetrics(&tm);
        EXPECT_LE(tm.tmHeight, height);
        EXPECT_GE(tm.tmHeight, height - 2);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // The extent and the metrics must agree on the height, since callers may space lines by
        // either.
        EXPECT_EQ(canvas.dc.GetTextExtent("x", 1).cy, tm.tmHeight);
        canvas.dc.SelectObject(&character);
        canvas.dc.GetTextMetrics(&tm);
        EXPECT_GT(tm.tmHeight, height);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, height);
        canvas.dc.SelectStockObject(SYSTEM_FONT);
    }
}

TEST(GdiFonts, ExtentsCountBytesAndStylesFollowTheDescription) {
    Canvas canvas(10, 10);
    CFont normal;
    const LOGFONT a = Describe(14, "Arial");
    normal.CreateFontIndirect(&a);
    canvas.dc.SelectObject(&normal);
    const CSize hello = canvas.dc.GetTextExtent("Hello", 5);
    // A count of 3 measures only "Hel", and -1 measures up to the terminator, so both must give
    // the same size.
    EXPECT_EQ(canvas.dc.GetTextExtent("Hello", 3), canvas.dc.GetTextExtent("Hel", -1));
    EXPECT_LT(canvas.dc.GetTextExtent("Hello", 3).cx, hello.cx);
    EXPECT_EQ(canvas.dc.GetTextExtent(CString("Hello")), hello);
    EXPECT_EQ(canvas.dc.GetTextExtent("", 0).cx, 0);
    canvas.dc.SelectStockObject(SYSTEM_FONT);

    LOGFONT styled = Describe(14, "Arial", FW_BOLD);
    styled.lfItalic = 1;
    styled.lfUnderline = 1;
    CFont font;
    font.CreateFontIndirect(&styled);
    const QFont qfont = kq::QFontOf(font);
    // QFontInfo describes the font Qt actually matched, so bold and italic are checked on the
    // result. Underline is read from the requested font itself.
    EXPECT_TRUE(QFontInfo(qfont).bold());
    EXPECT_TRUE(QFontInfo(qfont).italic());
    EXPECT_TRUE(qfont.underline());
    EXPECT_FALSE(QFontInfo(kq::QFontOf(normal)).bold());
}

// Depends on the Liberation and IPAGothic fonts being installed, because the family compared is
// the one Qt really picked.
TEST(GdiFonts, FaceNamesMapToInstalledFamilies) {
    kq::test::EnsureGuiApp();
    // The Japanese Gothic face as the Japanese build names it.
    const char gothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
    // The cases cover lookup regardless of letter case, the Gothic face under both flavours, where
    // the character set is Shift-JIS each time, and an unknown face falling back to Liberation
    // Sans.
    struct Case {
        const char* face;
        BYTE charSet;
        kq::BuildFlavour flavour;
        const char* family;
    } cases[] = {
        {"Arial", ANSI_CHARSET, kq::BuildFlavour::English, "Liberation Sans"},
        {"arial", ANSI_CHARSET, kq::BuildFlavour::English, "Liberation Sans"},
        {"Courier New", ANSI_CHARSET, kq::BuildFlavour::English, "Liberation Mono"},
        {gothic, SHIFTJIS_CHARSET, kq::BuildFlavour::Japanese, "IPAGothic"},
        {gothic, SHIFTJIS_CHARSET, kq::BuildFlavour::English, "IPAGothic"},
        {"", SHIFTJIS_CHARSET, kq::BuildFlavour::Japanese, "IPAGothic"},
        {"No Such Face", ANSI_CHARSET, kq::BuildFlavour::English, "Liberation Sans"},
    };
    for (const Case& c : cases) {
        // The flavour is set before the font is created and stays in force until its family has
        // been read.
        kq::SetBuildFlavour(c.flavour);
        CFont font;
        const LOGFONT lf = Describe(14, c.face, FW_NORMAL, c.charSet);
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        EXPECT_EQ(QFontInfo(kq::QFontOf(font)).family().toStdString(), c.family) << c.face;
        LOGFONT back{};
        font.GetLogFont(&back);
        EXPECT_STREQ(back.lfFaceName, c.face); // the description is kept as given
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST(GdiFonts, JapaneseTextIsDrawnFromCodePageBytes) {
    // Stays in force for the whole test, because both measuring and drawing have to read the bytes
    // as double-byte text.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    Canvas canvas(120, 30);
    CFont font;
    const LOGFONT lf = Describe(14, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
                                FW_NORMAL, SHIFTJIS_CHARSET);
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    const char text[] = "\x93\xFA\x96\x7B"; // two double-byte characters
    const CSize both = canvas.dc.GetTextExtent(text, 4);
    // Counts are in bytes, so 2 ends exactly after the first character; 1 or 3 would cut a
    // character in half.
    const CSize first = canvas.dc.GetTextExtent(text, 2);
    // At height 14 a half-width glyph is about 7 wide, so more than 8 points to a full-width one.
    // Both characters must advance equally, hence the exact doubling below.
    EXPECT_GT(first.cx, 8);
    EXPECT_EQ(both.cx, 2 * first.cx);
    canvas.dc.TextOut(2, 2, text, 4);
    // Asks for a fair amount of ink, so that a stray dot does not pass as two drawn characters.
    EXPECT_GT(canvas.CountNot(kWhite, 0, 0, 120, 30), 20);
    canvas.Dump("gdi-text-japanese");
    canvas.dc.SelectStockObject(SYSTEM_FONT);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST(GdiFonts, EscapementRotatesTheText) {
    Canvas canvas(60, 80);
    CFont font;
    LOGFONT lf = Describe(14, "Arial");
    // Escapement is in tenths of a degree, counterclockwise, so 900 is a quarter turn.
    lf.lfEscapement = 900; // upwards
    font.CreateFontIndirect(&lf);
    canvas.dc.SelectObject(&font);
    canvas.dc.SetBkMode(TRANSPARENT);
    canvas.dc.TextOut(20, 70, "HHHHH", 5);
    const Ink ink = InkOf(canvas);
    // Five letters in a row are much wider than high, so after the turn the ink must be more than
    // twice as high as wide. It runs from y = 70 towards smaller y.
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    EXPECT_LE(ink.bottom, 70);
    canvas.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(GdiDrawText, AlignsInTheRectangleAndMeasuresWithCalcRect) {
    Canvas canvas(100, 40);
    canvas.dc.SetBkMode(TRANSPARENT);
    CRect rect(10, 5, 90, 35);
    // DT_VCENTER takes effect only together with DT_SINGLELINE. The rectangle's centre is ((10 +
    // 90) / 2, (5 + 35) / 2) = (50, 20).
    const int height = canvas.dc.DrawText("MM", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_GT(height, 0);
    const Ink ink = InkOf(canvas);
    const int middle = (ink.left + ink.right) / 2;
    EXPECT_NEAR(middle, 50, 2);
    // The vertical tolerance is wider because the whole cell is centred, and capitals leave its
    // descender part empty.
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 20, 4);

    CRect calc(0, 0, 0, 0);
    const CSize extent = canvas.dc.GetTextExtent("MM", 2);
    // The two lines are equal, so the width is that of one line and the height that of two.
    canvas.dc.DrawText("MM\nMM", -1, &calc, DT_CALCRECT);
    EXPECT_EQ(calc.Width(), extent.cx);
    EXPECT_EQ(calc.Height(), 2 * extent.cy);

    // '&' marks a mnemonic and is not drawn; DT_NOPREFIX draws it.
    CRect a(0, 0, 0, 0), b(0, 0, 0, 0);
    canvas.dc.DrawText("&Open", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    canvas.dc.DrawText("&Open", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(a.Width(), canvas.dc.GetTextExtent("Open", 4).cx);
    EXPECT_GT(b.Width(), a.Width());
}

// The right edge is exclusive, so the last usable column is 59; stopping at 55 or later allows for
// blank space beside the last glyph. The text is wider than the 50 pixels available and runs over
// on the left, where clipping must stop it at x = 10.
TEST(GdiDrawText, RightAlignedTextEndsAtTheRightEdgeAndIsClipped) {
    Canvas canvas(100, 20);
    canvas.dc.SetBkMode(TRANSPARENT);
    CRect rect(10, 0, 60, 20);
    canvas.dc.DrawText("WWWWWWWWWWWW", -1, &rect, DT_RIGHT | DT_SINGLELINE);
    const Ink ink = InkOf(canvas);
    EXPECT_LE(ink.right, 59);
    EXPECT_GE(ink.right, 55);
    EXPECT_GE(ink.left, 10);
}

} // namespace
