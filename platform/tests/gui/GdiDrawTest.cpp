// Lines, fills, clipping, raster operations and memory contexts, probed
// pixel by pixel.
#include "GdiTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using kq::test::Canvas;

namespace {

// Draws on small images through a device context and reads single pixels back, so each expectation
// is an exact coordinate or a count of changed pixels. A Canvas joins the image and its context
// and starts white unless a colour is given. Ranges are half open throughout: a line leaves out
// its end point and a fill its right and bottom edge. Pens and brushes are mostly declared after
// the canvas and so die before it, which is why tests select a stock or earlier object again
// before they leave the scope.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 160, 0);

TEST(GdiLines, LeaveOutTheirEndPointInEveryDirection) {
    struct Case {
        const char* name;
        // The middle lies exactly on the line, so rounding cannot move it: the shallow one rises 4
        // over 12 columns, which is 2 at half way, from (1, 3) to (7, 5).
        POINT from, to, middle;
    } cases[] = {
        {"right", {2, 5}, {12, 5}, {7, 5}},     {"left", {12, 5}, {2, 5}, {7, 5}},
        {"down", {5, 2}, {5, 12}, {5, 7}},      {"up", {5, 12}, {5, 2}, {5, 7}},
        {"diagonal", {2, 2}, {12, 12}, {7, 7}}, {"back diagonal", {12, 12}, {2, 2}, {7, 7}},
        {"shallow", {1, 3}, {13, 7}, {7, 5}},
    };
    for (const Case& c : cases) {
        Canvas canvas(16, 16);
        CPen pen(PS_SOLID, 1, kBlack);
        canvas.dc.SelectObject(&pen);
        canvas.dc.MoveTo(c.from.x, c.from.y);
        canvas.dc.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack) << c.name;
        EXPECT_EQ(canvas.At(c.middle.x, c.middle.y), kBlack) << c.name;
        EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite) << c.name;
        // The position moves to the end point even though that pixel is not inked, so that a
        // following line starts there and fills it.
        EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(c.to)) << c.name;
        canvas.dc.SelectStockObject(BLACK_PEN);
    }
}

// A frame drawn as two open figures (left and top in one colour, then right
// and bottom back to the start in another) keeps the first colour in the
// corner where the second figure ends.
TEST(GdiLines, FrameCornersBelongToTheFigureThatStartsThere) {
    Canvas canvas(12, 12);
    CPen light(PS_SOLID, 1, kRed), shadow(PS_SOLID, 1, kBlue);
    CPen* old = canvas.dc.SelectObject(&light);
    canvas.dc.MoveTo(2, 9);
    canvas.dc.LineTo(2, 2);
    canvas.dc.LineTo(9, 2);
    canvas.dc.SelectObject(&shadow);
    // Changing the pen keeps the current position at (9, 2). The red line left that pixel out, so
    // the blue figure inks it as its own first pixel.
    canvas.dc.LineTo(9, 9);
    // This ends on (2, 9) without inking it, which leaves the red start pixel in place.
    canvas.dc.LineTo(2, 9);
    canvas.dc.SelectObject(old);
    EXPECT_EQ(canvas.At(2, 9), kRed); // bottom-left: start of the light lines
    EXPECT_EQ(canvas.At(2, 2), kRed);
    EXPECT_EQ(canvas.At(9, 2), kBlue); // top-right: end of the light lines
    EXPECT_EQ(canvas.At(9, 9), kBlue);
    EXPECT_EQ(canvas.At(5, 9), kBlue);
    EXPECT_EQ(canvas.At(10, 2), kWhite);
}

TEST(GdiLines, LinesFarOutsideTheImageAreClippedNotStepped) {
    Canvas canvas(10, 10);
    // The distance of 4,000,000,000 does not fit a signed 32-bit integer, and walking it pixel by
    // pixel would take billions of steps for ten visible pixels.
    canvas.dc.MoveTo(-2000000000, 5);
    canvas.dc.LineTo(2000000000, 5);
    EXPECT_EQ(canvas.At(0, 5), kBlack);
    EXPECT_EQ(canvas.At(9, 5), kBlack);
}

TEST(GdiLines, PolylineJoinsPointsAndLeavesOutTheLast) {
    Canvas canvas(12, 12);
    // The corner (8, 1) is the end of one segment and the start of the next, so it is inked; (8,
    // 8) starts nothing and stays white.
    const POINT points[] = {{1, 1}, {8, 1}, {8, 8}};
    canvas.dc.Polyline(points, 3);
    EXPECT_EQ(canvas.At(1, 1), kBlack);
    EXPECT_EQ(canvas.At(8, 1), kBlack);
    EXPECT_EQ(canvas.At(8, 7), kBlack);
    EXPECT_EQ(canvas.At(8, 8), kWhite);
}

