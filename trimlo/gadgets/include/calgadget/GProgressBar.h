// A framed bar filled from the left to a percentage.
#pragma once

#include "gadget/GPrimitive.h"

class CGProgressBar : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGProgressBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                  int percent);

    void Draw(CDC* dc) override;
    // Limited to 0..100.
    void SetIntValue(int percent) override;
    int GetIntValue(int& value) override {
        value = m_percent;
        return 0;
    }

    int m_percent = 0;
};
