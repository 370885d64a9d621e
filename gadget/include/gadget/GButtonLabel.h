// A label on a grey raised plate, drawn alike whatever its state.
#pragma once

#include "gadget/GLabel.h"

class CGButtonLabel : public CGLabel {
    GADGET_DECLARE_CLASS()

public:
    CGButtonLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                  int fontHeight, const char* text);

    void Draw(CDC* dc) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
};
