// The simulator's writer pinned against byte strings written out by hand
// from the message layouts, so that the writer cannot drift together with
// the code that reads it.
#include "SimClient.h"
#include "unitsim/Wire.h"

#include <gtest/gtest.h>

#include <sstream>

namespace unitsim::test {
namespace {

// Places hand-written hex bytes ("00 01 ...") at an offset of a zero buffer.
class Expected {
public:
    explicit Expected(size_t size) : bytes_(size, 0) {}
    // Spaces only separate the values, so the double gaps in the strings are there for the reader.
    // Calls can be chained, and a later one overwrites what an earlier one placed.
    Expected& At(size_t at, const std::string& hex) {
        std::istringstream in(hex);
        unsigned v;
        while (in >> std::hex >> v)
            bytes_.at(at++) = uint8_t(v);
        return *this;
    }
    // Returns a reference into this object. Tests that chain from a temporary must copy the result
    // into a vector, as the temporary is gone at the end of the statement.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// First differing offset, for a readable failure.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    // Sizes are compared first, so the loop can index both buffers by the length of one.
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "offset " + std::to_string(i) + ": " + std::to_string(got[i]) + " vs " +
                   std::to_string(want[i]);
    return "";
}

TEST(UnitSimWire, HandshakeReplyOfA12Unit) {
    const std::vector<uint8_t> want =
        Expected(32)
            .At(0, "00 00 00 20  00 00 00 00  00 00 00 18  01 02 00 00 "
                   "00 00 00 07  00 01 00 01  00 00 00 00  00 00 00 00")
            .bytes();
    EXPECT_EQ(FirstDifference(EncodeHandshakeReply(kVersion12, 7), want), "");
}

// Pins the unit information layout. After the model come the firmware and then the options, the
// reverse of the order in a search answer. Slots take 40 bytes from +100, so slot 2 is at 180 and
// the empty slot 1 between them stays zero.
TEST(UnitSimWire, UnitInformationReply) {
    UnitDescription u = SampleUnit(1, kVersion12);
    // Sets a state word that the sample leaves alone, so that the field is seen at +184 and not
    // lost among zeros.
    u.modules[2].state = 0x00010000;
    const std::vector<uint8_t> want =
        Expected(328)
            .At(0, "00 00 01 48  00 00 00 00  00 00 00 18  01 02 00 00  00 00 00 02  00 01 00 04")
            .At(36, "00 10 00 03  03 01 00 00  00 01 00 02  4B A3 69 83 06 0C 18 31")
            .At(56, "00 80 4C 10 00 01")
            .At(68, "00 00 00 3C")
            .At(84, "00 00 00 06")
            // slot 0: code, state, half, variant, serial
            .At(100, "F0 00 00 10  00 00 00 00  00 00 00 00  4D 9F 11 83 06 0C 18 31")
            // slot 2: the 10 V output module, state bit 16, variant -2
            .At(180, "00 80 C0 10  00 01 00 00  00 00 FF FE")
            .bytes();
    EXPECT_EQ(FirstDifference(EncodeUnitInfoReply(u, u.modules, kVersion12, 2), want), "");
}

// The reply is 40 bytes of head and six records of 816, together 4936 or 0x1348. Both kinds of
// record are checked: four channels with fifteen ranges each, and eight channels with one point
// each.
TEST(UnitSimWire, CalibrationReplyWithRangeAndPointRecords) {
    const UnitDescription u = SampleUnit(0, kVersion11);
    // The fifteen range codes of the first module kind, each with a zero word.
    const std::string pairs =
        "01 00 00 00 00 00 00 00  01 00 00 01 00 00 00 00  01 00 00 02 00 00 00 00 "
        "01 00 00 03 00 00 00 00  01 00 00 04 00 00 00 00  01 00 00 05 00 00 00 00 "
        "01 00 00 06 00 00 00 00  01 00 00 07 00 00 00 00  01 00 00 09 00 00 00 00 "
        "01 00 00 0A 00 00 00 00  01 00 00 0B 00 00 00 00  01 00 00 0C 00 00 00 00 "
        "01 00 00 0D 00 00 00 00  01 00 00 0E 00 00 00 00  01 00 00 0F 00 00 00 00";
    Expected want(4936);
    want.At(0, "00 00 13 48  00 00 00 00  00 00 00 18  01 01 00 00  00 00 00 05  00 01 00 0B")
        .At(36, "00 00 00 06");
    // Record 0 at +40: range entries (flag 0x01000000), four channels.
    want.At(40, "F0 00 00 10  01 00 00 00  00 00 00 00  00 00 00 04");
    // These are the sample's calibration times 1000, 2000, -1 and 4000; -1 goes out as four FF
    // bytes.
    const char* times[4] = {"00 00 03 E8", "00 00 07 D0", "FF FF FF FF", "00 00 0F A0"};
    for (size_t c = 0; c < 4; ++c) {
        const size_t e = 56 + 200 * c;
        // The channel number is appended as a single hex digit, which works because there are
        // fewer than ten channels.
        want.At(e, "00 00 00 0" + std::to_string(c) + " 00 00 00 0F").At(e + 8, pairs);
        want.At(e + 192, times[c]);
    }
    // Record 2 at +1672: point entries (flag 0x00800000), eight channels.
    want.At(1672, "00 80 C0 10  00 80 00 00  00 00 00 00  00 00 00 08");
    // Channel 0 carries the sample's counters 11 and 22, written 0B and 16; the remaining channels
    // have zero counters, and all eight times are -1.
    want.At(1688, "00 00 00 00  00 00 00 01  00 00 00 0B  00 00 00 16  FF FF FF FF  00 00 00 00");
    for (size_t c = 1; c < 8; ++c)
        want.At(1688 + 24 * c, "00 00 00 0" + std::to_string(c) +
                                   " 00 00 00 01  00 00 00 00  00 00 00 00  FF FF FF FF");
    EXPECT_EQ(FirstDifference(EncodeCalibrationReply(u.modules, kVersion11, 5), want.bytes()), "");
}

TEST(UnitSimWire, UnitRecordAnsweringASearch) {
    const UnitDescription u = SampleUnit(0);
    const std::vector<uint8_t> want =
        Expected(496)
            .At(0, "00 00 01 F0  00 00 00 00  00 00 00 10  01 01 00 00  00 00 00 01  00 00 00 00")
            .At(24, "00 00 00 64")
            .At(36, "00 10 00 03  00 01 00 02  03 01 00 00  4B A3 69 83 06 0C 18 30")
            .At(56, "00 80 4C 10 00 00")
            .At(64, "00 00 01 58  C0 A8 01 0A  00 00 00 00  FF FF FF 00")
            .At(88, "55 4E 49 54 30 00")
            .At(248, "00 00 00 02")
            .At(260, "00 00 00 02")
            .bytes();
    EXPECT_EQ(FirstDifference(EncodeUnitRecord(u, u.network), want), "");
}

TEST(UnitSimWire, SerialNumberTextRoundTrip) {
    // Nine characters fit in eight bytes because each takes 7 bits, the last one lowest: the low 7
    // bits are 0x31, the digit 1, and the top byte 4B is K.
    EXPECT_EQ(PackSerial("KQZ000001"), 0x4BA36983060C1831ull);
    EXPECT_EQ(UnpackSerial(0x4BA36983060C1831ull), "KQZ000001");
    EXPECT_EQ(UnpackSerial(0), "");
}

// The decoder reads frames from programs under test: short, lying and
// overlong inputs are described, never read beyond.
TEST(UnitSimWire, DecoderReportsBrokenRules) {
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        bool handshake;
        uint32_t unitVersion;
        const char* violation; // a part of the expected violation text; "" = none
    };
    std::vector<uint8_t> headerLength = Request(4, 1, kVersion12, 32);
    // Byte 11 is the low byte of the word at +8, so the header length drops from 24 to 20 while
    // the rest of the frame stays valid.
    headerLength[11] = 20;
    // A handshake must be stamped 1.0 even for a 1.2 unit, while later requests carry the stamp
    // for that unit. In the +44 case the fourth payload word, 5, lands at 32 + 3 * 4 = 44.
    const Case cases[] = {
        {"handshake", Request(1, 0, kVersion10, 32), true, kVersion12, ""},
        {"handshake stamped 1.1", Request(1, 0, kVersion11, 32), true, kVersion12, "version"},
        {"1.2 request", Request(4, 1, kVersion12, 32), false, kVersion12, ""},
        {"stamp of another family", Request(4, 1, kVersion13, 32), false, kVersion12, "version"},
        {"odd unit below 1.1 gets 1.1", Request(4, 1, kVersion11, 32), false, 0x01000001, ""},
        {"header length", headerLength, false, kVersion12, "header length"},
        {"56-byte command 23 to 1.0", Request(23, 1, kVersion10, 56), false, kVersion10,
         "56 bytes, 48 expected"},
        {"48-byte command 23 to 1.0", Request(23, 1, kVersion10, 48), false, kVersion10, ""},
        {"command 23 +44 set for 1.0", Request(23, 1, kVersion10, 48, {0, 0, 0, 5}), false,
         kVersion10, "+44"},
        {"command 16 too long", Request(16, 1, kVersion12, 48), false, kVersion12,
         "48 bytes, 40 expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedRequest d =
            DecodeRequest(c.frame.data(), c.frame.size(), c.handshake, c.unitVersion);
        // All violation texts are joined, so a case does not depend on the order in which the
        // rules are checked.
        std::string all;
        for (const auto& v : d.violations)
            all += v + ";";
        // The empty text needs its own branch, because find("") succeeds on any string and would
        // let unwanted violations pass.
        if (*c.violation == '\0')
            EXPECT_EQ(all, "");
        else
            EXPECT_NE(all.find(c.violation), std::string::npos) << all;
    }
    // A frame cut short of its length word and of the header.
    const std::vector<uint8_t> cut = Request(11, 1, kVersion12, 32);
    // The length word still says 32, but only 20 bytes are handed over, so the decoder has to go
    // by the size it is given.
    const DecodedRequest d = DecodeRequest(cut.data(), 20, false, kVersion12);
    ASSERT_FALSE(d.violations.empty());
    EXPECT_NE(d.violations[0].find("below 32"), std::string::npos);
}

TEST(UnitSimWire, DatagramDecoderNeedsTheWholeRequest) {
    const UnitDescription u = SampleUnit(3);
    const std::vector<uint8_t> set = SetDatagram(u, u.network);
    EXPECT_TRUE(DecodeDatagram(set.data(), set.size()).complete);
    // One byte less than the 392 of a set request is enough to make it incomplete.
    const DecodedDatagram cut = DecodeDatagram(set.data(), 391);
    EXPECT_FALSE(cut.complete);
    // Four bytes are just enough for the length word, so the claimed 392 is still reported
    // although nothing else can be read.
    const DecodedDatagram tiny = DecodeDatagram(set.data(), 4);
    EXPECT_FALSE(tiny.complete);
    EXPECT_EQ(tiny.length, 392u);
    const DecodedDatagram whole = DecodeDatagram(set.data(), set.size());
    EXPECT_EQ(whole.recordWord, u.recordWord);
    EXPECT_EQ(UnpackSerial(whole.serial), u.serial);
    EXPECT_EQ(whole.network.hostName, "UNIT3");
}

} // namespace
} // namespace unitsim::test