TEST(GdiLines, DottedPenFillsGapsOnlyWhenOpaque) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        Canvas canvas(20, 3);
        CPen dots(PS_DOT, 1, kBlack);
        canvas.dc.SelectObject(&dots);
        canvas.dc.SetBkColor(kRed);
        canvas.dc.SetBkMode(mode);
        canvas.dc.MoveTo(0, 1);
        // The end point 20 lies just outside the image, so all 20 columns belong to the line.
        canvas.dc.LineTo(20, 1);
        int ink = 0, gaps = 0;
        for (int x = 0; x < 20; ++x) {
            ink += canvas.At(x, 1) == kBlack;
            // Between the dots an opaque line shows the background colour and a transparent one
            // the untouched white.
            gaps += canvas.At(x, 1) == (mode == OPAQUE ? kRed : kWhite);
        }
        EXPECT_GT(ink, 5) << mode;
        // Each pixel is either ink or gap; a blended or third colour would make the sum fall short
        // of 20.
        EXPECT_EQ(ink + gaps, 20) << mode;
        EXPECT_EQ(canvas.At(0, 1), kBlack);
        canvas.dc.SelectStockObject(BLACK_PEN);
    }
}

TEST(GdiLines, XorPenDrawnTwiceRestoresThePixels) {
    Canvas canvas(10, 10, RGB(10, 200, 30));
    CPen pen(PS_SOLID, 1, kWhite);
    canvas.dc.SelectObject(&pen);
    canvas.dc.SetROP2(R2_XORPEN);
    canvas.dc.MoveTo(1, 5);
    canvas.dc.LineTo(9, 5);
    // White flips all bits of a channel: 10 becomes 245, 200 becomes 55 and 30 becomes 225.
    EXPECT_EQ(canvas.At(4, 5), RGB(245, 55, 225));
    // The first line left the position at its end, so the start must be set again to cover the
    // same pixels.
    canvas.dc.MoveTo(1, 5);
    canvas.dc.LineTo(9, 5);
    EXPECT_EQ(canvas.CountNot(RGB(10, 200, 30), 0, 0, 10, 10), 0);
    canvas.dc.SelectStockObject(BLACK_PEN);
}

