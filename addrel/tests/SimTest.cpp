// CGZrUdp against simulated units on loopback: searches of many units, the
// set, release and display exchanges, and the unit's faults.
#include "BigEndianWriter.h"
#include "ScriptedUnit.h"
#include "UdpCallSeam.h"
#include "addrel/CGZrUdp.h"
#include "addrel/UnitTexts.h"
#include "unitsim/UnitSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using unitsim::UdpFault;

// The wait in milliseconds handed to the requests of this test process. A request that gets no
// usable answer lasts this long, and the last test also uses it as the time in which a datagram
// sent by mistake must show up.
constexpr int kWaitMs = 400;

// Puts the first part in the highest byte, so Ip(10, 1, 2, 3) is 0x0A010203. The parts are widened
// to DWORD before the shift, because 192 << 24 does not fit a signed int.
DWORD Ip(int a, int b, int c, int d) {
    return (DWORD(a) << 24) | (DWORD(b) << 16) | (DWORD(c) << 8) | DWORD(d);
}

// Derives a unit from its index so that tests can tell units apart by serial number, host name and
// MAC address. The IP address is no such key: it repeats after 200 units, so units 0 and 200 both
// have 192.168.1.10.
unitsim::UnitDescription Unit(int i) {
    unitsim::UnitDescription u;
    u.model = 0x00100000;
    // Odd units answer a search with 0x00100003, even ones with 0x00100000, so a search of several
    // units meets both forms of the model text.
    u.searchModel = 0x00100000 + (i % 2 ? 3 : 0);
    u.options = 0x00030006;
    u.firmware = 0x01050000;
    // Exactly "SIM", six digits and the NUL. A serial number has nine characters, and a wider
    // index would be cut here.
    char serial[10];
    std::snprintf(serial, sizeof serial, "SIM%06d", i);
    u.serial = serial;
    // The last two bytes hold the index, high byte first: unit 299 ends in 01 2B.
    u.mac = {0x00, 0x80, 0x4c, 0x10, BYTE(i >> 8), BYTE(i)};
    u.recordWord = 1000 + i;
    u.network.address = Ip(192, 168, 1, 10 + i % 200);
    u.network.mask = Ip(255, 255, 255, 0);
    u.network.gateway = Ip(192, 168, 1, 1);
    u.network.hostName = "UNIT" + std::to_string(i);
    u.network.domain = "example.org";
    u.network.dns1 = Ip(192, 168, 1, 2);
    u.network.suffix1 = "a.example";
    return u;
}

// Packs seven bits per character, first character highest. Nine characters fill bits 0 to 62 and
// leave bit 63 clear; the last '1' of "SIM000001" ends up as 0x31 in the lowest seven bits.
ULONGLONG SerialOf(const unitsim::UnitDescription& u) {
    ULONGLONG value = 0;
    for (char c : u.serial)
        value = (value << 7) | (c & 0x7F);
    return value;
}

class SimTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_port = UseLoopbackUnitPort(kWaitMs); }
    void SetUp() override { m_udp = std::make_unique<CGZrUdp>(nullptr, 1); }
    // The hooks are set through free functions and not through m_udp, so one left behind would act
    // on the next test. Clearing them here also covers a test that a failed ASSERT has ended
    // early.
    void TearDown() override {
        addrel::SetUdpCallFaultHook(nullptr);
        kq::SetSocketFaultHook(nullptr);
        m_sim.Stop();
    }

    // The index of a unit in m_units is also its number in the simulator, which State and
    // SetUdpFault take. A failed ASSERT here leaves only this function, not the test that called
    // it.
    void Start(int count) {
        for (int i = 0; i < count; ++i)
            m_units.push_back(Unit(i));
        unitsim::SimOptions options;
        options.udpPort = s_port;
        std::string error;
        ASSERT_TRUE(m_sim.Start(m_units, options, &error)) << error;
    }

    // The table must start out as zeroes: Filled recognises a stored record by its nonzero length,
    // so old memory would count as units.
    std::vector<UnitRecord> Search() {
        std::vector<UnitRecord> table(kUnitTableSize);
        std::memset(table.data(), 0, table.size() * sizeof(UnitRecord));
        m_udp->SearchUnits(table.data());
        return table;
    }

    static int Filled(const std::vector<UnitRecord>& table) {
        return int(std::count_if(table.begin(), table.end(),
                                 [](const UnitRecord& r) { return r.header.length != 0; }));
    }

    // A block that passes the local check. Zeroing it first ends both names and leaves the two
    // counted DNS servers and suffixes empty.
    NetworkSettingsBlock NewSettings() const {
        NetworkSettingsBlock b{};
        b.length = 344;
        b.address = Ip(10, 1, 2, 3);
        b.mask = Ip(255, 255, 0, 0);
        b.gateway = Ip(10, 1, 0, 1);
        std::strcpy(b.hostName, "RENAMED");
        std::strcpy(b.domain, "new.example");
        b.dnsServerCount = 2;
        b.suffixCount = 2;
        return b;
    }

    // The serial number travels as two halves, the low 32 bits first. The block is taken by value,
    // so a caller can pass a changed copy without touching another request's settings.
    int Set(int unit, DWORD* errorWord, NetworkSettingsBlock block) {
        const auto& u = m_units[unit];
        ULONGLONG serial = SerialOf(u);
        return m_udp->SetNetworkConfig(u.recordWord, DWORD(serial), DWORD(serial >> 32),
                                       u.mac.data(), &block, 3, errorWord);
    }
    int Release(int unit) {
        const auto& u = m_units[unit];
        ULONGLONG serial = SerialOf(u);
        return m_udp->ReleaseNetworkConfig(u.recordWord, DWORD(serial), DWORD(serial >> 32),
                                           u.mac.data());
    }

    static uint16_t s_port;
    std::vector<unitsim::UnitDescription> m_units;
    unitsim::UnitSim m_sim;
    std::unique_ptr<CGZrUdp> m_udp;
};
uint16_t SimTest::s_port = 0;

