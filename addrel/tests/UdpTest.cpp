// CGZrUdp against a scripted unit on loopback: what goes out, which answer
// counts, and the result codes of failures on this PC.
#include "BigEndianWriter.h"
#include "ScriptedUnit.h"
#include "UdpCallSeam.h"
#include "addrel/CGZrUdp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kWaitMs = 400;
// The two halves of kSerial. They must stay in step with it: requests are made from the halves and
// replies from the whole, and a reply with another serial number is dropped.
constexpr DWORD kSerialLow = 0x89ABCDEF, kSerialHigh = 0x01234567;
constexpr uint64_t kSerial = 0x0123456789ABCDEFull;
const BYTE kMac[6] = {0x00, 0x80, 0x4c, 0x01, 0x02, 0x03};

using Script = std::vector<ScriptedUnit::Datagram>;

// A set answer is 392 bytes: 48 bytes ahead of the settings block, then the 344 bytes of the
// block. The defaults make it a valid answer to Set; a test changes the serial number or the
// command to get one that must be dropped.
std::vector<uint8_t> SetReply(uint32_t result, uint64_t serial = kSerial, uint32_t command = 2) {
    BigEndianWriter w(392);
    w.Header(392, command).Word(24, result).Long(32, serial).Word(48, 344);
    return w.Bytes();
}

// A release answer has no settings block, so it ends after 48 bytes. The result and the serial
// number sit where a set answer has them.
std::vector<uint8_t> ReleaseReply(uint32_t result, uint64_t serial = kSerial) {
    BigEndianWriter w(48);
    w.Header(48, 4).Word(24, result).Long(32, serial);
    return w.Bytes();
}

// A search record carries its settings block from offset 64, so the host name at 88 is 24 bytes
// into the block, just as it is at 72 in a set request whose block starts at 48.
std::vector<uint8_t> Record(const char* serial, const char* host = "unit") {
    BigEndianWriter w(496);
    w.Header(496, 1).Word(36, 0x00100000).Long(48, PackSerial(serial)).Word(64, 344).Text(88, host);
    return w.Bytes();
}

// The datagrams that are not an answer to a set request for kSerial.
Script NotSetAnswers() {
    // A complete answer with one byte too many: the datagram's size has to match exactly, and a
    // right beginning is not enough.
    std::vector<uint8_t> longer = SetReply(0);
    longer.push_back(0);
    std::vector<uint8_t> lengthWord = SetReply(0);
    lengthWord[3] = 0x80; // length word 384 in a 392-byte datagram
    // Only the last byte of the word at offset 8 is changed. Length, command and serial number
    // stay right, so this case fails by that word alone.
    std::vector<uint8_t> headerWord = SetReply(0);
    headerWord[11] = 24;
    return {
        {{0, 0, 0, 0}},             // 4 bytes: stored over zeroes, once
        {SetReply(0, kSerial, 3)},  // another command
        {SetReply(0), true},        // right bytes, stray port
        {SetReply(0, kSerial + 1)}, // another unit's serial number
        {longer},
        {lengthWord},
        {headerWord},
    };
}

class UdpTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_port = UseLoopbackUnitPort(kWaitMs); }
    void SetUp() override { m_udp = std::make_unique<CGZrUdp>(nullptr, 1); }
    // Both hooks outlive the fixture, so they are removed here even when a test ends early.
    void TearDown() override {
        kq::SetSocketFaultHook(nullptr);
        addrel::SetUdpCallFaultHook(nullptr);
    }

    NetworkSettingsBlock GoodBlock() const {
        NetworkSettingsBlock b{};
        b.length = 344;
        b.address = 0xC0A8010A;
        b.mask = 0xFFFFFF00;
        b.gateway = 0xC0A80101;
        std::strcpy(b.hostName, "renamed");
        b.dnsServerCount = 2;
        b.suffixCount = 2;
        return b;
    }

    int Set(DWORD* errorWord) {
        NetworkSettingsBlock block = GoodBlock();
        return m_udp->SetNetworkConfig(0x55, kSerialLow, kSerialHigh, kMac, &block, 3, errorWord);
    }
    int Release() { return m_udp->ReleaseNetworkConfig(0x55, kSerialLow, kSerialHigh, kMac); }

    static uint16_t s_port;
    std::unique_ptr<CGZrUdp> m_udp;
};
uint16_t UdpTest::s_port = 0;

