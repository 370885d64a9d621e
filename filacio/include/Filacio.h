// Filacio: the reader and writer of the suite's binary data files (.kqd data
// files from the unit, .kqs synchronised files, .kqc combined files).
//
// A file is a header (fixed facts, comment, counted record blocks, referenced
// files, unit count) followed by unit bodies; each unit body holds up to four
// FIFOs of scans, stored either as a ring of scan records or as columns. Every
// multi-byte number is big-endian when byte 3 of the file is 0, little-endian
// otherwise. The records below are the stored layouts; stored blocks are not
// aligned, so the library copies them field by field and never casts into a
// file buffer.
#pragma once

#include "KqFormat.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#define FILACIO_API __attribute__((visibility("default")))

namespace filacio {
class RecordSink; // the library's own record walker
}

// ---- Stored records --------------------------------------------------------

// The unit's time stamp: seconds since 1970-01-01 00:00 UTC and 0..999 ms.
// A milliseconds value of -1 marks a missing time.
struct KQTime {
    LONG seconds;
    LONG milliseconds;
};

struct KQFileTimeZoneR0100 {
    LONG words[2];
};

// The fixed part of the header. The complete header image (the form the
// writer takes) runs on to the header size in `headerSize`: the comment, the
// six record blocks, the referenced files and the unit count follow
// `commentLength`. `rest` is room for the smallest image, one without comment
// and records.
struct KQFileHeaderR0102 {
    char magic[2];   // "KQ"
    BYTE zero;       // 0
    BYTE byteOrder;  // 0 big-endian, other values little-endian
    LONG headerSize; // offset of the first unit body
    DWORD version;   // major, minor, revision, build; most significant first
    SHORT fileType;  // always 1
    SHORT flags;     // bit 1: recovered after a failure
    KQFileTimeZoneR0100 timeZone;
    LONG processingState; // 0 recorded, 1 synchronised, 2 combined
    LONG creator;
    GUID measurement;
    LONGLONG fileNumber; // negative: a backup-data file
    LONG startCondition;
    LONG endCondition;
    LONGLONG startPCTime;
    LONGLONG endPCTime;
    KQTime startTime;
    KQTime endTime;
    LONG reserved96;
    LONG commentLength;
    BYTE rest[88];
};

struct KQFileAlarmR0100 {
    LONG type; // 0 off, 1 high, 2 low, 3 dHigh, 4 dLow, 5 rHigh, 6 rLow, 7 tHigh, 8 tLow
    LONG padding;
    LONGLONG value1;
    LONGLONG value2;
};

// A channel in its full 232-byte form (kqformat::kChannelRecordSize); files may also store the
// first 176 bytes (two alarm settings) or 184 bytes (176 plus the extra value).
struct KQFileChannelR0102 {
    LONG type;   // low byte: value size 2 or 4; bits 10 and 11 are flags
    LONG number; // unit * 1000 + channel within the unit, from 0
    char tag[16];
    char comment[32];
    char unitText[8];
    LONG unitIndex;    // unit body holding the samples
    LONG fifoIndex;    // FIFO within that unit body
    LONG scanPosition; // place among the channels of that FIFO
    LONG decimals;
    LONGLONG values[6];
    KQFileAlarmR0100 alarms[4];
    LONG extra;
    LONG padding;
};

struct KQFileConstantR0100 {
    BYTE data[12];
    LONG value;
};

struct KQFileMathR0100 {
    LONG word0;
    LONG word1;
    char expression[128];
};

struct KQFileTimerR0100 {
    LONG words[4];
};

// One channel slot of a display group.
struct KQFileDispChR0100 {
    LONG shown;
    LONG channel;
    LONG yAxis;
    LONG scaleForm;
    LONG notation;
    LONG fifth;
    double scaleLower;
    double scaleUpper;
    LONG zoneLower;
    LONG zoneUpper;
    LONG trip1On;
    LONG trip2On;
    double trip1;
    double trip2;
    LONG colour;
    LONG unused;
};

// A display group record: 32-byte name and 32 slots.
struct KQFileGroupR0100 {
    char name[32];
    KQFileDispChR0100 slots[32];
};

