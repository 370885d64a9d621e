// The address-setting protocol: broadcasts on loopback, answers from the
// unit port.
#include "SimClient.h"
#include "unitsim/Wire.h"

#include <gtest/gtest.h>

namespace unitsim::test {
namespace {

// The descriptions stay in the fixture so that tests can address units and compare answers with
// them. The client has its own port, different from the unit port, which is known only after
// StartUnits.
class UnitSimUdp : public ::testing::Test {
protected:
    void StartUnits(size_t n) {
        for (size_t i = 0; i < n; ++i)
            units.push_back(SampleUnit(int(i)));
        std::string error;
        ASSERT_TRUE(sim.Start(units, {}, &error)) << error;
        port = sim.UdpPort();
        ASSERT_NE(port, 0);
    }
    // Every datagram that arrives until none comes for `quiet`.
    std::vector<std::vector<uint8_t>> Collect(std::chrono::milliseconds quiet = 1000ms) {
        std::vector<std::vector<uint8_t>> all;
        for (;;) {
            std::vector<uint8_t> d = client.Receive(quiet);
            // Receive returns an empty vector on time-out, and that ends the loop. Each call
            // therefore lasts at least `quiet` longer than the last answer, even when everything
            // arrived at once.
            if (d.empty()) return all;
            all.push_back(std::move(d));
        }
    }
    std::vector<UnitDescription> units;
    UnitSim sim;
    UdpClient client;
    uint16_t port = 0;
};

// Expects the answers in unit order: record words 100, 101 and 102 are compared by position, and
// so is the list of serials.
TEST_F(UnitSimUdp, EveryUnitAnswersASearchFromTheUnitPort) {
    StartUnits(3);
    EXPECT_EQ(sim.UdpEndpoint().address, "127.255.255.255");
    ASSERT_TRUE(client.Broadcast(SearchDatagram(), port));
    std::vector<std::string> serials;
    for (int i = 0; i < 3; ++i) {
        uint16_t from = 0;
        const std::vector<uint8_t> d = client.Receive(3000ms, &from);
        ASSERT_EQ(d.size(), 496u);
        // The answer must come from the port the search was sent to, not from one the simulator
        // picked for sending.
        EXPECT_EQ(from, port);
        EXPECT_EQ(WordAt(d, 0), 496u);
        EXPECT_EQ(WordAt(d, 24), units[i].recordWord);
        serials.push_back(UnpackSerial(LongAt(d, 48)));
    }
    // The inner parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    EXPECT_EQ(serials, (std::vector<std::string>{"KQZ000000", "KQZ000001", "KQZ000002"}));
    // Three units must give three answers and no more; a fourth would show up within this wait.
    EXPECT_TRUE(client.Receive(300ms).empty());
    ASSERT_TRUE(sim.WaitForRequests(1, 1000ms));
    EXPECT_EQ(sim.Log()[0].channel, Channel::Udp);
    EXPECT_EQ(sim.Log()[0].command, 1u);
}

// The 300 answers make 148800 bytes of payload, so they are read while they still arrive. They are
// counted, not told apart by serial, because sample serials repeat after ten units.
TEST_F(UnitSimUdp, ThreeHundredUnitsReachAReaderThatKeepsUp) {
    StartUnits(300);
    ASSERT_TRUE(client.Broadcast(SearchDatagram(), port));
    const auto answers = Collect(3000ms);
    EXPECT_EQ(answers.size(), 300u);
    for (const auto& d : answers)
        EXPECT_EQ(d.size(), 496u);
}

TEST_F(UnitSimUdp, SetIsAnsweredByTheNamedUnitOnlyAndShowsInTheNextSearch) {
    StartUnits(3);
    NetworkSettings wanted = units[2].network;
    wanted.address = 0x0A000102;
    wanted.hostName = "RENAMED";

    // Refused while switched: nothing stored, the unit's error code comes back.
    sim.SetUdpFault(2, 2, UdpFault::Refuse, 1, 7);
    ASSERT_TRUE(client.Broadcast(SetDatagram(units[2], wanted), port));
    auto answers = Collect();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(WordAt(answers[0], 24), 7u);
    EXPECT_EQ(sim.State(2).sets, 0);

    ASSERT_TRUE(client.Broadcast(SetDatagram(units[2], wanted), port));
    answers = Collect();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].size(), 392u);
    EXPECT_EQ(WordAt(answers[0], 16), 2u);
    EXPECT_EQ(WordAt(answers[0], 24), 0u);
    EXPECT_EQ(LongAt(answers[0], 32), PackSerial(units[2].serial));
    // In a set answer the network settings begin at +48, with the address 4 bytes in.
    EXPECT_EQ(WordAt(answers[0], 48 + 4), 0x0A000102u);

    // A request naming a unit by a wrong record word reaches nobody.
    UnitDescription stranger = units[1];
    // The serial and MAC still match unit 1, so this shows that they are not enough: with 999 in
    // place of 101 the request must be ignored.
    stranger.recordWord = 999;
    ASSERT_TRUE(client.Broadcast(SetDatagram(stranger, wanted), port));
    EXPECT_TRUE(Collect(500ms).empty());

