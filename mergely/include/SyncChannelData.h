// Maps one source column onto its output FIFO's time grid: samples before
// the source's first sample and after its last are marked missing, the
// others are taken from the nearer source sample or interpolated between
// the two neighbours by the channel's type.
#pragma once

#include "SyncTypes.h"

#include <vector>

class CGKQSPChannelDataManager;
class CGKQSPDocument;

// The fixed mapping of one channel from source positions to output samples:
// output i lies at i * f on the grid, source sample 0 at g, one source step
// is h (all in unit milliseconds).
struct ResampleGrid {
    double f = 0, g = 0, h = 0;
    long long columnLength = 0;
    LONG count = 0;   // output samples
    LONG leadEnd = 0; // outputs before it lie before source sample 0
    LONG type = 0;
    int sourceSize = 4; // bytes of a source sample
    int outputSize = 4; // bytes of an output sample
};

// Where one channel's resampling stands between source windows.
struct ResampleCursor {
    LONG next = 0;               // the next output sample
    uint16_t lastStatusByte = 0; // low status byte of the latest right-hand neighbour
    // Source sample 0, and the sample just before the current window.
    uint16_t firstStatus = 0, carryStatus = 0;
    int32_t firstRaw = 0, carryRaw = 0;
};

// Resamples the outputs from cursor.next on whose source neighbours lie in
// the window of source positions [windowFirst, windowEnd) or just before
// it, writing at most `capacity` samples to out; the number written. Outputs
// that need a later window are left for it unless the window reaches the
// column's end. Windows are handed over in order, without gaps, and the
// first starts at position 0.
LONG ResampleWindow(const ResampleGrid& grid, ResampleCursor& cursor, const BYTE* window,
                    long long windowFirst, long long windowEnd, BYTE* out, LONG capacity);
// Lets the resampling use the processor's vector instructions (the default)
// or keeps it to the plain loop; both give the same bytes. True when the
// vector loop is in use.
bool UseVectorResampling(bool on);
// Takes the last sample of a finished window as the one before the next.
void EndWindow(const ResampleGrid& grid, ResampleCursor& cursor, const BYTE* window,
               long long windowFirst, long long windowEnd);

class CGKQSPSyncChannelData {
public:
    void Prepare(LONG largestScans, LONG n, LONG type, LONG flags);
    // The channel's count, type and flags without the output buffer.
    void SetChannel(LONG n, LONG type, LONG flags);
    void SetGrid(LONG interval, LONG factor, LONG channelNumber);
    void SetTimes(const KQTime& kqStart, const KQTime& kqEnd, const KQTime& fifoFirst,
                  const KQTime& fifoLast, LONGLONG pcStart, LONGLONG pcEnd, double clockRatio);
    void Reset();
    // The grid of a channel with the given time offset (microseconds) and
    // source sample size on the manager's timing and column.
    ResampleGrid MakeGrid(const CGKQSPChannelDataManager& manager, LONG timeOffsetMicros,
                          int sourceSize) const;
    // Resamples the manager's current channel (its source time offset in
    // microseconds) into the output buffer.
    void Resample(const CGKQSPChannelDataManager& manager, LONG timeOffsetMicros);

    const BYTE* Samples() const { return m_samples.data(); }
    BYTE* Samples() { return m_samples.data(); }
    LONG Count() const { return m_count; }
    int SampleSize() const { return m_sampleSize; }
    bool LargeChannel() const { return m_largeChannel; }
    LONG ChannelNumber() const { return m_channelNumber; }

    CGKQSPDocument* m_document = nullptr;
    LONGLONG m_pcFirst = 0, m_pcLast = 0;

private:
    LONG m_count = 0;
    int m_sampleSize = 4;
    LONG m_type = 0, m_flags = 0;
    LONG m_interval = 0, m_factor = 1, m_channelNumber = 0;
    bool m_largeChannel = false;
    std::vector<BYTE> m_samples;
};
