// The sheet of a conversion: 22 header rows describing the file and the
// conversion, four heading rows, then one row per record (normal layout) or
// one row per channel (transposed layout).
#include "DataFileConversion.h"

#include "Xportal.h"
#include "kqproto/Messages.h"
#include "XportalState.h"
#include "CellTexts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "platform/WorkerPool.h"

namespace {
constexpr int kFirstBodyRow = 26;
constexpr int kFirstValueColumn = 4;
constexpr int kTextSheet = 3;

// Label ids of the creator word.
int CreatorLabel(LONG creator) {
    switch (creator) {
    case 1:
        return 44;
    case 2:
        return 46;
    case 3:
        return 47;
    case 4:
        return 48;
    case 5:
        return 45;
    case 6:
        return 51;
    case -1:
        return 49;
    default:
        return 50;
    }
}

int StartConditionLabel(LONG condition) {
    switch (condition) {
    case 0:
        return 11;
    case 1:
        return 12;
    case 2:
        return 13;
    default:
        return 0;
    }
}

int EndConditionLabel(LONG condition) {
    switch (condition) {
    case 0:
        return 15;
    case 1:
        return 16;
    case 2:
        return 17;
    case 4:
        return 18;
    case 8:
        return 19;
    default:
        return 0;
    }
}

// Cells of one block: enough rows to keep the block near this many cells,
// few enough that a block is still in the cache when it is formatted.
constexpr size_t kBlockCells = 24576;
// Text bytes of one record's date and clock texts, and of one exponent text.
constexpr size_t kTimeTextBytes = 64;
constexpr size_t kExponentTextBytes = 32;
const char* MarkText(int kind) {
    return kind == 2 ? xportal::LoadLabel(52) : kind == 1 ? xportal::LoadLabel(35) : "";
}
} // namespace

void CDataFileConversion::PostProgress(int row) {
    if (!m_request.progress) return;
    int percent =
        row + 1 == m_rows ? 100 : static_cast<int>((static_cast<LONGLONG>(row) + 1) * 100 / m_rows);
    if (percent == m_lastPercent) return;
    xportal::PostProgressMessage(xportal::GetProgressWindow(), UM_CONVERT_PROGRESS, 0, percent);
    m_lastPercent = percent;
}

int CDataFileConversion::PutString(int row, int column, const char* text) {
    PostProgress(row);
    return (xportal::SheetOutput().WriteString(m_handle, row, column, text) & 0xFFFF)
               ? XPORTAL_E_OUTPUT
               : XPORTAL_OK;
}

int CDataFileConversion::PutCells(int row, int column, int rowCount, int columnCount,
                                  const SheetcvtCell* cells) {
    // Progress as the single writes post it: once for each row, before it.
    for (int r = 0; r < rowCount; ++r)
        PostProgress(row + r);
    return WriteBlock(row, column, rowCount, columnCount, cells);
}

int CDataFileConversion::WriteBlock(int row, int column, int rowCount, int columnCount,
                                    const SheetcvtCell* cells) const {
    return (xportal::SheetOutput().WriteCells(m_handle, row, column, rowCount, columnCount, cells) &
            0xFFFF)
               ? XPORTAL_E_OUTPUT
               : XPORTAL_OK;
}

void CDataFileConversion::MakeTimeCells(CRowBlock& block, LONGLONG record, int dayDigits,
                                        SheetcvtCell* date, SheetcvtCell* clock,
                                        double* seconds) const {
    KQTime time = GetRecordTime(record);
    LONGLONG key;
    if (m_timeForm == kAbsolute) {
        key = time.seconds;
        *seconds = time.milliseconds * 0.001;
    } else {
        const KQTime& first = m_fifoHeader.firstTime;
        LONGLONG elapsed = (static_cast<LONGLONG>(time.seconds) - first.seconds) * 1000 +
                           (static_cast<LONGLONG>(time.milliseconds) - first.milliseconds);
        key = elapsed / 1000;
        *seconds = (elapsed % 1000) * 0.001;
    }
    if (!block.SameTime(key)) {
        char* dateText = block.TextSlot(kTimeTextBytes);
        char* clockText = dateText + kTimeTextBytes / 2;
        if (m_timeForm == kAbsolute)
            block.Local().Format(time.seconds, dateText, clockText);
        else
            xportal::FormatElapsed(key, dayDigits, dateText, clockText);
        block.SetTime(key, dateText, clockText);
    }
    *date = TextCell(block.Date());
    *clock = TextCell(block.Clock());
}

