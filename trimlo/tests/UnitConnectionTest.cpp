/*
 * Drives CUnitConnection over loopback TCP against a simulated unit and checks both ends: what the
 * connection returns and what the simulator logged. The fixture sets the environment and opens the
 * socket layer first, then a test starts its units, builds a connection to a unit's address, and
 * sends requests whose replies land in one shared buffer. Faults planted in the simulator by unit
 * and command turn a good exchange into a broken one. The last two tests need no socket and call
 * the static version functions on plain message buffers.
 */
#include "UnitConnection.h"
#include "UnitMessages.h"
#include "DrippingUnit.h"
#include "TestUnitPort.h"
#include "unitsim/UnitSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using unitsim::TcpFault;

constexpr LONG V10 = kUnitVersion10, V11 = kUnitVersion11, V12 = kUnitVersion12,
               V13 = kUnitVersion13;

// The unit port and the reply wait are read once per process, so every
// simulator of this process listens at the port the first one picked.

int OpenDescriptors() {
    // The count also takes in the entries "." and ".." and the descriptor opendir itself holds, so
    // three open descriptors read as 6. That surplus is the same in each successful call, which
    // makes two counts comparable but a single one no exact figure. If the directory cannot be
    // opened the result is 0.
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// Descriptors settle once the simulator has closed its side of the
// connections the test closed.
int SettledDescriptors(int atMost) {
    // Polls up to 200 times at 5 ms, about one second at the longest, and stops as soon as the
    // count is no higher than atMost. The last count comes back even when it is still too high, so
    // the caller has to compare it.
    int count = OpenDescriptors();
    for (int i = 0; i < 200 && count > atMost; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = OpenDescriptors();
    }
    return count;
}

// Units built here differ in protocol version alone; serial, address and the first module are
// fixed. A test that tells units apart does it by their index in the simulator.
unitsim::UnitDescription Unit(std::uint32_t version) {
    unitsim::UnitDescription unit;
    unit.serial = "KQS000001";
    unit.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    unit.protocolVersion = version;
    unit.modules[0].code = 0xF0000010;
    unit.modules[0].serial = "MOD000001";
    return unit;
}

// Gives each test a fresh simulator and reply buffer, while the port and the reply wait stay fixed
// for the whole process.
class UnitConnectionTest : public testing::Test {
protected:
    // Both variables are set before the socket layer and the first connection come up. As the wait
    // is read once per process, a value set later by a single test would have no effect.
    void SetUp() override {
        setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
        // About 1 ms each: a silent unit fails the wait in a fraction of a second.
        setenv("KQ_UNIT_TCP_WAIT_TRIES", "150", 1);
        ASSERT_EQ(SocketInitialize(), 0);
    }
    // Connections are locals of the test bodies, so they are already destroyed when the simulator
    // stops. The socket layer goes last because the others use it.
    void TearDown() override {
        m_sim.Stop();
        SocketTerminate();
    }

    void Start(const std::vector<unitsim::UnitDescription>& units,
               const char* first = "127.0.0.2") {
        unitsim::SimOptions options;
        options.tcpFirstAddress = first;
        std::string error;
        ASSERT_TRUE(StartOnUnitPort(m_sim, units, options, &error)) << error;
    }
    std::string Address(size_t unit) const { return m_sim.TcpEndpoint(unit).address; }

    // Sends a zero-filled request of that length and command.
    static BOOL Request(CUnitConnection& c, LONG command, int length,
                        const std::vector<std::pair<int, LONG>>& words = {}) {
        // The buffer starts as zeros and gets only its length and command here. Version and
        // sequence number are left to the connection, which is why the tests look for them in the
        // simulator's log. The extra words are written last, so they would win over the header
        // words.
        std::vector<BYTE> message(static_cast<size_t>(length));
        SetMessageWord(message.data(), kUnitMessageLengthOffset, length);
        SetMessageWord(message.data(), kUnitMessageCommandOffset, command);
        for (const auto& [at, value] : words)
            SetMessageWord(message.data(), at, value);
        return c.Send(message.data());
    }
    BOOL Exchange(CUnitConnection& c, LONG command, int length) {
        // When the send fails Receive is not called, and m_reply still holds whatever an earlier
        // exchange left there.
        return Request(c, command, length) && c.Receive(m_reply.data());
    }
    LONG ReplyWord(int at) const { return GetMessageWord(m_reply.data(), at); }

    // The sequence numbers of the requests the simulator logged rise by one.
    void ExpectRisingSequence() {
        // Compares neighbours only, so the first number may be anything and a log cleared midway
        // still passes. With fewer than two entries nothing is checked.
        std::vector<unitsim::LogEntry> log = m_sim.Log();
        for (size_t i = 1; i < log.size(); ++i)
            EXPECT_EQ(log[i].sequence, log[i - 1].sequence + 1) << "request " << i;
    }

    unitsim::UnitSim m_sim;
    // The parentheses make a buffer of that many zero bytes; braces would make a vector of one
    // element. Receive needs the full size, since a reply may be as long as
    // kUnitReceiveBufferSize.
    std::vector<BYTE> m_reply = std::vector<BYTE>(kUnitReceiveBufferSize);
};

// The interesting rows are the odd versions. 0x01008000 lies between 0x01000000 and 0x01010000:
// requests to it carry V11, yet its replies keep their own version instead of becoming V13.
// 0x01030001 is one above the newest accepted unit and is turned away.
TEST_F(UnitConnectionTest, HandshakeLearnsTheVersionAndRequestsCarryIt) {
    struct Case {
        std::uint32_t unit;
        bool accepted;
        LONG requestVersion; // stamped on a later request
        LONG replyVersion;   // as Receive hands the reply over
    } cases[] = {
        {0x01000000, true, V10, V13}, {0x01008000, true, V11, 0x01008000},
        {0x01010000, true, V11, V13}, {0x01020000, true, V12, V13},
        {0x01030000, true, V13, V13}, {0x01030001, false, 0, 0},
    };
    std::vector<unitsim::UnitDescription> units;
    for (const Case& c : cases)
        units.push_back(Unit(c.unit));
    // Units are started in the order of the table, so index i names both a case and its unit's
    // address.
    Start(units);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << std::hex << c.unit);
        m_sim.ClearLog();
        CUnitConnection connection(Address(i).c_str());
        EXPECT_EQ(connection.Connect(nullptr), c.accepted ? TRUE : FALSE);
        EXPECT_EQ(connection.IsConnected(), c.accepted ? TRUE : FALSE);
        // The version is learnt even from a unit that is refused, so it can be read after Connect
        // has failed.
        EXPECT_EQ(connection.GetUnitVersion(), static_cast<LONG>(c.unit));
        if (c.accepted) {
            ASSERT_TRUE(Exchange(connection, 4, 32));
            EXPECT_EQ(ReplyWord(kUnitMessageVersionOffset), c.replyVersion);
            // A reply code is the command with 0x10000 added: command 4 is answered by 0x10004.
            EXPECT_EQ(ReplyWord(kUnitMessageCommandOffset), 0x10004);
            // Command 23 in its 1.0 form to a 1.0 unit, in full to the others.
            ASSERT_TRUE(Request(connection, 23, 56, {{32, 0}, {36, 1}, {40, 0x1000002}, {44, 77}}));
            EXPECT_TRUE(connection.Receive(m_reply.data()));
        }
        // An accepted unit sees three requests: the handshake, command 4 and command 23. A refused
        // one sees the handshake alone, and the size check below shows that nothing followed it.
        ASSERT_TRUE(m_sim.WaitForRequests(c.accepted ? 3 : 1, std::chrono::seconds(2)));
        std::vector<unitsim::LogEntry> log = m_sim.Log();
        EXPECT_EQ(log[0].command, 1u);
        // The handshake goes out as V10 to all units, because the unit's own version is not known
        // until it answers.
        EXPECT_EQ(log[0].version, static_cast<std::uint32_t>(V10));
        EXPECT_EQ(log[0].length, 32u);
        if (!c.accepted) {
            EXPECT_EQ(log.size(), 1u);
            continue;
        }
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[1].version, static_cast<std::uint32_t>(c.requestVersion));
        EXPECT_EQ(log[2].version, static_cast<std::uint32_t>(c.requestVersion));
        bool oldForm = c.unit == 0x01000000;
        EXPECT_EQ(log[2].length, oldForm ? 48u : 56u);
        ASSERT_EQ(log[2].bytes.size(), oldForm ? 48u : 56u);
        // Words travel with the high byte first, so the value 77 at +44 shows in byte 47. The old
        // form is cut from 56 to 48 bytes, which still includes this word, and there it must be
        // zero.
        EXPECT_EQ(log[2].bytes[47], oldForm ? 0 : 77) << "counter word +44";
        for (const unitsim::LogEntry& entry : log)
            EXPECT_TRUE(entry.violations.empty()) << entry.text;
        ExpectRisingSequence();
    }
}

