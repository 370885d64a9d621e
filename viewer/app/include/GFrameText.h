// A text field in a flat frame of one colour; a password field shows one
// '*' per character.
#pragma once

#include "gadget/GTextEdit.h"

class CGFrameText : public CGText {
    GADGET_DECLARE_CLASS()

public:
    CGFrameText(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                int frameDepth, COLORREF textColour, COLORREF backgroundColour, int alignment,
                int fontHeight, const char* text, int maxBytes, COLORREF frameColour);

    void Draw(CDC* dc) override;

    COLORREF m_frameColour;
};