// Solid one-pixel pens copying onto an image under no clip or a clip of one
// rectangle take a fast path. A pen merged onto black lights the same
// pixels through the general path, so random figures, lines and clips
// (inside, across the edge, empty) drawn both ways must give equal images.
TEST(GdiLines, FastSolidLinesLightTheGeneralPathsPixels) {
    // A fixed seed repeats the same figures in each run, so a round number in a failure message is
    // enough to find its figure again.
    uint32_t seed = 5;
    auto random = [&](int n) {
        // Unsigned arithmetic wraps without harm. The shift drops the low bits, which repeat in
        // short cycles in a generator of this kind.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    const int w = 61, h = 47;
    int lit = 0;
    for (int round = 0; round < 80; ++round) {
        // Two to seven points, so there is at least one segment.
        std::vector<POINT> points(2 + random(6));
        // Points reach up to 40 pixels past the image: x runs from -40 to 100 and y from -40 to
        // 86, so many segments enter, leave or miss it.
        for (POINT& p : points)
            p = {random(w + 80) - 40, random(h + 80) - 40};
        const int clipKind = round % 4; // none, inside, across the edge, empty
        CRect clip(random(w / 2), random(h / 2), 0, 0);
        clip.right = clip.left + random(w);
        clip.bottom = clip.top + random(h);
        // Moves the clip 30 to the right and 23 up, which can push it over the image's edges.
        if (clipKind == 2) clip.OffsetRect(w / 2, -h / 2);
        // Left equals right, so this clip has height but no width and nothing may be drawn.
        if (clipKind == 3) clip.SetRect(20, 20, 20, 30);
        // Draws the round's figure on a fresh black canvas. Points, pen and clip are the same for
        // each call in a round, so two results can differ only through the raster operation or the
        // way the lines are issued.
        auto draw = [&](int rop, bool polyline) {
            Canvas canvas(w, h, kBlack);
            // Every third round uses width 0, which also stands for a solid line one pixel wide.
            CPen pen(PS_SOLID, round % 3 ? 1 : 0, kGreen);
            canvas.dc.SelectObject(&pen);
            CRgn region;
            if (clipKind) {
                region.CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
                canvas.dc.SelectClipRgn(&region);
            }
            canvas.dc.SetROP2(rop);
            if (polyline) {
                canvas.dc.Polyline(points.data(), static_cast<int>(points.size()));
            } else {
                // The separate lines walk the points from the last to the first, so this variant
                // also covers the opposite directions and leaves out the other end.
                canvas.dc.MoveTo(points.back().x, points.back().y);
                // The test comes before the decrement, so with three points k takes 1 and 0, and
                // the unsigned index is never used after it wraps.
                for (std::size_t k = points.size() - 1; k-- > 0;)
                    canvas.dc.LineTo(points[k].x, points[k].y);
            }
            canvas.dc.SelectStockObject(BLACK_PEN);
            // The canvas ends with this call, so the image is returned as a copy of its own.
            return canvas.image.copy();
        };
        for (bool polyline : {true, false}) {
            const QImage fast = draw(R2_COPYPEN, polyline);
            EXPECT_EQ(fast, draw(R2_MERGEPEN, polyline))
                << "round " << round << (polyline ? " polyline" : " lines");
            // A black pen on black leaves the image blank, so a difference means that the figure
            // lit something. Without this count, equal but empty images would pass. Of the 160
            // comparisons the 40 with an empty clip cannot add to it.
            lit += fast != draw(R2_BLACK, polyline);
        }
    }
    EXPECT_GT(lit, 40); // a good part of the figures cross the visible part
}

TEST(GdiFills, ExcludeTheRightAndBottomEdge) {
    struct Case {
        const char* name;
        void (*fill)(CDC& dc, const RECT& rect);
    } cases[] = {
        {"FillSolidRect", [](CDC& dc, const RECT& r) { dc.FillSolidRect(&r, RGB(255, 0, 0)); }},
        {"FillRect",
         [](CDC& dc, const RECT& r) {
             CBrush brush(RGB(255, 0, 0));
             dc.FillRect(&r, &brush);
         }},
        {"PatBlt",
         [](CDC& dc, const RECT& r) {
             CBrush brush(RGB(255, 0, 0));
             CBrush* old = dc.SelectObject(&brush);
             dc.PatBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
             dc.SelectObject(old);
         }},
        {"PatBlt from the far corner",
         [](CDC& dc, const RECT& r) {
             CBrush brush(RGB(255, 0, 0));
             CBrush* old = dc.SelectObject(&brush);
             // Starts at (7, 9) with a width of -5 and a height of -6; the block then covers the
             // same columns 2 to 6 and rows 3 to 8 as the positive form.
             dc.PatBlt(r.right, r.bottom, r.left - r.right, r.top - r.bottom, PATCOPY);
             dc.SelectObject(old);
         }},
        {"Rectangle with a null pen",
         [](CDC& dc, const RECT& r) {
             CBrush brush(RGB(255, 0, 0));
             CBrush* old = dc.SelectObject(&brush);
             dc.SelectStockObject(NULL_PEN);
             // Without a pen the fill stops one pixel short on the right and at the bottom, so
             // both edges are passed one larger to cover the same block as the other cases.
             dc.Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
             dc.SelectObject(old);
             dc.SelectStockObject(BLACK_PEN);
         }},
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 12);
        c.fill(canvas.dc, RECT{2, 3, 7, 9});
        EXPECT_EQ(canvas.At(2, 3), kRed) << c.name;
        EXPECT_EQ(canvas.At(6, 8), kRed) << c.name;
        EXPECT_EQ(canvas.At(7, 8), kWhite) << c.name;
        EXPECT_EQ(canvas.At(6, 9), kWhite) << c.name;
        EXPECT_EQ(canvas.At(1, 3), kWhite) << c.name;
        EXPECT_EQ(canvas.At(2, 2), kWhite) << c.name;
        // Columns 2 to 6 and rows 3 to 8 give 30 pixels; the count also catches stray pixels that
        // the probes above miss.
        EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 12, 12), 5 * 6) << c.name;
    }
}

