/*
 * Converts a range of records from one measurement file, for channels picked by number or by
 * display group, into a sheet of one of three output types. Run drives it: the request is checked,
 * the file's facts, channels, marks and referenced files are gathered, the sheet is sized, and
 * WriteAll fills it. The gathering steps build on each other through member fields, so their order
 * in ReadFileInfo matters: clock ratio before marks, data block before channels, display settings
 * before group slots and marks. Record and mark times are both reduced to milliseconds so that a
 * mark can be matched to its nearest record.
 */
#include "DataFileConversion.h"

#include "Xportal.h"
#include "XportalState.h"

#include "ViewerHelpers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// Sheetcvt file types of the three output kinds.
constexpr int kSheetTypes[] = {3, 17, 33};
// Fixed space around the data in both layouts. Transposing swaps records and channels but leaves
// these two counts on the same axes.
constexpr int kHeaderRows = 26;
constexpr int kLeadingColumns = 4;

// A path without a separator is returned whole; one that ends in a separator gives an empty name.
std::string FileNameOf(const std::string& path) {
    size_t slash = kq::LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// The request is kept as a copy, because ReadFileInfo and SizeOutput later lower its lastRecord. A
// handle of -1 means no output is open, which the destructor relies on.
CDataFileConversion::CDataFileConversion(const ConvertCall& request)
    : m_request(request), m_inputPath(request.input), m_outputPath(request.output),
      m_displaySettingPath(request.displaySetting), m_fileName(FileNameOf(m_inputPath)),
      m_sheetType(0), m_timeForm(kAbsolute), m_settingType(0), m_settingMarks(false),
      m_headerFlags(0), m_creator(0), m_syncProcessed(0), m_guid{}, m_fileNumber(0),
      m_startCondition(0), m_endCondition(0), m_startPC(0), m_endPC(0), m_startTime{}, m_endTime{},
      m_channelCount(0), m_groupCount(0), m_slotsPerGroup(0), m_markCount(0), m_refFileCount(0),
      m_unitCount(0), m_roundedStart{}, m_roundedEnd{},
      m_dataBlock(-1), m_unitHeader{}, m_fifoHeader{}, m_recordCount(0), m_clockRatio(1.0),
      m_handle(-1), m_rows(0), m_columns(0), m_lastPercent(0) {}

CDataFileConversion::~CDataFileConversion() {
    // A run that an exception ended.
    if (m_handle >= 0) AbandonOutput();
}

// A conversion that failed leaves no output: a cell outside the sheet fails
// the writer on purpose, and a failed writer removes its file when closed.
void CDataFileConversion::AbandonOutput() {
    auto& output = xportal::SheetOutput();
    output.WriteString(m_handle, -1, -1, "");
    output.Close(m_handle);
    // Reset so that the destructor does not abandon the same output a second time.
    m_handle = -1;
}

int CDataFileConversion::Run() {
    int result = CheckArguments();
    if (result != 0) return result;
    // The kind is used as an index here, so CheckArguments has to come first.
    m_sheetType = kSheetTypes[m_request.kind];

    result = ReadFileInfo();
    if (result != 0) return result;

    auto& output = xportal::SheetOutput();
    m_handle = output.Open(m_outputPath.c_str(), m_sheetType);
    if (m_handle < 0) return XPORTAL_E_OUTPUT;
    // Needs the clipped record range and the channel list that ReadFileInfo leaves behind.
    SizeOutput();
    // Sizes that SizeOutput marked as -1 stop here before Init is called. Only the low 16 bits of
    // Init's result count as an error.
    if (m_rows <= 0 || m_columns <= 0 || (output.Init(m_handle, m_rows, m_columns) & 0xFFFF))
        result = XPORTAL_E_OUTPUT;
    else
        result = WriteAll();
    // A writer that failed removes its file itself; a failure of the reading
    // must not leave the rows written so far as if they were the output.
    if (result != XPORTAL_OK && result != XPORTAL_E_OUTPUT) {
        AbandonOutput();
        return result;
    }
    output.Close(m_handle);
    m_handle = -1;
    return result;
}

int CDataFileConversion::CheckArguments() const {
    const ConvertCall& r = m_request;
    if (r.kind < XPORTAL_TEXT || r.kind > XPORTAL_EXCEL) return XPORTAL_E_OUTPUT;
    if (m_outputPath.empty()) return XPORTAL_E_OUTPUT;
    // SizeOutput divides by the step, so zero must not get through.
    if (r.step < 1) return XPORTAL_E_ARGUMENT;
    // Groups are numbered from 1 in the request; SelectGroupSlots subtracts one. The group range
    // is ignored when channels are chosen by number.
    if (!r.byChannel && (r.firstGroup < 1 || r.lastGroup < r.firstGroup)) return XPORTAL_E_ARGUMENT;
    // Tested before the sign of firstRecord, so a reversed range reports an argument error even
    // when it is also negative: -3 to -5 gives XPORTAL_E_ARGUMENT, -5 to -3 gives XPORTAL_E_RANGE.
    if (r.lastRecord < r.firstRecord) return XPORTAL_E_ARGUMENT;
    if (r.firstRecord < 0) return XPORTAL_E_RANGE;
    return XPORTAL_OK;
}

int CDataFileConversion::ReadFileInfo() {
    int result = m_file.openReadFileInfo(m_inputPath.c_str());
    if (result != 0) return result;

    KQFileFacts facts{};
    result = m_file.GetKqFileFacts(&facts);
    if (result != 0) return result;
    m_headerFlags = facts.flags;
    m_syncProcessed = facts.processingState;
    m_creator = facts.creator;
    m_guid = facts.measurement;
    m_fileNumber = facts.fileNumber;
    m_startCondition = facts.startCondition;
    m_endCondition = facts.endCondition;
    m_startPC = facts.startPCTime;
    m_endPC = facts.endPCTime;
    m_startTime = facts.startTime;
    m_endTime = facts.endTime;
    m_channelCount = facts.channelCount;
    m_groupCount = facts.groupCount;
    m_slotsPerGroup = facts.slotsPerGroup;
    m_markCount = facts.markCount;
    m_refFileCount = facts.refFileCount;
    m_unitCount = facts.unitCount;
    // The stored length is only an upper limit: the text ends at the first NUL within it, and no
    // terminator is needed.
    const LONG commentLength = facts.commentLength;
    if (commentLength > 0 && m_file.m_pComment)
        m_comment.assign(m_file.m_pComment, strnlen(m_file.m_pComment, commentLength));
    // Negative counts become zero, since they are later cast to size_t for resizing, and
    // std::clamp in SelectChannels requires an upper bound that is not below zero.
    m_channelCount = std::max<LONG>(m_channelCount, 0);
    m_markCount = std::max<LONG>(m_markCount, 0);
    m_refFileCount = std::max<LONG>(m_refFileCount, 0);

    // A file that was not finished: its end is the last record written.
    if (m_startPC > m_endPC) {
        LONGLONG last = m_file.GetLastDataPCTime();
        if (last >= m_startPC) {
            // The end time is derived from the old m_endPC, so it must be worked out before that
            // field is replaced.
            m_endTime = CFilacio::MakeEndTime(m_endTime, m_endPC, m_startTime, m_startPC, last);
            m_endPC = last;
        }
    }
    // Comes after the end has been settled, because it uses both ends, and before ReadMarks, which
    // divides by the ratio.
    ComputeClockRatio();

    // Rounding works on copies; m_startTime stays exact because mark times are counted from it.
    m_roundedStart = m_startTime;
    m_roundedEnd = m_endTime;
    m_file.GetRoundStartEndTime(&m_roundedStart, &m_roundedEnd);

    // The headers read next are looked up by the block found here.
    result = FindDataBlock();
    if (result != 0) return result;
    result = m_file.GetKqFileUnitDataHeader(m_dataBlock, &m_unitHeader);
    if (result != 0) return result;
    result = m_file.GetKqFileFifoHeader(m_dataBlock, m_request.fifo, &m_fifoHeader);
    if (result != 0) return result;
    // The upper 16 bits must equal 0x8000 exactly: 0x80000001 qualifies, 0x80010000 does not. The
    // adjustment belongs before any record time is computed, as GetRecordTime counts from
    // firstTime.
    if ((static_cast<DWORD>(m_unitHeader.word) >> 16) == 0x8000)
        RoundUpTo100ms(m_fifoHeader.firstTime);

    // The record range must lie inside the FIFO.
    if (m_fifoHeader.firstScan < 0 || m_fifoHeader.lastScan < m_fifoHeader.firstScan)
        return XPORTAL_E_RANGE;
    // Requested records count from the FIFO's first scan. Scans 100 to 149 give indexes 0 to 49,
    // so a request for 10 to 80 is cut to 10 to 49, while one starting at 60 fails. The test above
    // also keeps this subtraction from overflowing.
    LONGLONG lastIndex = m_fifoHeader.lastScan - m_fifoHeader.firstScan;
    if (m_request.lastRecord > lastIndex) m_request.lastRecord = static_cast<int>(lastIndex);
    if (m_request.firstRecord > m_request.lastRecord) return XPORTAL_E_RANGE;

    if (!m_displaySettingPath.empty()) ReadDisplaySettings();
    result = SelectChannels();
    if (result != 0) return result;
    if (!m_request.byChannel) SelectGroupSlots();
    result = ReadMarks();
    if (result != 0) return result;
    return ReadReferencedFiles();
}

// Both wall-clock times are passed as milliseconds, widened to 64 bits before the multiplication
// so that large second counts do not overflow. The leading :: selects the free function instead of
// this method.
void CDataFileConversion::ComputeClockRatio() {
    m_clockRatio = ::ComputeClockRatio(
        m_creator, m_startPC, m_endPC,
        static_cast<LONGLONG>(m_startTime.seconds) * 1000 + m_startTime.milliseconds,
        static_cast<LONGLONG>(m_endTime.seconds) * 1000 + m_endTime.milliseconds);
}

// With m_syncProcessed equal to 1, block 0 is taken without a search and the requested unit is not
// checked. Otherwise the thousands of a channel number give its unit, so 2015 belongs to unit 2,
// and the first channel of the requested unit decides the block.
int CDataFileConversion::FindDataBlock() {
    if (m_syncProcessed == 1) {
        m_dataBlock = 0;
        return XPORTAL_OK;
    }
    for (LONG i = 0; i < m_channelCount; ++i) {
        KQFileChannelR0102 record;
        int result = m_file.GetKqFileChannelInfo(i, &record);
        if (result != 0) return result;
        if (record.number / 1000 == m_request.unit) {
            m_dataBlock = record.unitIndex;
            return XPORTAL_OK;
        }
    }
    return XPORTAL_E_NO_CHANNEL;
}

// Failure here does not end the conversion: the defaults set by the constructor stay in force.
void CDataFileConversion::ReadDisplaySettings() {
    m_reader = std::make_unique<CDisplaySettingFile>();
    m_reader->SetIdentity(m_guid, m_syncProcessed, m_fileNumber, m_request.unit);
    if (!m_reader->OpenRead(m_displaySettingPath.c_str(), nullptr) ||
        !m_reader->ReadBody(m_request.unit)) {
        // Settings of another file (or none readable): the data file's own
        // groups and marks, absolute time.
        m_reader.reset();
        return;
    }
    m_settingType = m_reader->GetCheckedType();
    // Slots are stored flat, group by group: slot 5 of zero-based group 2 sits at 2 *
    // kSlotsPerGroup + 5. A non-empty vector is also what tells SelectGroupSlots to use these
    // groups instead of the data file's.
    m_settingSlots.resize(static_cast<size_t>(kqv::kGroupCount) * kqv::kSlotsPerGroup);
    for (int g = 0; g < kqv::kGroupCount; ++g)
        for (int s = 0; s < kqv::kSlotsPerGroup; ++s)
            m_reader->GetSlot(g, s,
                              m_settingSlots[static_cast<size_t>(g) * kqv::kSlotsPerGroup + s]);
    m_timeForm = (m_reader->GetSettings().displayFormat & 0x10000) ? kAbsolute : kRelative;
    // A separate flag is needed because the settings may hold no marks at all; ReadMarks must then
    // keep the empty list and not fall back to the data file's marks.
    m_settingMarks = true;
    m_marks = m_reader->GetMarkRecords();
    // The file is opened without sharing; let it go at once.
    m_reader.reset();
}

// Fills the front of m_fifoChannels with the channels of the chosen block and FIFO, in file order.
// By channel, it also builds m_channels, sorted by number; by group, the table is only what
// SelectGroupSlots searches. Finding no channel is not an error.
int CDataFileConversion::SelectChannels() {
    LONG entries = std::clamp<LONG>(m_fifoHeader.word52, 0, m_channelCount);
    KQFileChannelR0102 unused;
    // Entries that no channel fills keep this all-ones pattern, so a signed field in them reads
    // -1.
    std::memset(&unused, 0xFF, sizeof unused);
    m_fifoChannels.assign(static_cast<size_t>(entries), unused);

    size_t taken = 0;
    for (LONG i = 0; i < m_channelCount && taken < m_fifoChannels.size(); ++i) {
        KQFileChannelR0102 record;
        int result = m_file.GetKqFileChannelInfo(i, &record);
        if (result != 0) return result;
        if (record.unitIndex != m_dataBlock || record.fifoIndex != m_request.fifo) continue;
        if (m_request.byChannel &&
            (record.number < m_request.firstChannel || record.number > m_request.lastChannel))
            continue;
        m_fifoChannels[taken++] = record;
    }
    if (!m_request.byChannel) return XPORTAL_OK;

    // Only the filled part is sorted, which keeps unused entries out of the output. Sorting
    // precedes Attach because each channel is given the address of its entry, and a later sort
    // would put another record there.
    std::stable_sort(m_fifoChannels.begin(), m_fifoChannels.begin() + taken,
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    for (size_t i = 0; i < taken; ++i) {
        auto channel = std::make_unique<CConvChannel>();
        channel->Attach(&m_fifoChannels[i]);
        m_channels.push_back(std::move(channel));
    }
    return XPORTAL_OK;
}

// Works in two passes. Appending to m_groupSlots can move its elements, so channels receive slot
// addresses only once the list is complete; bound remembers the matching table entry meanwhile. A
// channel shown in two slots is written twice.
void CDataFileConversion::SelectGroupSlots() {
    std::vector<size_t> bound; // FIFO-table entry of each taken slot
    // The 64-bit counter can step past a lastGroup at the top of the int range without
    // overflowing.
    for (LONGLONG g = m_request.firstGroup; g <= m_request.lastGroup; ++g) {
        LONGLONG group = g - 1;
        // Groups beyond the last existing one are dropped silently: asking for 3 to 10 when there
        // are 5 yields 3, 4 and 5.
        if (!m_settingSlots.empty() ? group >= kqv::kGroupCount : group >= m_groupCount) break;
        int slots = m_settingSlots.empty() ? std::clamp<LONG>(m_slotsPerGroup, 0, 32) : 32;
        for (int s = 0; s < slots; ++s) {
            KQFileDispChR0100 slot;
            if (!m_settingSlots.empty()) {
                slot = m_settingSlots[static_cast<size_t>(group) * kqv::kSlotsPerGroup + s];
            } else if (m_file.GetKqFileGroupChInfo(static_cast<int>(group), s, &slot) != 0) {
                // An unreadable slot is left out like an empty one, unlike channel and mark
                // records, whose read errors end the run.
                continue;
            }
            // Empty slots must go before the search, since a signed -1 could match an unused table
            // entry.
            if (slot.channel == -1) continue;
            auto it = std::find_if(m_fifoChannels.begin(), m_fifoChannels.end(),
                                   [&](const auto& c) { return c.number == slot.channel; });
            // The slot shows a channel of another block or FIFO.
            if (it == m_fifoChannels.end()) continue;
            m_groupSlots.push_back(slot);
            bound.push_back(static_cast<size_t>(it - m_fifoChannels.begin()));
        }
    }
    for (size_t i = 0; i < m_groupSlots.size(); ++i) {
        auto channel = std::make_unique<CConvGroupChannel>(&m_groupSlots[i]);
        channel->Attach(&m_fifoChannels[bound[i]]);
        m_channels.push_back(std::move(channel));
    }
}

// Leaves m_markMs parallel to m_marks, one time per mark at the same index, which GetMarkKind
// depends on.
int CDataFileConversion::ReadMarks() {
    if (!m_settingMarks) {
        m_marks.resize(static_cast<size_t>(m_markCount));
        for (LONG i = 0; i < m_markCount; ++i) {
            int result = m_file.GetKqFileMarkData(i, &m_marks[static_cast<size_t>(i)]);
            if (result != 0) return result;
        }
    }
    m_markMs.clear();
    for (const auto& mark : m_marks)
        m_markMs.push_back(MarkTimeToMs(mark));
    return XPORTAL_OK;
}

int CDataFileConversion::ReadReferencedFiles() {
    m_refFiles.resize(static_cast<size_t>(m_refFileCount));
    for (LONG i = 0; i < m_refFileCount; ++i) {
        int result = m_file.GetKqFileRefFileNo(i, &m_refFiles[static_cast<size_t>(i)]);
        if (result != 0) return result;
    }
    return XPORTAL_OK;
}

void CDataFileConversion::SizeOutput() {
    const ConvertCall& r = m_request;
    // Records 10 to 25 in steps of 4 give 15 / 4 + 1 = 4 records, namely 10, 14, 18 and 22;
    // lastRecord is then lowered to 22, the last one actually reached.
    m_recordCount = (static_cast<LONGLONG>(r.lastRecord) - r.firstRecord) / r.step + 1;
    m_request.lastRecord = static_cast<int>(r.firstRecord + (m_recordCount - 1) * r.step);
    LONGLONG channels = static_cast<LONGLONG>(m_channels.size());
    LONGLONG rows, columns;
    if (r.transpose) {
        rows = channels + kHeaderRows;
        columns = m_recordCount + kLeadingColumns;
    } else {
        rows = m_recordCount + kHeaderRows;
        // With no channels the sheet still gets five columns, one more than the leading ones.
        columns = std::max<LONGLONG>(channels + kLeadingColumns, 5);
    }
    // A sheet beyond the writer's 32-bit sizes cannot be written.
    m_rows = rows > INT_MAX ? -1 : static_cast<int>(rows);
    m_columns = columns > INT_MAX ? -1 : static_cast<int>(columns);
}

// Times of records and marks are worked out in 128 bits: a damaged header's
// interval, factor or times cannot overflow them. A time beyond the 32-bit
// seconds wraps as the stored fields do.
KQTime CDataFileConversion::GetRecordTime(LONGLONG record) const {
    if (record < 0) return KQTime{0, -1};
    KQTime time;
    // In 64 bits when the product fits, as it does in any real file: the
    // same quotient and remainder at a fraction of the cost.
    LONGLONG product, t64;
    // The first record's milliseconds are added before dividing, so they carry into the seconds.
    // With interval 100, factor 5 and a first time of 1000 s 600 ms, record 7 lies at 3500 + 600 =
    // 4100, which gives 1004 s 100 ms.
    if (!__builtin_mul_overflow(record,
                                static_cast<LONGLONG>(m_fifoHeader.interval) *
                                    m_fifoHeader.recordFactor,
                                &product) &&
        !__builtin_add_overflow(product, static_cast<LONGLONG>(m_fifoHeader.firstTime.milliseconds),
                                &t64)) {
        time.seconds = static_cast<LONG>(m_fifoHeader.firstTime.seconds + t64 / 1000);
        time.milliseconds = static_cast<LONG>(t64 % 1000);
        return time;
    }
    const __int128 t =
        record * (static_cast<__int128>(m_fifoHeader.interval) * m_fifoHeader.recordFactor) +
        m_fifoHeader.firstTime.milliseconds;
    // The sum can still fit in 64 bits here, when negative first milliseconds pull an overflowing
    // product back into range.
    if (t >= std::numeric_limits<LONGLONG>::min() && t <= std::numeric_limits<LONGLONG>::max()) {
        const LONGLONG t64 = static_cast<LONGLONG>(t);
        time.seconds = static_cast<LONG>(m_fifoHeader.firstTime.seconds + t64 / 1000);
        time.milliseconds = static_cast<LONG>(t64 % 1000);
        return time;
    }
    time.seconds = static_cast<LONG>(m_fifoHeader.firstTime.seconds + t / 1000);
    time.milliseconds = static_cast<LONG>(t % 1000);
    return time;
}

LONGLONG CDataFileConversion::MarkTimeToMs(const KQFileMarkR0100& mark) const {
    // Counter distance from the start, divided by the clock ratio, gives milliseconds: counter
    // 5000 with start 2000 and ratio 1.5 is 2000 ms, so a start of 10 s 250 ms puts the mark at
    // 12250. Converting to double before subtracting avoids integer overflow.
    const LONGLONG offset = RoundToNearest(
        (static_cast<double>(mark.pcTime) - static_cast<double>(m_startPC)) / m_clockRatio);
    const __int128 ms =
        static_cast<__int128>(m_startTime.seconds) * 1000 + m_startTime.milliseconds + offset;
    // Saturates at the 64-bit limits, where a plain cast would wrap to an unrelated time.
    return static_cast<LONGLONG>(std::clamp<__int128>(ms, std::numeric_limits<LONGLONG>::min(),
                                                      std::numeric_limits<LONGLONG>::max()));
}

// Returns 0 for no mark, 2 for a mark with flag 0x8000 and 1 for any other. A mark exactly on the
// record wins at once; otherwise the last one in list order within the window decides.
int CDataFileConversion::GetMarkKind(LONGLONG record) const {
    if (m_marks.empty()) return 0;
    // Spacing of neighbouring records in the file, whatever step the request uses.
    const __int128 b = static_cast<__int128>(m_fifoHeader.interval) * m_fifoHeader.recordFactor;
    KQTime time = GetRecordTime(record);
    const __int128 g = static_cast<LONGLONG>(time.seconds) * 1000 + time.milliseconds;
    int kind = 0;
    for (size_t i = 0; i < m_marks.size(); ++i) {
        const __int128 w = m_markMs[i];
        int markKind = (static_cast<WORD>(m_marks[i].flags) & 0x8000) ? 2 : 1;
        if (w == g) return markKind;
        // A mark midway between two records goes to the later one: equality counts here but not in
        // the next test. With records every 100 ms, the one at 1000 takes marks from 950 to 1049,
        // and 1050 falls to the record at 1100.
        if (w < g && g - w <= w - (g - b)) kind = markKind;
        if (w > g && w - g < (g + b) - w) kind = markKind;
    }
    return kind;
}

// A mark shows on a record whose time is its own or lies less than half an
// interval from it (GetMarkKind), so one that lies an interval or more
// outside the times of the first and last record shows on none of them. The
// record times run evenly from first to last unless their seconds overflow
// the 32-bit field, which is checked at both ends.
bool CDataFileConversion::NoMarkNear(LONGLONG first, LONGLONG last) const {
    if (m_marks.empty()) return true;
    // False does not prove that a mark is near, only that GetMarkKind has to be asked record by
    // record.
    if (first < 0 || last < first) return false;
    const __int128 b = static_cast<__int128>(m_fifoHeader.interval) * m_fifoHeader.recordFactor;
    auto stored = [&](LONGLONG record) {
        const KQTime time = GetRecordTime(record);
        return static_cast<__int128>(time.seconds) * 1000 + time.milliseconds;
    };
    auto exact = [&](LONGLONG record) {
        return record * b + m_fifoHeader.firstTime.milliseconds +
               static_cast<__int128>(m_fifoHeader.firstTime.seconds) * 1000;
    };
    const __int128 g0 = stored(first), g1 = stored(last);
    // A difference means the seconds wrapped in the 32-bit field, so the two ends no longer bound
    // the times between them.
    if (g0 != exact(first) || g1 != exact(last)) return false;
    // A full interval plus one is wider than GetMarkKind's window, so the error is on the side of
    // false. For records from 1000 to 1900 every 100 ms, marks from 899 to 2001 count as near. The
    // absolute value and min/max also cover a negative interval.
    const __int128 reach = (b < 0 ? -b : b) + 1;
    const __int128 low = std::min(g0, g1) - reach, high = std::max(g0, g1) + reach;
    for (LONGLONG w : m_markMs)
        if (w >= low && w <= high) return false;
    return true;
}
