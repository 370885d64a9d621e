// Opening, validating and the header accessors of the access object.
#include "Filacio.h"

#include "ByteOrder.h"
#include "HeaderLayout.h"

#include "platform/Errors.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace filacio;

FILACIO_API int nFilacio = 0;
FILACIO_API int fnFilacio() {
    return 42;
}

// The vectors start out empty by themselves; initialize gives the plain members their values, so
// close can run on an object that never opened a file.
CFilacio::CFilacio() : m_pComment(nullptr), m_file(nullptr) {
    initialize();
}

CFilacio::~CFilacio() {
    close();
}

// Copies what was read from the headers, but not the access to the file. The copy answers header
// questions, while a read through it returns FILE_ACCESS_READ until it opens a file itself. A new
// data member has to be added here as well as in initialize. The self-test comes first because
// close would otherwise empty the very data to be copied.
CFilacio& CFilacio::operator=(const CFilacio& other) {
    if (this == &other) return *this;
    close();
    std::memcpy(m_path, other.m_path, sizeof m_path);
    m_head = other.m_head;
    m_commentBuffer = other.m_commentBuffer;
    // The pointer must refer to this object's own buffer; the other object's buffer goes away with
    // that object.
    m_pComment = m_commentBuffer.empty() ? nullptr : m_commentBuffer.data();
    m_channelCount = other.m_channelCount;
    m_channelSize = other.m_channelSize;
    m_alarmsPerChannel = other.m_alarmsPerChannel;
    m_alarmSize = other.m_alarmSize;
    m_channels = other.m_channels;
    m_constantCount = other.m_constantCount;
    m_constantSize = other.m_constantSize;
    m_constants = other.m_constants;
    m_mathCount = other.m_mathCount;
    m_mathSize = other.m_mathSize;
    m_math = other.m_math;
    m_timerCount = other.m_timerCount;
    m_timerSize = other.m_timerSize;
    m_timers = other.m_timers;
    m_groupCount = other.m_groupCount;
    m_groupSize = other.m_groupSize;
    m_slotsPerGroup = other.m_slotsPerGroup;
    m_slotSize = other.m_slotSize;
    m_groups = other.m_groups;
    m_markSize = other.m_markSize;
    m_marks = other.m_marks;
    m_refGuid = other.m_refGuid;
    m_refFiles = other.m_refFiles;
    m_unitCount = other.m_unitCount;
    m_endsEarly = other.m_endsEarly;
    m_units = other.m_units;
    m_writeOrder = other.m_writeOrder;
    // The handle stays with the other object: two objects never share one.
    m_file = nullptr;
    return *this;
}

// Resets the plain members without closing the handle or emptying the vectors. Calling it on an
// object with an open file would lose the handle, so close releases it first.
void CFilacio::initialize() {
    std::memset(m_path, 0, sizeof m_path);
    m_file = nullptr;
    m_pComment = nullptr;
    std::memset(&m_head, 0, sizeof m_head);
    m_channelCount = m_channelSize = m_alarmsPerChannel = m_alarmSize = 0;
    m_constantCount = m_constantSize = 0;
    m_mathCount = m_mathSize = 0;
    m_timerCount = m_timerSize = 0;
    m_groupCount = m_groupSize = m_slotsPerGroup = m_slotSize = 0;
    m_markSize = 0;
    std::memset(&m_refGuid, 0, sizeof m_refGuid);
    m_unitCount = 0;
    m_endsEarly = false;
    m_writeOrder = 0;
}

// Brings the object back to its state after construction, and may be called repeatedly because the
// handle is cleared. Swapping with an empty temporary gives the memory back, which clear would not
// promise.
void CFilacio::close() {
    if (m_file) ::CloseHandle(m_file);
    m_file = nullptr;
    std::vector<KQFileChannelR0102>().swap(m_channels);
    std::vector<BYTE>().swap(m_constants);
    std::vector<BYTE>().swap(m_math);
    std::vector<BYTE>().swap(m_timers);
    std::vector<BYTE>().swap(m_groups);
    std::vector<KQFileMarkR0100>().swap(m_marks);
    std::vector<LONGLONG>().swap(m_refFiles);
    std::vector<Unit>().swap(m_units);
    std::vector<char>().swap(m_commentBuffer);
    initialize();
}

// Meaningful once openReadFileInfo has filled m_head. Until then the opening code works with the
// flag from the first bytes of the file.
bool CFilacio::swapped() const {
    return NeedsSwap(m_head.byteOrder);
}

// ---- File primitives ---------------------------------------------------------

int CFilacio::ReadFile(void* buffer, DWORD count, DWORD* read) {
    DWORD got = 0;
    // The global qualifier is needed: without it the name would find this method instead of the
    // system call.
    const BOOL ok = m_file && ::ReadFile(m_file, buffer, count, &got, nullptr);
    // The count is handed out on failure too, so that ReadChannelAlarmData can still use the
    // records that arrived.
    if (read) *read = got;
    // The system call reports success at the end of the file even if it delivers fewer bytes. Here
    // 60 bytes for a request of 100 are a failure, so callers need not compare counts.
    if (ok && got == count) return 0;
    // A failure closes the file for good: later reads and seeks fail as well until a new open. The
    // header data in memory stays available.
    if (m_file) ::CloseHandle(m_file);
    m_file = nullptr;
    return FILE_ACCESS_READ;
}

