// A small flag button under a column of the display-settings sheet, bound
// to one or two int flags that its owner keeps: a click flips the flags,
// the face shows a raised light band while off and a lit face with a mark
// while on.
#pragma once

#include "gadget/GButton.h"

class CGBitmap;

class CGCopyFlagButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    // second may be null; both flags must outlive the button.
    CGCopyFlagButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int* first, int* second);

    void Draw(CDC* dc) override;
    // Both flags take the value.
    void SetIntValue(int value) override;
    // The first flag.
    int GetIntValue(int& value) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    // Flips the first flag, the second takes the same value; redraws and
    // fires GEV_CHANGED.
    void OnClick() override;
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;

    int* m_first;
    int* m_second;
    CGBitmap* m_mark;
    CGBitmap* m_leftCorner;
    CGBitmap* m_rightCorner;

private:
    bool IsOn() const { return m_first && *m_first; }
    // The light area with its edge lines and the corners at its foot.
    void DrawLightArea(CDC* dc, const CRect& area);
};
