// The arrows of scroll bars (and, left and right, of the tab strip): a
// click on the press, repeated on the program's repeat timer while held;
// each click steps the parent bar by its line step. Left and right arrows
// also fire the click event, whatever their parent.
#pragma once

#include "gadget/GButton.h"

class CGScrollButton : public CGButton {
    GADGET_DECLARE_CLASS()

public:
    CGScrollButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                   int frameStyle, int repeatMs);

    COLORREF GetBackgroundColour() override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;

protected:
    enum Direction { Up, Down, Left, Right };
    // Steps a scroll-bar parent by delta line steps.
    void StepParent(int delta);
    void DrawArrowFace(CDC* dc, Direction direction, bool pressed);

    int m_repeatMs;
};

class CGScrollUpButton : public CGScrollButton {
    GADGET_DECLARE_CLASS()

public:
    CGScrollUpButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                     int frameStyle, int repeatMs);
    void DrawRaisedFace(CDC* dc) override { DrawArrowFace(dc, Up, false); }
    void DrawPressedFace(CDC* dc) override { DrawArrowFace(dc, Up, true); }
    void OnClick() override;
};

class CGScrollDownButton : public CGScrollButton {
    GADGET_DECLARE_CLASS()

public:
    CGScrollDownButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int frameStyle, int repeatMs);
    void DrawRaisedFace(CDC* dc) override { DrawArrowFace(dc, Down, false); }
    void DrawPressedFace(CDC* dc) override { DrawArrowFace(dc, Down, true); }
    void OnClick() override;
};

class CGScrollLeftButton : public CGScrollButton {
    GADGET_DECLARE_CLASS()

public:
    CGScrollLeftButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int frameStyle, int repeatMs);
    void DrawRaisedFace(CDC* dc) override { DrawArrowFace(dc, Left, false); }
    void DrawPressedFace(CDC* dc) override { DrawArrowFace(dc, Left, true); }
    void OnClick() override;
};

class CGScrollRightButton : public CGScrollButton {
    GADGET_DECLARE_CLASS()

public:
    CGScrollRightButton(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                        int frameStyle, int repeatMs);
    void DrawRaisedFace(CDC* dc) override { DrawArrowFace(dc, Right, false); }
    void DrawPressedFace(CDC* dc) override { DrawArrowFace(dc, Right, true); }
    void OnClick() override;
};
