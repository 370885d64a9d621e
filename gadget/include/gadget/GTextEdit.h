// Editable text fields: a sunken field that opens its root's in-place
// editor when released over (CGTextEdit, whose text comes from subclasses)
// and one that keeps its own text within a byte limit (CGText). Tab and
// Shift+Tab at the end of an edit hand editing on to the next or previous
// focusable gadget.
#pragma once

#include "gadget/GPrimitive.h"

class CGFont;

// The focus operations answer an int naming a gadget; a gadget that can
// take the focus registers for a token that stays valid until it is
// destroyed. 0 names none.
int RegisterFocusGadget(CGPrimitive* gadget);
void UnregisterFocusGadget(int token);
CGPrimitive* FocusGadgetOf(int token);

class CGTextEdit : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    CGTextEdit(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int frameDepth, COLORREF textColour, COLORREF backgroundColour, int alignment,
               int fontHeight);
    ~CGTextEdit() override;

    void Draw(CDC* dc) override;
    int GetFrameWidth() override { return m_frameDepth; }
    void SetForegroundColour(COLORREF colour) override { m_textColour = colour; }
    void SetBackgroundColour(COLORREF colour) override { m_backgroundColour = colour; }
    CGFont* GetFont(int index) override { return m_font; }
    int SetFontHeight(int height) override;
    void FitFont() override;
    BOOL CanFocus() override;
    int FocusFirst() override;
    int FocusLast() override;
    void Update(int endCode) override;
    void OnLButtonDown(UINT flags, int x, int y) override {}
    void OnLButtonUp(UINT flags, int x, int y) override;
    // A double click is handled as a press, which does nothing here.
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseDrag(UINT flags, int x, int y) override {}

    int GetFocusToken() const { return m_focusToken; }

protected:
    // Hands editing on to the gadget a focus move answered.
    void PassEditingTo(int token);

    int m_alignment;
    int m_fontHeightSetting = -1;
    CGFont* m_font = nullptr;
    COLORREF m_textColour;
    COLORREF m_backgroundColour;
    COLORREF m_light = 0;
    COLORREF m_shadow = 0;
    COLORREF m_inactiveTextColour = 0x02C0C0C0;
    int m_frameDepth;
    int m_focusToken = 0;
};

class CGText : public CGTextEdit {
    GADGET_DECLARE_CLASS()

public:
    CGText(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int frameDepth,
           COLORREF textColour, COLORREF backgroundColour, int alignment, int fontHeight,
           const char* text, int maxBytes);

    // Null gives an empty text; a longer one is cut to the byte limit
    // without splitting a double-byte character.
    void SetValueText(const char* text) override;
    void GetValueText(CString& text) override { text = m_text; }

protected:
    int m_maxBytes;
    CString m_text;
};