TEST(GdiFills, InvertedOrEmptyRectanglesDrawNothing) {
    Canvas canvas(10, 10);
    // One has its left edge right of its right edge, the other no width. Unlike PatBlt with
    // negative extents, these fills do not turn a rectangle round.
    const RECT inverted{6, 6, 2, 2}, empty{3, 3, 3, 8};
    canvas.dc.FillSolidRect(&inverted, kRed);
    canvas.dc.FillSolidRect(&empty, kRed);
    CBrush brush(kRed);
    canvas.dc.FillRect(&inverted, &brush);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 10, 10), 0);
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    Canvas canvas(12, 12);
    CPen pen(PS_SOLID, 1, kBlue);
    CBrush brush(kGreen);
    canvas.dc.SelectObject(&pen);
    canvas.dc.SelectObject(&brush);
    // The outline takes columns 2 and 8 and rows 2 and 7, and the brush fills what lies between,
    // columns 3 to 7 and rows 3 to 6.
    canvas.dc.Rectangle(2, 2, 9, 8);
    EXPECT_EQ(canvas.At(2, 2), kBlue);
    EXPECT_EQ(canvas.At(8, 7), kBlue);
    EXPECT_EQ(canvas.At(8, 4), kBlue);
    EXPECT_EQ(canvas.At(5, 7), kBlue);
    EXPECT_EQ(canvas.At(3, 3), kGreen);
    EXPECT_EQ(canvas.At(7, 6), kGreen);
    EXPECT_EQ(canvas.At(9, 4), kWhite);
    EXPECT_EQ(canvas.At(5, 8), kWhite);

    // A hollow brush leaves the inside alone.
    canvas.dc.SelectStockObject(HOLLOW_BRUSH);
    // Wipes the green of the first rectangle, which would otherwise still be inside and hide what
    // the hollow brush does.
    canvas.dc.FillSolidRect(0, 0, 12, 12, kWhite);
    canvas.dc.Rectangle(2, 2, 9, 8);
    EXPECT_EQ(canvas.At(5, 5), kWhite);
    EXPECT_EQ(canvas.At(2, 5), kBlue);
    canvas.dc.SelectStockObject(BLACK_PEN);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiShapes, PolygonFillsWithTheAlternateRule) {
    Canvas canvas(20, 20);
    CBrush brush(kGreen);
    canvas.dc.SelectObject(&brush);
    // Without an outline the probed pixels show the fill rule alone.
    canvas.dc.SelectStockObject(NULL_PEN);
    // An outer square walked twice around an inner one: the ring is inside
    // once, the middle twice (outside by the alternate rule).
    const POINT points[] = {{1, 1}, {19, 1}, {19, 19}, {1, 19}, {1, 1},
                            {6, 6}, {14, 6}, {14, 14}, {6, 14}, {6, 6}};
    canvas.dc.Polygon(points, 10);
    // Going left from (3, 10) crosses one edge, at x = 1, so the point is inside. From (10, 10) it
    // crosses two, at 6 and 1, so it is outside.
    EXPECT_EQ(canvas.At(3, 10), kGreen);
    EXPECT_EQ(canvas.At(10, 10), kWhite);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    canvas.dc.SelectStockObject(BLACK_PEN);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiShapes, EllipseStaysInsideItsBox) {
    Canvas canvas(20, 20);
    CBrush brush(kGreen);
    canvas.dc.SelectObject(&brush);
    canvas.dc.Ellipse(2, 2, 18, 14);
    EXPECT_EQ(canvas.At(10, 8), kGreen);
    EXPECT_EQ(canvas.At(2, 2), kWhite);
    // The box ends before column 18 and row 14, so these two strips to the right and below must
    // stay white.
    EXPECT_EQ(canvas.CountNot(kWhite, 18, 0, 20, 20), 0);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 14, 20, 20), 0);
    // The leftmost column of the box has to hold some ink, or an ellipse drawn too small would
    // pass as well.
    EXPECT_GT(canvas.CountNot(kWhite, 2, 2, 3, 14), 0);
    canvas.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiClip, ASelectedClipReplacesThePreviousOne) {
    Canvas canvas(20, 10);
    CRgn first, second;
    first.CreateRectRgn(0, 0, 10, 10);
    second.CreateRectRgn(12, 2, 16, 6);
    canvas.dc.SelectClipRgn(&first);
    // The two regions do not overlap. If the second were intersected with the first, nothing would
    // be drawn at all, instead of the 16 pixels counted below.
    canvas.dc.SelectClipRgn(&second);
    canvas.dc.FillSolidRect(0, 0, 20, 10, kRed);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 20, 10), 4 * 4);
    EXPECT_EQ(canvas.At(12, 2), kRed);
    EXPECT_EQ(canvas.At(5, 5), kWhite);
    CRect box;
    EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(12, 2, 16, 6));

    // The region is copied: changing it later does not move the clip.
    second.SetRectRgn(0, 0, 20, 10);
    canvas.dc.FillSolidRect(0, 0, 20, 10, kBlue);
    EXPECT_EQ(canvas.At(5, 5), kWhite);

    // IntersectClipRect narrows the clip; a null region removes it.
    canvas.dc.IntersectClipRect(14, 0, 20, 10);
    canvas.dc.FillSolidRect(0, 0, 20, 10, kGreen);
    // The clip is now columns 14 and 15, so column 13 keeps the blue of the fill before.
    EXPECT_EQ(canvas.At(13, 3), kBlue);
    EXPECT_EQ(canvas.At(14, 3), kGreen);
    canvas.dc.SelectClipRgn(nullptr);
    canvas.dc.FillSolidRect(0, 0, 20, 10, kBlack);
    EXPECT_EQ(canvas.CountNot(kBlack, 0, 0, 20, 10), 0);
}