struct KQFileMarkR0100 {
    SHORT flags; // 0: empty record; bits 0-3 type, 7 show time, 8-11 kind, 15 trigger
    SHORT group; // display group, -1 for all groups
    LONG colour;
    LONGLONG pcTime;
    char text[16];
};

struct KQFileUnitHeaderR0100 {
    LONG size; // 24
    LONG word;
    LONGLONG identity;
    LONG word16;
    LONG fifoCount;
};

struct KQFileFifoHeaderR0102 {
    LONG size;  // 72
    LONG flags; // bit 0 ring, bit 1 written by the sync-processor,
                // bit 4 PC times stored, bit 5 KQTime stamps stored
    LONG word8;
    LONG interval;      // scan interval in ms
    LONGLONG firstScan; // -1 when empty
    LONGLONG lastScan;  // -1 when empty
    KQTime firstTime;
    KQTime lastTime;
    LONG recordFactor;
    LONG word52;
    LONG bytesPerScan;
    LONG word60;
    LONG oldest; // ring position of the oldest record
    LONG word68;
};

// Samples: status word, then the value.
struct KQDataShort {
    SHORT status;
    SHORT value;
};

#pragma pack(push, 2)
struct KQDataFloat {
    SHORT status;
    LONG value; // the raw 32 bits: int32, uint32 or IEEE single by the channel type
};
#pragma pack(pop)

// The stored layouts, checked.
static_assert(sizeof(KQTime) == 8 && sizeof(KQFileTimeZoneR0100) == 8);
static_assert(sizeof(KQFileHeaderR0102) == 192);
static_assert(
    offsetof(KQFileHeaderR0102, headerSize) == 4 && offsetof(KQFileHeaderR0102, version) == 8 &&
    offsetof(KQFileHeaderR0102, fileType) == 12 && offsetof(KQFileHeaderR0102, timeZone) == 16 &&
    offsetof(KQFileHeaderR0102, processingState) == 24 &&
    offsetof(KQFileHeaderR0102, measurement) == 32 &&
    offsetof(KQFileHeaderR0102, fileNumber) == 48 &&
    offsetof(KQFileHeaderR0102, startCondition) == 56 &&
    offsetof(KQFileHeaderR0102, startPCTime) == 64 &&
    offsetof(KQFileHeaderR0102, endPCTime) == 72 && offsetof(KQFileHeaderR0102, startTime) == 80 &&
    offsetof(KQFileHeaderR0102, endTime) == 88 && offsetof(KQFileHeaderR0102, reserved96) == 96 &&
    offsetof(KQFileHeaderR0102, commentLength) == 100 && offsetof(KQFileHeaderR0102, rest) == 104);
static_assert(sizeof(KQFileAlarmR0100) == 24 && offsetof(KQFileAlarmR0100, value1) == 8 &&
              offsetof(KQFileAlarmR0100, value2) == 16);
static_assert(sizeof(KQFileChannelR0102) == kqformat::kChannelRecordSize);
static_assert(
    offsetof(KQFileChannelR0102, tag) == 8 && offsetof(KQFileChannelR0102, comment) == 24 &&
    offsetof(KQFileChannelR0102, unitText) == 56 && offsetof(KQFileChannelR0102, unitIndex) == 64 &&
    offsetof(KQFileChannelR0102, scanPosition) == 72 &&
    offsetof(KQFileChannelR0102, decimals) == 76 && offsetof(KQFileChannelR0102, values) == 80 &&
    offsetof(KQFileChannelR0102, alarms) == 128 && offsetof(KQFileChannelR0102, extra) == 224);
static_assert(sizeof(KQFileConstantR0100) == 16 && offsetof(KQFileConstantR0100, value) == 12);
static_assert(sizeof(KQFileMathR0100) == 136 && offsetof(KQFileMathR0100, expression) == 8);
static_assert(sizeof(KQFileTimerR0100) == 16);
static_assert(sizeof(KQFileDispChR0100) == 80);
static_assert(offsetof(KQFileDispChR0100, scaleLower) == 24 &&
              offsetof(KQFileDispChR0100, zoneLower) == 40 &&
              offsetof(KQFileDispChR0100, trip1On) == 48 &&
              offsetof(KQFileDispChR0100, trip1) == 56 &&
              offsetof(KQFileDispChR0100, colour) == 72);
