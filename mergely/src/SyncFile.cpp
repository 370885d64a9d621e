/*
 * Merges a chain of linked recording files into one output file whose channels are resampled onto
 * common time grids. Create comes first: it lays out channels from the first source file, folds in
 * the headers of the chain, works out times and block sizes, and writes the header to a temporary
 * file. WriteData then adds the sample columns, one output FIFO after another, and commits the
 * result under its final name. Both phases share the channel map, which ties source channels to
 * output FIFOs and whose order decides how columns are grouped and placed. An error while columns
 * are being written removes the temporary.
 */
#include "SyncFile.h"

#include "BackupFiles.h"
#include "FileLinkManager.h"
#include "SPDocument.h"

#include "Errdeck.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <numeric>

namespace {
// Returns drive and directory with the trailing separator kept, so "C:\data\run.kqs" gives
// "C:\data\"; a bare file name gives an empty string.
std::string FolderOf(const char* path) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(path, drive, dir, nullptr, nullptr);
    return std::string(drive) + dir;
}
} // namespace

// Both pointers are kept but never deleted here, so the document and the link manager must outlive
// this object.
CGKQSyncFile::CGKQSyncFile(CGKQSPDocument* document, const CGKQSPFileLinkManager* links)
    : m_document(document), m_links(links) {
    m_data.m_document = document;
}

// An object dropped halfway takes its temporary file with it. After Finish the temporary path is
// empty, so nothing is deleted.
CGKQSyncFile::~CGKQSyncFile() {
    DiscardTemporary();
}

// Must be set before WriteData. The pointer held here decides between the batch and window paths;
// with null, GroupHasBackupData reports false and the groups go through windows.
void CGKQSyncFile::SetGapManager(CGKQSPLackDataManager* gaps) {
    m_gaps = gaps;
    m_data.m_gaps = gaps;
}

void CGKQSyncFile::CloseWriter() {
    m_writer.reset();
}

// The writer goes first because Windows normally refuses to delete a file that is still open. A
// repeated call finds no writer and an empty path and changes nothing.
void CGKQSyncFile::DiscardTemporary() {
    CloseWriter();
    if (!m_tempPath.empty()) DeleteFile(m_tempPath.c_str());
    m_tempPath.clear();
}

// writerResult can be 0, as when Finish reports a failed commit; the system error is then the only
// hint to the cause.
int CGKQSyncFile::MapWriteError(int writerResult, DWORD systemError) {
    return WriteFailureResult(writerResult, systemError);
}

int CGKQSyncFile::Create(const char* outputPath) {
    // A temporary left by an earlier Create is removed before its path is overwritten, or nothing
    // would remember to delete it.
    DiscardTemporary();
    // With MAX_PATH at 260, a path of 255 characters is still accepted and one of 256 is refused.
    if (std::strlen(outputPath) + 5 > MAX_PATH) return SYNC_BAD_PATH;
    m_finalPath = outputPath;
    m_replaceFinal = false;

    // Scanning needs a non-const manager although the member is const. The cast is valid only
    // while the object behind the pointer was not itself created const.
    auto* links = const_cast<CGKQSPFileLinkManager*>(m_links);
    if (int rc = links->ScanExistingOutputs(FolderOf(outputPath), ".kqs")) return rc;
    // State 0 goes on as it is, state 1 goes on but has the commit replace the file at that name,
    // and other states refuse the name.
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
    // Has to come before chain.front(), which is undefined on an empty chain.
    if (chain.empty()) return SYNC_INVALID_FILE;
    const int count = static_cast<int>(chain.size());
    const bool many = count >= 128;
    if (many) m_document->ShowStageProgress(0, 3);
    // The channel layout comes from the first file alone. ComputeTiming needs both this table and
    // the merged start and end times, so it runs after the loop.
    BuildChannelTable(*chain.front());
    for (int i = 1; i <= count; ++i) {
        MergeHeader(*chain[i - 1], i);
        if (many) m_document->ShowStageProgress(100 * i / count, 3);
    }
    if (int rc = ComputeTiming()) return rc;

    if (!m_writer) m_writer = std::make_unique<CGKQSyncWriter>();
    DWORD error = 0;
    int rc = m_document->OpenOutputTemporary(*m_writer, m_finalPath, &m_tempPath, &error);
    if (rc == 0) {
        // Starts as zeros so that bytes BuildHeaderImage does not set still have a defined value
        // in the file.
        std::vector<BYTE> image(static_cast<std::size_t>(m_headerSize), 0);
        BuildHeaderImage(image.data());
        rc = m_writer->EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()),
                                             &error);
    }
    if (rc) {
        // The system error already sits in a local variable, so deleting the file here cannot
        // overwrite it before it is mapped.
        DiscardTemporary();
        return MapWriteError(rc, error);
    }
    return 0;
}