SheetcvtCell CDataFileConversion::MakeValueCell(CRowBlock& block, double value, int status,
                                                bool exponent, int decimals) const {
    if (status != 0) return TextCell(xportal::PaddedStatusText(status));
    if (!exponent) return NumberCell(value, decimals);
    if (m_sheetType != kTextSheet) return ExponentCell(value, 4);
    char* text = block.TextSlot(kExponentTextBytes);
    xportal::FormatExponent(value, text, kExponentTextBytes);
    return TextCell(text);
}

void CDataFileConversion::MakeValueCells(CRowBlock& block, const CConvChannel& channel,
                                         LONGLONG first, LONGLONG step, size_t count,
                                         SheetcvtCell* cells) const {
    double* values = block.Values(count);
    int* statuses = block.Statuses(count);
    channel.GetValues(first, step, count, values, statuses);
    const bool exponent = channel.IsExponent() == 1;
    const int decimals = std::max<LONG>(channel.GetDecimals(), 0);
    for (size_t k = 0; k < count; ++k)
        cells[k] = MakeValueCell(block, values[k], statuses[k], exponent, decimals);
}

// Rows are made in groups: the values of every channel of a group are
// decoded first, one channel at a time, then the group's cells are filled
// row after row; the decoded values of a group stay in the cache.
void CDataFileConversion::MakeDataRows(CRowBlock& block, const std::vector<CConvChannel*>& channels,
                                       LONGLONG k0, size_t rows) const {
    constexpr size_t kGroupRows = 256;
    const LONGLONG first = m_request.firstRecord, step = m_request.step;
    const size_t count = channels.size();
    const size_t columns = kFirstValueColumn + count;
    size_t exponentChannels = 0;
    std::vector<std::pair<bool, int>> forms(count); // exponent form, decimals
    for (size_t i = 0; i < count; ++i) {
        forms[i] = {channels[i]->IsExponent() == 1, std::max<LONG>(channels[i]->GetDecimals(), 0)};
        if (forms[i].first) ++exponentChannels;
    }
    block.Start(rows * columns, rows * (kTimeTextBytes + exponentChannels * kExponentTextBytes));
    // Each channel's values take an odd number of cache lines: with a
    // power-of-two stride the channels of a row would share a few cache sets
    // and evict each other while the rows are filled.
    const size_t lines = (std::min(kGroupRows, rows) + 7) / 8;
    const size_t stride = (lines | 1) * 8;
    double* values = block.Values(stride * count);
    int* statuses = block.Statuses(stride * count);
    for (size_t group = 0; group < rows; group += kGroupRows) {
        const size_t groupRows = std::min(kGroupRows, rows - group);
        const LONGLONG groupFirst = first + (k0 + static_cast<LONGLONG>(group)) * step;
        for (size_t i = 0; i < count; ++i)
            channels[i]->GetValues(groupFirst, step, groupRows, values + i * stride,
                                   statuses + i * stride);
        const bool unmarked =
            NoMarkNear(groupFirst, groupFirst + static_cast<LONGLONG>(groupRows - 1) * step);
        for (size_t r = 0; r < groupRows; ++r) {
            const LONGLONG record = groupFirst + static_cast<LONGLONG>(r) * step;
            SheetcvtCell* cells = block.Cells() + (group + r) * columns;
            double seconds;
            cells[0] = TextCell(MarkText(unmarked ? 0 : GetMarkKind(record)));
            MakeTimeCells(block, record, 3, &cells[1], &cells[2], &seconds);
            cells[3] = NumberCell(seconds, 3);
            for (size_t i = 0; i < count; ++i) {
                const size_t at = i * stride + r;
                if (statuses[at] == 0 && !forms[i].first)
                    cells[kFirstValueColumn + i] = NumberCell(values[at], forms[i].second);
                else
                    cells[kFirstValueColumn + i] = MakeValueCell(block, values[at], statuses[at],
                                                                 forms[i].first, forms[i].second);
            }
        }
    }
}

int CDataFileConversion::PutLabel(int row, int column, int id) {
    return PutString(row, column, xportal::LoadLabel(id));
}

int CDataFileConversion::PutNumber(int row, int column, double value, int decimals) {
    PostProgress(row);
    return (xportal::SheetOutput().WriteDouble(m_handle, row, column, value, decimals) & 0xFFFF)
               ? XPORTAL_E_OUTPUT
               : XPORTAL_OK;
}

int CDataFileConversion::PutExp(int row, int column, double value) {
    if (m_sheetType == kTextSheet) {
        char text[64];
        xportal::FormatExponent(value, text, sizeof text);
        return PutString(row, column, text);
    }
    PostProgress(row);
    return (xportal::SheetOutput().WriteExp(m_handle, row, column, value, 4) & 0xFFFF)
               ? XPORTAL_E_OUTPUT
               : XPORTAL_OK;
}

