// A button with a centred caption: engraved while inactive, in the pressed
// caption colour while pressed.
#pragma once

#include "gadget/GButton.h"

class CGPushButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGPushButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int fontHeight, const char* caption);

    void SetText(const char* text) override;
    void GetText(CString& text) override { text = m_caption; }
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;

protected:
    CGFont* m_font;
    CString m_caption;
};
