/*
 * Measures text, derives edge colours and draws cell backgrounds and titles straight onto the
 * device context it is given. The cell painters take their dark and light lines from the two edge
 * functions, so lines follow the background colour passed in.
 */
#include "KqCellLook.h"

#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GRootMaster.h"
#include "gadget/GSheetArray.h"

namespace kqcells {

// With height 12 the sizes 11, 10, 9 and so on are tried, and the first that fits is returned. If
// none fits, the result is the smallest font obtained, so the text may still be too wide.
CGFont* FitFontToWidth(CDC* dc, CGFont* font, int height, const char* text, int width) {
    if (!dc || !text || !*text) return font;
    auto fits = [&](CGFont* f) {
        CFont* handle = CGFont::GetFontHandle(f);
        CFont* old = handle ? dc->SelectObject(handle) : nullptr;
        const int w = dc->GetTextExtent(text, -1).cx;
        // The previous font goes back after each measurement, leaving the caller's context as it
        // was.
        if (old) dc->SelectObject(old);
        return w <= width;
    };
    if (fits(font)) return font;
    CGFont* fitted = font;
    for (int h = height - 1; h >= 1; --h) {
        CGFont* smaller = GetFontBySize(h, 0, 0);
        if (!smaller) break;
        fitted = smaller;
        if (fits(smaller)) break;
    }
    return fitted;
}

COLORREF DarkEdge(COLORREF background) {
    COLORREF light, dark;
    MakeEdgeColours(background, light, dark);
    return dark;
}

COLORREF LightEdge(COLORREF background) {
    COLORREF light, dark;
    MakeEdgeColours(background, light, dark);
    return light;
}

void FillValueCell(CDC* dc, const CRect& cell, COLORREF background) {
    dc->FillSolidRect(&cell, background);
    // The edge lines run on the cell's last row and column.
    DrawEdgeLines(dc, cell.left, cell.top, cell.right - 1, cell.bottom - 1, 2 | 8,
                  DarkEdge(background));
}

void DrawFlatTitleCell(CGSheetArray* column, CDC* dc, int left, int top, int right, int bottom,
                       COLORREF face, CGFont* font, const char* text) {
    const CRect r(left, top, right, bottom);
    dc->FillSolidRect(&r, face);
    DrawEdgeLines(dc, left, top, right - 1, bottom - 1, 1, LightEdge(face));
    DrawEdgeLines(dc, left, top, right - 1, bottom - 1, 2, DarkEdge(face));
    // The separator stops 3 pixels short of each end: a cell 20 high gets a line spanning 14, and
    // one of 6 or less has no room for it.
    if (bottom - top > 6)
        DrawLine(dc, right - 1, top + 3, right - 1, bottom - 3, 1, DarkEdge(face));
    CFont* handle = CGFont::GetFontHandle(font);
    if (column->GetTitleButton() && (column->GetOwnState() & GS_ACTIVE) != GS_ACTIVE)
        DrawEngravedText(dc, left, top, right, bottom, GA_CENTRE, kEngraved, handle, text);
    else
        DrawTextInRect(dc, left, top, right, bottom, GA_CENTRE, kBlack, handle, text);
}

} // namespace kqcells
