#include "ChannelDataManager.h"

#include "BackupFiles.h"
#include "FileLinkManager.h"
#include "SPDocument.h"

#include "Errdeck.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr std::size_t kColumnStride = 6; // bytes per sample slot of a column

LONG Scans(const KQFileFifoHeaderR0102& h) {
    return static_cast<LONG>(std::clamp<long long>(h.lastScan - h.firstScan + 1, 0, 0x7fffffff));
}
} // namespace

CGKQSPChannelDataManager::CGKQSPChannelDataManager() = default;

int CGKQSPChannelDataManager::Setup(LONG columnLength, LONG fifoChannelCount) {
    m_pcPerScan = m_unitPerScan = 0;
    m_pcScan0 = 0;
    m_firstChange = m_lastChange = -1;
    m_pcCount = 0;
    m_written = 0;
    m_batchCount = 0;
    m_nominalTiming = false;
    m_columnLength = std::max<LONG>(columnLength, 0);
    m_fifoChannels = std::max<LONG>(fifoChannelCount, 0);
    if (!m_samples || !m_pcTimes) {
        m_samples.reset(new (std::nothrow) BYTE[kSourceWindowBytes]);
        m_pcTimes.reset(new (std::nothrow) LONGLONG[kColumnSamples]);
        if (!m_samples || !m_pcTimes) {
            m_samples.reset();
            m_pcTimes.reset();
            DisplayMessage(0, MSG_INSUFFICIENT_MEMORY_CLOSE, 0);
            return SYNC_WRITE_ERROR;
        }
    }
    // A column longer than the buffer would leave no room for one channel.
    if (m_columnLength > kColumnSamples) return SYNC_TOTAL_SIZE_ZERO;
    m_batchCapacity = m_columnLength ? kColumnSamples / m_columnLength : m_fifoChannels;
    if (static_cast<LONG>(m_descriptors.size()) < m_batchCapacity)
        m_descriptors.resize(std::min<LONG>(m_batchCapacity, kMaxChannels));
    m_batchCapacity = std::min({m_batchCapacity, m_fifoChannels, LONG{kMaxChannels}});
    return 0;
}

