// Scan reads: time stamps and samples of one FIFO, from rings of scan
// records and from channel blocks.
#include "Filacio.h"

#include "ByteOrder.h"
#include "HeaderLayout.h"
#include "RecordSinks.h"
#include "RecordWalk.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace filacio;

namespace {

// Records are read many at a time into one stack buffer; the largest scan
// record still fits many times over.
constexpr int kChunkBytes = 64 * 1024;
// Keeps perChunk in readRecords at 1 or more: with a record larger than the buffer the division
// would give 0, and the read loop would never get through its count.
static_assert(kChunkBytes >= kMaxScanBytes);

// Width of a run of adjacent samples in one record. A size other than 4 counts as 6, and a buffer
// with a null next pointer still counts, because its sample takes up room in the record all the
// same. Sizes 4, 6, 4 give 14.
int ChannelsBytes(const KQDllChReadBuffer* buffers, LONG channels) {
    int total = 0;
    for (LONG k = 0; k < channels; ++k)
        total += (buffers[k].sampleSize == 4) ? 4 : 6;
    return total;
}

// Puts a packed column in host order in place. Elements of 8 bytes are reversed as one value, so
// this suits PC times but not KQTime, whose two 4-byte halves must each keep their place;
// SwapTimes handles those.
void SwapColumn(BYTE* data, long long count, int elementSize, bool swap) {
    if (!swap) return;
    for (long long i = 0; i < count; ++i) {
        BYTE* e = data + i * elementSize;
        if (elementSize == 8)
            Swap8(e);
        else
            SwapSample(e, elementSize);
    }
}

void SwapTimes(KQTime* times, long long count, bool swap) {
    if (!swap) return;
    for (long long i = 0; i < count; ++i)
        SwapTime(reinterpret_cast<BYTE*>(times + i));
}

} // namespace

// ---- Tables -------------------------------------------------------------------

int CFilacio::getFifoScanNum(int unit, int fifo) {
    const Fifo* f = fifoAt(unit, fifo);
    // A header with -1 in either scan number counts as holding no scans.
    if (!f || f->header.firstScan == -1 || f->header.lastScan == -1) return 0;
    // The subtraction is done unsigned so that scan numbers that ran past the largest signed value
    // still give the right count: first 0x7fffffff and last 0x80000000 make 2. Both ends are
    // included, so 10 to 14 is 5 scans.
    const DWORD first = static_cast<DWORD>(f->header.firstScan);
    const DWORD last = static_cast<DWORD>(f->header.lastScan);
    return static_cast<int>(last - first + 1);
}

LONG CFilacio::getFifoMaxScanNum(int unit, int fifo) {
    const Fifo* f = fifoAt(unit, fifo);
    return f ? static_cast<LONG>(f->capacity) : 0;
}

// The count does not move the result; it is a condition. The answer is -1 when the FIFO is unknown
// or holds fewer scans than that, and the two methods below follow the same rule.
int CFilacio::getFileOffsetOfFifoData(int unit, int fifo, int count) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || f->scans < count) return -1;
    return static_cast<int>(f->dataOffset);
}

int CFilacio::getFileOffsetOfKQtimes(int unit, int fifo, int count) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || f->scans < count) return -1;
    // In channel blocks the PC times come first as one column of 8 bytes per stored scan, and the
    // unit times follow. With 100 stored scans they start 800 bytes into the data, or at its very
    // start when there are no PC times.
    return static_cast<int>(f->dataOffset +
                            ((f->header.flags & kPCTimesFlag) ? 8LL * f->stored : 0));
}

int CFilacio::getFileOffsetOfChData(int unit, int fifo, int scanPosition, int count) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || f->scans < count) return -1;
    return static_cast<int>(f->dataOffset + channelColumnOffset(unit, fifo, scanPosition));
}

