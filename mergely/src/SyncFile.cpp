#include "SyncFile.h"

#include "FileLinkManager.h"
#include "SPDocument.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {
std::string FolderOf(const char* path) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(path, drive, dir, nullptr, nullptr);
    return std::string(drive) + dir;
}
} // namespace

CGKQSyncFile::CGKQSyncFile(CGKQSPDocument* document, const CGKQSPFileLinkManager* links)
    : m_document(document), m_links(links) {
    m_data.m_document = document;
}

CGKQSyncFile::~CGKQSyncFile() = default;

void CGKQSyncFile::SetGapManager(CGKQSPLackDataManager* gaps) {
    m_gaps = gaps;
    m_data.m_gaps = gaps;
}

void CGKQSyncFile::CloseWriter() {
    m_writer.reset();
}

int CGKQSyncFile::MapWriteError(int writerResult, DWORD systemError) {
    if (systemError == ERROR_DISK_FULL) {
        CloseWriter();
        DeleteFile(m_tempPath.c_str());
    }
    return WriteFailureResult(writerResult, systemError);
}

int CGKQSyncFile::Create(const char* outputPath) {
    CloseWriter();
    if (std::strlen(outputPath) + 5 > MAX_PATH) return SYNC_BAD_PATH;
    m_tempPath = std::string(outputPath) + ".tmp";
    m_finalPath = outputPath;
    m_replaceFinal = false;

    auto* links = const_cast<CGKQSPFileLinkManager*>(m_links);
    if (int rc = links->ScanExistingOutputs(FolderOf(outputPath), ".kqs")) return rc;
    switch (links->GetOutputNameState(outputPath)) {
    case 0:
        break;
    case 1:
        m_replaceFinal = true;
        break;
    default:
        return SYNC_NAME_TAKEN;
    }

    const auto& chain = m_links->Chain();
    if (chain.empty()) return SYNC_INVALID_FILE;
    const int count = static_cast<int>(chain.size());
    const bool many = count >= 128;
    if (many) m_document->ShowStageProgress(0, 3);
    BuildChannelTable(*chain.front());
    for (int i = 1; i <= count; ++i) {
        MergeHeader(*chain[i - 1], i);
        if (many) m_document->ShowStageProgress(100 * i / count, 3);
    }
    if (int rc = ComputeTiming()) return rc;

    if (!m_writer) m_writer = std::make_unique<CFilacio>();
    DWORD error = 0;
    int rc = m_writer->OpenForWrite(m_tempPath.c_str(), &error);
    if (rc == 0) {
        std::vector<BYTE> image(static_cast<std::size_t>(m_headerSize), 0);
        BuildHeaderImage(image.data());
        rc = m_writer->EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()),
                                             &error);
    }
    if (rc) {
        const int result = MapWriteError(rc, error);
        CloseWriter();
        return result;
    }
    return 0;
}

void CGKQSyncFile::BuildChannelTable(const CGKQLinkFileInfo& first) {
    m_unitCount = 1;
    std::memset(m_unitSizes, 0, sizeof m_unitSizes);
    std::memset(m_units, 0, sizeof m_units);
    std::memset(m_fifoSizes, 0, sizeof m_fifoSizes);
    std::memset(m_fifos, 0, sizeof m_fifos);
    std::memset(m_outFifos, 0, sizeof m_outFifos);
    std::memset(m_outFifoSizes, 0, sizeof m_outFifoSizes);
    m_outFifoCount = 0;
    m_map.clear();

    auto slotOf = [&](const KQFileFifoHeaderR0102& src) {
        for (int k = 0; k < m_outFifoCount; ++k)
            if (m_outFifos[k].interval == src.interval &&
                m_outFifos[k].recordFactor == src.recordFactor)
                return k;
        return -1;
    };
    for (const KQFileChannelR0102& ch : first.m_channels) {
        const KQFileFifoHeaderR0102* src = first.Fifo(ch.unitIndex, ch.fifoIndex);
        if (!src || slotOf(*src) >= 0 || m_outFifoCount >= kMaxOutputFifos) continue;
        KQFileFifoHeaderR0102& out = m_outFifos[m_outFifoCount++];
        out.size = 72;
        out.flags |= 2;
        out.word8 |= 1;
        out.interval = src->interval;
        out.recordFactor = src->recordFactor;
    }

    // Channels in source scan-position order within each source FIFO, so
    // that a batch of neighbouring positions is read in one pass.
    std::vector<int> order(first.m_channels.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return first.m_channels[a].scanPosition < first.m_channels[b].scanPosition;
    });
    std::vector<KQFileChannelR0102> records;
    std::vector<int> recordIndex;
    for (int k = 0; k < m_outFifoCount; ++k) {
        for (int u = 0; u < first.m_unitCount; ++u) {
            for (int f = 0; f < first.m_units[u].fifoCount; ++f) {
                const KQFileFifoHeaderR0102& src = first.m_fifos[u][f];
                if (slotOf(src) != k) continue;
                for (int r : order) {
                    const KQFileChannelR0102& ch = first.m_channels[r];
                    if (ch.unitIndex != u || ch.fifoIndex != f) continue;
                    KQFileChannelR0102 out = ch;
                    out.unitIndex = 0;
                    out.fifoIndex = k;
                    out.scanPosition = m_outFifos[k].word52++;
                    records.push_back(out);
                    recordIndex.push_back(r);
                    m_map.push_back(SyncChannelMapEntry{u, f, ch.number, ch.type, ch.extra, k,
                                                        ch.scanPosition});
                }
            }
        }
    }
    // The block keeps the first file's record order; channels that found no
    // output FIFO are left out rather than stored as empty records.
    std::vector<int> byRecord(records.size());
    std::iota(byRecord.begin(), byRecord.end(), 0);
    std::stable_sort(byRecord.begin(), byRecord.end(),
                     [&](int a, int b) { return recordIndex[a] < recordIndex[b]; });
    m_channels.clear();
    for (int i : byRecord)
        m_channels.push_back(records[i]);
    m_unitHeader = KQFileUnitHeaderR0100{24, 0, 0, 0, m_outFifoCount};
}

