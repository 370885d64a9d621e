#include "ChannelDataManager.h"

#include "BackupFiles.h"
#include "FileLinkManager.h"
#include "SPDocument.h"

#include "Errdeck.h"
#include "platform/Files.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {
constexpr std::size_t kColumnStride = 6; // bytes per sample slot of a column

LONG Scans(const KQFileFifoHeaderR0102& h) {
    return ClampedScanCount(h.firstScan, h.lastScan);
}

// Bytes of scans below which a piece is not split further between threads
// (each part opens the file anew).
constexpr long long kLeastSplitBytes = 512 * 1024;

// count scans from time-order index start of the channels from the one at
// entries[0]'s scan position on, from scan records or channel blocks alike.
int ReadChannels(CFilacio& reader, int unit, int fifo, const SyncChannelMapEntry* entries,
                 LONG start, LONG count, LONG channels, KQDllChReadBuffer* buffers) {
    KQFileFifoHeaderR0102 h{};
    if (reader.GetKqFileFifoHeader(unit, fifo, &h)) return FILE_ACCESS_RANGE;
    if (count <= 0 || channels <= 0) return 0;
    return reader.GetKqFileFifoScans(unit, fifo, entries[0].scanPosition, start, count, channels,
                                     buffers, nullptr, nullptr);
}
} // namespace

unsigned SyncWorkerThreads() {
    return std::clamp(kq::WorkerPool::UsableCores(), 1u, 8u);
}

void RunParallel(LONG first, LONG end, const std::function<void(unsigned, LONG)>& work) {
    // On one usable core the pool's threads would only take turns, each
    // switch costing more than the item it runs.
    if (end - first <= 1 || SyncWorkerThreads() == 1) {
        for (LONG item = first; item < end; ++item)
            work(0, item);
        return;
    }
    // The threads are kept for the life of the process, so that the many
    // short loops of a run start without creating threads.
    kq::WorkerPool::Shared().Run(static_cast<size_t>(end - first), [&](unsigned thread, size_t i) {
        work(thread, first + static_cast<LONG>(i));
    });
}

unsigned SyncThreadSlots() {
    return kq::WorkerPool::Shared().Threads();
}

CGKQSPChannelDataManager::CGKQSPChannelDataManager() = default;

int CGKQSPChannelDataManager::Setup(LONG columnLength, LONG fifoChannelCount) {
    m_pcPerScan = m_unitPerScan = 0;
    m_pcScan0 = 0;
    m_firstChange = m_lastChange = -1;
    m_pcCount = 0;
    m_pcPieces.clear();
    m_pcError = 0;
    m_unitTimed = false;
    m_written = 0;
    m_batchCount = 0;
    m_nominalTiming = false;
    m_columnLength = std::max<LONG>(columnLength, 0);
    m_fifoChannels = std::max<LONG>(fifoChannelCount, 0);
    // A column longer than the buffer would leave no room for one channel.
    if (m_columnLength > kColumnSamples) return SYNC_TOTAL_SIZE_ZERO;
    m_batchCapacity = m_columnLength ? kColumnSamples / m_columnLength : m_fifoChannels;
    if (static_cast<LONG>(m_descriptors.size()) < m_batchCapacity)
        m_descriptors.resize(std::min<LONG>(m_batchCapacity, kMaxChannels));
    m_batchCapacity = std::min({m_batchCapacity, m_fifoChannels, LONG{kMaxChannels}});
    // The sample buffer holds one batch of columns (at most kColumnSamples
    // samples); it grows to the largest batch of the run.
    const std::size_t bytes = static_cast<std::size_t>(std::max<LONG>(m_batchCapacity, 1)) *
                              static_cast<std::size_t>(std::max<LONG>(m_columnLength, 1)) *
                              kColumnStride;
    if (m_sampleBytes < bytes) {
        m_samples.reset(static_cast<BYTE*>(std::calloc(bytes, 1)));
        m_sampleBytes = m_samples ? bytes : 0;
    }
    // The stamp table starts with room for the column; ReadPCTimes grows it
    // when the files hold more.
    const LONG stamps = std::max<LONG>(m_columnLength, 1);
    if (m_pcSlots < stamps) {
        m_pcTimes.reset(static_cast<LONGLONG*>(std::calloc(stamps, sizeof(LONGLONG))));
        m_pcSlots = m_pcTimes ? stamps : 0;
    }
    if (!m_samples || !m_pcTimes) {
        DisplayMessage(0, MSG_INSUFFICIENT_MEMORY_CLOSE, 0);
        return SYNC_WRITE_ERROR;
    }
    return 0;
}

