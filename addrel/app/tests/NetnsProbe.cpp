// addrel_netns_probe: the tool's side of the namespace test. It searches
// with the UDP object's own settings, stores new settings in the first unit
// found and searches again, printing one line per step:
//   rows N
//   first HOST SERIAL
//   apply CODE
//   after HOST
// It ends with 0 when the unit was found and kept what was applied.
#include "addrel/CGAddrelDocument.h"
#include "addrel/CGZrRootMaster.h"
#include "addrel/CGZrUdp.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* newName = argc > 1 ? argv[1] : "NETNS-SET";
    CGZrRootMaster master(nullptr, 0);
    master.CreateUdp();
    auto* document = new CGAddrelDocument(&master, 0, nullptr);

    document->SearchAndList(FALSE);
    std::printf("rows %d\n", document->GetRowCount());
    if (document->GetRowCount() < 1) return 1;
    const UnitRow& first = document->GetRow(0);
    std::printf("first %s %s\n", first.hostName, first.serialText);

    NetworkSettingsBlock block{};
    std::snprintf(block.hostName, sizeof block.hostName, "%s", newName);
    block.address = (10u << 24) | (77u << 16) | 2u;
    block.mask = 0xFFFFFF00u;
    block.gateway = (10u << 24) | (77u << 16) | 1u;
    block.dnsServerCount = 2;
    block.suffixCount = 2;
    int code = -1;
    document->ApplySettings(0, &block, &code);
    std::printf("apply %d\n", code);

    document->SearchAndList(FALSE);
    const char* after = document->GetRowCount() > 0 ? document->GetRow(0).hostName : "";
    std::printf("after %s\n", after);
    std::fflush(stdout);
    return code == kUdpDone && std::strcmp(after, newName) == 0 ? 0 : 2;
}