// Makes one output FIFO for each distinct pair of interval and record factor, in the order the
// channels first use them. Source FIFOs with intervals 100, 500 and 100 and equal factors give two
// outputs, and the channels of the first and third share output 0. Fills m_outFifos, m_map and
// m_channels.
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

    // Finds the output FIFO with the same interval and record factor, or -1. The channel loop uses
    // it to avoid duplicates and the map loop to place channels.
    auto slotOf = [&](const KQFileFifoHeaderR0102& src) {
        for (int k = 0; k < m_outFifoCount; ++k)
            if (m_outFifos[k].interval == src.interval &&
                m_outFifos[k].recordFactor == src.recordFactor)
                return k;
        return -1;
    };
    for (const KQFileChannelR0102& ch : first.m_channels) {
        const KQFileFifoHeaderR0102* src = first.Fifo(ch.unitIndex, ch.fifoIndex);
        // The count limit keeps the write below inside the fixed array.
        if (!src || slotOf(*src) >= 0 || m_outFifoCount >= kMaxOutputFifos) continue;
        KQFileFifoHeaderR0102& out = m_outFifos[m_outFifoCount++];
        out.size = 72;
        // The array was zeroed above, so these ORs start from 0.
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
    // The nesting puts the map in order of output FIFO, then source unit and FIFO, then scan
    // position. WriteAll finds its groups as unbroken runs in that order, so another nesting would
    // split them.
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
                    // word52 hands out positions and ends as the channel count: three channels get
                    // 0, 1 and 2 and leave it at 3. WriteAll multiplies by it for the progress
                    // total.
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
    // Sorts indices, not records: source record numbers 2, 0, 1 give the order 1, 2, 0. m_map
    // stays in write order, so an index into m_map does not fit m_channels.
    std::stable_sort(byRecord.begin(), byRecord.end(),
                     [&](int a, int b) { return recordIndex[a] < recordIndex[b]; });
    m_channels.clear();
    for (int i : byRecord)
        m_channels.push_back(records[i]);
    m_unitHeader = KQFileUnitHeaderR0100{24, 0, 0, 0, m_outFifoCount};
}

// Called with index counting up from 1. The first file supplies identity, start time and table
// sizes; end values are overwritten on each call, so the last file's remain, while marks
// accumulate.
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
        // While m_flagsTaken is set, a further Create on this object keeps the flags it already
        // has.
        if (!m_flagsTaken) {
            m_flags = file.m_flags;
            m_flagsTaken = true;
        }
        // A zero here leaves the previous value standing.
        if (file.m_word96 != 0) m_word96 = file.m_word96;
        m_comment = file.m_comment;
        m_channelSize = kqformat::kChannelRecordSize;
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
    // Relies on ascending calls: for index 3 the list grows to three entries and the number lands
    // in the last. A lower index later would cut entries off.
    m_refFiles.resize(index);
    m_refFiles[index - 1] = file.m_fileNumber;
    // Repeated for each file because the mark and file lists have just grown.
    ComputeHeaderSize();
}