// Sums the stored sizes of the FIFO's channels with a lower scan position, whatever order
// m_channels is in. Stamps are left out, so callers working from the start of a record add
// StampBytes. With channels of 4 and 6 bytes at positions 0 and 1, position 2 gives 10.
int CFilacio::getOffsetPerScan(int unit, int fifo, int scanPosition) {
    int offset = 0;
    for (const KQFileChannelR0102& ch : m_channels)
        if (ch.unitIndex == unit && ch.fifoIndex == fifo && ch.scanPosition < scanPosition)
            offset += kqformat::StoredSampleSize(ch.type);
    return offset;
}

// Offset of a channel's sample column from the start of the FIFO's data. The
// columns are laid out for the scans the header declared, even when a file
// cut short holds fewer of them whole.
long long CFilacio::channelColumnOffset(int unit, int fifo, int scanPosition) const {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return 0;
    const long long n = f->stored;
    // The stamp columns come before the samples. With 100 stored scans, 16 stamp bytes per scan
    // and one 4-byte channel ahead, the column starts at 1600 + 400 = 2000.
    long long offset = StampBytes(f->header.flags) * n;
    for (const KQFileChannelR0102& ch : m_channels)
        if (ch.unitIndex == unit && ch.fifoIndex == fifo && ch.scanPosition < scanPosition)
            offset += n * kqformat::StoredSampleSize(ch.type);
    return offset;
}

// ---- Record walking -------------------------------------------------------------

// Reads count records of bytesPerScan bytes from offset and hands them to the
// sink. On a failed read the records that arrived whole have been handed on.
// A run longer than one chunk is read by position in larger chunks, in pieces
// at once when it is long; the file position is left where a single pass
// leaves it.
int CFilacio::readRecords(long long offset, LONG count, LONG bytesPerScan, RecordSink& sink) {
    if (count <= 0) return 0;
    // Both limits matter below: bytesPerScan is a divisor, and one record has to fit in the stack
    // buffer.
    if (bytesPerScan <= 0 || bytesPerScan > kMaxScanBytes) return FILE_ACCESS_RANGE;
    if (int rc = seekTo(offset)) return rc;
    // Widened before multiplying, since a long run of records can pass 32 bits.
    const long long bytes = static_cast<long long>(count) * bytesPerScan;
    const int fd = kq::FileDescriptor(m_file);
    if (bytes > kChunkBytes && fd >= 0) {
        // An empty read through the layer first, so that its checks apply
        // to the positioned reads as well.
        if (int rc = ReadFile(nullptr, 0, nullptr)) return rc;
        // Fewer records than asked for counts as a failed read. The file is then closed and m_file
        // cleared, so that a later ReadScanData finds no open file instead of going on from an
        // uncertain position.
        if (ReadRecordPieces(fd, offset, count, bytesPerScan, sink, PiecesFor(bytes)) < count) {
            ::CloseHandle(m_file);
            m_file = nullptr;
            return FILE_ACCESS_READ;
        }
        // Reads by position do not move the file position, so it is set past the run here. Callers
        // of ReadScanData depend on this, as each call starts from the current position.
        return seekTo(offset + bytes);
    }
    BYTE chunk[kChunkBytes];
    // Whole records per buffer, so that no record is split between two reads. At 24 bytes per scan
    // this is 2730 records, or 65520 bytes, and the last 16 bytes of the buffer stay unused.
    const LONG perChunk = kChunkBytes / bytesPerScan;
    while (count > 0) {
        const LONG n = std::min(count, perChunk);
        DWORD got = 0;
        const int rc = ReadFile(chunk, static_cast<DWORD>(n) * bytesPerScan, &got);
        // A short read may end inside a record; the division drops the broken one. With 100 bytes
        // of 24-byte records, 4 records go to the sink. This happens before rc is looked at, so
        // that complete records are kept on failure.
        const LONG whole = static_cast<LONG>(got / static_cast<DWORD>(bytesPerScan));
        if (whole > 0) sink.take(chunk, whole, bytesPerScan);
        if (rc) {
            // A sink may be holding back samples of an unfinished cache line, so it has to be
            // finished on failure too, or records already handed on would not reach the caller's
            // arrays.
            sink.finish();
            return rc;
        }
        count -= n;
    }
    sink.finish();
    return 0;
}

