// LOTUS worksheet (WK1): BOF, RANGE, the cells in row order, EOF. Labels keep
// the program's code-page bytes, cut to 239 bytes.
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
    int Finish() override;

private:
    int AddRecord(int32_t row, int32_t column);

    CellSet cells_;
    CellSpool spool_;
    std::string record_;
    unsigned codePage_ = 1252;
};

} // namespace sheetcvt
