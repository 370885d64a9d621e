// The calibration document against the simulated unit: what it sends, what
// it keeps of the replies, the points it records and writes, and its
// prompts and messages. The document sits under a real dialog root with a
// real progress box and a stand-in for the unit information screen.
#include "CalibDocument.h"
#include "UnitMessages.h"

#include "StandardFixture.h"

#include "calgadget/GDialog.h"
#include "calgadget/GDialogRoot.h"
#include "calgadget/GSelector.h"
#include "TestUnitPort.h"
#include "unitsim/UnitSim.h"
#include "unitsim/Wire.h"

#include "Sockwell.h"
#include "platform/App.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using unitsim::TcpFault;

// Codes as the unit reports them. The document turns them into the kinds 0, 1, 6 and 3, and the
// last one into -1, as the Connect test below checks.
constexpr std::uint32_t kCodeKind0 = 0xF0000010; // range row A, 4 channels
constexpr std::uint32_t kCodeKind1 = 0xF0001C10; // one-step ranges
constexpr std::uint32_t kCodeOutput = 0x0080C010;
constexpr std::uint32_t kCodeKind3 = 0x01004010;
constexpr std::uint32_t kCodeUnknown = 0x12345678;

// Slots 0 to 4 are filled and slot 5 stays empty, so one unit covers known modules, an unknown one
// and a gap. The times and counters differ from channel to channel, which shows up a value read
// from the wrong place.
unitsim::UnitDescription Unit(std::uint32_t version) {
    unitsim::UnitDescription unit;
    unit.model = 0x00100005;
    unit.options = 0x10002;
    unit.firmware = 0x03120000;
    unit.serial = "KQS000042";
    unit.mac = {0x00, 0x80, 0x4C, 0x10, 0x00, 0x01};
    unit.supplyFrequency = 60;
    unit.protocolVersion = version;
    unit.modules[0] = {kCodeKind0, 0, 0, "MOD000001", {1700000000, -1, 1700000300, 5}, {}};
    unit.modules[1] = {kCodeKind1, 0, -2, "MOD000002", {1600000000}, {}};
    unit.modules[2] = {kCodeOutput, 0, 1, "MOD000003", {10, 11, 12, 13, 14, 15, 16, 17}, {}};
    for (int c = 0; c < 8; ++c)
        unit.modules[2].counters[c] = {100 + c, 9000 + c};
    unit.modules[3] = {kCodeKind3, 0, 0, "MOD000004", {}, {}};
    unit.modules[4] = {kCodeUnknown, 0, 0, "MOD000005", {}, {}};
    return unit;
}

// A host-order word of a logged request (network order on the wire).
std::uint32_t Word(const unitsim::LogEntry& entry, size_t at) {
    return unitsim::BeReader(entry.bytes.data(), entry.bytes.size()).Word(at);
}

std::vector<std::uint32_t> Commands(const std::vector<unitsim::LogEntry>& log) {
    std::vector<std::uint32_t> commands;
    for (const auto& entry : log)
        commands.push_back(entry.command);
    return commands;
}

// A real progress box that remembers what it was told.
class RecordingProgressBox : public CGProgressBox {
public:
    using CGProgressBox::CGProgressBox;

    // Each override notes the call and then passes it on, so the real box still runs its own code.
    void Show(BOOL show) override {
        shows.push_back(show);
        CGProgressBox::Show(show);
    }
    void SetText(const char* text) override {
        texts.push_back(text);
        CGProgressBox::SetText(text);
    }
    void SetTextFromResource(UINT id) override {
        // The '#' keeps resource ids apart from literal texts: resource 225 is noted as "#225".
        texts.push_back("#" + std::to_string(id));
        CGProgressBox::SetTextFromResource(id);
    }
    void SetIntValue(int percent) override {
        percents.push_back(percent);
        // Runs inside the document's write loop, before the next request goes out, so a test can
        // change the unit's behaviour halfway through a write.
        if (onPercent) onPercent(percent);
        CGProgressBox::SetIntValue(percent);
    }

    std::vector<BOOL> shows;
    std::vector<std::string> texts;
    std::vector<int> percents;
    std::function<void(int)> onPercent;
};

// Stands in for the unit information screen.
class RecordingScreen : public CGGroup, public CUnitInfoDisplay {
public:
    // It is a gadget, so it can sit as a page of the selector, and also the interface through
    // which the document reports the unit and the connection.
    RecordingScreen(CGCore* parent, int id)
        : CGGroup(parent, id, GS_ACTIVE, 0, 0, 617, 420, 0, 0, 0) {}
    // Keeps a copy of each report, so later changes in the document do not alter what was shown.
    void ShowUnitInfo(const UnitInfo& unit) override { shown.push_back(unit); }
    void ShowConnectionState(bool connected) override { states.push_back(connected); }
    std::vector<UnitInfo> shown;
    std::vector<bool> states;
};

class CalibDocumentTest : public gtest_gadget::StandardFixture {
protected:
    // Sockets come up before any connection, and the application object exists before the tree is
    // built. StandardFixture::SetUp builds the tree through MakeRoot, so box is set when it is
    // centred below.
    void SetUp() override {
        setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
        // About 1 ms each: a silent unit fails the wait in a fraction of a second.
        setenv("KQ_UNIT_TCP_WAIT_TRIES", "150", 1);
        ASSERT_EQ(SocketInitialize(), 0);
        app = std::make_unique<CWinApp>("Calibrator");
        app->SetRegistryKey("HALVERN Vistaro");
        StandardFixture::SetUp();
        Paint();
        box->CenterInParent();
        // The document's message boxes take this window as their owner, which the write test
        // checks.
        app->m_pMainWnd = &host;
    }
    // Takes things down in reverse: the gadget tree while the application still exists, then the
    // simulator while sockets still work. The main window belongs to the fixture, so the
    // application lets go of it first.
    void TearDown() override {
        StandardFixture::TearDown();
        app->m_pMainWnd = nullptr;
        app.reset();
        m_sim.Stop();
        SocketTerminate();
    }
    CSize HostSize() const override { return CSize(617, 420); }
    // The document is the parent of the dialog root, which holds the page selector and the
    // progress box. The box hangs beside the selector, not in a page, so changing the page does
    // not hide it.
    CGRoot* MakeRoot() override {
        doc = new CGCalibDocument(master.get(), 0, nullptr);
        // Replaces the real wait, so tests do not sleep. The number of requests so far is kept
        // with each pause, which shows between which requests it fell.
        doc->SetPause([this](DWORD ms) { pauses.push_back({m_sim.RequestCount(), ms}); });
        auto* r = new CGDialogRoot(doc, 0, GS_ACTIVE, 1, 0x02404040, &host, TRUE);
        selector = new CGSelector(r, kPageSelectorId, GS_ACTIVE, 0, 0, 617, 420, TRUE);
        screen = new RecordingScreen(selector, kUnitInfoScreenId);
        // An empty second page, there so that Select(1) can leave the unit information page.
        new CGGroup(selector, 1126, 0, 0, 0, 617, 420, 0, 0, 0);
        box = new RecordingProgressBox(r, kProgressBoxId, 0, 0, 0, 340, 100, 1, 1, 0x02C0C0C0);
        box->CreateContents();
        r->ArrangeTree();
        selector->Select(0);
        return r;
    }