// Reads count records of a ring in time order from time-order index start:
// from the oldest position towards the end of the storage, then from 0.
int CFilacio::readRingRecords(const Fifo& f, int start, int count, RecordSink& sink) {
    const LONG b = f.header.bytesPerScan;
    long long pos = static_cast<long long>(f.header.oldest) + start;
    // One subtraction is enough as long as oldest and start are both below the capacity.
    if (pos >= f.capacity) pos -= f.capacity;
    // Records up to the end of the storage; the rest wrap to position 0. With capacity 100, oldest
    // 90, start 5 and count 20, the walk begins at 95, takes 5 records there and then 15 from 0.
    const long long tail = std::min<long long>(count, f.capacity - pos);
    if (int rc = readRecords(f.dataOffset + pos * b, static_cast<LONG>(tail), b, sink)) return rc;
    // The same sink carries on where the first run left its arrays, although readRecords has
    // already finished it once. A sink must therefore accept more records after finish.
    if (count > tail) return readRecords(f.dataOffset, static_cast<LONG>(count - tail), b, sink);
    return 0;
}

// Reads from the current file position, so successive calls go through consecutive records. Here
// sampleOffset counts from the end of the stamps, and a sample size other than 4 or 6 means that
// stamps alone are taken.
int CFilacio::ReadScanData(LONG flags, LONGLONG* pcTimes, KQTime* kqTimes, LONG count,
                           void* samples, LONG sampleSize, LONG bytesPerScan, int sampleOffset) {
    if (count <= 0) return 0;
    const int offset = StampBytes(flags) + sampleOffset;
    const bool takeSample = samples && (sampleSize == 4 || sampleSize == 6);
    if (bytesPerScan <= 0 || bytesPerScan > kMaxScanBytes ||
        (takeSample && offset + sampleSize > bytesPerScan))
        return FILE_ACCESS_RANGE;
    ScanTake t{flags,
               pcTimes,
               kqTimes,
               takeSample ? static_cast<BYTE*>(samples) : nullptr,
               static_cast<int>(sampleSize),
               offset,
               swapped()};
    LARGE_INTEGER here{}, zero{};
    if (!m_file || !::SetFilePointerEx(m_file, zero, &here, FILE_CURRENT))
        return SetFilePointer(0, FILE_CURRENT);
    // Has to come before the walk: the sink decides from the total, not from single batches,
    // whether its stores bypass the cache. PC times alone reach the 8 MiB limit at 1048576
    // records.
    t.expectRecords(count);
    return readRecords(here.QuadPart, count, bytesPerScan, t);
}

// Unlike the overload above, sampleOffset counts from the start of the record, stamps included.
// The sink moves the next pointers in the caller's own buffers, so a following call with the same
// buffers appends to what is there.
int CFilacio::ReadScanData(LONG count, LONG channels, KQDllChReadBuffer* buffers, LONG bytesPerScan,
                           int sampleOffset) {
    if (count <= 0 || channels <= 0 || !buffers) return 0;
    if (bytesPerScan <= 0 || bytesPerScan > kMaxScanBytes || sampleOffset < 0 ||
        sampleOffset + ChannelsBytes(buffers, channels) > bytesPerScan)
        return FILE_ACCESS_RANGE;
    ChannelsTake t{buffers, channels, sampleOffset, swapped()};
    LARGE_INTEGER here{}, zero{};
    if (!m_file || !::SetFilePointerEx(m_file, zero, &here, FILE_CURRENT))
        return SetFilePointer(0, FILE_CURRENT);
    t.expectRecords(count);
    return readRecords(here.QuadPart, count, bytesPerScan, t);
}

// ---- Ring reads from any time-order index ------------------------------------------

namespace {
// The last byte a signed 32-bit file position reaches.
constexpr long long kLongPositionLimit = 0x7fffffff;
} // namespace