TEST_F(SimTest, SearchFindsNoUnitWhenNoneAnswers) {
    // The simulator plays at least one unit: here none is started.
    EXPECT_EQ(Filled(Search()), 0);
}

TEST_F(SimTest, SearchRecordsReadAsTheUnitsDescribeThemselves) {
    Start(3);
    std::vector<UnitRecord> table = Search();
    ASSERT_EQ(Filled(table), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Slot i is compared with unit i, which relies on the answers being stored in the order in
        // which the units were started.
        const UnitRecord& r = table[i];
        const auto& u = m_units[i];
        EXPECT_EQ(r.header.length, 496u);
        EXPECT_EQ(r.header.command, 1u);
        EXPECT_EQ(r.recordWord, u.recordWord);
        EXPECT_EQ(r.modelCode, u.searchModel);
        EXPECT_EQ(r.optionBits, u.options);
        EXPECT_EQ(r.firmwareVersion, u.firmware);
        EXPECT_EQ(r.serialNumber, SerialOf(u));
        EXPECT_EQ(0, std::memcmp(r.macAddress, u.mac.data(), 6));
        EXPECT_EQ(r.settings.length, 344u);
        EXPECT_EQ(r.settings.address, u.network.address);
        EXPECT_EQ(r.settings.mask, u.network.mask);
        EXPECT_EQ(r.settings.gateway, u.network.gateway);
        EXPECT_STREQ(r.settings.hostName, u.network.hostName.c_str());
        EXPECT_STREQ(r.settings.domain, "example.org");
        EXPECT_EQ(r.settings.dnsServerCount, 2u);
        EXPECT_EQ(r.settings.dnsServers[0], Ip(192, 168, 1, 2));
        EXPECT_STREQ(r.settings.suffixes[0], "a.example");

        char text[64];
        SerialNumberText(r.serialNumber, text, 10);
        EXPECT_EQ(std::string(text), u.serial);
        ModelText(r.modelCode, text, 15);
        EXPECT_STREQ(text, i % 2 ? "Zorvex(Sp. 3)" : "Zorvex");
        OptionText(r.optionBits, text, 64);
        EXPECT_STREQ(text, "/F7 /Y2 /Y5");
    }
}

TEST_F(SimTest, SearchOfThreeHundredUnitsKeepsTheFirst256) {
    Start(300);
    for (bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "all answers at once" : "spaced answers");
        if (burst) {
            // All 300 answers are queued before the first is read, as when
            // the reader is slow to start.
            m_sim.SetUdpBurst(1);
            // The layer calls a copy of the hook: the flag lives outside it.
            auto first = std::make_shared<std::atomic<bool>>(true);
            // exchange(false) returns true just once, so only the first read of the search is held
            // up for 300 ms. Returning 0 lets the call go ahead; another value makes it fail.
            kq::SetSocketFaultHook([first](const char* call, SOCKET, int*) {
                if (std::strcmp(call, "recvfrom") == 0 && first->exchange(false))
                    std::this_thread::sleep_for(300ms);
                return 0;
            });
        }
        std::vector<UnitRecord> table = Search();
        kq::SetSocketFaultHook(nullptr);
        ASSERT_EQ(Filled(table), kUnitTableSize);
        std::set<ULONGLONG> serials;
        for (const UnitRecord& r : table)
            serials.insert(r.serialNumber);
        // A full table could still hold one unit twice. As many different serial numbers as slots
        // rules that out.
        EXPECT_EQ(serials.size(), size_t(kUnitTableSize));
    }
}