void CGKQSyncFile::MergeHeader(const CGKQLinkFileInfo& file, int index) {
    if (index == 1) {
        m_byteOrder = file.m_byteOrder;
        m_fileType = file.m_fileType;
        m_timeZone = file.m_timeZone;
        m_guid = file.m_guid;
        m_fileNumber = file.m_fileNumber;
        m_startCondition = file.m_startCondition;
        m_pcStart = file.m_pcStart;
        m_kqStart = file.m_kqStart;
        m_version = static_cast<LONG>(KQ_FILE_VERSION);
        m_processed = 1;
        m_creator = 5;
        if (!m_flagsTaken) {
            m_flags = file.m_flags;
            m_flagsTaken = true;
        }
        if (file.m_word96 != 0) m_word96 = file.m_word96;
        m_comment = file.m_comment;
        m_channelSize = 232;
        m_alarmsPerChannel = file.m_alarmsPerChannel;
        m_alarmSize = file.m_alarmSize;
        m_constants = file.m_constants;
        m_constantSize = file.m_constantSize;
        m_math = file.m_math;
        m_mathSize = file.m_mathSize;
        m_timers = file.m_timers;
        m_timerSize = file.m_timerSize;
        m_groupCount = file.m_groupCount;
        m_groupSize = file.m_groupSize;
        m_slotsPerGroup = file.m_slotsPerGroup;
        m_slotSize = file.m_slotSize;
        m_groups = file.m_groups;
        m_guid2 = file.m_guid;
        m_unitCount = 1;
        m_marks.clear();
        m_refFiles.clear();
    }
    m_endCondition = file.m_endCondition;
    m_pcEnd = file.m_pcEnd;
    m_kqEnd = file.m_kqEnd;
    m_markSize = 32;
    m_marks.insert(m_marks.end(), file.m_marks.begin(), file.m_marks.end());
    m_refFiles.resize(index);
    m_refFiles[index - 1] = file.m_fileNumber;
    ComputeHeaderSize();
}

int CGKQSyncFile::ComputeTiming() {
    const auto& chain = m_links->Chain();
    const CGKQLinkFileInfo& last = *chain.back();
    if (last.m_pcEnd < last.m_pcStart) {
        const LONGLONG e = last.GetEndPCTime();
        if (e > last.m_pcStart) {
            m_pcEnd = e;
            if (chain.size() == 1)
                m_kqEnd =
                    CFilacio::MakeEndTime(last.m_kqEnd, last.m_pcEnd, m_kqStart, m_pcStart, e);
            else
                m_kqEnd =
                    CFilacio::MakeEndTime(m_kqStart, m_pcStart, last.m_kqStart, last.m_pcStart, e);
        }
    }
    const long long span = TimeMillis(m_kqEnd) - TimeMillis(m_kqStart);
    if (span <= 0) return SYNC_INVALID_FILE;
    m_clockRatio = (m_pcEnd - m_pcStart) * 0.001 / (span / 1000.0);
    if (std::fabs(m_clockRatio - 1) > 0.02) m_clockRatio = 1.0;

    m_largestScans = 0;
    long long unitSize = 28;
    for (int k = 0; k < m_outFifoCount; ++k) {
        KQFileFifoHeaderR0102& h = m_outFifos[k];
        LONG n = 0;
        if (h.interval != 0) {
            h.firstTime = GridRoundUp(m_kqStart, h.interval);
            h.lastTime = GridRoundDown(m_kqEnd, h.interval);
            n = GridStepCount(h.firstTime, h.lastTime,
                              static_cast<long long>(h.interval) * h.recordFactor);
        }
        h.firstScan = 0;
        h.lastScan = static_cast<LONGLONG>(n) - 1;
        long long scanBytes = 0;
        for (const SyncChannelMapEntry& e : m_map)
            if (e.outputFifo == k) scanBytes += (e.type & 0xFF) + 2;
        const long long size = 76 + ((h.flags & 0x10) ? 8LL * n : 0) +
                               ((h.flags & 0x20) ? 8LL * n : 0) + n * scanBytes;
        if (size > 0x7fffffff) return SYNC_TOTAL_SIZE_ZERO;
        m_outFifoSizes[k] = static_cast<LONG>(size);
        unitSize += size;
        m_largestScans = std::max(m_largestScans, n);
    }
    if (unitSize > 0x7fffffff) return SYNC_TOTAL_SIZE_ZERO;
    m_unitSize = static_cast<LONG>(unitSize);
    return 0;
}

