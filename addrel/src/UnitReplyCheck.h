// Which received datagram is the answer to a request.
#pragma once

#include "addrel/UnitDatagrams.h"

struct UnitReplyRule {
    DWORD command;    // the request's command
    int size;         // the reply's full size
    bool checkSerial; // set and release: the long at +32 names the unit
    ULONGLONG serialNumber;
};

// True when the datagram (network order, as received) has exactly the
// reply's size, a length word equal to it, header words 16 and the command,
// came from the units' port and, where the rule says so, carries the serial
// number at +32.
bool IsUnitAnswer(const BYTE* data, int received, USHORT fromPort, USHORT unitPort,
                  const UnitReplyRule& rule);

// The block's texts from the network may lack their NUL: each is ended
// within its 72 bytes.
void TerminateSettingsTexts(NetworkSettingsBlock* block);
