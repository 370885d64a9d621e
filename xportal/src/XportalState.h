// Process-wide state of the library: the identification texts, the progress
// window and how progress reaches it, the output writer, and the labels.
#pragma once

#include "Sheetcvt.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>

namespace xportal {

enum SoftIdSlot { kPackageName, kPackageVersion, kSoftwareName, kSoftwareVersion };
constexpr int kSoftIdLength = 32;

// The four identification texts (NUL-terminated, at most 31 characters).
char* SoftId(int slot);
void SetSoftId(int slot, const char* text);
void ClearSoftIds();

HWND GetProgressWindow();
void SetProgressWindow(HWND window);

// How a progress message is delivered. By default it is posted through the
// platform's post seam (the window layer's PostMessage when the process has
// one, else nowhere); tests install their own receiver. An empty function
// restores the default.
using ProgressPoster = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
void SetProgressPoster(ProgressPoster poster);
void PostProgressMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The cell writer: Sheetcvt by default; tests install a recorder.
class CSheetOutput {
public:
    virtual ~CSheetOutput() = default;
    virtual int16_t Open(const char* path, int32_t type);
    virtual int32_t Init(int32_t handle, int32_t rows, int32_t columns);
    virtual int32_t WriteString(int32_t handle, int32_t row, int32_t column, const char* text);
    virtual int32_t WriteDouble(int32_t handle, int32_t row, int32_t column, double value,
                                int32_t decimals);
    virtual int32_t WriteExp(int32_t handle, int32_t row, int32_t column, double value,
                             int32_t digits);
    // A block of cells in row order (rowCount x columnCount). By default one
    // single write per cell in that order, stopping at the first failure;
    // Sheetcvt takes the block in one call.
    virtual int32_t WriteCells(int32_t handle, int32_t row, int32_t column, int32_t rowCount,
                               int32_t columnCount, const SheetcvtCell* cells);
    virtual int32_t Close(int32_t handle);
    // Whether blocks of disjoint rows of a text file may be written from
    // several threads at once (Sheetcvt orders them); not by default.
    virtual bool TakesConcurrentBlocks() const { return false; }
};
CSheetOutput& SheetOutput();
// null restores Sheetcvt.
void SetSheetOutput(CSheetOutput* output);

// The library's label texts by string id; an empty text for an unknown id.
const char* LoadLabel(int id);

} // namespace xportal
