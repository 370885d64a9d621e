// The synchronised output (".kqs"): one unit with up to four FIFOs, one per
// (scan interval, factor) pair of the first chained file's channels, each on
// a regular time grid from the measurement's start to its end. It is written
// to "<output>.tmp" and renamed into place when complete.
#pragma once

#include "ChannelDataManager.h"
#include "LinkFileInfo.h"
#include "SyncChannelData.h"

#include <memory>
#include <string>
#include <vector>

class CGKQSPDocument;
class CGKQSPFileLinkManager;
class CGKQSPLackDataManager;

class CGKQSyncFile : public CGKQLinkFileInfo {
public:
    CGKQSyncFile(CGKQSPDocument* document, const CGKQSPFileLinkManager* links);
    ~CGKQSyncFile();

    int Create(const char* outputPath);
    int WriteData();
    // A writer failure as a run result; never 0 for a failure.
    int MapWriteError(int writerResult, DWORD systemError);
    void SetGapManager(CGKQSPLackDataManager* gaps);

    void BuildChannelTable(const CGKQLinkFileInfo& first);
    void MergeHeader(const CGKQLinkFileInfo& file, int index);
    int ComputeTiming();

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
    int Finish();
    void CloseWriter();

    CGKQSPDocument* m_document;
    const CGKQSPFileLinkManager* m_links;
    std::unique_ptr<CFilacio> m_writer;
    CGKQSPChannelDataManager m_data;
    std::unique_ptr<CGKQSPSyncChannelData> m_resampler;
    CGKQSPLackDataManager* m_gaps = nullptr;
    bool m_flagsTaken = false;
    double m_progress = 0;
};
