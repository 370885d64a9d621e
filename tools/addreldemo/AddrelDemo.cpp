// addreldemo: the address-setting window (unit list and settings form)
// over five simulated units that answer on loopback only. The window
// searches once at start.
//   addreldemo                 runs until the window is closed
//   addreldemo --sort N        sorts by text column N (0-5) after the search
//   addreldemo --edit N        selects row N and opens its settings for editing
//   addreldemo --png FILE      writes what the window shows to FILE and ends
#include "addrel/CGAddrelDocument.h"
#include "addrel/CGAddrelRoot.h"
#include "addrel/CGZrRootMaster.h"
#include "DemoRootWindow.h"
#include "unitsim/UnitSim.h"

#include "platform/Loop.h"
#include "platform/Messages.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

CGAddrelRoot* g_root = nullptr;

DWORD Ip(int a, int b, int c, int d) {
    return (DWORD(a) << 24) | (DWORD(b) << 16) | (DWORD(c) << 8) | DWORD(d);
}

std::vector<unitsim::UnitDescription> DemoUnits() {
    struct Sample {
        const char* host;
        const char* serial;
        uint32_t model;
        uint32_t options;
        uint32_t firmware;
    } samples[] = {
        {"LINE-B-PRESS", "S5K000417", 0x00100000, 0x00010002, 0x01050000},
        {"BOILER-ROOM", "S5K000102", 0x00100003, 0x00000000, 0x01040000},
        {"TESTBENCH-7", "S5K000733", 0x00100000, 0x00030006, 0x02010000},
        {"ANNEX-WEST", "S5K000058", 0x00100000, 0x00000004, 0x01050000},
        {"COOLING-TOWER", "S5K000260", 0x00100012, 0x00020000, 0x02000000},
    };
    std::vector<unitsim::UnitDescription> units;
    int i = 0;
    for (const Sample& s : samples) {
        unitsim::UnitDescription u;
        u.serial = s.serial;
        u.searchModel = s.model;
        u.options = s.options;
        u.firmware = s.firmware;
        u.mac = {0x00, 0x80, 0x4c, 0x2a, 0x10, uint8_t(0x31 + 7 * i)};
        u.network.hostName = s.host;
        u.network.address = Ip(192, 168, 10, 21 + i);
        u.network.mask = Ip(255, 255, 255, 0);
        u.network.gateway = Ip(192, 168, 10, 1);
        units.push_back(u);
        ++i;
    }
    return units;
}

} // namespace

int main(int argc, char** argv) {
    int sortColumn = -1;
    int editRow = -1;
    const char* png = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sort") == 0 && i + 1 < argc)
            sortColumn = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--edit") == 0 && i + 1 < argc)
            editRow = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
    }

    // The units answer on loopback only, and requests may go nowhere else.
    unitsim::UnitSim sim;
    std::string error;
    if (!sim.Start(DemoUnits(), {}, &error)) {
        std::fprintf(stderr, "addreldemo: the simulated units did not start: %s\n", error.c_str());
        return 1;
    }
    setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
    setenv("KQ_UNIT_BROADCAST", sim.UdpEndpoint().address.c_str(), 1);
    setenv("KQ_UNIT_UDP_PORT", std::to_string(sim.UdpPort()).c_str(), 1);
    setenv("KQ_UNIT_UDP_WAIT_MS", "300", 1);

    kq::StartGui();
    CGZrRootMaster master(nullptr, 0);
    master.CreateManagers();
    master.CreateUdp();
    auto* document = new CGAddrelDocument(&master, 0, nullptr);

    CDemoRootWindow window;
    if (!window.CreateEx(0, nullptr, "Address Setting", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                         CGAddrelRoot::kWidth, CGAddrelRoot::kHeight, 0, 0)) {
        std::fprintf(stderr, "addreldemo: the window could not be made\n");
        return 1;
    }
    g_root = new CGAddrelRoot(document, 1, &window);
    window.m_root = g_root;
    g_root->Build();
    window.Invalidate(FALSE);
    window.UpdateWindow();
    kq::PumpMessages();
    document->SearchAndList();
    if (sortColumn >= 0) g_root->ToggleSort(sortColumn);
    if (editRow >= 0 && editRow < document->GetRowCount()) {
        g_root->SelectRow(editRow);
        document->ShowRow(editRow);
        g_root->OnEdit();
    }
    window.Invalidate(FALSE);
    kq::PumpMessages();

    int code = 0;
    if (png) {
        kq::PumpMessages();
        code = window.GetWidget()->grab().toImage().save(png) ? 0 : 1;
    } else {
        code = kq::RunMessageLoop();
    }
    window.m_root = g_root = nullptr;
    sim.Stop();
    return code;
}
