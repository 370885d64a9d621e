/*
 * Implements the arrow buttons of a scroll bar, which step once when pressed and then repeat on a
 * timer while held. Each press or tick calls OnClick of the concrete arrow, which passes a
 * direction to StepParent. StepParent moves the parent bar, redraws its thumb and lets the bar
 * report the change. On construction an arrow stores itself in a parent bar of matching
 * orientation, which later positions it.
 */
#include "gadget/GScrollButton.h"

#include "gadget/GBar.h"
#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GScrollBar.h"

#include <algorithm>

GADGET_IMPLEMENT_CLASS(CGScrollButton, CGButton);
GADGET_IMPLEMENT_CLASS(CGScrollUpButton, CGScrollButton);
GADGET_IMPLEMENT_CLASS(CGScrollDownButton, CGScrollButton);
GADGET_IMPLEMENT_CLASS(CGScrollLeftButton, CGScrollButton);
GADGET_IMPLEMENT_CLASS(CGScrollRightButton, CGScrollButton);

namespace {
// Returns null for a parent of another kind, so an arrow can also live outside a scroll bar.
CGScrollBar* ScrollBarOf(CGCore* node) {
    CGCore* parent = node->GetParent();
    return parent && parent->IsKindOf(GRECORD(CGScrollBar)) ? static_cast<CGScrollBar*>(parent)
                                                            : nullptr;
}
} // namespace

CGScrollButton::CGScrollButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                               int height, int frameStyle, int repeatMs)
    : CGButton(parent, id, state, x, y, width, height, frameStyle), m_repeatMs(repeatMs) {}

COLORREF CGScrollButton::GetBackgroundColour() {
    // Inside a bar the arrow takes the thumb's colour, so both match.
    if (CGScrollBar* bar = ScrollBarOf(this)) return bar->GetThumbColour();
    return GetButtonScheme().face;
}

void CGScrollButton::OnLButtonDown(UINT flags, int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    CGButton::OnLButtonDown(flags, x, y);
    // The first step happens on the press itself, without waiting for the timer. The interval is
    // at least 1 ms, even if m_repeatMs is zero or negative.
    OnClick();
    StartRepeatTimer(GRT_REPEAT, static_cast<UINT>(std::max(m_repeatMs, 1)));
}

// Every tick clicks, inside the arrow or not.
void CGScrollButton::OnTimer(UINT_PTR timerId) {
    if (timerId == GRT_REPEAT) OnClick();
}

void CGScrollButton::OnMouseDrag(UINT flags, int x, int y) {
    CGButton::OnMouseDrag(flags, x, y);
}

void CGScrollButton::OnLButtonUp(UINT, int, int) {
    // The timer stops even when the arrow was disabled while held.
    StopRepeatTimer();
    // The base class's release handling is not called: clicks come from the press and the timer,
    // and the release only restores the raised face.
    if (!HasState(GS_ACTIVE)) return;
    ShowFace(false);
}

void CGScrollButton::StepParent(int delta) {
    CGScrollBar* bar = ScrollBarOf(this);
    if (!bar) return;
    // Computed in 64 bits and cut to int range before SetIntValue applies the bar's own limits. At
    // position 10 with line step 16, an up arrow asks for -6, and a bar starting at 0 stays at 0.
    long long position = static_cast<long long>(bar->GetPosition()) +
                         static_cast<long long>(delta) * bar->GetLineStep();
    bar->SetIntValue(static_cast<int>(std::clamp(position, static_cast<long long>(INT32_MIN),
                                                 static_cast<long long>(INT32_MAX))));
    bar->RedrawThumb();
    // Called even when the bar was already at its end and did not move, so handlers may see the
    // same position again.
    bar->OnClick();
}

