// LOTUS worksheet (WK1): BOF, RANGE, the cells in row order, EOF. Labels keep
// the program's code-page bytes, cut to 239 bytes. The cells are written as
// they come while they come in row order; RANGE is filled in at the end.
#pragma once

#include "CellSpool.h"
#include "SheetWriter.h"

namespace sheetcvt {

class Wk1SheetWriter : public SheetWriter {
protected:
    int32_t MaxRows() const override;
    int32_t MaxColumns() const override;
    int Start() override;
    int PutString(int32_t row, int32_t column, std::string_view text) override;
    int PutNumber(int32_t row, int32_t column, double value, NumberFormat format) override;
    int PutCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                 const SheetcvtCell* cells) override;
    int Finish() override;

private:
    // The record of one cell at p (room for kMaxRecord bytes); its end.
    char* BuildLabel(char* p, int32_t row, int32_t column, std::string_view text) const;
    static char* BuildNumber(char* p, int32_t row, int32_t column, double value,
                             NumberFormat format);
    int AddRecord(int32_t row, int32_t column, const char* record, size_t size);
    std::string Head() const;

    CellSet cells_;
    CellRecords records_;
    unsigned codePage_ = 1252;
};

} // namespace sheetcvt
