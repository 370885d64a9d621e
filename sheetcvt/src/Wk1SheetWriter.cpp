#include "Wk1SheetWriter.h"

#include "CodePageText.h"
#include "Sheetcvt.h"
#include "platform/Flavour.h"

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

void BeginRecord(std::string& r, uint16_t type, uint16_t length) {
    r.clear();
    PutU16(r, type);
    PutU16(r, length);
}
void PutCellAddress(std::string& r, uint8_t format, int32_t row, int32_t column) {
    PutU8(r, format);
    PutU16(r, static_cast<uint16_t>(column));
    PutU16(r, static_cast<uint16_t>(row));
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
    return spool_.OpenBeside(out_.Path()) ? 0 : SHEETCVT_E_WRITE;
}

int Wk1SheetWriter::AddRecord(int32_t row, int32_t column) {
    uint32_t key =
        static_cast<uint32_t>(row) * SHEETCVT_MAX_COLUMNS + static_cast<uint32_t>(column);
    return spool_.Add(key, record_) ? 0 : SHEETCVT_E_WRITE;
}

int Wk1SheetWriter::PutString(int32_t row, int32_t column, std::string_view text) {
    if (!cells_.Insert(row, column)) return SHEETCVT_E_TWICE;
    if (text.empty()) {
        BeginRecord(record_, kBlank, 5);
        PutCellAddress(record_, kDefaultFormat, row, column);
        return AddRecord(row, column);
    }
    text = text.substr(0, WholeCharacterPrefix(text, SHEETCVT_LOTUS_MAX_LABEL, codePage_));
    // A label starts with its alignment prefix (' = left) and ends with NUL.
    BeginRecord(record_, kLabel, static_cast<uint16_t>(5 + 1 + text.size() + 1));
    PutCellAddress(record_, kDefaultFormat, row, column);
    record_.push_back('\'');
    record_.append(text);
    record_.push_back('\0');
    return AddRecord(row, column);
}

int Wk1SheetWriter::PutNumber(int32_t row, int32_t column, double value, NumberFormat format) {
    if (!cells_.Insert(row, column)) return SHEETCVT_E_TWICE;
    uint8_t kind = format.exponent ? kScientific : kFixed;
    int decimals = format.exponent ? format.digits - 1 : format.digits;
    BeginRecord(record_, kNumber, 13);
    PutCellAddress(record_, static_cast<uint8_t>(kProtected | kind | decimals), row, column);
    PutDouble(record_, value);
    return AddRecord(row, column);
}

int Wk1SheetWriter::Finish() {
    std::string r;
    BeginRecord(r, kBof, 2);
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
    out_.Write(r);
    if (!spool_.CopyTo(out_)) return SHEETCVT_E_WRITE;
    out_.WriteU16(kEof);
    out_.WriteU16(0);
    return out_.Failed() ? SHEETCVT_E_WRITE : 0;
}

} // namespace sheetcvt
