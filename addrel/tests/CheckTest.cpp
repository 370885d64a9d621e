// The local check of a settings block, and the settings of the requests.
#include "UnitNetSettings.h"
#include "addrel/CGZrUdp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

DWORD Ip(int a, int b, int c, int d) {
    return (DWORD(a) << 24) | (DWORD(b) << 16) | (DWORD(c) << 8) | DWORD(d);
}

// The DHCP word stays 0, so the check looks at the addresses. A mask of 0 stands for the mask of
// the address's class.
NetworkSettingsBlock Block(DWORD address, DWORD mask, DWORD gateway) {
    NetworkSettingsBlock block{};
    block.length = 344;
    block.address = address;
    block.mask = mask;
    block.gateway = gateway;
    block.dnsServerCount = 2;
    block.suffixCount = 2;
    return block;
}

TEST(SettingsCheck, CodesOfAddressMaskAndGateway) {
    const struct {
        const char* what;
        DWORD address, mask, gateway;
        int code;
    } cases[] = {
        {"class C mask in force", Ip(192, 168, 1, 10), 0, 0, 0},
        {"host part all zeros", Ip(192, 168, 1, 0), Ip(255, 255, 255, 0), 0, 2},
        {"host part all ones", Ip(192, 168, 1, 255), Ip(255, 255, 255, 0), 0, 2},
        {"address 0", 0, Ip(255, 255, 255, 0), 0, 2},
        {"network part 0 before host part", Ip(0, 1, 2, 3), 0, 0, 3},
        {"gateway outside", Ip(172, 16, 5, 5), Ip(255, 255, 0, 0), Ip(172, 17, 0, 1), 4},
        {"gateway inside", Ip(172, 16, 5, 5), Ip(255, 255, 0, 0), Ip(172, 16, 0, 1), 0},
        {"not class A, B or C", Ip(224, 0, 0, 1), 0, 0, 1},
        {"mask without a zero bit", Ip(192, 168, 1, 10), 0xFFFFFFFF, 0, 3},
        {"mask with a hole", Ip(10, 1, 2, 3), 0xFF00FF00, 0, 3},
        {"class A host under its class mask", Ip(10, 0, 0, 1), 0, Ip(10, 200, 0, 1), 0},
        {"class B broadcast", Ip(172, 16, 255, 255), 0, 0, 2},
    };
    for (const auto& c : cases) {
        // Built afresh for each row, since the check takes a writable block and can change it, as
        // the DHCP test shows.
        NetworkSettingsBlock block = Block(c.address, c.mask, c.gateway);
        EXPECT_EQ(CGZrUdp::CheckNetworkConfig(&block), c.code) << c.what;
    }
}

TEST(SettingsCheck, DhcpClearsMaskAndGatewayWithoutLookingAtTheAddress) {
    // With DHCP off this address gives code 1 and this mask has a hole, so a result of 0 shows
    // that neither was judged.
    NetworkSettingsBlock block = Block(Ip(224, 0, 0, 1), 0xFF00FF00, Ip(1, 2, 3, 4));
    block.dhcp = 1;
    EXPECT_EQ(CGZrUdp::CheckNetworkConfig(&block), 0);
    EXPECT_EQ(block.mask, 0u);
    EXPECT_EQ(block.gateway, 0u);
    EXPECT_EQ(block.address, Ip(224, 0, 0, 1));

    // Any other DHCP word is "off": the addresses are checked and kept.
    block = Block(Ip(224, 0, 0, 1), 0, Ip(1, 2, 3, 4));
    block.dhcp = 2;
    EXPECT_EQ(CGZrUdp::CheckNetworkConfig(&block), 1);
    EXPECT_EQ(block.gateway, Ip(1, 2, 3, 4));
}

TEST(SettingsCheck, DnsServersAreAcceptedAndOnlyTheBlocksTwoAreRead) {
    // The block alone on the heap, so that a read behind it is caught by
    // the sanitizer build.
    auto block = std::make_unique<NetworkSettingsBlock>(Block(Ip(192, 168, 1, 10), 0, 0));
    block->dnsServers[0] = Ip(8, 8, 8, 8);
    block->dnsServers[1] = Ip(255, 255, 255, 255);
    EXPECT_EQ(CGZrUdp::CheckNetworkConfig(block.get()), 0);
    // A loop that followed this count would run far out of the two-entry array.
    block->dnsServerCount = 100000;
    EXPECT_EQ(CGZrUdp::CheckNetworkConfig(block.get()), 0);
    block->dnsAutomatic = 1;
    EXPECT_EQ(CGZrUdp::CheckNetworkConfig(block.get()), 0);
}

// A mask passes when it is 0, or when its one bits run unbroken from the top and at least one zero
// follows. MapCheckCode keeps 0 and 4 and turns 5 and -1 into 32769.
TEST(SettingsCheck, MaskBitsAndCodeMapping) {
    const struct {
        DWORD mask;
        int code;
    } masks[] = {{0, 0},          {0xFFFFFF00, 0}, {0xFFFFFFFE, 0}, {0x80000000, 0},
                 {0xFFFFFFFF, 3}, {0xFF00FF00, 3}, {0x00FFFFFF, 3}, {0x00000001, 3}};
    for (const auto& m : masks)
        EXPECT_EQ(CGZrUdp::CheckMaskBits(m.mask), m.code) << std::hex << m.mask;
    EXPECT_EQ(CGZrUdp::MapCheckCode(0), 0);
    EXPECT_EQ(CGZrUdp::MapCheckCode(4), 4);
    EXPECT_EQ(CGZrUdp::MapCheckCode(5), 32769);
    EXPECT_EQ(CGZrUdp::MapCheckCode(-1), 32769);
}

// The texts go straight to ReadUnitNetSettings, because GetUnitNetSettings keeps its first values
// for the process. The bad rows sit just past the limits: ports 0 and 65536, an address part of
// 256, a wait of 600001 ms, a trailing space or letter, a fifth part.
TEST(UnitNetSettingsTest, MalformedValuesKeepTheDefaults) {
    const struct {
        const char *broadcast, *port, *wait;
        DWORD wantBroadcast;
        USHORT wantPort;
        int wantWait;
    } cases[] = {
        {nullptr, nullptr, nullptr, 0xFFFFFFFF, 34323, 3000},
        {"127.255.255.255", "40000", "250", 0x7FFFFFFF, 40000, 250},
        {"127.255.255", "0", "0", 0xFFFFFFFF, 34323, 3000},
        {"127.255.255.256", "65536", "-5", 0xFFFFFFFF, 34323, 3000},
        {"127.0.0.1 ", "80x", "600001", 0xFFFFFFFF, 34323, 3000},
        {"1.2.3.4.5", "", "", 0xFFFFFFFF, 34323, 3000},
    };
    for (const auto& c : cases) {
        UnitNetSettings s = ReadUnitNetSettings(c.broadcast, c.port, c.wait);
        EXPECT_EQ(s.broadcast, c.wantBroadcast);
        EXPECT_EQ(s.port, c.wantPort);
        EXPECT_EQ(s.waitMs, c.wantWait);
    }
}

} // namespace