int CGKQSPChannelDataManager::ReadPCTimes(int unit, int fifo, const CGKQSPFileLinkManager& links) {
    m_unit = unit;
    m_fifo = fifo;
    m_pcCount = 0;
    m_pcPieces.clear();
    m_pcLoaded.clear();
    m_pcError = 0;
    // A FIFO that stores no PC time in some file of the chain is timed from
    // its unit times: its first scan's time and the nominal step. The output
    // grid is in unit time, so nothing of the PC clock is needed.
    m_unitTimed = false;
    const CGKQLinkFileInfo* firstWithScans = nullptr;
    for (const auto& file : links.Chain()) {
        if (!file->FifoHasScans(unit, fifo)) continue;
        if (!firstWithScans) firstWithScans = file.get();
        if (!(file->Fifo(unit, fifo)->flags & kqformat::kFifoPCTimes)) m_unitTimed = true;
    }
    if (m_unitTimed) {
        const CGKQLinkFileInfo& origin = *links.Chain().front();
        m_originKq = origin.m_kqStart;
        m_originPc = origin.m_pcStart;
        m_unitFirst = firstWithScans->Fifo(unit, fifo)->firstTime;
        return 0;
    }
    // The table is laid out over the chain: each file's stamps at their
    // place, a gap between files holding the stamp before it. The timing
    // looks at the stamps near both ends, so blocks of the table are read
    // when first looked at; the first and last are read now.
    long long previousLast = 0;
    bool any = false;
    for (const auto& file : links.Chain()) {
        if (!file->FifoHasScans(unit, fifo)) continue;
        const KQFileFifoHeaderR0102& h = *file->Fifo(unit, fifo);
        if (any && ScansBetween(previousLast, h.firstScan) > 0) {
            const long long gap = std::min<long long>(ScansBetween(previousLast, h.firstScan),
                                                      kColumnSamples - m_pcCount);
            if (gap > 0) {
                m_pcPieces.push_back(PcPiece{nullptr, 0, static_cast<LONG>(gap), m_pcCount});
                m_pcCount += static_cast<LONG>(gap);
            }
        }
        if (!any || h.firstScan > previousLast) previousLast = h.lastScan;
        any = true;
        const LONG count = std::min<LONG>(Scans(h), kColumnSamples - m_pcCount);
        if (count <= 0) continue;
        m_pcPieces.push_back(PcPiece{file->m_path, 0, count, m_pcCount});
        m_pcCount += count;
    }
    // The stamp table grows to the longest of the run.
    if (m_pcSlots < m_pcCount) {
        m_pcTimes.reset(static_cast<LONGLONG*>(std::calloc(m_pcCount, sizeof(LONGLONG))));
        m_pcSlots = m_pcTimes ? m_pcCount : 0;
        if (!m_pcTimes) {
            m_pcCount = 0;
            m_pcPieces.clear();
            DisplayMessage(0, MSG_INSUFFICIENT_MEMORY_CLOSE, 0);
            return SYNC_WRITE_ERROR;
        }
    }
    const LONG blocks = (m_pcCount + kPcBlock - 1) / kPcBlock;
    m_pcLoaded.assign(blocks, 0);
    if (blocks > 0) {
        if (int rc = LoadPcBlock(0)) return rc;
        if (int rc = LoadPcBlock(blocks - 1)) return rc;
    }
    return 0;
}

