// The recording context, bitmap resources, BMP files and icons.
#include "GdiTestUtil.h"

#include "platform/Flavour.h"
#include "platform/GdiRecording.h"
#include "platform/Resources.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using kq::test::Canvas;

namespace {

// COLORREF keeps red in the low byte, so RGB(255, 0, 0) is 0x000000FF, while a QImage pixel is
// 0xAARRGGBB with blue lowest. Comparisons with image pixels therefore go through kq::test::Rgb;
// comparing the raw values would swap red and blue.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Sets up all the state first, then draws, and expects each entry to carry the state that was
// selected when its call was made.
TEST(GdiRecording, LogsCallsWithTheStateInForce) {
    kq::test::EnsureGuiApp();
    kq::CRecordingDC dc;
    CPen pen(PS_DOT, 1, kRed);
    CBrush brush(kBlue);
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.SelectObject(&font);
    dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
    dc.SetTextColor(kRed);
    dc.SetBkMode(TRANSPARENT);
    CRgn clip;
    clip.CreateRectRgn(1, 2, 30, 40);
    dc.SelectClipRgn(&clip);

    // MoveTo only sets the current position and adds no entry. The point turns up as the first two
    // arguments of the LineTo entry, {1, 1, 5, 1}.
    dc.MoveTo(1, 1);
    dc.LineTo(5, 1);
    // The count of 3 cuts the six characters short, so the log must hold "abc".
    dc.TextOut(20, 30, "abcdef", 3);
    dc.FillSolidRect(0, 0, 4, 4, kWhite);

    // Three entries are LineTo, TextOut and FillSolidRect; selecting objects and setting modes are
    // not logged. This is an ASSERT because the indexing below needs the entries to exist.
    ASSERT_EQ(dc.Calls().size(), 3u);
    const kq::DrawCall& line = dc.Calls()[0];
    EXPECT_EQ(line.op, "LineTo");
    EXPECT_EQ(line.args, (std::vector<int>{1, 1, 5, 1}));
    EXPECT_EQ(line.pen.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(line.pen.lopnColor, kRed);
    EXPECT_EQ(line.brush.lbColor, kBlue);
    EXPECT_TRUE(line.clipped);
    // The box holds edges, not a size: 30 and 40 are the right and bottom given to CreateRectRgn.
    EXPECT_EQ(CRect(line.clipBox), CRect(1, 2, 30, 40));

    const kq::DrawCall text = dc.CallsOf("TextOut").at(0);
    EXPECT_EQ(text.text, "abc");
    EXPECT_EQ(text.args, (std::vector<int>{20, 30}));
    EXPECT_EQ(text.textAlign, static_cast<UINT>(TA_BOTTOM | TA_CENTER));
    EXPECT_EQ(text.font.lfHeight, 14);
    EXPECT_EQ(text.font.lfWeight, FW_BOLD);
    EXPECT_EQ(text.textColour, kRed);
    EXPECT_EQ(text.bkMode, TRANSPARENT);

    EXPECT_EQ(dc.CallsOf("FillSolidRect").at(0).args, (std::vector<int>{0, 0, 4, 4}));
    // The pen, brush and font were declared after dc, so they are destroyed before it. Selecting
    // stock objects first keeps any of them from being destroyed while still selected.
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    dc.SelectStockObject(SYSTEM_FONT);
}

// The recorder's metrics come from the font height alone, which keeps the expected numbers
// independent of the installed fonts: each character is half the height wide. At height 20, "abcd"
// measures 4 * 10 = 40 by 20.
TEST(GdiRecording, TextMetricsAreFixed) {
    kq::test::EnsureGuiApp();
    kq::CRecordingDC dc;
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = -20;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    EXPECT_EQ(dc.GetTextExtent("abcd", 4), CSize(40, 20));
    EXPECT_EQ(dc.GetTextExtent(CString("ab")), CSize(20, 20));
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 20);
    CRect rect(0, 0, 0, 0);
    // With DT_CALCRECT the rectangle is an output and the return value is the text height. Two
    // lines of 20 give 40, and the longer line, "cde", gives 3 * 10 = 30 for the width.
    EXPECT_EQ(dc.DrawText("ab\ncde", -1, &rect, DT_CALCRECT), 40);
    EXPECT_EQ(rect, CRect(0, 0, 30, 40));
    dc.SelectStockObject(SYSTEM_FONT);
}

// Drawing-rule tests of other libraries may record without making a Qt
// application first (each test runs in its own process).
TEST(GdiRecording, WorksWithoutAQtApplication) {
    // EnsureGuiApp must stay out of this test; with it, the path without an application would no
    // longer be exercised.
    kq::CRecordingDC dc;
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = 12;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    CBrush brush(kRed);
    dc.SelectObject(&brush);
    dc.SetTextAlign(TA_CENTER);
    dc.TextOut(5, 5, "abc", 3);
    CRect rect(0, 0, 50, 20);
    dc.DrawText("x", 1, &rect, DT_CENTER);
    const POINT points[] = {{0, 0}, {4, 0}, {0, 4}};
    dc.Polygon(points, 3);
    dc.FillRect(&rect, CDC::GetHalftoneBrush());
    // Height 12 makes a character 6 wide, so three take 18. Measuring adds no entry, which is why
    // the count below is still four.
    EXPECT_EQ(dc.GetTextExtent("abc", 3), CSize(18, 12));
    ASSERT_EQ(dc.Calls().size(), 4u);
    EXPECT_EQ(dc.Calls()[0].textAlign, static_cast<UINT>(TA_CENTER));
    EXPECT_EQ(dc.Calls()[2].brush.lbColor, kRed);
    // FillRect records the brush passed to it, not the selected one. The Polygon entry before it
    // shows the selected red brush.
    EXPECT_EQ(dc.Calls()[3].brush.lbStyle, static_cast<UINT>(BS_PATTERN));
    dc.SelectStockObject(SYSTEM_FONT);
    dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiRecording, DrawsAsWellWhenAnImageIsAttached) {
    kq::test::EnsureGuiApp();
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    kq::CRecordingDC dc;
    // The context draws into the caller's image, which must outlive the attachment. Here it is
    // declared before dc and detached before its pixels are read.
    dc.AttachImage(&image);
    dc.FillSolidRect(2, 2, 3, 3, kRed);
    dc.DetachImage();
    EXPECT_EQ(dc.Calls().size(), 1u);
    // The last two numbers of FillSolidRect are a width and a height, so the fill covers 2 to 4 in
    // both directions. Read as right and bottom edges they would leave this pixel white.
    EXPECT_EQ(image.pixel(3, 3), kq::test::Rgb(kRed));
}

// Makes a red picture whose last column is blue. Checking a pixel at x = width - 1 then catches a
// picture that was cut off or mirrored sideways, or that had red and blue swapped.
QImage TwoColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kq::test::Rgb(kRed));
    for (int y = 0; y < height; ++y)
        image.setPixel(width - 1, y, kq::test::Rgb(kBlue));
    return image;
}

