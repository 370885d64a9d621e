/*
 * Merges the FIFO headers of a measurement's chained files into one scan range per unit and FIFO,
 * then stretches those ranges with backup files that run past the chain's end. Build must come
 * first: it creates the units CheckBackup walks and stores the link manager pointer the probes
 * read through, so that manager has to outlive the units. CheckBackup pairs units with backup
 * units by identity, and a FIFO it extends gets an override that GetScanCount returns ahead of the
 * header's range. The same pass can remove files from the backup lists.
 */
#include "UnitModel.h"

#include "BackupFiles.h"
#include "ChannelDataManager.h"
#include "FileLinkManager.h"

#include <algorithm>
#include <cmath>

void CGKQSPFifo::Init(int index, const KQFileFifoHeaderR0102& header) {
    m_index = index;
    m_header = header;
}

// A scan number of -1 marks a header without scans. The first header with scans sets the start and
// later ones move only the end, so 0-49 followed by 50-99 gives 0-99, a count of 100. Nothing
// compares the numbers, so calls must come in chain order.
void CGKQSPFifo::Merge(const KQFileFifoHeaderR0102& header) {
    if (m_header.firstScan != -1) {
        if (header.lastScan != -1) {
            m_header.lastScan = header.lastScan;
            m_header.lastTime = header.lastTime;
        }
    } else if (header.firstScan != -1) {
        Init(m_index, header);
    }
}

LONG CGKQSPFifo::GetScanCount() const {
    if (m_hasOverride) return m_scanCountOverride;
    // Scan numbers count on past 32 bits in long measurements; the count is
    // their difference in 32 bits.
    return static_cast<LONG>(static_cast<ULONG>(m_header.lastScan) -
                             static_cast<ULONG>(m_header.firstScan) + 1u);
}

void CGKQSPUnitManager::Build(const CGKQSPFileLinkManager& links) {
    m_links = &links;
    // Starting from nothing also discards the count overrides left by an earlier CheckBackup.
    m_units.clear();
    const auto& chain = links.Chain();
    if (chain.empty()) return;
    const CGKQLinkFileInfo& first = *chain.front();
    for (int u = 0; u < first.m_unitCount; ++u) {
        CGKQSPUnit unit;
        unit.m_index = u;
        unit.m_word = first.m_units[u].word;
        unit.m_identity = first.m_units[u].identity;
        unit.m_links = &links;
        for (int f = 0; f < first.m_units[u].fifoCount; ++f) {
            CGKQSPFifo fifo;
            fifo.Init(f, first.m_fifos[u][f]);
            for (std::size_t i = 1; i < chain.size(); ++i)
                if (const KQFileFifoHeaderR0102* h = chain[i]->Fifo(u, f)) fifo.Merge(*h);
            unit.m_fifos.push_back(fifo);
        }
        m_units.push_back(std::move(unit));
    }
}

LONG CGKQSPUnitManager::GetFifoScanCount(int unit, int fifo) const {
    if (unit < 0 || unit >= static_cast<int>(m_units.size())) return 0;
    const CGKQSPUnit& u = m_units[unit];
    if (fifo < 0 || fifo >= static_cast<int>(u.m_fifos.size())) return 0;
    return u.m_fifos[fifo].GetScanCount();
}

// Returns 1 once a unit has found its backup partner, even if no count changed, and 0 when none
// has.
int CGKQSPUnitManager::CheckBackup(CGKQSPBackupFileManager& backup) {
    CGKQSPChannelDataManager manager;
    int result = 0;
    for (CGKQSPUnit& unit : m_units) {
        // The cast keeps the shift unsigned: 0x80000001 gives 0x8000, where a signed shift would
        // carry the sign down and miss the match.
        if ((static_cast<ULONG>(unit.m_word) >> 16) == 0x8000) continue;
        CGKQSPBackupUnit* match = backup.FindByIdentity(unit.m_identity);
        if (match) result = unit.ExtendFromBackup(manager, *match);
    }
    return result;
}