int CDataFileConversion::WriteAll() {
    int result = WriteHeaderBlock();
    if (result != 0) return result;
    if (m_request.transpose) {
        result = WriteTransposedHeaderRows();
        return result != 0 ? result : WriteTransposedRows();
    }
    result = WriteColumnHeaders();
    return result != 0 ? result : WriteDataRows();
}

int CDataFileConversion::WriteHeaderBlock() {
    using namespace xportal;
    char date[32], clock[32];
    // Each step writes the cells of one row; the first failure ends it.
    auto timeRow = [&](int row, int label, const KQTime& time) {
        xportal::FormatDateTime(time.seconds, date, clock);
        int r = PutLabel(row, 0, label);
        if (!r) r = PutString(row, 2, date);
        if (!r) r = PutString(row, 3, clock);
        if (!r) r = PutNumber(row, 4, time.milliseconds * 0.001, 3);
        return r;
    };
    auto conditionRow = [&](int row, int label, int valueLabel, LONG value) {
        int r = PutLabel(row, 0, label);
        if (r) return r;
        return valueLabel ? PutLabel(row, 2, valueLabel) : PutNumber(row, 2, value, 0);
    };
    // 64-bit file numbers show their low 32 bits as an unsigned number.
    auto low32 = [](LONGLONG n) { return static_cast<double>(static_cast<uint32_t>(n)); };
    char fileName[300];
    std::snprintf(fileName, sizeof fileName, "%s", m_fileName.c_str());
    LONGLONG interval = static_cast<LONGLONG>(m_fifoHeader.interval) * m_fifoHeader.recordFactor;

    int r = PutString(0, 0, SoftId(kPackageName));
    if (!r) r = PutString(0, 2, SoftId(kPackageVersion));
    if (!r) r = PutString(1, 0, SoftId(kSoftwareName));
    if (!r) r = PutString(1, 2, SoftId(kSoftwareVersion));
    if (!r) r = PutLabel(4, 0, 3);
    if (!r) r = PutString(4, 2, fileName);
    if (!r) r = PutLabel(5, 0, 4);
    if (!r) r = PutLabel(5, 2, (m_headerFlags & 2) ? 6 : 5);
    if (!r) r = PutLabel(6, 0, 7);
    if (!r) r = PutLabel(6, 2, CreatorLabel(m_creator));
    if (!r) r = PutLabel(7, 0, 10);
    if (!r) r = PutLabel(7, 2, m_syncProcessed == 1 ? 8 : 9);
    if (!r) r = conditionRow(8, 14, StartConditionLabel(m_startCondition), m_startCondition);
    if (!r) r = conditionRow(9, 20, EndConditionLabel(m_endCondition), m_endCondition);
    if (!r) r = timeRow(10, 21, m_roundedStart);
    if (!r) r = timeRow(11, 24, m_roundedEnd);
    if (!r) r = PutLabel(12, 0, 25);
    if (!r) r = PutString(12, 2, m_comment.c_str());
    if (!r) r = PutLabel(13, 0, 26);
    if (!r) r = PutNumber(13, 2, low32(m_fileNumber), 0);
    if (!r) r = PutLabel(14, 0, 27);
    if (!r) r = PutNumber(14, 2, m_channelCount, 0);
    if (!r) r = PutLabel(15, 0, 28);
    if (!r) r = PutNumber(15, 2, m_refFileCount, 0);
    if (!r) r = PutLabel(16, 0, 29);
    if (!r && !m_refFiles.empty()) {
        r = PutNumber(16, 2, low32(m_refFiles.front()), 0);
        if (!r) r = PutString(16, 3, "-");
        if (!r) r = PutNumber(16, 4, low32(m_refFiles.back()), 0);
    }
    if (!r) r = PutLabel(17, 0, 30);
    if (!r) r = PutNumber(17, 2, interval * 0.001, 3);
    if (!r) r = PutLabel(17, 3, 40);
    if (!r) r = PutLabel(18, 0, 31);
    if (!r) r = PutNumber(18, 2, m_request.step, 0);
    if (!r) r = PutLabel(19, 0, 32);
    if (!r) r = PutNumber(19, 2, static_cast<double>(m_channels.size()), 0);
    if (!r) r = PutLabel(20, 0, 33);
    if (!r) r = PutNumber(20, 2, static_cast<double>(m_recordCount), 0);
    if (!r) r = PutLabel(21, 0, 34);
    if (!r && m_request.firstGroup != -1 && m_request.lastGroup != -1) {
        r = PutNumber(21, 2, m_request.firstGroup, 0);
        if (!r) r = PutString(21, 3, "-");
        if (!r) r = PutNumber(21, 4, m_request.lastGroup, 0);
    }
    return r;
}

