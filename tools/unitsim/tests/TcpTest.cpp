// The calibration protocol from a raw POSIX client on loopback.
#include "SimClient.h"
#include "unitsim/Wire.h"

#include <gtest/gtest.h>

namespace unitsim::test {
namespace {

// The simulator is a fixture member, so it outlives the clients, which are locals of the test
// body. Each test gets a fresh one with no switches set.
class UnitSimTcp : public ::testing::Test {
protected:
    void StartUnits(std::vector<UnitDescription> units) {
        std::string error;
        // A failed ASSERT here leaves only this helper; the calling test carries on and then fails
        // at its first connection or reply check.
        ASSERT_TRUE(sim.Start(units, {}, &error)) << error;
    }
    void StartUnit(uint32_t version = kVersion12) { StartUnits({SampleUnit(0, version)}); }
    // The exchange the calibrator makes: request out, whole reply back.
    std::vector<uint8_t> Exchange(TcpClient& c, const std::vector<uint8_t>& request) {
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a vector.
        EXPECT_TRUE(c.Send(request));
        return c.Reply();
    }
    UnitSim sim;
};

// Walks one connection per unit version through the command table and checks the header of every
// reply. The request carries the stamp the unit expects, while the reply carries the unit's own
// version, and the two can differ.
TEST_F(UnitSimTcp, EachCommandGetsItsReplyInEveryFamily) {
    struct Command {
        uint32_t code;
        uint32_t length; // request length (command 23 takes 48 for a 1.0 unit)
        uint32_t replyLength;
        uint32_t result;
    };
    const Command
        commands[] =
            {
                {1, 32, 32, 0},    {16, 40, 40, 0}, {3, 112, 32, 0}, {4, 32, 328, 0},
                {11, 32, 4936, 0}, {21, 48, 32, 0}, {23, 56, 32, 0}, {24, 64, 32, 0},
                {9, 32, 32, 1}, // a command the calibrator never sends: refused, header only
            };
    // The last version belongs to none of the four named ones: ExpectedRequestVersion gives 1.1 as
    // its stamp, yet its replies must still show 0x01000001.
    for (const uint32_t version : {kVersion10, kVersion11, kVersion12, kVersion13, 0x01000001u}) {
        SCOPED_TRACE(version);
        UnitSim& s = sim;
        // The one simulator is reused for every version, so the previous run is stopped before it
        // starts with a new unit.
        s.Stop();
        StartUnit(version);
        TcpClient c(s.TcpEndpoint(0));
        ASSERT_TRUE(c.connected());
        const std::vector<uint8_t> hs = c.Handshake(40);
        ASSERT_EQ(hs.size(), 32u);
        EXPECT_EQ(WordAt(hs, 12), version);
        EXPECT_EQ(WordAt(hs, 16), 40u);
        // A reply code is the request code plus 0x10000, so the handshake, command 1, answers with
        // 0x10001.
        EXPECT_EQ(WordAt(hs, 20), 0x10001u);
        const uint32_t stamp = ExpectedRequestVersion(version);
        uint32_t seq = 41;
        for (const Command& cmd : commands) {
            SCOPED_TRACE(cmd.code);
            // Command 23 is 48 bytes only for a unit addressed with the 1.0 stamp; the odd version
            // is addressed as 1.1 and gets 56.
            uint32_t length = cmd.code == 23 && stamp == kVersion10 ? 48 : cmd.length;
            std::vector<uint32_t> words;
            // The commands listed here get a meaningful payload; the others are sent with the
            // header fields alone. Eight words from +32 end exactly at the 64 bytes of command 24.
            if (cmd.code == 24) words = {0, 6, 1, 0, 0, 0, 0, 0};
            if (cmd.code == 23) words = {0, 0, 0x1000002};
            if (cmd.code == 3) words = {3, 0x7F000001};
            const std::vector<uint8_t> r =
                Exchange(c, Request(cmd.code, seq, stamp, length, words));
            ASSERT_EQ(r.size(), cmd.replyLength);
            EXPECT_EQ(WordAt(r, 0), cmd.replyLength);
            EXPECT_EQ(WordAt(r, 8), 24u);
            EXPECT_EQ(WordAt(r, 12), version);
            // Sequences run from 41 to 49 over the nine commands, so a reply that merely repeated
            // the handshake's 40 or lagged by one would show.
            EXPECT_EQ(WordAt(r, 16), seq);
            EXPECT_EQ(WordAt(r, 20), 0x10000 + cmd.code);
            EXPECT_EQ(WordAt(r, 24), cmd.result);
            EXPECT_LE(r.size(), ReplyLimit(0x10000 + cmd.code, version));
            ++seq;
        }
        // Even the refused command 9 must leave no violation: its frame is well formed, and the
        // refusal is told by the result word alone.
        for (const LogEntry& e : s.Log())
            EXPECT_TRUE(e.violations.empty()) << e.text;
    }
}

// What the calibrator relies on across a session: the PC time of command
// 16 stamps the channels that command 24 writes, and the 10 V module keeps
// the counters of its calibrated points.
TEST_F(UnitSimTcp, WrittenChannelsCarryThePcTimeAndCounters) {
    StartUnit(kVersion12);
    TcpClient c(sim.TcpEndpoint(0));
    ASSERT_EQ(c.Handshake().size(), 32u);
    const uint32_t v = kVersion12;
    // The value still fits a signed 32-bit integer, which the comparison with int32_t further down
    // needs.
    const uint32_t pcTime = 1765000000;
    ASSERT_EQ(WordAt(Exchange(c, Request(16, 1, v, 40, {pcTime, 0})), 24), 0u);
    // The third word holds the bytes 50 43 00 00, which the unit state later shows as the host
    // name PC.
    ASSERT_EQ(WordAt(Exchange(c, Request(3, 2, v, 112, {3, 0x7F000001, 0x50430000})), 24), 0u);
    // Slot 0 channel 1 range 3, second step; slot 2 channel 0, both steps.
    ASSERT_EQ(WordAt(Exchange(c, Request(23, 3, v, 56, {0, 1, 0x1010003, 0, 0})), 24), 0u);
    // Bit 0x00010000 of the third word tells the steps apart: 0x80000000 brings the first counter,
    // 123, and 0x80010000 the second, 456.
    ASSERT_EQ(WordAt(Exchange(c, Request(23, 4, v, 56, {2, 0, 0x80000000, 123, 0})), 24), 0u);
    ASSERT_EQ(WordAt(Exchange(c, Request(23, 5, v, 56, {2, 0, 0x80010000, 456, 0})), 24), 0u);
    // An adjust request is remembered apart and changes nothing.
    ASSERT_EQ(WordAt(Exchange(c, Request(23, 6, v, 56, {2, 0, 0x80010000, 999, 1})), 24), 0u);
    // A range code the module does not have is refused.
    EXPECT_NE(WordAt(Exchange(c, Request(23, 7, v, 56, {0, 1, 0x2000003, 0, 0})), 24), 0u);

    // State gives a snapshot, so it is taken again after command 24. At this point three points
    // count as calibrated: sequences 3, 4 and 5. The adjust request is kept in its own list and
    // the refused range is in neither.
    UnitState st = sim.State(0);
    EXPECT_EQ(st.pcTime, int32_t(pcTime));
    EXPECT_EQ(st.pcHostName, "PC");
    EXPECT_EQ(st.pcAddress, 0x7F000001u);
    EXPECT_EQ(st.calibrated.size(), 3u);
    ASSERT_EQ(st.adjusted.size(), 1u);
    EXPECT_EQ(st.adjusted[0].counter, 999);

    // After two leading words comes one channel mask per slot: 0x2 selects channel 1 of slot 0,
    // the next word leaves slot 1 alone, and 0x1 selects channel 0 of slot 2.
    ASSERT_EQ(WordAt(Exchange(c, Request(24, 8, v, 64, {0, 6, 0x2, 0, 0x1, 0, 0, 0})), 24), 0u);
    const std::vector<uint8_t> r = Exchange(c, Request(11, 9, v, 32));
    ASSERT_EQ(r.size(), 4936u);
    // Slot records follow a 40-byte head and take 816 bytes each, so slot 2 starts at 1672. Within
    // a record, channel entries begin at +16.
    const size_t rec0 = 40, rec2 = 40 + 2 * 816;
    // Range entries are 200 bytes with the time at +192, so channel 1 of slot 0 has its time at 40
    // + 16 + 200 + 192 = 448. Point entries are only 24 bytes, with the counters at +8 and +12 and
    // the time at +16.
    EXPECT_EQ(WordAt(r, rec0 + 16 + 200 * 1 + 192), pcTime); // written channel
    EXPECT_EQ(WordAt(r, rec0 + 16 + 200 * 0 + 192), 1000u);  // untouched channel
    EXPECT_EQ(WordAt(r, rec2 + 16 + 8), 123u);
    EXPECT_EQ(WordAt(r, rec2 + 16 + 12), 456u);
    EXPECT_EQ(WordAt(r, rec2 + 16 + 16), pcTime);
    st = sim.State(0);
    // Writing uses up the pending points; a second command 24 would not find them again.
    EXPECT_TRUE(st.calibrated.empty());
    ASSERT_EQ(st.written.size(), 1u);
    EXPECT_EQ(st.written[0][0], 0x2u);
}

TEST_F(UnitSimTcp, EachFaultSwitchGivesItsMisbehaviour) {
    // Observed on command 4 (a 328-byte reply, sequence 5) after a clean
    // handshake; the connection is then checked for close or silence.
    enum class After { Open, Closed };
    struct Case {
        const char* name;
        TcpFault fault;
        uint32_t value;
        size_t bytes;    // bytes that arrive
        uint32_t length; // their length word
        size_t at;       // a word to check ...
        uint32_t word;   // ... and its value
        After after;
    };
    // A value of 0 picks the switch's default: refusal code 3, a length of 31, or the request code
    // 4 echoed as reply code. Otherwise the value is used as given, as with refusal 9. The cut
    // replies bring 164 bytes, half of 328, while the length word still says 328; the one beyond
    // the limit is a single byte too long, 329.
    const Case cases[] = {
        {"silence", TcpFault::Silence, 0, 0, 0, 0, 0, After::Open},
        {"short length", TcpFault::ShortLength, 0, 31, 31, 20, 0x10004, After::Open},
        {"short length 8", TcpFault::ShortLength, 8, 8, 8, 4, 0, After::Open},
        {"fewer bytes", TcpFault::Truncated, 0, 164, 328, 20, 0x10004, After::Open},
        {"close mid-reply", TcpFault::CloseMidReply, 0, 164, 328, 20, 0x10004, After::Closed},
        {"0x6001", TcpFault::LengthTooLong, 0, 0x6001, 0x6001, 20, 0x10004, After::Open},
        {"beyond limit", TcpFault::LengthBeyondLimit, 0, 329, 329, 36, 0x00100003, After::Open},
        {"wrong sequence", TcpFault::WrongSequence, 0, 328, 328, 16, 6, After::Open},
        {"wrong code", TcpFault::WrongReplyCode, 0, 328, 328, 20, 4, After::Open},
        {"chosen code", TcpFault::WrongReplyCode, 0x10005, 328, 328, 20, 0x10005, After::Open},
        {"foreign family", TcpFault::ForeignFamily, 0, 328, 328, 12, 0x02000000, After::Open},
        {"refusal", TcpFault::Refuse, 0, 32, 32, 24, 3, After::Open},
        {"refusal 9", TcpFault::Refuse, 9, 32, 32, 24, 9, After::Open},
        {"close after request", TcpFault::CloseAfterRequest, 0, 0, 0, 0, 0, After::Closed},
        {"delay", TcpFault::Delay, 300, 328, 328, 16, 5, After::Open},
    };
    StartUnit(kVersion12);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The switch is bound to command 4 and to one use, so setting it before the connection
        // leaves the handshake untouched.
        sim.SetTcpFault(0, 4, k.fault, 1, k.value);
        TcpClient c(sim.TcpEndpoint(0));
        ASSERT_EQ(c.Handshake().size(), 32u);
        ASSERT_TRUE(c.Send(Request(4, 5, kVersion12, 32)));
        if (k.fault == TcpFault::Delay) {
            // The reply is held back for 300 ms, so nothing may arrive in the first 100 ms; the
            // longer drain below then picks it up whole.
            EXPECT_TRUE(c.Drain(100ms).empty());
        }
        // The wait for the first byte follows what is expected: generous when bytes must come,
        // short when silence is the right outcome, since that wait is then spent in full.
        const std::vector<uint8_t> got = c.Drain(200ms, k.fault == TcpFault::Delay ? 5000ms
                                                        : k.bytes                  ? 2000ms
                                                                                   : 300ms);
        ASSERT_EQ(got.size(), k.bytes);
        if (k.bytes >= 4) {
            EXPECT_EQ(WordAt(got, 0), k.length);
        }
        // An offset of 0 means that the case has no extra word to check. The size test keeps the
        // read inside what arrived: offset 20 needs 24 bytes, which the 31-byte reply has.
        if (k.bytes >= k.at + 4 && k.at) {
            EXPECT_EQ(WordAt(got, k.at), k.word);
        }
        if (k.after == After::Closed) {
            EXPECT_TRUE(c.PeerClosed());
        } else {
            // The switch was for one request: the next one is answered whole.
            ASSERT_TRUE(c.Send(Request(1, 6, kVersion12, 32)));
            std::vector<uint8_t> next = c.Drain(200ms, 2000ms);
            ASSERT_GE(next.size(), 32u);
            // Only the last 32 bytes are judged, so anything left over ahead of the new reply does
            // not matter. The size check above must come first, or end() - 32 would point before
            // the buffer.
            next.erase(next.begin(), next.end() - 32);
            EXPECT_EQ(WordAt(next, 20), 0x10001u);
            EXPECT_EQ(WordAt(next, 16), 6u);
        }
    }
}

TEST_F(UnitSimTcp, HandshakeVersionAndSwitchScope) {
    StartUnits({SampleUnit(0), SampleUnit(1)});
    // The switch has no use limit, but it acts on the handshake only; the later command 1 on the
    // same connection gets the real version.
    sim.SetTcpFault(0, 1, TcpFault::HandshakeVersion, kAlways, 0x01030001);
    // The two refusals go to the handshake and the first command 11. Command 4 in between falls to
    // its own switch and uses up neither, so the second command 11 succeeds.
    sim.SetTcpFault(1, kAnyCommand, TcpFault::Refuse, 2);
    sim.SetTcpFault(1, 4, TcpFault::WrongSequence); // wins over the any-command switch
    {
        TcpClient c(sim.TcpEndpoint(0));
        EXPECT_EQ(WordAt(c.Handshake(), 12), 0x01030001u);
        // Keep-alives after the handshake are plain.
        EXPECT_EQ(WordAt(Exchange(c, Request(1, 1, kVersion12, 32)), 12), kVersion12);
    }
    TcpClient c(sim.TcpEndpoint(1));
    EXPECT_EQ(WordAt(c.Handshake(), 24), 3u);                               // refusal 1 of 2
    EXPECT_EQ(WordAt(Exchange(c, Request(4, 1, kVersion12, 32)), 16), 2u);  // own switch
    EXPECT_EQ(WordAt(Exchange(c, Request(11, 2, kVersion12, 32)), 24), 3u); // refusal 2 of 2
    EXPECT_EQ(WordAt(Exchange(c, Request(11, 3, kVersion12, 32)), 24), 0u);
    // Command 4 now gets its own sequence back, 4 and not 5, which shows that its switch is gone.
    sim.ClearFaults();
    EXPECT_EQ(WordAt(Exchange(c, Request(4, 4, kVersion12, 32)), 16), 4u);
}

TEST_F(UnitSimTcp, FamilyViolationsAndMalformedFramesAreLogged) {
    StartUnit(kVersion10);
    {
        TcpClient c(sim.TcpEndpoint(0));
        ASSERT_EQ(c.Handshake().size(), 32u);
        // The 1.1 form of command 23 to a 1.0 unit.
        ASSERT_EQ(Exchange(c, Request(23, 1, kVersion10, 56, {0, 0, 0x1000000})).size(), 32u);
        // A length word no peer may send ends the connection.
        std::vector<uint8_t> bad = Request(4, 2, kVersion10, 32);
        // Byte 3 is the low byte of the length word, so 32 becomes 8, which is less than the
        // header.
        bad[3] = 8;
        ASSERT_TRUE(c.Send(bad));
        EXPECT_TRUE(c.PeerClosed());
    }
    {
        // A new connection starts with a handshake again; a frame cut off by
        // the peer's close is logged too.
        TcpClient c(sim.TcpEndpoint(0));
        ASSERT_EQ(c.Handshake().size(), 32u);
        std::vector<uint8_t> half = Request(11, 3, kVersion10, 32);
        half.resize(20);
        ASSERT_TRUE(c.Send(half));
    }
    // The cut-off frame gets no answer to wait for, so the log count is the only sign that it was
    // handled. The five entries are handshake, command 23, bad length, second handshake and half
    // frame, in the order in which the indexes below use them.
    ASSERT_TRUE(sim.WaitForRequests(5, 5000ms));
    const std::vector<LogEntry> log = sim.Log();
    ASSERT_EQ(log.size(), 5u);
    ASSERT_FALSE(log[1].violations.empty());
    EXPECT_NE(log[1].violations[0].find("56 bytes, 48 expected"), std::string::npos);
    EXPECT_EQ(log[1].bytes.size(), 56u);
    EXPECT_FALSE(log[2].violations.empty());
    EXPECT_EQ(log[2].length, 8u);
    EXPECT_TRUE(log[3].violations.empty());
    EXPECT_FALSE(log[4].violations.empty());
    EXPECT_EQ(sim.State(0).connections, 2);
    EXPECT_NE(FormatLogLine(log[1]).find("tcp unit 0 cmd 23"), std::string::npos);
}

TEST_F(UnitSimTcp, ANewConnectionReplacesTheOld) {
    StartUnit();
    TcpClient first(sim.TcpEndpoint(0));
    ASSERT_EQ(first.Handshake().size(), 32u);
    TcpClient second(sim.TcpEndpoint(0));
    // The second handshake is completed before the first client is checked, so the new connection
    // is known to be served when the old one is expected to be closed.
    ASSERT_EQ(second.Handshake().size(), 32u);
    EXPECT_TRUE(first.PeerClosed());
    EXPECT_EQ(Exchange(second, Request(4, 1, kVersion12, 32)).size(), 328u);
}

} // namespace
} // namespace unitsim::test
