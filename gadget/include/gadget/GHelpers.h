// Drawing and formatting helpers: 3-D frames, shapes, grid lines, aligned
// text, bitmap copies with masks and cells, colour arithmetic, value to
// pixel mapping, number texts and the texts of special sample states. Each
// drawing function makes its own pens and brushes and selects the previous
// ones back, so nothing stays selected.
#pragma once

#include "platform/CString.h"
#include "platform/GdiDC.h"
#include "platform/Time.h"

#include <functional>
#include <initializer_list>

class CGFont;

// Frames and shapes.
void Draw3DFrame(CDC* dc, int left, int top, int right, int bottom, int depth, COLORREF first,
                 COLORREF second);
void DrawFilled3DFrame(CDC* dc, int left, int top, int right, int bottom, int depth, COLORREF fill,
                       COLORREF first, COLORREF second);
// Colour pairs: [0] outer, [1] inner.
void DrawButtonFrame(CDC* dc, int left, int top, int right, int bottom, int style, COLORREF fill,
                     const COLORREF light[2], const COLORREF shadow[2]);
void DrawMarkerBox(CDC* dc, int left, int top, int right, int bottom, COLORREF colour, int flag);
void DrawRectangle(CDC* dc, int left, int top, int right, int bottom, int penWidth, int fillFlag,
                   COLORREF penColour, COLORREF brushColour);
void DrawFilledPolygon(CDC* dc, int count, const POINT* points, COLORREF fill, COLORREF pen);
void DrawLine(CDC* dc, int x1, int y1, int x2, int y2, int penWidth, COLORREF colour);
// A run of 1-pixel lines through the points, in one colour.
void DrawLineRun(CDC* dc, std::initializer_list<POINT> points, COLORREF colour);
void DrawPoint(CDC* dc, int x, int y, COLORREF colour);
void DrawThreeDots(CDC* dc, int x, int y, COLORREF colour);
// Edge flags: 1 top, 2 bottom, 4 left, 8 right.
void DrawEdgeLines(CDC* dc, int left, int top, int right, int bottom, int edges, COLORREF colour);
void DrawHalftoneRect(CDC* dc, int left, int top, int right, int bottom, COLORREF a, COLORREF b,
                      int swap);
void MakePen(int width, COLORREF colour, CPen& pen);
void MakeBrush(int flag, COLORREF colour, CBrush& brush);

// Value to pixel mapping (rounding half up) and grid lines.
int MapToPixel(int extent, double low, double high, double value);
int MapToPixelInverted(int extent, double low, double high, double value);
void DrawHGridLines(CDC* dc, int left, int top, int right, int bottom, double low, double high,
                    double step, int penStyle, COLORREF colour);
void DrawHGridLinesInRect(CDC* dc, int left, int top, int right, int bottom, double low,
                          double high, double step, int penStyle, COLORREF colour);
void DrawVGridLines(CDC* dc, int left, int top, int right, int bottom, double low, double high,
                    double step, int penStyle, COLORREF colour);
void DrawVGridLinesInRect(CDC* dc, int left, int top, int right, int bottom, double low,
                          double high, double step, int penStyle, COLORREF colour);
void DrawLogHGridLines(CDC* dc, int left, int top, int right, int bottom, double lowDecade,
                       double highDecade, int penStyle, COLORREF colour);

// Text; a null font draws with the context's current font.
void TextOutAligned(CDC* dc, int x, int y, UINT alignFlags, COLORREF colour, CFont* font,
                    const char* text);
void DrawTextAt(CDC* dc, int x, int y, UINT alignFlags, COLORREF colour, CFont* font,
                const char* text);
// A text wider than the rectangle is drawn whole in a smaller size of its
// font when one fits (SelectSizeThatFits).
void DrawTextInRect(CDC* dc, int left, int top, int right, int bottom, int alignment,
                    COLORREF colour, CFont* font, const char* text);
void DrawTextInsetInRect(CDC* dc, const RECT& rect, int inset, int alignment, COLORREF colour,
                         CFont* font, const char* text);
// Data texts (sheet cells, list columns the user can widen) keep their font:
// a text wider than the rectangle is cut to whole characters and ends in
// "..." (FitTextToWidth).
void DrawDataTextInRect(CDC* dc, int left, int top, int right, int bottom, int alignment,
                        COLORREF colour, CFont* font, const char* text);
void DrawDataTextInsetInRect(CDC* dc, const RECT& rect, int inset, int alignment, COLORREF colour,
                             CFont* font, const char* text);