int CGKQSyncFile::ComputeTiming() {
    const auto& chain = m_links->Chain();
    const CGKQLinkFileInfo& last = *chain.back();
    // An end before the start means the last file's recorded end is unusable. The replacement is
    // taken only if it lies after that file's start; otherwise the merged end times stay as they
    // are.
    if (last.m_pcEnd < last.m_pcStart) {
        const LONGLONG e = last.GetEndPCTime();
        if (e > last.m_pcStart) {
            m_pcEnd = e;
            // With a single file, its start is also the merged start, so the two reference points
            // of the other call would coincide; the file's recorded end pair is passed instead.
            if (chain.size() == 1)
                m_kqEnd =
                    CFilacio::MakeEndTime(last.m_kqEnd, last.m_pcEnd, m_kqStart, m_pcStart, e);
            else
                m_kqEnd =
                    CFilacio::MakeEndTime(m_kqStart, m_pcStart, last.m_kqStart, last.m_pcStart, e);
        }
    }
    const long long span = TimeMillis(m_kqEnd) - TimeMillis(m_kqStart);
    // Besides refusing an empty or reversed run, this keeps the division below from dividing by
    // zero.
    if (span <= 0) return SYNC_INVALID_FILE;
    // Ratio of PC time to recorded time. A PC difference of 3,603,000 against a span of 3,600,000
    // gives about 1.0008, which is kept; 1.05 is more than 2 percent off and becomes 1.0.
    m_clockRatio = PcDifference(m_pcEnd, m_pcStart) * 0.001 / (span / 1000.0);
    if (std::fabs(m_clockRatio - 1) > 0.02) m_clockRatio = 1.0;

    m_largestScans = 0;
    long long unitSize = 28;
    for (int k = 0; k < m_outFifoCount; ++k) {
        KQFileFifoHeaderR0102& h = m_outFifos[k];
        LONG n = 0;
        // With an interval of 0 there is no grid: n stays 0 and the block holds no samples.
        if (h.interval != 0) {
            h.firstTime = GridRoundUp(m_kqStart, h.interval);
            h.lastTime = GridRoundDown(m_kqEnd, h.interval);
            n = GridStepCount(h.firstTime, h.lastTime,
                              static_cast<long long>(h.interval) * h.recordFactor);
        }
        h.firstScan = 0;
        // lastScan is inclusive, so an empty FIFO gets -1 and WriteAll recovers n as last - first
        // + 1.
        h.lastScan = static_cast<LONGLONG>(n) - 1;
        long long scanBytes = 0;
        for (const SyncChannelMapEntry& e : m_map)
            if (e.outputFifo == k) scanBytes += kqformat::StoredSampleSize(e.type);
        // Summed in 64 bits because the product can pass the 32-bit range before it is checked.
        // With 1000 scans and channels storing 4 and 6 bytes, the last term is 10,000.
        const long long size = 4 + kqformat::kFifoHeaderSize +
                               kqformat::StampBytes(h.flags) * static_cast<long long>(n) +
                               n * scanBytes;
        if (size > 0x7fffffff) return SYNC_TOTAL_SIZE_ZERO;
        m_outFifoSizes[k] = static_cast<LONG>(size);
        unitSize += size;
        // The batch path passes this largest count to Prepare for each channel, since one
        // resampler serves FIFOs of different lengths.
        m_largestScans = std::max(m_largestScans, n);
    }
    if (unitSize > 0x7fffffff) return SYNC_TOTAL_SIZE_ZERO;
    m_unitSize = static_cast<LONG>(unitSize);
    return 0;
}

// Writes samples at an offset counted from the start of the current FIFO's data. The writer moves
// only by relative steps, so m_dataPosition must mirror its position: with the mirror at 1000, a
// piece at 4000 moves it by 3000. The lock covers move, write and update together, as several
// threads call this.
int CGKQSyncFile::WriteColumnPiece(long long at, LONG count, int size, BYTE* samples,
                                   DWORD* error) {
    std::lock_guard<std::mutex> lock(m_writeLock);
    if (!m_writer) return FILE_ACCESS_WRITE;
    if (m_writer->MoveWritePosition(at - m_dataPosition)) return FILE_ACCESS_WRITE;
    // Set before the write because the move has already happened, even if the write then fails.
    m_dataPosition = at;
    if (int rc = m_writer->EditWriteKqFileFifoChannelData(count, size,
                                                          reinterpret_cast<char*>(samples), error))
        return rc;
    m_dataPosition = at + static_cast<long long>(count) * size;
    return 0;
}

int CGKQSyncFile::WriteData() {
    // A run that ends early leaves no part of a file behind.
    const int rc = WriteAll();
    if (rc) DiscardTemporary();
    return rc;
}

