// Xportal: converts one selection of one data file into one text file, LOTUS
// worksheet or EXCEL workbook. Plain C functions returning int.
#pragma once

#include "platform/WinTypes.h"

#if defined(__GNUC__)
#define XPORTAL_API __attribute__((visibility("default")))
#else
#define XPORTAL_API
#endif

// Results of DllConvertKQFile besides the data file's own access results
// (1, 2, 3, 4, 13, 14, -1).
enum XportalResult {
    XPORTAL_OK = 0,
    XPORTAL_E_OUTPUT = 5,      // the output cannot be created or written, or an unknown kind
    XPORTAL_E_MEMORY = 7,      // a value buffer cannot be allocated
    XPORTAL_E_ARGUMENT = 19,   // a step or group number below 1, or a reversed range
    XPORTAL_E_NO_CHANNEL = 20, // no channel of the file belongs to the unit
    XPORTAL_E_RANGE = -1,      // the record range lies outside the FIFO
};

// Output kinds.
enum { XPORTAL_TEXT = 0, XPORTAL_LOTUS = 1, XPORTAL_EXCEL = 2 };

#ifdef __cplusplus
extern "C" {
#endif

// Sets the identification texts printed in rows 0 and 1 of every output; a
// null text leaves its slot unchanged; at most 31 characters are kept.
// Returns 0.
XPORTAL_API int DllSetConvertSoftID(const char* packageName, const char* packageVersion,
                                    const char* softwareName, const char* softwareVersion);

// Sets the window that receives UM_CONVERT_PROGRESS (kqproto/Messages.h)
// while a file is written. Returns 0.
XPORTAL_API int DllSetHWND(HWND window);

// Converts records firstRecord..lastRecord (every step-th, counted from the
// FIFO's oldest record) of one FIFO of one unit. byChannel non-zero selects
// the raw channel numbers firstChannel..lastChannel, zero the display groups
// firstGroup..lastGroup (1-based). kind: XPORTAL_TEXT, XPORTAL_LOTUS or
// XPORTAL_EXCEL. displaySettingPath: a display-setting file to take groups,
// time form and marks from, or an empty text.
XPORTAL_API int DllConvertKQFile(const char* inputPath, const char* outputPath, int kind,
                                 int byChannel, int firstGroup, int lastGroup, int firstChannel,
                                 int lastChannel, int unit, int fifo, int firstRecord,
                                 int lastRecord, int step, int transpose, int progress,
                                 const char* displaySettingPath);

#ifdef __cplusplus
}
#endif
