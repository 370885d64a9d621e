// Alarm intervals of one channel, found from the alarm bits of its status
// words in time order.
#include "Filacio.h"

#include "ByteOrder.h"
#include "HeaderLayout.h"

#include <algorithm>

using namespace filacio;

namespace {
// This is both the size of the walk's read buffer and the largest record it takes, so at least one
// whole record fits into a chunk.
constexpr int kChunkBytes = 64 * 1024;
using kqformat::StampBytes;
} // namespace

// Bit 0x01 of the FIFO flags picks the walk: set, the FIFO is a ring of whole scan records; clear,
// it holds one column per channel. In both cases the found intervals are appended behind the
// *alarmCount entries already in the table, so the caller sets the count before the first call.
int CFilacio::GetKqFileChAlarmData(int unit, int fifo, int scanPosition, int channel,
                                   int sampleSize, int alarmSettingCount,
                                   KQFileAlarmR0100* settings, KQDllAlarmData* alarms,
                                   int* alarmCount, int capacity) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return FILE_ACCESS_RANGE;
    if (f->header.flags & 0x01)
        return GetKqFileScanChAlarmData(unit, fifo, scanPosition, channel, sampleSize,
                                        alarmSettingCount, settings, alarms, alarmCount, capacity);
    return GetKqFileSyncChAlarmData(unit, fifo, scanPosition, channel, sampleSize,
                                    alarmSettingCount, settings, alarms, alarmCount, capacity);
}

// Walks the ring from its oldest record in at most two runs: up to the end of the storage, then on
// from position 0. With capacity 10, oldest 7 and 8 scans, tail is 3: positions 7 to 9 get indices
// 0 to 2, and positions 0 to 4 get indices 3 to 7.
int CFilacio::GetKqFileScanChAlarmData(int unit, int fifo, int scanPosition, int channel,
                                       int sampleSize, int alarmSettingCount,
                                       KQFileAlarmR0100* settings, KQDllAlarmData* alarms,
                                       int* alarmCount, int capacity) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || !(f->header.flags & 0x01) || !alarmCount || *alarmCount < 0) return FILE_ACCESS_RANGE;
    int n = f->scans;
    // A newest scan stamped after the file's end belongs to no finished
    // recording; leave it out. Without PC times there is nothing to compare.
    if (n > 0 && (f->header.flags & kqformat::kFifoPCTimes)) {
        LONGLONG newest = 0;
        if (int rc = GetKqFileFifoScanDataEndPCTime(unit, fifo, n, &newest)) return rc;
        if (newest > m_head.endPCTime) --n;
    }
    // An empty ring's oldest position is whatever it last held, possibly
    // beyond the storage: there is nothing to walk.
    if (n <= 0) return 0;
    const LONG b = f->header.bytesPerScan;
    // A ring record starts with its time stamps, so the channel's offset counts from behind them.
    const LONG statusOffset =
        StampBytes(f->header.flags) + getOffsetPerScan(unit, fifo, scanPosition);
    if (statusOffset + 2 > b) return FILE_ACCESS_RANGE;

    // The open intervals and the previous bits live here, outside the walk, so that an alarm
    // lasting across the wrap stays one interval instead of being split at the end of the storage.
    KQDllAlarmData* open[4] = {};
    USHORT previous = 0;
    const long long tail =
        std::min<long long>(n, static_cast<long long>(f->capacity) - f->header.oldest);
    if (int rc = seekTo(f->dataOffset + static_cast<long long>(f->header.oldest) * b)) return rc;
    if (int rc =
            ReadChannelAlarmData(b, statusOffset, open, &previous, static_cast<LONG>(tail), channel,
                                 alarmSettingCount, settings, alarms, alarmCount, capacity, 0))
        return rc;
    // More scans than tail means that the ring has wrapped. The second run passes tail as its
    // first index so that the numbering goes on without a gap.
    if (n > tail) {
        if (int rc = seekTo(f->dataOffset)) return rc;
        return ReadChannelAlarmData(b, statusOffset, open, &previous, static_cast<LONG>(n - tail),
                                    channel, alarmSettingCount, settings, alarms, alarmCount,
                                    capacity, static_cast<LONG>(tail));
    }
    return 0;
}

