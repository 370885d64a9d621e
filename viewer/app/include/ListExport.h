// Export of the Alarm/Mark List window's lists into text, LOTUS worksheet
// and EXCEL workbook files: what the conversion kinds (0 text, 1 LOTUS,
// 2 EXCEL) mean for a file, and the seam through which the data document
// calls the spreadsheet writer.
#pragma once

#include <cstdint>
#include <string>

namespace listexport {
// The Sheetcvt file type of a kind; the Japanese build writes its own LOTUS
// worksheet type.
int32_t SheetType(int kind);
// The kind an extension stands for, compared without case with the build's
// extensions (".xls" 2, the LOTUS extension 1, anything else 0), taken from
// the file part of path.
int ExtensionKind(const std::string& path);
} // namespace listexport

// The spreadsheet writer's calls as the list export makes them: open, init,
// cells, close. The default forwards them to Sheetcvt; tests put one in
// that fails where they want it to.
class CListSheetWriter {
public:
    virtual ~CListSheetWriter() = default;
    // A handle with bit 15 set is a failure.
    virtual int16_t Open(const char* path, int32_t type) = 0;
    // The others answer 0 for success.
    virtual int32_t Init(int16_t handle, int32_t rows, int32_t columns) = 0;
    virtual int32_t WriteString(int16_t handle, int32_t row, int32_t column, const char* text) = 0;
    virtual int32_t WriteDouble(int16_t handle, int32_t row, int32_t column, double value,
                                int32_t decimals) = 0;
    virtual int32_t Close(int16_t handle) = 0;
};
// Returns the previous one; null restores the default.
CListSheetWriter* SetListSheetWriter(CListSheetWriter* writer);
CListSheetWriter& ListSheetWriter();
