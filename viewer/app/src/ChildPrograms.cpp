/*
 * Starts the child program that synchronises or combines files. Both entry points share StartJob,
 * which builds the command line, starts the process, locks the frame and then posts the message
 * that names the job. They return 1 when the job was started and 0 after showing an error row.
 */
#include "ChildPrograms.h"

#include "kqproto/Messages.h"

namespace {
int StartJob(IChildProgramFrame& frame, CGKQVWRootMaster& master, const std::string& inputPath,
             std::string* outputPath, int type) {
    std::string commandLine;
    if (!master.BuildSyncCommandLine(SyncProgramName(), inputPath, outputPath, &commandLine, type,
                                     frame.GetMainWindowHandle())) {
        frame.ShowMessageRow(kRowCannotExecuteSync);
        return 0;
    }
    CGProcess* child = master.StartProcess(commandLine, FALSE, 0);
    if (!child) {
        frame.ShowMessageRow(kRowCannotExecuteSync);
        return 0;
    }
    // The frame is marked busy and disabled only once the child exists, so a failed start leaves
    // it usable.
    frame.SetJobRunning(true);
    frame.SetJobPath(*outputPath);
    frame.EnableFrame(false);
    child->PostMessage(type == kSyncJob ? UM_START_SYNC : UM_START_COMBINE, 0, 0);
    return 1;
}
} // namespace

int StartSyncProcess(IChildProgramFrame& frame, CGKQVWRootMaster& master,
                     const std::string& inputPath, std::string* outputPath) {
    return StartJob(frame, master, inputPath, outputPath, kSyncJob);
}

int StartCombineProcess(IChildProgramFrame& frame, CGKQVWRootMaster& master,
                        const std::string& inputPath, std::string* outputPath) {
    return StartJob(frame, master, inputPath, outputPath, kCombineJob);
}
