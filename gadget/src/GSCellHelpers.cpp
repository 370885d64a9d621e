/*
 * Supplies the steps that sheet cells have in common: filling and framing, deciding whether a
 * column is in view or on the printed page, measuring text, and turning text into numbers. The
 * functions keep no state of their own; colours come from GetSheetColours() and positions from the
 * column and its screen.
 */
#include "GSCellHelpers.h"

#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gscells {

COLORREF CellBackground(bool selected) {
    const GSheetColours& c = GetSheetColours();
    return selected ? c.selectedBackground : c.cellBackground;
}

void FillCell(CDC* dc, const CRect& cell, int frameWidth, COLORREF background) {
    if (frameWidth < 1) {
        CRect inner = cell;
        inner.DeflateRect(1, 1);
        // A cell of 2 pixels or less in either direction has nothing left after the inset and is
        // not painted.
        if (!inner.IsRectEmpty()) dc->FillSolidRect(&inner, background);
        return;
    }
    FillFramedCell(dc, cell, frameWidth, background);
}

void FillFramedCell(CDC* dc, const CRect& cell, int frameWidth, COLORREF background) {
    const GSheetColours& c = GetSheetColours();
    if (frameWidth < 1) {
        dc->FillSolidRect(&cell, background);
        return;
    }
    DrawFilled3DFrame(dc, cell.left, cell.top, cell.right, cell.bottom, frameWidth, background,
                      c.edgeTopLeft, c.edgeBottomRight);
}

bool IsOutsideScreenView(CGSheetArray* column) {
    CGSheetScreen* screen = column->GetScreen();
    // A column without a screen has no view to fall outside of.
    if (!screen) return false;
    CRect own, view;
    column->GetRectInRoot(own);
    screen->GetRectInRoot(view);
    // Right edges are exclusive, so a column ending at 150 is outside a view that starts at 150.
    return own.right <= view.left || own.left >= view.right;
}

bool IsOnPrintedPage(CGSheetArray* column) {
    CGSheetScreen* screen = column->GetScreen();
    if (!screen) return true;
    CRect own, page;
    column->GetPrintRectInRoot(own);
    screen->GetPrintRectInRoot(page);
    // Testing only the right edge gives a column to a single page: with pages 0..500 and
    // 500..1000, a column at 450..520 prints on the second, and one ending at 500 on the first.
    return own.right > page.left && own.right <= page.right;
}

CFont* Handle(CGFont* font) {
    return CGFont::GetFontHandle(font);
}

int TextWidth(CDC* dc, CGFont* font, const char* text) {
    if (!dc || !text) return 0;
    // Without a font handle the text is measured in whatever font the context holds.
    CFont* handle = Handle(font);
    CFont* old = handle ? dc->SelectObject(handle) : nullptr;
    int width = dc->GetTextExtent(text).cx;
    if (old) dc->SelectObject(old);
    return width;
}

int FontHeight(CGFont* font) {
    if (!font) return 0;
    int h = static_cast<int>(font->m_description.lfHeight);
    // A LOGFONT height may be negative, which asks for a character height; only its size matters
    // here.
    return h < 0 ? -h : h;
}

bool IsOverRow(CGSheetArray* column, int x, int y, int row) {
    return row >= 0 && column->RowAtPoint(x, y) == row;
}

void MakeNumberFormat(int decimals, int exponent, CString& format) {
    if (decimals > kMaxDecimals) decimals = kMaxDecimals;
    if (exponent)
        MakeExpFormat(decimals, format);
    else
        MakeFixedFormat(decimals, format);
}

double ReadRealNumber(const char* text) {
    if (!text) return 0.0;
    double value = std::strtod(text, nullptr);
    // NaN fails every comparison, so a later limit check could not clamp it.
    return std::isnan(value) ? 0.0 : value;
}

int ReadLimitedInteger(const char* text) {
    if (!text) return 0;
    char head[11] = {};
    // "12345678901" is cut to 1234567890, and "9999999999" exceeds the range and gives INT_MAX.
    // The array is one longer than the copy, so the text stays terminated.
    std::strncpy(head, text, 10);
    long long value = std::strtoll(head, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void RedrawRow(CGSheetArray* column, int row) {
    // The row must be in the back buffer before BlitRow() copies it.
    if (CDC* back = column->GetBackDC()) column->DrawRow(back, row);
    column->BlitRow(row);
}

} // namespace gscells