static_assert(sizeof(KQFileGroupR0100) == 2592 && offsetof(KQFileGroupR0100, slots) == 32);
static_assert(sizeof(KQFileMarkR0100) == 32 && offsetof(KQFileMarkR0100, pcTime) == 8 &&
              offsetof(KQFileMarkR0100, text) == 16);
static_assert(sizeof(KQFileUnitHeaderR0100) == 24 &&
              offsetof(KQFileUnitHeaderR0100, identity) == 8 &&
              offsetof(KQFileUnitHeaderR0100, fifoCount) == 20);
static_assert(sizeof(KQFileFifoHeaderR0102) == 72);
static_assert(offsetof(KQFileFifoHeaderR0102, interval) == 12 &&
              offsetof(KQFileFifoHeaderR0102, firstScan) == 16 &&
              offsetof(KQFileFifoHeaderR0102, lastScan) == 24 &&
              offsetof(KQFileFifoHeaderR0102, firstTime) == 32 &&
              offsetof(KQFileFifoHeaderR0102, lastTime) == 40 &&
              offsetof(KQFileFifoHeaderR0102, recordFactor) == 48 &&
              offsetof(KQFileFifoHeaderR0102, bytesPerScan) == 56 &&
              offsetof(KQFileFifoHeaderR0102, oldest) == 64);
static_assert(sizeof(KQDataShort) == 4 && sizeof(KQDataFloat) == 6 &&
              offsetof(KQDataFloat, value) == 2);

// ---- Read and alarm descriptors (in memory only) ----------------------------

// One channel of a multi-channel read. `next` is advanced past each sample
// written, so the caller sees how far the read got. The record lives only in
// memory, so its pointer is the host's own width.
struct KQDllChReadBuffer {
    LONG type;       // kept for the caller
    LONG sampleSize; // 4; any other value counts as 6
    void* next;
    LONG timeOffset; // kept for the caller
};

// One alarm interval found in a channel's status words.
struct KQDllAlarmData {
    LONG channel;
    SHORT level; // 1..4
    SHORT type;  // from the channel's alarm setting of that level
    LONG first;  // time-order index of the first scan with the alarm on
    LONG last;   // last such index; -1 while still on at the end
};

static_assert(sizeof(KQDllAlarmData) == 16 && offsetof(KQDllAlarmData, first) == 8);

// One channel of a multi-channel alarm extraction: what GetKqFileChAlarmData
// takes for the channel, and what the extraction answers for it.
struct KQDllAlarmChannel {
    LONG unit;
    LONG fifo;
    LONG scanPosition;
    LONG channel;           // copied into its intervals
    LONG sampleSize;        // the channel's value size + 2
    LONG alarmSettingCount; // levels watched, at most 4
    KQFileAlarmR0100* settings;
    LONG result; // out: what GetKqFileChAlarmData answers for the channel
    LONG first;  // out: buffer index of its first interval
    LONG count;  // out: intervals appended for it
};

// Told of the scans walked so far out of all a multi-channel extraction walks.
typedef void (*KQAlarmProgress)(void* context, LONGLONG done, LONGLONG total);

// ---- Result codes ------------------------------------------------------------

enum FileAccessResult : int {
    FILE_ACCESS_OK = 0,
    FILE_ACCESS_OPEN = 1,
    FILE_ACCESS_READ = 2,
    FILE_ACCESS_NO_BLOCK = 3,
    FILE_ACCESS_NOT_DATA_FILE = 4,
    FILE_ACCESS_WRITE = 5,
    FILE_ACCESS_VERSION = 13,
    FILE_ACCESS_FILE_TYPE = 14,
    FILE_ACCESS_ALARM_BUFFER_FULL = 18,
    FILE_ACCESS_RANGE = -1,
};