// The distance is a LONG and reaches about 2 GB either way; seekTo takes the 64-bit offsets that
// larger files need.
int CFilacio::SetFilePointer(LONG distance, DWORD method) {
    LARGE_INTEGER d;
    d.QuadPart = distance;
    if (m_file && ::SetFilePointerEx(m_file, d, nullptr, method)) return 0;
    if (m_file) ::CloseHandle(m_file);
    m_file = nullptr;
    return FILE_ACCESS_READ;
}

// Moves relative to the current position and reports a failure as a write error. A distance of 0
// succeeds without looking at the handle, even when no file is open.
int CFilacio::MoveWritePosition(long long distance) {
    if (distance == 0) return 0;
    LARGE_INTEGER d;
    d.QuadPart = distance;
    if (m_file && ::SetFilePointerEx(m_file, d, nullptr, FILE_CURRENT)) return 0;
    if (m_file) ::CloseHandle(m_file);
    m_file = nullptr;
    return FILE_ACCESS_WRITE;
}

// Takes an offset from the start of the file. A negative one counts as a failure and closes the
// file. An offset beyond the end is accepted by the system, and the read that follows it fails.
int CFilacio::seekTo(long long offset) {
    LARGE_INTEGER d;
    d.QuadPart = offset;
    if (m_file && offset >= 0 && ::SetFilePointerEx(m_file, d, nullptr, FILE_BEGIN)) return 0;
    if (m_file) ::CloseHandle(m_file);
    m_file = nullptr;
    return FILE_ACCESS_READ;
}

int CFilacio::readExact(void* buffer, long long bytes) {
    BYTE* p = static_cast<BYTE*>(buffer);
    while (bytes > 0) {
        // The system call takes a 32-bit count, so large requests are split: 3 GiB become three
        // reads of 1 GiB.
        const DWORD piece = static_cast<DWORD>(std::min<long long>(bytes, 1 << 30));
        if (int rc = ReadFile(p, piece, nullptr)) return rc;
        p += piece;
        bytes -= piece;
    }
    return 0;
}

// ---- Opening -------------------------------------------------------------------