// Walks a FIFO's backup files in list order until one settles the count, then erases the files
// after it. With chained scans 0-99, a file of 50-149 spans the end and sets the count to 150; a
// next file starting at 200 goes.
int CGKQSPUnit::ExtendFromBackup(CGKQSPChannelDataManager& manager, CGKQSPBackupUnit& backup) {
    for (int i = 0; i < static_cast<int>(m_fifos.size()); ++i) {
        CGKQSPFifo& fifo = m_fifos[i];
        CGKQSPBackupFifo* source = nullptr;
        for (auto& bf : backup.fifos)
            if (bf->interval == fifo.m_header.interval) {
                source = bf.get();
                break;
            }
        if (!source) continue;
        const long long t = TimeMillis(fifo.m_header.lastTime);
        bool done = false;
        auto& files = source->files;
        // No increment here, because an erase moves the next file into position k.
        for (std::size_t k = 0; k < files.size();) {
            if (done) {
                if (k == 0) {
                    ++k;
                    continue;
                }
                files.erase(files.begin() + k);
                continue;
            }
            const CGKQLinkFileInfo& file = *files[k];
            const long long start = TimeMillis(file.m_kqStart);
            const long long end = TimeMillis(file.m_kqEnd);
            if (start < t && end <= t) {
                ++k;
                continue;
            }
            LONG count = 0;
            const int reach = ProbeBackup(manager, file, i, &count);
            if (reach == 1) {
                fifo.m_scanCountOverride = count;
                fifo.m_hasOverride = true;
                done = true;
                ++k;
            } else if (count == -1) {
                done = true;
                // When the very first file probed already lies past the end, the whole list stays
                // as it is and no override is set.
                if (k == 0) break;
                files.erase(files.begin() + k);
            } else if (k + 1 == files.size()) {
                // The last file still supplies the count although it falls short of the chain's
                // end on the PC clock.
                fifo.m_scanCountOverride = count;
                fifo.m_hasOverride = true;
                done = true;
                ++k;
            } else {
                ++k;
            }
        }
    }
    return 1;
}

// Returns 1 when the file spans the chain's PC end. Otherwise returns 0, with count -1 for a file
// starting at or after that end and the scans reached for one ending before it.
int CGKQSPUnit::ProbeBackup(CGKQSPChannelDataManager& manager, const CGKQLinkFileInfo& backupFile,
                            int fifo, LONG* count) {
    const CGKQSPFileLinkManager& links = *m_links;
    const LONGLONG pcEnd = links.PCEndCopy();
    const KQTime first = links.GetFifoFirstTime(m_index, fifo);
    LONG interval = 0, factor = 0, flags = 0;
    links.GetFifoParams(m_index, fifo, &interval, &factor, &flags);
    const LONG channels = links.GetChannelCount(m_index, fifo);
    const LONG scans = links.GetScanCount(m_index, fifo);
    const double ratio = links.GetClockRatio();

    int result = 0;
    if (manager.Setup(scans, channels) == 0) manager.ReadPCTimes(m_index, fifo, links);
    manager.SetFifo(flags, interval, factor);
    manager.EstimateTiming(ratio);

    // Scan indices of the backup file's ends on the FIFO's grid, counted in
    // whole milliseconds so that a time on the grid lands on its own index.
    const long long step = static_cast<long long>(interval) * factor;
    if (step <= 0) {
        *count = -1;
        return 0;
    }
    const long long f = TimeMillis(first);
    // With interval 100 and factor 2 a step is 200 ms, so an end 14900 ms after the first scan is
    // index 74 and the reach is 75 scans.
    const long long e = (TimeMillis(backupFile.m_kqEnd) - f) / step;
    const long long s = (TimeMillis(backupFile.m_kqStart) - f) / step;
    const LONGLONG pcE = ClampedLongLong(e * manager.m_pcPerScan + manager.m_pcScan0);
    const LONGLONG pcS = ClampedLongLong(s * manager.m_pcPerScan + manager.m_pcScan0);
    // Bounded: the column of the extended FIFO must fit the buffers.
    const LONG reach = static_cast<LONG>(std::clamp<long long>(e + 1, 0, kColumnSamples));
    if (pcE < pcEnd) {
        *count = reach;
    } else if (pcS >= pcEnd) {
        *count = -1;
    } else {
        *count = reach;
        result = 1;
    }
    return result;
}