    // A failed ASSERT here returns from this helper alone; the test that called it goes on.
    void Start(const std::vector<unitsim::UnitDescription>& units) {
        std::string error;
        ASSERT_TRUE(StartOnUnitPort(m_sim, units, {}, &error)) << error;
    }
    std::string Address(size_t unit) const { return m_sim.TcpEndpoint(unit).address; }
    // Connects to unit 0 and starts the log afresh.
    void Connected(std::uint32_t version = unitsim::kVersion13) {
        Start({Unit(version)});
        ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
        m_sim.ClearLog();
    }
    const ModuleEntry& Module(int slot) const { return doc->GetUnitInfo().modules[slot]; }

    unitsim::UnitSim m_sim;
    std::unique_ptr<CWinApp> app;
    CGCalibDocument* doc = nullptr;
    CGSelector* selector = nullptr;
    RecordingScreen* screen = nullptr;
    RecordingProgressBox* box = nullptr;
    // Requests logged when each pause began, and its length.
    std::vector<std::pair<size_t, DWORD>> pauses;
};

// ---- Connect ----------------------------------------------------------------------------------

TEST_F(CalibDocumentTest, ConnectSendsItsFourRequestsAndFillsTheUnitInformation) {
    // Two units with the same contents but different protocol versions. The second round connects
    // while the first connection is still open.
    Start({Unit(unitsim::kVersion10), Unit(unitsim::kVersion13)});
    char hostName[256] = {};
    gethostname(hostName, sizeof hostName - 1);
    // Looks up this machine's address by the call under comparison; the unit must have been told
    // the same one. The result is in network order, hence the ntohl below.
    in_addr lookedUp{};
    GetHostAddress(hostName, &lookedUp);

    for (size_t u = 0; u < 2; ++u) {
        SCOPED_TRACE(u);
        m_sim.ClearLog();
        // Together with the time taken after Connect this brackets the clock value sent to the
        // unit.
        const std::time_t before = std::time(nullptr);
        ASSERT_EQ(doc->Connect(Address(u).c_str()), 1);
        EXPECT_EQ(doc->IsConnected(), 1);
        // Connect sends these five in this order: log[1] is command 16 and log[2] is command 3,
        // which the indexes below rely on.
        EXPECT_EQ(Commands(m_sim.Log()), (std::vector<std::uint32_t>{1, 16, 3, 4, 11}));
        for (const auto& entry : m_sim.Log())
            EXPECT_TRUE(entry.violations.empty()) << entry.text;

        unitsim::UnitState state = m_sim.State(u);
        EXPECT_GE(state.pcTime, before);
        EXPECT_LE(state.pcTime, std::time(nullptr));
        EXPECT_EQ(Word(m_sim.Log()[1], 36), 0u);
        EXPECT_EQ(Word(m_sim.Log()[2], 32), 3u);
        // The name is cut to 71 characters, which leaves one byte of its field for the terminator.
        EXPECT_EQ(state.pcHostName, std::string(hostName).substr(0, 71));
        EXPECT_EQ(state.pcAddress, ntohl(lookedUp.s_addr));

        const UnitInfo& unit = doc->GetUnitInfo();
        EXPECT_EQ(static_cast<std::uint64_t>(unit.serial), unitsim::PackSerial("KQS000042"));
        EXPECT_EQ(unit.firmware, 0x03120000);
        EXPECT_EQ(unit.model, 0x00100005);
        EXPECT_EQ(unit.options, 0x10002);
        EXPECT_EQ(unit.supplyFrequency, 60);
        EXPECT_EQ(std::vector<int>(unit.mac, unit.mac + 6),
                  (std::vector<int>{0x00, 0x80, 0x4C, 0x10, 0x00, 0x01}));

        // The unknown module in slot 4 and the empty slot 5 both have kind -1; the width, 7
        // against 0, tells them apart.
        const int kinds[] = {0, 1, 6, 3, -1, -1};
        const int widths[] = {1, 1, 1, 1, 7, 0};
        const int variants[] = {0, -2, 1, 0, 0, 0};
        for (int slot = 0; slot < 6; ++slot) {
            EXPECT_EQ(Module(slot).kind, kinds[slot]) << slot;
            EXPECT_EQ(Module(slot).width, widths[slot]) << slot;
            EXPECT_EQ(Module(slot).variant, variants[slot]) << slot;
        }
        EXPECT_EQ(static_cast<std::uint64_t>(Module(1).serial), unitsim::PackSerial("MOD000002"));
        EXPECT_EQ(std::vector<int>(Module(0).calibrationTimes, Module(0).calibrationTimes + 4),
                  (std::vector<int>{1700000000, -1, 1700000300, 5}));
        EXPECT_EQ(Module(1).calibrationTimes[0], 1600000000);
        // A 1.0 unit's records hold range entries only, so its output
        // module's point entries are not looked at here.
        for (int c = 0; c < 8 && u == 1; ++c) {
            EXPECT_EQ(Module(2).calibrationTimes[c], 10 + c);
            EXPECT_EQ(Module(2).counters[c][0], 100 + c);
            EXPECT_EQ(Module(2).counters[c][1], 9000 + c);
        }
    }
}