// The header's facts in one record, host order: the fixed fields and the
// counts and record sizes of the blocks that follow the comment.
struct KQFileFacts {
    int byteOrder; // 0 big-endian, other values little-endian
    LONG version;
    SHORT fileType;
    SHORT flags;
    KQFileTimeZoneR0100 timeZone;
    LONG processingState;
    LONG creator;
    GUID measurement;
    LONGLONG fileNumber;
    LONG startCondition;
    LONG endCondition;
    LONGLONG startPCTime;
    LONGLONG endPCTime;
    KQTime startTime;
    KQTime endTime;
    LONG reserved96;
    LONG commentLength;
    LONG channelCount, channelRecordSize, alarmsPerChannel, alarmSize;
    LONG constantCount, constantSize;
    LONG mathCount, mathSize;
    LONG timerCount, timerSize;
    LONG groupCount, groupSize, slotSize, slotsPerGroup;
    LONG markCount, markSize;
    GUID refGuid;
    LONG refFileCount;
    LONG unitCount;
};

// The newest file version this library reads.
constexpr DWORD KQ_FILE_VERSION = 0x01020100;

// ---- The access object -------------------------------------------------------

class FILACIO_API CFilacio {
public:
    CFilacio();
    ~CFilacio();
    CFilacio(const CFilacio&) = delete;
    // Copies the loaded state; the copy holds no file handle.
    CFilacio& operator=(const CFilacio& other);

    void close();
    int openReadFileInfo(const char* path);

    // Header facts.
    int GetKqFileHeader(int* byteOrder, LONG* version, SHORT* fileType, SHORT* flags,
                        KQFileTimeZoneR0100* timeZone, LONG* processingState, LONG* creator,
                        GUID* measurement, LONGLONG* fileNumber, LONG* startCondition,
                        LONG* endCondition, LONGLONG* startPCTime, LONGLONG* endPCTime,
                        KQTime* startTime, KQTime* endTime, LONG* reserved96, LONG* commentLength,
                        LONG* channelCount, LONG* channelRecordSize, LONG* alarmsPerChannel,
                        LONG* alarmSize, LONG* constantCount, LONG* constantSize, LONG* mathCount,
                        LONG* mathSize, LONG* timerCount, LONG* timerSize, LONG* groupCount,
                        LONG* groupSize, LONG* slotSize, LONG* slotsPerGroup, LONG* markCount,
                        LONG* markSize, GUID* refGuid, LONG* refFileCount, LONG* unitCount);
    int GetKqFileHeader(int* byteOrder, LONG* version, SHORT* fileType, SHORT* flags,
                        KQFileTimeZoneR0100* timeZone, LONG* processingState, LONG* creator,
                        GUID* measurement, LONGLONG* fileNumber, LONG* startCondition,
                        LONG* endCondition, LONGLONG* startPCTime, LONGLONG* endPCTime,
                        KQTime* startTime, KQTime* endTime, LONG* reserved96, char* comment,
                        LONG* commentLength, LONG* channelCount, LONG* channelRecordSize,
                        LONG* alarmsPerChannel, LONG* alarmSize, LONG* constantCount,
                        LONG* constantSize, LONG* mathCount, LONG* mathSize, LONG* timerCount,
                        LONG* timerSize, LONG* groupCount, LONG* groupSize, LONG* slotSize,
                        LONG* slotsPerGroup, LONG* markCount, LONG* markSize, GUID* refGuid,
                        LONG* refFileCount, LONG* unitCount);
    int GetKqFileHeader(KQFileHeaderR0102* header);
    // Every fact of the header at once, as the single getters give them; 0.
    int GetKqFileFacts(KQFileFacts* facts);
    LONG GetKqFileVersion();
    void GetKqFileComment(char* buffer, int length);