int CFilacio::openReadFileInfo(const char* path) {
    close(); // an object serves one file at a time
    // The test keeps the path and its terminator within MAX_PATH bytes, which the strcpy below
    // does not check itself.
    if (!path || std::strlen(path) >= MAX_PATH) return FILE_ACCESS_OPEN;
    std::strcpy(m_path, path);
    // FILE_SHARE_READ lets other programs read the file meanwhile, but not open it for writing.
    HANDLE h = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return FILE_ACCESS_OPEN;
    m_file = h;

    // The first 8 bytes hold the signature, the byte-order flag and the header size, which is what
    // is needed to read the rest.
    BYTE lead[8];
    if (ReadFile(lead, 8, nullptr)) return FILE_ACCESS_READ;
    if (lead[0] != 'K' || lead[1] != 'Q' || lead[2] != 0) return FILE_ACCESS_NOT_DATA_FILE;
    // The flag is a single byte and reads the same in either order; the size behind it cannot be
    // read until the order is known.
    const bool swap = NeedsSwap(lead[3]);
    const LONG headerSize = Load<LONG>(lead + 4, swap);
    // The header must hold at least the fixed fields and lie inside the file;
    // checking before allocating keeps a corrupt size from asking for gigabytes.
    if (headerSize < kFixedHeaderSize) return FILE_ACCESS_NOT_DATA_FILE;
    LARGE_INTEGER fileSize;
    if (!::GetFileSizeEx(m_file, &fileSize)) {
        ::CloseHandle(m_file);
        m_file = nullptr;
        return FILE_ACCESS_READ;
    }
    if (headerSize > fileSize.QuadPart) return FILE_ACCESS_NOT_DATA_FILE;

    // The image starts with the 8 bytes already read, so that offsets in it equal offsets in the
    // file.
    std::vector<BYTE> image(static_cast<std::size_t>(headerSize));
    std::memcpy(image.data(), lead, 8);
    if (int rc = readExact(image.data() + 8, headerSize - 8)) return rc;

    // A newer version may lay the header out differently: report it before
    // looking at the blocks.
    if (Load<DWORD>(image.data() + 8, swap) > KQ_FILE_VERSION) return FILE_ACCESS_VERSION;
    if (Load<SHORT>(image.data() + 12, swap) != 1) return FILE_ACCESS_FILE_TYPE;

    HeaderLayout l;
    // WalkHeader gets the image still in file order, together with the swap flag, and finds where
    // the blocks lie. SwapHeader needs that layout, so the order of the two is fixed. From then on
    // the image is in host order and is copied without conversion.
    if (int rc = WalkHeader(image.data(), image.size(), swap, &l)) return rc;
    if (swap) SwapHeader(image.data(), l);
    const BYTE* img = image.data();

    std::memcpy(&m_head, img, offsetof(KQFileHeaderR0102, rest));
    // The stored text begins at offset 104 and is given a terminator of its own. Without a comment
    // the pointer stays null, which the accessors test for.
    if (l.commentLength > 0) {
        m_commentBuffer.assign(img + 104, img + 104 + l.commentLength);
        m_commentBuffer.push_back('\0');
        m_pComment = m_commentBuffer.data();
    }

    m_channelCount = l.channels.count;
    m_channelSize = l.channels.recordSize;
    m_alarmsPerChannel = l.alarmsPerChannel;
    m_alarmSize = l.alarmSize;
    // Channels are kept in the full record form whatever size the file uses. The records start
    // zeroed, so settings that a shorter record lacks read as zeros.
    m_channels.assign(static_cast<std::size_t>(m_channelCount), KQFileChannelR0102{});
    for (LONG i = 0; i < m_channelCount; ++i) {
        const BYTE* rec = img + l.channels.records + static_cast<std::size_t>(i) * m_channelSize;
        BYTE* slot = reinterpret_cast<BYTE*>(&m_channels[i]);
        // The first 176 bytes are common to the record sizes: 128 bytes of fields and two settings
        // of 24 bytes. A full record goes on with 56 more bytes. A 184-byte record has its closing
        // number at 176, and that moves to 224, its place in the full form.
        std::memcpy(slot, rec, std::min<LONG>(m_channelSize, 176));
        if (m_channelSize == kqformat::kChannelRecordSize) std::memcpy(slot + 176, rec + 176, 56);
        if (m_channelSize == 184) std::memcpy(slot + 224, rec + 176, 4);
    }

    // The other blocks stay as raw bytes, already in host order. An empty block gives an empty
    // vector.
    auto copyBlock = [&](const Block& b, std::vector<BYTE>* out) {
        const std::size_t bytes = static_cast<std::size_t>(b.count) * b.recordSize;
        out->assign(img + b.records, img + b.records + bytes);
    };
    m_constantCount = l.constants.count;
    m_constantSize = l.constants.recordSize;
    copyBlock(l.constants, &m_constants);
    m_mathCount = l.math.count;
    m_mathSize = l.math.recordSize;
    copyBlock(l.math, &m_math);
    m_timerCount = l.timers.count;
    m_timerSize = l.timers.recordSize;
    copyBlock(l.timers, &m_timers);
    m_groupCount = l.groups.count;
    m_groupSize = l.groups.recordSize;
    m_slotsPerGroup = l.slotsPerGroup;
    m_slotSize = l.slotSize;
    copyBlock(l.groups, &m_groups);

    m_markSize = l.marks.recordSize;
    for (LONG i = 0; i < l.marks.count; ++i) {
        KQFileMarkR0100 mark;
        std::memcpy(&mark, img + l.marks.records + static_cast<std::size_t>(i) * kMarkSize,
                    sizeof mark);
        // Marks with flags 0 are dropped. Mark indices and the mark count given to callers
        // therefore refer to the kept marks, not to positions in the file: if the second of three
        // stored marks has flags 0, index 1 gives the third.
        if (mark.flags != 0) m_marks.push_back(mark);
    }

    std::memcpy(&m_refGuid, img + l.refGuid, sizeof m_refGuid);
    m_refFiles.resize(static_cast<std::size_t>(l.refFiles.count));
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (l.refFiles.count > 0)
        std::memcpy(m_refFiles.data(), img + l.refFiles.records, m_refFiles.size() * 8);
    // ReadUnitFifoHeader sizes the unit list from this count, so it has to be set before the call.
    m_unitCount = l.unitCount;

    return ReadUnitFifoHeader();
}