int CDataFileConversion::WriteColumnHeaders() {
    char text[64];
    int r = PutLabel(22, 3, 41);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetLabelText(0, text);
        r = PutString(22, kFirstValueColumn + static_cast<int>(i), text);
    }
    if (!r) r = PutLabel(23, 3, 42);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetLabelText(2, text);
        r = PutString(23, kFirstValueColumn + static_cast<int>(i), text);
    }
    if (!r) r = PutLabel(24, 3, 43);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetLabelText(1, text);
        r = PutString(24, kFirstValueColumn + static_cast<int>(i), text);
    }
    if (!r) r = PutLabel(25, 0, 36);
    if (!r) r = PutLabel(25, 1, m_timeForm == kAbsolute ? 37 : 38);
    if (!r) r = PutLabel(25, 2, 39);
    if (!r) r = PutLabel(25, 3, 40);
    for (size_t i = 0; !r && i < m_channels.size(); ++i) {
        m_channels[i]->GetUnitText(text);
        r = PutString(25, kFirstValueColumn + static_cast<int>(i), text);
    }
    return r;
}

// The four heading rows of the records, each written in blocks of records.
int CDataFileConversion::WriteTransposedHeaderRows() {
    const LONGLONG first = m_request.firstRecord, step = m_request.step;
    enum Line { kMarks, kDates, kClocks, kSeconds };
    auto writeLine = [&](int row, Line line) -> int {
        for (LONGLONG k = 0; k < m_recordCount;) {
            const size_t count =
                static_cast<size_t>(std::min<LONGLONG>(m_recordCount - k, kBlockCells));
            m_block.Start(count, line == kMarks || line == kSeconds ? 0 : count * kTimeTextBytes);
            const bool unmarked =
                line == kMarks &&
                NoMarkNear(first + k * step, first + (k + static_cast<LONGLONG>(count) - 1) * step);
            for (size_t i = 0; i < count; ++i) {
                const LONGLONG record = first + (k + static_cast<LONGLONG>(i)) * step;
                SheetcvtCell date, clock;
                double seconds = 0;
                if (line != kMarks) MakeTimeCells(m_block, record, 5, &date, &clock, &seconds);
                switch (line) {
                case kMarks:
                    m_block.Cells()[i] = TextCell(MarkText(unmarked ? 0 : GetMarkKind(record)));
                    break;
                case kDates:
                    m_block.Cells()[i] = date;
                    break;
                case kClocks:
                    m_block.Cells()[i] = clock;
                    break;
                case kSeconds:
                    m_block.Cells()[i] = NumberCell(seconds, 3);
                    break;
                }
            }
            int r = PutCells(row, kFirstValueColumn + static_cast<int>(k), 1,
                             static_cast<int>(count), m_block.Cells());
            if (r) return r;
            k += static_cast<LONGLONG>(count);
        }
        return XPORTAL_OK;
    };
    int r = PutLabel(22, 3, 36);
    if (!r) r = writeLine(22, kMarks);
    if (!r) r = PutLabel(23, 3, m_timeForm == kAbsolute ? 37 : 38);
    if (!r) r = writeLine(23, kDates);
    if (!r) r = PutLabel(24, 3, 39);
    if (!r) r = writeLine(24, kClocks);
    if (!r) r = PutLabel(25, 0, 41);
    if (!r) r = PutLabel(25, 1, 42);
    if (!r) r = PutLabel(25, 2, 43);
    if (!r) r = PutLabel(25, 3, 40);
    if (!r) r = writeLine(25, kSeconds);
    return r;
}

int CDataFileConversion::WriteTransposedRows() {
    const LONGLONG first = m_request.firstRecord, last = m_request.lastRecord;
    const LONGLONG step = m_request.step;
    char text[64];
    for (size_t i = 0; i < m_channels.size(); ++i) {
        CConvChannel& channel = *m_channels[i];
        int row = kFirstBodyRow + static_cast<int>(i);
        channel.GetLabelText(0, text);
        int r = PutString(row, 0, text);
        if (!r) channel.GetLabelText(2, text), r = PutString(row, 1, text);
        if (!r) channel.GetLabelText(1, text), r = PutString(row, 2, text);
        if (!r) channel.GetUnitText(text), r = PutString(row, 3, text);
        // Each channel reads its chunks again from the first record; the
        // records of one chunk are one block.
        LONGLONG loadedEnd = first;
        for (LONGLONG k = 0; !r && k < m_recordCount;) {
            while (first + k * step >= loadedEnd) {
                int count = static_cast<int>(
                    std::min<LONGLONG>(CConvChannel::kBufferRecords, last - loadedEnd + 1));
                int result = channel.Load(m_file, count, static_cast<int>(loadedEnd));
                if (result != 0) return result;
                loadedEnd += count;
            }
            const LONGLONG inChunk = (loadedEnd - 1 - (first + k * step)) / step + 1;
            const size_t count = static_cast<size_t>(std::min(inChunk, m_recordCount - k));
            m_block.Start(count, channel.IsExponent() == 1 ? count * kExponentTextBytes : 0);
            MakeValueCells(m_block, channel, first + k * step, step, count, m_block.Cells());
            r = PutCells(row, kFirstValueColumn + static_cast<int>(k), 1, static_cast<int>(count),
                         m_block.Cells());
            k += static_cast<LONGLONG>(count);
        }
        if (r) return r;
    }
    return XPORTAL_OK;
}

