// A button whose faces are cells of a bitmap strip (normal, pressed or
// under the pointer, disabled), drawn centred on the parent's background;
// a frameless one lights up while the pointer is over it.
#pragma once

#include "gadget/GButton.h"

class CGBitmap;

// Mode bits: the strip flag and the number of cells in the low four bits.
enum GIconMode : int { GIM_STRIP = 0x10, GIM_CELL_COUNT = 0x0F };

class CGIconButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int frameStyle, int mode, int cellWidth, int cellHeight, UINT imageId,
                 UINT maskId);

    COLORREF GetBackgroundColour() override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;

    // The cell shown for a wanted cell number: the strip's last cell when
    // it is shorter, and cell 0 for a strip whose mode gives no cells.
    int CellFor(int wanted) const;

protected:
    // Background, then the cell (or the whole image without the strip flag).
    void DrawCell(CDC* dc, int cell);

    int m_mode;
    int m_cellWidth;
    int m_cellHeight;
    CGBitmap* m_image = nullptr;
    CGBitmap* m_pressedImage = nullptr;
    CGBitmap* m_disabledImage = nullptr;
    CGBitmap* m_mask = nullptr;
};
