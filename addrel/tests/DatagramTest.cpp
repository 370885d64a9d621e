// Converters: each turns exactly the numeric fields of its datagram, and
// what a unit sends reads back as the values it meant.
#include "BigEndianWriter.h"
#include "addrel/UnitDatagrams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The numeric fields of a settings block, relative to the block.
const std::vector<size_t> kBlockWords = {0, 4, 8, 12, 16, 96, 100, 104, 184, 188, 192, 196};

// A converter with the offsets of the fields it must turn: words are 4 bytes wide, longs 8, and
// kBlockWords are added to blockAt. Offset 0 can mean "no block" because the header lies there.
struct ConverterCase {
    std::string name;
    size_t size;
    std::vector<size_t> words;
    std::vector<size_t> longs;
    size_t blockAt; // 0: no settings block
    std::function<void(void*)> convert;
};

// Gives converters of different record types one signature. The bytes are copied into a real
// Record and back, so the buffer's alignment does not matter; it must hold sizeof(Record) bytes.
template <typename Record> std::function<void(void*)> Through(void (*convert)(Record*)) {
    return [convert](void* bytes) {
        Record record;
        std::memcpy(&record, bytes, sizeof record);
        convert(&record);
        std::memcpy(bytes, &record, sizeof record);
    };
}

std::vector<ConverterCase> Cases() {
    const std::vector<size_t> header = {0, 8, 12, 16, 20};
    auto plus = [&](std::vector<size_t> more) {
        std::vector<size_t> all = header;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The block starts at 48 in a set datagram and at 64 in a unit record, so its address word,
    // +4, is expected at 52 and 68.
    return {
        {"SearchRequest", 24, header, {}, 0, Through(SearchRequestToNetworkOrder)},
        {"SetRequest", 392, plus({24}), {32}, 48, Through(SetRequestToNetworkOrder)},
        {"DisplayRequest", 56, plus({40, 44}), {24}, 0, Through(DisplayRequestToNetworkOrder)},
        {"ReleaseRequest", 48, plus({24}), {32}, 0, Through(ReleaseRequestToNetworkOrder)},
        {"UnitRecord",
         496,
         plus({24, 32, 36, 40, 44, 408, 412, 416}),
         {48},
         64,
         Through(UnitRecordToHostOrder)},
        {"SetReply", 392, plus({24}), {32}, 48, Through(SetReplyToHostOrder)},
        {"ReleaseReply", 48, plus({24}), {32}, 0, Through(ReleaseReplyToHostOrder)},
    };
}

// On a little-endian host a conversion is a plain reversal of each field's bytes, so the same
// expectation serves requests and replies. A missed field, a wrong width or a stray write shows as
// a differing byte.
TEST(UnitDatagramConverters, TurnExactlyTheirNumericFieldsAndLeaveEveryOtherByte) {
    for (const ConverterCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.size);
        // Neighbours differ by 7 modulo 256, so the bytes within a field are distinct and its
        // reversal is visible: bytes 0 to 3 are 3, 10, 17, 24 and must become 24, 17, 10, 3.
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        // Expected: each listed field reversed as a whole, everything else
        // (texts, MAC, reserved bytes, the header's +4) as it was.
        std::vector<uint8_t> expected = bytes;
        // Reads from the untouched bytes and writes to expected, so no source byte is lost. A long
        // is reversed over all 8 bytes; turning its two words separately would fail.
        auto reverse = [&](size_t offset, size_t width) {
            for (size_t i = 0; i < width; ++i)
                expected[offset + i] = bytes[offset + width - 1 - i];
        };
        for (size_t w : c.words)
            reverse(w, 4);
        for (size_t l : c.longs)
            reverse(l, 8);
        if (c.blockAt)
            for (size_t w : kBlockWords)
                reverse(c.blockAt + w, 4);

        c.convert(bytes.data());
        for (size_t i = 0; i < c.size; ++i)
            ASSERT_EQ(bytes[i], expected[i]) << "byte +" << i;
    }
}

