/*
 * Chooses how many columns and rows its active children need and leaves the placing to
 * CGRowColumn. A horizontal or vertical tile mode gives one row or one column; otherwise the grid
 * with the highest ScoreGrid result is taken.
 */
#include "gadget/GFifoController.h"

#include "gadget/GTileMode.h"

#include <algorithm>
#include <climits>

GADGET_IMPLEMENT_CLASS(CGFifoController, CGRowColumn);

CGFifoController::CGFifoController(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, int backgroundFlag, COLORREF backgroundColour, int)
    : CGRowColumn(parent, id, state, x, y, width, height, 0, backgroundFlag, backgroundColour, 1,
                  GPACK_STRETCH_LAST) {}

// The tighter of width and height decides: 400 by 200 in 2 columns and 2 rows gives min(200 - 8,
// 79 * 10 / 4) = min(192, 197) = 192.
int CGFifoController::ScoreGrid(int width, int height, int columns, int rows) {
    if (columns <= 0 || rows <= 0) return INT_MIN;
    int a = width / columns - 8;
    int b = (height / rows - 21) * 10 / 4;
    return std::min(a, b);
}

void CGFifoController::ArrangeChildren() {
    int mode = FindTileMode(this);
    int n = CountActiveChildren();
    if (mode == GTM_HORIZONTAL) {
        m_columns = n;
        m_rows = 1;
    } else if (mode == GTM_VERTICAL) {
        m_columns = 1;
        m_rows = n;
    } else {
        n = std::max(n, 1);
        int best = 0;
        m_columns = n;
        m_rows = 1;
        // Equal scores go to fewer columns; all scores negative keep one row.
        for (int c = n; c >= 1; --c) {
            // Rounded up, so 5 children in 2 columns get 3 rows.
            int r = (n + c - 1) / c;
            int s = ScoreGrid(GetWidth(), GetHeight(), c, r);
            if (s >= best) {
                best = s;
                m_columns = c;
                m_rows = r;
            }
        }
    }
    SetSpacing(6, 4, 4, 4, 4);
    // Without a cell there is nothing to place.
    if (m_columns <= 0 || m_rows <= 0) return;
    // The base class reads the spacing and both counts, so they have to be set first.
    CGRowColumn::ArrangeChildren();
}
