#include "BiffSheetWriter.h"

#include "CompoundFile.h"
#include "Sheetcvt.h"
#include "platform/Flavour.h"

#include <cstring>

namespace sheetcvt {
namespace {
enum : uint16_t {
    kEof = 0x000A,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kFont = 0x0031,
    kXf = 0x00E0,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kWindow2 = 0x023E,
    kStyle = 0x0293,
    kFormat = 0x041E,
    kBof = 0x0809,
};
constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kGlobalsKind = 0x0005;
constexpr uint16_t kWorksheetKind = 0x0010;
constexpr uint16_t kUtf16CodePage = 1200;

// Number formats: 0..15 decimals, then exponent forms with 1..16 significant
// digits. Custom format numbers start at 164.
constexpr int kFixedFormats = 16;
constexpr int kExponentFormats = 16;
constexpr uint16_t kFirstCustomFormat = 164;
// XF 0-14 are style XFs, 15 the default cell XF (text cells), then one cell XF
// per number format.
constexpr uint16_t kStyleXfs = 15;
constexpr uint16_t kTextXf = 15;
constexpr uint16_t kFirstNumberXf = 16;
// Room kept below the stream limit for the globals and the sheet's head.
constexpr uint64_t kStreamReserve = 64 * 1024;
// The longest cell record: a label of the longest text, two bytes a character.
constexpr size_t kMaxRecord = 4 + 6 + 3 + 2 * SHEETCVT_EXCEL_MAX_LABEL;

uint32_t KeyOf(int32_t row, int32_t column) {
    return static_cast<uint32_t>(row) * SHEETCVT_MAX_COLUMNS + static_cast<uint32_t>(column);
}

// The key of a cell record: its row and column open the body.
uint32_t RecordKey(const unsigned char* r) {
    return KeyOf(r[4] | (r[5] << 8), r[6] | (r[7] << 8));
}

void Record(std::string& out, uint16_t type, const std::string& body) {
    PutU16(out, type);
    PutU16(out, static_cast<uint16_t>(body.size()));
    out.append(body);
}

// An 8-bit-length (short) or 16-bit-length string: compressed (one byte per
// character) when every character fits, else UTF-16LE.
void PutUnicode(std::string& b, const std::u16string& text, bool shortLength) {
    bool compressed = true;
    for (char16_t c : text)
        if (c > 0xFF) compressed = false;
    if (shortLength)
        PutU8(b, static_cast<uint8_t>(text.size()));
    else
        PutU16(b, static_cast<uint16_t>(text.size()));
    PutU8(b, compressed ? 0 : 1);
    for (char16_t c : text) {
        if (compressed)
            PutU8(b, static_cast<uint8_t>(c));
        else
            PutU16(b, c);
    }
}

std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::string FormatCode(int index) {
    if (index < kFixedFormats) {
        std::string code = "0";
        if (index > 0) code += "." + std::string(static_cast<size_t>(index), '0');
        return code;
    }
    int decimals = index - kFixedFormats; // significant digits - 1
    std::string code = "0";
    if (decimals > 0) code += "." + std::string(static_cast<size_t>(decimals), '0');
    return code + "E+00";
}

std::string Bof(uint16_t kind) {
    std::string b;
    PutU16(b, kBiff8);
    PutU16(b, kind);
    PutU16(b, 0x0DBB); // build
    PutU16(b, 0x07CC); // year
    PutU32(b, 0);      // file history
    PutU32(b, 0x06);   // lowest version that can read the file
    return b;
}

std::string Xf(uint16_t format, bool style) {
    std::string b;
    PutU16(b, 0);                       // font 0
    PutU16(b, format);                  // number format
    PutU16(b, style ? 0xFFF5 : 0x0001); // locked; style XF with no parent, or cell XF of style 0
    PutU8(b, 0x20);                     // general alignment, bottom
    PutU8(b, 0);                        // rotation
    PutU8(b, 0);                        // indent
    PutU8(b, style || format == 0 ? 0 : 0x04); // a cell XF with its own number format
    PutU32(b, 0);                              // no borders
    PutU32(b, 0);
    PutU16(b, 0x20C0); // pattern colours: system window foreground/background
    return b;
}

} // namespace

int32_t BiffSheetWriter::MaxRows() const {
    return SHEETCVT_EXCEL_MAX_ROWS;
}
int32_t BiffSheetWriter::MaxColumns() const {
    return SHEETCVT_MAX_COLUMNS;
}

int BiffSheetWriter::Start() {
    converter_ = std::make_unique<Utf16Converter>(GetACP());
    cells_.Resize(rows_, columns_);
    // The first sector and the sheet's head are known at the end: room for
    // them now, the globals as they stay.
    globals_ = GlobalsStream();
    out_.WriteZeros(kCompoundHeaderBytes);
    out_.Write(globals_);
    headAt_ = out_.Position();
    out_.WriteZeros(SheetHead().size());
    records_.Begin(out_);
    return out_.Failed() ? SHEETCVT_E_WRITE : 0;
}

bool BiffSheetWriter::Fits(size_t size) const {
    return records_.Bytes() + size <= kMaxCompoundStream - kStreamReserve;
}

int BiffSheetWriter::AddRecord(int32_t row, int32_t column, const char* record, size_t size) {
    if (!Fits(size)) return SHEETCVT_E_SIZE;
    return records_.Add(KeyOf(row, column), std::string_view(record, size), out_.Path())
               ? 0
               : SHEETCVT_E_WRITE;
}

char* BiffSheetWriter::BuildLabel(char* p, int32_t row, int32_t column, std::string_view text) {
    char* start = p;
    p += 4;
    p = StoreU16(p, static_cast<uint16_t>(row));
    p = StoreU16(p, static_cast<uint16_t>(column));
    p = StoreU16(p, kTextXf);
    if (text.empty()) {
        StoreU16(StoreU16(start, kBlank), 6);
        return p;
    }
    // Plain ASCII is its own UTF-16 in one byte a character.
    bool ascii = text.size() <= SHEETCVT_EXCEL_MAX_LABEL;
    for (size_t i = 0; ascii && i < text.size(); ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        p = StoreU16(p, static_cast<uint16_t>(text.size()));
        p = StoreU8(p, 0);
        std::memcpy(p, text.data(), text.size());
        p += text.size();
    } else {
        std::u16string unicode = converter_->Convert(text);
        if (unicode.size() > SHEETCVT_EXCEL_MAX_LABEL) {
            size_t keep = SHEETCVT_EXCEL_MAX_LABEL;
            if (unicode[keep - 1] >= 0xD800 && unicode[keep - 1] <= 0xDBFF) --keep;
            unicode.resize(keep);
        }
        // Compressed (one byte a character) when every character fits.
        bool compressed = true;
        for (char16_t c : unicode)
            if (c > 0xFF) compressed = false;
        p = StoreU16(p, static_cast<uint16_t>(unicode.size()));
        p = StoreU8(p, compressed ? 0 : 1);
        for (char16_t c : unicode)
            p = compressed ? StoreU8(p, static_cast<uint8_t>(c)) : StoreU16(p, c);
    }
    StoreU16(StoreU16(start, kLabel), static_cast<uint16_t>(p - start - 4));
    return p;
}

char* BiffSheetWriter::BuildNumber(char* p, int32_t row, int32_t column, double value,
                                   NumberFormat format) {
    const int formatIndex = format.exponent ? kFixedFormats + format.digits - 1 : format.digits;
    p = StoreU16(p, kNumber);
    p = StoreU16(p, 14);
    p = StoreU16(p, static_cast<uint16_t>(row));
    p = StoreU16(p, static_cast<uint16_t>(column));
    p = StoreU16(p, static_cast<uint16_t>(kFirstNumberXf + formatIndex));
    return StoreDouble(p, value);
}

int BiffSheetWriter::PutString(int32_t row, int32_t column, std::string_view text) {
    if (!cells_.Insert(row, column)) return SHEETCVT_E_TWICE;
    char record[kMaxRecord];
    const char* end = BuildLabel(record, row, column, text);
    return AddRecord(row, column, record, static_cast<size_t>(end - record));
}

int BiffSheetWriter::PutNumber(int32_t row, int32_t column, double value, NumberFormat format) {
    if (!cells_.Insert(row, column)) return SHEETCVT_E_TWICE;
    char record[kMaxRecord];
    const char* end = BuildNumber(record, row, column, value, format);
    return AddRecord(row, column, record, static_cast<size_t>(end - record));
}

// A block after every cell before it is built in place in the output's
// buffer, a row at a time; any other, and one that lands on cells already
// written, goes cell by cell. A row that would take the stream past its
// limit fails the sheet as the single write of its first cell beyond would.
int BiffSheetWriter::PutCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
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
        const size_t size = static_cast<size_t>(p - start);
        if (!Fits(size)) return SHEETCVT_E_SIZE;
        records_.Commit(KeyOf(cellRow, lastColumn), size);
    }
    return out_.Failed() ? SHEETCVT_E_WRITE : 0;
}