int CGKQSPChannelDataManager::ReadPCTimes(int unit, int fifo, const CGKQSPFileLinkManager& links) {
    m_unit = unit;
    m_fifo = fifo;
    m_pcCount = 0;
    long long previousLast = 0;
    bool any = false;
    for (const auto& file : links.Chain()) {
        if (!file->FifoHasScans(unit, fifo)) continue;
        const KQFileFifoHeaderR0102& h = *file->Fifo(unit, fifo);
        if (any && h.firstScan > previousLast + 1) {
            const long long gap =
                std::min<long long>(h.firstScan - previousLast - 1, kColumnSamples - m_pcCount);
            const LONGLONG last = m_pcCount ? m_pcTimes[m_pcCount - 1] : 0;
            for (long long i = 0; i < gap; ++i)
                m_pcTimes[m_pcCount++] = last;
        }
        if (!any || h.firstScan > previousLast) previousLast = h.lastScan;
        any = true;
        const LONG count = std::min<LONG>(Scans(h), kColumnSamples - m_pcCount);
        if (count <= 0) continue;
        CFilacio reader;
        int rc = reader.openReadFileInfo(file->m_path);
        if (rc == 0)
            rc = reader.GetKqFileFifoPCTime(unit, fifo, m_pcTimes.get() + m_pcCount, count);
        m_pcCount += count;
        if (rc) return rc;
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
    const LONGLONG* pc = m_pcTimes.get();
    const LONG count = m_pcCount;
    const double nominal = static_cast<double>(m_interval) * m_factor;
    m_nominalTiming = false;

    LONG f = -1;
    if (count > 0) {
        f = 0;
        for (LONG i = 1; i < count; ++i)
            if (pc[i] != pc[0]) {
                f = i;
                break;
            }
    }
    // The last place where the stamp steps by about a whole scan or more.
    LONG l = m_lastChange;
    bool found = false;
    if (count > 0) {
        const LONGLONG last = pc[count - 1];
        for (LONG i = count - 2; i >= 0 && !found; --i) {
            if (pc[i] == last) continue;
            const double d = static_cast<double>(last - pc[i]);
            if (nominal > 0 && (d > nominal || std::fabs(nominal - d) * 100 / nominal <= 2)) {
                l = i + 1;
                found = true;
                break;
            }
            for (LONG j = i - 1; j >= 0; --j)
                if (pc[j] != pc[i]) {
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
    const double a = static_cast<double>(pc[f]);
    const double b = static_cast<double>(found ? pc[l] : pc[count - 1]);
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
    const double scan0 = pc[f] - f * m_pcPerScan;
    m_pcScan0 = static_cast<LONGLONG>(scan0);
    if (m_pcScan0 < 0) m_pcScan0 = pc[0];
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
        m_descriptors[i] = KQDllChReadBuffer{entries[i].type, (entries[i].type & 0xFF) + 2,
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
            if (h.interval > 60000) factor *= h.interval / 60000;
        } else if (h.firstScan > previousLast + 1) {
            FillMissing(
                static_cast<LONG>(std::min<long long>(h.firstScan - previousLast - 1, 0x7fffffff)));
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

void CGKQSPChannelDataManager::SetWindowLayout(LONG firstChannel, LONG endChannel) {
    m_windowFirst = firstChannel;
    m_windowEnd = endChannel;
    std::size_t scanBytes = 0;
    for (LONG j = firstChannel; j < endChannel; ++j)
        scanBytes += m_windowSizes[j];
    m_windowScans =
        static_cast<LONG>(std::min<std::size_t>(kSourceWindowBytes / scanBytes, 0x7fffffff));
    std::size_t offset = 0;
    for (LONG j = firstChannel; j < endChannel; ++j) {
        m_windowOffsets[j] = offset;
        offset += static_cast<std::size_t>(m_windowSizes[j]) * m_windowScans;
    }
}

const BYTE* CGKQSPChannelDataManager::WindowColumn(LONG channel) const {
    return m_samples.get() + m_windowOffsets[channel];
}

int CGKQSPChannelDataManager::ReadWindow(const char* path, const SyncChannelMapEntry* entries,
                                         LONG at, LONG count) {
    const LONG channels = m_windowEnd - m_windowFirst;
    for (LONG j = m_windowFirst; j < m_windowEnd; ++j)
        m_descriptors[j - m_windowFirst] = KQDllChReadBuffer{
            entries[j].type, m_windowSizes[j],
            m_samples.get() + m_windowOffsets[j] + static_cast<std::size_t>(at) * m_windowSizes[j],
            entries[j].timeOffset};
    CFilacio reader;
    int rc = reader.openReadFileInfo(path);
    if (rc == 0)
        rc = reader.GetKqFileFifoData(m_unit, m_fifo, entries[m_windowFirst].scanPosition, count,
                                      channels, m_descriptors.data());
    return rc;
}

// The low status byte of each channel's sample at `at`, which the missing
// samples after it carry.
void CGKQSPChannelDataManager::KeepLastStatus(LONG at) {
    for (LONG j = m_windowFirst; j < m_windowEnd; ++j)
        m_lastLow[j] = SampleStatus(m_samples.get() + m_windowOffsets[j] +
                                    static_cast<std::size_t>(at) * m_windowSizes[j]) &
                       0xFF;
}

void CGKQSPChannelDataManager::FillWindowMissing(LONG at, LONG count) {
    for (LONG j = m_windowFirst; j < m_windowEnd; ++j) {
        const int size = m_windowSizes[j];
        const uint16_t status = kMissingStatus | m_lastLow[j];
        BYTE* s = m_samples.get() + m_windowOffsets[j] + static_cast<std::size_t>(at) * size;
        std::memset(s, 0, static_cast<std::size_t>(count) * size);
        for (LONG k = 0; k < count; ++k, s += size)
            std::memcpy(s, &status, 2);
    }
}

int CGKQSPChannelDataManager::StreamWindows(const CGKQSPFileLinkManager& links,
                                            const SyncChannelMapEntry* entries,
                                            const SyncWindowSink& sink) {
    const LONG channels = m_fifoChannels;
    if (channels <= 0 || !m_samples) return 0;
    m_windowSizes.resize(channels);
    m_windowOffsets.resize(channels);
    m_lastLow.assign(channels, 0);
    for (LONG j = 0; j < channels; ++j)
        m_windowSizes[j] = (entries[j].type & 0xFF) + 2 == 4 ? 4 : 6;
    if (static_cast<LONG>(m_descriptors.size()) < channels) m_descriptors.resize(channels);
    SetWindowLayout(0, channels);

    long long position = 0; // source position of the window's first scan
    LONG filled = 0;        // scans held in the window
    auto flush = [&]() -> int {
        if (filled == 0) return 0;
        const int rc = sink(m_windowFirst, m_windowEnd, position, filled);
        position += filled;
        filled = 0;
        return rc;
    };
    auto fillMissing = [&](long long count) -> int {
        count = std::min<long long>(count, m_columnLength - position - filled);
        while (count > 0) {
            if (filled == m_windowScans)
                if (int rc = flush()) return rc;
            const LONG k = static_cast<LONG>(std::min<long long>(count, m_windowScans - filled));
            FillWindowMissing(filled, k);
            filled += k;
            count -= k;
        }
        return 0;
    };

    long long previousLast = 0;
    bool any = false;
    const int files = std::max(1, links.ChainedCount());
    for (const auto& file : links.Chain()) {
        if (!file->FifoHasScans(m_unit, m_fifo)) continue;
        const KQFileFifoHeaderR0102& h = *file->Fifo(m_unit, m_fifo);
        if (any && h.firstScan > previousLast + 1)
            if (int rc = fillMissing(h.firstScan - previousLast - 1)) return rc;
        if (!any || h.firstScan > previousLast) previousLast = h.lastScan;
        any = true;

        // Overlapping files may hold more scans than the column: the read
        // stops at the column's end.
        const LONG count =
            static_cast<LONG>(std::min<long long>(Scans(h), m_columnLength - position - filled));
        if (count > 0) {
            if (count > m_windowScans - filled)
                if (int rc = flush()) return rc;
            if (count <= m_windowScans) {
                const int rc = ReadWindow(file->m_path, entries, filled, count);
                KeepLastStatus(filled + count - 1);
                filled += count;
                if (rc) return rc;
            } else {
                // Too long for every channel at once: channel batches of the
                // whole file, each its own window.
                for (LONG b = 0; b < channels;) {
                    LONG e = b;
                    std::size_t bytes = 0;
                    while (e < channels &&
                           (e == b || bytes + static_cast<std::size_t>(m_windowSizes[e]) * count <=
                                          kSourceWindowBytes))
                        bytes += static_cast<std::size_t>(m_windowSizes[e++]) * count;
                    SetWindowLayout(b, e);
                    if (int rc = ReadWindow(file->m_path, entries, 0, count)) return rc;
                    KeepLastStatus(count - 1);
                    if (int rc = sink(b, e, position, count)) return rc;
                    b = e;
                }
                SetWindowLayout(0, channels);
                position += count;
            }
        }
        if (m_document) {
            m_progress += channels * m_progressStep / files;
            m_document->ShowStageProgress(static_cast<int>(m_progress), 4);
        }
    }
    if (int rc = fillMissing(m_columnLength - position - filled)) return rc;
    return flush();
}
