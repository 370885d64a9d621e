// How the main frame reads a WM_COPYDATA record from another program: the
// synchronise and combine results and the release requests of the
// sync-processor. Only a record from a child this viewer started and still
// knows counts, and a result only while a job runs; the path must arrive
// whole, NUL inside its 260 bytes.
#pragma once

#include "platform/WinTypes.h"

#include <string>

enum class CopyDataKind {
    Ignored,   // answered, nothing done
    JobResult, // a synchronise or combine result
    Release,   // the sync-processor asks us to let go of a file
};

struct CopyDataRequest {
    CopyDataKind kind = CopyDataKind::Ignored;
    // The low 16 bits of the data code and, for a result, the high 16 bits.
    DWORD code = 0;
    int result = 0;
    std::string path;
    // Whether the result names an output to open: 0 (a new output), 15
    // after a synchronise or 21 after a combine (the output existed).
    bool opensOutput = false;
};

// accepted: the process manager vouched for the sender and the record's
// size and terminator (CGProcessManager::AcceptsChildRecord).
CopyDataRequest ReadCopyData(const COPYDATASTRUCT* data, bool accepted, bool jobRunning);