// A module is usable while the low 16 bits of its state word are 0: 0x10000 leaves it usable, 1
// and 0x18000 do not. Bit 16 is reported separately, as 1 when it is clear.
TEST_F(CalibDocumentTest, ModuleCodeAndStateWordGiveKindUsableAndBit16) {
    struct Case {
        std::uint32_t code, state;
        int kind, usable, bit16Clear;
    } cases[] = {
        {kCodeOutput, 0x00000000, 6, 1, 1}, {kCodeOutput, 0x00010000, 6, 1, 0},
        {kCodeOutput, 0x00000001, 6, 0, 1}, {0x0400B010, 0x00018000, 18, 0, 0},
        {0x00085330, 0, 14, 1, 1},          {kCodeUnknown, 0, -1, 1, 1},
    };
    unitsim::UnitDescription unit = Unit(unitsim::kVersion12);
    // Each case takes the slot of its index, so a single connect covers all six.
    for (size_t i = 0; i < std::size(cases); ++i) {
        unit.modules[i].code = cases[i].code;
        unit.modules[i].state = cases[i].state;
    }
    Start({unit});
    ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Module(i).kind, cases[i].kind);
        EXPECT_EQ(Module(i).usable, cases[i].usable);
        EXPECT_EQ(Module(i).stateBit16Clear, cases[i].bit16Clear);
        EXPECT_EQ(Module(i).stateWord, cases[i].state);
    }
    // The width agrees with the second hex digit from the right of the code: 3 for 0x00085330
    // here, 1 for the codes ending in 10.
    EXPECT_EQ(Module(4).width, 3);
}

TEST_F(CalibDocumentTest, EveryBrokenReplyFailsTheConnectAndClosesIt) {
    struct Case {
        std::uint32_t command;
        TcpFault fault;
    } cases[] = {
        {16, TcpFault::Silence},      {3, TcpFault::Refuse},         {4, TcpFault::ShortLength},
        {4, TcpFault::WrongSequence}, {11, TcpFault::CloseMidReply}, {11, TcpFault::Refuse},
    };
    Start({Unit(unitsim::kVersion13)});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << static_cast<int>(c.fault));
        // The last argument limits the fault to one request, so the next round starts with a unit
        // that answers properly.
        m_sim.SetTcpFault(0, c.command, c.fault, 1);
        EXPECT_EQ(doc->Connect(Address(0).c_str()), 0);
        // Closed: the keep-alive has nothing to talk to.
        EXPECT_EQ(doc->IsConnected(), 0);
        m_sim.ClearLog();
        // KeepAlive also returns 1 when there is no connection, so the result alone proves
        // nothing; the request count shows that it stayed silent.
        EXPECT_EQ(doc->KeepAlive(), 1);
        EXPECT_EQ(m_sim.RequestCount(), 0u);
    }
}

// A peer that answers every request with a bare 32-byte reply of result 0.
class HeaderOnlyPeer {
public:
    // Listens on the unit port at an address of its own, beside the simulator. The thread starts
    // only if every socket step worked, and bound tells the test so.
    explicit HeaderOnlyPeer(const char* address) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(g_unitPort);
        at.sin_addr.s_addr = inet_addr(address);
        bound = m_listener != INVALID_SOCKET &&
                bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                listen(m_listener, 1) == 0;
        if (bound) m_thread = std::thread([this] { Serve(); });
    }
    // Joins first, because Serve uses the listener. The thread ends when the document closes its
    // side, or after the wait if it never connects.
    ~HeaderOnlyPeer() {
        if (m_thread.joinable()) m_thread.join();
        if (m_listener != INVALID_SOCKET) closesocket(m_listener);
    }
    bool bound = false;
    std::vector<std::uint32_t> commands;

private:
    // recv may hand over part of a message, so it is called until the whole length is there. 0, a
    // closed connection, and an error both end the reading.
    static bool ReadAll(SOCKET s, BYTE* into, int length) {
        for (int got = 0; got < length;) {
            int n = recv(s, reinterpret_cast<char*>(into) + got, length - got, 0);
            if (n <= 0) return false;
            got += n;
        }
        return true;
    }
    void Serve() {
        // A document that never comes must not leave the test waiting.
        fd_set incoming;
        FD_ZERO(&incoming);
        FD_SET(m_listener, &incoming);
        timeval wait{5, 0};
        if (select(0, &incoming, nullptr, nullptr, &wait) != 1) return;
        SOCKET s = accept(m_listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        std::vector<BYTE> frame(kUnitReceiveBufferSize);
        while (ReadAll(s, frame.data(), 4)) {
            // The length counts the whole message, its own four bytes included, so length - 4
            // bytes remain. Less than a 32-byte header or more than the buffer ends the service.
            DWORD length = ntohl(static_cast<ULONG>(GetMessageWord(frame.data(), 0)));
            if (length < 32 || length > frame.size() || !ReadAll(s, frame.data() + 4, length - 4))
                break;
            std::uint32_t command = ntohl(static_cast<ULONG>(GetMessageWord(frame.data(), 20)));
            // Noted before the reply goes out, so a document that has its answer can rely on the
            // command being in the list already.
            commands.push_back(command);
            BYTE reply[32] = {};
            SetMessageWord(reply, 0, static_cast<LONG>(htonl(32)));
            SetMessageWord(reply, 8, static_cast<LONG>(htonl(24)));
            SetMessageWord(reply, 12, static_cast<LONG>(htonl(kUnitVersion13)));
            // These four bytes go back exactly as they came, with no change of byte order.
            std::memcpy(reply + 16, frame.data() + 16, 4);
            // A reply's code is the command plus 0x10000, so command 4 is answered by 0x10004. The
            // words not set here stay 0, the result among them.
            SetMessageWord(reply, 20, static_cast<LONG>(htonl(0x10000 + command)));
            if (send(s, reinterpret_cast<const char*>(reply), sizeof reply, 0) != 32) break;
        }
        closesocket(s);
    }
    SOCKET m_listener = INVALID_SOCKET;
    std::thread m_thread;
};

TEST_F(CalibDocumentTest, AShortUnitInformationReplyLeavesTheUnitInformationAlone) {
    Start({Unit(unitsim::kVersion13)});
    ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
    UnitInfo before;
    // A byte-for-byte copy, padding included, so that the memcmp at the end can compare the whole
    // structure.
    std::memcpy(&before, &doc->GetUnitInfo(), sizeof before);
    {
        HeaderOnlyPeer peer("127.0.0.240");
        ASSERT_TRUE(peer.bound);
        // The reply buffer still holds the calibration records of the unit
        // before; a 32-byte answer to command 4 must not be read as one.
        EXPECT_EQ(doc->Connect("127.0.0.240"), 0);
        EXPECT_EQ(doc->IsConnected(), 0);
        // Connect gives up at the short answer to command 4, so command 11 is never sent.
        EXPECT_EQ(peer.commands, (std::vector<std::uint32_t>{1, 16, 3, 4}));
    }
    EXPECT_EQ(std::memcmp(&before, &doc->GetUnitInfo(), sizeof before), 0);
}

