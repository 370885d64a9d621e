// The sheet part of gadgetdemo: a sheet with numbered row headers, column
// titles (the corner and the last title act as buttons), a selection and
// editable text cells.
#pragma once

#include "Gadget.h"

// Builds the sheet at (x, y) of w x h under the root; events reach report.
CGSheet* BuildSheetDemo(CGRoot* root, int x, int y, int w, int h, GCallbackFn report);
// Opens the editor on the sheet's current row of its second column.
void BeginSheetDemoEdit(CGSheet* sheet);
