// The in-memory header of one data file: everything its header holds, its
// unit and FIFO headers, and for an output the sizes it is laid out with.
// Outputs are built on the same model and written as a header image.
#pragma once

#include "SyncTypes.h"

#include <string>
#include <vector>

class CGKQLinkFileInfo {
public:
    CGKQLinkFileInfo();
    ~CGKQLinkFileInfo();
    CGKQLinkFileInfo(const CGKQLinkFileInfo&) = delete;
    CGKQLinkFileInfo& operator=(const CGKQLinkFileInfo&) = delete;

    // Reads the whole header through a fresh reader; a FileAccessResult.
    // Files with more units, FIFOs or channels than the work tables hold are
    // refused as not data files.
    int ReadHeaders(const char* path);
    // Keeps the file open for reading with read sharing while this lives.
    bool OpenHandle(const char* path);
    void CloseHandle();
    void Reset();
    void ComputeHeaderSize();
    // The header in file order into a zeroed buffer of m_headerSize bytes.
    void BuildHeaderImage(BYTE* buffer) const;
    // PC time of the last record of the FIFO that spans the most time.
    LONGLONG GetEndPCTime() const;
    LONGLONG GetUnitId() const;

    const KQFileFifoHeaderR0102* Fifo(int unit, int fifo) const;
    // Whether the FIFO holds scans (first and last scan numbers set).
    bool FifoHasScans(int unit, int fifo) const;

    char m_path[MAX_PATH] = {};
    HANDLE m_handle;

    LONG m_byteOrder = 1;
    LONG m_headerSize = 0;
    LONG m_version = 0;
    SHORT m_fileType = 1, m_flags = 0;
    KQFileTimeZoneR0100 m_timeZone{};
    LONG m_processed = 0, m_creator = 0;
    GUID m_guid{};
    LONGLONG m_fileNumber = 0;
    LONG m_startCondition = 0, m_endCondition = 0;
    LONGLONG m_pcStart = 0, m_pcEnd = 0;
    KQTime m_kqStart{}, m_kqEnd{};
    LONG m_word96 = 0;
    std::string m_comment;

    LONG m_channelSize = kqformat::kChannelRecordSize, m_alarmsPerChannel = 0, m_alarmSize = 0;
    std::vector<KQFileChannelR0102> m_channels;
    LONG m_constantSize = 16;
    std::vector<KQFileConstantR0100> m_constants;
    LONG m_mathSize = 136;
    std::vector<KQFileMathR0100> m_math;
    LONG m_timerSize = 16;
    std::vector<KQFileTimerR0100> m_timers;
    LONG m_groupCount = 0, m_groupSize = 0, m_slotsPerGroup = 0, m_slotSize = 0;
    std::vector<BYTE> m_groups;
    LONG m_markSize = 32;
    std::vector<KQFileMarkR0100> m_marks;
    GUID m_guid2{};
    std::vector<LONGLONG> m_refFiles;

    LONG m_unitCount = 0;
    LONG m_unitSizes[kMaxUnits] = {};
    KQFileUnitHeaderR0100 m_units[kMaxUnits] = {};
    LONG m_fifoSizes[kMaxUnits][kMaxFifosPerUnit] = {};
    KQFileFifoHeaderR0102 m_fifos[kMaxUnits][kMaxFifosPerUnit] = {};
    LONG m_maxFifoScans = 0;
};

bool SameGuid(const GUID& a, const GUID& b);