TEST_F(CalibDocumentTest, CommandThreeCarriesTheHostNameCutInsideItsField) {
    Start({Unit(unitsim::kVersion13)});
    // Longer than the field: of 80 characters, 71 are sent.
    const std::string longName(80, 'h');
    const std::string sent = longName.substr(0, 71);
    // The name as sent resolves through the test's own hosts file.
    const std::string hosts = std::string(std::getenv("HOME")) + "/hosts";
    std::ofstream(hosts) << "127.1.2.3 " << sent << "\n";
    kq::SetLookupHostsFile(hosts.c_str());
    doc->SetHostNameSource([&] { return longName; });
    const bool connected = doc->Connect(Address(0).c_str()) == 1;
    // Put back before the assertion, which would leave the test early and keep the file in use for
    // the tests after it.
    kq::SetLookupHostsFile(nullptr);
    ASSERT_TRUE(connected);

    const unitsim::LogEntry request = m_sim.Log()[2];
    ASSERT_EQ(request.command, 3u);
    // The name's field runs from byte 40 to byte 111: 71 characters and a terminating 0 make 72
    // bytes, and 40 + 72 = 112.
    ASSERT_EQ(request.bytes.size(), 112u);
    EXPECT_EQ(std::string(request.bytes.begin() + 40, request.bytes.begin() + 111), sent);
    EXPECT_EQ(request.bytes[111], 0);
    EXPECT_EQ(m_sim.State(0).pcHostName, sent);
    // The address from the hosts line with its first number in the highest byte: 127 is 0x7F.
    EXPECT_EQ(m_sim.State(0).pcAddress, 0x7F010203u);
}

// ---- Calibrate --------------------------------------------------------------------------------

TEST_F(CalibDocumentTest, CalibrateSendsTheRangeCodeAndRecordsFinishedPoints) {
    // The rows run in order against one connection, and a recorded point stays recorded. A first
    // step must therefore come before the second step of the same range, or its false would not
    // hold.
    Connected();
    struct Case {
        int slot, channel, range, counter, adjust, step;
        // The high bits go with the module's kind, 0x10000 marks the second step and the low bits
        // number the range. On the module in slot 0 range 7 is sent as 7, but range 8 as 9, since
        // a number is skipped between them.
        std::uint32_t code;
        // A point is recorded when the last step of its range succeeds and the request is no
        // adjust. The module in slot 1 needs one step, so step 0 is enough there; the others shown
        // need step 1.
        bool pending;
    } cases[] = {
        {0, 1, 8, 0, 0, 0, 0x1000009, false},    // first of two steps
        {0, 1, 8, 0, 0, 1, 0x1010009, true},     // second step
        {0, 2, 7, 0, 0, 1, 0x1010007, true},     // last range before the gap
        {1, 0, 10, 0, 0, 0, 0x200000A, true},    // a one-step range
        {1, 0, 2, 4000, 1, 0, 0x2000002, false}, // adjust: never recorded
        {2, 3, 0, 120, 0, 0, 0x80000000, false}, // 0 V point
        {2, 3, 0, 5000, 1, 1, 0x80010000, false},
        {2, 3, 0, 9100, 0, 1, 0x80010000, true}, // 10 V point
        {3, 0, 2, 0, 0, 1, 0x4010002, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << "/" << c.channel << "/" << c.range << " step "
                                        << c.step << " adjust " << c.adjust);
        // Cleared in each round, so the row's own request is the single entry and sits at index 0.
        m_sim.ClearLog();
        ASSERT_EQ(doc->Calibrate(c.slot, c.channel, c.range, c.counter, c.adjust, c.step), 1);
        ASSERT_EQ(m_sim.RequestCount(), 1u);
        const unitsim::LogEntry request = m_sim.Log()[0];
        EXPECT_EQ(request.length, 56u);
        EXPECT_EQ(Word(request, 32), static_cast<std::uint32_t>(c.slot));
        EXPECT_EQ(Word(request, 36), static_cast<std::uint32_t>(c.channel));
        EXPECT_EQ(Word(request, 40), c.code);
        EXPECT_EQ(Word(request, 44), static_cast<std::uint32_t>(c.counter));
        EXPECT_EQ(Word(request, 48), static_cast<std::uint32_t>(c.adjust));
        EXPECT_EQ(Module(c.slot).pending[c.channel][c.range], c.pending ? 1 : 0);
    }
    // GetPending is a flag, not a count: five channels are pending here and it is still 1.
    EXPECT_EQ(doc->GetPending(), 1);
    // The output module keeps the counters of its two points, not the adjust's.
    EXPECT_EQ(Module(2).counters[3][0], 120);
    EXPECT_EQ(Module(2).counters[3][1], 9100);
    // One pair for each channel, in order of slot and then channel.
    EXPECT_EQ(doc->ListPendingChannels(),
              (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 0}, {2, 3}, {3, 0}}));
}

TEST_F(CalibDocumentTest, AnAdjustAloneOrAFirstStepLeavesNothingPending) {
    Connected();
    // This range takes one step, so without the adjust flag the same call would have recorded a
    // point.
    EXPECT_EQ(doc->Calibrate(1, 0, 3, 10, 1, 0), 1);
    EXPECT_EQ(doc->CalibrateStep(0, 0, 0, 0), 1);
    EXPECT_EQ(doc->GetPending(), 0);
    EXPECT_TRUE(doc->ListPendingChannels().empty());
}

TEST_F(CalibDocumentTest, AOneZeroUnitGetsTheShortCalibrateRequest) {
    Connected(unitsim::kVersion10);
    ASSERT_EQ(doc->CalibrateStep(0, 0, 3, 1), 1);
    ASSERT_EQ(m_sim.RequestCount(), 1u);
    // The request for protocol 1.0 ends at byte 48, just where the adjust flag of the longer form
    // stands. The range code is built the same way.
    EXPECT_EQ(m_sim.Log()[0].length, 48u);
    EXPECT_TRUE(m_sim.Log()[0].violations.empty()) << m_sim.Log()[0].text;
    EXPECT_EQ(Word(m_sim.Log()[0], 40), 0x1010003u);
}

