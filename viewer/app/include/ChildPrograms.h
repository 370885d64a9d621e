// Starting the sync-processor for a synchronise or combine job: the
// command line, the child, the frame's job state and the start message.
#pragma once

#include "GKQVWRootMaster.h"
#include "ChildProgramFrame.h"

// 1 when the child was started (the frame is then disabled until the
// result arrives), 0 otherwise (message row 11, nothing disabled). The
// output path goes to *outputPath.
int StartSyncProcess(IChildProgramFrame& frame, CGKQVWRootMaster& master,
                     const std::string& inputPath, std::string* outputPath);
int StartCombineProcess(IChildProgramFrame& frame, CGKQVWRootMaster& master,
                        const std::string& inputPath, std::string* outputPath);
