// Drawing and geometry steps that the sheet's cell kinds share.
#pragma once

#include "gadget/GSheetArray.h"

class CGFont;

namespace gscells {

// Black: the ink of every printed cell.
constexpr COLORREF kPrintInk = 0x02000000;
// The text of a pressed title or of a caption that is on.
constexpr COLORREF kPressedText = 0x020000FF;

// The cell's background: the selected or the plain cell background.
COLORREF CellBackground(bool selected);
// Fills a cell in its background: with a frame width below 1 the cell moved
// in by 1 pixel, otherwise the whole cell with a frame of that width in the
// cell edge colours.
void FillCell(CDC* dc, const CRect& cell, int frameWidth, COLORREF background);
// Fills the whole cell and gives it a frame of that width in the cell edge
// colours (none for a width below 1).
void FillFramedCell(CDC* dc, const CRect& cell, int frameWidth, COLORREF background);
// Whether the column lies wholly left or right of its screen's view.
bool IsOutsideScreenView(CGSheetArray* column);
// Whether the column's print right edge lies within the screen's printed
// range of the current page.
bool IsOnPrintedPage(CGSheetArray* column);
// The font handle of a shared font (null for none).
CFont* Handle(CGFont* font);
// The width of a text in a font.
int TextWidth(CDC* dc, CGFont* font, const char* text);
// The height of a font's request (its LOGFONT height; 0 for none).
int FontHeight(CGFont* font);
// Whether the pointer, given in the column's parent's coordinates, lies over
// the row.
bool IsOverRow(CGSheetArray* column, int x, int y, int row);
// The printf format of a number with that many decimals in fixed or
// exponent notation. The decimals are limited to kMaxDecimals so that a
// wild count cannot ask for a text of gigabytes.
constexpr int kMaxDecimals = 64;
void MakeNumberFormat(int decimals, int exponent, CString& format);
// The leading real number of a text: 0 when the text holds no number or
// reads as NaN; infinities stay (limits clamp them).
double ReadRealNumber(const char* text);
// The first 10 characters of a text as a base-10 number (0 for none),
// limited to the 32-bit range.
int ReadLimitedInteger(const char* text);
// Draws one row of a column into the back buffer and copies it to the
// window.
void RedrawRow(CGSheetArray* column, int row);

} // namespace gscells
