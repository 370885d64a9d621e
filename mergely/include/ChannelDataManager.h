// Reads one source FIFO's PC times and channel samples over the chain into
// continuous columns (gaps between files marked missing, filled from backup
// data where it exists) and estimates the FIFO's real timing from the PC
// time stamps.
#pragma once

#include "SyncTypes.h"

#include <cstdlib>
#include <cstring>
#include <functional>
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

// Takes the windows of source columns in order, each covering source
// positions [firstPosition, firstPosition + count) of every channel of the
// FIFO. For a window, channel() is called once per channel, on several
// threads (thread is the index RunParallel gives) and while the next window
// is being read, with the channel's column in the window, and beside()
// (when set) once on one of those
// threads, to pass on what the window before produced; then done() on the
// calling thread, whose non-zero result stops the reading.
struct SyncWindowSink {
    std::function<void(unsigned thread, LONG channel, const BYTE* column, long long firstPosition,
                       LONG count)>
        channel;
    std::function<int(long long firstPosition, LONG count)> done;
    std::function<void()> beside;
};

// Threads that share the synchronising work, and a loop over items
// [first, end) run on them; work gets the thread's index (below
// SyncThreadSlots()) and the item.
unsigned SyncWorkerThreads();
void RunParallel(LONG first, LONG end, const std::function<void(unsigned, LONG)>& work);
unsigned SyncThreadSlots();

class CGKQSPChannelDataManager {
public:
    CGKQSPChannelDataManager();

    // Prepares for one source FIFO; 0, or 8 when its columns do not fit the
    // buffers.
    int Setup(LONG columnLength, LONG fifoChannelCount);
    // Lays out the PC time table of the FIFO over the chain and reads its
    // first and last blocks; the others are read when first looked at.
    int ReadPCTimes(int unit, int fifo, const CGKQSPFileLinkManager& links);
    // One stamp of the table, read in when needed.
    LONGLONG PcTime(LONG index);
    void SetFifo(LONG flags, LONG interval, LONG factor);
    void EstimateTiming(double clockRatio);
    void ResetBatch();
    int ReadBatch(LONG firstPosition, const CGKQSPFileLinkManager& links,
                  const SyncChannelMapEntry* entries);
    void FillMissing(LONG count);
    void FillFromBackup(const SyncChannelMapEntry* entries, const KQTime& firstTime, LONG factor);

    // Reads every channel of the FIFO over the chain, in windows of
    // consecutive source positions handed to the sink in order: each file
    // is read once, in pieces of scans with all their channels; gaps between
    // files are marked missing. No backup data is filled in. After Setup and
    // with the FIFO's map entries.
    int StreamWindows(const CGKQSPFileLinkManager& links, const SyncChannelMapEntry* entries,
                      const SyncWindowSink& sink);
    // Source scans in each window of StreamWindows (the last may hold fewer).
    LONG WindowScans(const SyncChannelMapEntry* entries) const;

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

    // Bytes a window of every channel may take.
    std::size_t m_windowBytes = kSourceWindowBytes;

    // The first failure of a stamp read after ReadPCTimes, or 0.
    int m_pcError = 0;

    // Whether the FIFO is timed from its unit times (some file of the chain
    // stores no PC times): from the time of its first scan, placed on the PC
    // clock through the chain's start.
    bool m_unitTimed = false;
    KQTime m_unitFirst{}, m_originKq{};
    LONGLONG m_originPc = 0;

private:
    int LoadPcBlock(LONG block);

    // Where the PC time table's stamps come from: a piece of a file, or a
    // gap (null path) holding the stamp before it; which blocks are in.
    struct PcPiece {
        const char* path;
        LONG start, count, at;
    };
    static constexpr LONG kPcBlock = 65536;
    std::vector<PcPiece> m_pcPieces;
    std::vector<char> m_pcLoaded;

    BYTE* WindowSample(int window, LONG channel, LONG at);
    void FillWindowMissing(int window, LONG at, LONG count);

    // The two windows (one read while the other is taken): their buffers,
    // where each channel's column starts in them, each channel's sample
    // size and the low status byte of its latest sample read.
    std::unique_ptr<BYTE[]> m_window[2];
    std::size_t m_windowCapacity = 0;
    std::vector<std::size_t> m_windowOffsets;
    std::vector<int> m_windowSizes;
    std::vector<uint16_t> m_lastLow;

public:
    // Zeroed with calloc: large blocks come as fresh pages the system has
    // zeroed, so a page costs nothing until a column or stamp lands on it.
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<BYTE[], Free> m_samples;     // a batch of columns, up to kColumnSamples samples
    std::unique_ptr<LONGLONG[], Free> m_pcTimes; // the FIFO's PC times, up to kColumnSamples
    std::size_t m_sampleBytes = 0;               // room in m_samples
    LONG m_pcSlots = 0;                          // room in m_pcTimes
};

// Statuses and values of stored samples.
inline uint16_t SampleStatus(const BYTE* sample) {
    uint16_t s;
    std::memcpy(&s, sample, 2);
    return s;
}
