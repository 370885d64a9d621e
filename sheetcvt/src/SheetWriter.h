// The common part of every file type: call order, declared size, sticky
// failure, and removal of a failed file at close. Each type implements the
// Put* hooks and Finish.
#pragma once

#include "OutputFile.h"
#include "Sheetcvt.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sheetcvt {

// How a number cell is shown: digits after the decimal point (fixed form) or
// significant digits (exponent form).
struct NumberFormat {
    bool exponent = false;
    int digits = 0;
};

class SheetWriter {
public:
    virtual ~SheetWriter() = default;

    bool Open(const std::string& path) { return out_.Create(path); }
    int Init(int32_t rows, int32_t columns);
    int WriteString(int32_t row, int32_t column, const char* text);
    int WriteNumber(int32_t row, int32_t column, double value, NumberFormat format);
    // A block of cells in row order, with the result of the single writes.
    int WriteCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                   const SheetcvtCell* cells);
    // The digits a number cell of a block is shown with, clamped to the
    // form's range as the single writes do.
    static NumberFormat FormatOf(const SheetcvtCell& cell) {
        if (cell.kind == SHEETCVT_CELL_EXP)
            return {true, cell.digits < 1 ? 1 : cell.digits > 16 ? 16 : cell.digits};
        return {false, cell.digits < 0 ? 0 : cell.digits > 15 ? 15 : cell.digits};
    }
    // Writes the rest of the file, or removes it after a failure.
    int Close();

protected:
    // Largest sheet of the type; 0 means no limit.
    virtual int32_t MaxRows() const = 0;
    virtual int32_t MaxColumns() const = 0;
    // Called once the size is known (also for a close without FCvtInit).
    virtual int Start() { return 0; }
    // Cells are inside the declared size; the hooks check double writes.
    virtual int PutString(int32_t row, int32_t column, std::string_view text) = 0;
    virtual int PutNumber(int32_t row, int32_t column, double value, NumberFormat format) = 0;
    virtual int Finish() = 0;
    // Waits for any file writes the type still has in flight; called before
    // the file is finished, closed or removed.
    virtual void Settle() {}
    // A whole block at once: every cell lies inside the declared size, has a
    // known kind and a text where it needs one; the digits are already
    // clamped. kCellByCell leaves the block to the single-cell hooks.
    static constexpr int kCellByCell = -1;
    virtual int PutCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                         const SheetcvtCell* cells) {
        return kCellByCell;
    }

    int32_t rows_ = 0;
    int32_t columns_ = 0;
    OutputFile out_;
    // Block writes may come from several threads at once; a block that goes
    // cell by cell holds this lock, and so does a type's own block path
    // while it changes its state.
    std::mutex stateMutex_;
    // Called with the lock held before a block goes cell by cell.
    virtual int BeforeCellByCell(std::unique_lock<std::mutex>& lock) { return 0; }

private:
    int CheckCell(int32_t row, int32_t column);
    int Fail(int code);

    bool initialised_ = false;
    std::atomic<int> failure_{0};
};

// One bit per cell of the declared sheet: which cells were written, and the
// smallest range that holds them.
class CellSet {
public:
    void Resize(int32_t rows, int32_t columns);
    // False when the cell was already set.
    bool Insert(int32_t row, int32_t column);
    // Sets every cell of a block inside the sheet; false, with nothing set,
    // when any of them was already set.
    bool InsertBlock(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount);
    bool Empty() const { return lastRow_ < 0; }
    int32_t FirstRow() const { return firstRow_; }
    int32_t LastRow() const { return lastRow_; }
    int32_t FirstColumn() const { return firstColumn_; }
    int32_t LastColumn() const { return lastColumn_; }

private:
    // Whether any bit of [first, first + count) is set; sets them all.
    bool AnyIn(uint64_t first, uint64_t count) const;
    void SetRange(uint64_t first, uint64_t count);
    void Extend(int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn);

    std::vector<uint64_t> bits_;
    int32_t columns_ = 0;
    int32_t firstRow_ = 0, lastRow_ = -1, firstColumn_ = 0, lastColumn_ = -1;
};

std::unique_ptr<SheetWriter> CreateSheetWriter(int type);

} // namespace sheetcvt
