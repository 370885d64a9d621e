// Where the requests go and how long they wait: settings so that tests can
// aim the broadcast at loopback and end quickly.
#pragma once

#include "platform/WinTypes.h"

struct UnitNetSettings {
    DWORD broadcast; // host order, first dotted number in bits 24-31
    USHORT port;     // the units' UDP port
    int waitMs;      // the wait for an answer
};

// The values of KQ_UNIT_BROADCAST, KQ_UNIT_UDP_PORT and KQ_UNIT_UDP_WAIT_MS,
// read on the first call and kept for the process.
const UnitNetSettings& GetUnitNetSettings();

// The settings from these texts; a missing or malformed text (not a dotted
// address of four numbers 0-255, a port 1-65535, a wait of 1 ms to 10 min)
// keeps its default: 255.255.255.255, 34323, 3000.
UnitNetSettings ReadUnitNetSettings(const char* broadcast, const char* port, const char* waitMs);