int CFilacio::ReadRingFields(int unit, int fifo, LONG start, LONG count, int firstOffset,
                             LONG fields, KQDllChReadBuffer* buffers) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || !(f->header.flags & kRingFlag)) return FILE_ACCESS_RANGE;
    // The sum is widened so that a large start and count cannot overflow and slip past the test.
    if (start < 0 || count < 0 || static_cast<long long>(start) + count > f->scans)
        return FILE_ACCESS_RANGE;
    if (count == 0 || fields <= 0 || !buffers) return 0;
    const LONG b = f->header.bytesPerScan;
    const long long capacity = f->capacity;
    const LONG oldest = f->header.oldest;
    // Header values are checked before any position is worked out from them. An oldest within the
    // storage is also what lets a single wrap suffice, both here and in readRingRecords.
    if (capacity <= 0 || b <= 0 || b > kMaxScanBytes || oldest < 0 || oldest >= capacity ||
        firstOffset < 0 || firstOffset + ChannelsBytes(buffers, fields) > b)
        return FILE_ACCESS_RANGE;
    // The walk's first run starts furthest into the file; the second, if
    // any, starts at the beginning of the storage.
    long long position = oldest + static_cast<long long>(start);
    if (position >= capacity) position -= capacity;
    if (f->dataOffset + position * b > kLongPositionLimit) return FILE_ACCESS_RANGE;
    ChannelsTake t{buffers, fields, firstOffset, swapped()};
    t.expectRecords(count);
    return readRingRecords(*f, start, count, t);
}

// Judged by the end of the whole storage, not by the scans held. With data at 1000, 1000 bytes per
// scan and a capacity of 2147483, the end is 2147484000, past the limit of 2147483647.
bool CFilacio::RingBeyondLongPositions(int unit, int fifo) {
    const Fifo* f = fifoAt(unit, fifo);
    return f && f->dataOffset + static_cast<long long>(f->capacity) * f->header.bytesPerScan >
                    kLongPositionLimit;
}

// Takes one PC time from a record and moves the destination cursor on by one. The returned source
// pointer advances even when there is no destination, so a caller can step over a field it does
// not want; the three methods below work the same way.
char* CFilacio::ReadPCTime(char* source, LONGLONG** destination) {
    if (destination && *destination)
        *(*destination)++ = Load<LONGLONG>(reinterpret_cast<BYTE*>(source), swapped());
    return source + 8;
}

char* CFilacio::ReadKQTime(char* source, KQTime** destination) {
    if (destination && *destination) {
        // Seconds and milliseconds are separate 4-byte values, each put in host order on its own.
        const BYTE* p = reinterpret_cast<BYTE*>(source);
        (*destination)->seconds = Load<LONG>(p, swapped());
        (*destination)->milliseconds = Load<LONG>(p + 4, swapped());
        ++*destination;
    }
    return source + 8;
}

char* CFilacio::ReadKQDataShort(char* source, KQDataShort** destination) {
    if (destination && *destination) {
        const BYTE* p = reinterpret_cast<BYTE*>(source);
        (*destination)->status = Load<SHORT>(p, swapped());
        (*destination)->value = Load<SHORT>(p + 2, swapped());
        ++*destination;
    }
    return source + 4;
}

char* CFilacio::ReadKQDataFloat(char* source, KQDataFloat** destination) {
    if (destination && *destination) {
        // The 32-bit value follows the 16-bit status directly, at byte 2, so a stored sample takes
        // 6 bytes.
        const BYTE* p = reinterpret_cast<BYTE*>(source);
        (*destination)->status = Load<SHORT>(p, swapped());
        (*destination)->value = Load<LONG>(p + 2, swapped());
        ++*destination;
    }
    return source + 6;
}

// ---- Single-channel reads ---------------------------------------------------------