// Follows the chain of units behind the file header. A unit is a size word, a header and its
// FIFOs; a FIFO is a size word, a header and its data. The sizes count the size word and the
// header too, so a start plus a size gives the next start. Sample data is skipped here.
int CFilacio::ReadUnitFifoHeader() {
    const bool swap = swapped();
    LARGE_INTEGER fileSize;
    if (!::GetFileSizeEx(m_file, &fileSize)) return FILE_ACCESS_READ;
    m_units.assign(static_cast<std::size_t>(m_unitCount), Unit{});
    long long unitStart = m_head.headerSize;
    if (int rc = seekTo(unitStart)) return rc;
    for (std::size_t u = 0; u < m_units.size(); ++u) {
        Unit& unit = m_units[u];
        // A file cut inside the headers of a unit ends before that unit:
        // it and the units after it are left out, the file ends early.
        auto cutBefore = [&](long long end) { return end > fileSize.QuadPart; };
        if (cutBefore(unitStart + 4 + kUnitHeaderSize)) {
            // The resize destroys the unit that the reference above stands for, so the loop is
            // left without touching it again.
            m_units.resize(u);
            m_unitCount = static_cast<LONG>(u);
            m_endsEarly = true;
            break;
        }
        BYTE word[4];
        // The buffer serves both kinds of header, one after the other; the FIFO header must remain
        // the larger of the two.
        BYTE head[kFifoHeaderSize];
        if (int rc = readExact(word, 4)) return rc;
        unit.size = Load<LONG>(word, swap);
        if (int rc = readExact(head, 4)) return rc;
        // The size a header gives for itself is compared before the rest is read, so a broken
        // chain is noticed at its first wrong record.
        if (Load<LONG>(head, swap) != kUnitHeaderSize) return FILE_ACCESS_NOT_DATA_FILE;
        if (int rc = readExact(head + 4, kUnitHeaderSize - 4)) return rc;
        if (swap) SwapUnitHeader(head);
        std::memcpy(&unit.header, head, sizeof unit.header);
        // The count is tested before the resize below, so that a corrupt value cannot ask for a
        // huge list.
        if (unit.header.fifoCount < 0 || unit.header.fifoCount > kMaxFifos)
            return FILE_ACCESS_NOT_DATA_FILE;

        long long fifoStart = unitStart + 4 + kUnitHeaderSize;
        unit.fifos.resize(static_cast<std::size_t>(unit.header.fifoCount));
        bool cut = false;
        for (Fifo& fifo : unit.fifos) {
            // This tests the headers alone. A FIFO whose headers are present but whose data is cut
            // passes, and keepWholeScans deals with it later.
            if (cutBefore(fifoStart + 4 + kFifoHeaderSize)) {
                cut = true;
                break;
            }
            if (int rc = readExact(word, 4)) return rc;
            fifo.size = Load<LONG>(word, swap);
            if (int rc = readExact(head, 4)) return rc;
            if (Load<LONG>(head, swap) != kFifoHeaderSize) return FILE_ACCESS_NOT_DATA_FILE;
            if (int rc = readExact(head + 4, kFifoHeaderSize - 4)) return rc;
            if (swap) SwapFifoHeader(head);
            std::memcpy(&fifo.header, head, sizeof fifo.header);
            // Besides leaving room for the headers, the minimum makes sure that the next start
            // lies further on in the file.
            if (fifo.size < 4 + kFifoHeaderSize) return FILE_ACCESS_NOT_DATA_FILE;
            fifo.dataOffset = fifoStart + 4 + kFifoHeaderSize;
            fifoStart += fifo.size;
            // The new position may be beyond the end of a cut file. That does no harm: a further
            // FIFO or unit is tested against the file size before it is read.
            if (int rc = seekTo(fifoStart)) return rc;
        }
        // A unit cut among its FIFO headers is left out altogether, including FIFOs that were read
        // completely.
        if (cut) {
            m_units.resize(u);
            m_unitCount = static_cast<LONG>(u);
            m_endsEarly = true;
            break;
        }
        // The unit size must be exactly its size word, header and FIFOs.
        if (unit.size != fifoStart - unitStart) return FILE_ACCESS_NOT_DATA_FILE;
        unitStart = fifoStart;
    }
    // checkFifos has to run first: it fills in the scan count and the capacity that keepWholeScans
    // works with, and rejects headers whose values do not fit together.
    if (int rc = checkFifos()) return rc;
    return keepWholeScans(fileSize.QuadPart);
}

// Leaves the file position behind the stamp, so a caller must seek again before reading anything
// else.
int CFilacio::readTimeAt(long long offset, KQTime* time) {
    BYTE bytes[8];
    if (int rc = seekTo(offset)) return rc;
    if (int rc = readExact(bytes, 8)) return rc;
    if (swapped()) SwapTime(bytes);
    std::memcpy(time, bytes, sizeof *time);
    return 0;
}

