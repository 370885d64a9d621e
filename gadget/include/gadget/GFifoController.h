// The container that tiles one panel per scan group (FIFO): all in one
// row, all in one column, or the grid whose cells are widest with a usable
// height, as the tile mode of the document above it says. Cells are 6
// pixels apart with 4-pixel margins.
#pragma once

#include "gadget/GGroup.h"

class CGFifoController : public CGRowColumn {
    GADGET_DECLARE_CLASS()

public:
    // The last argument is accepted and not used.
    CGFifoController(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int backgroundFlag, COLORREF backgroundColour, int reserved);

    void ArrangeChildren() override;
    // The usable width of one cell of a grid: no wider than its column less
    // 8, and no wider than 2.5 times its height less 21. A grid without
    // columns or rows scores lowest.
    virtual int ScoreGrid(int width, int height, int columns, int rows);
    int ScoreCell(int width, int height, int columns, int rows) {
        return ScoreGrid(width, height, columns, rows);
    }
};