int CFilacio::GetKqFileFifoData(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                KQTime* kqTimes, void* samples, int count, int sampleSize,
                                int start) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return FILE_ACCESS_RANGE;
    // The ring flag tells the two layouts apart: whole records in a ring, or one column per field
    // in channel blocks. In both, start counts from the oldest scan.
    if (f->header.flags & kRingFlag)
        return GetKqFileFifoScanData(unit, fifo, scanPosition, pcTimes, kqTimes, samples, count,
                                     sampleSize, start);
    return GetKqFileFifoChData(unit, fifo, scanPosition, pcTimes, kqTimes, samples, count,
                               sampleSize, start);
}

int CFilacio::GetKqFileFifoDataByIndex(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                       KQTime* kqTimes, void* samples, int count, int sampleSize,
                                       int start) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return FILE_ACCESS_RANGE;
    if (f->header.flags & kRingFlag)
        return GetKqFileFifoScanDataByIndex(unit, fifo, scanPosition, pcTimes, kqTimes, samples,
                                            count, sampleSize, start);
    return GetKqFileFifoChDataByIndex(unit, fifo, scanPosition, pcTimes, kqTimes, samples, count,
                                      sampleSize, start);
}

int CFilacio::GetKqFileFifoScanData(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                    KQTime* kqTimes, void* samples, int count, int sampleSize,
                                    int start) {
    const Fifo* f = fifoAt(unit, fifo);
    // Ring positions mean nothing in channel blocks.
    if (!f || !(f->header.flags & kRingFlag) || count < 0 || start < 0 ||
        static_cast<long long>(start) + count > f->scans)
        return FILE_ACCESS_RANGE;
    if (count == 0) return 0;
    const LONG flags = f->header.flags;
    const bool takeSample = samples && (sampleSize == 4 || sampleSize == 6);
    const int offset = StampBytes(flags) + getOffsetPerScan(unit, fifo, scanPosition);
    // Without a sample to take, the offset is not used, so a stamps-only call passes whatever the
    // scan position.
    if (takeSample && offset + sampleSize > f->header.bytesPerScan) return FILE_ACCESS_RANGE;
    ScanTake t{flags,      pcTimes, kqTimes,  takeSample ? static_cast<BYTE*>(samples) : nullptr,
               sampleSize, offset,  swapped()};
    t.expectRecords(count);
    return readRingRecords(*f, start, count, t);
}

int CFilacio::GetKqFileFifoScanDataByIndex(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                           KQTime* kqTimes, void* samples, int count,
                                           int sampleSize, int start) {
    return GetKqFileFifoScanData(unit, fifo, scanPosition, pcTimes, kqTimes, samples, count,
                                 sampleSize, start);
}

int CFilacio::GetKqFileFifoChData(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                  KQTime* kqTimes, void* samples, int count, int sampleSize,
                                  int start) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || count < 0 || start < 0 || static_cast<long long>(start) + count > f->scans)
        return FILE_ACCESS_RANGE;
    if (count == 0) return 0;
    // Times are read before the samples, so a failure further down can leave the time arrays
    // already filled.
    if (pcTimes)
        if (int rc = GetKqFileFifoChPCTime(unit, fifo, pcTimes, count, start)) return rc;
    if (kqTimes)
        if (int rc = GetKqFileFifoChKQTime(unit, fifo, kqTimes, count, start)) return rc;
    if (!samples) return 0;
    if (sampleSize < 0) return FILE_ACCESS_RANGE;
    const long long column = channelColumnOffset(unit, fifo, scanPosition);
    const long long end = column + (static_cast<long long>(start) + count) * sampleSize;
    // The last sample asked for must end within the FIFO's data, which is its size less 4 bytes
    // and the FIFO header. This also catches a caller's sampleSize too large for the column.
    if (end > f->size - 4 - kFifoHeaderSize) return FILE_ACCESS_RANGE;
    if (int rc = seekTo(f->dataOffset + column + static_cast<long long>(start) * sampleSize))
        return rc;
    if (int rc = readExact(samples, static_cast<long long>(count) * sampleSize)) return rc;
    // Done after the complete read, in the caller's array; a failed read returns before it.
    SwapColumn(static_cast<BYTE*>(samples), count, sampleSize, swapped());
    return 0;
}

