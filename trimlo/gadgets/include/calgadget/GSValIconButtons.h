// A sheet column of icon cells: each row's value (0 or 1) picks an icon from
// a strip (plus 2 when the row is disabled, plus 4 when it is the selected
// row); a press and a release on the same enabled row select it.
#pragma once

#include "gadget/GSToggleButtons.h"

class CGBitmap;

class CGSValIconButtons : public CGSToggleButtons {
    GADGET_DECLARE_CLASS()

public:
    // iconId and maskId are bitmap resources; maskId 0 draws without a mask.
    CGSValIconButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                      int frameWidth, int fontHeight, UINT titleId, int cellWidth, int iconWidth,
                      int iconHeight, UINT iconId, UINT maskId);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    // Fires GEV_CLICKED.
    void OnClick() override;

    // The row or -1; nothing is repainted.
    void SetSelectedRow(int row) { m_selectedRow = row; }
    // The strip index the row shows.
    int IconIndex(int row);

    int m_cellWidth;
    int m_iconWidth;
    int m_iconHeight;
    int m_selectedRow = -1;
    CGBitmap* m_icons = nullptr;
    CGBitmap* m_iconMask = nullptr;

protected:
    void DrawCell(CDC* dc, int row) override;

private:
    // Draws the row pressed or normal, into the back buffer and the window.
    void ShowRow(int row, bool pressed);

    bool m_pressRemembered = false;
    bool m_shownPressed = false;
};
