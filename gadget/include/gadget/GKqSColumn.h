// The sheet's column-header strip in the flat style: the strip right of
// the last active column is filled flat in the header colour with light
// and dark edges. Gadgets placed on the strip take presses before the
// standard header handling and stay visible over pressed titles.
#pragma once

#include "gadget/GSheetStrips.h"

class CGKqSColumn : public CGSColumn {
    GADGET_DECLARE_CLASS()

public:
    CGKqSColumn(CGCore* parent, int id, DWORD state, int height, COLORREF headerColour);

    void Draw(CDC* dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void DrawReleased(CDC* dc) override;
    void DrawPressed(CDC* dc) override;

    COLORREF GetHeaderColour() const { return m_headerColour; }

protected:
    void DrawChildren(CDC* dc);

    COLORREF m_headerColour;
};