int CFilacio::GetKqFileFifoChDataByIndex(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                         KQTime* kqTimes, void* samples, int count, int sampleSize,
                                         int start) {
    return GetKqFileFifoChData(unit, fifo, scanPosition, pcTimes, kqTimes, samples, count,
                               sampleSize, start);
}

int CFilacio::GetKqFileFifoChPCTime(int unit, int fifo, LONGLONG* pcTimes, int count, int start) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || count < 0 || start < 0 || static_cast<long long>(start) + count > f->scans)
        return FILE_ACCESS_RANGE;
    // A FIFO without PC times is no error: the result is 0 and the caller's array stays as it was.
    // GetKqFileFifoChKQTime does the same for unit times.
    if (count == 0 || !pcTimes || !(f->header.flags & kPCTimesFlag)) return 0;
    if (int rc = seekTo(f->dataOffset + 8LL * start)) return rc;
    if (int rc = readExact(pcTimes, 8LL * count)) return rc;
    SwapColumn(reinterpret_cast<BYTE*>(pcTimes), count, 8, swapped());
    return 0;
}

int CFilacio::GetKqFileFifoChKQTime(int unit, int fifo, KQTime* kqTimes, int count, int start) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || count < 0 || start < 0 || static_cast<long long>(start) + count > f->scans)
        return FILE_ACCESS_RANGE;
    if (count == 0 || !kqTimes || !(f->header.flags & kKQTimesFlag)) return 0;
    // The column is placed by the stored count, not by the scans that can be read, because the
    // columns keep their declared length in a file cut short.
    const long long column = (f->header.flags & kPCTimesFlag) ? 8LL * f->stored : 0;
    if (int rc = seekTo(f->dataOffset + column + 8LL * start)) return rc;
    if (int rc = readExact(kqTimes, 8LL * count)) return rc;
    SwapTimes(kqTimes, count, swapped());
    return 0;
}

// ---- Multi-channel and time reads ------------------------------------------------

int CFilacio::GetKqFileFifoData(int unit, int fifo, int firstScanPosition, LONG count,
                                LONG channels, KQDllChReadBuffer* buffers) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return FILE_ACCESS_RANGE;
    // Channel blocks are read column by column, so that no caller takes an
    // unread buffer for samples.
    if (!(f->header.flags & kRingFlag))
        return GetKqFileFifoScans(unit, fifo, firstScanPosition, 0, count, channels, buffers,
                                  nullptr, nullptr);
    if (count < 0 || count > f->scans || channels < 0) return FILE_ACCESS_RANGE;
    if (count == 0 || channels == 0 || !buffers) return 0;
    // The sink needs the offset from the start of the record, so the stamps are added to the
    // channel's offset among the samples.
    const int first = StampBytes(f->header.flags) + getOffsetPerScan(unit, fifo, firstScanPosition);
    if (first + ChannelsBytes(buffers, channels) > f->header.bytesPerScan) return FILE_ACCESS_RANGE;
    ChannelsTake t{buffers, channels, first, swapped()};
    t.expectRecords(count);
    return readRingRecords(*f, 0, count, t);
}