TEST_F(CalibDocumentTest, PointsOutsideTheModuleAreRefusedWithoutARequest) {
    Connected();
    struct Case {
        // Each case steps just outside one limit: slots run from 0 to 5, channels from 0 to 7 and
        // ranges from 0 to 14.
        int slot, channel, range;
    } cases[] = {{-1, 0, 0}, {6, 0, 0}, {0, -1, 0}, {0, 8, 0}, {0, 0, -1}, {0, 0, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(doc->CalibrateStep(c.slot, c.channel, c.range, 1), 0)
            << c.slot << "/" << c.channel << "/" << c.range;
    // A kind that the table cannot give.
    doc->GetUnitInfo().modules[0].kind = 19;
    EXPECT_EQ(doc->CalibrateStep(0, 0, 0, 1), 0);
    doc->GetUnitInfo().modules[0].kind = -2;
    EXPECT_EQ(doc->CalibrateStep(0, 0, 0, 1), 0);
    // The same limits hold for a write: neither pair reaches the unit, and the call reports
    // failure.
    EXPECT_EQ(doc->WriteChannels({{6, 0}, {0, 8}}), 0);
    EXPECT_EQ(m_sim.RequestCount(), 0u);
    EXPECT_EQ(doc->IsChannelPending(6, 0), 0);
    EXPECT_EQ(doc->GetPending(), 0);
}

TEST_F(CalibDocumentTest, ABrokenCalibrateReplyRecordsNothing) {
    const TcpFault faults[] = {TcpFault::Silence, TcpFault::ShortLength, TcpFault::WrongSequence,
                               TcpFault::CloseMidReply, TcpFault::Refuse};
    Connected();
    for (TcpFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        // The fault of the round before may have closed the connection. Connect with a null
        // address goes back to the unit used last.
        if (!doc->IsConnected()) {
            ASSERT_EQ(doc->Connect(nullptr), 1);
        }
        m_sim.SetTcpFault(0, 23, fault, 1);
        EXPECT_EQ(doc->Calibrate(2, 1, 0, 777, 0, 1), 0);
        EXPECT_EQ(Module(2).pending[1][0], 0);
        // 9001 is what the unit reported for channel 1; the 777 of the failed request must not
        // replace it.
        EXPECT_EQ(Module(2).counters[1][1], 9001);
        EXPECT_EQ(doc->GetPending(), 0);
    }
}

// ---- Write ------------------------------------------------------------------------------------

TEST_F(CalibDocumentTest, AFailedPairStaysPendingWhileTheOthersAreWritten) {
    // Three points in slots 0, 1 and 3, with the write of the middle one made to fail.
    Connected();
    ASSERT_EQ(doc->CalibrateStep(0, 2, 8, 1), 1);
    ASSERT_EQ(doc->CalibrateStep(1, 0, 4, 0), 1);
    ASSERT_EQ(doc->CalibrateStep(3, 0, 1, 1), 1);
    m_sim.ClearLog();
    // The percentage is set before each request: with three pairs 33 comes before the first write,
    // 66 before the second and 100 before the third. A fault set at 66 therefore hits module 1
    // alone.
    box->onPercent = [this](int percent) {
        if (percent == 66) m_sim.SetTcpFault(0, 24, TcpFault::Refuse, 1);
    };
    kq::RecordingMessageBoxes boxes;

    EXPECT_EQ(doc->WriteAndReport(), 0);

    EXPECT_EQ(box->percents, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_EQ(box->texts,
              (std::vector<std::string>{
                  "#225",
                  "Writing the calibrated value of module No.0.\nPlease wait and do not perform "
                  "any other operation.",
                  "Writing the calibrated value of module No.1.\nPlease wait and do not perform "
                  "any other operation.",
                  "Writing the calibrated value of module No.3.\nPlease wait and do not perform "
                  "any other operation."}));
    EXPECT_EQ(box->shows, (std::vector<BOOL>{TRUE, FALSE}));
    // The failure in the middle does not stop the third write, and the unit is read again with
    // commands 4 and 11 even so.
    EXPECT_EQ(Commands(m_sim.Log()), (std::vector<std::uint32_t>{24, 24, 24, 4, 11}));
    // Each request carries one channel as a bit in the word of its slot: channel 2 of slot 0 is
    // 0x4 in word 0, channel 0 of slot 1 is 0x1 in word 1.
    const std::uint32_t words[][6] = {
        {0x4, 0, 0, 0, 0, 0}, {0, 0x1, 0, 0, 0, 0}, {0, 0, 0, 0x1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_sim.Log()[i].length, 64u);
        EXPECT_EQ(Word(m_sim.Log()[i], 36), 6u);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(Word(m_sim.Log()[i], 40 + 4 * k), words[i][k]) << i << " " << k;
    }
    EXPECT_EQ(doc->ListPendingChannels(), (std::vector<std::pair<int, int>>{{1, 0}}));
    // Reading the unit again must not clear the point that failed.
    EXPECT_EQ(Module(1).pending[0][4], 1);
    EXPECT_EQ(doc->GetPending(), 1);

    ASSERT_EQ(boxes.Shown().size(), 1u);
    const kq::MessageBoxRequest shown = boxes.Shown()[0];
    EXPECT_EQ(shown.caption, "Warning");
    EXPECT_EQ(shown.text, "W4701\nFailed to write the calibrated value.");
    EXPECT_EQ(shown.owner, host.GetSafeHwnd());
    EXPECT_EQ(shown.style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(shown.style & MB_TYPEMASK, MB_OK);
    // The screen was given the unit as read again.
    ASSERT_FALSE(screen->shown.empty());
    EXPECT_EQ(screen->shown.back().modules[1].pending[0][4], 1);
}

TEST_F(CalibDocumentTest, AChannelIsWrittenAsItsBitInTheWordOfItsSlot) {
    Connected();
    // WriteChannels sends the pairs it is given, calibrated or not. Channel 5 of slot 3 is bit 5,
    // 0x20, in the fourth word.
    ASSERT_EQ(doc->WriteChannels({{3, 5}}), 1);
    ASSERT_EQ(m_sim.RequestCount(), 1u);
    const std::uint32_t expected[6] = {0, 0, 0, 0x20, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Word(m_sim.Log()[0], 40 + 4 * k), expected[k]) << k;
}

TEST_F(CalibDocumentTest, WritingNothingShowsTheBoxAndReadsTheUnitAgain) {
    Connected();
    kq::RecordingMessageBoxes boxes;
    EXPECT_EQ(doc->WriteAndReport(), 1);
    EXPECT_EQ(box->shows, (std::vector<BOOL>{TRUE, FALSE}));
    // The later percentages go with the pairs, so with no pair the opening 0 is the only one.
    EXPECT_EQ(box->percents, (std::vector<int>{0}));
    EXPECT_EQ(Commands(m_sim.Log()), (std::vector<std::uint32_t>{4, 11}));
    EXPECT_EQ(screen->shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(doc->GetPending(), 0);
}

TEST_F(CalibDocumentTest, APointOfAModuleThatBecameUnusableIsNotListed) {
    unitsim::UnitDescription later = Unit(unitsim::kVersion13);
    // A low bit of the state word is enough to make the module unusable. Otherwise this unit is a
    // copy of the first, serial number included.
    later.modules[0].state = 0x0002;
    Start({Unit(unitsim::kVersion13), later});
    ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
    ASSERT_EQ(doc->CalibrateStep(0, 0, 3, 1), 1);
    ASSERT_EQ(doc->IsChannelPending(0, 0), 1);
    // The same slot, now reported unusable: the point stays recorded but
    // is no longer offered for writing.
    ASSERT_EQ(doc->Connect(Address(1).c_str()), 1);
    EXPECT_EQ(Module(0).pending[0][3], 1);
    EXPECT_EQ(doc->IsChannelPending(0, 0), 0);
    EXPECT_TRUE(doc->ListPendingChannels().empty());
}

TEST_F(CalibDocumentTest, TheWriteCommandIsOfferedWithPointsPendingOnTheFirstPage) {
    Connected();
    struct Case {
        bool pending;
        int page;
        BOOL enabled;
    } cases[] = {{false, 0, FALSE}, {true, 0, TRUE}, {true, 1, FALSE}};
    for (const Case& c : cases) {
        if (c.pending) {
            ASSERT_EQ(doc->CalibrateStep(1, 0, 0, 0), 1);
        }
        selector->Select(c.page);
        // Takes the place of the menu item and keeps the state the document gives it.
        CProbeCmdUI command;
        doc->UpdateWriteCommand(&command);
        EXPECT_EQ(command.m_enabled, c.enabled) << c.pending << " " << c.page;
    }
}

// ---- Disconnect -------------------------------------------------------------------------------

TEST_F(CalibDocumentTest, DisconnectKeepsThePointsUnlessTheyWereWrittenOrDropped) {
    // IDOK stands for YES and IDCANCEL for NO. The result is 0 when points remain unwritten, and 1
    // when they were written or given up.
    struct Case {
        const char* what;
        int button;
        bool writeFails;
        int result;
    } cases[] = {
        {"YES, the write fails", IDOK, true, 0},
        {"YES, the unit is gone", IDOK, false, 0},
        {"NO", IDCANCEL, false, 1},
        {"YES, written", IDOK, false, 1},
    };
    Start({Unit(unitsim::kVersion13)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
        ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
        m_sim.ClearLog();
        // Removes what an earlier round may have left before this round sets its own fault.
        m_sim.ClearFaults();
        // True for the second row alone: YES was answered and no refusal is set, yet the
        // disconnect is to fail.
        const bool gone = c.button == IDOK && !c.writeFails && c.result == 0;
        if (c.writeFails) m_sim.SetTcpFault(0, 24, TcpFault::Refuse);
        // The unit drops every write: the write connects once more and fails
        // again.
        if (gone) m_sim.SetTcpFault(0, 24, TcpFault::CloseAfterRequest);
        kq::ScriptedModals modals;
        modals.Dialog(101, {}, c.button);
        kq::RecordingMessageBoxes boxes;

        EXPECT_EQ(doc->Disconnect(), c.result);

        ASSERT_EQ(modals.Shown().size(), 1u);
        EXPECT_EQ(modals.Shown()[0].caption, "Write calibrated values");
        // A refusal is an answer, so it is not tried again and one write is sent. A lost
        // connection is opened once more, which makes two.
        const size_t writes = c.button == IDOK ? (gone ? 2 : 1) : 0;
        size_t sent = 0;
        for (const auto& entry : m_sim.Log())
            sent += entry.command == 24;
        EXPECT_EQ(sent, writes);
        // 4701, and for the unit gone the lost connection naming it.
        EXPECT_EQ(boxes.Shown().size(), c.writeFails ? 1u : gone ? 2u : 0u);
        // Disconnect always disconnects, and the page shows it.
        EXPECT_EQ(doc->IsConnected(), 0);
        ASSERT_FALSE(screen->states.empty());
        EXPECT_FALSE(screen->states.back());
        if (c.result == 0) {
            // The points that could not be written stay, with the unit's
            // information, to be written after the next Connect.
            EXPECT_EQ(doc->GetPending(), 1);
            EXPECT_EQ(doc->IsChannelPending(1, 0), 1);
            EXPECT_EQ(Module(1).kind, 1);
        } else {
            // A clean end also forgets the unit: every slot goes back to kind -1, and the screen
            // is given that emptied state.
            EXPECT_EQ(doc->GetPending(), 0);
            for (int slot = 0; slot < 6; ++slot)
                EXPECT_EQ(Module(slot).kind, -1);
            EXPECT_EQ(Module(1).pending[0][5], 0);
            EXPECT_EQ(screen->shown.back().modules[1].kind, -1);
        }
        // The next round starts from a closed connection with nothing
        // pending: the kept points are written after a Connect.
        if (c.result == 0) {
            // The fault on command 24 has no limit, so without this the write below would fail as
            // well.
            m_sim.ClearFaults();
            ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
            EXPECT_EQ(doc->IsChannelPending(1, 0), 1);
            EXPECT_EQ(doc->WriteAndReport(), 1);
            EXPECT_EQ(doc->GetPending(), 0);
            // Nothing is pending by now, so no prompt opens; the one scripted answer of this round
            // is already used.
            EXPECT_EQ(doc->Disconnect(), 1);
        }
    }
}

// A reply that fails a step closes the connection: the page shows it at
// once, the user is told which unit was lost, and Write opens the
// connection again and writes the points.
TEST_F(CalibDocumentTest, AFailedStepShowsTheLossAndWriteReconnectsAndWrites) {
    // Replies that are wrong, late, cut off or missing. Each must end in a closed connection.
    const TcpFault faults[] = {TcpFault::WrongSequence, TcpFault::WrongReplyCode,
                               TcpFault::Silence, TcpFault::CloseMidReply,
                               TcpFault::CloseAfterRequest};
    Start({Unit(unitsim::kVersion13)});
    for (TcpFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        m_sim.ClearFaults();
        ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
        // Records range 5 first, so that there is something to lose when the next step, range 6,
        // fails.
        ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
        screen->states.clear();
        m_sim.SetTcpFault(0, 23, fault, 1);
        EXPECT_EQ(doc->CalibrateStep(1, 0, 6, 0), 0);
        EXPECT_EQ(doc->IsConnected(), 0);
        // The loss is reported to the screen by the failed step itself, and once only.
        EXPECT_EQ(screen->states, std::vector<bool>{false});
        {
            kq::RecordingMessageBoxes boxes;
            doc->ReportLostConnection();
            doc->ReportLostConnection(); // told once
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text,
                      "W4705\nThe connection to " + Address(0) +
                          " was closed.\nThe calibrated values not yet written are kept.");
        }
        EXPECT_EQ(doc->IsChannelPending(1, 0), 1);

        m_sim.ClearLog();
        kq::RecordingMessageBoxes boxes;
        EXPECT_EQ(doc->WriteAndReport(), 1);
        EXPECT_TRUE(boxes.Shown().empty());
        // The reconnect sends 1, 16, 3 and 4 without the 11 of a full Connect. Then comes the
        // write, and after it 4 and 11 read the unit again.
        EXPECT_EQ(Commands(m_sim.Log()), (std::vector<std::uint32_t>{1, 16, 3, 4, 24, 4, 11}));
        EXPECT_EQ(doc->IsConnected(), 1);
        EXPECT_EQ(screen->states.back(), true);
        EXPECT_EQ(doc->GetPending(), 0);
        // The last write's mask words: the one for slot 1 has bit 0 set, which is channel 0.
        EXPECT_EQ(m_sim.State(0).written.back()[1], 0x1u);
    }
}

// The unit stops (a keep-alive finds it gone) and starts again on the same
// port between a calibration and Write: Write reaches the new unit. While
// it is still away, Write says that it failed and the points stay.
TEST_F(CalibDocumentTest, AUnitStoppedAndRestartedBetweenACalibrationAndWriteGetsThePoints) {
    Connected();
    ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
    ASSERT_EQ(doc->CalibrateStep(0, 2, 8, 1), 1);
    m_sim.Stop();
    {
        kq::RecordingMessageBoxes boxes;
        // The keep-alive finds the unit gone, closes the connection and shows the message itself,
        // with no call to ReportLostConnection from the test.
        doc->KeepAlive();
        EXPECT_EQ(doc->IsConnected(), 0);
        EXPECT_EQ(screen->states.back(), false);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find("W4705\nThe connection to " + Address(0)),
                  std::string::npos);
    }
    {
        kq::RecordingMessageBoxes boxes;
        // The attempt to connect again fails here, and the user gets the one message about the
        // write, not a second one about the connection.
        EXPECT_EQ(doc->WriteAndReport(), 0);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text, "W4701\nFailed to write the calibrated value.");
        EXPECT_EQ(doc->GetPending(), 1);
        // Listed by slot, not in the order of calibration: slot 1 was calibrated first but comes
        // second.
        EXPECT_EQ(doc->ListPendingChannels(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}}));
    }

    // The same description again, so the unit that answers has the serial number the points belong
    // to.
    Start({Unit(unitsim::kVersion13)});
    kq::RecordingMessageBoxes boxes;
    // Drops the texts of the failed attempt, so index 0 below belongs to this write.
    box->texts.clear();
    EXPECT_EQ(doc->WriteAndReport(), 1);
    EXPECT_TRUE(boxes.Shown().empty());
    // The box tells of the connect first, then of the writing.
    ASSERT_GE(box->texts.size(), 2u);
    EXPECT_EQ(box->texts[0], "#223");
    EXPECT_EQ(box->texts[1], "#225");
    EXPECT_EQ(doc->GetPending(), 0);
    const auto written = m_sim.State(0).written;
    ASSERT_EQ(written.size(), 2u);
    // The writes follow the listed order: first slot 0, where channel 2 is 0x4, then slot 1, where
    // channel 0 is 0x1.
    EXPECT_EQ(written[0][0], 0x4u);
    EXPECT_EQ(written[1][1], 0x1u);
    EXPECT_EQ(screen->states.back(), true);
}

// The unit restarts unnoticed (no keep-alive in between): the write finds
// the connection gone, connects again and writes every point.
TEST_F(CalibDocumentTest, AWriteThatFindsTheUnitRestartedConnectsAgainAndWrites) {
    Connected();
    ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
    ASSERT_EQ(doc->CalibrateStep(0, 2, 8, 1), 1);
    // The document still takes itself as connected after this; the first write is what finds the
    // old connection dead.
    m_sim.Stop();
    Start({Unit(unitsim::kVersion13)});
    kq::RecordingMessageBoxes boxes;
    EXPECT_EQ(doc->WriteAndReport(), 1);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(doc->GetPending(), 0);
    EXPECT_EQ(doc->IsConnected(), 1);
    // Two writes for two points: the one that met the dead connection was repeated, and neither
    // reached the new unit twice.
    EXPECT_EQ(m_sim.State(0).written.size(), 2u);
}

// Points calibrated on one unit are not written to another that answers
// at the same address.
TEST_F(CalibDocumentTest, WriteDoesNotReconnectToAnotherUnit) {
    Connected();
    ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
    m_sim.Stop();
    // Lets the document notice the loss, so that the write below has to open a new connection.
    doc->KeepAlive();
    unitsim::UnitDescription other = Unit(unitsim::kVersion13);
    // The serial number is the one difference between the two units, so it must be what stops the
    // write.
    other.serial = "KQS000043";
    Start({other});
    kq::RecordingMessageBoxes boxes;
    EXPECT_EQ(doc->WriteAndReport(), 0);
    EXPECT_TRUE(m_sim.State(0).written.empty());
    // The connection opened to the other unit is not kept, and the point waits for its own unit.
    EXPECT_EQ(doc->IsConnected(), 0);
    EXPECT_EQ(doc->GetPending(), 1);
}

TEST_F(CalibDocumentTest, TheWritePromptAnswersAClickOnItsButtons) {
    Connected();
    ASSERT_EQ(doc->CalibrateStep(1, 0, 5, 0), 1);
    m_sim.ClearLog();
    // The prompt is shown for real and answered with a mouse click on "NO".
    const std::string wasNonInteractive = std::getenv("KQ_NONINTERACTIVE") ? "1" : "";
    // With this variable set the prompt would not open for real. It is put back right after
    // Disconnect, before the checks.
    unsetenv("KQ_NONINTERACTIVE");
    std::string caption;
    std::vector<std::string> buttons;
    QTimer clicker;
    clicker.setInterval(5);
    // Disconnect does not return while the prompt is open, so the click has to come from a timer
    // that runs in the prompt's own event loop. It looks every 5 ms until a modal dialog is
    // visible.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the click, so a later tick cannot click a second time.
        clicker.stop();
        caption = dialog->windowTitle().toStdString();
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            buttons.push_back(b->text().toStdString());
            if (b->text() == "NO") no = b;
        }
        // Without a "NO" the dialog is closed, which lets Disconnect return; the comparison of the
        // buttons then fails the test.
        if (!no) {
            dialog->close();
            return;
        }
        // The click goes to the dialog's window at the button's position, not straight to the
        // button, so Qt has to find the button under the mouse.
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          no->mapTo(dialog, no->rect().center()));
    });
    clicker.start();
    // A prompt that does not take the click fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the prompt did not take the click";
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(20000);
    const int result = doc->Disconnect();
    if (!wasNonInteractive.empty()) setenv("KQ_NONINTERACTIVE", "1", 1);

    EXPECT_EQ(caption, "Write calibrated values");
    EXPECT_EQ(buttons, (std::vector<std::string>{"YES", "NO"}));
    // "NO" counts as a completed disconnect: nothing is sent and the point is given up.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_sim.RequestCount(), 0u);
    EXPECT_EQ(doc->GetPending(), 0);
    EXPECT_EQ(doc->IsConnected(), 0);
}