LONGLONG CGKQSPChannelDataManager::PcTime(LONG index) {
    if (!m_pcPieces.empty() && !m_pcLoaded[index / kPcBlock]) LoadPcBlock(index / kPcBlock);
    return m_pcTimes[index];
}

int CGKQSPChannelDataManager::LoadPcBlock(LONG block) {
    m_pcLoaded[block] = 1;
    const LONG lo = block * kPcBlock, hi = std::min(m_pcCount, lo + kPcBlock);
    for (const PcPiece& piece : m_pcPieces) {
        const LONG from = std::max(lo, piece.at), to = std::min(hi, piece.at + piece.count);
        if (from >= to) continue;
        if (!piece.path) {
            const LONGLONG before = piece.at ? PcTime(piece.at - 1) : 0;
            std::fill(m_pcTimes.get() + from, m_pcTimes.get() + to, before);
            continue;
        }
        CFilacio reader;
        int rc = reader.openReadFileInfo(piece.path);
        if (rc == 0)
            rc = reader.GetKqFileFifoData(m_unit, m_fifo, 0, m_pcTimes.get() + from, nullptr,
                                          nullptr, to - from, 0, piece.start + (from - piece.at));
        if (rc) {
            // The run ends with the failure; the block reads as zeros till then.
            std::fill(m_pcTimes.get() + lo, m_pcTimes.get() + hi, 0);
            if (!m_pcError) m_pcError = rc;
            return rc;
        }
    }
    return 0;
}

void CGKQSPChannelDataManager::SetFifo(LONG flags, LONG interval, LONG factor) {
    m_flags = flags;
    m_interval = interval;
    m_factor = factor;
}

void CGKQSPChannelDataManager::EstimateTiming(double clockRatio) {
    m_clockRatio = clockRatio;
    auto pc = [this](LONG i) { return PcTime(i); };
    const LONG count = m_pcCount;
    const double nominal = static_cast<double>(m_interval) * m_factor;
    m_nominalTiming = false;

    if (m_unitTimed) {
        // Scan i lies i nominal steps after the first scan in unit time; its
        // PC time follows from the chain's start on the clock ratio, as the
        // output grid's does.
        m_firstChange = m_lastChange = -1;
        m_unitPerScan = nominal;
        m_pcPerScan = nominal * clockRatio;
        m_pcScan0 = SaturatedSum(
            m_originPc,
            ClampedLongLong((TimeMillis(m_unitFirst) - TimeMillis(m_originKq)) * clockRatio));
        return;
    }

    LONG f = -1;
    if (count > 0) {
        f = 0;
        for (LONG i = 1; i < count; ++i)
            if (pc(i) != pc(0)) {
                f = i;
                break;
            }
    }
    // The last place where the stamp steps by about a whole scan or more.
    LONG l = m_lastChange;
    bool found = false;
    if (count > 0) {
        const LONGLONG last = pc(count - 1);
        for (LONG i = count - 2; i >= 0 && !found; --i) {
            if (pc(i) == last) continue;
            const double d = PcDifference(last, pc(i));
            if (nominal > 0 && (d > nominal || std::fabs(nominal - d) * 100 / nominal <= 2)) {
                l = i + 1;
                found = true;
                break;
            }
            for (LONG j = i - 1; j >= 0; --j)
                if (pc(j) != pc(i)) {
                    l = j + 1;
                    found = true;
                    break;
                }
        }
    }
    m_firstChange = f;
    m_lastChange = found ? l : m_lastChange;

    if (count <= 0 || f < 0) {
        m_pcPerScan = nominal * clockRatio;
        m_unitPerScan = clockRatio != 0 ? m_pcPerScan / clockRatio : m_pcPerScan;
        m_pcScan0 = -1;
        return;
    }
    const double a = static_cast<double>(pc(f));
    const double b = static_cast<double>(found ? pc(l) : pc(count - 1));
    const long long n = found ? static_cast<long long>(l) - f : -1;
    if (n <= 0) {
        m_pcPerScan = nominal * clockRatio;
    } else {
        m_pcPerScan = (b - a) / n;
        const double expected = n * nominal * clockRatio;
        if (expected == 0 || std::fabs((b - a) / expected - 1) > 0.02) {
            m_pcPerScan = nominal * clockRatio;
            m_nominalTiming = true;
            if (m_document) m_document->ShowTimingNotice();
        }
    }
    m_unitPerScan = clockRatio != 0 ? m_pcPerScan / clockRatio : m_pcPerScan;
    const double scan0 = pc(f) - f * m_pcPerScan;
    m_pcScan0 = ClampedLongLong(scan0);
    if (m_pcScan0 < 0) m_pcScan0 = pc(0);
}

