// Clipboard round trips and failing steps.
#include "GuiFixture.h"

#include "platform/Clipboard.h"
#include "platform/GdiImage.h"
#include "platform/GdiObjects.h"

#include <cstring>

using kqtest::GuiFixture;

namespace {

// Drives the clipboard calls in the order open, empty, set, close, then reads the result in a
// second opening, as a later reader would. A block or bitmap that is set successfully belongs to
// the clipboard from then on, and a test frees only what was refused. The failing step and the
// open state reach beyond a single call, so the teardown resets both even when an assertion ends a
// test halfway.
class ClipboardTest : public GuiFixture {
protected:
    void TearDown() override {
        kq::FailClipboardStep(kq::ClipboardStep::None);
        CloseClipboard();
        GuiFixture::TearDown();
    }

    // The size counts the terminating zero that CF_TEXT needs, so "before" takes 7 bytes. The
    // caller owns the block until SetClipboardData accepts it.
    static HGLOBAL TextBlock(const char* text) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
        std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
        GlobalUnlock(block);
        return block;
    }

    static std::string ReadText() {
        EXPECT_TRUE(OpenClipboard(0));
        HANDLE h = GetClipboardData(CF_TEXT);
        std::string text = h ? static_cast<const char*>(GlobalLock(h)) : "<none>";
        if (h) GlobalUnlock(h);
        CloseClipboard();
        return text;
    }
};

TEST_F(ClipboardTest, TextRoundTripsInCodePageBytes) {
    // The byte 0xE9 followed by s is not valid UTF-8, so a detour through UTF-8 would change the
    // text.
    const char* text = "T\xE9st\t1\r\n2";
    ASSERT_TRUE(OpenClipboard(Host().m_hWnd));
    EXPECT_EQ(GetOpenClipboardWindow(), Host().m_hWnd);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_TEXT, TextBlock(text)), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(ReadText(), text);
}

TEST_F(ClipboardTest, BitmapRoundTripsPixelForPixel) {
    // Unequal sides and a different colour for each pixel make a swapped axis or a shifted row
    // show up.
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 50, 99));
    HBITMAP bitmap = kq::CreateBitmapFromImage(image);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(OpenClipboard(Host().m_hWnd));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    CloseClipboard();

    ASSERT_TRUE(OpenClipboard(0));
    auto back = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(back, nullptr);
    QImage* got = kq::BitmapImage(back);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->size(), image.size());
    // The mask drops the top byte, which carries no colour in RGB32.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(got->pixel(x, y) & 0xFFFFFF, image.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    CloseClipboard();
}

TEST_F(ClipboardTest, EachStepCanFailAndLeavesTheClipboardAlone) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock("before"));
    CloseClipboard();

    kq::FailClipboardStep(kq::ClipboardStep::Open);
    EXPECT_FALSE(OpenClipboard(0));

    kq::FailClipboardStep(kq::ClipboardStep::Empty);
    // The opening has to succeed, or the emptying would fail merely because the clipboard is not
    // open.
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_FALSE(EmptyClipboard());
    CloseClipboard();

    kq::FailClipboardStep(kq::ClipboardStep::SetData);
    ASSERT_TRUE(OpenClipboard(0));
    HGLOBAL block = TextBlock("after");
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    GlobalFree(block); // still the caller's after a failure
    CloseClipboard();

    kq::FailClipboardStep(kq::ClipboardStep::Alloc);
    EXPECT_EQ(GlobalAlloc(GHND, 10), nullptr);

    kq::FailClipboardStep(kq::ClipboardStep::None);
    EXPECT_EQ(ReadText(), "before");
}

TEST_F(ClipboardTest, OnlyOneOpeningAtATime) {
    ASSERT_TRUE(OpenClipboard(Host().m_hWnd));
    EXPECT_FALSE(OpenClipboard(0));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard()) << "not open";
}

TEST_F(ClipboardTest, MemoryBlocks) {
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0);
    // Zero from GlobalUnlock means here that the last lock is gone, not that the call failed.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr) << "a freed block is no block";
}

} // namespace
