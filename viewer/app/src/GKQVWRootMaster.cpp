/*
 * Builds the command line for the sync program, deriving the output name from the input for sync
 * and combine jobs and refusing paths that cannot be passed on whole.
 */
#include "GKQVWRootMaster.h"

#include "platform/Flavour.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <cstdio>

GADGET_IMPLEMENT_CLASS(CGKQVWRootMaster, CGProcessMaster);

const char* SyncProgramName() {
    return kq::IsJapaneseBuild() ? "MergelyJ.EXE" : "MergelyE.EXE";
}

// For other job types outputPath must already hold the target. On FALSE commandLine is unchanged,
// though outputPath may have been replaced.
BOOL CGKQVWRootMaster::BuildSyncCommandLine(const char* programName, const std::string& inputPath,
                                            std::string* outputPath, std::string* commandLine,
                                            int type, HWND mainWindow) {
    if (type == kSyncJob || type == kCombineJob) {
        // Only the extension changes, so the result lands beside the input: run.dat becomes
        // run.kqs for a sync job and run.kqc for a combine job.
        char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(inputPath.c_str(), drive, dir, name, ext);
        *outputPath = std::string(drive) + dir + name + (type == kSyncJob ? ".kqs" : ".kqc");
    }
    // The child keeps each path in a field of 260 bytes with its terminator;
    // a longer one would arrive cut and name another file.
    if (inputPath.size() >= MAX_PATH || outputPath->size() >= MAX_PATH) return FALSE;
    std::string input, output;
    if (!kq::QuoteCommandArgument(inputPath, &input) ||
        !kq::QuoteCommandArgument(*outputPath, &output))
        return FALSE;
    // The fixed text and at most eight hexadecimal digits fit well within the buffer; the paths,
    // whose length varies, are joined as strings.
    char head[64];
    std::snprintf(head, sizeof head, " /PWH=%x /IFN=", static_cast<unsigned>(mainWindow));
    *commandLine = std::string(programName) + head + input + " /OFN=" + output +
                   " /TYP=" + std::to_string(type);
    return TRUE;
}