int CGKQSyncFile::WriteData() {
    if (!m_writer) return SYNC_WRITE_ERROR;
    DWORD error = 0;
    m_progress = 0;
    m_document->ShowStageProgress(0, 4);
    if (int rc = m_writer->EditWriteKqFileUnitDataSizeHeader(m_unitSize, &m_unitHeader, &error))
        return MapWriteError(rc, error);

    long long total = 0;
    for (int k = 0; k < m_outFifoCount; ++k)
        total += (m_outFifos[k].lastScan - m_outFifos[k].firstScan + 1) * m_outFifos[k].word52;

    for (int k = 0; k < m_outFifoCount; ++k) {
        KQFileFifoHeaderR0102& out = m_outFifos[k];
        if (int rc = m_writer->EditWriteKqFileFifoDataSizeHeader(m_outFifoSizes[k], &out, &error))
            return MapWriteError(rc, error);
        const LONG n = static_cast<LONG>(out.lastScan - out.firstScan + 1);
        const double share = total > 0 ? (out.lastScan - out.firstScan + 1) * 100.0 / total : 0;
        const double step = share * 0.5;

        // The channels of this output FIFO, one source FIFO at a time.
        std::size_t e = 0;
        while (e < m_map.size()) {
            if (m_map[e].outputFifo != k) {
                ++e;
                continue;
            }
            std::size_t groupEnd = e;
            while (groupEnd < m_map.size() && m_map[groupEnd].outputFifo == k &&
                   m_map[groupEnd].unit == m_map[e].unit && m_map[groupEnd].fifo == m_map[e].fifo)
                ++groupEnd;
            const int unit = m_map[e].unit, fifo = m_map[e].fifo;
            const LONG channels = static_cast<LONG>(groupEnd - e);
            const LONG scans = m_links->GetScanCount(unit, fifo);
            if (int rc = m_data.Setup(scans, channels)) return rc;
            if (int rc = m_data.ReadPCTimes(unit, fifo, *m_links)) return rc;
            m_data.SetFifo(out.flags, out.interval, out.recordFactor);
            m_data.EstimateTiming(m_clockRatio);
            m_data.m_batchCount = 0;
            for (LONG p = 0; p < channels; p += m_data.m_batchCount) {
                m_data.m_progress = m_progress;
                m_data.m_progressStep = step;
                m_data.ResetBatch();
                if (int rc = m_data.ReadBatch(p, *m_links, m_map.data() + e + p)) return rc;
                m_progress = m_data.m_progress;
                if (m_data.m_batchCount <= 0) return SYNC_TOTAL_SIZE_ZERO;
                for (LONG j = 0; j < m_data.m_batchCount; ++j) {
                    const SyncChannelMapEntry& entry = m_map[e + p + j];
                    m_data.m_currentChannel = j;
                    if (!m_resampler) m_resampler = std::make_unique<CGKQSPSyncChannelData>();
                    m_resampler->Reset();
                    m_resampler->m_document = m_document;
                    m_resampler->Prepare(m_largestScans, n, entry.type, out.flags);
                    m_resampler->SetGrid(out.interval, out.recordFactor, entry.channel);
                    m_resampler->SetTimes(m_kqStart, m_kqEnd, out.firstTime, out.lastTime,
                                          m_pcStart, m_pcEnd, m_clockRatio);
                    m_resampler->Resample(m_data, entry.timeOffset);
                    if (int rc = m_writer->EditWriteKqFileFifoChannelData(
                            n, m_resampler->SampleSize(),
                            reinterpret_cast<char*>(m_resampler->Samples()), &error))
                        return MapWriteError(rc, error);
                    m_progress += step;
                    m_document->ShowStageProgress(static_cast<int>(m_progress), 4);
                }
            }
            e = groupEnd;
        }
    }
    return Finish();
}

int CGKQSyncFile::Finish() {
    CloseWriter();
    // The older output at this name goes only now that the new one is
    // complete; one the viewer holds is released through it first.
    if (m_replaceFinal)
        if (int rc = m_document->DeleteOutputWithRetry(m_finalPath.c_str())) return rc;
    if (!MoveFile(m_tempPath.c_str(), m_finalPath.c_str())) return MapWriteError(0, GetLastError());
    auto* links = const_cast<CGKQSPFileLinkManager*>(m_links);
    for (const std::string& older : links->m_supersededOutputs)
        if (older != m_finalPath) m_document->DeleteOutputWithRetry(older.c_str());
    links->m_supersededOutputs.clear();
    return 0;
}