    ASSERT_TRUE(client.Broadcast(SearchDatagram(), port));
    answers = Collect();
    ASSERT_EQ(answers.size(), 3u);
    for (const auto& d : answers) {
        const bool renamed = UnpackSerial(LongAt(d, 48)) == units[2].serial;
        // In a search answer the settings begin at +64, not +48, so the address is at +68. Only
        // the unit whose serial matches may show the new one; the others keep the sample address.
        EXPECT_EQ(WordAt(d, 64 + 4), renamed ? 0x0A000102u : 0xC0A8010Au);
        EXPECT_EQ(BeReader(d.data(), d.size()).Text(64 + 24, 72),
                  renamed ? "RENAMED" : BeReader(d.data(), d.size()).Text(64 + 24, 72));
    }
    EXPECT_EQ(sim.State(2).network.hostName, "RENAMED");
    // Neither the request for unit 2 nor the one with the wrong record word may have changed unit
    // 1.
    EXPECT_EQ(sim.State(1).sets, 0);
}

TEST_F(UnitSimUdp, DisplayAndReleaseAnswerTheNamedUnit) {
    StartUnits(2);
    ASSERT_TRUE(client.Broadcast(DisplayDatagram(units[1], 0x39, 0x77), port));
    auto answers = Collect();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), 48u);
    // The two pattern bytes, sent at +48 and +49 of the request, come back at +40 and +41 of the
    // 48-byte answer.
    EXPECT_EQ(answers[0][40], 0x39);
    EXPECT_EQ(answers[0][41], 0x77);
    EXPECT_EQ(sim.State(1).udpPatterns.size(), 1u);
    EXPECT_TRUE(sim.State(0).udpPatterns.empty());

    ASSERT_TRUE(client.Broadcast(ReleaseDatagram(units[0]), port));
    answers = Collect();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].size(), 48u);
    EXPECT_EQ(WordAt(answers[0], 24), 0u);
    EXPECT_EQ(LongAt(answers[0], 32), PackSerial(units[0].serial));
    EXPECT_EQ(sim.State(0).releases, 1);
}

// Each switch is set for one search by the only unit, and all datagrams up to the time-out are
// gathered with their sizes and source ports. The shape of the whole answer is compared, not just
// its first datagram.
TEST_F(UnitSimUdp, EachFaultSwitchGivesItsMisbehaviour) {
    struct Case {
        const char* name;
        UdpFault fault;
        uint32_t value;
        std::vector<size_t> sizes; // datagrams that arrive, in order
        bool strayFirst;
        uint32_t command; // +16 of the last one
    };
    // A search answer normally has 496 bytes and command 1. With value 0 the wrong command is
    // 0x7F, otherwise the value itself, here 9.
    const Case cases[] = {
        {"silence", UdpFault::Silence, 0, {}, false, 0},
        {"short", UdpFault::Short, 0, {4}, false, 0},
        {"wrong command", UdpFault::WrongCommand, 0, {496}, false, 0x7F},
        {"chosen command", UdpFault::WrongCommand, 9, {496}, false, 9},
        {"stray first", UdpFault::StrayFirst, 0, {24, 496}, true, 1},
        {"duplicate", UdpFault::Duplicate, 0, {496, 496}, false, 1},
    };
    StartUnits(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sim.SetUdpFault(0, 1, k.fault, 1, k.value);
        ASSERT_TRUE(client.Broadcast(SearchDatagram(), port));
        std::vector<size_t> sizes;
        std::vector<uint16_t> ports;
        std::vector<uint8_t> last;
        for (;;) {
            uint16_t from = 0;
            std::vector<uint8_t> d = client.Receive(500ms, &from);
            if (d.empty()) break;
            sizes.push_back(d.size());
            ports.push_back(from);
            // The size is noted before the move, because the moved-from vector can no longer be
            // relied on for it.
            last = std::move(d);
        }
        EXPECT_EQ(sizes, k.sizes);
        // The stray comes from some other port and ahead of the real answer, so a reader can
        // reject it by its source.
        if (k.strayFirst && ports.size() == 2) {
            EXPECT_NE(ports[0], port);
            EXPECT_EQ(ports[1], port);
        }
        // The command word at +16 needs 20 bytes, so the silent and the 4-byte cases skip this
        // check.
        if (last.size() >= 20) {
            EXPECT_EQ(WordAt(last, 16), k.command);
        }
    }
    // The switches were for one search each.
    ASSERT_TRUE(client.Broadcast(SearchDatagram(), port));
    EXPECT_EQ(Collect(500ms).size(), 1u);
}

TEST_F(UnitSimUdp, MalformedDatagramsAreLoggedNotAnswered) {
    StartUnits(2);
    std::vector<uint8_t> set = SetDatagram(units[0], units[0].network);
    // Cutting the 392-byte request to 200 leaves its length word at 392, so the datagram claims
    // more than it holds.
    set.resize(200);
    const std::vector<uint8_t> tiny = {0, 0, 0};
    ASSERT_TRUE(client.Broadcast(set, port));
    ASSERT_TRUE(client.Broadcast(tiny, port));
    ASSERT_TRUE(client.Broadcast(Request(77, 0, kUdpVersion, 24), port));
    EXPECT_TRUE(Collect(500ms).empty());
    ASSERT_TRUE(sim.WaitForRequests(3, 2000ms));
    // The tiny datagram was sent second, hence index 1. It is too short to hold a length word, and
    // its logged length is the 3 bytes received.
    EXPECT_EQ(sim.Log()[1].length, 3u);
}

} // namespace
} // namespace unitsim::test
