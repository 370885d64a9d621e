/*
 * Checks each call against the declared size and the call order, then passes valid cells to the
 * hooks of the concrete file type. The first error stays in failure_ and is returned by later
 * calls, so Close knows whether to finish the file or discard it. A block is tried as a whole
 * through PutCells and otherwise split into single writes. CellSet keeps one bit per cell in row
 * order, with which a type can detect double writes and find the range in use.
 */
#include "SheetWriter.h"

#include "Sheetcvt.h"

#include <algorithm>
#include <new>

namespace sheetcvt {

// Stores the code only while failure_ is still 0, so with several threads the first error wins.
// The return value is that stored error, which may differ from the code passed in.
int SheetWriter::Fail(int code) {
    int none = 0;
    failure_.compare_exchange_strong(none, code);
    return failure_;
}

int SheetWriter::Init(int32_t rows, int32_t columns) {
    if (failure_) return failure_;
    if (initialised_) return Fail(SHEETCVT_E_ORDER);
    if (rows < 0 || columns < 0) return Fail(SHEETCVT_E_SIZE);
    if (MaxRows() > 0 && rows > MaxRows()) return Fail(SHEETCVT_E_SIZE);
    if (MaxColumns() > 0 && columns > MaxColumns()) return Fail(SHEETCVT_E_SIZE);
    // Set before Start runs, so a second Init fails with the order error whatever Start returned.
    initialised_ = true;
    rows_ = rows;
    columns_ = columns;
    try {
        if (int rc = Start()) return Fail(rc);
    } catch (const std::bad_alloc&) {
        return Fail(SHEETCVT_E_MEMORY);
    }
    return 0;
}

// A sticky failure comes before the order error, and that before the range error. With a declared
// size of 0 rows or 0 columns every cell is out of range.
int SheetWriter::CheckCell(int32_t row, int32_t column) {
    if (failure_) return failure_;
    if (!initialised_) return Fail(SHEETCVT_E_ORDER);
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return Fail(SHEETCVT_E_RANGE);
    return 0;
}

int SheetWriter::WriteString(int32_t row, int32_t column, const char* text) {
    if (int rc = CheckCell(row, column)) return rc;
    // Tested before the call because building a string_view from a null pointer is undefined.
    if (!text) return Fail(SHEETCVT_E_ARGUMENT);
    try {
        if (int rc = PutString(row, column, text)) return Fail(rc);
    } catch (const std::bad_alloc&) {
        return Fail(SHEETCVT_E_MEMORY);
    }
    return 0;
}

int SheetWriter::WriteNumber(int32_t row, int32_t column, double value, NumberFormat format) {
    // Out-of-range digits are no error: 20 becomes 16 in exponent form and 15 in fixed form, and 0
    // becomes 1 in exponent form.
    if (int rc = CheckCell(row, column)) return rc;
    if (format.exponent)
        format.digits = std::clamp(format.digits, 1, 16);
    else
        format.digits = std::clamp(format.digits, 0, 15);
    try {
        if (int rc = PutNumber(row, column, value, format)) return Fail(rc);
    } catch (const std::bad_alloc&) {
        return Fail(SHEETCVT_E_MEMORY);
    }
    return 0;
}

int SheetWriter::WriteCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                            const SheetcvtCell* cells) {
    if (failure_) return failure_;
    if (rowCount < 0 || columnCount < 0) return Fail(SHEETCVT_E_RANGE);
    // An empty block succeeds even before Init and with a null cells pointer, but an earlier
    // failure is still reported.
    if (rowCount == 0 || columnCount == 0) return 0;
    if (!cells) return Fail(SHEETCVT_E_ARGUMENT);
    const size_t count = static_cast<size_t>(rowCount) * static_cast<size_t>(columnCount);

    // The sums are made in 64 bits, since row + rowCount could overflow 32 bits. A block that does
    // not fit is not rejected here: the loop below writes the cells before the first bad one and
    // reports its error.
    bool whole = initialised_ && row >= 0 && column >= 0 && int64_t{row} + rowCount <= rows_ &&
                 int64_t{column} + columnCount <= columns_;
    if (whole) {
        // Kinds 0..2 only, and a text for every string cell.
        unsigned badKinds = 0, nullTexts = 0;
        for (size_t i = 0; i < count; ++i) {
            const SheetcvtCell& cell = cells[i];
            // The cast turns a negative kind into a large number, so one comparison catches both
            // ends.
            badKinds |= static_cast<unsigned>(cell.kind) > SHEETCVT_CELL_EXP;
            nullTexts |= cell.kind == SHEETCVT_CELL_STRING && cell.u.text == nullptr;
        }
        whole = !badKinds && !nullTexts;
    }
    if (whole) {
        try {
            int rc = PutCells(row, column, rowCount, columnCount, cells);
            // kCellByCell is not an error code and must not reach Fail. The loop below then
            // presents every cell of the block again, so a hook that returns it must not have
            // recorded any of them.
            if (rc != kCellByCell) return rc ? Fail(rc) : 0;
        } catch (const std::bad_alloc&) {
            return Fail(SHEETCVT_E_MEMORY);
        }
    }

    // Cell by cell, so that a bad cell fails where the single write would.
    std::unique_lock lock(stateMutex_);
    if (int rc = BeforeCellByCell(lock)) return Fail(rc);
    for (int32_t r = 0; r < rowCount; ++r) {
        for (int32_t c = 0; c < columnCount; ++c) {
            // Cells lie row after row: with 3 columns, r = 2 and c = 1 give index 7.
            const SheetcvtCell& cell = cells[static_cast<size_t>(r) * columnCount + c];
            // The sums cannot overflow, because the loop returns at the first cell outside the
            // declared size.
            const int32_t cellRow = row + r, cellColumn = column + c;
            int rc;
            switch (cell.kind) {
            case SHEETCVT_CELL_STRING:
                rc = WriteString(cellRow, cellColumn, cell.u.text);
                break;
            case SHEETCVT_CELL_DOUBLE:
                rc = WriteNumber(cellRow, cellColumn, cell.u.value, {false, cell.digits});
                break;
            case SHEETCVT_CELL_EXP:
                rc = WriteNumber(cellRow, cellColumn, cell.u.value, {true, cell.digits});
                break;
            default:
                // The position is checked first, so a cell with both a bad position and an unknown
                // kind reports the range error, as a single write would.
                rc = CheckCell(cellRow, cellColumn);
                if (!rc) rc = Fail(SHEETCVT_E_ARGUMENT);
                break;
            }
            if (rc) return rc;
        }
    }
    return 0;
}

