// Reads one source FIFO's PC times and channel samples over the chain into
// continuous columns (gaps between files marked missing, filled from backup
// data where it exists) and estimates the FIFO's real timing from the PC
// time stamps.
#pragma once

#include "SyncTypes.h"

#include <cstring>
#include <memory>
#include <vector>

class CGKQSPFileLinkManager;
class CGKQSPLackDataManager;
class CGKQSPDocument;

// One output channel and where its samples come from.
struct SyncChannelMapEntry {
    LONG unit = 0, fifo = 0;
    LONG channel = 0;
    LONG type = 0;
    LONG timeOffset = 0; // microseconds
    LONG outputFifo = 0;
    LONG scanPosition = 0; // in the source FIFO
};

class CGKQSPChannelDataManager {
public:
    CGKQSPChannelDataManager();

    // Prepares for one source FIFO; 0, or 8 when its columns do not fit the
    // buffers.
    int Setup(LONG columnLength, LONG fifoChannelCount);
    int ReadPCTimes(int unit, int fifo, const CGKQSPFileLinkManager& links);
    void SetFifo(LONG flags, LONG interval, LONG factor);
    void EstimateTiming(double clockRatio);
    void ResetBatch();
    int ReadBatch(LONG firstPosition, const CGKQSPFileLinkManager& links,
                  const SyncChannelMapEntry* entries);
    void FillMissing(LONG count);
    void FillFromBackup(const SyncChannelMapEntry* entries, const KQTime& firstTime, LONG factor);

    // The current batch channel's column and its samples.
    const BYTE* Column(int channel) const;
    BYTE* Column(int channel);
    int SampleSize(int channel) const;

    // Timing results.
    double m_pcPerScan = 0;
    double m_unitPerScan = 0;
    LONGLONG m_pcScan0 = 0;
    LONG m_firstChange = -1, m_lastChange = -1;

    LONG m_columnLength = 0;
    LONG m_batchCapacity = 0;
    LONG m_fifoChannels = 0;
    LONG m_batchCount = 0, m_firstPosition = 0;
    int m_unit = 0, m_fifo = 0;
    int m_currentChannel = 0;
    LONG m_written = 0;
    LONG m_pcCount = 0;
    LONG m_flags = 0, m_interval = 0, m_factor = 0;
    double m_clockRatio = 1.0;
    std::vector<KQDllChReadBuffer> m_descriptors;
    CGKQSPLackDataManager* m_gaps = nullptr;
    CGKQSPDocument* m_document = nullptr;
    double m_progress = 0, m_progressStep = 0;
    // Whether the timing fell back to the nominal step.
    bool m_nominalTiming = false;

    std::unique_ptr<BYTE[]> m_samples;     // kColumnSamples samples of up to 6 bytes
    std::unique_ptr<LONGLONG[]> m_pcTimes; // kColumnSamples PC times
};

// Statuses and values of stored samples.
inline uint16_t SampleStatus(const BYTE* sample) {
    uint16_t s;
    std::memcpy(&s, sample, 2);
    return s;
}
