// The synchronised output (".kqs"): one unit with up to four FIFOs, one per
// (scan interval, factor) pair of the first chained file's channels, each on
// a regular time grid from the measurement's start to its end. It is written
// to a temporary beside the output and renamed into place when complete.
#pragma once

#include "ChannelDataManager.h"
#include "LinkFileInfo.h"
#include "SyncChannelData.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CGKQSPDocument;
class CGKQSPFileLinkManager;
class CGKQSPLackDataManager;

// The output's writer. The channel columns of a FIFO may be written in
// pieces, each at its own place in the FIFO's data.
using CGKQSyncWriter = CFilacio;

class CGKQSyncFile : public CGKQLinkFileInfo {
public:
    CGKQSyncFile(CGKQSPDocument* document, const CGKQSPFileLinkManager* links);
    ~CGKQSyncFile();

    int Create(const char* outputPath);
    int WriteData();
    // A writer failure as a run result; never 0 for a failure.
    int MapWriteError(int writerResult, DWORD systemError);
    void SetGapManager(CGKQSPLackDataManager* gaps);
    // Bytes a window of source scans may take (all channels of a FIFO).
    void SetWindowBytes(std::size_t bytes) { m_data.m_windowBytes = bytes; }

    void BuildChannelTable(const CGKQLinkFileInfo& first);
    void MergeHeader(const CGKQLinkFileInfo& file, int index);
    int ComputeTiming();

    // The temporary being written (empty when none) and the output's path.
    std::string m_tempPath, m_finalPath;
    LONG m_unitSize = 0;
    KQFileUnitHeaderR0100 m_unitHeader{};
    LONG m_outFifoCount = 0;
    LONG m_outFifoSizes[kMaxOutputFifos] = {};
    KQFileFifoHeaderR0102 m_outFifos[kMaxOutputFifos] = {};
    double m_clockRatio = 1.0;
    LONG m_largestScans = 0;
    std::vector<SyncChannelMapEntry> m_map;
    // The file at the output's name is an older output of this measurement,
    // replaced once the new file is complete.
    bool m_replaceFinal = false;

private:
    // One source FIFO's channels of output FIFO k, map entries [first,
    // first + channels), each written at its column's place.
    struct Group {
        int fifo;
        std::size_t first;
        LONG channels;
        LONG n;
        double step;
    };
    int WriteAll();
    int Finish();
    void CloseWriter();
    // Closes the writer and removes the unfinished temporary, if any.
    void DiscardTemporary();
    bool GroupHasBackupData(const Group& group) const;
    int WriteGroupInWindows(const Group& group);
    int WriteGroupInBatches(const Group& group);
    void PrepareChannel(CGKQSPSyncChannelData& data, const Group& group, std::size_t entry);
    // Writes count samples of a column at byte offset `at` of the FIFO's
    // data; safe from several threads. A writer result; *error the system
    // error of a failure.
    int WriteColumnPiece(long long at, LONG count, int size, BYTE* samples, DWORD* error);

    CGKQSPDocument* m_document;
    const CGKQSPFileLinkManager* m_links;
    std::unique_ptr<CGKQSyncWriter> m_writer;
    CGKQSPChannelDataManager m_data;
    std::unique_ptr<CGKQSPSyncChannelData> m_resampler;
    CGKQSPLackDataManager* m_gaps = nullptr;
    bool m_flagsTaken = false;
    double m_progress = 0;
    // Byte offset of each map entry's column in its FIFO's data, and where
    // the write position stands in the current FIFO's data.
    std::vector<long long> m_columnOffsets;
    long long m_dataPosition = 0;
    std::mutex m_writeLock;
};
