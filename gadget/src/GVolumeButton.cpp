/*
 * Gives a held arrow button its auto-repeat and lets it step the value of the volume gadget around
 * it. A press clicks at once and starts a timer, each tick clicks again, and the release stops the
 * timer. StepParent writes the new value and reads it back, so the parent decides how far the
 * value really moves. Only a real change is redrawn and reported.
 */
#include "gadget/GVolumeButton.h"

#include "gadget/GDigitalVolume.h"
#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"

GADGET_IMPLEMENT_CLASS(CGVolumeButton, CGButton);
GADGET_IMPLEMENT_CLASS(CGVolumeUpButton, CGVolumeButton);
GADGET_IMPLEMENT_CLASS(CGVolumeDownButton, CGVolumeButton);

namespace {
constexpr UINT kRepeatMs = 100;
}

CGVolumeButton::CGVolumeButton(CGCore* parent, int id, DWORD state)
    : CGButton(parent, id, state, 0, 0, 0, 0, 1) {}

void CGVolumeButton::OnLButtonDown(UINT flags, int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    CGButton::OnLButtonDown(flags, x, y);
    // The first click comes with the press itself, so a press shorter than the timer period still
    // counts.
    OnClick();
    StartRepeatTimer(GRT_REPEAT, kRepeatMs);
}

// Every tick steps, inside the arrow or not.
void CGVolumeButton::OnTimer(UINT_PTR timerId) {
    if (timerId == GRT_REPEAT) OnClick();
}

void CGVolumeButton::OnMouseDrag(UINT flags, int x, int y) {
    CGButton::OnMouseDrag(flags, x, y);
}

void CGVolumeButton::OnLButtonUp(UINT, int, int) {
    // The timer stops even when the arrow was disabled while held.
    StopRepeatTimer();
    if (!HasState(GS_ACTIVE)) return;
    ShowFace(false);
}

// Does nothing unless the parent is one of the two volume classes. The sum is taken unsigned,
// where overflow is defined: a delta of -1 becomes 2^64 - 1, and 5 plus that wraps to 4.
void CGVolumeButton::StepParent(int delta) {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent || !(parent->IsKindOf(GRECORD(CGDigitalVolume)) ||
                     parent->IsKindOf(GRECORD(CGDigitalVolume64))))
        return;
    long long before = 0;
    parent->GetInt64Value(before);
    // Two's complement step over the whole 64 bits (carry into the high half).
    long long stepped = static_cast<long long>(static_cast<unsigned long long>(before) +
                                               static_cast<unsigned long long>(delta));
    parent->SetInt64Value(stepped);
    long long after = 0;
    parent->GetInt64Value(after);
    if (after == before) return; // at the range limit
    parent->Redraw();
    // Drawn after the parent's redraw and before it is shown, so the held face is part of the
    // picture that reaches the screen.
    if (CDC* back = GetBackDC()) {
        ClipToVisible(back);
        DrawPressedFace(back); // still held
    }
    parent->ShowOnScreen();
    parent->FireCallback(GEV_CHANGED);
}

void CGVolumeButton::DrawArrowFace(CDC* dc, bool up, bool pressed) {
    CRect r;
    GetRectInRoot(r);
    int w = r.Width(), h = r.Height();
    int x0 = r.left, y0 = r.top;
    if (pressed)
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, 0x02C0C0C0, 0x02000000,
                          0x02FFFFFF);
    else
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, 0x02C0C0C0, 0x02FFFFFF,
                          0x02000000);
    // In a 16 x 12 button the up arrow has its tip at (8, 3) and its base from (4, 9) to (12, 9);
    // the spread of 4.8 is cut to 4.
    int tipX = x0 + static_cast<int>(w * 0.5);
    int yNear = y0 + static_cast<int>(h * 0.25);
    int yFar = y0 + static_cast<int>(h * 0.75);
    int spread = static_cast<int>(w * 0.3);
    POINT tip = {tipX, up ? yNear : yFar};
    POINT left = {tipX - spread, up ? yFar : yNear};
    POINT right = {tipX + spread, up ? yFar : yNear};
    if (pressed) {
        POINT moved[3] = {
            {tip.x + 1, tip.y + 1}, {left.x + 1, left.y + 1}, {right.x + 1, right.y + 1}};
        DrawFilledPolygon(dc, 3, moved, 0x02000000, 0x02000000);
        return;
    }
    if (HasEffectiveState(GS_ENABLED)) {
        POINT points[3] = {tip, left, right};
        DrawFilledPolygon(dc, 3, points, 0x02CA9696, 0x02000000);
        return;
    }
    // Inactive: an engraved outline only.
    if (up) {
        // The light falls from the upper left: the left slope is dark, while the base and the
        // right slope face away and are white. A down arrow's base is its top edge, so it is dark
        // there.
        DrawLine(dc, tip.x, tip.y, left.x, left.y, 1, 0x025E5E5E);
        DrawLine(dc, left.x, left.y, right.x, right.y, 1, 0x02FFFFFF);
        DrawLine(dc, right.x, right.y, tip.x, tip.y, 1, 0x02FFFFFF);
    } else {
        DrawLine(dc, tip.x, tip.y, left.x, left.y, 1, 0x025E5E5E);
        DrawLine(dc, left.x, left.y, right.x, right.y, 1, 0x025E5E5E);
        DrawLine(dc, right.x, right.y, tip.x, tip.y, 1, 0x02FFFFFF);
    }
}
