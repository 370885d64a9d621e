// The value axis as the Graph window shows it: labels right-aligned to the
// left of the tick band, the ticks and the band's line, and the caption
// reading upwards further left.
#pragma once

#include "GComboYAxis.h"

class CGLeftComboYAxis : public CGComboYAxis {
    GADGET_DECLARE_CLASS()

public:
    CGLeftComboYAxis(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     COLORREF colour);

    void Draw(CDC* dc) override;
    int SetFontHeight(int height) override;
    void DrawBody(CDC* dc, int left, int top, int right, int bottom, COLORREF colour) override;
    void GetBodyBounds(int left, int top, int right, int bottom, CRect& rect) override;
};
