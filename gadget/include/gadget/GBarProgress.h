// A horizontal progress bar: one percentage drawn as a filled bar with a
// shaded, rounded look made of horizontal colour bands, in a sunken frame.
#pragma once

#include "gadget/GPrimitive.h"

class CGBarProgress : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGBarProgress(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);

    // Stores the value as given and refreshes the bar; the drawing clamps it
    // to 0..100, so a caller's overshoot never paints outside the frame.
    void SetPercent(int percent);
    int GetPercent() const { return m_percent; }

    void Draw(CDC* dc) override;

private:
    int m_percent = 0;
};