// A file cut short (a recording that lost power, a copy that stopped) still
// shows what it holds: every FIFO whose data runs past the end of the file
// keeps the scans stored whole, and its header says so. A ring keeps the
// longer run of whole records in time order; channel blocks keep the scans
// whose every column is whole (their columns stay laid out for the declared
// count).
int CFilacio::keepWholeScans(long long fileSize) {
    using kqformat::kFifoKQTimes;
    using kqformat::kFifoPCTimes;
    for (int u = 0; u < static_cast<int>(m_units.size()); ++u) {
        for (int f = 0; f < static_cast<int>(m_units[u].fifos.size()); ++f) {
            Fifo& fifo = m_units[u].fifos[f];
            KQFileFifoHeaderR0102& h = fifo.header;
            // The declared count is kept here before scans is reduced, because the columns of a
            // cut FIFO are still spaced for it.
            fifo.stored = fifo.scans;
            if (fifo.scans <= 0) continue;
            // The data may start behind the end of the file; the clamp turns that into 0 bytes.
            const long long available = std::max(0LL, fileSize - fifo.dataOffset);
            // The PC time comes first, in a ring record as well as among the columns. In a ring
            // these 8 bytes are therefore also the offset of the KQTime in its record.
            const long long pcColumn = (h.flags & kFifoPCTimes) ? 8 : 0;
            const bool kqTimes = (h.flags & kFifoKQTimes) != 0;
            long long whole = fifo.scans;
            long long skipped = 0;   // scans before the first one kept
            long long lastTime = -1; // file offset of the last kept scan's KQTime
            if (h.flags & kqformat::kFifoRing) {
                // This cannot be 0 here: a ring with 0 bytes per scan has capacity 0, and
                // checkFifos lets it hold no scans.
                const long long b = h.bytesPerScan;
                const long long capacity = fifo.capacity;
                // This counts the storage positions that lie completely in the file, written to or
                // not.
                const long long present = std::min(available / b, capacity);
                const long long oldest = h.oldest;
                const long long end = oldest + fifo.scans; // unwrapped positions
                // Nothing is lost if the highest position in use is present. A wrapped ring uses
                // positions up to its capacity.
                if (std::min(end, capacity) <= present) continue;
                // Take capacity 10, oldest 6, 9 scans and 8 positions present. The end is 15, so
                // the older run has positions 6 and 7, which is 2 scans, and the newer one has
                // positions 0 to 4, which is 5 scans. The two cannot be joined, because positions
                // 8 and 9 between them are gone.
                const long long older = std::max(0LL, std::min(present, end) - oldest);
                const long long newer = end > capacity ? std::min(present, end - capacity) : 0;
                // Equal lengths go to the newer run. In the example 5 scans are kept and the 4
                // from position 6 to the end of the storage are skipped.
                if (newer >= older) {
                    // The newer run, from position 0 after the wrap.
                    whole = newer;
                    skipped = capacity - oldest;
                    h.oldest = 0;
                } else {
                    whole = older;
                }
                // The kept run does not wrap, so its last record is found by plain addition.
                if (whole > 0 && kqTimes)
                    lastTime = fifo.dataOffset + (h.oldest + whole - 1) * b + pcColumn;
                // Skipping scans makes another scan the first one, so its time is read anew. It
                // sits at position 0, where the newer run begins.
                if (whole > 0 && skipped > 0 && kqTimes)
                    if (int rc = readTimeAt(fifo.dataOffset + pcColumn, &h.firstTime)) return rc;
            } else {
                // Every column must hold the scan: the stamp columns, then one
                // column per channel in ascending scan position.
                const long long n = fifo.scans;
                std::vector<std::pair<LONG, int>> columns;
                for (const KQFileChannelR0102& ch : m_channels)
                    if (ch.unitIndex == u && ch.fifoIndex == f)
                        columns.emplace_back(ch.scanPosition, kqformat::StoredSampleSize(ch.type));
                // Pairs compare by their first member, so this puts the columns into the order of
                // scan position in which they are stored.
                std::sort(columns.begin(), columns.end());
                long long column = 0;
                // Lowers the count to the samples complete in this column, then steps over the
                // column at its declared length n. Take n = 100, both stamp columns and one 4-byte
                // channel, with 1700 bytes present. The stamps end at 1600, the channel has 100
                // bytes left, and 25 scans are kept.
                auto limit = [&](long long size) {
                    whole = std::min(whole, std::max(0LL, available - column) / size);
                    column += n * size;
                };
                // The calls must follow the stored order, because each one moves the start of the
                // next column.
                if (pcColumn) limit(8);
                const long long timeStart = column;
                if (kqTimes) limit(8);
                for (const auto& c : columns)
                    limit(c.second);
                if (whole == n) continue;
                if (whole > 0 && kqTimes) lastTime = fifo.dataOffset + timeStart + 8 * (whole - 1);
            }
            // This point is reached just for a FIFO that has lost scans; the others have moved on
            // above.
            m_endsEarly = true;
            fifo.scans = static_cast<int>(whole);
            // With nothing left, -1 stands for no first and no last scan, and no time is read.
            if (whole == 0) {
                h.firstScan = h.lastScan = -1;
                continue;
            }
            // The scan numbers move with the kept run. If the 9 scans above were numbered 100 to
            // 108, skipping 4 and keeping 5 gives 104 to 108.
            h.firstScan += skipped;
            h.lastScan = h.firstScan + whole - 1;
            // A negative offset means that the FIFO stores no KQTime, and the header's last time
            // stays as it was.
            if (lastTime >= 0)
                if (int rc = readTimeAt(lastTime, &h.lastTime)) return rc;
        }
    }
    return 0;
}