// A chunk of records read into the buffers of one set of channels. The
// first slot uses the run's reader and channels; the others open the data
// file again and bind channel objects of their own to the same records.
struct CDataFileConversion::ChunkSlot {
    CConvFile* file = nullptr;
    std::unique_ptr<CConvFile> ownFile;
    std::vector<std::unique_ptr<CConvChannel>> ownChannels;
    std::vector<CConvChannel*> channels;
    CConvChunkReader reader;
    bool prepared = false;
    bool broken = false; // its data file could not be opened again
    // Under the flow's lock: the chunk held (-1: free), whether it is read,
    // the read's result, and the items of the chunk whose cells are still
    // to be made from it.
    LONGLONG chunk = -1;
    bool loaded = false;
    int result = XPORTAL_OK;
    LONGLONG itemsLeft = 0;
};

// What the threads of the normal layout's body share. The body is cut into
// items: the rows of one item come from one chunk of 5000 records and hold
// about kBlockCells cells, so that an item costs about the same at any
// column count. Items are taken in row order, at most `window` beyond the
// item whose turn it is; chunks are read into a fixed number of slots, in
// chunk order, and a slot is free again once every item of its chunk has its
// cells made. Memory is thus bounded by the slots and the items in flight.
// With a writer that takes concurrent blocks, an item stays in flight until
// its rows are written, not only until its turn has passed: a thread that
// is held up between its turn and its write (a busy machine deschedules it)
// must not let the others run ahead, or the writer would keep ever more
// blocks waiting for its rows and, past its limit, take them for empty
// rows and rewrite the file at the end.
struct CDataFileConversion::BodyFlow {
    LONGLONG chunks = 0;
    std::vector<LONGLONG> firstItem; // of each chunk, and the item count at the end
    size_t blockRows = 1;
    LONGLONG chunkRecords = CConvChannel::kBufferRecords; // records read at once
    int columns = 0;
    bool concurrent = false;
    LONGLONG window = 1;

    std::mutex mutex;
    // Each wait has its own condition, so that a change wakes only the
    // threads it concerns: a thread waiting for room in the window, for a
    // slot or a chunk's read, or for its item's turn (by item, modulo the
    // turn conditions).
    std::condition_variable windowMoved, slotsChanged;
    static constexpr size_t kTurnConditions = 16;
    std::condition_variable turns[kTurnConditions];
    std::condition_variable& TurnOf(LONGLONG item) {
        return turns[static_cast<size_t>(item) % kTurnConditions];
    }
    // The turn moved on by one: room for one more item, and the next item
    // may go (every waiter leaves once no item is left).
    void TurnMoved() {
        if (nextItem >= Items())
            windowMoved.notify_all();
        else
            windowMoved.notify_one();
        TurnOf(turn).notify_all();
    }
    void WakeAll() {
        windowMoved.notify_all();
        slotsChanged.notify_all();
        for (auto& condition : turns)
            condition.notify_all();
    }
    LONGLONG nextItem = 0;
    LONGLONG nextSlotChunk = 0; // chunks take their slots in order
    // The item whose rows go next: its progress is posted and (unless the
    // writer orders blocks itself) its rows written.
    LONGLONG turn = 0;
    // Concurrent blocks: every item before `written` has its rows written;
    // `wrote` marks the items after it that are written, by item modulo the
    // window.
    LONGLONG written = 0;
    std::vector<char> wrote;
    // The oldest item still in flight: the window runs from it.
    LONGLONG Oldest() const { return concurrent ? written : turn; }
    // Under the lock: the rows of item are written.
    void Wrote(LONGLONG item) {
        wrote[static_cast<size_t>(item % window)] = 1;
        bool moved = false;
        while (written < turn && wrote[static_cast<size_t>(written % window)]) {
            wrote[static_cast<size_t>(written % window)] = 0;
            ++written;
            moved = true;
        }
        if (moved) windowMoved.notify_all();
    }
    std::vector<std::unique_ptr<ChunkSlot>> slots;
    // Items whose cells are made, waiting for their turn (writers that take
    // the blocks in order): by item, modulo the window. One thread at a time
    // writes them, the others go on making items.
    struct Made {
        std::unique_ptr<CRowBlock> block;
        int readResult = XPORTAL_OK;
        LONGLONG k0 = 0;
        size_t rows = 0;
        bool ready = false;
    };
    std::vector<Made> made;
    bool writing = false;
    // Blocks not in use, so that a block is made only once per item in flight.
    std::vector<std::unique_ptr<CRowBlock>> spareBlocks;
    LONGLONG failedItem = -1; // the earliest item that failed, and its result
    int result = XPORTAL_OK;
    bool abort = false; // memory ran out: every thread leaves