TEST(GdiClip, ClipAppliesToLinesTextAndBlits) {
    Canvas canvas(20, 20);
    // With no clip set before, this makes columns 0 to 9 the clip.
    canvas.dc.IntersectClipRect(0, 0, 10, 20);
    canvas.dc.MoveTo(0, 5);
    canvas.dc.LineTo(20, 5);
    EXPECT_EQ(canvas.At(9, 5), kBlack);
    EXPECT_EQ(canvas.At(10, 5), kWhite);

    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(kq::test::Rgb(kRed));
    CDC source;
    // The context draws from the caller's image, which has to live as long as it is attached.
    source.AttachImage(&red);
    canvas.dc.BitBlt(0, 10, 20, 5, &source, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.At(9, 12), kRed);
    EXPECT_EQ(canvas.At(10, 12), kWhite);

    canvas.dc.SetBkMode(TRANSPARENT);
    // Four wide letters from column 6 run past column 10. They start below the red stripe, which
    // ends at row 14, so the count sees only text.
    canvas.dc.TextOut(6, 15, "WWWW", 4);
    EXPECT_EQ(canvas.CountNot(kWhite, 10, 15, 20, 20), 0);
    source.DetachImage();
}

TEST(GdiBlit, MaskAndThenXorShowsTheBackgroundThroughTheMask) {
    Canvas canvas(8, 4, kRed);
    // Mask: white (transparent) on the left half; image: black there and
    // blue on the right half.
    QImage mask(8, 4, QImage::Format_RGB32), picture(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            mask.setPixel(x, y, x < 4 ? 0xFFFFFFFFu : 0xFF000000u);
            picture.setPixel(x, y, x < 4 ? 0xFF000000u : 0xFF0000FFu);
        }
    CBitmap maskBitmap, pictureBitmap;
    maskBitmap.Attach(kq::CreateBitmapFromImage(mask));
    pictureBitmap.Attach(kq::CreateBitmapFromImage(picture));
    CDC memory;
    memory.CreateCompatibleDC(&canvas.dc);
    // The context already holds a bitmap of its own, which comes back here and is selected again
    // at the end.
    CBitmap* old = memory.SelectObject(&maskBitmap);
    ASSERT_NE(old, nullptr);
    // White in the mask keeps the red on the left; black clears the right half, so that the next
    // step finds zeros there.
    canvas.dc.BitBlt(0, 0, 8, 4, &memory, 0, 0, SRCAND);
    memory.SelectObject(&pictureBitmap);
    // Black changes nothing on the left, and blue combined with the cleared right half gives plain
    // blue. Without the clearing step the red would mix in.
    canvas.dc.BitBlt(0, 0, 8, 4, &memory, 0, 0, SRCINVERT);
    memory.SelectObject(old);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(canvas.At(x, 2), x < 4 ? kRed : kBlue) << x;
}

TEST(GdiBlit, OverlappingCopyWithinOneImageReadsTheOldPixels) {
    Canvas canvas(10, 1);
    for (int x = 0; x < 10; ++x)
        canvas.image.setPixel(x, 0, kq::test::Rgb(RGB(x * 20, 0, 0)));
    // Source and target overlap by all but one pixel. A plain copy from left to right would read
    // pixels it had just written and smear the first one over the row.
    canvas.dc.BitBlt(1, 0, 8, 1, &canvas.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
    for (int x = 1; x <= 8; ++x)
        EXPECT_EQ(canvas.At(x, 0), RGB((x - 1) * 20, 0, 0)) << x;
    // The copy writes columns 1 to 8, so the last pixel keeps its 9 * 20 = 180.
    EXPECT_EQ(canvas.At(9, 0), RGB(180, 0, 0));
    // Now the copy goes the other way, where the order from right to left would be the wrong one.
    // Column 2 holds 20 after the first copy, and that is what arrives at column 0.
    canvas.dc.BitBlt(0, 0, 8, 1, &canvas.dc, 2, 0, SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), RGB(20, 0, 0));
}