int CGKQSyncFile::WriteAll() {
    // Without a writer there is nothing to continue: Create has not succeeded, or Finish has
    // already closed the file.
    if (!m_writer) return SYNC_WRITE_ERROR;
    DWORD error = 0;
    m_progress = 0;
    m_document->ShowStageProgress(0, 4);
    if (int rc = m_writer->EditWriteKqFileUnitDataSizeHeader(m_unitSize, &m_unitHeader, &error))
        return MapWriteError(rc, error);

    // Total output samples, scans times channels over the FIFOs, as the base for progress.
    long long total = 0;
    for (int k = 0; k < m_outFifoCount; ++k)
        total += (m_outFifos[k].lastScan - m_outFifos[k].firstScan + 1) * m_outFifos[k].word52;

    for (int k = 0; k < m_outFifoCount; ++k) {
        KQFileFifoHeaderR0102& out = m_outFifos[k];
        if (int rc = m_writer->EditWriteKqFileFifoDataSizeHeader(m_outFifoSizes[k], &out, &error))
            return MapWriteError(rc, error);
        const LONG n = static_cast<LONG>(out.lastScan - out.firstScan + 1);
        // Percent for one channel of this FIFO. With FIFOs of 1000 scans by 3 channels and 500 by
        // 2, the total is 4000, so a channel counts 25 or 12.5 and the five add up to 100. Half
        // goes to the output side, while the other half is handed to m_data as its progress step.
        const double share = total > 0 ? (out.lastScan - out.firstScan + 1) * 100.0 / total : 0;
        const double step = share * 0.5;

        // The channel columns follow one another in map order.
        m_columnOffsets.assign(m_map.size(), 0);
        long long dataBytes = 0;
        for (std::size_t e = 0; e < m_map.size(); ++e) {
            if (m_map[e].outputFifo != k) continue;
            m_columnOffsets[e] = dataBytes;
            // A low type byte of 2 takes 4 bytes a sample, others 6. With 1000 scans and one
            // column of each kind, the offsets are 0 and 4000 and the total 10,000.
            // WriteGroupInWindows uses the same rule for its output size; if the two differed,
            // columns would overlap or leave holes.
            dataBytes += static_cast<long long>(n) * ((m_map[e].type & 0xFF) + 2 == 4 ? 4 : 6);
        }
        // Offset 0 is the place right after the FIFO header just written.
        m_dataPosition = 0;

        // The channels of this output FIFO, one source FIFO at a time.
        std::size_t e = 0;
        while (e < m_map.size()) {
            if (m_map[e].outputFifo != k) {
                ++e;
                continue;
            }
            // Extends over entries with the same output FIFO and the same source unit and FIFO;
            // these channels are read together.
            std::size_t groupEnd = e;
            while (groupEnd < m_map.size() && m_map[groupEnd].outputFifo == k &&
                   m_map[groupEnd].unit == m_map[e].unit && m_map[groupEnd].fifo == m_map[e].fifo)
                ++groupEnd;
            const Group group{k, e, static_cast<LONG>(groupEnd - e), n, step};
            const int unit = m_map[e].unit, fifo = m_map[e].fifo;
            const LONG scans = m_links->GetScanCount(unit, fifo);
            if (int rc = m_data.Setup(scans, group.channels)) return rc;
            if (int rc = m_data.ReadPCTimes(unit, fifo, *m_links)) return rc;
            m_data.SetFifo(out.flags, out.interval, out.recordFactor);
            m_data.EstimateTiming(m_clockRatio);
            // EstimateTiming returns nothing here and reports trouble through this member, so it
            // has to be checked before any samples are read.
            if (m_data.m_pcError) return m_data.m_pcError;
            const int rc =
                GroupHasBackupData(group) ? WriteGroupInBatches(group) : WriteGroupInWindows(group);
            if (rc) return rc;
            e = groupEnd;
        }
        // The next FIFO starts after this one's last column.
        if (!m_writer || m_writer->MoveWritePosition(dataBytes - m_dataPosition))
            return MapWriteError(FILE_ACCESS_WRITE, 0);
    }
    return Finish();
}

// Both write paths set up their channels here, so they share the same grid and times. Reset comes
// first because the object is reused from channel to channel.
void CGKQSyncFile::PrepareChannel(CGKQSPSyncChannelData& data, const Group& group,
                                  std::size_t entry) {
    const KQFileFifoHeaderR0102& out = m_outFifos[group.fifo];
    data.Reset();
    data.m_document = m_document;
    data.SetGrid(out.interval, out.recordFactor, m_map[entry].channel);
    data.SetTimes(m_kqStart, m_kqEnd, out.firstTime, out.lastTime, m_pcStart, m_pcEnd,
                  m_clockRatio);
}

