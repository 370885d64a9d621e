// The job of one run: the objects that collect the sources and write the
// output, and what they need of the program around them (the message flag,
// the owner of message boxes, the status display, the viewer).
#pragma once

#include "SyncTypes.h"
#include "ViewerLink.h"

#include <memory>
#include <string>

class CGKQSPFileLinkManager;
class CGKQSPBackupFileManager;
class CGKQSPUnitManager;
class CGKQSPLackDataManager;
class CGKQSyncFile;
class CGKQCFFileManager;
class CGKQCFCombFile;

class CGKQSPDocument {
public:
    CGKQSPDocument(IViewerLink* viewer, IStatusDisplay* status);
    ~CGKQSPDocument();

    // Finds and chains the files of the input's measurement; a result.
    int CollectSyncFiles(const char* inputPath);
    // Prepares the output at the path (existing outputs, header, open).
    int CreateSyncOutput(const char* outputPath);
    int WriteSyncFile();
    // A combine run: the files of the input's groups, the combined output.
    int CollectCombineFiles(const char* inputPath);
    int CreateCombineOutput(const char* outputPath);
    int WriteCombineFile();

    // Deletes an older output; when another program holds it, asks the
    // viewer to let it go and tries again. 0, or 11.
    int DeleteOutputWithRetry(const char* path);

    void ShowStageProgress(int percent, int stringId);
    void ShowChannelProgress(int percent, int stringId, int channelNumber);
    // The one-time notice that some channels are synchronised on their
    // nominal timing.
    void ShowTimingNotice();

    bool m_showMessages = true;
    bool m_timingNoticeShown = false;
    HWND m_parent = 0;
    // The output path; an existing output that already holds the result
    // puts its own path here.
    std::string m_outputPath;

    IViewerLink* m_viewer;
    IStatusDisplay* m_status;
    std::unique_ptr<CGKQSPBackupFileManager> m_backupManager;
    std::unique_ptr<CGKQSPFileLinkManager> m_linkManager;
    std::unique_ptr<CGKQSPUnitManager> m_unitManager;
    std::unique_ptr<CGKQSPLackDataManager> m_lackManager;
    std::unique_ptr<CGKQSyncFile> m_syncFile;
    std::unique_ptr<CGKQCFFileManager> m_combineManager;
    std::unique_ptr<CGKQCFCombFile> m_combFile;
};