int SheetWriter::Close() {
    // Runs even after a failure, because writes in flight may still use the descriptor that is
    // closed below.
    Settle();
    if (!failure_) {
        try {
            if (!initialised_) {
                // Closed without a size: an empty sheet.
                initialised_ = true;
                if (int rc = Start()) Fail(rc);
            }
            if (!failure_) {
                if (int rc = Finish()) Fail(rc);
            }
        } catch (const std::bad_alloc&) {
            Fail(SHEETCVT_E_MEMORY);
        }
        try {
            // Write errors that OutputFile has only remembered so far surface here. The target
            // gets its new content only when Start, Finish and this call all succeeded.
            if (!failure_ && !out_.Close()) Fail(SHEETCVT_E_WRITE);
        } catch (const std::bad_alloc&) {
            Fail(SHEETCVT_E_MEMORY);
        }
    }
    if (failure_) out_.Discard();
    return failure_;
}

void CellSet::Resize(int32_t rows, int32_t columns) {
    columns_ = columns;
    // Rounds up to whole words: 3 rows of 50 columns are 150 bits and take 3 words.
    bits_.assign((static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns) + 63) / 64, 0);
}

// The cell must lie inside the size given to Resize, as the index is not checked. With 50 columns,
// row 2 and column 10 give index 110, which is bit 46 of word 1.
bool CellSet::Insert(int32_t row, int32_t column) {
    uint64_t index = static_cast<uint64_t>(row) * static_cast<uint64_t>(columns_) +
                     static_cast<uint64_t>(column);
    uint64_t& word = bits_[index / 64];
    uint64_t mask = uint64_t{1} << (index % 64);
    if (word & mask) return false;
    word |= mask;
    Extend(row, row, column, column);
    return true;
}