// Checks every FIFO against the channels that store samples in it, so that
// no later read can reach outside the FIFO's own bytes.
int CFilacio::checkFifos() {
    for (int u = 0; u < m_unitCount; ++u) {
        for (int f = 0; f < static_cast<int>(m_units[u].fifos.size()); ++f) {
            Fifo& fifo = m_units[u].fifos[f];
            const KQFileFifoHeaderR0102& h = fifo.header;
            // The expected size of a scan is its stamps plus one sample of each channel assigned
            // to this FIFO. It is summed in 64 bits, so that many channels cannot overflow it
            // before the limits below are applied.
            long long scanBytes = kqformat::StampBytes(h.flags);
            for (const KQFileChannelR0102& ch : m_channels)
                if (ch.unitIndex == u && ch.fifoIndex == f)
                    scanBytes += kqformat::StoredSampleSize(ch.type);
            if (h.bytesPerScan < 0) return FILE_ACCESS_NOT_DATA_FILE;
            // Only a ring stores whole scan records, each read into a buffer
            // of the largest record; channel blocks hold one column per
            // channel, so a FIFO of many channels has no such limit.
            if ((h.flags & kqformat::kFifoRing) &&
                (scanBytes > kMaxScanBytes || h.bytesPerScan > kMaxScanBytes))
                return FILE_ACCESS_NOT_DATA_FILE;
            if (scanBytes > 0x7fffffff) return FILE_ACCESS_NOT_DATA_FILE;
            fifo.scanBytes = static_cast<int>(scanBytes);
            fifo.scans = getFifoScanNum(u, f);
            if (fifo.scans < 0) return FILE_ACCESS_NOT_DATA_FILE;
            // The headers have been read and the size tested against their length, so this is not
            // negative.
            const long long dataBytes = fifo.size - 4 - kFifoHeaderSize;
            // With 0 bytes per scan there is nothing to divide by, and the capacity is left at 0.
            fifo.capacity = h.bytesPerScan ? static_cast<DWORD>(dataBytes / h.bytesPerScan) : 0;
            if (h.flags & kqformat::kFifoRing) {
                // Ring records are addressed by multiplying with the header's value, so it must
                // equal the sum over the channels exactly.
                if (h.bytesPerScan != scanBytes) return FILE_ACCESS_NOT_DATA_FILE;
                if (static_cast<DWORD>(fifo.scans) > fifo.capacity)
                    return FILE_ACCESS_NOT_DATA_FILE;
                // The oldest position has to be a valid one just when there are scans to start
                // from; for an empty ring it is not looked at.
                if (fifo.scans > 0 &&
                    (h.oldest < 0 || static_cast<DWORD>(h.oldest) >= fifo.capacity))
                    return FILE_ACCESS_NOT_DATA_FILE;
            } else {
                // Channel blocks: the synchronised files write 0 bytes per scan.
                if (h.bytesPerScan != 0 && h.bytesPerScan != scanBytes)
                    return FILE_ACCESS_NOT_DATA_FILE;
                // The product needs 64 bits: 100000 scans of 50000 bytes are 5000000000.
                if (static_cast<long long>(fifo.scans) * scanBytes > dataBytes)
                    return FILE_ACCESS_NOT_DATA_FILE;
            }
        }
    }
    return 0;
}

// ---- Header facts -----------------------------------------------------------------

namespace {
// Lets callers pass null for the values they do not want.
template <class T> void Put(T* out, const T& value) {
    if (out) *out = value;
}
} // namespace

// Hands out what the open left in memory, without reading the file. The counts of marks and units
// are those that were kept, so they can be lower than the numbers stored in the file. The record
// sizes are the stored ones; a channel is nevertheless delivered in the full form.
int CFilacio::GetKqFileHeader(int* byteOrder, LONG* version, SHORT* fileType, SHORT* flags,
                              KQFileTimeZoneR0100* timeZone, LONG* processingState, LONG* creator,
                              GUID* measurement, LONGLONG* fileNumber, LONG* startCondition,
                              LONG* endCondition, LONGLONG* startPCTime, LONGLONG* endPCTime,
                              KQTime* startTime, KQTime* endTime, LONG* reserved96,
                              LONG* commentLength, LONG* channelCount, LONG* channelRecordSize,
                              LONG* alarmsPerChannel, LONG* alarmSize, LONG* constantCount,
                              LONG* constantSize, LONG* mathCount, LONG* mathSize, LONG* timerCount,
                              LONG* timerSize, LONG* groupCount, LONG* groupSize, LONG* slotSize,
                              LONG* slotsPerGroup, LONG* markCount, LONG* markSize, GUID* refGuid,
                              LONG* refFileCount, LONG* unitCount) {
    // The flag goes through a signed type, so a stored 0xFF comes out as -1 and not as 255.
    Put(byteOrder, static_cast<int>(static_cast<signed char>(m_head.byteOrder)));
    Put(version, static_cast<LONG>(m_head.version));
    Put(fileType, m_head.fileType);
    Put(flags, m_head.flags);
    Put(timeZone, m_head.timeZone);
    Put(processingState, m_head.processingState);
    Put(creator, m_head.creator);
    Put(measurement, m_head.measurement);
    Put(fileNumber, m_head.fileNumber);
    Put(startCondition, m_head.startCondition);
    Put(endCondition, m_head.endCondition);
    Put(startPCTime, m_head.startPCTime);
    Put(endPCTime, m_head.endPCTime);
    Put(startTime, m_head.startTime);
    Put(endTime, m_head.endTime);
    Put(reserved96, m_head.reserved96);
    Put(commentLength, m_head.commentLength);
    Put(channelCount, m_channelCount);
    Put(channelRecordSize, m_channelSize);
    Put(alarmsPerChannel, m_alarmsPerChannel);
    Put(alarmSize, m_alarmSize);
    Put(constantCount, m_constantCount);
    Put(constantSize, m_constantSize);
    Put(mathCount, m_mathCount);
    Put(mathSize, m_mathSize);
    Put(timerCount, m_timerCount);
    Put(timerSize, m_timerSize);
    Put(groupCount, m_groupCount);
    Put(groupSize, m_groupSize);
    Put(slotSize, m_slotSize);
    Put(slotsPerGroup, m_slotsPerGroup);
    Put(markCount, static_cast<LONG>(m_marks.size()));
    Put(markSize, m_markSize);
    Put(refGuid, m_refGuid);
    Put(refFileCount, static_cast<LONG>(m_refFiles.size()));
    Put(unitCount, m_unitCount);
    return 0;
}