BYTE* CGKQSPChannelDataManager::Column(int channel) {
    return m_samples.get() + static_cast<std::size_t>(channel) * m_columnLength * kColumnStride;
}

const BYTE* CGKQSPChannelDataManager::Column(int channel) const {
    return m_samples.get() + static_cast<std::size_t>(channel) * m_columnLength * kColumnStride;
}

int CGKQSPChannelDataManager::SampleSize(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(m_descriptors.size())) return 6;
    return m_descriptors[channel].sampleSize == 4 ? 4 : 6;
}

void CGKQSPChannelDataManager::ResetBatch() {
    if (m_samples && m_batchCount > 0)
        std::memset(m_samples.get(), 0,
                    static_cast<std::size_t>(m_batchCount) * m_columnLength * kColumnStride);
    for (LONG i = 0; i < static_cast<LONG>(m_descriptors.size()) && i < m_batchCapacity; ++i)
        m_descriptors[i] = KQDllChReadBuffer{0, 0, Column(i), 0};
    m_written = 0;
}

int CGKQSPChannelDataManager::ReadBatch(LONG firstPosition, const CGKQSPFileLinkManager& links,
                                        const SyncChannelMapEntry* entries) {
    m_firstPosition = firstPosition;
    m_batchCount = std::max<LONG>(0, std::min(m_batchCapacity, m_fifoChannels - firstPosition));
    for (LONG i = 0; i < m_batchCount; ++i)
        m_descriptors[i] =
            KQDllChReadBuffer{entries[i].type, kqformat::StoredSampleSize(entries[i].type),
                              Column(i), entries[i].timeOffset};
    if (m_batchCount == 0) return 0;
    const LONG readPosition = entries[0].scanPosition;

    KQTime firstTime{};
    LONG factor = 1;
    long long previousLast = 0;
    bool any = false;
    const int files = std::max(1, links.ChainedCount());
    for (const auto& file : links.Chain()) {
        if (!file->FifoHasScans(m_unit, m_fifo)) continue;
        const KQFileFifoHeaderR0102& h = *file->Fifo(m_unit, m_fifo);
        if (!any) {
            firstTime = h.firstTime;
            factor = h.recordFactor;
            if (h.interval > 60000)
                factor = static_cast<LONG>(std::clamp<long long>(
                    static_cast<long long>(factor) * (h.interval / 60000), INT_MIN, INT_MAX));
        } else if (ScansBetween(previousLast, h.firstScan) > 0) {
            FillMissing(static_cast<LONG>(
                std::min<long long>(ScansBetween(previousLast, h.firstScan), 0x7fffffff)));
        }
        if (!any || h.firstScan > previousLast) previousLast = h.lastScan;
        any = true;

        // Overlapping files may hold more scans than the column: the read
        // stops at the column's end.
        const LONG count = std::min<LONG>(Scans(h), m_columnLength - m_written);
        if (count > 0) {
            for (LONG i = 0; i < m_batchCount; ++i)
                m_descriptors[i].next =
                    Column(i) + static_cast<std::size_t>(m_written) * m_descriptors[i].sampleSize;
            CFilacio reader;
            int rc = reader.openReadFileInfo(file->m_path);
            if (rc == 0)
                rc = reader.GetKqFileFifoData(m_unit, m_fifo, readPosition, count, m_batchCount,
                                              m_descriptors.data());
            m_written += count;
            if (rc) return rc;
        }
        if (m_document) {
            m_progress += m_batchCount * m_progressStep / files;
            m_document->ShowStageProgress(static_cast<int>(m_progress), 4);
        }
    }
    if (m_written < m_columnLength) FillMissing(m_columnLength - m_written);
    if (m_gaps) FillFromBackup(entries, firstTime, factor);
    return 0;
}