TEST_F(UdpTest, SetRequestCarriesTheUnitsIdentityAndTheBlock) {
    ScriptedUnit unit(s_port);
    // The script has to be in place before the request goes out, since Set blocks this thread
    // until it is answered or the wait is over.
    unit.Answer({{SetReply(0)}});
    DWORD errorWord = 77;
    EXPECT_EQ(Set(&errorWord), 0);
    EXPECT_EQ(errorWord, 77u);
    std::vector<uint8_t> request;
    ASSERT_TRUE(unit.Finish(&request));

    // The block starts at offset 48, so its address is at 52, the mask at 60 and the gateway at
    // 64. Comparing the whole datagram also proves that bytes not set here go out as zero.
    BigEndianWriter expected(392);
    expected.Header(392, 2)
        .Word(24, 0x55)
        .Long(32, kSerial)
        .Bytes(40, kMac, 6)
        .Word(48, 344)
        .Word(52, 0xC0A8010A)
        .Word(60, 0xFFFFFF00)
        .Word(64, 0xC0A80101)
        .Text(72, "renamed")
        .Word(232, 2)
        .Word(244, 2);
    EXPECT_EQ(request, expected.Bytes());
}

TEST_F(UdpTest, DroppedDatagramsLeaveTheRealAnswerToBeTaken) {
    const struct {
        uint32_t unitResult;
        int code;
        DWORD errorWord;
    } cases[] = {{0, 0, 77}, {5, 32769, 5}};
    // The second row is the telling one. The full-length decoys carry result 0, so taking one of
    // them would give 0 in place of 32769 with error word 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitResult);
        ScriptedUnit unit(s_port);
        Script script = NotSetAnswers();
        script.push_back({SetReply(c.unitResult)});
        unit.Answer(script);
        DWORD errorWord = 77;
        EXPECT_EQ(Set(&errorWord), c.code);
        EXPECT_EQ(errorWord, c.errorWord);
        EXPECT_TRUE(unit.Finish());
    }

    // The same for a release, where a set answer with the right serial number serves as the wrong
    // command.
    ScriptedUnit unit(s_port);
    unit.Answer({{{0, 0, 0, 0}},
                 {ReleaseReply(0), true},
                 {ReleaseReply(0, kSerial + 1)},
                 {SetReply(0)},
                 {ReleaseReply(0)}});
    EXPECT_EQ(Release(), 0);
}

TEST_F(UdpTest, OnlyBadDatagramsEndInNoAnswerAtTheFirstDeadline) {
    // Bad datagrams keep coming for three waits; the request still ends
    // after one wait.
    Script script;
    // 3 * 400 / 50 is 24 datagrams, 50 ms apart, which keeps them coming for 1200 ms. The index
    // runs round the kinds of bad datagram, so the single wait of 400 ms already meets each kind.
    for (int i = 0; i < 3 * kWaitMs / 50; ++i) {
        Script bad = NotSetAnswers();
        script.push_back({bad[i % bad.size()].bytes, bad[i % bad.size()].fromStrayPort, 50});
    }
    ScriptedUnit unit(s_port);
    unit.Answer(script);
    auto start = std::chrono::steady_clock::now();
    DWORD errorWord = 77;
    EXPECT_EQ(Set(&errorWord), 17);
    auto took = std::chrono::steady_clock::now() - start;
    // If a dropped datagram restarted the wait, the request would last beyond the script's 1200
    // ms. The limit of 800 ms leaves room for a slow machine and still tells the two apart.
    EXPECT_LT(took, std::chrono::milliseconds(2 * kWaitMs));
    EXPECT_EQ(errorWord, 77u);

    ScriptedUnit silent(s_port);
    // An empty script takes the request and sends nothing, so silence must give the same code as
    // bad datagrams.
    silent.Answer({});
    EXPECT_EQ(Release(), 17);
}