TEST_F(UnitConnectionTest, SequenceRisesAcrossMessagesAndReconnectionsWithoutLeaks) {
    Start({Unit(V12)});
    CUnitConnection connection(Address(0).c_str());
    ASSERT_TRUE(connection.Connect(nullptr));
    ASSERT_TRUE(Exchange(connection, 1, 32));
    connection.Close();
    // The limit is far above any real count, so this returns the first reading without waiting. It
    // is the baseline for the check after the loop.
    const int before = SettledDescriptors(1 << 20);
    for (int i = 0; i < 10; ++i) {
        // Every other time without Close: Connect closes the old socket.
        if (i % 2) connection.Close();
        ASSERT_TRUE(connection.Connect(nullptr)) << i;
        ASSERT_TRUE(Exchange(connection, 4, 32)) << i;
    }
    connection.Close();
    EXPECT_LE(SettledDescriptors(before), before);
    // Two requests came before the loop, a handshake and command 1. Ten rounds of a handshake and
    // command 4 add 20.
    EXPECT_EQ(m_sim.RequestCount(), 2u + 20u);
    ExpectRisingSequence();
}

// Checks both sides of the length limit: a reply that exactly fills the buffer is handed over
// whole, while a longer one fails and closes the connection.
TEST_F(UnitConnectionTest, FrameLengthsAtTheLimits) {
    Start({Unit(V13)});
    CUnitConnection connection(Address(0).c_str());
    ASSERT_TRUE(connection.Connect(nullptr));
    // A data block of the longest length a reply may have: 0x6000 bytes.
    m_sim.SetTcpFault(0, 7, TcpFault::LengthBeyondLimit, 1);
    ASSERT_TRUE(Request(connection, 7, 56));
    ASSERT_TRUE(connection.Receive(m_reply.data()));
    EXPECT_EQ(ReplyWord(kUnitMessageLengthOffset), kUnitReceiveBufferSize);
    EXPECT_EQ(ReplyWord(kUnitMessageCommandOffset), 0x10007);

    m_sim.SetTcpFault(0, 7, TcpFault::LengthTooLong);
    ASSERT_TRUE(Request(connection, 7, 56));
    EXPECT_FALSE(connection.Receive(m_reply.data()));
    EXPECT_FALSE(connection.IsConnected());

    // A handshake answer of 33 bytes: no connection, the version kept.
    m_sim.SetTcpFault(0, 1, TcpFault::LengthBeyondLimit);
    EXPECT_FALSE(connection.Connect(nullptr));
    EXPECT_FALSE(connection.IsConnected());
    // V13 comes from the successful Connect at the top. A failed handshake does not reset it,
    // whereas a new object whose first handshake fails reports V10.
    EXPECT_EQ(connection.GetUnitVersion(), V13);
}

