// Text forms of a unit's fields, cut to the fields of a unit-list row, and
// the reading of a typed address.
#include "BigEndianWriter.h"
#include "addrel/UnitTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Field sizes of a unit-list row.
constexpr size_t kSerialField = 10, kModelField = 15, kVersionField = 7, kOptionField = 64,
                 kMacField = 20, kAddressField = 16;

// Writes through a form into a field with a guard byte behind it; fails the
// test when the form writes past its field.
template <typename Form> std::string FormInField(size_t field, Form form) {
    // One byte longer than the field and filled with 0x5A, which serves both as the guard and as a
    // sign of bytes a form left unwritten.
    std::string buffer(field + 1, '\x5A');
    form(buffer.data(), field);
    EXPECT_EQ(buffer[field], '\x5A') << "written past the field";
    // Reads up to the first NUL. A form that forgot its NUL would drag the 0x5A filling into the
    // result and fail the caller's comparison.
    return std::string(buffer.c_str());
}

// The low 16 bits carry the special version, and zero adds nothing to the name. A 15-byte field
// holds 14 characters and the NUL, so "Zorvex(Sp. 65535)" stops after "655".
TEST(UnitTextForms, ModelNamesTheFamilyAndItsSpecialVersion) {
    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {0x00100000, "Zorvex"},
        {0x00100003, "Zorvex(Sp. 3)"},
        // 65535 does not fit the 15-byte field: cut, never overrun.
        {0x0010FFFF, "Zorvex(Sp. 655"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormInField(kModelField, [&](char* t, size_t n) { ModelText(c.code, t, n); }),
                  c.text)
            << std::hex << c.code;
}

// Bit 0x10000 gives /F4 and bit 0x20000 gives /F7; with both set only /F7 is written. Bits 2 and 4
// give /Y2 and /Y5. The blank stands between options only, so a lone option has none before or
// after it.
TEST(UnitTextForms, OptionsReplaceF4ByF7AndSeparateBySingleBlanks) {
    const struct {
        DWORD bits;
        const char* text;
    } cases[] = {
        {0, ""},
        {0x00030006, "/F7 /Y2 /Y5"},
        {0x00000002, "/Y2"},
        {0x00010004, "/F4 /Y5"},
        {0x00020000, "/F7"},
        {0x00000006, "/Y2 /Y5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormInField(kOptionField, [&](char* t, size_t n) { OptionText(c.bits, t, n); }),
                  c.text)
            << std::hex << c.bits;
}

// Nine characters of seven bits occupy bits 0 to 62. A zero character ends the text even when
// others follow it, so a leading one gives an empty text.
TEST(UnitTextForms, SerialNumberEndsAtItsFirstZeroCharacter) {
    const struct {
        uint64_t serial;
        const char* text;
    } cases[] = {
        {PackSerial("AB1234567"), "AB1234567"},
        {PackSerial("\0B1234567"), ""},
        {PackSerial("AB12\0\0\0\0\0"), "AB12"},
        // Bit 63 carries nothing.
        {PackSerial("Z00000001") | (1ull << 63), "Z00000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            FormInField(kSerialField, [&](char* t, size_t n) { SerialNumberText(c.serial, t, n); }),
            c.text);
}

// The top byte is the major number and the next one the minor, in decimal with at least two
// digits: 0x0105 reads 1.05 and 0x0214 reads 2.20. A version of zero and a MAC address of zeroes
// give an empty text.
TEST(UnitTextForms, VersionMacAndAddressForms) {
    EXPECT_EQ(FormInField(kVersionField, [](char* t, size_t n) { FirmwareText(0x01050000, t, n); }),
              "R 1.05");
    EXPECT_EQ(FormInField(kVersionField, [](char* t, size_t n) { FirmwareText(0x02140000, t, n); }),
              "R 2.20");
    EXPECT_EQ(FormInField(kVersionField, [](char* t, size_t n) { FirmwareText(0, t, n); }), "");
    // The largest numbers are cut to the 7-byte field.
    EXPECT_EQ(FormInField(kVersionField, [](char* t, size_t n) { FirmwareText(0xFFFF0000, t, n); }),
              "R 255.");

    const BYTE mac[6] = {0x00, 0x80, 0x4c, 0x12, 0xab, 0xff};
    const BYTE zero[6] = {};
    EXPECT_EQ(FormInField(kMacField, [&](char* t, size_t n) { MacAddressText(mac, t, n); }),
              "00:80:4c:12:ab:ff");
    EXPECT_EQ(FormInField(kMacField, [&](char* t, size_t n) { MacAddressText(zero, t, n); }), "");

    EXPECT_EQ(FormInField(kAddressField, [](char* t, size_t n) { AddressText(0xC0A8012C, t, n); }),
              "192.168.1.44");
    // The longest address has 15 characters and fills its 16-byte field exactly, NUL included.
    EXPECT_EQ(FormInField(kAddressField, [](char* t, size_t n) { AddressText(0xFFFFFFFF, t, n); }),
              "255.255.255.255");
}

// Exactly three dots are required; the parts between them may be empty or partly text. Each part
// keeps its low eight bits, so 300 (0x12C) becomes 0x2C, or 44. A number too large to hold comes
// out as 0xFF.
TEST(UnitTextForms, ParseAddressTextTakesFourPartsAndTheirLowestBits) {
    const struct {
        const char* text;
        BOOL ok;
        DWORD word;
    } cases[] = {
        {"192.168.1.300", TRUE, 0xC0A8012C},
        {"10.0.0.1", TRUE, 0x0A000001},
        {"...", TRUE, 0},
        {"a.1x.2.3y", TRUE, 0x00010203},
        {"999999999999999999999.0.0.1", TRUE, 0xFF000001},
        {"192.168.1", FALSE, 0},
        {"1.2.3.4.5", FALSE, 0},
        {"", FALSE, 0},
    };
    for (const auto& c : cases) {
        // The marker shows that a rejected text leaves the caller's word as it was.
        DWORD word = 0xDEADBEEF;
        EXPECT_EQ(ParseAddressText(c.text, &word), c.ok) << c.text;
        EXPECT_EQ(word, c.ok ? c.word : 0xDEADBEEF) << c.text;
    }
}

} // namespace