// Registered pictures win, and the provider is the fallback. The counter proves the order: 302 and
// 303 reach the provider, 301 does not, so it ends at 2.
TEST(GdiBitmaps, LoadBitmapFindsRegisteredResourcesThenAsksTheProvider) {
    kq::test::EnsureGuiApp();
    kq::RegisterBitmapResource(301, TwoColours(12, 5));
    int asked = 0;
    kq::SetBitmapResourceProvider([&](UINT id, QImage& out) {
        ++asked;
        if (id != 302) return false;
        out = TwoColours(7, 3);
        return true;
    });
    CBitmap registered, provided, missing;
    ASSERT_TRUE(registered.LoadBitmap(301));
    // MAKEINTRESOURCE packs the number into a string pointer, so this overload has to recover 302
    // from it instead of reading it as a name.
    ASSERT_TRUE(provided.LoadBitmap(MAKEINTRESOURCE(302)));
    EXPECT_FALSE(missing.LoadBitmap(303));
    EXPECT_EQ(missing.m_hObject, nullptr);
    EXPECT_EQ(asked, 2);
    BITMAP bm{};
    registered.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 12);
    EXPECT_EQ(bm.bmHeight, 5);
    provided.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(kq::BitmapImage(provided)->pixel(6, 0), kq::test::Rgb(kBlue));
    // The provider captures the local counter by reference, so it has to be removed before the
    // test returns.
    kq::SetBitmapResourceProvider(nullptr);
}

TEST(GdiBitmaps, LoadBitmapReadsTheBitmapsOfCompiledScripts) {
    kq::test::EnsureGuiApp();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(TwoColours(9, 4).save(&buffer, "PNG"));
    // This entry can be found but not decoded, which is a different failure from an unknown
    // identifier.
    const BYTE garbage[] = {1, 2, 3};
    const kq::BinaryResource binaries[] = {
        {{nullptr, 2u},
         {nullptr, 311u},
         reinterpret_cast<const BYTE*>(png.constData()),
         static_cast<size_t>(png.size())},
        {{nullptr, 2u}, {nullptr, 312u}, garbage, sizeof garbage},
    };
    // The set holds bare pointers to binaries, which in turn points into png. All of them must
    // stay alive and unchanged until UnregisterResources. The 2 has to match the number of entries
    // in binaries; the other tables are empty.
    const kq::ResourceSet set = {nullptr,
                                 0,
                                 nullptr,
                                 0,
                                 nullptr,
                                 0,
                                 nullptr,
                                 0,
                                 nullptr,
                                 0,
                                 binaries,
                                 2,
                                 kq::ResourceFlavour::Any};
    kq::RegisterResources(set);
    CBitmap compiled, broken;
    ASSERT_TRUE(compiled.LoadBitmap(311));
    BITMAP bm{};
    compiled.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 9);
    EXPECT_EQ(kq::BitmapImage(compiled)->pixel(8, 0), kq::test::Rgb(kBlue));
    EXPECT_FALSE(broken.LoadBitmap(312)) << "bytes that are no picture";
    kq::UnregisterResources(set);
}

