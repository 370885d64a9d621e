// With the loopback guard on and the broadcast address left at its default
// (255.255.255.255), nothing leaves this machine. A process of its own, so
// that the settings read once are the defaults.
#include "addrel/CGZrUdp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(LoopbackGuard, DefaultBroadcastIsRefusedAndNothingIsSent) {
    setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
    unsetenv("KQ_UNIT_BROADCAST");
    int transfers = 0;
    kq::SetSocketFaultHook([&transfers](const char*, SOCKET, int*) {
        ++transfers;
        return 0;
    });

    CGZrUdp udp(nullptr, 1);
    std::vector<UnitRecord> table(kUnitTableSize);
    std::memset(table.data(), 0, table.size() * sizeof(UnitRecord));
    udp.SearchUnits(table.data());
    EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);
    EXPECT_EQ(table[0].header.length, 0u);

    NetworkSettingsBlock block{};
    block.address = 0xC0A8010A;
    const BYTE mac[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(udp.SetNetworkConfig(0, 1, 2, mac, &block, 3, nullptr), 16);
    EXPECT_EQ(udp.ReleaseNetworkConfig(0, 1, 2, mac), 32769);
    // The guard refused every send before the system was asked.
    EXPECT_EQ(transfers, 0);
    kq::SetSocketFaultHook(nullptr);
}

} // namespace