// One channel with backup data is enough to send the whole group through batches.
bool CGKQSyncFile::GroupHasBackupData(const Group& group) const {
    if (!m_gaps) return false;
    for (LONG j = 0; j < group.channels; ++j)
        if (m_gaps->Find(m_map[group.first + j].channel)) return true;
    return false;
}

// Every channel of the source FIFO from windows of its scans: each window's
// channels are resampled on several threads into an arena, a slot per
// channel, while the next window is read and the arena of the window before
// is written (in one step beside the resampling, so that no thread waits for
// another piece by piece); the two arenas alternate. On one usable core
// each channel's outputs are written as soon as they are made, from a
// buffer that stays in the cache.
int CGKQSyncFile::WriteGroupInWindows(const Group& group) {
    const LONG channels = group.channels;
    const std::size_t first = group.first;
    std::vector<ResampleGrid> grids(channels);
    // A cursor carries a channel's next output index from window to window, so the windows of one
    // channel must be resampled in order, while different channels do not depend on each other.
    std::vector<ResampleCursor> cursors(channels);
    CGKQSPSyncChannelData data;
    for (LONG j = 0; j < channels; ++j) {
        const SyncChannelMapEntry& entry = m_map[first + j];
        PrepareChannel(data, group, first + j);
        data.SetChannel(group.n, entry.type, m_outFifos[group.fifo].flags);
        grids[j] = data.MakeGrid(m_data, entry.timeOffset, (entry.type & 0xFF) + 2 == 4 ? 4 : 6);
    }
    // A slot holds a window's outputs on a grid as fine as the source, and
    // a window's worth of outputs when the source has no samples.
    std::size_t scanBytes = 0;
    for (const ResampleGrid& grid : grids)
        scanBytes += grid.outputSize;
    // For 10,000 window scans, a window of 1,000,000 bytes and 10 bytes per output scan, this
    // gives 100,000 + 16 samples. The upper bound keeps the arena within 31 bits, and the inner
    // maximum avoids dividing by zero.
    const LONG slotSamples = static_cast<LONG>(std::min<std::size_t>(
        std::max<std::size_t>(m_data.WindowScans(m_map.data() + first),
                              m_data.m_windowBytes / std::max<std::size_t>(scanBytes, 1)) +
            16,
        0x7fffffff / std::max<std::size_t>(scanBytes, 1)));
    std::vector<std::size_t> slotOffsets(channels);
    std::size_t arenaBytes = 0;
    for (LONG j = 0; j < channels; ++j) {
        // Slots lie back to back: with 100,016 samples and sizes 4 and 6, they start at 0 and
        // 400,064 and the arena takes 1,000,160 bytes.
        slotOffsets[j] = arenaBytes;
        arenaBytes += static_cast<std::size_t>(slotSamples) * grids[j].outputSize;
    }
    // With one worker the arenas stay null and samples go through the per-thread buffers instead.
    const bool writeAtOnce = SyncWorkerThreads() == 1;
    std::unique_ptr<BYTE[]> arenas[2];
    for (auto& arena : arenas) {
        if (writeAtOnce) break;
        // The non-throwing form turns a lack of memory into a message and an error code.
        arena.reset(new (std::nothrow) BYTE[std::max<std::size_t>(arenaBytes, 1)]);
        if (!arena) {
            DisplayMessage(0, MSG_INSUFFICIENT_MEMORY_CLOSE, 0);
            return SYNC_WRITE_ERROR;
        }
    }
    // Buffers of one slot for each thread that writes at once, made when
    // first needed.
    std::vector<std::unique_ptr<BYTE[]>> own(writeAtOnce ? SyncThreadSlots() : 0);
    // Each slot's outputs: where they go in the FIFO's data and how many.
    struct Piece {
        long long at = 0;
        LONG count = 0;
    };
    std::vector<Piece> pieces[2] = {std::vector<Piece>(channels), std::vector<Piece>(channels)};
    // Index of the arena being resampled into; the other one is due for writing. Only windowDone
    // flips it.
    int filling = 0;

    // The first write failure, which ends the run.
    std::mutex failureLock;
    std::atomic<int> failure{0};
    DWORD failureError = 0;
    auto write = [&](long long at, LONG count, int size, BYTE* samples) {
        // A relaxed read is enough, since a thread that sees the failure late only attempts one
        // more write.
        if (count <= 0 || failure.load(std::memory_order_relaxed)) return;
        DWORD error = 0;
        if (const int rc = WriteColumnPiece(at, count, size, samples, &error)) {
            std::lock_guard<std::mutex> lock(failureLock);
            // Only the first failure is kept, and the lock keeps its result code and system error
            // together as a pair.
            if (!failure) {
                failureError = error;
                failure = rc;
            }
        }
    };
    auto writeArena = [&](int arena) {
        for (LONG j = 0; j < channels; ++j) {
            Piece& piece = pieces[arena][j];
            // An arena that holds no samples may be unallocated: its slot
            // address is formed only when there is something to write.
            if (piece.count > 0)
                write(piece.at, piece.count, grids[j].outputSize,
                      arenas[arena].get() + slotOffsets[j]);
            // Clearing the count keeps a slot from being written twice when writeArena is called
            // again for the same arena, as happens after the last window.
            piece.count = 0;
        }
    };
    LONG lastPercent = -1;

    // One channel of a window: its outputs that fall into the window, into
    // its slot of the filling arena.
    auto resample = [&](unsigned thread, LONG j, const BYTE* window, long long windowFirst,
                        LONG count) {
        // Each channel is handled by one thread per window, so its cursor and piece need no lock.
        const long long windowEnd = windowFirst + count;
        const int size = grids[j].outputSize;
        BYTE* slot;
        if (writeAtOnce) {
            std::unique_ptr<BYTE[]>& buffer = own.at(thread);
            // Six bytes is the larger of the two sample sizes, so one buffer serves every channel
            // its thread takes.
            if (!buffer) buffer.reset(new BYTE[static_cast<std::size_t>(slotSamples) * 6]);
            slot = buffer.get();
        } else {
            slot = arenas[filling].get() + slotOffsets[j];
        }
        Piece& piece = pieces[filling][j];
        for (;;) {
            // Read before ResampleWindow advances the cursor, because it is the index of the first
            // sample about to be made.
            const LONG from = cursors[j].next;
            const LONG got = ResampleWindow(grids[j], cursors[j], window, windowFirst, windowEnd,
                                            slot, slotSamples);
            // With a column offset of 4000, first sample 250 and 6 bytes a sample, the piece goes
            // to 5500.
            piece.at = m_columnOffsets[first + j] + static_cast<long long>(from) * size;
            piece.count = got;
            // A grid finer than the source fills the slot before the
            // window's end: that part is written at once.
            if (writeAtOnce || got == slotSamples) {
                write(piece.at, got, size, slot);
                piece.count = 0;
            }
            // A full slot may mean more outputs are waiting, so the loop runs again. If the slot
            // was filled exactly, the next pass yields 0 and writes nothing.
            if (got < slotSamples) break;
        }
        // The closing pass has no window, so there is nothing to carry over from it.
        if (window) EndWindow(grids[j], cursors[j], window, windowFirst, windowEnd);
    };
    // After every channel of a window: the progress, or the end of the run
    // on a failed write; the arena just filled is written beside the next
    // window.
    long long reported = 0; // outputs of all channels counted in the progress
    // Must run only when no thread is resampling or writing an arena, because both use the index
    // flipped here.
    auto windowDone = [&](long long, LONG) -> int {
        filling = 1 - filling;
        if (failure) return SYNC_WRITE_ERROR;
        long long outputs = 0;
        for (LONG j = 0; j < channels; ++j)
            outputs += cursors[j].next;
        if (group.n > 0) {
            // Counts only outputs made since the last call. With a step of 12.5, 1000 scans and
            // two channels that each advanced by 200, it adds 12.5 * 400 / 1000 = 5.
            m_data.m_progress += group.step * static_cast<double>(outputs - reported) / group.n;
            m_document->ShowStageProgress(static_cast<int>(m_data.m_progress), 4);
        }
        reported = outputs;
        // A long channel shows how far the slowest channel of the window got.
        if (group.n > kLargeChannelScans && group.n / 100 > 0) {
            LONG slowest = group.n;
            for (LONG j = 0; j < channels; ++j)
                slowest = std::min(slowest, cursors[j].next);
            // Of 250,000 scans, 50,000 done gives 50,000 / 2500 = 20. The integer divisor can
            // overshoot, as 1050 / 10 gives 105, hence the cap at 100.
            const LONG percent = std::min<LONG>(slowest / (group.n / 100), 100);
            if (percent != lastPercent) {
                lastPercent = percent;
                m_document->ShowChannelProgress(percent, 12, m_map[first].channel + 1);
            }
        }
        return 0;
    };

    // The running progress is lent to m_data for the stream and taken back at the end, if the
    // group succeeds.
    m_data.m_progress = m_progress;
    m_data.m_progressStep = group.step;
    int rc = m_data.StreamWindows(*m_links, m_map.data() + first,
                                  {resample, windowDone, [&] { writeArena(1 - filling); }});
    // A FIFO without source samples still fills its columns with missing
    // samples.
    if (rc == 0) {
        // The arena filled last still waits here, as it would only have been written beside
        // another window. It goes out before the closing pass, which starts behind the last source
        // scan and produces the remaining outputs.
        writeArena(1 - filling);
        RunParallel(0, channels, [&](unsigned thread, LONG j) {
            resample(thread, j, nullptr, m_data.m_columnLength, 0);
        });
        // Has to precede windowDone, which flips the index.
        writeArena(filling);
        rc = windowDone(m_data.m_columnLength, 0);
    }
    // Checked before rc because windowDone returns only a general write error, while this pair
    // holds the actual cause.
    if (failure) return MapWriteError(failure, failureError);
    if (rc) return rc;
    m_progress = m_data.m_progress;
    return 0;
}

