// Finds the files of one measurement in the input's folder, keeps the
// backup-data files apart and chains the others in file-number order from
// the starting file to the ending file, within the output's size limits.
#pragma once

#include "LinkFileInfo.h"

#include <memory>
#include <string>
#include <vector>

class CGKQSPDocument;
class CGKQSPBackupFileManager;
class CGKQSPUnitManager;

using LinkFileList = std::vector<std::unique_ptr<CGKQLinkFileInfo>>;

class CGKQSPFileLinkManager {
public:
    explicit CGKQSPFileLinkManager(CGKQSPDocument* document);
    ~CGKQSPFileLinkManager();

    void SetBackupManager(CGKQSPBackupFileManager* backup) { m_backup = backup; }
    void SetUnitManager(CGKQSPUnitManager* units) { m_units = units; }
    // Reads the input's header; the read result (a FileAccessResult).
    int SetInput(const char* inputPath);
    // 0, 6 (the input already covers the chain), 8 or 16.
    int CollectLinkedFiles(const char* inputPath);
    double GetClockRatio() const;

    // Per-FIFO facts over the chain.
    LONG GetScanCount(int unit, int fifo) const;
    LONG GetChannelCount(int unit, int fifo) const;
    void GetFifoParams(int unit, int fifo, LONG* interval, LONG* factor, LONG* flags) const;
    KQTime GetFifoFirstTime(int unit, int fifo) const;

    // Existing outputs in the output's folder: 15 when one covers the chain
    // (its path becomes the output path), else 0; older partial outputs are
    // noted for deletion once the new file is in place.
    int ScanExistingOutputs(const std::string& folder, const char* extension);
    int CheckExistingOutput(const char* path);
    // 0 no file there; 1 a data file of this measurement; 2 any other file.
    int GetOutputNameState(const char* path) const;

    const LinkFileList& Chain() const { return m_chain; }
    const CGKQLinkFileInfo* Input() const { return m_input.get(); }
    int ChainedCount() const { return static_cast<int>(m_chain.size()); }
    bool LimitReached() const { return m_limitReached; }
    LONG LargestOutputScans() const { return m_largestScans; }
    long long EstimatedOutputSize() const { return m_estimatedSize; }
    LONGLONG PCEndCopy() const { return m_pcEndCopy; }
    LONGLONG PCStart() const { return m_pcStart; }
    KQTime KQStart() const { return m_kqStart; }

    // Outputs that the new file supersedes.
    std::vector<std::string> m_supersededOutputs;

private:
    void ClassifyFile(const std::string& name);
    bool ChainForward();
    bool ChainBackward();
    bool AddToEstimate(CGKQLinkFileInfo& file);
    void UpdateEstimate(CGKQLinkFileInfo& file);
    void ShowLimitMessage(int id, int stringId);
    int IsLatest() const;

    CGKQSPDocument* m_document;
    CGKQSPBackupFileManager* m_backup = nullptr;
    CGKQSPUnitManager* m_units = nullptr;
    std::unique_ptr<CGKQLinkFileInfo> m_input;
    std::string m_folder, m_name;
    LinkFileList m_earlier, m_later, m_forward, m_backward, m_chain;
    LONGLONG m_startNumber = 0, m_currentNumber = 0;

    // Size estimate.
    bool m_limitReached = false;
    LONG m_largestScans = 0;
    long long m_estimatedSize = 0;
    int m_estimatedFiles = 0;
    long long m_estimatedMarks = 0;
    KQFileFifoHeaderR0102 m_estimateFifos[kMaxOutputFifos] = {};
    std::vector<LONG> m_estimateChannelFifo;  // estimate FIFO of each channel
    std::vector<LONG> m_estimateChannelBytes; // its sample size

    // The chain's time range and its end at the last chaining step.
    KQTime m_kqStart{}, m_kqEnd{};
    LONGLONG m_pcStart = 0, m_pcEnd = 0;
    KQTime m_kqEndCopy{};
    LONGLONG m_pcEndCopy = 0;
};

// Where a file's numbers run: only the low 32 bits count in a chain.
inline LONGLONG ChainNumber(LONGLONG fileNumber) {
    return fileNumber & 0xffffffffLL;
}