void CGKQSPChannelDataManager::FillMissing(LONG count) {
    count = std::min(count, m_columnLength - m_written);
    if (count <= 0) return;
    for (LONG i = 0; i < m_batchCount; ++i) {
        const int size = SampleSize(i);
        BYTE* column = Column(i);
        uint16_t low = 0;
        if (m_written > 0)
            low = SampleStatus(column + static_cast<std::size_t>(m_written - 1) * size) & 0xFF;
        const uint16_t status = kMissingStatus | low;
        for (LONG k = 0; k < count; ++k) {
            BYTE* s = column + static_cast<std::size_t>(m_written + k) * size;
            std::memset(s, 0, size);
            std::memcpy(s, &status, 2);
        }
    }
    m_written += count;
}

void CGKQSPChannelDataManager::FillFromBackup(const SyncChannelMapEntry* entries,
                                              const KQTime& firstTime, LONG factor) {
    std::vector<BYTE> buffer;
    for (LONG i = 0; i < m_batchCount; ++i) {
        CGKQSPLackDataInfo* info = m_gaps->Find(entries[i].channel);
        if (!info) continue;
        info->factor = factor;
        const int size = (entries[i].type & 0x2) ? 4 : 6;
        BYTE* column = Column(i);
        auto missing = [&](long long k) {
            return (SampleStatus(column + static_cast<std::size_t>(k) * size) & kMissingBits) != 0;
        };
        for (CGKQSPLackData& piece : info->pieces) {
            long long start = 0, end = 0;
            piece.ComputeRange(firstTime, info->interval, info->factor, &start, &end);
            if (start < 0 || start >= m_columnLength) continue;
            if (start > end) break;
            // The search and the copy stay within the column.
            const long long last = std::min<long long>(end, m_columnLength - 1);
            long long l = start;
            while (l <= last && !missing(l))
                ++l;
            if (l > last) break;
            long long m = last;
            while (m > l && !missing(m))
                --m;
            const int h = static_cast<int>(l - start);
            const int n = static_cast<int>(m - l + 1);
            buffer.resize(static_cast<std::size_t>(n) * size);
            if (piece.Read(h, n, info->factor, size, buffer.data()) == 0)
                std::memcpy(column + static_cast<std::size_t>(l) * size, buffer.data(),
                            buffer.size());
        }
    }
}

// ---- Windows of every channel ------------------------------------------------

BYTE* CGKQSPChannelDataManager::WindowSample(int window, LONG channel, LONG at) {
    return m_window[window].get() + m_windowOffsets[channel] +
           static_cast<std::size_t>(at) * m_windowSizes[channel];
}

// Missing samples at [at, at + count) of every channel; they keep the low
// status byte of the sample before them.
void CGKQSPChannelDataManager::FillWindowMissing(int window, LONG at, LONG count) {
    for (LONG j = 0; j < m_fifoChannels; ++j) {
        const int size = m_windowSizes[j];
        const uint16_t low =
            at > 0 ? SampleStatus(WindowSample(window, j, at - 1)) & 0xFF : m_lastLow[j];
        const uint16_t status = kMissingStatus | low;
        BYTE* s = WindowSample(window, j, at);
        std::memset(s, 0, static_cast<std::size_t>(count) * size);
        for (LONG k = 0; k < count; ++k, s += size)
            std::memcpy(s, &status, 2);
    }
}

