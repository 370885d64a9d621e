// EXCEL workbook: one BIFF8 worksheet in a compound file. Numbers are stored
// as full doubles; the digits the caller asks for become the cell's number
// format. Text cells are converted from the program's code page to UTF-16
// and cut to 255 characters. The cells are written as they come while they
// come in row order; the file's first sector and the sheet's DIMENSIONS are
// filled in at the end.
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
    int PutCells(int32_t row, int32_t column, int32_t rowCount, int32_t columnCount,
                 const SheetcvtCell* cells) override;
    int Finish() override;

private:
    // The record of one cell at p (room for kMaxRecord bytes); its end.
    char* BuildLabel(char* p, int32_t row, int32_t column, std::string_view text);
    static char* BuildNumber(char* p, int32_t row, int32_t column, double value,
                             NumberFormat format);
    // Whether a record of size bytes still fits the stream.
    bool Fits(size_t size) const;
    int AddRecord(int32_t row, int32_t column, const char* record, size_t size);
    std::string GlobalsStream() const;
    std::string SheetHead() const;

    CellSet cells_;
    CellRecords records_;
    std::string globals_;
    uint64_t headAt_ = 0; // where the sheet's head lies in the file
    std::unique_ptr<Utf16Converter> converter_;
};

} // namespace sheetcvt
