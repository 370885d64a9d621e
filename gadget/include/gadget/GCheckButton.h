// A check box: a dark square that shows the check colour when checked,
// dithered with light grey when inactive. A click flips it and reports a
// change.
#pragma once

#include "gadget/GToggleButton.h"

class CGCheckButton : public CGToggleButton {
    GADGET_DECLARE_CLASS()

public:
    CGCheckButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                  int checked, COLORREF checkColour);

    void OnClick() override;
    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;
    void DrawDisabledRaisedFace(CDC* dc) override;
    void DrawDisabledPressedFace(CDC* dc) override;

    COLORREF GetCheckColour() const { return m_checkColour; }

protected:
    COLORREF m_checkColour;
};

// The click of check boxes and icon toggles: flips the checked flag, shows
// the button's new face and fires event 1 on it.
void FlipCheckAndShow(CGToggleButton* button);
