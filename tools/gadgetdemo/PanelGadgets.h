// The demo's second column: a tool bar of choice buttons, a pull-right
// panel with a spreader beside two scales, a sheet in the flat style, flat
// tab pages and a grid of scan-group panels.
#pragma once

#include "Gadget.h"

void BuildPanelGadgets(CGRoot* root, int left, void (*listen)(CGPrimitive*));