TEST_F(CalibDocumentTest, DisconnectWithNothingPendingAsksNothing) {
    Connected();
    // No answer is scripted; the object is here to record a prompt if one should open.
    kq::ScriptedModals modals;
    EXPECT_EQ(doc->Disconnect(), 1);
    EXPECT_TRUE(modals.Shown().empty());
    EXPECT_EQ(m_sim.RequestCount(), 0u);
    EXPECT_EQ(doc->IsConnected(), 0);
}

// ---- Seven-segment check, keep-alive, profile -------------------------------------------------

TEST_F(CalibDocumentTest, TheDisplayCheckSendsNinePairs200MsApart) {
    Connected();
    EXPECT_EQ(doc->CheckSevenSegment(), 1);
    const std::vector<unitsim::LogEntry> log = m_sim.Log();
    ASSERT_EQ(log.size(), 9u);
    // Each pair begins with the second byte of the pair before it, so the contents move along by
    // one place per step.
    const BYTE pairs[9][2] = {{0x00, 0x40}, {0x40, 0x40}, {0x40, 0x39}, {0x39, 0x77}, {0x77, 0x38},
                              {0x38, 0x38}, {0x38, 0x40}, {0x40, 0x40}, {0x40, 0x00}};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].command, 21u);
        EXPECT_EQ(log[i].length, 48u);
        EXPECT_EQ(Word(log[i], 32), 1u);
        EXPECT_EQ(Word(log[i], 36), 300u);
        EXPECT_EQ(log[i].bytes[40], pairs[i][0]);
        EXPECT_EQ(log[i].bytes[41], pairs[i][1]);
    }
    // A pause after every step, the last one included.
    std::vector<std::pair<size_t, DWORD>> expected;
    // The pause numbered i began when i requests had been logged, so each one follows its request.
    for (size_t i = 1; i <= 9; ++i)
        expected.push_back({i, 200});
    EXPECT_EQ(pauses, expected);
}

