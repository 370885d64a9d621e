// Backup-data files of a measurement (negative file numbers, written by the
// unit at a finer spacing), grouped by unit and FIFO, and the gap data built
// from them: per channel number, the pieces of backup records that can fill
// samples missing in the main data.
#pragma once

#include "LinkFileInfo.h"

#include <memory>
#include <vector>

struct CGKQSPBackupFifo {
    LONG key = -1; // low 16 bits of the file number's high word
    LONG interval = 0, factor = 0;
    std::vector<std::unique_ptr<CGKQLinkFileInfo>> files;
};

struct CGKQSPBackupUnit {
    LONG id = 0; // bits 16-30 of the file number's high word
    LONGLONG identity = 0;
    std::vector<std::unique_ptr<CGKQSPBackupFifo>> fifos;
};

class CGKQSPBackupFileManager {
public:
    void AddBackupFile(std::unique_ptr<CGKQLinkFileInfo> file);
    void Sort();
    bool Empty() const { return m_units.empty(); }
    CGKQSPBackupUnit* FindByIdentity(LONGLONG identity);

    std::vector<std::unique_ptr<CGKQSPBackupUnit>> m_units;
};

// One stretch of backup records of one channel.
struct CGKQSPLackData {
    KQTime firstTime{}, lastTime{};
    LONGLONG firstScan = 0, lastScan = 0;
    char path[MAX_PATH] = {};
    LONG unit = 0, fifo = 0, scanPosition = 0, type = 0;
    LONG recordOffset = 0;

    // Main sample indices [start, end] the piece covers on the main grid
    // starting at t0 with main step interval x factor.
    void ComputeRange(const KQTime& t0, LONG interval, LONG factor, long long* start,
                      long long* end);
    // n samples from the records offset + (h + k) x factor; 0 or a result.
    int Read(int h, int n, LONG factor, int sampleSize, BYTE* out) const;
};

struct CGKQSPLackDataInfo {
    LONG channel = 0;
    LONG interval = 0, factor = 0;
    std::vector<CGKQSPLackData> pieces;
};

class CGKQSPLackDataManager {
public:
    int BuildFrom(const CGKQSPBackupFileManager& backup);
    CGKQSPLackDataInfo* Find(LONG channel);

    std::vector<CGKQSPLackDataInfo> m_infos;
};