int CFilacio::GetKqFileFifoScans(int unit, int fifo, int firstScanPosition, LONG start, LONG count,
                                 LONG channels, KQDllChReadBuffer* buffers, LONGLONG* pcTimes,
                                 KQTime* kqTimes) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || start < 0 || count < 0 || channels < 0 ||
        static_cast<long long>(start) + count > f->scans)
        return FILE_ACCESS_RANGE;
    // Without buffers the call becomes a read of times alone, and the channel checks below have
    // nothing to test.
    if (!buffers) channels = 0;
    if (count == 0) return 0;
    const LONG flags = f->header.flags;
    if (flags & kRingFlag) {
        const int first = StampBytes(flags) + getOffsetPerScan(unit, fifo, firstScanPosition);
        if (channels > 0 && first + ChannelsBytes(buffers, channels) > f->header.bytesPerScan)
            return FILE_ACCESS_RANGE;
        StampedChannelsTake t{flags, pcTimes, kqTimes, buffers, channels, first, swapped()};
        t.expectRecords(count);
        return readRingRecords(*f, start, count, t);
    }
    // Channel blocks: the channels of the FIFO in scan order from the
    // first asked for, each read from its own column.
    std::vector<const KQFileChannelR0102*> order;
    for (const KQFileChannelR0102& ch : m_channels)
        if (ch.unitIndex == unit && ch.fifoIndex == fifo && ch.scanPosition >= firstScanPosition)
            order.push_back(&ch);
    // Channels may be listed in another order than they were scanned. A stable sort keeps the
    // listed order where two share a position. The pointers stay valid because m_channels is not
    // changed during the call.
    std::stable_sort(order.begin(), order.end(),
                     [](const KQFileChannelR0102* a, const KQFileChannelR0102* b) {
                         return a->scanPosition < b->scanPosition;
                     });
    if (channels > static_cast<LONG>(order.size())) return FILE_ACCESS_RANGE;
    // Sizes are compared for the whole set before anything is read, so a mismatch leaves the
    // caller's arrays and pointers untouched.
    for (LONG k = 0; k < channels; ++k)
        if (SampleBytes(buffers[k]) != kqformat::StoredSampleSize(order[k]->type))
            return FILE_ACCESS_RANGE;
    if (pcTimes)
        if (int rc = GetKqFileFifoChPCTime(unit, fifo, pcTimes, count, start)) return rc;
    if (kqTimes)
        if (int rc = GetKqFileFifoChKQTime(unit, fifo, kqTimes, count, start)) return rc;
    for (LONG k = 0; k < channels; ++k) {
        // A null next pointer skips the channel but keeps its place, so buffer k still goes with
        // the k-th channel in scan order.
        if (!buffers[k].next) continue;
        const int size = SampleBytes(buffers[k]);
        if (int rc = GetKqFileFifoChData(unit, fifo, order[k]->scanPosition, nullptr, nullptr,
                                         buffers[k].next, count, size, start))
            return rc;
        // Moved on after a successful read, as the ring sinks do. If a later channel fails, the
        // earlier buffers have already advanced.
        buffers[k].next =
            static_cast<BYTE*>(buffers[k].next) + static_cast<std::size_t>(count) * size;
    }
    return 0;
}

int CFilacio::GetKqFileFifoPCTime(int unit, int fifo, LONGLONG* pcTimes, int count) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return FILE_ACCESS_RANGE;
    if (f->header.flags & kRingFlag) return GetKqFileFifoScanPCTime(unit, fifo, pcTimes, count);
    return GetKqFileFifoChPCTime(unit, fifo, pcTimes, count, 0);
}

int CFilacio::GetKqFileFifoScanPCTime(int unit, int fifo, LONGLONG* pcTimes, int count) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return FILE_ACCESS_RANGE;
    if (!(f->header.flags & kRingFlag)) return GetKqFileFifoChPCTime(unit, fifo, pcTimes, count, 0);
    // Null samples and size 0 make the sink take the PC times alone, from the oldest scan on.
    return GetKqFileFifoScanData(unit, fifo, 0, pcTimes, nullptr, nullptr, count, 0, 0);
}

int CFilacio::GetKqFileFifoScanDataEndPCTime(int unit, int fifo, int count, LONGLONG* pcTime) {
    LONGLONG value = 0;
    // Cleared first, and set again after a successful read, so the caller finds 0 after an error
    // and also for a FIFO without PC times.
    if (pcTime) *pcTime = 0;
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || count < 1 || count > f->scans) return FILE_ACCESS_RANGE;
    if (!(f->header.flags & kPCTimesFlag)) return 0;
    int rc;
    if (f->header.flags & kRingFlag)
        rc = GetKqFileFifoScanData(unit, fifo, 0, &value, nullptr, nullptr, 1, 0, count - 1);
    else
        rc = GetKqFileFifoChPCTime(unit, fifo, &value, 1, count - 1);
    if (rc == 0 && pcTime) *pcTime = value;
    return rc;
}

