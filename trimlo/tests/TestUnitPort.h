// The simulated unit's TCP port of a test program. The calibrator connects
// to one port, read from the environment, so the first start takes the
// kernel's choice and sets KQ_UNIT_TCP_PORT, and later starts listen there.
#pragma once

#include "unitsim/UnitSim.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

inline std::uint16_t g_unitPort = 0;

// Starts the units on the test program's port; false with the reason.
inline bool StartOnUnitPort(unitsim::UnitSim& sim,
                            const std::vector<unitsim::UnitDescription>& units,
                            unitsim::SimOptions options, std::string* error) {
    options.tcpPort = g_unitPort;
    if (!sim.Start(units, options, error)) return false;
    if (!g_unitPort) {
        g_unitPort = sim.TcpEndpoint(0).port;
        setenv("KQ_UNIT_TCP_PORT", std::to_string(g_unitPort).c_str(), 1);
    }
    if (sim.TcpEndpoint(0).port == g_unitPort) return true;
    *error = "the unit did not start on the test program's port";
    return false;
}
