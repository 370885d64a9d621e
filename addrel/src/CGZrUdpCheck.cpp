// The local check of a settings block before it is sent to a unit.
#include "addrel/CGZrUdp.h"

namespace {
// The block holds two DNS server words, whatever its count word says.
constexpr int kDnsServerSlots = 2;
} // namespace

int CGZrUdp::CheckNetworkConfig(NetworkSettingsBlock* block) {
    if (!block) return MapCheckCode(-1);
    if (block->dhcp == 1) {
        // The unit obtains its address: mask and gateway go out as 0.
        block->mask = 0;
        block->gateway = 0;
    } else if (int code = CheckAddresses(block->address, block->mask, block->gateway)) {
        return code;
    }
    if (block->dnsAutomatic != 0) return kCheckAcceptable;
    int count = static_cast<int>(block->dnsServerCount);
    for (int i = 0; i < count && i < kDnsServerSlots; ++i) {
        DWORD server = block->dnsServers[i];
        if (server != 0 && !CheckDnsServer(server)) return kCheckBadDns1 + i;
    }
    return kCheckAcceptable;
}

int CGZrUdp::CheckAddresses(DWORD address, DWORD mask, DWORD gateway) {
    if (address == 0) return kCheckBadAddress;
    if (CheckMaskBits(mask) != 0) return kCheckBadMask;
    return MapCheckCode(CheckAddressInNetwork(address, mask, gateway));
}

int CGZrUdp::CheckMaskBits(DWORD mask) {
    // The zero bits below the lowest one bit; all 32 when the mask is 0,
    // which stands for the class mask.
    DWORD below = mask == 0 ? 0xFFFFFFFFu : (mask & (~mask + 1)) - 1;
    return below != 0 && (mask | below) == 0xFFFFFFFFu ? kCheckAcceptable : kCheckBadMask;
}

int CGZrUdp::CheckAddressInNetwork(DWORD address, DWORD mask, DWORD gateway) {
    DWORD classMask;
    if ((address & 0x80000000u) == 0)
        classMask = 0xFF000000u;
    else if ((address & 0xC0000000u) == 0x80000000u)
        classMask = 0xFFFF0000u;
    else if ((address & 0xE0000000u) == 0xC0000000u)
        classMask = 0xFFFFFF00u;
    else
        return kCheckNotClassABC;

    DWORD inForce = mask != 0 ? mask : classMask;
    if ((address & inForce) == 0) return kCheckBadMask;
    if ((address & ~inForce) == 0 || (address | inForce) == 0xFFFFFFFFu) return kCheckBadAddress;
    if (gateway != 0 && (gateway & inForce) != (address & inForce)) return kCheckBadGateway;
    return kCheckAcceptable;
}

int CGZrUdp::MapCheckCode(int code) {
    return code >= 0 && code <= 4 ? code : kUdpRefused;
}

BOOL CGZrUdp::CheckDnsServer(DWORD) {
    return TRUE;
}