TEST(GdiBlit, RasterOperationsCombinePatternSourceAndDestination) {
    // Worked out for the first channel, with source 0x0F, destination 0x55 and pattern 0x12:
    // SRCAND gives 0x0F & 0x55 = 0x05, PATINVERT gives 0x12 ^ 0x55 = 0x47, and MERGECOPY gives
    // 0x12 & 0x0F = 0x02 without using the destination.
    struct Case {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, RGB(0x0F, 0xF0, 0x33)},    {SRCAND, RGB(0x05, 0x50, 0x11)},
        {SRCPAINT, RGB(0x5F, 0xF5, 0x77)},   {SRCINVERT, RGB(0x5A, 0xA5, 0x66)},
        {NOTSRCCOPY, RGB(0xF0, 0x0F, 0xCC)}, {DSTINVERT, RGB(0xAA, 0xAA, 0xAA)},
        {PATCOPY, RGB(0x12, 0x34, 0x56)},    {PATINVERT, RGB(0x47, 0x61, 0x03)},
        {BLACKNESS, RGB(0, 0, 0)},           {WHITENESS, RGB(255, 255, 255)},
        {MERGECOPY, RGB(0x02, 0x30, 0x12)},
    };
    QImage source(1, 1, QImage::Format_RGB32);
    source.fill(kq::test::Rgb(RGB(0x0F, 0xF0, 0x33)));
    CDC sourceDc;
    sourceDc.AttachImage(&source);
    for (const Case& c : cases) {
        // Made anew for each case, because every operation overwrites the destination that the
        // next one would need.
        Canvas canvas(1, 1, RGB(0x55, 0x55, 0x55));
        CBrush brush(RGB(0x12, 0x34, 0x56));
        canvas.dc.SelectObject(&brush);
        // The source is passed to each operation, also to those such as DSTINVERT whose result
        // must not depend on it.
        canvas.dc.BitBlt(0, 0, 1, 1, &sourceDc, 0, 0, c.rop);
        EXPECT_EQ(canvas.At(0, 0), c.expected) << std::hex << c.rop;
        canvas.dc.SelectStockObject(WHITE_BRUSH);
    }
    sourceDc.DetachImage();
}

TEST(GdiBlit, StretchBltScalesTheBlock) {
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, kq::test::Rgb(kRed));
    source.setPixel(1, 0, kq::test::Rgb(kBlue));
    CDC sourceDc;
    sourceDc.AttachImage(&source);
    Canvas canvas(8, 2);
    // Each source pixel becomes four columns, red 0 to 3 and blue 4 to 7. Columns 3 and 4 are
    // probed because smoothing would blend the colours there.
    canvas.dc.StretchBlt(0, 0, 8, 2, &sourceDc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(3, 1), kRed);
    EXPECT_EQ(canvas.At(4, 0), kBlue);
    EXPECT_EQ(canvas.At(7, 1), kBlue);
    sourceDc.DetachImage();
}

TEST(GdiBrush, HalftoneAlternatesItsTwoColoursAndFollowsThePhase) {
    for (int phase : {0, 1}) {
        Canvas canvas(8, 8);
        canvas.dc.SetTextColor(kRed);
        canvas.dc.SetBkColor(kBlue);
        canvas.dc.SetBrushOrg(phase, 0);
        CBrush* old = canvas.dc.SelectObject(CDC::GetHalftoneBrush());
        canvas.dc.PatBlt(0, 0, 8, 8, PATCOPY);
        canvas.dc.SelectObject(old);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The text colour falls where the sum is even: (0, 0) is red with phase 0 and blue
                // with phase 1.
                const bool first = ((x + y + phase) & 1) == 0;
                ASSERT_EQ(canvas.At(x, y), first ? kRed : kBlue) << x << "," << y;
            }
        // FillRect with the brush draws the same dots.
        Canvas again(8, 8);
        // Colours and brush origin belong to the context and not to the brush, so the second
        // canvas has to be given the same ones.
        again.dc.SetTextColor(kRed);
        again.dc.SetBkColor(kBlue);
        again.dc.SetBrushOrg(phase, 0);
        const RECT all{0, 0, 8, 8};
        again.dc.FillRect(&all, CDC::GetHalftoneBrush());
        EXPECT_EQ(again.image, canvas.image);
    }
}