// The fault is planted on command 4 after Connect, so the handshake on command 1 succeeds and the
// failure belongs to the reply. Length words 31, 3 and 1 are all below the 32-byte header, and the
// last two do not even cover the length word itself. The code 0x10003 is well formed but answers
// command 3, so checking for the reply bit alone would let it through.
TEST_F(UnitConnectionTest, EveryBrokenReplyFailsAndCloses) {
    struct Case {
        const char* name;
        TcpFault fault;
        std::uint32_t value;
    } cases[] = {
        {"silence", TcpFault::Silence, 0},
        {"length word 31", TcpFault::ShortLength, 31},
        {"length word 3", TcpFault::ShortLength, 3},
        {"length word 1", TcpFault::ShortLength, 1},
        {"half a reply", TcpFault::Truncated, 0},
        {"closed mid-reply", TcpFault::CloseMidReply, 0},
        {"closed after the request", TcpFault::CloseAfterRequest, 0},
        {"0x6001 bytes", TcpFault::LengthTooLong, 0},
        {"329-byte unit information", TcpFault::LengthBeyondLimit, 0},
        {"another sequence number", TcpFault::WrongSequence, 0},
        {"the command, not its reply code", TcpFault::WrongReplyCode, 0},
        {"the reply to another command", TcpFault::WrongReplyCode, 0x10003},
        {"family 0x02000000", TcpFault::ForeignFamily, 0},
    };
    Start({Unit(V11)});
    for (const Case& c : cases) {
        m_sim.ClearFaults();
        CUnitConnection connection(Address(0).c_str());
        ASSERT_TRUE(connection.Connect(nullptr)) << c.name;
        m_sim.SetTcpFault(0, 4, c.fault, unitsim::kAlways, c.value);
        EXPECT_FALSE(Exchange(connection, 4, 32)) << c.name;
        EXPECT_FALSE(connection.IsConnected()) << c.name;
        // The connection is closed by now, so a second Receive must fail too instead of picking up
        // leftover bytes of the broken reply.
        EXPECT_FALSE(connection.Receive(m_reply.data())) << c.name;
    }
    // A unit that says no is still an answer.
    m_sim.ClearFaults();
    m_sim.SetTcpFault(0, 4, TcpFault::Refuse, unitsim::kAlways, 7);
    CUnitConnection connection(Address(0).c_str());
    ASSERT_TRUE(connection.Connect(nullptr));
    ASSERT_TRUE(Exchange(connection, 4, 32));
    // The refusal code 7 arrives in the result word and Receive still returns TRUE. Callers
    // therefore have to look at that word; success of the exchange says only that the frame was
    // sound.
    EXPECT_EQ(ReplyWord(kUnitMessageResultOffset), 7);
    EXPECT_TRUE(connection.IsConnected());
}

