// The arrows of an integer field: a click on the press, repeated on the
// program's repeat timer while held, whether the pointer stays inside or
// not; no click on release.
#pragma once

#include "gadget/GButton.h"

class CGVolumeButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    // The parent arranges position and size.
    CGVolumeButton(CGCore* parent, int id, DWORD state);

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;

protected:
    // Steps the parent field by delta; a field at its limit is left alone.
    void StepParent(int delta);
    // The triangle pointing up or down, filled or as an inactive outline.
    void DrawArrowFace(CDC* dc, bool up, bool pressed);
};

class CGVolumeUpButton : public CGVolumeButton {
    GADGET_DECLARE_CLASS()

public:
    using CGVolumeButton::CGVolumeButton;
    void DrawRaisedFace(CDC* dc) override { DrawArrowFace(dc, true, false); }
    void DrawPressedFace(CDC* dc) override { DrawArrowFace(dc, true, true); }
    void OnClick() override { StepParent(1); }
};

class CGVolumeDownButton : public CGVolumeButton {
    GADGET_DECLARE_CLASS()

public:
    using CGVolumeButton::CGVolumeButton;
    void DrawRaisedFace(CDC* dc) override { DrawArrowFace(dc, false, false); }
    void DrawPressedFace(CDC* dc) override { DrawArrowFace(dc, false, true); }
    void OnClick() override { StepParent(-1); }
};