// Workbook globals; the sheet's BOF follows them directly.
std::string BiffSheetWriter::GlobalsStream() const {
    std::string g, b;
    Record(g, kBof, Bof(kGlobalsKind));

    b.clear();
    PutU16(b, kUtf16CodePage);
    Record(g, kCodePage, b);

    b.clear();
    PutU16(b, 0); // window position
    PutU16(b, 0);
    PutU16(b, 0x3000); // window size
    PutU16(b, 0x1E00);
    PutU16(b, 0x0038); // scroll bars and sheet tabs shown
    PutU16(b, 0);      // selected sheet
    PutU16(b, 0);      // first tab shown
    PutU16(b, 1);      // sheets selected
    PutU16(b, 600);    // tab bar width ratio (per mille)
    Record(g, kWindow1, b);

    // Fonts 0-3 (index 4 is never used by readers).
    for (int i = 0; i < 4; ++i) {
        b.clear();
        PutU16(b, 200);    // 10 points
        PutU16(b, 0);      // plain
        PutU16(b, 0x7FFF); // automatic colour
        PutU16(b, 400);    // normal weight
        PutU16(b, 0);      // no super/subscript
        PutU8(b, 0);       // no underline
        PutU8(b, 0);       // family
        PutU8(b, 0);       // character set
        PutU8(b, 0);
        PutUnicode(b, u"Arial", true);
        Record(g, kFont, b);
    }

    for (int i = 0; i < kFixedFormats + kExponentFormats; ++i) {
        b.clear();
        PutU16(b, static_cast<uint16_t>(kFirstCustomFormat + i));
        PutUnicode(b, Ascii(FormatCode(i)), false);
        Record(g, kFormat, b);
    }

    for (int i = 0; i < kStyleXfs; ++i)
        Record(g, kXf, Xf(0, true));
    Record(g, kXf, Xf(0, false)); // text cells: General
    for (int i = 0; i < kFixedFormats + kExponentFormats; ++i)
        Record(g, kXf, Xf(static_cast<uint16_t>(kFirstCustomFormat + i), false));

    b.clear();
    PutU16(b, 0x8000); // built-in style on XF 0
    PutU8(b, 0);       // Normal
    PutU8(b, 0xFF);
    Record(g, kStyle, b);

    b.clear();
    PutU32(b, 0); // stream offset of the sheet's BOF, set below
    PutU8(b, 0);  // visible
    PutU8(b, 0);  // worksheet
    PutUnicode(b, u"Sheet1", true);
    size_t boundSheetAt = g.size() + 4;
    Record(g, kBoundSheet, b);

    Record(g, kEof, {});
    uint32_t sheetOffset = static_cast<uint32_t>(g.size());
    for (int i = 0; i < 4; ++i)
        g[boundSheetAt + i] = static_cast<char>(sheetOffset >> (8 * i));
    return g;
}

