// The cells part of gadgetdemo (--cells): a sheet whose row headers are
// times with mark flags from a demo mark source, and whose columns are
// checks, labels, cyclic labels, measured values, editable limits, colours,
// a group of two value meters and a check-value pair.
#pragma once

#include "Gadget.h"

// Window size the cells page wants.
constexpr int kCellsDemoWidth = 1040;
constexpr int kCellsDemoHeight = 440;

// Builds the page under the root; changes reach report.
CGSheet* BuildCellsDemo(CGRoot* root, GCallbackFn report);