    // Record blocks: 0, or 3 when the block (or the record asked for) is absent.
    int GetKqFileChannelInfo(int index, KQFileChannelR0102* channel);
    int GetKqFileConstants(KQFileConstantR0100* constants);
    int GetKqFileTimers(KQFileTimerR0100* timers);
    int GetKqFileMathChExpression(int index, KQFileMathR0100* math);
    int GetKqFileGroupInfo(char* groups);
    int GetKqFileGroupName(int group, char* name);
    int GetKqFileGroupChInfo(int group, int slot, KQFileDispChR0100* slotRecord);
    int GetKqFileMarkData(int index, KQFileMarkR0100* mark);
    int GetKqFileRefFileNo(int index, LONGLONG* fileNumber);
    // 0, 3 without units, -1 for an index outside the table.
    int GetKqFileUnitDataHeader(int unit, KQFileUnitHeaderR0100* header);
    int GetKqFileFifoHeader(int unit, int fifo, KQFileFifoHeaderR0102* header);

    // Scan reads: 0, -1 (index outside the tables, or start + count beyond
    // the scans held) or 2 (read failed; the file is closed).
    int GetKqFileFifoData(int unit, int fifo, int scanPosition, LONGLONG* pcTimes, KQTime* kqTimes,
                          void* samples, int count, int sampleSize, int start);
    int GetKqFileFifoDataByIndex(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                 KQTime* kqTimes, void* samples, int count, int sampleSize,
                                 int start);
    // The first count scans of `channels` adjacent channels from the one at
    // firstScanPosition, one buffer each; a FIFO of channel blocks is read
    // column by column (see GetKqFileFifoScans).
    int GetKqFileFifoData(int unit, int fifo, int firstScanPosition, LONG count, LONG channels,
                          KQDllChReadBuffer* buffers);
    // count scans from time-order index start in one pass over the FIFO's
    // records: the PC times and unit time stamps into pcTimes and kqTimes
    // (either may be null; not touched when the FIFO stores no such
    // stamps), and `channels` channels adjacent in the scan record, from
    // the one at firstScanPosition on, into the buffers, each of whose
    // `next` moves on past the samples written (a null `next` skips that
    // channel). A buffer's sample size must be the channel's stored size.
    // A FIFO of channel blocks is read column by column. 0; -1 for an index
    // outside the tables, a start or count outside the scans held, or
    // channels beyond the scan record; 2 when the read failed.
    int GetKqFileFifoScans(int unit, int fifo, int firstScanPosition, LONG start, LONG count,
                           LONG channels, KQDllChReadBuffer* buffers, LONGLONG* pcTimes,
                           KQTime* kqTimes);
    int GetKqFileFifoPCTime(int unit, int fifo, LONGLONG* pcTimes, int count);
    int GetKqFileFifoScanPCTime(int unit, int fifo, LONGLONG* pcTimes, int count);
    int GetKqFileFifoScanDataEndPCTime(int unit, int fifo, int count, LONGLONG* pcTime);
    LONGLONG GetLastDataPCTime();
    LONG GetKQFileMaxFifoDataNum();
    // True when the opened file ends before its last declared byte (a
    // recording cut short): the FIFOs then hold only the scans stored whole,
    // as their headers (last scan number and time) say after the open.
    bool EndsEarly() const { return m_endsEarly; }
    int GetKqCfFileFifoScanDataByIndex(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                       KQTime* kqTimes, void* samples, int count, int sampleSize,
                                       int start, int step, int offset);

    // Time arithmetic.
    static KQTime MakeEndTime(KQTime t1, LONGLONG p1, KQTime t2, LONGLONG p2, LONGLONG p);
    static void RoundStartEndTime(LONG interval, KQTime* start, KQTime* end);
    void GetRoundStartEndTime(KQTime* start, KQTime* end);

    // Alarm intervals of one channel: 0, 18 (buffer full), -1 or 2.
    int GetKqFileChAlarmData(int unit, int fifo, int scanPosition, int channel, int sampleSize,
                             int alarmSettingCount, KQFileAlarmR0100* settings,
                             KQDllAlarmData* alarms, int* alarmCount, int capacity);
    // Alarm intervals of many channels with one walk over each ring FIFO's
    // records for all its listed channels (a FIFO of channel blocks is
    // walked column by column). The buffer, the count and each channel's
    // result, first and count are what calling GetKqFileChAlarmData for the
    // channels in list order with the same buffer and count would leave,
    // except that a channel whose walk fails (2) adds nothing and so do the
    // channels after it. Answers the first result that is not 0, or 0.
    // progress (may be null) is told after every chunk of scans.
    int GetKqFileChsAlarmData(LONG channels, KQDllAlarmChannel* list, KQDllAlarmData* alarms,
                              int* alarmCount, int capacity, KQAlarmProgress progress,
                              void* context);