void CGScrollButton::DrawArrowFace(CDC* dc, Direction direction, bool pressed) {
    CRect r;
    GetRectInRoot(r);
    ClipToVisible(dc);
    COLORREF background = GetBackgroundColour();
    if (pressed) {
        COLORREF dark = DarkenColour(background);
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, background, dark, dark);
    } else {
        const GButtonScheme& s = GetButtonScheme();
        DrawButtonFrame(dc, r.left, r.top, r.right, r.bottom, m_frameStyle, background, s.light,
                        s.shadow);
    }
    // The triangle scales with the shorter side and stays centred. For a 14 pixel face, a is 3 and
    // b is 4, so the up arrow has its tip 3 above the centre and a base 8 wide lying 3 below it.
    int m = std::min(r.Width(), r.Height());
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int a = static_cast<int>(0.25 * m), b = static_cast<int>(0.3 * m);
    POINT p[3];
    switch (direction) {
    case Up:
        p[0] = {cx, cy - a}, p[1] = {cx - b, cy + a}, p[2] = {cx + b, cy + a};
        break;
    case Down:
        p[0] = {cx, cy + a}, p[1] = {cx - b, cy - a}, p[2] = {cx + b, cy - a};
        break;
    case Left:
        p[0] = {cx - a, cy}, p[1] = {cx + a, cy - b}, p[2] = {cx + a, cy + b};
        break;
    case Right:
        p[0] = {cx + a, cy}, p[1] = {cx - a, cy - b}, p[2] = {cx - a, cy + b};
        break;
    }
    DrawFilledPolygon(dc, 3, p, pressed ? 0x02000000 : 0x02CA9696, 0x02000000);
}

// ---- The four directions -------------------------------------------------------------------

CGScrollUpButton::CGScrollUpButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                   int height, int frameStyle, int repeatMs)
    : CGScrollButton(parent, id, state, x, y, width, height, frameStyle, repeatMs) {
    CGCore* p = GetParent();
    // Only a vertical bar has a slot for this arrow. Under any other parent the arrow stays
    // unregistered, and its creator must position it.
    if (p && p->IsKindOf(GRECORD(CGVScrollBar))) static_cast<CGVScrollBar*>(p)->m_up = this;
}

CGScrollDownButton::CGScrollDownButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                       int height, int frameStyle, int repeatMs)
    : CGScrollButton(parent, id, state, x, y, width, height, frameStyle, repeatMs) {
    CGCore* p = GetParent();
    if (p && p->IsKindOf(GRECORD(CGVScrollBar))) static_cast<CGVScrollBar*>(p)->m_down = this;
}

CGScrollLeftButton::CGScrollLeftButton(CGCore* parent, int id, DWORD state, int x, int y, int width,
                                       int height, int frameStyle, int repeatMs)
    : CGScrollButton(parent, id, state, x, y, width, height, frameStyle, repeatMs) {
    CGCore* p = GetParent();
    if (p && p->IsKindOf(GRECORD(CGHScrollBar))) static_cast<CGHScrollBar*>(p)->m_left = this;
}

CGScrollRightButton::CGScrollRightButton(CGCore* parent, int id, DWORD state, int x, int y,
                                         int width, int height, int frameStyle, int repeatMs)
    : CGScrollButton(parent, id, state, x, y, width, height, frameStyle, repeatMs) {
    CGCore* p = GetParent();
    if (p && p->IsKindOf(GRECORD(CGHScrollBar))) static_cast<CGHScrollBar*>(p)->m_right = this;
}

void CGScrollUpButton::OnClick() {
    StepParent(-1);
}

void CGScrollDownButton::OnClick() {
    StepParent(1);
}

// Left and right arrows also report the click, for the tab strip.
void CGScrollLeftButton::OnClick() {
    // The step comes first, so a GEV_CLICKED handler sees the bar already moved. Without a parent
    // bar StepParent does nothing, but the callback still fires.
    StepParent(-1);
    FireCallback(GEV_CLICKED);
}

void CGScrollRightButton::OnClick() {
    StepParent(1);
    FireCallback(GEV_CLICKED);
}
