// Sheetcvt: writes cells into a tab-separated text file, a LOTUS worksheet or
// an EXCEL workbook. Plain C functions; rows and columns count from 0.
//
// Calling order: FCvtOpen; FCvtInit once with the final sheet size; any number
// of writes, each cell inside the declared size and written once; FCvtClose,
// also after a failed FCvtInit or write (nothing is written then). A failed
// FCvtOpen is not followed by FCvtClose.
//
// Every result but FCvtOpen's has 0 in its low 16 bits for success and one of
// the SHEETCVT_E_* codes otherwise. After the first failure every further
// write of that handle fails with the same code.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define SHEETCVT_API __attribute__((visibility("default")))
#else
#define SHEETCVT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// File types.
enum {
    SHEETCVT_TEXT = 3,     // tab-separated text, CR LF line ends
    SHEETCVT_LOTUS = 17,   // LOTUS worksheet (WK1)
    SHEETCVT_LOTUS_J = 18, // LOTUS worksheet of the Japanese build (WK1)
    SHEETCVT_EXCEL = 33    // EXCEL workbook (BIFF8 in a compound file)
};

// Sheet limits of the worksheet types; the text type takes any positive size.
enum {
    SHEETCVT_LOTUS_MAX_ROWS = 8192,
    SHEETCVT_EXCEL_MAX_ROWS = 65536,
    SHEETCVT_MAX_COLUMNS = 256,
    SHEETCVT_LOTUS_MAX_LABEL = 239, // bytes of a LOTUS label
    SHEETCVT_EXCEL_MAX_LABEL = 255  // characters of an EXCEL text cell
};

// Failure codes (low 16 bits of a result).
enum {
    SHEETCVT_OK = 0,
    SHEETCVT_E_HANDLE = 1,   // not an open handle
    SHEETCVT_E_ORDER = 2,    // FCvtInit twice, or a write before FCvtInit
    SHEETCVT_E_SIZE = 3,     // sheet size negative or beyond the type's limits
    SHEETCVT_E_RANGE = 4,    // cell outside the declared size
    SHEETCVT_E_TWICE = 5,    // cell written twice
    SHEETCVT_E_ARGUMENT = 6, // null text
    SHEETCVT_E_WRITE = 7,    // the file or its temporary storage could not be written
    SHEETCVT_E_MEMORY = 8    // out of memory
};

// Starts the file at path (in the program's code page) for the given type.
// The content goes to a temporary beside it that replaces any file of that
// name in one step at a successful FCvtClose; after a failure the old file
// stays as it was. Returns a handle in 1..255, or -1 when the type is
// unknown or the temporary cannot be created.
SHEETCVT_API int16_t FCvtOpen(const char* path, int32_t type);

// Declares the final sheet size. reserved1 and reserved2 are passed as 0.
SHEETCVT_API int32_t FCvtInit(int32_t handle, int32_t reserved1, int32_t reserved2,
                              int32_t rowCount, int32_t columnCount);

// A text cell in the program's code page (NUL-terminated).
SHEETCVT_API int32_t FCvtWriteString(int32_t handle, int32_t row, int32_t column, const char* text);

// A number cell shown with the given digits after the decimal point (0..15;
// fewer than 0 counts as 0, more than 15 as 15). The stored value keeps full
// precision where the format holds numbers.
SHEETCVT_API int32_t FCvtWriteDouble(int32_t handle, int32_t row, int32_t column, double value,
                                     int32_t decimals);

// A number cell shown in exponent form with the given significant digits
// (1..16, clamped).
SHEETCVT_API int32_t FCvtWriteExp(int32_t handle, int32_t row, int32_t column, double value,
                                  int32_t digits);

// Kinds of the cells of FCvtWriteCells.
enum {
    SHEETCVT_CELL_STRING = 0, // text: the NUL-terminated text
    SHEETCVT_CELL_DOUBLE = 1, // number: value with digits after the decimal point
    SHEETCVT_CELL_EXP = 2     // number: value in exponent form with digits significant digits
};

// One cell of a block written with FCvtWriteCells.
typedef struct SheetcvtCell {
    union {
        const char* text; // SHEETCVT_CELL_STRING
        double value;     // SHEETCVT_CELL_DOUBLE, SHEETCVT_CELL_EXP
    } u;
    int32_t kind;
    int32_t digits;
} SheetcvtCell;

// Writes a block of cells: rowCount rows from row, columnCount columns from
// column, the cells in row order (rowCount x columnCount of them). The result
// is that of the single-cell writes in the same order: the first failure ends
// the block, the cells before it are written. Lets a caller hand over many
// rows at once instead of one call per cell. Several threads may write
// blocks of one handle at the same time when no two of them touch the same
// rows and no other call of that handle runs meanwhile; the rows reach the
// file in row order whatever order the blocks come in.
SHEETCVT_API int32_t FCvtWriteCells(int32_t handle, int32_t row, int32_t column, int32_t rowCount,
                                    int32_t columnCount, const SheetcvtCell* cells);

// Finishes the file, gives it its name and frees the handle. After a
// failure the temporary is removed and any old file of that name stays.
// Returns 0 when the complete file has the name.
SHEETCVT_API int32_t FCvtClose(int32_t handle);

#ifdef __cplusplus
}
#endif
