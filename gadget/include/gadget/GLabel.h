// A one-line text with alignment, colours and a font that can fit itself
// to the rectangle; engraved while inactive; prints itself in black.
#pragma once

#include "gadget/GPrimitive.h"

class CGFont;

class CGLabel : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // A font height of 0 or less fits the font to the rectangle; 0 keeps it
    // fitted across size changes.
    CGLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
            int backgroundFlag, COLORREF backgroundColour, int alignment, COLORREF textColour,
            int fontHeight, int fontFlags, const char* text);
    // The text from a string resource.
    CGLabel(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
            int backgroundFlag, COLORREF backgroundColour, int alignment, COLORREF textColour,
            int fontHeight, int fontFlags, UINT textId);

    // The setters answer 1 when the value changed and 0 when it was already
    // set; none of them redraws.
    virtual int GetFontFlags() { return m_fontFlags; }
    virtual int GetAlignment() { return m_alignment; }
    virtual int GetBackgroundFlag() { return m_backgroundFlag; }
    virtual int SetLabelBackgroundColour(COLORREF colour);
    virtual int SetTextColour(COLORREF colour);
    virtual int SetBold(int on);
    virtual int SetItalic(int on);
    virtual int SetUnderline(int on);
    virtual void SetPrintInset(int pixels) { m_printInset = pixels; }

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    int SetAlignment(int alignment) override;
    COLORREF GetBackgroundColour() override;
    int SetBackgroundFlag(int flag) override;
    CGFont* GetFont(int index) override { return m_font; }
    int SetFontHeight(int height) override;
    void FitFont() override;
    void SetText(const char* text) override;
    void GetText(CString& text) override { text = m_text; }
    void ArrangePrintChildren(int scale) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    // 1 when a print font fits (ChoosePrintFont), else 0.
    int FitPrintFont(CDC* dc) override;
    int SetPrintFontHeight(int height) override;

    // The print font, or the largest smaller one (down to height 4) in which
    // the text fits the print width less the inset on both sides; the DC's
    // font is selected again before returning. Null without a print font.
    CGFont* ChoosePrintFont(CDC* dc);
    CGFont* GetPrintFont() const { return m_printFont; }
    int GetFontHeightSetting() const { return m_fontHeightSetting; }

protected:
    int SetFontFlag(int flag, int on);
    // A new font for the current flags: fitted or of the set height.
    void TakeFont();

    COLORREF m_textColour;
    COLORREF m_backgroundColour;
    int m_backgroundFlag;
    int m_alignment;
    int m_fontFlags;
    int m_inset = 0;
    int m_fontHeightSetting = -1;
    CGFont* m_font = nullptr;
    CGFont* m_printFont = nullptr;
    int m_printInset = 0;
    CString m_text;
};

// The height FitFont chooses for a text of n bytes in a width × height
// rectangle.
int FittedFontHeight(int textBytes, int width, int height);