TEST_F(CalibDocumentTest, TheDisplayCheckReconnectsOnceForAFailedStep) {
    Connected();
    // The unit drops the connection on the third step.
    doc->SetPause([this](DWORD) {
        // Runs in the pause after the second request, so the fault meets the third. It replaces
        // the fixture's recorder, and no pauses are noted in this test.
        if (m_sim.RequestCount() == 2) m_sim.SetTcpFault(0, 21, TcpFault::CloseAfterRequest, 1);
    });
    EXPECT_EQ(doc->CheckSevenSegment(), 1);
    const std::vector<unitsim::LogEntry> log = m_sim.Log();
    // Two good steps, the third that loses the connection, then 1 and 3 to reconnect. The third
    // step is repeated and six more follow: 2 + 1 + 2 + 7 = 12.
    EXPECT_EQ(Commands(log),
              (std::vector<std::uint32_t>{21, 21, 21, 1, 3, 21, 21, 21, 21, 21, 21, 21}));
    ASSERT_EQ(log.size(), 12u);
    // Entry 5 repeats the pair of the lost step and entry 6 goes on with the next, so no step is
    // left out.
    EXPECT_EQ(log[5].bytes[40], 0x40);
    EXPECT_EQ(log[5].bytes[41], 0x39);
    EXPECT_EQ(log[6].bytes[40], 0x39);
    EXPECT_EQ(doc->IsConnected(), 1);
    EXPECT_EQ(m_sim.State(0).connections, 2);

    // A unit that refuses a step every time costs one reconnect per step,
    // and the result is the last step's.
    m_sim.ClearLog();
    m_sim.SetTcpFault(0, 21, TcpFault::Refuse);
    EXPECT_EQ(doc->CheckSevenSegment(), 0);
    // Each of the nine steps sends 21, reconnects with 1 and 3, and sends 21 once more: four
    // requests a step, 36 in all.
    EXPECT_EQ(m_sim.RequestCount(), 9u * 4u);
}

