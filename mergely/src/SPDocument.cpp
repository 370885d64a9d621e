/*
 * Drives two jobs that share one shape: collect the input files, create an output, write its data.
 * One job builds a sync file from linked files and their backups, the other builds a combined
 * file. Each step creates the objects it needs and keeps them as members, and a later step returns
 * an error code if the object it depends on does not exist yet. The rest serves the output writers
 * and data classes: writing through a temporary that is then committed over the target, asking the
 * viewer to release a file it holds, and passing on warnings and progress.
 */
#include "SPDocument.h"

#include "BackupFiles.h"
#include "CombineFile.h"
#include "FileLinkManager.h"
#include "SyncFile.h"
#include "UnitModel.h"

#include "Errdeck.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstring>

CGKQSPDocument::CGKQSPDocument(IViewerLink* viewer, IStatusDisplay* status)
    : m_viewer(viewer), m_status(status) {}

// Defaulted here rather than in the class because destroying the owned managers needs their
// complete types, which the includes above supply.
CGKQSPDocument::~CGKQSPDocument() = default;

int CGKQSPDocument::CollectSyncFiles(const char* inputPath) {
    if (!m_linkManager) m_linkManager = std::make_unique<CGKQSPFileLinkManager>(this);
    if (!m_backupManager) m_backupManager = std::make_unique<CGKQSPBackupFileManager>();
    m_linkManager->SetBackupManager(m_backupManager.get());
    // An input that cannot be opened (missing, unreadable, not a file) is
    // reported as such rather than as an invalid file.
    if (m_linkManager->SetInput(inputPath) == FILE_ACCESS_OPEN) return SYNC_OPEN_ERROR;
    if (int rc = m_linkManager->CollectLinkedFiles(inputPath)) return rc;
    // Without backups the unit and gap steps are skipped and the collection still succeeds, so a
    // first run leaves m_lackManager null.
    if (m_backupManager->Empty()) return 0;

    m_backupManager->Sort();
    m_unitManager = std::make_unique<CGKQSPUnitManager>();
    // Units are built from the collected links before the link manager receives them and before
    // the backups are checked against them. The gap data comes last, from the sorted and checked
    // backups.
    m_unitManager->Build(*m_linkManager);
    m_linkManager->SetUnitManager(m_unitManager.get());
    m_unitManager->CheckBackup(*m_backupManager);
    m_lackManager = std::make_unique<CGKQSPLackDataManager>();
    return m_lackManager->BuildFrom(*m_backupManager);
}

int CGKQSPDocument::CreateSyncOutput(const char* outputPath) {
    if (!m_linkManager) return SYNC_INVALID_FILE;
    if (!m_syncFile) m_syncFile = std::make_unique<CGKQSyncFile>(this, m_linkManager.get());
    // The gap manager exists only if collecting found backups; otherwise the sync file is created
    // without one.
    if (m_lackManager) m_syncFile->SetGapManager(m_lackManager.get());
    return m_syncFile->Create(outputPath);
}

int CGKQSPDocument::WriteSyncFile() {
    if (!m_syncFile) return SYNC_WRITE_ERROR;
    return m_syncFile->WriteData();
}

int CGKQSPDocument::CollectCombineFiles(const char* inputPath) {
    if (!m_combineManager) m_combineManager = std::make_unique<CGKQCFFileManager>(this);
    return m_combineManager->Collect(inputPath);
}

int CGKQSPDocument::CreateCombineOutput(const char* outputPath) {
    if (!m_combineManager) return SYNC_INVALID_FILE;
    if (!m_combFile) {
        m_combFile = std::make_unique<CGKQCFCombFile>(this, m_combineManager.get());
        if (int rc = m_combFile->BuildHeader()) return rc;
    }
    return m_combFile->Create(outputPath);
}

int CGKQSPDocument::WriteCombineFile() {
    if (!m_combFile) return SYNC_WRITE_ERROR;
    return m_combFile->WriteData();
}

