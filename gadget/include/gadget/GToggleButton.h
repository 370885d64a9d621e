// A two-state button: the face shows the checked state; a press shows the
// opposite face while the pointer stays inside, and a release inside flips
// the state and reports a change.
#pragma once

#include "gadget/GButton.h"

class CGToggleButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGToggleButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                   int checked);
    CGToggleButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                   int frameStyle, int checked);

    void Draw(CDC* dc) override;
    void SetIntValue(int value) override { SetCheck(value); }
    int GetIntValue(int& value) override { return GetCheck(value); }
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnClick() override;

    // Stores the flag; no redraw, no event.
    void SetCheck(int value);
    int GetCheck(int& value);

protected:
    int m_checked;
};

// A toggle button with a caption in fixed colours: black raised, blue
// pressed.
class CGTogLabelButton : public CGToggleButton {
    GADGET_DECLARE_CLASS()

public:
    CGTogLabelButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int checked, int fontHeight, const char* caption);

    void SetText(const char* text) override;
    void GetText(CString& text) override { text = m_caption; }
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;

protected:
    int m_fontHeight;
    CGFont* m_font;
    CString m_caption;
};