    LONGLONG Items() const { return firstItem.back(); }
    LONGLONG ChunkOf(LONGLONG item) const {
        return static_cast<LONGLONG>(std::upper_bound(firstItem.begin(), firstItem.end(), item) -
                                     firstItem.begin()) -
               1;
    }
    // Under the lock. Items after a failed one are given up; the ones
    // before it go on, so that the earliest failure is the one reported.
    void Fail(LONGLONG item, int code) {
        if (failedItem < 0 || item < failedItem) {
            failedItem = item;
            result = code;
        }
    }
    bool GivenUp(LONGLONG item) const { return abort || (failedItem >= 0 && item > failedItem); }
};

bool CDataFileConversion::PrepareSlot(ChunkSlot& slot, bool own, int chunkRecords) {
    if (!own) {
        slot.file = &m_file;
        for (auto& channel : m_channels) {
            channel->SetBufferRecords(chunkRecords);
            slot.channels.push_back(channel.get());
        }
        slot.reader.Plan(*slot.file, slot.channels);
        return true;
    }
    slot.ownFile = std::make_unique<CConvFile>();
    if (slot.ownFile->openReadFileInfo(m_inputPath.c_str()) != 0) return false;
    slot.file = slot.ownFile.get();
    for (size_t i = 0; i < m_channels.size(); ++i) {
        std::unique_ptr<CConvChannel> channel;
        if (m_request.byChannel)
            channel = std::make_unique<CConvChannel>();
        else
            channel = std::make_unique<CConvGroupChannel>(&m_groupSlots[i]);
        channel->Attach(m_channels[i]->GetRecord());
        channel->SetBufferRecords(chunkRecords);
        slot.channels.push_back(channel.get());
        slot.ownChannels.push_back(std::move(channel));
    }
    slot.reader.Plan(*slot.file, slot.channels);
    return true;
}

// Waits until the chunk of an item is read and returns its slot, or null
// when the item is given up. The first thread that needs a chunk takes a
// free slot for it and reads it; the others wait for the read.
CDataFileConversion::ChunkSlot* CDataFileConversion::SlotFor(BodyFlow& flow, LONGLONG item,
                                                             std::unique_lock<std::mutex>& lock) {
    const LONGLONG chunk = flow.ChunkOf(item);
    for (;;) {
        ChunkSlot* held = nullptr;
        ChunkSlot* free = nullptr;
        for (auto& slot : flow.slots) {
            if (slot->chunk == chunk) held = slot.get();
            if (slot->chunk < 0 && !slot->broken && !free) free = slot.get();
        }
        if (held) {
            // A slot whose file cannot be opened again gives its chunk up.
            flow.slotsChanged.wait(
                lock, [&] { return held->loaded || held->chunk != chunk || flow.abort; });
            if (flow.abort) return nullptr;
            if (held->chunk == chunk) return held;
            continue;
        }
        if (flow.GivenUp(item)) return nullptr;
        if (!free || flow.nextSlotChunk != chunk) {
            flow.slotsChanged.wait(lock);
            continue;
        }
        free->chunk = chunk;
        free->loaded = false;
        free->itemsLeft = flow.firstItem[static_cast<size_t>(chunk) + 1] -
                          flow.firstItem[static_cast<size_t>(chunk)];
        lock.unlock();
        const bool first = free == flow.slots.front().get();
        bool ready =
            free->prepared || PrepareSlot(*free, !first, static_cast<int>(flow.chunkRecords));
        int result = XPORTAL_OK;
        if (ready) {
            free->prepared = true;
            const LONGLONG first = m_request.firstRecord;
            const LONGLONG start = first + chunk * flow.chunkRecords;
            const int count = static_cast<int>(
                std::min<LONGLONG>(flow.chunkRecords, m_request.lastRecord - start + 1));
            result = free->reader.Load(*free->file, count, static_cast<int>(start));
        }
        lock.lock();
        if (!ready) {
            // Its reader cannot open: the slot is left out, the chunk waits
            // for another.
            free->broken = true;
            free->chunk = -1;
            flow.slotsChanged.notify_all();
            continue;
        }
        ++flow.nextSlotChunk;
        free->loaded = true;
        free->result = result;
        flow.slotsChanged.notify_all();
        return free;
    }
}

