// A multi-line label: the text is broken at line feeds and wherever a line
// grows wider than the box, one line height per line, inside an optional
// frame.
#pragma once

#include "gadget/GLabel.h"

#include <vector>

class CGLabelEx : public CGLabel {
    GADGET_DECLARE_CLASS()

public:
    CGLabelEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
              int backgroundFlag, COLORREF backgroundColour, int alignment, COLORREF textColour,
              int fontHeight, int fontFlags, const char* text, int frameWidth, COLORREF frameColour,
              int lineHeight);
    CGLabelEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
              int backgroundFlag, COLORREF backgroundColour, int alignment, COLORREF textColour,
              int fontHeight, int fontFlags, UINT textId, int frameWidth, COLORREF frameColour,
              int lineHeight);

    void Draw(CDC* dc) override;

    // The lines the text breaks into in a box of that width, measured in the
    // DC's current font.
    static std::vector<CString> BreakLines(CDC* dc, int width, const CString& text);

    int m_lineHeight;
    int m_frameWidth;
    COLORREF m_frameColour;
};