int CFilacio::GetKqFileHeader(int* byteOrder, LONG* version, SHORT* fileType, SHORT* flags,
                              KQFileTimeZoneR0100* timeZone, LONG* processingState, LONG* creator,
                              GUID* measurement, LONGLONG* fileNumber, LONG* startCondition,
                              LONG* endCondition, LONGLONG* startPCTime, LONGLONG* endPCTime,
                              KQTime* startTime, KQTime* endTime, LONG* reserved96, char* comment,
                              LONG* commentLength, LONG* channelCount, LONG* channelRecordSize,
                              LONG* alarmsPerChannel, LONG* alarmSize, LONG* constantCount,
                              LONG* constantSize, LONG* mathCount, LONG* mathSize, LONG* timerCount,
                              LONG* timerSize, LONG* groupCount, LONG* groupSize, LONG* slotSize,
                              LONG* slotsPerGroup, LONG* markCount, LONG* markSize, GUID* refGuid,
                              LONG* refFileCount, LONG* unitCount) {
    // Copies commentLength bytes without a terminator and knows nothing of the buffer's size. A
    // caller gets the length from the other overload first and adds the terminator itself.
    if (comment && m_pComment) std::memcpy(comment, m_pComment, m_head.commentLength);
    return GetKqFileHeader(
        byteOrder, version, fileType, flags, timeZone, processingState, creator, measurement,
        fileNumber, startCondition, endCondition, startPCTime, endPCTime, startTime, endTime,
        reserved96, commentLength, channelCount, channelRecordSize, alarmsPerChannel, alarmSize,
        constantCount, constantSize, mathCount, mathSize, timerCount, timerSize, groupCount,
        groupSize, slotSize, slotsPerGroup, markCount, markSize, refGuid, refFileCount, unitCount);
}

// A null pointer is accepted and gives 0 with nothing written.
int CFilacio::GetKqFileFacts(KQFileFacts* f) {
    if (!f) return 0;
    return GetKqFileHeader(&f->byteOrder, &f->version, &f->fileType, &f->flags, &f->timeZone,
                           &f->processingState, &f->creator, &f->measurement, &f->fileNumber,
                           &f->startCondition, &f->endCondition, &f->startPCTime, &f->endPCTime,
                           &f->startTime, &f->endTime, &f->reserved96, &f->commentLength,
                           &f->channelCount, &f->channelRecordSize, &f->alarmsPerChannel,
                           &f->alarmSize, &f->constantCount, &f->constantSize, &f->mathCount,
                           &f->mathSize, &f->timerCount, &f->timerSize, &f->groupCount,
                           &f->groupSize, &f->slotSize, &f->slotsPerGroup, &f->markCount,
                           &f->markSize, &f->refGuid, &f->refFileCount, &f->unitCount);
}

int CFilacio::GetKqFileHeader(KQFileHeaderR0102*) {
    return 0;
}

LONG CFilacio::GetKqFileVersion() {
    return static_cast<LONG>(m_head.version);
}

// Copies at most length bytes: of a comment of 25 bytes, a length of 10 gives the first 10. No
// terminator is added, and without a comment the buffer is left untouched.
void CFilacio::GetKqFileComment(char* buffer, int length) {
    if (!buffer || !m_pComment || length <= 0) return;
    std::memcpy(buffer, m_pComment, std::min<int>(length, m_head.commentLength));
}

// ---- Record blocks ---------------------------------------------------------------------

int CFilacio::GetKqFileChannelInfo(int index, KQFileChannelR0102* channel) {
    if (m_channelCount <= 0 || index < 0 || index >= m_channelCount || !channel)
        return FILE_ACCESS_NO_BLOCK;
    const BYTE* src = reinterpret_cast<const BYTE*>(&m_channels[index]);
    BYTE* dst = reinterpret_cast<BYTE*>(channel);
    // These 176 bytes are filled for whatever record size the file has; what happens to the rest
    // depends on that size.
    std::memcpy(dst, src, 176);
    if (m_channelSize == kqformat::kChannelRecordSize) std::memcpy(dst + 176, src + 176, 56);
    // For the 184-byte form the number moved to 224 is copied and the 4 bytes behind it are
    // cleared. Bytes 176 to 223 of the caller's record are not written, so they keep their earlier
    // contents.
    if (m_channelSize == 184) {
        std::memcpy(dst + 224, src + 224, 4);
        std::memset(dst + 228, 0, 4);
    }
    return 0;
}

