#include "Wk1SheetWriter.h"

#include "CodePageText.h"
#include "Sheetcvt.h"
#include "platform/Flavour.h"

#include <cstring>

namespace sheetcvt {
namespace {
enum : uint16_t {
    kBof = 0x0000,
    kEof = 0x0001,
    kRange = 0x0006,
    kBlank = 0x000C,
    kNumber = 0x000E,
    kLabel = 0x000F,
};
constexpr uint16_t kVersionWk1 = 0x0406;
// Cell format byte: bit 7 protection, bits 4-6 the kind, bits 0-3 decimals.
constexpr uint8_t kProtected = 0x80;
constexpr uint8_t kFixed = 0x00;
constexpr uint8_t kScientific = 0x10;
constexpr uint8_t kDefaultFormat = 0xFF;
// The longest cell record: a label of the longest text.
constexpr size_t kMaxRecord = 4 + 5 + 1 + SHEETCVT_LOTUS_MAX_LABEL + 1;
// BOF and RANGE before the cells.
constexpr size_t kHeadBytes = 6 + 12;

char* BeginCell(char* p, uint16_t type, uint16_t length, uint8_t format, int32_t row,
                int32_t column) {
    p = StoreU16(p, type);
    p = StoreU16(p, length);
    p = StoreU8(p, format);
    p = StoreU16(p, static_cast<uint16_t>(column));
    return StoreU16(p, static_cast<uint16_t>(row));
}

uint32_t KeyOf(int32_t row, int32_t column) {
    return static_cast<uint32_t>(row) * SHEETCVT_MAX_COLUMNS + static_cast<uint32_t>(column);
}

// The key of a cell record: its column and row follow the format byte.
uint32_t RecordKey(const unsigned char* r) {
    return KeyOf(r[7] | (r[8] << 8), r[5] | (r[6] << 8));
}
} // namespace

int32_t Wk1SheetWriter::MaxRows() const {
    return SHEETCVT_LOTUS_MAX_ROWS;
}
int32_t Wk1SheetWriter::MaxColumns() const {
    return SHEETCVT_MAX_COLUMNS;
}

int Wk1SheetWriter::Start() {
    codePage_ = GetACP();
    cells_.Resize(rows_, columns_);
    // RANGE is known at the end: room for it now.
    out_.WriteZeros(kHeadBytes);
    records_.Begin(out_);
    return out_.Failed() ? SHEETCVT_E_WRITE : 0;
}

char* Wk1SheetWriter::BuildLabel(char* p, int32_t row, int32_t column,
                                 std::string_view text) const {
    if (text.empty()) return BeginCell(p, kBlank, 5, kDefaultFormat, row, column);
    text = text.substr(0, WholeCharacterPrefix(text, SHEETCVT_LOTUS_MAX_LABEL, codePage_));
    // A label starts with its alignment prefix (' = left) and ends with NUL.
    p = BeginCell(p, kLabel, static_cast<uint16_t>(5 + 1 + text.size() + 1), kDefaultFormat, row,
                  column);
    *p++ = '\'';
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '\0';
    return p;
}

char* Wk1SheetWriter::BuildNumber(char* p, int32_t row, int32_t column, double value,
                                  NumberFormat format) {
    const uint8_t kind = format.exponent ? kScientific : kFixed;
    const int decimals = format.exponent ? format.digits - 1 : format.digits;
    p = BeginCell(p, kNumber, 13, static_cast<uint8_t>(kProtected | kind | decimals), row, column);
    return StoreDouble(p, value);
}

int Wk1SheetWriter::AddRecord(int32_t row, int32_t column, const char* record, size_t size) {
    return records_.Add(KeyOf(row, column), std::string_view(record, size), out_.Path())
               ? 0
               : SHEETCVT_E_WRITE;
}

int Wk1SheetWriter::PutString(int32_t row, int32_t column, std::string_view text) {
    if (!cells_.Insert(row, column)) return SHEETCVT_E_TWICE;
    char record[kMaxRecord];
    const char* end = BuildLabel(record, row, column, text);
    return AddRecord(row, column, record, static_cast<size_t>(end - record));
}

int Wk1SheetWriter::PutNumber(int32_t row, int32_t column, double value, NumberFormat format) {
    if (!cells_.Insert(row, column)) return SHEETCVT_E_TWICE;
    char record[kMaxRecord];
    const char* end = BuildNumber(record, row, column, value, format);
    return AddRecord(row, column, record, static_cast<size_t>(end - record));
}

// A block after every cell before it is built in place in the output's
// buffer, a row at a time; any other, and one that lands on cells already
// written, goes cell by cell.
int Wk1SheetWriter::PutCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                             const SheetcvtCell* cells) {
    std::lock_guard lock(stateMutex_);
    if (!records_.InOrder(KeyOf(row, column))) return kCellByCell;
    if (!cells_.InsertBlock(row, column, rowCount, columnCount)) return kCellByCell;
    const size_t rowRoom = static_cast<size_t>(columnCount) * kMaxRecord;
    const int32_t lastColumn = column + columnCount - 1;
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t cellRow = row + r;
        const SheetcvtCell* rowCells = cells + static_cast<size_t>(r) * columnCount;
        char* const start = records_.Room(rowRoom);
        char* p = start;
        for (int32_t c = 0; c < columnCount; ++c) {
            const SheetcvtCell& cell = rowCells[c];
            p = cell.kind == SHEETCVT_CELL_STRING
                    ? BuildLabel(p, cellRow, column + c, cell.u.text)
                    : BuildNumber(p, cellRow, column + c, cell.u.value, FormatOf(cell));
        }
        records_.Commit(KeyOf(cellRow, lastColumn), static_cast<size_t>(p - start));
    }
    return out_.Failed() ? SHEETCVT_E_WRITE : 0;
}

std::string Wk1SheetWriter::Head() const {
    std::string r;
    PutU16(r, kBof);
    PutU16(r, 2);
    PutU16(r, kVersionWk1);
    // RANGE: the smallest block that holds every written cell.
    PutU16(r, kRange);
    PutU16(r, 8);
    if (cells_.Empty()) {
        for (int i = 0; i < 4; ++i)
            PutU16(r, 0);
    } else {
        PutU16(r, static_cast<uint16_t>(cells_.FirstColumn()));
        PutU16(r, static_cast<uint16_t>(cells_.FirstRow()));
        PutU16(r, static_cast<uint16_t>(cells_.LastColumn()));
        PutU16(r, static_cast<uint16_t>(cells_.LastRow()));
    }
    return r;
}

int Wk1SheetWriter::Finish() {
    const std::string head = Head();
    if (records_.HasLate()) {
        // Cells that came out of order: the sheet is written again, merged.
        OutputFile merged;
        if (!merged.Create(out_.Path())) return SHEETCVT_E_WRITE;
        merged.Write(head);
        if (!records_.MergeTo(merged, RecordKey)) return SHEETCVT_E_WRITE;
        merged.WriteU16(kEof);
        merged.WriteU16(0);
        if (!merged.Flush()) return SHEETCVT_E_WRITE;
        out_.ReplaceWith(merged);
        return 0;
    }
    out_.WriteU16(kEof);
    out_.WriteU16(0);
    if (!out_.PatchAt(0, head.data(), head.size())) return SHEETCVT_E_WRITE;
    return out_.Failed() ? SHEETCVT_E_WRITE : 0;
}

} // namespace sheetcvt