// One thread of the body: takes items in row order and makes their cells
// from the chunk's slot. A writer that takes concurrent blocks orders the
// rows itself: at the item's turn its progress is posted and the turn
// passes, then its rows are written, beside other threads writing theirs.
// Any other writer gets the items in order: a made item waits for its turn
// and whichever thread finds the next item made writes it and the ones made
// after it, while the others go on making items. A failed read or write
// ends the run with the result of the earliest item that failed, as one
// item after the other would.
void CDataFileConversion::RunItems(BodyFlow& flow) {
    const LONGLONG first = m_request.firstRecord, step = m_request.step;
    std::unique_lock lock(flow.mutex);
    for (;;) {
        flow.windowMoved.wait(lock, [&] {
            return flow.abort || flow.failedItem >= 0 || flow.nextItem >= flow.Items() ||
                   flow.nextItem < flow.Oldest() + flow.window;
        });
        if (flow.abort || flow.failedItem >= 0 || flow.nextItem >= flow.Items()) return;
        const LONGLONG item = flow.nextItem++;
        std::unique_ptr<CRowBlock> block;
        if (!flow.spareBlocks.empty()) {
            block = std::move(flow.spareBlocks.back());
            flow.spareBlocks.pop_back();
        }
        ChunkSlot* slot = SlotFor(flow, item, lock);
        if (!slot) return;
        const int readResult = slot->result;
        // The rows of the item: records first + k x step, k in [k0, kEnd).
        const LONGLONG chunk = flow.ChunkOf(item);
        const LONGLONG start = first + chunk * flow.chunkRecords;
        const LONGLONG count =
            std::min<LONGLONG>(flow.chunkRecords, m_request.lastRecord - start + 1);
        const LONGLONG chunkK0 = (start - first + step - 1) / step;
        const LONGLONG chunkKEnd =
            std::min(m_recordCount, (start + count - first + step - 1) / step);
        const LONGLONG k0 = chunkK0 + (item - flow.firstItem[static_cast<size_t>(chunk)]) *
                                          static_cast<LONGLONG>(flow.blockRows);
        const LONGLONG kEnd = std::min(chunkKEnd, k0 + static_cast<LONGLONG>(flow.blockRows));
        const size_t rows = static_cast<size_t>(std::max<LONGLONG>(kEnd - k0, 0));
        lock.unlock();
        if (!block) block = std::make_unique<CRowBlock>();
        if (readResult == 0 && rows > 0) MakeDataRows(*block, slot->channels, k0, rows);
        lock.lock();
        if (--slot->itemsLeft == 0) {
            slot->chunk = -1;
            flow.slotsChanged.notify_all();
        }
        if (flow.concurrent) {
            flow.TurnOf(item).wait(lock, [&] { return flow.turn == item || flow.GivenUp(item); });
            if (flow.GivenUp(item)) return;
            if (readResult != 0) {
                flow.Fail(item, readResult);
                flow.WakeAll();
                return;
            }
            const int row = kFirstBodyRow + static_cast<int>(k0);
            for (size_t r = 0; r < rows; ++r)
                PostProgress(row + static_cast<int>(r));
            flow.turn = item + 1;
            flow.TurnMoved();
            lock.unlock();
            int result = XPORTAL_OK;
            if (rows > 0)
                result = WriteBlock(row, 0, static_cast<int>(rows), flow.columns, block->Cells());
            lock.lock();
            flow.spareBlocks.push_back(std::move(block));
            if (result != XPORTAL_OK) {
                flow.Fail(item, result);
                flow.WakeAll();
                return;
            }
            flow.Wrote(item);
            continue;
        }
        BodyFlow::Made& mine = flow.made[static_cast<size_t>(item % flow.window)];
        mine.block = std::move(block);
        mine.readResult = readResult;
        mine.k0 = k0;
        mine.rows = rows;
        mine.ready = true;
        if (flow.writing) continue;
        // Write the items made from the turn on, until one is not made yet.
        flow.writing = true;
        for (;;) {
            BodyFlow::Made& next = flow.made[static_cast<size_t>(flow.turn % flow.window)];
            if (!next.ready || flow.GivenUp(flow.turn)) break;
            const LONGLONG at = flow.turn;
            next.ready = false;
            std::unique_ptr<CRowBlock> cells = std::move(next.block);
            if (next.readResult != 0) {
                flow.Fail(at, next.readResult);
                flow.spareBlocks.push_back(std::move(cells));
                break;
            }
            const int row = kFirstBodyRow + static_cast<int>(next.k0);
            const size_t count = next.rows;
            lock.unlock();
            for (size_t r = 0; r < count; ++r)
                PostProgress(row + static_cast<int>(r));
            int result = XPORTAL_OK;
            if (count > 0)
                result = WriteBlock(row, 0, static_cast<int>(count), flow.columns, cells->Cells());
            lock.lock();
            flow.spareBlocks.push_back(std::move(cells));
            if (result != XPORTAL_OK) {
                flow.Fail(at, result);
                break;
            }
            flow.turn = at + 1;
            flow.TurnMoved();
        }
        flow.writing = false;
        if (flow.failedItem >= 0) flow.WakeAll();
    }
}