std::string BiffSheetWriter::SheetHead() const {
    std::string s, b;
    Record(s, kBof, Bof(kWorksheetKind));

    b.clear();
    if (cells_.Empty()) {
        PutU32(b, 0);
        PutU32(b, 0);
        PutU16(b, 0);
        PutU16(b, 0);
    } else {
        PutU32(b, static_cast<uint32_t>(cells_.FirstRow()));
        PutU32(b, static_cast<uint32_t>(cells_.LastRow()) + 1);
        PutU16(b, static_cast<uint16_t>(cells_.FirstColumn()));
        PutU16(b, static_cast<uint16_t>(cells_.LastColumn() + 1));
    }
    PutU16(b, 0);
    Record(s, kDimensions, b);

    b.clear();
    PutU16(b,
           0x06B6); // grid, headers, zeros, outline symbols, default grid colour, selected, shown
    PutU16(b, 0);   // top row
    PutU16(b, 0);   // left column
    PutU16(b, 64);  // grid colour: automatic
    PutU16(b, 0);
    PutU16(b, 0); // zoom in page-break preview (default)
    PutU16(b, 0); // zoom in normal view (default)
    PutU32(b, 0);
    Record(s, kWindow2, b);
    return s;
}

int BiffSheetWriter::Finish() {
    const std::string head = SheetHead();
    std::string eof;
    Record(eof, kEof, {});
    const uint64_t size = globals_.size() + head.size() + records_.Bytes() + eof.size();
    if (records_.HasLate()) {
        // Cells that came out of order: the file is written again, merged.
        OutputFile merged;
        if (!merged.Create(out_.Path())) return SHEETCVT_E_WRITE;
        bool ok = WriteCompoundFile(merged, u"Workbook", size, [&](OutputFile& out) {
            out.Write(globals_);
            out.Write(head);
            if (!records_.MergeTo(out, RecordKey)) return false;
            out.Write(eof);
            return !out.Failed();
        });
        if (!ok || !merged.Flush()) return SHEETCVT_E_WRITE;
        out_.ReplaceWith(merged);
        return 0;
    }
    out_.Write(eof);
    const std::string first = CompoundHeader(size);
    bool ok = WriteCompoundTail(out_, u"Workbook", size) &&
              out_.PatchAt(0, first.data(), first.size()) &&
              out_.PatchAt(headAt_, head.data(), head.size());
    return ok ? 0 : SHEETCVT_E_WRITE;
}

} // namespace sheetcvt
