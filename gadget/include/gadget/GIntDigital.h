// One 32-bit integer shown in a sunken field; GS_PASSWORD hides the value.
#pragma once

#include "gadget/GPrimitive.h"

class CGFont;

class CGIntDigital : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // Frame depth 1, right-aligned, white text.
    CGIntDigital(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int value, int fontHeight);
    CGIntDigital(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int frameDepth, int alignment, COLORREF textColour, int fontHeight, int value);

    // None of the value operations redraws.
    void Draw(CDC* dc) override;
    void SetInt64Value(long long value) override;
    void SetIntValue(int value) override { m_value = value; }
    int GetInt64Value(long long& value) override;
    int GetIntValue(int& value) override;
    // Leading blanks, an optional sign and digits; anything else ends the
    // number, no digits give 0, and a value past the 32-bit range stops at
    // its limit.
    void SetValueText(const char* text) override;
    void GetValueText(CString& text) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

protected:
    COLORREF m_textColour;
    COLORREF m_backgroundColour;
    COLORREF m_light = 0;
    COLORREF m_shadow = 0;
    int m_alignment;
    int m_frameDepth;
    int m_value;
    int m_fontHeight;
    CGFont* m_font;
    CGFont* m_printFont = nullptr;
};

// The decimal value of a text as SetValueText reads it, saturated at the
// 32-bit limits.
int ParseIntText(const char* text);