TEST(GdiFocusRect, DrawnTwiceRestoresThePixels) {
    Canvas canvas(16, 16);
    // A gradient makes a fixed dot colour fail: the rectangle must invert what lies under it.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            canvas.image.setPixel(x, y, qRgb(x * 15, y * 15, 100));
    const QImage before = canvas.image.copy();
    const RECT rect{2, 3, 13, 11};
    canvas.dc.DrawFocusRect(&rect);
    int changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (canvas.image.pixel(x, y) != before.pixel(x, y)) {
                ++changed;
                // The right and bottom edges are exclusive, so the border runs along columns 2 and
                // 12 and rows 3 and 10.
                const bool onBorder = (x == 2 || x == 12 || y == 3 || y == 10) && x >= 2 &&
                                      x <= 12 && y >= 3 && y <= 10;
                EXPECT_TRUE(onBorder) << x << "," << y;
                EXPECT_EQ(canvas.image.pixel(x, y) & 0xFFFFFF, ~before.pixel(x, y) & 0xFFFFFF);
            }
    // The border has 34 pixels, of which a dotted frame changes only a part, so just a lower bound
    // is asked for.
    EXPECT_GT(changed, 10);
    canvas.dc.DrawFocusRect(&rect);
    EXPECT_EQ(canvas.image, before);
}

TEST(GdiState, SaveAndRestoreBringBackSelectionsColoursAndClip) {
    Canvas canvas(10, 10);
    CPen red(PS_SOLID, 1, kRed);
    canvas.dc.SelectObject(&red);
    canvas.dc.SetTextColor(kBlue);
    // The result is the number of saved states, 1 for the first.
    const int level = canvas.dc.SaveDC();
    EXPECT_EQ(level, 1);
    CPen blue(PS_SOLID, 1, kBlue);
    canvas.dc.SelectObject(&blue);
    canvas.dc.SetTextColor(kGreen);
    canvas.dc.IntersectClipRect(0, 0, 2, 2);
    // A negative level counts back from the newest state, so -1 undoes the latest save and removes
    // it.
    EXPECT_TRUE(canvas.dc.RestoreDC(-1));
    EXPECT_EQ(canvas.dc.GetTextColor(), kBlue);
    // The same CPen object has to come back, not just a pen that looks alike.
    EXPECT_EQ(canvas.dc.GetCurrentPen(), &red);
    canvas.dc.MoveTo(0, 5);
    canvas.dc.LineTo(10, 5);
    // Column 8 lies outside the narrowed clip, so the red pixel proves both the pen and the clip
    // restored.
    EXPECT_EQ(canvas.At(8, 5), kRed);
    // The single saved state is used up, so there is nothing left to restore.
    EXPECT_FALSE(canvas.dc.RestoreDC(-1));
    canvas.dc.SelectStockObject(BLACK_PEN);
}

TEST(GdiObjects, DeletingASelectedPenKeepsTheContextDrawing) {
    Canvas canvas(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(canvas.dc, pen);
    // Deletion succeeds while the pen is selected, but the context still holds it and goes on
    // drawing with it.
    EXPECT_TRUE(DeleteObject(pen));
    canvas.dc.MoveTo(0, 1);
    canvas.dc.LineTo(5, 1);
    EXPECT_EQ(canvas.At(2, 1), kRed);
    // The handle is gone for new selections, and freed once let go.
    EXPECT_EQ(SelectObject(canvas.dc, pen), nullptr);
    // Selecting the old pen ends the last use of the deleted one, and only then does its handle
    // stop having a type.
    SelectObject(canvas.dc, old);
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(GdiObjects, RecordsOfPensBrushesFontsAndBitmaps) {
    kq::test::EnsureGuiApp();
    CPen pen(PS_DOT, 1, kRed);
    LOGPEN lp{};
    EXPECT_EQ(pen.GetLogPen(&lp), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnColor, kRed);

    CBrush brush(PALETTERGB(1, 2, 3));
    LOGBRUSH lb{};
    brush.GetLogBrush(&lb);
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, PALETTERGB(1, 2, 3)); // the stored value keeps the flag

    CBitmap bitmap;
    CDC screen;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 33, 17));
    BITMAP bm{};
    EXPECT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 33);
    EXPECT_EQ(bm.bmHeight, 17);
    // Without a buffer the call returns the size that a caller has to provide.
    EXPECT_EQ(GetObject(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObject(nullptr, sizeof(bm), &bm), 0);
    // The handle leads back to the existing CBitmap, not to a temporary wrapper around it.
    EXPECT_EQ(CGdiObject::FromHandle(bitmap.m_hObject), &bitmap);
}