TEST_F(UnitConnectionTest, BrokenHandshakesLeaveNoConnection) {
    Start({Unit(V12)});
    for (TcpFault fault : {TcpFault::Silence, TcpFault::WrongSequence, TcpFault::ShortLength,
                           TcpFault::CloseMidReply}) {
        m_sim.ClearFaults();
        m_sim.SetTcpFault(0, 1, fault);
        // A new object per fault means no version is carried over from the previous round: V10 is
        // the starting value, although the unit itself is V12.
        CUnitConnection connection(Address(0).c_str());
        EXPECT_FALSE(connection.Connect(nullptr)) << static_cast<int>(fault);
        EXPECT_FALSE(connection.IsConnected()) << static_cast<int>(fault);
        EXPECT_EQ(connection.GetUnitVersion(), V10) << static_cast<int>(fault);
    }
}

TEST_F(UnitConnectionTest, AnUnresolvedHostOpensNoSocket) {
    Start({Unit(V13)}, "127.0.0.1");
    // The plain count is enough here, without settling: no connection is expected, so the
    // simulator has no socket of its own to close.
    const int before = OpenDescriptors();
    for (const char* host : {"nosuch.invalid", "0.0.0.0", "255.255.255.255", ""}) {
        CUnitConnection connection(host);
        WSASetLastError(0);
        EXPECT_FALSE(connection.Connect(nullptr)) << host;
        EXPECT_FALSE(connection.IsConnected()) << host;
        EXPECT_EQ(OpenDescriptors(), before) << host;
    }
    // The look-up itself failed, so no connect was tried.
    CUnitConnection connection("nosuch.invalid");
    connection.Connect(nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    // Leaves a stray connection time to reach the simulator; without the pause the zero counts
    // could pass merely by being read too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_sim.State(0).connections, 0);
    EXPECT_EQ(m_sim.RequestCount(), 0u);

    // The same unit by a name that does resolve.
    ASSERT_TRUE(connection.Connect("localhost"));
    EXPECT_TRUE(m_sim.WaitForRequests(1, std::chrono::seconds(2)));
}

// Misuse by the caller is told apart from a broken unit: a premature Receive or an impossible
// length fails but leaves the connection open and usable.
TEST_F(UnitConnectionTest, NothingGoesOutOnAClosedConnection) {
    Start({Unit(V13)});
    CUnitConnection connection(Address(0).c_str());
    EXPECT_FALSE(Request(connection, 4, 32));
    EXPECT_FALSE(connection.Receive(m_reply.data()));
    EXPECT_FALSE(connection.WaitReadable());
    LONG version = 0;
    EXPECT_FALSE(connection.Handshake(&version));

    ASSERT_TRUE(connection.Connect(nullptr));
    // No request outstanding, no reply to wait for; a request of no
    // possible length is not sent.
    EXPECT_FALSE(connection.Receive(m_reply.data()));
    // The lengths are one below the 32-byte header and one above the largest frame.
    EXPECT_FALSE(Request(connection, 4, 31));
    EXPECT_FALSE(Request(connection, 4, kUnitReceiveBufferSize + 1));
    EXPECT_TRUE(connection.IsConnected());
    ASSERT_TRUE(Exchange(connection, 4, 32));
    // The handshake and the one valid exchange. A higher count would mean that a rejected request
    // had gone out after all.
    EXPECT_EQ(m_sim.RequestCount(), 2u);
}

TEST_F(UnitConnectionTest, ADrippingUnitCannotStretchTheReplyWait) {
    // The bound is 150 tries of 2 ms: 300 ms from the request.
    Start({Unit(V13)}); // takes the test program's unit port
    int slices = 0;
    // The callback is static and captures a local by reference, so it is cleared at the end of the
    // test, before the counter goes out of scope.
    CUnitConnection::SetWaitSlice([&slices] { ++slices; });
    for (bool dripHandshake : {true, false}) {
        SCOPED_TRACE(dripHandshake ? "handshake" : "reply");
        // Listens on the same port as the simulator, which works because the address differs. With
        // true the handshake drips and Connect itself must fail; with false Connect succeeds and
        // the reply to command 4 drips.
        DrippingUnit unit("127.0.0.77", g_unitPort, dripHandshake);
        ASSERT_TRUE(unit.Ready());
        CUnitConnection connection("127.0.0.77");
        slices = 0;
        const auto start = std::chrono::steady_clock::now();
        BOOL done = connection.Connect(nullptr);
        if (!dripHandshake) {
            ASSERT_TRUE(done);
            done = Exchange(connection, 4, 32);
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(done);
        EXPECT_FALSE(connection.IsConnected());
        // The lower bound shows that the connection waited for the rest of the message instead of
        // giving up on the first partial data. The upper one leaves room for a slow machine, yet
        // catches a wait that starts afresh with each byte received.
        EXPECT_GE(took, std::chrono::milliseconds(250));
        EXPECT_LT(took, std::chrono::milliseconds(900));
        // The window could repaint all along the wait.
        EXPECT_GE(slices, 10);
    }
    CUnitConnection::SetWaitSlice({});
}

// Only command 23 to a V10 unit changes shape: 56 bytes become 48 and the word at +44 is cleared.
// Command 16 keeps its 40 bytes even for V10. The message starts as V11 and takes the unit's
// version, except for 0x01008000, where V11 stays. The row 0x7F000000 shows that no upper limit
// applies here; Connect is what refuses a unit that is too new.
TEST(UnitConnectionVersions, RequestsAdaptToTheUnit) {
    struct Case {
        LONG unit;
        LONG command;
        LONG version; // after adapting
        LONG length;
        LONG word44;
    } cases[] = {
        {V13, 23, V13, 56, 77},
        {V11, 23, V11, 56, 77},
        {0x01020005, 16, 0x01020005, 40, 77},
        {V10, 23, V10, 48, 0},
        {V10, 16, V10, 40, 77},
        {0x01008000, 23, V11, 56, 77},
        {0x7F000000, 4, 0x7F000000, 56, 77},
    };
    for (const Case& c : cases) {
        BYTE message[56] = {};
        SetMessageWord(message, kUnitMessageLengthOffset, c.command == 16 ? 40 : 56);
        SetMessageWord(message, kUnitMessageVersionOffset, V11);
        SetMessageWord(message, kUnitMessageCommandOffset, c.command);
        // For command 16 this word lies beyond the 40-byte message but inside the buffer, so 77
        // also shows that adapting left the bytes behind the message alone.
        SetMessageWord(message, 44, 77);
        CUnitConnection::AdaptToUnitVersion(c.unit, message);
        EXPECT_EQ(GetMessageWord(message, kUnitMessageVersionOffset), c.version) << c.unit;
        EXPECT_EQ(GetMessageWord(message, kUnitMessageLengthOffset), c.length) << c.unit;
        EXPECT_EQ(GetMessageWord(message, 44), c.word44) << c.unit;
    }
}

// Versions the program handles alike are all turned into V13, so code behind Receive sees one
// value. The last three rows pass through unchanged: one between 0x01000000 and 0x01010000, one
// below both, and one with the top bit set, which must not count as a very high version the way
// 0x7F000000 does.
TEST(UnitConnectionVersions, RepliesAreStampedAsOneVersion) {
    const std::pair<LONG, LONG> cases[] = {
        {V13, V13},
        {V10, V13},
        {V11, V13},
        {0x01020005, V13},
        {0x7F000000, V13},
        {0x01008000, 0x01008000},
        {0x00FF0000, 0x00FF0000},
        {static_cast<LONG>(0x80000000), static_cast<LONG>(0x80000000)},
    };
    for (const auto& [received, stamped] : cases) {
        BYTE message[32] = {};
        SetMessageWord(message, kUnitMessageVersionOffset, received);
        CUnitConnection::StampReceivedVersion(message);
        EXPECT_EQ(GetMessageWord(message, kUnitMessageVersionOffset), stamped) << received;
    }
}

} // namespace