// Copies the whole block at once, so the array needs room for the constant count times the
// constant size from GetKqFileHeader. Passing null just asks whether the file has constants. The
// timers and the groups below work the same way.
int CFilacio::GetKqFileConstants(KQFileConstantR0100* constants) {
    if (m_constantCount <= 0) return FILE_ACCESS_NO_BLOCK;
    if (constants) std::memcpy(constants, m_constants.data(), m_constants.size());
    return 0;
}

int CFilacio::GetKqFileTimers(KQFileTimerR0100* timers) {
    if (m_timerCount <= 0) return FILE_ACCESS_NO_BLOCK;
    if (timers) std::memcpy(timers, m_timers.data(), m_timers.size());
    return 0;
}

int CFilacio::GetKqFileMathChExpression(int index, KQFileMathR0100* math) {
    if (m_mathCount <= 0 || index < 0 || index >= m_mathCount || !math) return FILE_ACCESS_NO_BLOCK;
    // The block is stepped through with the fixed record size, so the index counts records, not
    // bytes.
    std::memcpy(math, m_math.data() + static_cast<std::size_t>(index) * kMathSize, kMathSize);
    return 0;
}

int CFilacio::GetKqFileGroupInfo(char* groups) {
    if (m_groupCount <= 0) return FILE_ACCESS_NO_BLOCK;
    if (groups) std::memcpy(groups, m_groups.data(), m_groups.size());
    return 0;
}

int CFilacio::GetKqFileGroupName(int group, char* name) {
    if (m_groupCount <= 0 || group < 0 || group >= m_groupCount || !name)
        return FILE_ACCESS_NO_BLOCK;
    // The name field opens the group record and is copied as stored, all 32 bytes; no terminator
    // is added.
    std::memcpy(name, m_groups.data() + static_cast<std::size_t>(group) * kGroupSize, 32);
    return 0;
}

int CFilacio::GetKqFileGroupChInfo(int group, int slot, KQFileDispChR0100* slotRecord) {
    if (m_groupCount <= 0 || group < 0 || group >= m_groupCount || slot < 0 ||
        slot >= kSlotsPerGroup || !slotRecord)
        return FILE_ACCESS_NO_BLOCK;
    // The slots follow the 32-byte name in steps of 80 bytes: slot 3 begins 32 + 240 = 272 bytes
    // into its group.
    std::memcpy(slotRecord,
                m_groups.data() + static_cast<std::size_t>(group) * kGroupSize + 32 + slot * 80,
                kSlotSize);
    return 0;
}

// The index counts the kept marks, in the order in which the file stores them.
int CFilacio::GetKqFileMarkData(int index, KQFileMarkR0100* mark) {
    if (m_marks.empty() || index < 0 || index >= static_cast<int>(m_marks.size()) || !mark)
        return FILE_ACCESS_NO_BLOCK;
    *mark = m_marks[index];
    return 0;
}

int CFilacio::GetKqFileRefFileNo(int index, LONGLONG* fileNumber) {
    if (m_refFiles.empty() || index < 0 || index >= static_cast<int>(m_refFiles.size()) ||
        !fileNumber)
        return FILE_ACCESS_NO_BLOCK;
    *fileNumber = m_refFiles[index];
    return 0;
}

// A file without units gives FILE_ACCESS_NO_BLOCK, whereas a wrong index in a file that has some
// gives FILE_ACCESS_RANGE. A null header checks the index alone.
int CFilacio::GetKqFileUnitDataHeader(int unit, KQFileUnitHeaderR0100* header) {
    if (m_units.empty()) return FILE_ACCESS_NO_BLOCK;
    if (unit < 0 || unit >= m_unitCount) return FILE_ACCESS_RANGE;
    if (header) *header = m_units[unit].header;
    return 0;
}

// For a FIFO of a cut file this is the adjusted header, with the scan numbers and times of what
// was kept.
int CFilacio::GetKqFileFifoHeader(int unit, int fifo, KQFileFifoHeaderR0102* header) {
    const Fifo* f = fifoAt(unit, fifo);
    if (!f) return FILE_ACCESS_RANGE;
    if (header) *header = f->header;
    return 0;
}

// The common range test for unit and FIFO numbers; null means there is no such FIFO. The pointer
// leads into m_units, so it is not valid any more after close, a new open or an assignment to this
// object.
const CFilacio::Fifo* CFilacio::fifoAt(int unit, int fifo) const {
    if (unit < 0 || unit >= static_cast<int>(m_units.size())) return nullptr;
    const Unit& u = m_units[unit];
    if (fifo < 0 || fifo >= static_cast<int>(u.fifos.size())) return nullptr;
    return &u.fifos[fifo];
}