TEST(UnitDatagramConverters, UnitRecordFromTheWireReadsAsTheUnitMeantIt) {
    const uint8_t mac[6] = {0x00, 0x80, 0x4c, 0x12, 0xab, 0xff};
    // The fill keeps unwritten bytes nonzero, so a value read from the wrong place stands out. The
    // block begins at 64: the host name at 88 is its +24, the word at 160 its +96.
    BigEndianWriter wire(496, 0xEE);
    wire.Header(496, 1, 0x01020000, 7)
        .Word(24, 0x11223344)
        .Word(32, 0xCAFEBABE)
        .Word(36, 0x00100003)
        .Word(40, 0x00030006)
        .Word(44, 0x01050000)
        .Long(48, PackSerial("AB1234567"))
        .Bytes(56, mac, 6)
        .Word(64, 344)
        .Word(68, 0xC0A8010A) // 192.168.1.10
        .Word(76, 0xFFFFFF00)
        .Word(80, 0xC0A80101)
        .Text(88, "unit-one")
        .Word(160, 1)
        .Word(164, 0)
        .Word(168, 1)
        .Text(176, "example.test")
        .Word(248, 2)
        .Word(252, 0x08080808)
        .Word(256, 0x01010101)
        .Word(260, 2)
        .Text(264, "a.test")
        .Text(336, "b.test")
        .Word(408, 1)
        .Word(412, 2)
        .Word(416, 3);
    UnitRecord record;
    std::memcpy(&record, wire.Bytes().data(), sizeof record);
    UnitRecordToHostOrder(&record);

    EXPECT_EQ(record.header.length, 496u);
    EXPECT_EQ(record.header.headerWord, 16u);
    EXPECT_EQ(record.header.version, 0x01020000u);
    EXPECT_EQ(record.header.command, 1u);
    EXPECT_EQ(record.header.status, 7u);
    EXPECT_EQ(record.recordWord, 0x11223344u);
    EXPECT_EQ(record.word32, 0xCAFEBABEu);
    EXPECT_EQ(record.modelCode, 0x00100003u);
    EXPECT_EQ(record.optionBits, 0x00030006u);
    EXPECT_EQ(record.firmwareVersion, 0x01050000u);
    // PackSerial gives the host-order value, with 'A' (0x41) in bits 56-62; only a full 8-byte
    // turn restores it.
    EXPECT_EQ(record.serialNumber, PackSerial("AB1234567"));
    EXPECT_EQ(0, std::memcmp(record.macAddress, mac, 6));
    const NetworkSettingsBlock& b = record.settings;
    EXPECT_EQ(b.length, 344u);
    EXPECT_EQ(b.address, 0xC0A8010Au);
    EXPECT_EQ(b.mask, 0xFFFFFF00u);
    EXPECT_EQ(b.gateway, 0xC0A80101u);
    EXPECT_STREQ(b.hostName, "unit-one");
    EXPECT_EQ(b.dhcp, 1u);
    EXPECT_EQ(b.registerHostName, 1u);
    EXPECT_STREQ(b.domain, "example.test");
    EXPECT_EQ(b.dnsServerCount, 2u);
    EXPECT_EQ(b.dnsServers[0], 0x08080808u);
    EXPECT_EQ(b.dnsServers[1], 0x01010101u);
    EXPECT_EQ(b.suffixCount, 2u);
    EXPECT_STREQ(b.suffixes[0], "a.test");
    EXPECT_STREQ(b.suffixes[1], "b.test");
    // The first and last of the words at 408, 412 and 416 check both ends of the run.
    EXPECT_EQ(record.words408[0], 1u);
    EXPECT_EQ(record.words408[2], 3u);
}

TEST(UnitDatagramConverters, SetRequestGoesOutAsTheUnitExpectsIt) {
    // Zeroed, because all 392 bytes are compared at the end, those not set here included. Block
    // words left at 0 look the same in either byte order.
    UnitSetRequest request{};
    request.header = {392, {0, 0, 0, 0}, 16, 0x01010000, 2, 0};
    request.recordWord = 0x0A0B0C0D;
    request.serialNumber = PackSerial("XY0000042");
    const uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(request.macAddress, mac, 6);
    request.settings.length = 344;
    request.settings.address = 0xAC100505; // 172.16.5.5
    std::strcpy(request.settings.hostName, "host");
    // From here on the numeric fields hold network order, so the request is compared as bytes and
    // not by field.
    SetRequestToNetworkOrder(&request);

    // Built without the converter, with a zero fill to match the request. The block begins at 48,
    // which puts the host name at 48 + 24 = 72; Header's default version equals the one set above.
    BigEndianWriter expected(392);
    expected.Header(392, 2)
        .Word(24, 0x0A0B0C0D)
        .Long(32, PackSerial("XY0000042"))
        .Bytes(40, mac, 6)
        .Word(48, 344)
        .Word(52, 0xAC100505)
        .Text(72, "host");
    EXPECT_EQ(0, std::memcmp(&request, expected.Bytes().data(), 392));
}

} // namespace
