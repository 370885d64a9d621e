// Each source FIFO's scan range over the chain, by unit and FIFO of the
// first chained file; backup-data files may extend a FIFO past the end of
// the main data.
#pragma once

#include "LinkFileInfo.h"

#include <memory>
#include <vector>

class CGKQSPFileLinkManager;
class CGKQSPChannelDataManager;
class CGKQSPBackupFileManager;
struct CGKQSPBackupUnit;

class CGKQSPFifo {
public:
    void Init(int index, const KQFileFifoHeaderR0102& header);
    void Merge(const KQFileFifoHeaderR0102& header);
    LONG GetScanCount() const;

    int m_index = 0;
    KQFileFifoHeaderR0102 m_header{};
    LONG m_scanCountOverride = 0;
    bool m_hasOverride = false;
};

class CGKQSPUnit {
public:
    int ExtendFromBackup(CGKQSPChannelDataManager& manager, CGKQSPBackupUnit& backup);
    // 1 when the backup file reaches past the chain's end; count gets the
    // scans of the main FIFO up to the file's end (-1: the file starts at or
    // after the chain's end).
    int ProbeBackup(CGKQSPChannelDataManager& manager, const CGKQLinkFileInfo& backupFile, int fifo,
                    LONG* count);

    int m_index = 0;
    LONG m_word = 0;
    LONGLONG m_identity = 0;
    std::vector<CGKQSPFifo> m_fifos;
    const CGKQSPFileLinkManager* m_links = nullptr;
};

class CGKQSPUnitManager {
public:
    void Build(const CGKQSPFileLinkManager& links);
    int CheckBackup(CGKQSPBackupFileManager& backup);
    // 0 when the unit or FIFO is not modelled.
    LONG GetFifoScanCount(int unit, int fifo) const;

    std::vector<CGKQSPUnit> m_units;
    const CGKQSPFileLinkManager* m_links = nullptr;
};
