// The launcher's icon button: an icon drawn through its mask at the left
// edge and the text to its right; the program's hand cursor while the
// pointer is over it.
#pragma once

#include "gadget/GButton.h"

class CGBitmapFile;
class CGFont;

// The cursor resource shown over icon buttons.
inline constexpr UINT kLauncherHandCursor = 108;

class CGMyIconButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    // icon and mask may be null or absent: the button then shows its text
    // alone. A null face draws in the font of the build flavour.
    CGMyIconButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                   int fontHeight, const char* text, COLORREF textColour, CGBitmapFile* icon,
                   CGBitmapFile* mask, int iconWidth, int iconHeight, const char* face = nullptr);

    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave(int x, int y) override;
    void GetText(CString& text) override { text = m_text; }

    CGBitmapFile* GetIcon() const { return m_icon; }

private:
    // The face, the icon and the rectangle for the text.
    CRect DrawFaceAndIcon(CDC* dc, bool pressed);

    CGFont* m_font;
    CString m_text;
    COLORREF m_textColour;
    CGBitmapFile* m_icon;
    CGBitmapFile* m_mask;
    int m_iconWidth;
    int m_iconHeight;
};
