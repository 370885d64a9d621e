// EXCEL workbook: one BIFF8 worksheet in a compound file. Numbers are stored
// as full doubles; the digits the caller asks for become the cell's number
// format. Text cells are converted from the program's code page to UTF-16
// and cut to 255 characters.
#pragma once

#include "CellSpool.h"
#include "CodePageText.h"
#include "SheetWriter.h"

#include <memory>

namespace sheetcvt {

class BiffSheetWriter : public SheetWriter {
protected:
    int32_t MaxRows() const override;
    int32_t MaxColumns() const override;
    int Start() override;
    int PutString(int32_t row, int32_t column, std::string_view text) override;
    int PutNumber(int32_t row, int32_t column, double value, NumberFormat format) override;
    int Finish() override;

private:
    int AddRecord(int32_t row, int32_t column);
    std::string GlobalsStream() const;
    std::string SheetHead() const;

    CellSet cells_;
    CellSpool spool_;
    std::string record_;
    std::unique_ptr<Utf16Converter> converter_;
};

} // namespace sheetcvt