TEST_F(SimTest, SetStoresTheBlockOrKeepsTheUnitsRefusal) {
    Start(3);
    // 77 is a marker that the call must leave alone unless the unit refuses. After a refusal it
    // holds the unit's own word, here 5, and the result is 32769.
    DWORD errorWord = 77;
    EXPECT_EQ(Set(1, &errorWord, NewSettings()), 0);
    EXPECT_EQ(errorWord, 77u);
    unitsim::UnitState state = m_sim.State(1);
    EXPECT_EQ(state.sets, 1);
    EXPECT_EQ(state.network.address, Ip(10, 1, 2, 3));
    EXPECT_EQ(state.network.hostName, "RENAMED");
    EXPECT_EQ(m_sim.State(0).sets + m_sim.State(2).sets, 0);
    // The next search lists what the unit now holds.
    EXPECT_STREQ(Search()[1].settings.hostName, "RENAMED");

    // The refusal is for one request only, so the same set succeeds at the end of the test. That
    // last call also shows that the error word may be null.
    m_sim.SetUdpFault(2, kUnitCommandSet, UdpFault::Refuse, 1, 5);
    EXPECT_EQ(Set(2, &errorWord, NewSettings()), 32769);
    EXPECT_EQ(errorWord, 5u);
    EXPECT_EQ(m_sim.State(2).sets, 0);
    EXPECT_EQ(Set(2, nullptr, NewSettings()), 0);
}

TEST_F(SimTest, ReleaseAndDisplayPatternReachTheirUnit) {
    Start(2);
    EXPECT_EQ(Release(0), 0);
    EXPECT_EQ(m_sim.State(0).releases, 1);
    m_sim.SetUdpFault(1, kUnitCommandRelease, UdpFault::Refuse, 1, 9);
    EXPECT_EQ(Release(1), 32769);

    const auto& u = m_units[1];
    ULONGLONG serial = SerialOf(u);
    const BYTE patterns[2] = {0x77, 0x38};
    // Starts as zeroes, so the two values checked below can only have come from the unit's echo.
    BYTE echo[2] = {0, 0};
    m_udp->ShowSegmentPattern(DWORD(serial), DWORD(serial >> 32), u.mac.data(), 200, 1, patterns,
                              echo);
    EXPECT_EQ(echo[0], 0x77);
    EXPECT_EQ(echo[1], 0x38);
    auto shown = m_sim.State(1).udpPatterns;
    // Must stop the test on a mismatch, because the next lines index the first entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][0], 0x77);
    EXPECT_EQ(shown[0][1], 0x38);
}

TEST_F(SimTest, UnitFaultsGiveTheirCodes) {
    const struct {
        const char* what;
        UdpFault fault;
        int setCode;
    } cases[] = {
        {"silence", UdpFault::Silence, 17},
        {"4-byte datagram instead of the answer", UdpFault::Short, 17},
        {"wrong command", UdpFault::WrongCommand, 17},
        {"stray datagram first", UdpFault::StrayFirst, 0},
        {"answer twice", UdpFault::Duplicate, 0},
    };
    Start(1);
    // The three faults that leave no usable answer cost a full wait for the set and another for
    // the release, and both give 17. A stray or doubled datagram must not disturb either request.
    // In no case is the error word written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_sim.SetUdpFault(0, unitsim::kAnyCommand, c.fault);
        DWORD errorWord = 77;
        EXPECT_EQ(Set(0, &errorWord, NewSettings()), c.setCode);
        EXPECT_EQ(errorWord, 77u);
        EXPECT_EQ(Release(0), c.setCode);
        m_sim.ClearFaults();
    }
}

TEST_F(SimTest, NothingIsSentWhenTheCheckOrTheSocketFails) {
    Start(1);
    NetworkSettingsBlock bad = NewSettings();
    bad.mask = 0xFFFFFFFF;
    EXPECT_EQ(Set(0, nullptr, bad), 3);

    addrel::SetUdpCallFaultHook(
        [](const char* call) { return std::strcmp(call, "bind") == 0 ? WSAEADDRINUSE : 0; });
    EXPECT_EQ(Set(0, nullptr, NewSettings()), 16);
    // A release gives 32769 both for a local failure like this one and for a unit's refusal,
    // whereas a set tells them apart as 16 and 32769.
    EXPECT_EQ(Release(0), 32769);
    EXPECT_EQ(Filled(Search()), 0);
    addrel::SetUdpCallFaultHook(nullptr);

    // Results alone would not show that nothing went out, so the simulator is watched for one more
    // wait, covering the rejected mask as well as the failed binds.
    EXPECT_FALSE(m_sim.WaitForRequests(1, std::chrono::milliseconds(kWaitMs)));
    EXPECT_EQ(m_sim.State(0).sets, 0);
}

} // namespace
