/*
 * Groups backup-data files into a tree of units, FIFOs and files by the parts of their 64-bit file
 * numbers, then turns that tree into one list of data pieces per channel. Files are added first,
 * then sorted, and BuildFrom then walks the tree, so a channel's pieces come out in the sorted
 * order. A piece keeps its file's path and positions rather than an open file, and Read opens the
 * file anew on each call. ComputeRange works out the record offset that Read passes on, so it has
 * to run before it.
 */
#include "BackupFiles.h"

#include <algorithm>
#include <cstring>

namespace {
// The shift is done unsigned, so a negative file number does not spread its sign bit.
LONG HighWord(LONGLONG fileNumber) {
    return static_cast<LONG>(static_cast<ULONGLONG>(fileNumber) >> 32);
}

// Ascending keys; entries with equal keys keep the order they were found in.
template <typename T, typename Key> void SortByKey(std::vector<T>& items, Key key) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return key(a) < key(b); });
}
} // namespace

void CGKQSPBackupFileManager::AddBackupFile(std::unique_ptr<CGKQLinkFileInfo> file) {
    const LONG high = HighWord(file->m_fileNumber);
    // File number 0x0002000100000005 gives unit key 2 and FIFO key 1; its low half, 5, orders the
    // file within the FIFO. The top bit is masked off.
    const LONG unitKey = (high >> 16) & 0x7FFF;
    const LONG fifoKey = high & 0xFFFF;
    CGKQSPBackupUnit* unit = nullptr;
    for (auto& u : m_units)
        if (u->id == unitKey) unit = u.get();
    if (!unit) {
        m_units.push_back(std::make_unique<CGKQSPBackupUnit>());
        unit = m_units.back().get();
        unit->id = unitKey;
        // Only the file that creates the unit sets its identity; later files with the same key
        // leave it alone.
        unit->identity = file->m_unitCount > 0 ? file->m_units[0].identity : 0;
    }
    CGKQSPBackupFifo* fifo = nullptr;
    for (auto& f : unit->fifos)
        if (f->key == fifoKey) fifo = f.get();
    if (!fifo) {
        unit->fifos.push_back(std::make_unique<CGKQSPBackupFifo>());
        fifo = unit->fifos.back().get();
        fifo->key = fifoKey;
    }
    if (!file->m_channels.empty()) {
        const KQFileChannelR0102& ch = file->m_channels.front();
        // The first channel's FIFO supplies the timing, and each later file overwrites it.
        if (const KQFileFifoHeaderR0102* h = file->Fifo(ch.unitIndex, ch.fifoIndex)) {
            fifo->interval = h->interval;
            fifo->factor = h->recordFactor;
        }
    }
    fifo->files.push_back(std::move(file));
}

void CGKQSPBackupFileManager::Sort() {
    SortByKey(m_units, [](const auto& u) { return u->id; });
    for (auto& u : m_units) {
        SortByKey(u->fifos, [](const auto& f) { return f->key; });
        for (auto& f : u->fifos)
            SortByKey(f->files,
                      [](const auto& file) { return static_cast<LONG>(file->m_fileNumber); });
    }
}

CGKQSPBackupUnit* CGKQSPBackupFileManager::FindByIdentity(LONGLONG identity) {
    for (auto& u : m_units)
        if (u->identity == identity) return u.get();
    return nullptr;
}

void CGKQSPLackData::ComputeRange(const KQTime& t0, LONG interval, LONG factor, long long* start,
                                  long long* end) {
    // Widened before multiplying, so a long interval times a large factor cannot overflow 32 bits.
    const long long step = static_cast<long long>(interval) * factor;
    // Start 1 with end 0 is an empty range, and this also keeps the divisions below from dividing
    // by zero.
    if (step <= 0) {
        *start = 1;
        *end = 0;
        return;
    }
    const long long a = TimeMillis(firstTime) - TimeMillis(t0);
    const long long b = TimeMillis(lastTime) - TimeMillis(t0);
    *start = a / step;
    *end = b / step;
    if (factor > 1) recordOffset = static_cast<LONG>((a % step) / interval);
    // A piece starting between grid points begins at the next one, and the offset becomes the
    // records to skip to reach it. With interval 100, factor 5 and a start 1200 ms after t0, start
    // goes from 2 to 3 and the offset from 2 to 3: 1200 + 3 * 100 = 1500.
    if (recordOffset != 0) {
        *start += 1;
        recordOffset = factor - recordOffset;
    }
}

int CGKQSPLackData::Read(int h, int n, LONG factor, int sampleSize, BYTE* out) const {
    // Cleared before the open, so a file that cannot be opened leaves zeros in the caller's
    // buffer.
    std::memset(out, 0, static_cast<std::size_t>(n) * sampleSize);
    CFilacio reader;
    if (int rc = reader.openReadFileInfo(path)) return rc;
    return reader.GetKqCfFileFifoScanDataByIndex(unit, fifo, scanPosition, nullptr, nullptr, out, n,
                                                 sampleSize, h, factor, recordOffset);
}

int CGKQSPLackDataManager::BuildFrom(const CGKQSPBackupFileManager& backup) {
    // Starting empty keeps a repeated call from listing pieces twice.
    m_infos.clear();
    for (const auto& unit : backup.m_units) {
        for (const auto& fifo : unit->fifos) {
            for (const auto& file : fifo->files) {
                for (const KQFileChannelR0102& ch : file->m_channels) {
                    const KQFileFifoHeaderR0102* h = file->Fifo(ch.unitIndex, ch.fifoIndex);
                    if (!h) continue;
                    // Looked up afresh for each channel, since adding an entry may move the others
                    // and leave older pointers dangling.
                    CGKQSPLackDataInfo* info = Find(ch.number);
                    if (!info) {
                        m_infos.push_back(CGKQSPLackDataInfo{});
                        info = &m_infos.back();
                        info->channel = ch.number;
                    }
                    CGKQSPLackData piece;
                    piece.firstTime = h->firstTime;
                    piece.lastTime = h->lastTime;
                    piece.firstScan = h->firstScan;
                    piece.lastScan = h->lastScan;
                    std::strcpy(piece.path, file->m_path);
                    piece.unit = ch.unitIndex;
                    piece.fifo = ch.fifoIndex;
                    piece.scanPosition = ch.scanPosition;
                    piece.type = ch.type;
                    info->pieces.push_back(piece);
                    // The last piece added decides the channel's interval and factor.
                    info->interval = h->interval;
                    info->factor = h->recordFactor;
                }
            }
        }
    }
    return 0;
}

CGKQSPLackDataInfo* CGKQSPLackDataManager::Find(LONG channel) {
    for (auto& info : m_infos)
        if (info.channel == channel) return &info;
    return nullptr;
}