TEST_F(UdpTest, SearchStoresOnlyWholeRecordsEndedWithinTheirTexts) {
    std::vector<uint8_t> wrongCommand = Record("SN0000002");
    // Byte 19 is the lowest byte of the command word at offset 16. The record is otherwise whole.
    wrongCommand[19] = 2;
    std::vector<uint8_t> noNul = Record("SN0000003");
    // Fills the 72 bytes of the host name and of the domain completely, leaving no NUL. The record
    // must still be stored, with the last byte of each text given up for a NUL, hence 71
    // characters below.
    std::memset(noNul.data() + 88, 'h', 72);
    std::memset(noNul.data() + 176, 'd', 72);
    ScriptedUnit unit(s_port);
    unit.Answer({{Record("SN0000001")},
                 {{0x00, 0x00, 0x01, 0xF0}}, // a length word, nothing behind it
                 {wrongCommand},
                 {Record("SN0000009"), true},
                 {noNul}});
    std::vector<UnitRecord> table(kUnitTableSize);
    std::memset(table.data(), 0, table.size() * sizeof(UnitRecord));
    m_udp->SearchUnits(table.data());
    ASSERT_TRUE(unit.Finish());

    // SN0000003 follows directly in slot 1: a dropped datagram uses up no slot.
    EXPECT_EQ(table[0].serialNumber, PackSerial("SN0000001"));
    EXPECT_STREQ(table[0].settings.hostName, "unit");
    EXPECT_EQ(table[1].serialNumber, PackSerial("SN0000003"));
    EXPECT_EQ(std::string(table[1].settings.hostName), std::string(71, 'h'));
    EXPECT_EQ(std::string(table[1].settings.domain), std::string(71, 'd'));
    for (int i = 2; i < kUnitTableSize; ++i)
        ASSERT_EQ(table[i].header.length, 0u) << "slot " << i;
}

// A responder that sends a valid record well inside every wait (at once,
// then every three quarters of a wait) cannot stretch the search: it ends
// one wait after the request with the two records sent by then, and the
// window's wait slice ran all along.
TEST_F(UdpTest, TheSearchEndsByOneDeadlineHoweverTheAnswersKeepComing) {
    ScriptedUnit unit(s_port);
    Script script;
    const char* serials[] = {"SN0000001", "SN0000002", "SN0000003", "SN0000004", "SN0000005"};
    for (const char* serial : serials)
        script.push_back({Record(serial), false, script.empty() ? 0 : kWaitMs * 3 / 4});
    unit.Answer(script);
    int slices = 0;
    // The function is set for the class and holds a reference to a local counter, so it has to be
    // taken out again before this test returns.
    CGZrUdp::SetWaitSlice([&slices] { ++slices; });
    std::vector<UnitRecord> table(kUnitTableSize);
    std::memset(table.data(), 0, table.size() * sizeof(UnitRecord));
    const auto start = std::chrono::steady_clock::now();
    m_udp->SearchUnits(table.data());
    const auto took = std::chrono::steady_clock::now() - start;
    CGZrUdp::SetWaitSlice({});
    unit.Finish();

    // The lower limit allows 20 ms for timer rounding. A wait restarted by each record would take
    // 1200 + 400 ms and store five records, far above the upper limit.
    EXPECT_GE(took, std::chrono::milliseconds(kWaitMs - 20));
    EXPECT_LT(took, std::chrono::milliseconds(kWaitMs + 250));
    EXPECT_EQ(table[0].serialNumber, PackSerial("SN0000001"));
    EXPECT_EQ(table[1].serialNumber, PackSerial("SN0000002"));
    EXPECT_EQ(table[2].header.length, 0u);
    // Ten calls within 400 ms mean that the window gets its turn at least about every 40 ms while
    // the search blocks.
    EXPECT_GE(slices, 10);
}

TEST_F(UdpTest, DisplayPatternGoesOutAndTheEchoComesBack) {
    BigEndianWriter reply(48);
    reply.Header(48, 3);
    reply.Bytes()[40] = 0x39;
    reply.Bytes()[41] = 0x77;
    // The same reply with other echo bytes, sent first from the wrong port. Were it taken, the
    // echo would read 0xEE twice.
    std::vector<uint8_t> stray = reply.Bytes();
    stray[40] = stray[41] = 0xEE;
    ScriptedUnit unit(s_port);
    unit.Answer({{stray, true}, {reply.Bytes()}});
    // Differs from the scripted echo, so a call that merely copied its own patterns into echo
    // would fail.
    const BYTE patterns[2] = {0x40, 0x39};
    BYTE echo[2] = {0, 0};
    m_udp->ShowSegmentPattern(kSerialLow, kSerialHigh, kMac, 200, 1, patterns, echo);
    EXPECT_EQ(echo[0], 0x39);
    EXPECT_EQ(echo[1], 0x77);

    std::vector<uint8_t> request;
    ASSERT_TRUE(unit.Finish(&request));
    // Here the serial number is at offset 24 and the MAC address at 32, eight bytes earlier than
    // in a set request. The arguments 200 and 1 go out in the opposite order, 1 at 40 and 200 at
    // 44.
    BigEndianWriter expected(56);
    expected.Header(56, 3).Long(24, kSerial).Bytes(32, kMac, 6).Word(40, 1).Word(44, 200);
    expected.Bytes()[48] = 0x40;
    expected.Bytes()[49] = 0x39;
    EXPECT_EQ(request, expected.Bytes());
}

