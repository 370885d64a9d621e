// Drawing steps that the viewer's product-styled sheet cells share: the
// font fitted to a cell width, the value-cell background with its dark
// bottom and right lines, and the flat title cell.
#pragma once

#include "platform/GdiDC.h"

class CGFont;
class CGSheetArray;

namespace kqcells {

constexpr COLORREF kRed = 0x020000FF;
constexpr COLORREF kBlack = 0x02000000;
constexpr COLORREF kInactiveText = 0x02CACACA;
constexpr COLORREF kEngraved = 0x02C0C0C0;

// The font when the text fits `width` in it; otherwise the shared plain
// font of the height lowered one step at a time until the text fits or
// height 1 is reached.
CGFont* FitFontToWidth(CDC* dc, CGFont* font, int height, const char* text, int width);

// The dark colour of the flat style's edges for a background.
COLORREF DarkEdge(COLORREF background);
COLORREF LightEdge(COLORREF background);

// The rectangle filled flat, then a dark line along the bottom and the
// right edge.
void FillValueCell(CDC* dc, const CRect& cell, COLORREF background);

// A title cell: filled in `face`, a light line on top, a dark one at the
// bottom and a short separator at the right; the title centred in black,
// or engraved when the column's title acts as a button and the column is
// not active.
void DrawFlatTitleCell(CGSheetArray* column, CDC* dc, int left, int top, int right, int bottom,
                       COLORREF face, CGFont* font, const char* text);

} // namespace kqcells