    // Writer: 0, 1 (create failed) or 5 (write failed); *error gets the
    // system error number of the failed call.
    int OpenForWrite(const char* path, DWORD* error);
    // Writes into a file the caller has opened for writing (a temporary
    // created exclusively, for one); the writer owns and closes the handle.
    // 0, or 1 for an invalid handle.
    int OpenForWrite(HANDLE file, DWORD* error);
    int EditWriteKqFileHeader(KQFileHeaderR0102* header, DWORD* error);
    int EditWriteKqFileUnitDataSizeHeader(LONG unitSize, KQFileUnitHeaderR0100* header,
                                          DWORD* error);
    int EditWriteKqFileFifoDataSizeHeader(LONG fifoSize, KQFileFifoHeaderR0102* header,
                                          DWORD* error);
    int EditWriteKqFileFifoPCKQTimeData(LONG count, LONGLONG* pcTimes, KQTime* kqTimes,
                                        DWORD* error);
    int EditWriteKqFileFifoChannelData(LONG count, LONG sampleSize, char* samples, DWORD* error);
    // Moves the write position by `distance` bytes from where it is, for a
    // writer that fills columns a piece at a time: 0, or 5 when it cannot
    // be moved (the file is closed then).
    int MoveWritePosition(long long distance);

    // The comment, NUL-terminated after its commentLength bytes; null when
    // the file has no comment.
    char* m_pComment;

protected:
    void initialize();
    int ReadFile(void* buffer, DWORD count, DWORD* read);
    int SetFilePointer(LONG distance, DWORD method);
    int ReadUnitFifoHeader();

    int GetKqFileFifoScanData(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                              KQTime* kqTimes, void* samples, int count, int sampleSize, int start);
    int GetKqFileFifoScanDataByIndex(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                     KQTime* kqTimes, void* samples, int count, int sampleSize,
                                     int start);
    int GetKqFileFifoChData(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                            KQTime* kqTimes, void* samples, int count, int sampleSize, int start);
    int GetKqFileFifoChDataByIndex(int unit, int fifo, int scanPosition, LONGLONG* pcTimes,
                                   KQTime* kqTimes, void* samples, int count, int sampleSize,
                                   int start);
    int GetKqFileFifoChPCTime(int unit, int fifo, LONGLONG* pcTimes, int count, int start);
    int GetKqFileFifoChKQTime(int unit, int fifo, KQTime* kqTimes, int count, int start);
    int getFifoScanNum(int unit, int fifo);
    LONG getFifoMaxScanNum(int unit, int fifo);
    int getFileOffsetOfFifoData(int unit, int fifo, int count);
    int getFileOffsetOfKQtimes(int unit, int fifo, int count);
    int getFileOffsetOfChData(int unit, int fifo, int scanPosition, int count);
    int getOffsetPerScan(int unit, int fifo, int scanPosition);
    int ReadScanData(LONG flags, LONGLONG* pcTimes, KQTime* kqTimes, LONG count, void* samples,
                     LONG sampleSize, LONG bytesPerScan, int sampleOffset);
    int ReadScanData(LONG count, LONG channels, KQDllChReadBuffer* buffers, LONG bytesPerScan,
                     int sampleOffset);
    // `fields` adjacent fields from byte `firstOffset` of `count` scan records
    // of a ring FIFO, from time-order index `start`, spread over the buffers
    // as the multi-channel read does. 0; -1 for a FIFO that is not a ring,
    // a start or count outside the scans held, or a read that would start
    // beyond what a 32-bit file position reaches (nothing is read then); 2
    // when the read failed.
    int ReadRingFields(int unit, int fifo, LONG start, LONG count, int firstOffset, LONG fields,
                       KQDllChReadBuffer* buffers);
    // Whether the storage of a ring FIFO runs on beyond what a 32-bit file
    // position reaches, for callers that read such rings another way.
    bool RingBeyondLongPositions(int unit, int fifo);
    char* ReadPCTime(char* source, LONGLONG** destination);
    char* ReadKQTime(char* source, KQTime** destination);
    char* ReadKQDataShort(char* source, KQDataShort** destination);
    char* ReadKQDataFloat(char* source, KQDataFloat** destination);