void DrawTextFilled(CDC* dc, int left, int top, int right, int bottom, int fillFlag,
                    COLORREF fillColour, int alignment, COLORREF colour, CFont* font,
                    const char* text);
void DrawEngravedText(CDC* dc, int left, int top, int right, int bottom, int alignment,
                      COLORREF colour, CFont* font, const char* text);
void DrawEngravedTextFilled(CDC* dc, int left, int top, int right, int bottom, int fillFlag,
                            COLORREF fillColour, int alignment, CFont* font, const char* text);

// Bitmaps.
void BlitBitmap(CDC* dc, CBitmap* bitmap, int sourceX, int sourceY, int left, int top, int right,
                int bottom);
void BlitMaskedBitmap(CDC* dc, CBitmap* image, CBitmap* mask, int sourceX, int sourceY, int left,
                      int top, int right, int bottom);
void BlitBitmapCellCentered(CDC* dc, int left, int top, int right, int bottom, CBitmap* image,
                            CBitmap* mask, int cellWidth, int cellHeight, int cellIndex);
void BlitBitmapCellCenteredNoMask(CDC* dc, int left, int top, int right, int bottom, CBitmap* image,
                                  int cellWidth, int cellHeight, int cellIndex);
void BlitBitmapCentered(CDC* dc, int left, int top, int right, int bottom, CBitmap* image);

// Colour arithmetic per channel; results carry no palette flag.
void Get3DColours(COLORREF colour, COLORREF& light, COLORREF& shadow);
void BrightenColour(COLORREF colour, COLORREF& out);
COLORREF DarkenColour(COLORREF colour);
COLORREF LightenColour(COLORREF colour);
COLORREF ScaleColour(COLORREF colour, double factor);
COLORREF AverageColour(COLORREF a, COLORREF b);

// Numbers and texts.
void MakeFixedFormat(int digits, CString& format);
void MakeExpFormat(int digits, CString& format);
// Writes the exponent of a number text with at least three digits (the C
// library here writes two: "1.5e+03" becomes "1.5e+003"), the form the
// exponent rules below are made for.
void WidenExponentText(CString& text);
// Upper case, no '+' and at most two leading zeros of the three-digit
// exponent dropped: "1.5e+03" gives "1.5E3", "3e+00" gives "3E0".
void TidyExponentText(CString& text);
void TidyNumberText(CString& text);
void MakePasswordMask(const char* text, CString& mask);
void TruncateMbcsText(int length, CString& text);
// Cuts the text to its longest prefix of whole characters (a double-byte
// character is never split) that is at most width pixels wide in the DC's
// current font, and answers that prefix's width.
int FitTextToWidth(CDC* dc, int width, CString& text);
// With the font selected (when given): a text wider than width becomes its
// longest prefix of whole characters followed by "..." that fits, or empty
// when none fits; the previous font is selected again. Answers the width of
// the text as it is left.
int FitTextToWidth(CDC* dc, int width, CString& text, CFont* font);
// The width of the text in the font, measured on a context of the screen;
// 0 while no font can be measured (no display, no font).
int TextWidthInFont(CGFont* font, const char* text);
// A text wider than width in the font (selected in the context) is to be
// read whole: selects the largest smaller size of the font that fits, down
// to two thirds of its height and not below 9 pixels, and answers it; none
// (with the font left selected) when the text fits or no size does.
CFont* SelectSizeThatFits(CDC* dc, CFont* font, const char* text, int width);
// Told of every text SelectSizeThatFits decides on: its room and its width in
// the size it is drawn in (wider than the room when no size fits). For checks
// that every caption reads whole; an empty watcher stops the telling.
using WholeTextWatcher = std::function<void(const char* text, int room, int width)>;
void SetWholeTextWatcher(WholeTextWatcher watcher);
void SecondsToTimeSpan(double seconds, CTimeSpan& span);
inline void SpanDaysToSeconds(double seconds, CTimeSpan& span) {
    SecondsToTimeSpan(seconds, span);
}
// A sub-second fraction as a count of 10^-digits units, rounded half up;
// a fraction that rounds up to a whole second gives 0 units and a carry of
// one second, so time texts never show a fraction of all nines plus one.
int RoundFractionDigits(double fraction, int digits, int& carrySeconds);

// The text of a special sample status (3 empty, 6..11 the named states,
// any other non-zero status "- OFF -"); null for status 0 (a value).
const char* SampleStatusText(int status);
extern const char* const SampleStatusTexts[7];
