/*
 * Pins down the integer macros, the code page of each build flavour and the byte layout of
 * WINDOWPLACEMENT.
 */
#include "platform/WinTypes.h"
#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(WinTypes, WordAndColourMacros) {
    EXPECT_EQ(MAKEWORD(0x34, 0x12), 0x1234);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(LOBYTE(0x1234), 0x34);
    EXPECT_EQ(HIBYTE(0x1234), 0x12);
    // The first argument is the low word, the second the high word.
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0xffff, 0x8000)), 0x8000ffffu);
    // Red is the lowest byte. PALETTERGB adds 2 in the top byte, which the Get macros have to
    // ignore.
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
    EXPECT_EQ(PALETTERGB(1, 2, 3), 0x02030201u);
    EXPECT_EQ(GetRValue(PALETTERGB(10, 20, 30)), 10);
    EXPECT_EQ(GetGValue(PALETTERGB(10, 20, 30)), 20);
    EXPECT_EQ(GetBValue(PALETTERGB(10, 20, 30)), 30);
}

TEST(WinTypes, FlavourSelectsCodePage) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    EXPECT_EQ(GetACP(), 932u);
    // The flavour is global, so the test ends on English for those that follow.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(WinTypes, WindowPlacementBytesAsStoredInFiles) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = 3;
    wp.ptMaxPosition = POINT{-1, 2};
    wp.rcNormalPosition = RECT{10, 20, 300, 400};
    // Three 4-byte fields, two points of 8 bytes and a rectangle of 16 make 44, which puts
    // ptMaxPosition at 20 and rcNormalPosition at 28.
    unsigned char bytes[44];
    std::memcpy(bytes, &wp, sizeof bytes);
    auto at = [&bytes](size_t offset) {
        std::int32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    // Little-endian 32-bit fields in declaration order, no padding.
    EXPECT_EQ(at(0), 44);
    EXPECT_EQ(at(8), 3);
    EXPECT_EQ(at(20), -1);
    EXPECT_EQ(at(24), 2);
    EXPECT_EQ(at(28), 10);
    EXPECT_EQ(at(40), 400);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[20], 0xFF);
}
