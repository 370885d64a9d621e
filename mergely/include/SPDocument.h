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
class CFilacio;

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

    // An output is written to a temporary beside it, created exclusively
    // (never through a link or over another file), and takes the output's
    // name in one rename once complete, so a stop at any moment leaves the
    // older output whole. Opens the writer on a new temporary for target,
    // its path in *temp: 0, or 1 with the system error in *error.
    int OpenOutputTemporary(CFilacio& writer, const std::string& target, std::string* temp,
                            DWORD* error);
    // Gives the finished temporary the target's name: over an older output
    // with replace (one the viewer holds is released through it first),
    // else only where no file has the name. False with the last error set;
    // the temporary is then removed.
    bool CommitOutput(const std::string& temp, const std::string& target, bool replace);

    // The warning that a size limit stopped the collection of files; a run
    // without messages writes it to standard error, since its result does
    // not tell that the output holds fewer files than the measurement.
    void ShowLimitMessage(int id, int stringId);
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
