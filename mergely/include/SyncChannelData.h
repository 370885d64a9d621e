// Maps one source column onto its output FIFO's time grid: samples before
// the source's first sample and after its last are marked missing, the
// others are taken from the nearer source sample or interpolated between
// the two neighbours by the channel's type.
#pragma once

#include "SyncTypes.h"

#include <vector>

class CGKQSPChannelDataManager;
class CGKQSPDocument;

class CGKQSPSyncChannelData {
public:
    void Prepare(LONG largestScans, LONG n, LONG type, LONG flags);
    void SetGrid(LONG interval, LONG factor, LONG channelNumber);
    void SetTimes(const KQTime& kqStart, const KQTime& kqEnd, const KQTime& fifoFirst,
                  const KQTime& fifoLast, LONGLONG pcStart, LONGLONG pcEnd, double clockRatio);
    void Reset();
    // Resamples the manager's current channel (its source time offset in
    // microseconds) into the output buffer.
    void Resample(const CGKQSPChannelDataManager& manager, LONG timeOffsetMicros);

    const BYTE* Samples() const { return m_samples.data(); }
    BYTE* Samples() { return m_samples.data(); }
    LONG Count() const { return m_count; }
    int SampleSize() const { return m_sampleSize; }

    CGKQSPDocument* m_document = nullptr;
    LONGLONG m_pcFirst = 0, m_pcLast = 0;

private:
    void WriteSample(LONG i, uint16_t status, int32_t value);
    void ReportProgress(LONG i);

    LONG m_count = 0;
    int m_sampleSize = 4;
    LONG m_type = 0, m_flags = 0;
    LONG m_interval = 0, m_factor = 1, m_channelNumber = 0;
    bool m_largeChannel = false;
    uint16_t m_lastStatusByte = 0;
    std::vector<BYTE> m_samples;
};
