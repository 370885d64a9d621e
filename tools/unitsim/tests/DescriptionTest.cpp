// Unit descriptions, the address guard and the program.
#include "SimClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unitsim::test {
namespace {

// The second unit leaves out the optional keys and ends its serial in 9 and its MAC in FF, so that
// counting up for the copy has to carry. PrintsItsEndpointsAndWritesTheLog feeds the same text to
// the program.
const char* const kGood = R"(# two units, the second with two copies
unit
model 0x00100000
firmware 0x01020000
serial ABC000001
mac 00:11:22:33:44:55
protocol 0x01020000
options 0x10002
frequency 60
record 7
search-model 0x00100003
module 2 code=0x0080C010 state=0x10000 variant=-2 serial=M00000001 times=10,20 counters=1/2,3/4
address 192.168.1.10
mask 255.255.255.0
gateway 192.168.1.1
hostname UNIT01
dns 192.168.1.2 192.168.1.3
suffixes a.example b.example
unit
model 0x10000
firmware 0x01000000
serial XYZ000009
mac 00:11:22:33:44:FF
protocol 0x01000001
copies 2
)";

TEST(UnitSimDescription, ReadsEveryField) {
    std::vector<UnitDescription> units;
    std::string error;
    ASSERT_TRUE(ParseDescription(kGood, "good.txt", &units, &error)) << error;
    // One unit from the first block and two from the second: `copies 2` gives the total number of
    // units, not the number of extra ones.
    ASSERT_EQ(units.size(), 3u);
    const UnitDescription& u = units[0];
    EXPECT_EQ(u.model, 0x00100000u);
    EXPECT_EQ(u.options, 0x10002u);
    EXPECT_EQ(u.firmware, 0x01020000u);
    EXPECT_EQ(u.serial, "ABC000001");
    EXPECT_EQ(u.mac, (std::array<uint8_t, 6>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(u.supplyFrequency, 60);
    EXPECT_EQ(u.recordWord, 7u);
    EXPECT_EQ(u.searchModel, 0x00100003u);
    EXPECT_EQ(u.modules[2].code, 0x0080C010u);
    EXPECT_EQ(u.modules[2].state, 0x10000u);
    EXPECT_EQ(u.modules[2].variant, -2);
    EXPECT_EQ(u.modules[2].serial, "M00000001");
    EXPECT_EQ(u.modules[2].calibrationTimes[1], 20);
    // The module line lists two times only; a channel without one holds -1.
    EXPECT_EQ(u.modules[2].calibrationTimes[2], -1);
    EXPECT_EQ(u.modules[2].counters[1][1], 4);
    EXPECT_EQ(u.network.address, 0xC0A8010Au);
    EXPECT_EQ(u.network.dns2, 0xC0A80103u);
    EXPECT_EQ(u.network.suffix2, "b.example");
    EXPECT_EQ(units[1].protocolVersion, 0x01000001u);
    // A copy counts the serial, the MAC and the record word up.
    EXPECT_EQ(units[2].serial, "XYZ000010");
    // The MAC counts up as one number: 44:FF plus 1 is 45:00, so the carry must reach byte 4.
    EXPECT_EQ(units[2].mac[5], 0x00);
    EXPECT_EQ(units[2].mac[4], 0x45);
    EXPECT_EQ(units[2].recordWord, units[1].recordWord + 1);
}

TEST(UnitSimDescription, BadDescriptionsNameTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* where; // start of the message
    };
    const std::string base = "unit\nmodel 1\nfirmware 2\nserial ABC000001\nmac 00:11:22:33:44:55\n";
    const Case cases[] = {
        {"missing protocol", base, "bad.txt:1: unit lacks 'protocol'"},
        {"overlong serial", "unit\nserial ABC0000012\n", "bad.txt:2:"},
        {"short serial", "unit\nserial ABC\n", "bad.txt:2:"},
        {"bad MAC", base + "protocol 1\nmac 00:11:22:33:44\n", "bad.txt:7:"},
        {"bad MAC digits", base + "protocol 1\nmac 00:11:22:33:44:GG\n", "bad.txt:7:"},
        {"unknown key", base + "protocol 1\ncolour red\n", "bad.txt:7:"},
        {"key before unit", "model 1\n", "bad.txt:1:"},
        {"number too big", base + "protocol 0x100000000\n", "bad.txt:6:"},
        {"module slot 6", base + "protocol 1\nmodule 6 code=1\n", "bad.txt:7:"},
        {"nine times", base + "protocol 1\nmodule 0 times=1,2,3,4,5,6,7,8,9\n", "bad.txt:7:"},
        {"overlong host name", base + "protocol 1\nhostname " + std::string(72, 'h') + "\n",
         "bad.txt:7:"},
        {"bad address", base + "protocol 1\naddress 10.0.0\n", "bad.txt:7:"},
        {"no unit", "# nothing\n", "bad.txt:2: no unit"},
        {"zero copies", base + "protocol 1\ncopies 0\n", "bad.txt:7:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UnitDescription> units;
        std::string error;
        EXPECT_FALSE(ParseDescription(c.text, "bad.txt", &units, &error));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        // A failed parse must hand back no units, not even those parts read before the bad line.
        EXPECT_TRUE(units.empty());
    }
}

TEST(UnitSimGuard, RefusesAddressesOutsideLoopback) {
    const std::vector<UnitDescription> units = {SampleUnit(0)};
    struct Case {
        const char* name;
        SimOptions options;
    };
    // Each set departs from the defaults in one address, so a refusal can be traced to that
    // option. Only the last one also sets the namespace switch.
    SimOptions any, ten, udp, reply;
    any.tcpFirstAddress = "0.0.0.0";
    ten.tcpFirstAddress = "10.0.0.1";
    udp.udpListenAddress = "0.0.0.0";
    reply.udpReplyAddress = "10.0.0.1";
    // The namespace switch alone does not open the real network: this
    // process shares process 1's namespace (or cannot tell that it does not).
    SimOptions netns = ten;
    netns.insideNetns = true;
    const Case cases[] = {{"0.0.0.0", any},
                          {"10.0.0.1", ten},
                          {"UDP 0.0.0.0", udp},
                          {"reply 10.0.0.1", reply},
                          {"netns switch", netns}};
    std::string self, init;
    // readlink writes no terminating NUL. The zeroed buffer and the size less one supply it, and
    // the refill between the calls keeps the tail of a longer first link out of the second.
    char buf[128] = {};
    if (readlink("/proc/self/ns/net", buf, sizeof buf - 1) > 0) self = buf;
    std::fill(std::begin(buf), std::end(buf), 0);
    if (readlink("/proc/1/ns/net", buf, sizeof buf - 1) > 0) init = buf;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skipped only when both links could be read and differ, because the process then really
        // has its own network namespace and the refusal need not come. With a link unreadable, the
        // refusal is still expected.
        if (c.options.insideNetns && !self.empty() && !init.empty() && self != init) continue;
        UnitSim sim;
        std::string error;
        EXPECT_FALSE(sim.Start(units, c.options, &error));
        EXPECT_NE(error.find("127.0.0.0/8"), std::string::npos) << error;
        EXPECT_FALSE(sim.IsRunning());
    }
}

// Runs two simulators with the same units at once, then restarts one of them, to show that neither
// ports nor request counts are shared.
TEST(UnitSimGuard, SimulatorsRunningTogetherShareNoPort) {
    std::vector<UnitDescription> units;
    for (int i = 0; i < 4; ++i)
        units.push_back(SampleUnit(i));
    UnitSim a, b;
    ASSERT_TRUE(a.Start(units));
    ASSERT_TRUE(b.Start(units));
    EXPECT_NE(a.UdpPort(), b.UdpPort());
    std::set<std::pair<std::string, uint16_t>> seen;
    // The set holds pairs of address and port, since the units of one simulator share a port and
    // differ by address. An insertion fails if any endpoint occurs twice in either simulator.
    for (const UnitSim* s : {&a, &b})
        for (const Endpoint& e : s->TcpEndpoints())
            EXPECT_TRUE(seen.insert({e.address, e.port}).second);
    EXPECT_EQ(a.TcpEndpoint(3).address, "127.0.0.5");
    EXPECT_EQ(a.TcpEndpoint(3).port, a.TcpEndpoint(0).port);
    // Each answers on its own port.
    TcpClient ca(a.TcpEndpoint(1)), cb(b.TcpEndpoint(1));
    EXPECT_EQ(ca.Handshake().size(), 32u);
    EXPECT_EQ(cb.Handshake().size(), 32u);
    // One request each shows that neither handshake reached the other simulator.
    EXPECT_EQ(a.RequestCount(), 1u);
    EXPECT_EQ(b.RequestCount(), 1u);
    // Stopped and started again, a simulator starts afresh.
    a.Stop();
    EXPECT_FALSE(a.IsRunning());
    ASSERT_TRUE(a.Start(units));
    EXPECT_EQ(a.RequestCount(), 0u);
}

// Runs the program; returns its exit status and its standard output.
int RunProgram(const std::vector<std::string>& args, std::string* out) {
    // Arguments are put in single quotes for the shell, so none may contain one. Standard error is
    // merged in so that tests can search error messages too. The output is appended to `out`,
    // which callers clear between runs.
    std::string command = UNITSIM_PROGRAM;
    for (const auto& a : args)
        command += " '" + a + "'";
    command += " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        *out += buf;
    const int status = pclose(p);
    // A program ended by a signal has no exit status and gives -1, like one that could not be
    // started, so neither passes for a normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UnitSimProgram, BadDescriptionStopsTheStart) {
    const std::string path = "/tmp/unitsim-bad-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "unit\nmodel 1\nfirmware 1\nserial ABC000001\nmac 00:11:22:33:44\n";
    std::string out;
    EXPECT_EQ(RunProgram({path, "--seconds", "1"}, &out), 1);
    EXPECT_NE(out.find(path + ":5:"), std::string::npos) << out;
    // No endpoint may be printed, as a bad description has to stop the program before it listens.
    EXPECT_EQ(out.find("tcp 127."), std::string::npos);
    unlink(path.c_str());
}

TEST(UnitSimProgram, PrintsItsEndpointsAndWritesTheLog) {
    // The process id in the name keeps test runs that overlap from using the same directory.
    const std::string dir = "/tmp/unitsim-prog-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string path = dir + "/units.txt", logPath = dir + "/log.txt";
    std::ofstream(path) << kGood;
    std::string out;
    EXPECT_EQ(RunProgram({path, "--seconds", "1", "--log", logPath}, &out), 0);
    // Unit 2 is the copy from the second block, so this also shows that copies get a counted-up
    // serial and an address of their own.
    EXPECT_NE(out.find("unit 2 XYZ000010 tcp 127.0.0.4:"), std::string::npos) << out;
    EXPECT_NE(out.find("udp 127.255.255.255:"), std::string::npos) << out;
    EXPECT_EQ(access(logPath.c_str(), R_OK), 0);
    out.clear();
    // The same description worked a moment ago, so exit status 1 can only come from the address
    // option.
    EXPECT_EQ(RunProgram({path, "--tcp-address", "0.0.0.0", "--seconds", "1"}, &out), 1);
    EXPECT_NE(out.find("127.0.0.0/8"), std::string::npos) << out;
    unlink(path.c_str());
    unlink(logPath.c_str());
    // rmdir removes only an empty directory, so both files have to be unlinked first.
    rmdir(dir.c_str());
}

} // namespace
} // namespace unitsim::test