// Walks a channel whose samples lie one behind the other. The record handed to the walk is the
// sample itself, with its status word at offset 0, hence the lower limit of 2 bytes on sampleSize.
int CFilacio::GetKqFileSyncChAlarmData(int unit, int fifo, int scanPosition, int channel,
                                       int sampleSize, int alarmSettingCount,
                                       KQFileAlarmR0100* settings, KQDllAlarmData* alarms,
                                       int* alarmCount, int capacity) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || !alarmCount || *alarmCount < 0 || sampleSize < 2 || sampleSize > kChunkBytes)
        return FILE_ACCESS_RANGE;
    const int n = f->scans;
    if (n == 0) return 0;
    // The columns are in time order: the walk starts at the column's start,
    // whatever the header says of ring positions.
    const long long column = channelColumnOffset(unit, fifo, scanPosition);
    // The whole column must lie inside the FIFO's own data, which is its size less the size word
    // and the header. The product is taken in 64 bits because scans times sample size can pass the
    // range of an int.
    if (column + static_cast<long long>(n) * sampleSize > f->size - 4 - kFifoHeaderSize)
        return FILE_ACCESS_RANGE;
    if (int rc = seekTo(f->dataOffset + column)) return rc;
    KQDllAlarmData* open[4] = {};
    USHORT previous = 0;
    return ReadChannelAlarmData(sampleSize, 0, open, &previous, n, channel, alarmSettingCount,
                                settings, alarms, alarmCount, capacity, 0);
}

// Finds the edges of the alarm bits. A changed bit closes the interval open for its level, or else
// opens a new one while the table has room. For a bit that reads 0, 0, 1, 1, 0 from index 0 on,
// the change at index 2 sets first to 2 and the change at index 4 sets last to 3. The file must
// already be positioned at the first record.
int CFilacio::ReadChannelAlarmData(LONG readSize, LONG statusOffset, KQDllAlarmData** openIntervals,
                                   USHORT* previousBits, LONG count, int channel,
                                   int alarmSettingCount, KQFileAlarmR0100* settings,
                                   KQDllAlarmData* alarms, int* alarmCount, int capacity,
                                   LONG firstIndex) {
    if (count <= 0) return 0;
    if (readSize <= 0 || readSize > kChunkBytes || statusOffset < 0 ||
        statusOffset + 2 > readSize || !alarmCount || *alarmCount < 0)
        return FILE_ACCESS_RANGE;
    // Levels beyond the four status bits the format uses are not watched.
    const int levels = std::clamp(alarmSettingCount, 0, 4);
    const bool swap = swapped();
    BYTE chunk[kChunkBytes];
    // Chunks hold whole records, so none is split between two reads: 24-byte records go 2730 at a
    // time, which is 65520 bytes.
    const LONG perChunk = kChunkBytes / readSize;
    LONG index = firstIndex;
    while (count > 0) {
        const LONG n = std::min(count, perChunk);
        DWORD got = 0;
        const int rc = ReadFile(chunk, static_cast<DWORD>(n) * readSize, &got);
        // A failed read may still have delivered some records. They are evaluated first, and the
        // error is returned after the loop.
        const LONG whole = static_cast<LONG>(got / static_cast<DWORD>(readSize));
        for (LONG i = 0; i < whole; ++i, ++index) {
            // The alarm bits are in the low byte of the word as a number, so the swap has to come
            // before the mask.
            const USHORT bits = Load<USHORT>(chunk + i * readSize + statusOffset, swap) & 0xFF;
            const USHORT changed = bits ^ *previousBits;
            for (int j = 0; j < levels && changed; ++j) {
                if (!(changed & (1u << j))) continue;
                if (openIntervals[j]) {
                    openIntervals[j]->last = index - 1;
                    openIntervals[j] = nullptr;
                } else if (alarms && *alarmCount < capacity) {
                    KQDllAlarmData& a = alarms[*alarmCount];
                    a.channel = channel;
                    a.level = static_cast<SHORT>(j + 1);
                    a.type = static_cast<SHORT>(settings ? settings[j].type : 0);
                    a.first = index;
                    // A last of -1 marks an alarm still active; it stays when the walk ends before
                    // the bit clears.
                    a.last = -1;
                    ++*alarmCount;
                    // The pointer refers to the caller's table, which must stay in place until the
                    // walk is over.
                    openIntervals[j] = &a;
                }
            }
            *previousBits = bits;
            // A full table does not end the walk while an interval is open, because its last index
            // is still to be found. Once none is open the walk stops, whether or not further
            // alarms follow.
            if (*alarmCount >= capacity &&
                std::none_of(openIntervals, openIntervals + 4, [](auto* p) { return p; }))
                return FILE_ACCESS_ALARM_BUFFER_FULL;
        }
        if (rc) return rc;
        count -= n;
    }
    return 0;
}