namespace {
// The bits [from, to) of one word, 0 <= from < to <= 64.
uint64_t WordMask(unsigned from, unsigned to) {
    // A shift by 64 is undefined, so a full word gets its own case. WordMask(3, 6) is 63 without
    // the low 7, which is 56: bits 3, 4 and 5.
    const uint64_t high = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return high & ~((uint64_t{1} << from) - 1);
}
} // namespace

// count must be at least 1, because the last word is found from end - 1. For first = 60 and count
// = 10 it tests bits 60 to 63 of word 0 and bits 0 to 5 of word 1.
bool CellSet::AnyIn(uint64_t first, uint64_t count) const {
    const uint64_t end = first + count;
    uint64_t word = first / 64;
    const uint64_t lastWord = (end - 1) / 64;
    const unsigned from = static_cast<unsigned>(first % 64);
    const unsigned to = static_cast<unsigned>((end - 1) % 64) + 1;
    if (word == lastWord) return (bits_[word] & WordMask(from, to)) != 0;
    if (bits_[word] & WordMask(from, 64)) return true;
    for (++word; word < lastWord; ++word)
        if (bits_[word]) return true;
    return (bits_[lastWord] & WordMask(0, to)) != 0;
}

// Splits the range as AnyIn does. The end words are combined with OR to keep their neighbours'
// bits, while the words between lie wholly inside the range and are overwritten.
void CellSet::SetRange(uint64_t first, uint64_t count) {
    const uint64_t end = first + count;
    uint64_t word = first / 64;
    const uint64_t lastWord = (end - 1) / 64;
    const unsigned from = static_cast<unsigned>(first % 64);
    const unsigned to = static_cast<unsigned>((end - 1) % 64) + 1;
    if (word == lastWord) {
        bits_[word] |= WordMask(from, to);
        return;
    }
    bits_[word] |= WordMask(from, 64);
    for (++word; word < lastWord; ++word)
        bits_[word] = ~uint64_t{0};
    bits_[lastWord] |= WordMask(0, to);
}

bool CellSet::InsertBlock(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount) {
    if (rowCount <= 0 || columnCount <= 0) return true;
    const uint64_t columns = static_cast<uint64_t>(columns_);
    const uint64_t start = static_cast<uint64_t>(row) * columns + static_cast<uint64_t>(column);
    const uint64_t width = static_cast<uint64_t>(columnCount);
    // Whole rows lie end to end: the block is one range.
    if (width == columns) {
        const uint64_t count = width * static_cast<uint64_t>(rowCount);
        if (AnyIn(start, count)) return false;
        SetRange(start, count);
    } else {
        // All rows are tested before any is set, so a clash in the last row leaves the earlier
        // ones unmarked.
        for (int32_t r = 0; r < rowCount; ++r)
            if (AnyIn(start + static_cast<uint64_t>(r) * columns, width)) return false;
        for (int32_t r = 0; r < rowCount; ++r)
            SetRange(start + static_cast<uint64_t>(r) * columns, width);
    }
    Extend(row, row + rowCount - 1, column, column + columnCount - 1);
    return true;
}

void CellSet::Extend(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn) {
    // A last row of -1 means that nothing is set yet. Without this case the initial zeros would
    // count as a cell, and a first cell in row 5 would give rows 0 to 5.
    if (lastRow_ < 0) {
        firstRow_ = firstRow;
        lastRow_ = lastRow;
        firstColumn_ = firstColumn;
        lastColumn_ = lastColumn;
        return;
    }
    firstRow_ = std::min(firstRow_, firstRow);
    lastRow_ = std::max(lastRow_, lastRow);
    firstColumn_ = std::min(firstColumn_, firstColumn);
    lastColumn_ = std::max(lastColumn_, lastColumn);
}

} // namespace sheetcvt
