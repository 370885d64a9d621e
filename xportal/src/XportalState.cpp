/*
 * Keeps the settings that outlive a single conversion and routes cell output and progress messages
 * to replaceable receivers. Output goes through the object g_output points to, which is the
 * Sheetcvt adapter unless another has been installed. The base class forwards single operations to
 * the FCvt functions, and the adapter overrides only the block write and the concurrency answer.
 * Nothing here takes a lock, so the setters belong before the work that reads their values.
 */
#include "XportalState.h"

#include "Sheetcvt.h"
#include "platform/PostSeam.h"

#include <cstring>

namespace xportal {
namespace {
char g_softId[4][kSoftIdLength];
HWND g_progressWindow = 0;
ProgressPoster g_poster;

class CSheetcvtOutput : public CSheetOutput {
public:
    // Passes the whole block on in one call, replacing the cell-by-cell loop of the base class.
    int32_t WriteCells(int32_t handle, int32_t row, int32_t column, int32_t rowCount,
                       int32_t columnCount, const SheetcvtCell* cells) override {
        return FCvtWriteCells(handle, row, column, rowCount, columnCount, cells);
    }
    bool TakesConcurrentBlocks() const override { return true; }
};
CSheetcvtOutput g_sheetcvt;
CSheetOutput* g_output = &g_sheetcvt;

struct Label {
    int id;
    const char* text;
};
// Ids need not be contiguous, as LoadLabel searches by id: 22 and 23 have no entry and so give an
// empty text.
const Label kLabels[] = {
    {3, "File Name"},
    {4, "File Recovery"},
    {5, "None"},
    {6, "Recovered"},
    {7, "Creator"},
    {8, "Done"},
    {9, "Not Done"},
    {10, "Sync-Process"},
    {11, "None"},
    {12, "Start Point"},
    {13, "Divided Point"},
    {14, "Start Condition"},
    {15, "None"},
    {16, "End Point"},
    {17, "Divided Point"},
    {18, "Incomplete"},
    {19, "Error occurred"},
    {20, "End Condition"},
    {21, "Start Time"},
    {24, "End Time"},
    {25, "File Message"},
    {26, "File No."},
    {27, "Num. of Ch."},
    {28, "Num. of Ref. File"},
    {29, "Ref. File No."},
    {30, "Record Interval"},
    {31, "Converted Step"},
    {32, "Num. of Converted Ch."},
    {33, "Num. of Converted Data"},
    {34, "Converted Group"},
    {35, "Marked"},
    {36, "Mark"},
    {37, "Date"},
    {38, "Days"},
    {39, "Time"},
    {40, "Second"},
    {41, "Ch."},
    {42, "Tag No."},
    {43, "Tag Comment"},
    {44, "KQ400"},
    {45, "Data Viewer"},
    {46, "KQ400 Standard Logger"},
    {47, "Lognara Logger"},
    {48, "Corvane"},
    {49, "Etc."},
    {50, "None"},
    {51, "Zorvex"},
    {52, "Trigger"},
};
} // namespace

char* SoftId(int slot) {
    return g_softId[slot];
}

void SetSoftId(int slot, const char* text) {
    if (!text) return;
    // strncpy fills the rest of the slot with zeros after a short text but adds no terminator to
    // one of 31 characters or more, hence the next line. A text of 40 characters keeps its first
    // 31.
    std::strncpy(g_softId[slot], text, kSoftIdLength - 1);
    g_softId[slot][kSoftIdLength - 1] = '\0';
}

void ClearSoftIds() {
    std::memset(g_softId, 0, sizeof g_softId);
}

HWND GetProgressWindow() {
    return g_progressWindow;
}
void SetProgressWindow(HWND window) {
    g_progressWindow = window;
}

void SetProgressPoster(ProgressPoster poster) {
    g_poster = std::move(poster);
}

void PostProgressMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_poster) {
        g_poster(window, message, wParam, lParam);
    } else {
        kq::PostThroughBackend(window, message, wParam, lParam);
    }
}

int16_t CSheetOutput::Open(const char* path, int32_t type) {
    return FCvtOpen(path, type);
}
int32_t CSheetOutput::Init(int32_t handle, int32_t rows, int32_t columns) {
    return FCvtInit(handle, 0, 0, rows, columns);
}
int32_t CSheetOutput::WriteString(int32_t handle, int32_t row, int32_t column, const char* text) {
    return FCvtWriteString(handle, row, column, text);
}
int32_t CSheetOutput::WriteDouble(int32_t handle, int32_t row, int32_t column, double value,
                                  int32_t decimals) {
    return FCvtWriteDouble(handle, row, column, value, decimals);
}
int32_t CSheetOutput::WriteExp(int32_t handle, int32_t row, int32_t column, double value,
                               int32_t digits) {
    return FCvtWriteExp(handle, row, column, value, digits);
}
// An override of WriteString, WriteDouble or WriteExp also receives the cells of a block, because
// the loop calls them virtually. Cells written before a failure are not undone.
int32_t CSheetOutput::WriteCells(int32_t handle, int32_t row, int32_t column, int32_t rowCount,
                                 int32_t columnCount, const SheetcvtCell* cells) {
    for (int32_t r = 0; r < rowCount; ++r) {
        for (int32_t c = 0; c < columnCount; ++c) {
            // Cells lie row after row: with 5 columns, r = 2 and c = 3 pick index 13. The cast
            // makes the product a size_t rather than a 32-bit int.
            const SheetcvtCell& cell = cells[static_cast<size_t>(r) * columnCount + c];
            int32_t result;
            if (cell.kind == SHEETCVT_CELL_STRING)
                result = WriteString(handle, row + r, column + c, cell.u.text);
            else if (cell.kind == SHEETCVT_CELL_EXP)
                result = WriteExp(handle, row + r, column + c, cell.u.value, cell.digits);
            else
                result = WriteDouble(handle, row + r, column + c, cell.u.value, cell.digits);
            // Only the low 16 bits signal failure, so 0x10000 lets the loop go on, while 0x10005
            // stops it and is returned whole.
            if (result & 0xFFFF) return result;
        }
    }
    return 0;
}
int32_t CSheetOutput::Close(int32_t handle) {
    return FCvtClose(handle);
}

CSheetOutput& SheetOutput() {
    return *g_output;
}
// The pointer is kept without taking ownership, so the installed object must live until it is
// replaced.
void SetSheetOutput(CSheetOutput* output) {
    g_output = output ? output : &g_sheetcvt;
}

const char* LoadLabel(int id) {
    for (const Label& label : kLabels)
        if (label.id == id) return label.text;
    return "";
}

} // namespace xportal