namespace {
// Bytes of chunk buffers the slots may take together; at least two slots
// are kept whatever the channels need, so that a read overlaps making rows.
constexpr size_t kSlotBytes = 32u << 20;
// Bytes of samples of one chunk at most, unless a chunk of one record needs more.
constexpr size_t kChunkBytes = 1u << 20;
} // namespace

int CDataFileConversion::WriteDataRows() {
    BodyFlow flow;
    const LONGLONG first = m_request.firstRecord, last = m_request.lastRecord;
    const LONGLONG step = m_request.step;
    flow.columns = kFirstValueColumn + static_cast<int>(m_channels.size());
    flow.blockRows = std::max<size_t>(1, kBlockCells / static_cast<size_t>(flow.columns));
    // Chunks of many channels hold fewer records, whole blocks of rows where
    // they can, so that the samples a chunk's read spreads into the channels
    // are still in the cache when its rows are made.
    size_t recordBytes = 0;
    for (const auto& channel : m_channels)
        recordBytes += static_cast<size_t>(channel->GetSampleSize());
    size_t chunkRecords = kChunkBytes / std::max<size_t>(recordBytes, 1);
    if (chunkRecords >= flow.blockRows) chunkRecords -= chunkRecords % flow.blockRows;
    flow.chunkRecords =
        static_cast<LONGLONG>(std::clamp<size_t>(chunkRecords, 1, CConvChannel::kBufferRecords));
    flow.chunks = (last - first) / flow.chunkRecords + 1;
    // Every chunk is read, also one whose records the step skips: it gets
    // one item without rows.
    flow.firstItem.reserve(static_cast<size_t>(flow.chunks) + 1);
    LONGLONG items = 0;
    for (LONGLONG chunk = 0; chunk < flow.chunks; ++chunk) {
        flow.firstItem.push_back(items);
        const LONGLONG start = first + chunk * flow.chunkRecords;
        const LONGLONG count = std::min<LONGLONG>(flow.chunkRecords, last - start + 1);
        const LONGLONG k0 = (start - first + step - 1) / step;
        const LONGLONG kEnd = std::min(m_recordCount, (start + count - first + step - 1) / step);
        const LONGLONG rows = std::max<LONGLONG>(kEnd - k0, 0);
        items += std::max<LONGLONG>(1, (rows + static_cast<LONGLONG>(flow.blockRows) - 1) /
                                           static_cast<LONGLONG>(flow.blockRows));
    }
    flow.firstItem.push_back(items);

    kq::WorkerPool& pool = kq::WorkerPool::Shared();
    const size_t threads = static_cast<size_t>(
        std::min<LONGLONG>({static_cast<LONGLONG>(pool.Threads()),
                            static_cast<LONGLONG>(kq::WorkerPool::UsableCores()), items}));
    // A text file's writer orders concurrent blocks itself; it keeps a few
    // dozen waiting for the rows before them, more than the window lets out.
    flow.concurrent = m_sheetType == kTextSheet && xportal::SheetOutput().TakesConcurrentBlocks();
    flow.window = std::clamp<LONGLONG>(2 * static_cast<LONGLONG>(threads), 2, 32);
    flow.made.resize(static_cast<size_t>(flow.window));
    flow.wrote.resize(static_cast<size_t>(flow.window));

    const size_t chunkBytes = recordBytes * static_cast<size_t>(flow.chunkRecords);
    const size_t slots =
        std::clamp<size_t>(kSlotBytes / std::max<size_t>(chunkBytes, 1), 2, threads + 1);
    for (size_t i = 0; i < std::min<size_t>(slots, static_cast<size_t>(flow.chunks)); ++i)
        flow.slots.push_back(std::make_unique<ChunkSlot>());

    // Memory that runs out in a thread ends the run; nothing may leave a
    // thread of the pool.
    auto part = [this, &flow](unsigned, size_t) {
        try {
            RunItems(flow);
        } catch (const std::bad_alloc&) {
            std::lock_guard lock(flow.mutex);
            flow.abort = true;
            flow.result = XPORTAL_E_MEMORY;
            flow.WakeAll();
        }
    };
    pool.Run(threads, part);
    return flow.result;
}