int CGKQSPDocument::DeleteOutputWithRetry(const char* path) {
    char payload[kCopyDataBytes] = {};
    // Copying one byte less than the zeroed buffer holds keeps the payload terminated; a longer
    // path is cut.
    std::strncpy(payload, path, kCopyDataBytes - 1);
    // The viewer gets a bounded number of chances to let the file go.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (DeleteFile(path)) return 0;
        // Only a sharing violation can be cured by the viewer letting go, so any other error ends
        // the attempts at once.
        if (GetLastError() != ERROR_SHARING_VIOLATION) return SYNC_ACCESS_DENIED;
        if (!m_parent || !m_viewer->ParentExists(m_parent)) return SYNC_ACCESS_DENIED;
        if (m_viewer->SendCopyData(m_parent, CD_RELEASE_FILE, payload) == 0)
            return SYNC_ACCESS_DENIED;
    }
    return SYNC_ACCESS_DENIED;
}

int CGKQSPDocument::OpenOutputTemporary(CFilacio& writer, const std::string& target,
                                        std::string* temp, DWORD* error) {
    int fd = -1;
    *temp = kq::CreateTemporaryBeside(target, kq::kTemporaryInfix, &fd);
    if (temp->empty()) {
        *error = GetLastError();
        return FILE_ACCESS_OPEN;
    }
    HANDLE file = kq::AdoptFileDescriptor(fd, GENERIC_WRITE, 0, temp->c_str());
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        // The error code is saved before this delete, which could overwrite it. Clearing the name
        // then tells the caller that no temporary remains.
        DeleteFile(temp->c_str());
        temp->clear();
        return FILE_ACCESS_OPEN;
    }
    // If this open fails, *temp keeps its name, so the caller still knows which file to remove.
    return writer.OpenForWrite(file, error);
}

bool CGKQSPDocument::CommitOutput(const std::string& temp, const std::string& target,
                                  bool replace) {
    char payload[kCopyDataBytes] = {};
    std::strncpy(payload, target.c_str(), kCopyDataBytes - 1);
    DWORD error = ERROR_SHARING_VIOLATION;
    // The viewer gets a bounded number of chances to let the older output go.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (kq::CommitTemporary(temp, target, replace)) return true;
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION || !m_parent || !m_viewer->ParentExists(m_parent) ||
            m_viewer->SendCopyData(m_parent, CD_RELEASE_FILE, payload) == 0)
            break;
    }
    // Reached only when the commit failed for good. The temporary is dropped, and the commit's own
    // error is restored afterwards for the caller to read, since the delete may change it.
    DeleteFile(temp.c_str());
    SetLastError(error);
    return false;
}

void CGKQSPDocument::ShowLimitMessage(int id, int stringId) {
    if (m_showMessages) {
        ShowMessageBox(m_viewer->Owner(), id, MESSAGE_KIND_WARNING, MergelyString(stringId), 0);
        return;
    }
    // The text leaves the program here: UTF-8, whatever the code page.
    std::fprintf(stderr, "Warning: W%04d\n%s\n", id, kq::ToUtf8(MergelyString(stringId)).c_str());
    std::fflush(stderr);
}

void CGKQSPDocument::ShowStageProgress(int percent, int stringId) {
    if (m_status) m_status->ShowStageProgress(percent, MergelyString(stringId));
}

void CGKQSPDocument::ShowChannelProgress(int percent, int stringId, int channelNumber) {
    if (!m_status) return;
    char text[256];
    // The string resource serves as the format, so it may consume no argument but one int. Text
    // beyond 255 characters is cut.
    std::snprintf(text, sizeof text, MergelyString(stringId), channelNumber);
    m_status->ShowChannelProgress(percent, text);
}

void CGKQSPDocument::ShowTimingNotice() {
    if (m_timingNoticeShown || !m_showMessages) return;
    // Set before the box opens, so a call arriving meanwhile returns at once. With messages off
    // the flag stays clear, and the notice can still appear later.
    m_timingNoticeShown = true;
    ShowMessageBox(m_viewer->Owner(), 3169, MESSAGE_KIND_INFORMATION, MergelyString(25), 0);
}