    int GetKqFileScanChAlarmData(int unit, int fifo, int scanPosition, int channel, int sampleSize,
                                 int alarmSettingCount, KQFileAlarmR0100* settings,
                                 KQDllAlarmData* alarms, int* alarmCount, int capacity);
    int GetKqFileSyncChAlarmData(int unit, int fifo, int scanPosition, int channel, int sampleSize,
                                 int alarmSettingCount, KQFileAlarmR0100* settings,
                                 KQDllAlarmData* alarms, int* alarmCount, int capacity);
    int ReadChannelAlarmData(LONG readSize, LONG statusOffset, KQDllAlarmData** openIntervals,
                             USHORT* previousBits, LONG count, int channel, int alarmSettingCount,
                             KQFileAlarmR0100* settings, KQDllAlarmData* alarms, int* alarmCount,
                             int capacity, LONG firstIndex);

private:
    struct Fifo {
        LONG size = 0;
        KQFileFifoHeaderR0102 header{};
        long long dataOffset = 0; // file offset of the FIFO's data
        int scans = 0;            // scans held (whole in the file)
        int stored = 0;           // scans the channel blocks are laid out for
        DWORD capacity = 0;       // ring capacity in records
        int scanBytes = 0;        // bytes per scan computed from the channels
    };
    struct Unit {
        LONG size = 0;
        KQFileUnitHeaderR0100 header{};
        std::vector<Fifo> fifos;
    };

    bool swapped() const;
    const Fifo* fifoAt(int unit, int fifo) const;
    int checkFifos();
    int keepWholeScans(long long fileSize);
    int readTimeAt(long long offset, KQTime* time);
    int seekTo(long long offset);
    int readExact(void* buffer, long long bytes);
    // Record walks hand whole records to a sink a batch at a time.
    int readRecords(long long offset, LONG count, LONG bytesPerScan, filacio::RecordSink& sink);
    int readRingRecords(const Fifo& fifo, int start, int count, filacio::RecordSink& sink);
    long long channelColumnOffset(int unit, int fifo, int scanPosition) const;
    // count steps of `stride` bytes from `offset`, handed to the sink in
    // chunks of whole steps through `buffer`; 2 when a read fails (the steps
    // that arrived whole have been handed on).
    int walkSteps(long long offset, LONG count, LONG stride, filacio::RecordSink& sink,
                  BYTE* buffer, LONG bufferBytes);
    int writeBytes(const void* data, long long bytes, DWORD* error);
    int writeConverted(const void* data, long long count, int elementSize,
                       void (*convert)(BYTE* element), DWORD* error);

    char m_path[MAX_PATH];
    HANDLE m_file;
    // Header facts, host order.
    KQFileHeaderR0102 m_head;
    std::vector<char> m_commentBuffer;
    // Record blocks.
    LONG m_channelCount, m_channelSize, m_alarmsPerChannel, m_alarmSize;
    std::vector<KQFileChannelR0102> m_channels;
    LONG m_constantCount, m_constantSize;
    std::vector<BYTE> m_constants;
    LONG m_mathCount, m_mathSize;
    std::vector<BYTE> m_math;
    LONG m_timerCount, m_timerSize;
    std::vector<BYTE> m_timers;
    LONG m_groupCount, m_groupSize, m_slotsPerGroup, m_slotSize;
    std::vector<BYTE> m_groups;
    LONG m_markSize;
    std::vector<KQFileMarkR0100> m_marks;
    GUID m_refGuid;
    std::vector<LONGLONG> m_refFiles;
    LONG m_unitCount;
    std::vector<Unit> m_units;
    bool m_endsEarly = false;
    // Byte-order flag of the file being written (0 big-endian).
    BYTE m_writeOrder;
};

FILACIO_API extern int nFilacio;
FILACIO_API int fnFilacio();
