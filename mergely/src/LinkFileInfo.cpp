/*
 * Keeps one data file's header in memory and can turn it back into bytes. ReadHeaders fills the
 * fields through a short-lived CFilacio reader, and the FIFO queries then work on the tables it
 * copied. For writing, ComputeHeaderSize has to run before BuildHeaderImage, which stores the size
 * as it finds it. GetEndPCTime needs scan data as well, so it reopens the file by the path that a
 * successful read left in m_path. The handle from OpenHandle is independent of that reader and
 * lasts until it is closed, replaced or the object ends.
 */
#include "LinkFileInfo.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>

namespace {
template <typename T> void Put(BYTE*& p, const T& value) {
    std::memcpy(p, &value, sizeof(T));
    p += sizeof(T);
}
void PutBytes(BYTE*& p, const void* data, std::size_t bytes) {
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (bytes) std::memcpy(p, data, bytes);
    p += bytes;
}
} // namespace

bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

CGKQLinkFileInfo::CGKQLinkFileInfo() : m_handle(INVALID_HANDLE_VALUE) {
    Reset();
}

CGKQLinkFileInfo::~CGKQLinkFileInfo() {
    CloseHandle();
}

// May be called repeatedly, since the handle is marked invalid afterwards. The :: selects the
// platform function; without it the method would call itself.
void CGKQLinkFileInfo::CloseHandle() {
    if (m_handle != INVALID_HANDLE_VALUE) ::CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

// Leaves m_handle and m_path alone, so an open handle survives a reset.
void CGKQLinkFileInfo::Reset() {
    m_byteOrder = 1;
    m_headerSize = m_version = 0;
    m_fileType = 1;
    m_flags = 0;
    m_timeZone = {};
    m_processed = m_creator = 0;
    m_guid = {};
    m_fileNumber = 0;
    m_startCondition = m_endCondition = 0;
    m_pcStart = m_pcEnd = 0;
    m_kqStart = m_kqEnd = {};
    m_word96 = 0;
    m_comment.clear();
    m_channelSize = kqformat::kChannelRecordSize;
    m_alarmsPerChannel = m_alarmSize = 0;
    m_channels.clear();
    m_constants.clear();
    m_math.clear();
    m_timers.clear();
    m_groupCount = m_groupSize = m_slotsPerGroup = m_slotSize = 0;
    m_groups.clear();
    m_marks.clear();
    m_guid2 = {};
    m_refFiles.clear();
    m_unitCount = 0;
    std::memset(m_unitSizes, 0, sizeof m_unitSizes);
    std::memset(m_units, 0, sizeof m_units);
    std::memset(m_fifoSizes, 0, sizeof m_fifoSizes);
    std::memset(m_fifos, 0, sizeof m_fifos);
    m_maxFifoScans = 0;
}

bool CGKQLinkFileInfo::OpenHandle(const char* path) {
    CloseHandle();
    m_handle =
        ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return m_handle != INVALID_HANDLE_VALUE;
}

// Returns 0 or an error code. The plain fields are copied before the counts are checked, so after
// a failure the object may be partly filled and should not be used as a header.
int CGKQLinkFileInfo::ReadHeaders(const char* path) {
    // The length test also bounds the strcpy into m_path at the end: at most MAX_PATH characters
    // including the terminator.
    if (!path || std::strlen(path) >= MAX_PATH) return FILE_ACCESS_OPEN;
    CFilacio reader;
    if (int rc = reader.openReadFileInfo(path)) return rc;

    KQFileFacts facts{};
    reader.GetKqFileFacts(&facts);
    m_version = facts.version;
    m_fileType = facts.fileType;
    m_flags = facts.flags;
    m_timeZone = facts.timeZone;
    m_processed = facts.processingState;
    m_creator = facts.creator;
    m_guid = facts.measurement;
    m_fileNumber = facts.fileNumber;
    m_startCondition = facts.startCondition;
    m_endCondition = facts.endCondition;
    m_pcStart = facts.startPCTime;
    m_pcEnd = facts.endPCTime;
    m_kqStart = facts.startTime;
    m_kqEnd = facts.endTime;
    m_word96 = facts.reserved96;
    m_channelSize = facts.channelRecordSize;
    m_alarmsPerChannel = facts.alarmsPerChannel;
    m_alarmSize = facts.alarmSize;
    m_constantSize = facts.constantSize;
    m_mathSize = facts.mathSize;
    m_timerSize = facts.timerSize;
    m_groupCount = facts.groupCount;
    m_groupSize = facts.groupSize;
    m_slotSize = facts.slotSize;
    m_slotsPerGroup = facts.slotsPerGroup;
    m_markSize = facts.markSize;
    m_guid2 = facts.refGuid;
    m_unitCount = facts.unitCount;
    const LONG commentLength = facts.commentLength, channelCount = facts.channelCount,
               constantCount = facts.constantCount, mathCount = facts.mathCount,
               timerCount = facts.timerCount, markCount = facts.markCount,
               refCount = facts.refFileCount;
    m_byteOrder = facts.byteOrder;
    // Counts index the work tables below; the reader has checked them
    // against the file, the tables have their own limits.
    if (commentLength < 0 || channelCount < 0 || channelCount > kMaxChannels || constantCount < 0 ||
        mathCount < 0 || timerCount < 0 || m_groupCount < 0 || markCount < 0 || refCount < 0 ||
        m_unitCount < 0 || m_unitCount > kMaxUnits)
        return FILE_ACCESS_NOT_DATA_FILE;

    // The stored length decides, not a terminator, so zero bytes inside the comment are kept.
    // Without a comment the string becomes empty.
    m_comment.assign(reader.m_pComment ? reader.m_pComment : "",
                     reader.m_pComment ? static_cast<std::size_t>(commentLength) : 0);
    m_channels.assign(channelCount, KQFileChannelR0102{});
    for (LONG i = 0; i < channelCount; ++i)
        reader.GetKqFileChannelInfo(i, &m_channels[i]);
    // The record size read from the file gives way to that of the records now in memory. The
    // constants, math, marks and timers below do the same, because ComputeHeaderSize and
    // BuildHeaderImage describe the copies, not the source file.
    m_channelSize = kqformat::kChannelRecordSize;
    m_constants.assign(constantCount, KQFileConstantR0100{});
    if (constantCount) reader.GetKqFileConstants(m_constants.data());
    m_constantSize = 16;
    m_math.assign(mathCount, KQFileMathR0100{});
    for (LONG i = 0; i < mathCount; ++i)
        reader.GetKqFileMathChExpression(i, &m_math[i]);
    m_mathSize = 136;
    m_marks.assign(markCount, KQFileMarkR0100{});
    for (LONG i = 0; i < markCount; ++i)
        reader.GetKqFileMarkData(i, &m_marks[i]);
    m_markSize = 32;
    m_timers.assign(timerCount, KQFileTimerR0100{});
    if (timerCount) reader.GetKqFileTimers(m_timers.data());
    m_timerSize = 16;
    m_groups.assign(static_cast<std::size_t>(m_groupCount) * sizeof(KQFileGroupR0100), 0);
    if (m_groupCount) reader.GetKqFileGroupInfo(reinterpret_cast<char*>(m_groups.data()));
    // Without groups, the size found in the file is kept.
    m_groupSize = m_groupCount ? static_cast<LONG>(sizeof(KQFileGroupR0100)) : m_groupSize;
    m_refFiles.assign(refCount, 0);
    for (LONG i = 0; i < refCount; ++i)
        reader.GetKqFileRefFileNo(i, &m_refFiles[i]);
    for (LONG u = 0; u < m_unitCount; ++u) {
        if (reader.GetKqFileUnitDataHeader(u, &m_units[u])) return FILE_ACCESS_NOT_DATA_FILE;
        // The FIFO count has to be checked before the inner loop uses it to index the fixed row
        // m_fifos[u].
        if (m_units[u].fifoCount < 0 || m_units[u].fifoCount > kMaxFifosPerUnit)
            return FILE_ACCESS_NOT_DATA_FILE;
        for (LONG f = 0; f < m_units[u].fifoCount; ++f)
            if (reader.GetKqFileFifoHeader(u, f, &m_fifos[u][f])) return FILE_ACCESS_NOT_DATA_FILE;
    }
    m_maxFifoScans = reader.GetKQFileMaxFifoDataNum();
    // Set last, so a read that fails part way does not change the path GetEndPCTime will reopen.
    std::strcpy(m_path, path);
    return 0;
}

// Gives null for indexes outside the units and FIFOs read. The pointer leads into this object, so
// it must not outlive it, and a Reset clears what it points to.
const KQFileFifoHeaderR0102* CGKQLinkFileInfo::Fifo(int unit, int fifo) const {
    if (unit < 0 || unit >= m_unitCount || fifo < 0 || fifo >= m_units[unit].fifoCount)
        return nullptr;
    return &m_fifos[unit][fifo];
}

// A -1 in either scan number means the FIFO holds no scans.
bool CGKQLinkFileInfo::FifoHasScans(int unit, int fifo) const {
    const KQFileFifoHeaderR0102* h = Fifo(unit, fifo);
    return h && h->firstScan != -1 && h->lastScan != -1;
}

// Adds up in 64 bits and caps at the largest LONG. A 10-character comment, two 32-byte marks and
// three references, with nothing else, give 192 + 10 + 64 + 24 = 290.
void CGKQLinkFileInfo::ComputeHeaderSize() {
    const long long size = 192 + static_cast<long long>(m_comment.size()) +
                           static_cast<long long>(m_channels.size()) * m_channelSize +
                           static_cast<long long>(m_constants.size()) * m_constantSize +
                           static_cast<long long>(m_math.size()) * m_mathSize +
                           static_cast<long long>(m_timers.size()) * m_timerSize +
                           static_cast<long long>(m_groupCount) * m_groupSize +
                           static_cast<long long>(m_marks.size()) * m_markSize +
                           8LL * static_cast<long long>(m_refFiles.size());
    m_headerSize = static_cast<LONG>(std::min<long long>(size, 0x7fffffff));
}

// Writes the fields one after another without padding, so the order of the calls is the layout.
// The caller's buffer must hold the whole image, as no bound is checked here.
void CGKQLinkFileInfo::BuildHeaderImage(BYTE* buffer) const {
    BYTE* p = buffer;
    // A character literal is a char in C++, so this writes one byte; the type of each argument
    // decides its width.
    Put(p, 'K');
    Put(p, 'Q');
    Put(p, BYTE{0});
    Put(p, static_cast<BYTE>(m_byteOrder & 0xFF));
    Put(p, m_headerSize);
    Put(p, m_version);
    Put(p, m_fileType);
    Put(p, m_flags);
    Put(p, m_timeZone);
    Put(p, m_processed);
    Put(p, m_creator);
    Put(p, m_guid);
    Put(p, m_fileNumber);
    Put(p, m_startCondition);
    Put(p, m_endCondition);
    Put(p, m_pcStart);
    Put(p, m_pcEnd);
    Put(p, m_kqStart);
    Put(p, m_kqEnd);
    Put(p, m_word96);
    Put(p, static_cast<LONG>(m_comment.size()));
    PutBytes(p, m_comment.data(), m_comment.size());

    Put(p, static_cast<LONG>(m_channels.size()));
    Put(p, m_channelSize);
    Put(p, m_alarmsPerChannel);
    Put(p, m_alarmSize);
    // The byte count comes from the struct while the size written above comes from m_channelSize.
    // The two must agree for the records to be found again; the same holds for the other lists.
    PutBytes(p, m_channels.data(), m_channels.size() * sizeof(KQFileChannelR0102));
    Put(p, static_cast<LONG>(m_constants.size()));
    Put(p, m_constantSize);
    PutBytes(p, m_constants.data(), m_constants.size() * sizeof(KQFileConstantR0100));
    Put(p, static_cast<LONG>(m_math.size()));
    Put(p, m_mathSize);
    PutBytes(p, m_math.data(), m_math.size() * sizeof(KQFileMathR0100));
    Put(p, static_cast<LONG>(m_timers.size()));
    Put(p, m_timerSize);
    PutBytes(p, m_timers.data(), m_timers.size() * sizeof(KQFileTimerR0100));
    Put(p, m_groupCount);
    Put(p, m_groupSize);
    Put(p, m_slotsPerGroup);
    Put(p, m_slotSize);
    PutBytes(p, m_groups.data(), m_groups.size());
    Put(p, static_cast<LONG>(m_marks.size()));
    Put(p, m_markSize);
    PutBytes(p, m_marks.data(), m_marks.size() * sizeof(KQFileMarkR0100));
    Put(p, m_guid2);
    Put(p, static_cast<LONG>(m_refFiles.size()));
    PutBytes(p, m_refFiles.data(), m_refFiles.size() * sizeof(LONGLONG));
    Put(p, m_unitCount);
}

// Picks the FIFO covering the longest time and asks for the PC time at the end of its scans. 1000
// scans at interval 10 lose to 200 at interval 100 with equal factors, 10000 against 20000. 0
// means no time was found.
LONGLONG CGKQLinkFileInfo::GetEndPCTime() const {
    int bestUnit = -1, bestFifo = -1;
    double best = 0;
    long long bestCount = 0;
    for (int u = 0; u < m_unitCount; ++u) {
        for (int f = 0; f < m_units[u].fifoCount; ++f) {
            const KQFileFifoHeaderR0102& h = m_fifos[u][f];
            // Counts beyond 32 bits are not read; they compare as such.
            long long count = 0;
            if (h.firstScan != -1 && h.lastScan != -1) {
                long long d = 0;
                // Scans 5 to 9 give 5. A difference that overflows or is too large becomes
                // 0x80000000, which still competes for the longest span but makes the method
                // return 0 if it wins.
                count = __builtin_sub_overflow(h.lastScan, h.firstScan, &d) || d >= 0x7fffffff
                            ? 0x80000000LL
                            : d + 1;
            }
            const double span = static_cast<double>(count) * h.recordFactor * h.interval;
            // A reversed range has no positive count and is passed over. Of equal spans the first
            // one found stays.
            if (count > 0 && (bestUnit < 0 || span > best)) {
                best = span;
                bestUnit = u;
                bestFifo = f;
                bestCount = count;
            }
        }
    }
    if (bestUnit < 0 || bestCount > 0x7fffffff) return 0;
    CFilacio reader;
    if (reader.openReadFileInfo(m_path)) return 0;
    LONGLONG pc = 0;
    if (reader.GetKqFileFifoScanDataEndPCTime(bestUnit, bestFifo, static_cast<int>(bestCount), &pc))
        return 0;
    return pc;
}

// Reports the first unit's identity for creators 1 and 6, and for creator 5 when the processing
// state is 2. Otherwise, or without units, the result is 0.
LONGLONG CGKQLinkFileInfo::GetUnitId() const {
    const bool fromUnit = m_creator == 1 || m_creator == 6 || (m_creator == 5 && m_processed == 2);
    if (!fromUnit || m_unitCount < 1) return 0;
    return m_units[0].identity;
}