// Channel batches over the whole column, for source FIFOs that take
// backup data into their gaps.
int CGKQSyncFile::WriteGroupInBatches(const Group& group) {
    const KQFileFifoHeaderR0102& out = m_outFifos[group.fifo];
    const std::size_t e = group.first;
    m_data.m_batchCount = 0;
    for (LONG p = 0; p < group.channels; p += m_data.m_batchCount) {
        // m_data advances the progress while reading, so the value is passed in before the batch
        // and fetched back after it.
        m_data.m_progress = m_progress;
        m_data.m_progressStep = group.step;
        m_data.ResetBatch();
        if (int rc = m_data.ReadBatch(p, *m_links, m_map.data() + e + p)) return rc;
        m_progress = m_data.m_progress;
        // A batch of no channels would leave p unchanged and repeat the loop forever.
        if (m_data.m_batchCount <= 0) return SYNC_TOTAL_SIZE_ZERO;
        for (LONG j = 0; j < m_data.m_batchCount; ++j) {
            const SyncChannelMapEntry& entry = m_map[e + p + j];
            m_data.m_currentChannel = j;
            // Made once and then reused for later channels and groups.
            if (!m_resampler) m_resampler = std::make_unique<CGKQSPSyncChannelData>();
            PrepareChannel(*m_resampler, group, e + p + j);
            m_resampler->Prepare(m_largestScans, group.n, entry.type, out.flags);
            m_resampler->Resample(m_data, entry.timeOffset);
            // The whole column is written as one piece of group.n samples, unlike the window path,
            // which writes it in parts.
            DWORD error = 0;
            if (int rc =
                    WriteColumnPiece(m_columnOffsets[e + p + j], group.n, m_resampler->SampleSize(),
                                     m_resampler->Samples(), &error))
                return MapWriteError(rc, error);
            // The output half of this channel's share; the reading half has come in through
            // m_data.
            m_progress += group.step;
            m_document->ShowStageProgress(static_cast<int>(m_progress), 4);
        }
    }
    return 0;
}

int CGKQSyncFile::Finish() {
    // The file must be closed before the commit, as Windows normally refuses to rename a file held
    // open.
    CloseWriter();
    // The older output at this name is replaced only now that the new one is
    // complete, in one step.
    const std::string temp = std::move(m_tempPath);
    // A moved-from string has no guaranteed content, so it is emptied explicitly. From here on
    // DiscardTemporary no longer touches the file.
    m_tempPath.clear();
    // GetLastError is read straight after the failed commit, before another system call can change
    // it.
    if (!m_document->CommitOutput(temp, m_finalPath, m_replaceFinal))
        return MapWriteError(0, GetLastError());
    auto* links = const_cast<CGKQSPFileLinkManager*>(m_links);
    // Older outputs go only once the new one is in place, so a failed commit leaves them alone.
    // The final path is skipped because it now names the new file.
    for (const std::string& older : links->m_supersededOutputs)
        if (older != m_finalPath) m_document->DeleteOutputWithRetry(older.c_str());
    // Emptied so that a later run does not try to delete the same files again.
    links->m_supersededOutputs.clear();
    return 0;
}