TEST_F(CalibDocumentTest, KeepAliveTalksOnlyToAnOpenConnection) {
    Start({Unit(unitsim::kVersion13)});
    // Without a connection there is nothing to keep alive, which counts as success and sends
    // nothing.
    EXPECT_EQ(doc->KeepAlive(), 1);
    EXPECT_EQ(m_sim.RequestCount(), 0u);
    ASSERT_EQ(doc->Connect(Address(0).c_str()), 1);
    m_sim.ClearLog();
    EXPECT_EQ(doc->KeepAlive(), 1);
    EXPECT_EQ(Commands(m_sim.Log()), (std::vector<std::uint32_t>{1}));
    // A single refusal on the open connection, which is enough to turn the result to 0.
    m_sim.SetTcpFault(0, 1, TcpFault::Refuse, 1);
    EXPECT_EQ(doc->KeepAlive(), 0);
}

TEST_F(CalibDocumentTest, TheProfileValuesRoundTrip) {
    // Loading from a profile without these values succeeds and gives empty texts.
    EXPECT_EQ(doc->LoadSettings(), 1);
    EXPECT_EQ(doc->GetHost(), "");
    EXPECT_EQ(GetStartupPassword(), "");

    doc->SetHost("127.0.0.2");
    SetStartupPassword("c2FsdA==:aGFzaA==");
    EXPECT_EQ(doc->SaveSettings(), 1);
    // The start-up password is kept outside the document, so it is emptied here; the value found
    // below must then come from the profile.
    SetStartupPassword("");
    // A second document that shares nothing with the first but the profile. It needs neither a
    // parent nor a root to load its settings.
    CGCalibDocument other(nullptr, 0, nullptr);
    EXPECT_EQ(other.LoadSettings(), 1);
    EXPECT_EQ(other.GetHost(), "127.0.0.2");
    EXPECT_EQ(GetStartupPassword(), "c2FsdA==:aGFzaA==");
    EXPECT_EQ(std::string(app->GetProfileString("Network", "HostName")), "127.0.0.2");
    // The password would outlive this test, so it is emptied for the ones that follow.
    SetStartupPassword("");
}

} // namespace
