// An etched line or frame: a sunken 3-D frame without fill in the colours
// of the parent's background; one or two pixels wide or high it shows as
// an etched line.
#pragma once

#include "gadget/GPrimitive.h"

class CGSeparator : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGSeparator(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                int depth);

    void Draw(CDC* dc) override;
    // The parent's colour under a drawn parent, else black.
    COLORREF GetBackgroundColour() override;

    int GetDepth() const { return m_depth; }

protected:
    int m_depth;
};