TEST_F(UdpTest, FailedLocalCheckSendsNothingAndDhcpSendsNoMask) {
    ScriptedUnit unit(s_port);
    unit.Answer({{SetReply(0)}}, 2 * kWaitMs);
    NetworkSettingsBlock block = GoodBlock();
    block.gateway = 0x0A000001; // outside 192.168.1.0/24
    EXPECT_EQ(m_udp->SetNetworkConfig(0x55, kSerialLow, kSerialHigh, kMac, &block, 3, nullptr), 4);
    // The result code alone would not show whether a request was sent before the check; the unit
    // having received none does.
    EXPECT_FALSE(unit.Finish());

    ScriptedUnit dhcp(s_port);
    dhcp.Answer({{SetReply(0)}});
    block = GoodBlock();
    // The block still holds a mask and a gateway. With dhcp set, both must go out as zero: bytes
    // 60 to 67 of the request are the two words.
    block.dhcp = 1;
    EXPECT_EQ(m_udp->SetNetworkConfig(0x55, kSerialLow, kSerialHigh, kMac, &block, 3, nullptr), 0);
    std::vector<uint8_t> request;
    ASSERT_TRUE(dhcp.Finish(&request));
    BigEndianWriter masks(8);
    EXPECT_EQ(std::vector<uint8_t>(request.begin() + 60, request.begin() + 68), masks.Bytes());
}

TEST_F(UdpTest, FailuresOnThisPcGiveEachRequestsCode) {
    const struct {
        const char* call;
        bool ownSeam;
        int setCode, releaseCode;
    } cases[] = {
        {"socket", true, 16, 32769},
        {"bind", true, 16, 32769},
        {"sendto", false, 16, 32769},
        {"recvfrom", false, 16, 32769},
    };
    // Each call that can fail on this PC is made to fail in turn. A set reports 16, while a
    // release reports 32769, the code it also gives for a refusal by the unit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // A std::string, so that the hooks compare the text of the call's name and not its
        // address. They capture a copy of it.
        std::string failing = c.call;
        if (c.ownSeam)
            addrel::SetUdpCallFaultHook(
                [failing](const char* call) { return failing == call ? WSAEMFILE : 0; });
        else
            kq::SetSocketFaultHook([failing](const char* call, SOCKET, int*) {
                return failing == call ? WSAENETDOWN : 0;
            });
        // A unit answers every request, so only the failure can end it.
        for (int request = 0; request < 3; ++request) {
            ScriptedUnit unit(s_port);
            unit.Answer({{request == 0 ? SetReply(0) : ReleaseReply(0)}, {Record("SN0000001")}},
                        2 * kWaitMs);
            if (request == 0) {
                DWORD errorWord = 77;
                EXPECT_EQ(Set(&errorWord), c.setCode);
                EXPECT_EQ(errorWord, 77u);
            } else if (request == 1) {
                EXPECT_EQ(Release(), c.releaseCode);
            } else {
                std::vector<UnitRecord> table(kUnitTableSize);
                std::memset(table.data(), 0, table.size() * sizeof(UnitRecord));
                m_udp->SearchUnits(table.data());
                EXPECT_EQ(table[0].header.length, 0u);
            }
        }
        // Cleared before the next row, so that just the one call named there fails.
        kq::SetSocketFaultHook(nullptr);
        addrel::SetUdpCallFaultHook(nullptr);
    }
}

TEST_F(UdpTest, StopNetworkUndoesEveryStartUpAndEnds) {
    WSADATA data;
    // Start-ups are counted, and this one adds to the count. A StopNetwork that undid only a
    // single start-up would leave Winsock usable and the socket call below would succeed.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    m_udp->StopNetwork();
    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    m_udp->StopNetwork(); // nothing left to undo: returns at once
    // Start-up is a matter of the whole process, so it is brought back here for the tests that may
    // follow.
    EXPECT_EQ(m_udp->StartNetwork(), 0);
}

} // namespace