LONGLONG CFilacio::GetLastDataPCTime() {
    int bestUnit = -1, bestFifo = -1;
    __int128 best = 0;
    for (int u = 0; u < static_cast<int>(m_units.size()); ++u) {
        for (int f = 0; f < static_cast<int>(m_units[u].fifos.size()); ++f) {
            const Fifo& fi = m_units[u].fifos[f];
            // Time covered by a FIFO, in 128 bits so that the product of three factors cannot
            // overflow. At interval 50, 1000 scans with factor 1 give 50000, while 200 scans with
            // factor 10 give 100000 and win.
            const __int128 span =
                static_cast<__int128>(fi.scans) * fi.header.recordFactor * fi.header.interval;
            // The first FIFO is taken even with a span of 0, and on a tie the earlier one stays.
            if (bestUnit < 0 || span > best) {
                best = span;
                bestUnit = u;
                bestFifo = f;
            }
        }
    }
    const Fifo* f = fifoAt(bestUnit, bestFifo);
    if (!f || f->scans <= 0) return 0;
    LONGLONG pc = 0;
    if (GetKqFileFifoScanDataEndPCTime(bestUnit, bestFifo, f->scans, &pc)) return 0;
    return pc;
}

LONG CFilacio::GetKQFileMaxFifoDataNum() {
    LONG most = 0;
    for (const Unit& u : m_units)
        for (const Fifo& f : u.fifos)
            most = std::max<LONG>(most, f.scans);
    return most;
}

// Works on storage positions, not on time order: record k is at offset + (start + k) * step, with
// no wrap at the end. Offset 2, start 1, step 3 and count 3 read positions 5, 8 and 11.
int CFilacio::GetKqCfFileFifoScanDataByIndex(int unit, int fifo, int scanPosition,
                                             LONGLONG* pcTimes, KQTime* kqTimes, void* samples,
                                             int count, int sampleSize, int start, int step,
                                             int offset) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f || count < 0 || count > f->scans) return FILE_ACCESS_RANGE;
    if (count == 0) return 0;
    // Every position read must lie inside the ring's storage.
    const long long first = offset + static_cast<long long>(start) * step;
    // Positions run steadily up or down, so testing both ends covers those between. A negative
    // step makes the last position the lowest, hence the min and max.
    const long long last = offset + (static_cast<long long>(start) + count - 1) * step;
    if (!(f->header.flags & kRingFlag) || std::min(first, last) < 0 ||
        std::max(first, last) >= f->capacity)
        return FILE_ACCESS_RANGE;
    const LONG flags = f->header.flags;
    const LONG b = f->header.bytesPerScan;
    const bool takeSample = samples && (sampleSize == 4 || sampleSize == 6);
    const int sampleOffset = StampBytes(flags) + getOffsetPerScan(unit, fifo, scanPosition);
    if (takeSample && sampleOffset + sampleSize > b) return FILE_ACCESS_RANGE;
    ScanTake t{
        flags,      pcTimes,      kqTimes,  takeSample ? static_cast<BYTE*>(samples) : nullptr,
        sampleSize, sampleOffset, swapped()};
    // Neighbouring records can be read as one run. With another step each record is read on its
    // own, and the sink places them one after another in the caller's arrays.
    if (step == 1) {
        t.expectRecords(count);
        return readRecords(f->dataOffset + first * b, count, b, t);
    }
    for (int k = 0; k < count; ++k) {
        const long long pos = first + static_cast<long long>(k) * step;
        if (int rc = readRecords(f->dataOffset + pos * b, 1, b, t)) return rc;
    }
    return 0;
}