TEST(GdiColours, ThePaletteFlagIsIgnoredForDrawing) {
    Canvas canvas(4, 4);
    // The flag sits in the top byte, above the three colour channels, so it must be stripped
    // before pixels are written or read back.
    canvas.dc.FillSolidRect(0, 0, 4, 4, PALETTERGB(0x12, 0x34, 0x56));
    EXPECT_EQ(canvas.At(1, 1), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), RGB(0x12, 0x34, 0x56));
}

TEST(GdiMemoryDC, DrawsIntoTheSelectedBitmapAndCopiesOut) {
    Canvas screen(10, 10);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen.dc));
    EXPECT_EQ(memory.Image(), nullptr); // nothing to draw into yet
    // A fill without a bitmap has no target and must simply do nothing.
    memory.FillSolidRect(0, 0, 10, 10, kRed);
    CBitmap back;
    ASSERT_TRUE(back.CreateCompatibleBitmap(&screen.dc, 10, 10));
    CBitmap* old = memory.SelectObject(&back);
    // The context now reports the bitmap's width as its own.
    EXPECT_EQ(memory.GetDeviceCaps(HORZRES), 10);
    memory.FillSolidRect(0, 0, 10, 10, kGreen);
    memory.FillSolidRect(4, 4, 2, 2, kRed);
    // The red square is still only in the bitmap; the screen changes with the copy below.
    EXPECT_EQ(screen.At(4, 4), kWhite);
    screen.dc.BitBlt(0, 0, 10, 10, &memory, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.At(4, 4), kRed);
    EXPECT_EQ(screen.At(0, 0), kGreen);
    // A bitmap sits in one memory context at a time.
    CDC other;
    other.CreateCompatibleDC(&screen.dc);
    EXPECT_EQ(other.SelectObject(&back), nullptr);
    // Taking the bitmap out of the first context is what lets the second one accept it. Its pixels
    // stay, as the read through BitmapImage shows.
    memory.SelectObject(old);
    EXPECT_NE(other.SelectObject(&back), nullptr);
    EXPECT_EQ(kq::BitmapImage(back)->pixel(4, 4), kq::test::Rgb(kRed));
}

TEST(GdiDevice, CapabilitiesComeFromWhatTheContextIsBoundTo) {
    Canvas canvas(64, 48);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(HORZRES), 64);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(VERTRES), 48);
    EXPECT_EQ(canvas.dc.GetDeviceCaps(LOGPIXELSX), 96);

    // Moving to another image (a window surface made anew) keeps the
    // context's pen and colours.
    CPen red(PS_SOLID, 1, kRed);
    canvas.dc.SelectObject(&red);
    canvas.dc.SetBkColor(kBlue);
    QImage bigger(80, 60, QImage::Format_RGB32);
    bigger.fill(0xFFFFFFFFu);
    ASSERT_TRUE(canvas.dc.AttachImage(&bigger));
    EXPECT_EQ(canvas.dc.GetDeviceCaps(HORZRES), 80);
    EXPECT_EQ(canvas.dc.GetBkColor(), kBlue);
    canvas.dc.MoveTo(70, 50);
    canvas.dc.LineTo(75, 50);
    // Column 72 and row 50 both lie outside the first image of 64 by 48, so the line can only have
    // gone to the new one.
    EXPECT_EQ(bigger.pixel(72, 50), kq::test::Rgb(kRed));
    canvas.dc.SelectStockObject(BLACK_PEN);
    // The larger image dies before the canvas, so the context is bound to the canvas's own image
    // again first.
    canvas.dc.AttachImage(&canvas.image);

    // Another paint device (a printer page) is drawn through a painter kept
    // open until the context lets it go.
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(0xFFFFFFFFu);
    CDC printer;
    // The resolution comes from the caller, while the extent is taken from the device: 200 pixels
    // wide at 300 to the inch.
    ASSERT_TRUE(printer.AttachDevice(&page, 300, 300));
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(printer.GetDeviceCaps(HORZRES), 200);
    EXPECT_EQ(printer.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    printer.FillSolidRect(10, 10, 5, 5, kRed);
    printer.IntersectClipRect(0, 0, 50, 100);
    printer.MoveTo(0, 50);
    printer.LineTo(200, 50);
    // Ends the painter, so that the page's pixels are complete before they are read.
    printer.DetachDevice();
    EXPECT_EQ(page.pixel(14, 14), kq::test::Rgb(kRed));
    EXPECT_EQ(page.pixel(15, 14), 0xFFFFFFFFu);
    // The clip ends at column 50: the line shows at 40 and not at 60.
    EXPECT_EQ(page.pixel(40, 50), kq::test::Rgb(kBlack));
    EXPECT_EQ(page.pixel(60, 50), 0xFFFFFFFFu);
}

} // namespace
