/*
 * Implements a scroll bar made of two arrows and a thumb, in a horizontal and a vertical form. The
 * base class keeps the position within the range and hides the bar when there is nothing to
 * scroll. A bar registers itself with a parent scroll manager on construction, and CreateParts
 * adds its children later. Arrow steps arrive through SetIntValue and OnClick; OnClick moves the
 * manager's view first and then fires the callbacks.
 */
#include "gadget/GScrollBar.h"

#include "gadget/GBar.h"
#include "gadget/GHelpers.h"
#include "gadget/GScrollButton.h"
#include "gadget/GScrollManager.h"

#include <new>

GADGET_IMPLEMENT_CLASS(CGScrollBar, CGGroup);
GADGET_IMPLEMENT_CLASS(CGHScrollBar, CGScrollBar);
GADGET_IMPLEMENT_CLASS(CGVScrollBar, CGScrollBar);

CGScrollBar::CGScrollBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                         int lineStep)
    : CGGroup(parent, id, state, x, y, width, height, 0, 1, 0x025E5E5E), m_lineStep(lineStep) {}

COLORREF CGScrollBar::GetThumbColour() {
    COLORREF bright;
    BrightenColour(GetBackgroundColour(), bright);
    return bright;
}

void CGScrollBar::Draw(CDC* dc) {
    CRect r;
    GetRectInRoot(r);
    COLORREF background = GetBackgroundColour(), light, shadow;
    Get3DColours(background, light, shadow);
    DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1, background, shadow, light);
}

void CGScrollBar::SetSize(int width, int height) {
    CGGroup::SetSize(width, height);
    // The arrows and thumb are placed from the bar's size, so they must be arranged again after a
    // change.
    ArrangeTree();
}

void CGScrollBar::SetIntValue(int value) {
    long long v = value;
    // The last position leaves one full page in view: with range 0 to 100 and page 30, a request
    // for 90 gives 70. The minimum is applied second, so a page larger than the range yields the
    // minimum. Nothing is redrawn here; see RedrawThumb.
    long long last = static_cast<long long>(m_maximum) - m_page;
    if (v > last) v = last;
    if (v < m_minimum) v = m_minimum;
    m_position = static_cast<int>(v);
}

int CGScrollBar::GetIntValue(int& value) {
    value = m_position;
    return 0;
}

void CGScrollBar::SetRange(int minimum, int maximum, int page) {
    m_minimum = minimum;
    m_maximum = maximum;
    m_page = page;
    // A page that covers the whole range leaves nothing to scroll, and the bar gets state 0.
    // CGScrollManager reads that state to decide how much room the view has.
    bool scrolls =
        page > 0 && static_cast<long long>(page) < static_cast<long long>(maximum) - minimum;
    SetState(scrolls ? DWORD(GS_ACTIVE) : DWORD(0));
    // The old position may lie outside the new range, so it is clamped again.
    SetIntValue(m_position);
}

void CGScrollBar::RedrawThumb() {
    if (!m_thumb) return;
    m_thumb->Redraw();
    m_thumb->ShowOnScreen();
}

void CGScrollBar::OnClick() {
    FireCallback(GEV_CHANGED);
    // The manager class is reached through a registered record, which CGScrollManager sets in its
    // constructor, so it can still be null here.
    const GClassRecord* manager = GetScrollManagerRecord();
    CGPrimitive* parent = PrimitiveParent(this);
    if (manager && parent && parent->IsKindOf(manager)) parent->FireCallback(GEV_SCROLLED);
}

// ---- Horizontal and vertical ------------------------------------------------------------------

namespace {
CGScrollManager* ManagerParent(CGCore* bar) {
    CGCore* parent = bar->GetParent();
    return parent && parent->IsKindOf(GRECORD(CGScrollManager))
               ? static_cast<CGScrollManager*>(parent)
               : nullptr;
}
} // namespace

CGHScrollBar::CGHScrollBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int lineStep)
    : CGScrollBar(parent, id, state, x, y, width, height, lineStep) {
    // The manager finds its bar only through this pointer. Managers of a derived class, such as
    // sheets, qualify too.
    if (CGScrollManager* manager = ManagerParent(this)) manager->m_hBar = this;
}

CGVScrollBar::CGVScrollBar(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int lineStep)
    : CGScrollBar(parent, id, state, x, y, width, height, lineStep) {
    if (CGScrollManager* manager = ManagerParent(this)) manager->m_vBar = this;
}

void CGHScrollBar::OnClick() {
    // The view moves before the base class fires the callbacks, so handlers see the new scroll
    // position.
    if (CGScrollManager* manager = ManagerParent(this)) manager->SetScrollX(m_position);
    CGScrollBar::OnClick();
}

void CGVScrollBar::OnClick() {
    if (CGScrollManager* manager = ManagerParent(this)) manager->SetScrollY(m_position);
    CGScrollBar::OnClick();
}

int CGHScrollBar::CreateParts(int frameStyle) {
    const char* what = "CGHScrollBar::CreateParts()";
    // The arrow pointer is only tested, not kept, because the arrow's constructor stores itself in
    // m_right or m_left. Sizes are 0 until ArrangeChildren runs. A failure does not stop the later
    // parts from being created, and the result is 1 if any is lacking.
    bool right = CheckAlloc(new (std::nothrow)
                                CGScrollRightButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 50),
                            what) != nullptr;
    bool left = CheckAlloc(new (std::nothrow)
                               CGScrollLeftButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 50),
                           what) != nullptr;
    bool thumb = CheckAlloc(new (std::nothrow) CGHBar(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                            what) != nullptr;
    return right && left && thumb ? 0 : 1;
}

int CGVScrollBar::CreateParts(int frameStyle) {
    const char* what = "CGVScrollBar::CreateParts()";
    bool up = CheckAlloc(new (std::nothrow)
                             CGScrollUpButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 50),
                         what) != nullptr;
    bool down = CheckAlloc(new (std::nothrow)
                               CGScrollDownButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 50),
                           what) != nullptr;
    bool thumb = CheckAlloc(new (std::nothrow) CGVBar(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle),
                            what) != nullptr;
    return up && down && thumb ? 0 : 1;
}

// A missing arrow takes no room.
void CGHScrollBar::ArrangeChildren() {
    // For a bar of 200 by 16 the arrows are 14 square, at x 1 and 185. The thumb area starts at 15
    // and is 170 long, which fills the gap exactly.
    int w = GetWidth(), h = GetHeight(), c = h - 2;
    int start = 1, length = w - 2;
    if (m_left) {
        m_left->SetPositionAndSize(1, 1, c, c);
        start = h - 1;
        length = w - h;
    }
    if (m_right) {
        m_right->SetPositionAndSize(w - c - 1, 1, c, c);
        length -= c;
    }
    if (m_thumb) m_thumb->SetPositionAndSize(start, 1, length < 1 ? 0 : length, c);
}

void CGVScrollBar::ArrangeChildren() {
    int w = GetWidth(), h = GetHeight(), c = w - 2;
    int start = 1, length = h - 2;
    if (m_up) {
        m_up->SetPositionAndSize(1, 1, c, c);
        start = w - 1;
        length = h - w;
    }
    if (m_down) {
        m_down->SetPositionAndSize(1, h - w + 1, c, c);
        length -= c;
    }
    // The length is held at 0 when the arrows use up a short bar, since it would otherwise go
    // negative.
    if (m_thumb) m_thumb->SetPositionAndSize(1, start, c, length < 1 ? 0 : length);
}