TEST(GdiBitmaps, LoadImageReadsBmpFilesOnly) {
    kq::test::EnsureGuiApp();
    // The null check comes first because building a std::string from a null pointer is undefined.
    const std::string dir = std::getenv("HOME") ? std::getenv("HOME") : "/tmp";
    const std::string bmp = dir + "/wall.bmp", png = dir + "/wall.png";
    ASSERT_TRUE(TwoColours(9, 4).save(QString::fromStdString(bmp), "BMP"));
    ASSERT_TRUE(TwoColours(9, 4).save(QString::fromStdString(png), "PNG"));

    // The caller owns the returned handle and has to release it with DeleteObject.
    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImage(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE));
    ASSERT_NE(loaded, nullptr);
    BITMAP bm{};
    GetObject(loaded, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 9);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(kq::BitmapImage(loaded)->pixel(8, 3), kq::test::Rgb(kBlue));
    EXPECT_TRUE(DeleteObject(loaded));

    // A name in code-page bytes finds the file the file system names in UTF-8.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    ASSERT_TRUE(TwoColours(3, 2).save(QString::fromStdString(dir + "/\u65E5\u672C.bmp"), "BMP"));
    // The separator is a backslash here, while the file was saved with a forward slash, so the
    // loader has to translate the separator as well as the name bytes.
    const std::string japanese = dir + "\\\x93\xFA\x96\x7B.bmp";
    HBITMAP named = static_cast<HBITMAP>(
        LoadImage(nullptr, japanese.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    // The flavour has to be Japanese during the load. It is set back before the ASSERT, so a
    // failed load cannot leave the test with the wrong flavour.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(kq::BitmapImage(named)->width(), 3);
    DeleteObject(named);

    // The PNG is a valid picture that was saved successfully, so null here means the format is
    // refused and not that the file is absent.
    EXPECT_EQ(LoadImage(nullptr, png.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(
        LoadImage(nullptr, (dir + "/missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE),
        nullptr);
}

TEST(GdiBitmaps, ImagesRoundTripThroughBitmapHandles) {
    kq::test::EnsureGuiApp();
    QImage withAlpha(4, 4, QImage::Format_ARGB32);
    // Transparent pixels are 0x00000000. Merely dropping the alpha would turn them black, so the
    // white expected below shows that the picture is blended onto white.
    withAlpha.fill(Qt::transparent);
    withAlpha.setPixel(1, 1, 0xFF0000FFu);
    HBITMAP bitmap = kq::CreateBitmapFromImage(withAlpha);
    QImage* image = kq::BitmapImage(bitmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    EXPECT_EQ(image->pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(image->pixel(0, 0), 0xFFFFFFFFu); // transparency shows white
    DeleteObject(bitmap);
    // The handle value is only looked up here. Once deleted it must give null, and the image
    // pointer obtained earlier must not be used any more.
    EXPECT_EQ(kq::BitmapImage(bitmap), nullptr);
}

// Unlike bitmaps, icons keep their alpha. Drawn at (1, 1), the opaque picture pixel (2, 2) lands
// on canvas pixel (3, 3), and the transparent pixel (0, 0) leaves the blue at (1, 1).
TEST(GdiIcons, DrawIconKeepsTheBackgroundUnderTransparentPixels) {
    Canvas canvas(8, 8, kBlue);
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(2, 2, 0xFFFF0000u);
    kq::RegisterIconResource(128, picture);
    HICON icon = kq::LoadIconResource(128);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(kq::LoadIconResource(129), nullptr);
    EXPECT_TRUE(DrawIcon(canvas.dc, 1, 1, icon));
    EXPECT_EQ(canvas.At(3, 3), kRed);
    EXPECT_EQ(canvas.At(1, 1), kBlue);
    EXPECT_TRUE(DestroyIcon(icon));
    // Destroying the same icon twice must be reported as a failure and not release it again.
    EXPECT_FALSE(DestroyIcon(icon));
}

} // namespace
