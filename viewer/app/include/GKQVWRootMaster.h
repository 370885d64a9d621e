// The viewer's root master: the process master with the sync-processor's
// command line.
#pragma once

#include "GProcessMaster.h"

// Job types of the sync-processor.
enum SyncJobType : int { kSyncJob = 0, kCombineJob = 1 };

class CGKQVWRootMaster : public CGProcessMaster {
    GADGET_DECLARE_CLASS()

public:
    using CGProcessMaster::CGProcessMaster;

    // Type 0 gives the output the input's drive, folder and name with
    // ".kqs", type 1 with ".kqc" (other types keep *outputPath); the command
    // line names the program, the main window (0: none), the paths quoted so
    // that the child reads them back unchanged, and the type. False when a
    // path does not fit the child's 260-byte fields or cannot be quoted.
    BOOL BuildSyncCommandLine(const char* programName, const std::string& inputPath,
                              std::string* outputPath, std::string* commandLine, int type,
                              HWND mainWindow);

    LONG m_word = 0;
};

// The program the viewer starts for synchronise and combine jobs, in the
// build's language.
const char* SyncProgramName();