LONG CGKQSPChannelDataManager::WindowScans(const SyncChannelMapEntry* entries) const {
    std::size_t scanBytes = 0;
    for (LONG j = 0; j < m_fifoChannels; ++j)
        scanBytes += kqformat::StoredSampleSize(entries[j].type) == 4 ? 4 : 6;
    return static_cast<LONG>(std::clamp<std::size_t>(
        m_windowBytes / std::max<std::size_t>(scanBytes, 1), 1, std::max<LONG>(m_columnLength, 1)));
}

int CGKQSPChannelDataManager::StreamWindows(const CGKQSPFileLinkManager& links,
                                            const SyncChannelMapEntry* entries,
                                            const SyncWindowSink& sink) {
    const LONG channels = m_fifoChannels;
    if (channels <= 0) return 0;
    m_windowSizes.resize(channels);
    m_windowOffsets.resize(channels);
    m_lastLow.assign(channels, 0);
    std::size_t scanBytes = 0;
    for (LONG j = 0; j < channels; ++j) {
        m_windowSizes[j] = kqformat::StoredSampleSize(entries[j].type) == 4 ? 4 : 6;
        scanBytes += m_windowSizes[j];
    }
    const LONG windowScans = WindowScans(entries);
    const std::size_t bytes = scanBytes * windowScans;
    if (m_windowCapacity < bytes) {
        m_windowCapacity = 0;
        for (auto& window : m_window) {
            window.reset(new (std::nothrow) BYTE[bytes]);
            if (!window) {
                DisplayMessage(0, MSG_INSUFFICIENT_MEMORY_CLOSE, 0);
                return SYNC_WRITE_ERROR;
            }
        }
        m_windowCapacity = bytes;
    }
    std::size_t offset = 0;
    for (LONG j = 0; j < channels; ++j) {
        m_windowOffsets[j] = offset;
        offset += static_cast<std::size_t>(m_windowSizes[j]) * windowScans;
    }

    // A window is planned piece by piece: parts of files and gaps between
    // them. When it is full its file pieces are read on several threads
    // while the sink takes the window read before, in the other buffer;
    // then its gaps are filled in order and it waits for the sink in turn.
    struct Piece {
        const char* path; // null for a gap
        LONG start, count, at;
        double progress; // share of the stage progress once read
    };
    std::vector<Piece> pieces;
    long long position = 0; // source position of the filling window's first scan
    LONG filled = 0;
    int filling = 0;          // the buffer being filled
    LONG ready = 0;           // scans of the read window in the other buffer
    long long readyFirst = 0; // its first source position
    // Hands the read window to the sink, beside the reads of `parts` into
    // the filling window when there are any; the reads' results.
    auto takeReady = [&](const std::vector<Piece>& parts, std::vector<int>& results) -> int {
        const LONG reads = static_cast<LONG>(parts.size());
        const LONG takes = ready > 0 ? channels : 0;
        // The sink's own step goes first, for it may take longest.
        const LONG own = takes > 0 && sink.beside ? 1 : 0;
        const BYTE* readyWindow = m_window[1 - filling].get();
        results.assign(parts.size(), 0);
        RunParallel(-own, reads + takes, [&](unsigned thread, LONG i) {
            if (i < 0) {
                sink.beside();
                return;
            }
            if (i >= reads) {
                const LONG j = i - reads;
                sink.channel(thread, j, readyWindow + m_windowOffsets[j], readyFirst, ready);
                return;
            }
            const Piece& p = parts[i];
            if (!p.path) return;
            std::vector<KQDllChReadBuffer> buffers(channels);
            for (LONG j = 0; j < channels; ++j)
                buffers[j] =
                    KQDllChReadBuffer{entries[j].type, m_windowSizes[j],
                                      WindowSample(filling, j, p.at), entries[j].timeOffset};
            CFilacio reader;
            int rc = reader.openReadFileInfo(p.path);
            if (rc == 0)
                rc = ReadChannels(reader, m_unit, m_fifo, entries, p.start, p.count, channels,
                                  buffers.data());
            results[i] = rc;
        });
        const int rc = takes ? sink.done(readyFirst, ready) : 0;
        ready = 0;
        return rc;
    };
    auto flush = [&]() -> int {
        if (filled == 0) return 0;
        std::vector<Piece> parts;
        for (const Piece& p : pieces) {
            const LONG n = p.path ? static_cast<LONG>(std::clamp<long long>(
                                        static_cast<long long>(p.count) *
                                            static_cast<long long>(scanBytes) / kLeastSplitBytes,
                                        1, SyncWorkerThreads()))
                                  : 1;
            for (LONG k = 0; k < n; ++k) {
                const LONG from = static_cast<LONG>(static_cast<long long>(p.count) * k / n);
                const LONG to = static_cast<LONG>(static_cast<long long>(p.count) * (k + 1) / n);
                parts.push_back(Piece{p.path, p.start + from, to - from, p.at + from, 0});
            }
        }
        std::vector<int> results;
        if (int rc = takeReady(parts, results)) return rc;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (results[i]) return results[i];
            if (!parts[i].path) FillWindowMissing(filling, parts[i].at, parts[i].count);
        }
        for (const Piece& p : pieces)
            m_progress += p.progress;
        if (m_document) m_document->ShowStageProgress(static_cast<int>(m_progress), 4);
        for (LONG j = 0; j < channels; ++j)
            m_lastLow[j] = SampleStatus(WindowSample(filling, j, filled - 1)) & 0xFF;
        ready = filled;
        readyFirst = position;
        filling = 1 - filling;
        position += filled;
        filled = 0;
        pieces.clear();
        return 0;
    };
    // Adds count scans of a file from its scan `start` on, or a gap.
    auto add = [&](const char* path, long long count, LONG start, double progress) -> int {
        const long long total = count;
        while (count > 0) {
            if (filled == windowScans)
                if (int rc = flush()) return rc;
            const LONG k = static_cast<LONG>(std::min<long long>(count, windowScans - filled));
            pieces.push_back(Piece{path, start, k, filled, progress * k / total});
            filled += k;
            start += k;
            count -= k;
        }
        return 0;
    };

    long long previousLast = 0;
    bool any = false;
    const int files = std::max(1, links.ChainedCount());
    const double fileProgress = channels * m_progressStep / files;
    for (const auto& file : links.Chain()) {
        if (!file->FifoHasScans(m_unit, m_fifo)) continue;
        const KQFileFifoHeaderR0102& h = *file->Fifo(m_unit, m_fifo);
        if (any && ScansBetween(previousLast, h.firstScan) > 0) {
            const long long gap = std::min<long long>(ScansBetween(previousLast, h.firstScan),
                                                      m_columnLength - position - filled);
            if (int rc = add(nullptr, gap, 0, 0)) return rc;
        }
        if (!any || h.firstScan > previousLast) previousLast = h.lastScan;
        any = true;
        // Overlapping files may hold more scans than the column: the read
        // stops at the column's end.
        const long long count = std::min<long long>(Scans(h), m_columnLength - position - filled);
        if (count > 0) {
            if (int rc = add(file->m_path, count, 0, fileProgress)) return rc;
        } else {
            m_progress += fileProgress;
        }
    }
    if (int rc = add(nullptr, m_columnLength - position - filled, 0, 0)) return rc;
    if (int rc = flush()) return rc;
    std::vector<int> none;
    return takeReady({}, none);
}
