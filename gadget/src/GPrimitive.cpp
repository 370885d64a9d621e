/*
 * Gives gadgets in a tree their common behaviour: state, geometry, drawing, input, callbacks,
 * focus, editing and printing. Each rectangle is held in the parent's child coordinates, and
 * GetChildOffset is the step that both drawing and mouse code use to cross a level. Pictures are
 * drawn into the root's back buffer and then copied to the window. A button press records the
 * child under it, and later drags, releases, keys and repeat ticks follow that record down the
 * tree. Such references must be cleared before a child leaves, which Unlink and the destructor do.
 */
#include "gadget/GPrimitive.h"
#include "gadget/GHelpers.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include "platform/Cursor.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/WindowDC.h"

#include <cstdlib>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGPrimitive, CGCore);

namespace {
GDragState g_drag;
// The id and the window describe the one repeat timer of the whole program. An id of 0 means that
// none is running.
UINT_PTR g_repeatTimerId = 0;
HWND g_repeatTimerWindow = 0;
const GClassRecord* g_scrollManagerRecord = nullptr;
int g_printScale = 1;
int g_printOptionFlag = 0;
} // namespace

GDragState& GetDragState() {
    return g_drag;
}
UINT_PTR GetRepeatTimerId() {
    return g_repeatTimerId;
}

// Without a running timer this does nothing, so callers need not check first.
void StopProgramRepeatTimer() {
    if (!g_repeatTimerId) return;
    KillTimer(g_repeatTimerWindow, g_repeatTimerId);
    g_repeatTimerId = 0;
    g_repeatTimerWindow = 0;
}

void SetScrollManagerRecord(const GClassRecord* record) {
    g_scrollManagerRecord = record;
}
const GClassRecord* GetScrollManagerRecord() {
    return g_scrollManagerRecord;
}
int GetPrintScale() {
    return g_printScale;
}
void SetPrintScale(int scale) {
    // A scale below 1 is raised to 1, so 0 or -3 cannot shrink or mirror the print.
    g_printScale = scale < 1 ? 1 : scale;
}
int GetPrintOptionFlag() {
    return g_printOptionFlag;
}
void SetPrintOptionFlag(int flag) {
    g_printOptionFlag = flag;
}

// Answers null for a null node, a node without a parent and a parent that is no CGPrimitive. Loops
// that climb with it therefore end at the first such ancestor.
CGPrimitive* PrimitiveParent(const CGCore* node) {
    CGCore* parent = node ? node->GetParent() : nullptr;
    return IsKindOf(parent, GRECORD(CGPrimitive)) ? static_cast<CGPrimitive*>(parent) : nullptr;
}

DWORD GetState(const CGPrimitive* gadget) {
    return gadget ? gadget->GetState() : 0;
}

void ClipDCToRect(CDC* dc, const RECT& rect) {
    if (!dc) return;
    CRgn rgn;
    rgn.CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
    // Selecting a region replaces the old clip instead of narrowing it, so the rectangle passed in
    // must already be cut to the ancestors. Windows keeps its own copy, and the local region may
    // go out of scope.
    dc->SelectClipRgn(&rgn);
}

// Walks the children of a node from the first to the last (forward) or the
// last to the first. The next node is taken before the call, so a callee
// may unlink the child it was given.
template <typename F> static void ForEachChild(const CGCore* node, bool forward, F&& f) {
    CGCore* first = node->GetFirstChild();
    if (!first) return;
    // The count is taken once, because the ring has no end and a callee may add children. The
    // child taken as next must still be linked after the call: a callee may remove its own child,
    // but not that neighbour.
    int count = node->GetChildCount();
    CGCore* c = forward ? first : first->GetPrevious();
    for (int i = 0; i < count && c; ++i) {
        CGCore* next = forward ? c->GetNext() : c->GetPrevious();
        f(c);
        // Once the last child is gone there is no ring left to follow.
        if (!node->GetFirstChild()) break;
        c = next;
    }
}

template <typename F> static void ForEachPrimitiveChild(const CGCore* node, bool forward, F&& f) {
    ForEachChild(node, forward, [&](CGCore* c) {
        if (c->IsKindOf(GRECORD(CGPrimitive))) f(static_cast<CGPrimitive*>(c));
    });
}

// The print rectangle stays empty until one of the print methods sets it.
CGPrimitive::CGPrimitive(CGCore* parent, int id, DWORD state, int x, int y, int width, int height)
    : CGCore(parent, id), m_state(state), m_rect(x, y, x + width, y + height),
      m_printRect(0, 0, 0, 0) {}

CGPrimitive::~CGPrimitive() {
    // The references held by the root and the parent go first, while the parent link can still be
    // followed to find them.
    LeaveRoot();
    if (CGPrimitive* parent = PrimitiveParent(this)) parent->ForgetChild(this);
    ClearCallbacks();
}

// Compares the pointer only and does not look into the child, so it can be called while the child
// is being destroyed.
void CGPrimitive::ForgetChild(const CGPrimitive* child) {
    bool captured = false;
    if (m_hovered == child) m_hovered = nullptr;
    if (m_leftCaptured == child) m_leftCaptured = nullptr, captured = true;
    if (m_rightCaptured == child) m_rightCaptured = nullptr, captured = true;
    // A held gadget that goes away cannot see its button-up any more.
    if (captured) StopProgramRepeatTimer();
}

// A gadget that leaves its root's tree takes with it the root's references
// into its subtree (editor owner, scroll target, tooltip gadget).
void CGPrimitive::LeaveRoot() {
    CGCore* parent = GetParent();
    if (!parent) return;
    if (CGCore* rootNode = parent->FindAncestorOfKind(GRECORD(CGRoot)))
        static_cast<CGRoot*>(rootNode)->ForgetSubtree(this);
}

void CGPrimitive::Unlink() {
    // The base class breaks the link to the parent, so it must run last; before that both the root
    // and the parent have to drop their pointers.
    LeaveRoot();
    if (CGPrimitive* parent = PrimitiveParent(this)) parent->ForgetChild(this);
    CGCore::Unlink();
}

void CGPrimitive::Release() {
    // The root is told before the base class takes over, and nothing of this object is touched
    // after that call.
    LeaveRoot();
    ClearCallbacks();
    CGCore::Release();
}

// ---- State ----------------------------------------------------------------

int CGPrimitive::SetState(DWORD state) {
    m_state = state;
    return 0;
}

int CGPrimitive::SetChildrenState(DWORD state) {
    int answer = 0;
    // Only direct children are set. The walk runs from last to first, so the answer is that of the
    // first child, or 0 without children.
    ForEachPrimitiveChild(this, false, [&](CGPrimitive* c) { answer = c->SetState(state); });
    return answer;
}

DWORD CGPrimitive::GetEffectiveState() {
    DWORD state = m_state;
    // A bit survives only if the gadget and all its CGPrimitive ancestors have it. A state of 3
    // below a parent in state 1 gives 1, so hiding a parent hides its subtree without touching the
    // children's own states.
    for (CGPrimitive* p = PrimitiveParent(this); p; p = PrimitiveParent(p))
        state &= p->m_state;
    return state;
}

int CGPrimitive::CountChildrenInState(DWORD mask) const {
    int count = 0;
    // The answer of HasState is added directly, so the count holds only while that answer is 0 or
    // 1.
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) { count += c->HasState(mask); });
    return count;
}

int CGPrimitive::CountChildrenOfKindInState(const GClassRecord* record, DWORD mask) const {
    int count = 0;
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        if (c->IsKindOf(record) && c->HasState(mask)) ++count;
    });
    return count;
}

CGPrimitive* CGPrimitive::FindNthChildOfKindInState(const GClassRecord* record, DWORD mask,
                                                    int n) const {
    CGPrimitive* hit = nullptr;
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        // n goes down only on a match, because the tests before it fail first. With n = 1 the
        // first match lowers it to 0 and the second is taken; a negative n finds nothing.
        if (!hit && c->IsKindOf(record) && c->HasState(mask) && n-- == 0) hit = c;
    });
    return hit;
}

int CGPrimitive::GetIndexOfKindInState(const GClassRecord* record, DWORD mask) const {
    CGCore* parent = GetParent();
    if (!parent) return -1;
    int count = 0;
    bool done = false;
    ForEachChild(parent, true, [&](CGCore* c) {
        if (done) return;
        // Matches are counted up to and including this gadget, and one is taken off at the end. As
        // the second match it gets 2 - 1 = 1. If it does not match itself, the answer is the index
        // of the last match before it, or -1 if there is none.
        if (c->IsKindOf(record) && c->IsKindOf(GRECORD(CGPrimitive)) &&
            static_cast<CGPrimitive*>(c)->HasState(mask))
            ++count;
        if (c == this) done = true;
    });
    // Not among its parent's children (unlinked): no position.
    return done ? count - 1 : -1;
}

// ---- Geometry ---------------------------------------------------------------

int CGPrimitive::SetWidth(int width) {
    m_rect.right = m_rect.left + width;
    return 1;
}

int CGPrimitive::SetHeight(int height) {
    m_rect.bottom = m_rect.top + height;
    return 1;
}

void CGPrimitive::MoveTo(int x, int y) {
    int w = m_rect.Width(), h = m_rect.Height();
    m_rect.SetRect(x, y, x + w, y + h);
}

void CGPrimitive::SetSize(int width, int height) {
    m_rect.right = m_rect.left + width;
    m_rect.bottom = m_rect.top + height;
}

void CGPrimitive::SetRect(int left, int top, int right, int bottom) {
    m_rect.SetRect(left, top, right, bottom);
}

void CGPrimitive::SetPositionAndSize(int x, int y, int width, int height) {
    // The move comes first, because SetSize measures from the left and top edges.
    MoveTo(x, y);
    SetSize(width, height);
}

void CGPrimitive::GetChildOffset(CPoint& offset) {
    // This is what to add to a point in the parent's child space to get this gadget's child space.
    // For a gadget at (10, 20) the offset is (-10, -20), and the point (15, 25) becomes (5, 5).
    offset = CPoint(-m_rect.left, -m_rect.top);
}

// Gives the origin of the space in which m_rect is expressed, not the gadget's own corner. Below a
// top gadget at (0, 0), a child of a parent at (10, 20) gets (10, 20), and its own left and top
// still have to be added.
void CGPrimitive::GetOriginInRoot(CPoint& origin) {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent) {
        origin = CPoint(0, 0);
        return;
    }
    CPoint parentOrigin, parentOffset;
    parent->GetOriginInRoot(parentOrigin);
    parent->GetChildOffset(parentOffset);
    origin = CPoint(parentOrigin.x - parentOffset.x, parentOrigin.y - parentOffset.y);
}

void CGPrimitive::GetRectInRoot(CRect& rect) {
    CPoint origin;
    GetOriginInRoot(origin);
    rect = m_rect;
    rect.OffsetRect(origin.x, origin.y);
}

void CGPrimitive::GetVisibleRect(CRect& rect) {
    rect = m_rect;
    for (CGPrimitive* a = PrimitiveParent(this); a; a = PrimitiveParent(a)) {
        CPoint offset;
        a->GetChildOffset(offset);
        // Taking the offset away lifts the rectangle into the space of the ancestor's own m_rect,
        // so the two can be intersected. A child from 0 to 100 in a parent from 50 to 120 becomes
        // 50 to 150 and is cut to 50 to 120.
        rect.OffsetRect(-offset.x, -offset.y);
        CRect cut;
        if (!::IntersectRect(&cut, &rect, &a->m_rect)) {
            rect.SetRectEmpty();
            return;
        }
        rect = cut;
    }
}

// The whole gadget must lie inside, though edges may touch. The rectangle has to be in the same
// space as m_rect.
BOOL CGPrimitive::IsWithinRect(const RECT& rect, DWORD mask) {
    return m_rect.left >= rect.left && m_rect.top >= rect.top && m_rect.right <= rect.right &&
           m_rect.bottom <= rect.bottom && HasState(mask);
}

void CGPrimitive::GetCursorPosInWindow(CPoint& point) {
    ::GetCursorPos(&point);
    // Without a window the point stays in screen coordinates.
    if (CWnd* window = GetWindow()) window->ScreenToClient(&point);
}

// ---- Root access ---------------------------------------------------------------

CGRoot* CGPrimitive::GetRoot() {
    return static_cast<CGRoot*>(FindAncestorOfKind(GRECORD(CGRoot)));
}

CWnd* CGPrimitive::GetWindow() {
    CGRoot* root = GetRoot();
    return root ? root->GetWindow() : nullptr;
}

CDC* CGPrimitive::GetWindowDC() {
    CGRoot* root = GetRoot();
    return root ? root->GetHeldWindowDC() : nullptr;
}

CDC* CGPrimitive::GetBackDC() {
    CGRoot* root = GetRoot();
    return root ? root->GetBackContext() : nullptr;
}

COLORREF CGPrimitive::GetBackgroundColour() {
    CGPrimitive* parent = PrimitiveParent(this);
    // The colour comes from the nearest ancestor that supplies its own; if none does, it is 0,
    // which is black.
    return parent ? parent->GetBackgroundColour() : 0;
}

void CGPrimitive::SetTextFromResource(UINT stringId) {
    CString text;
    text.LoadString(stringId);
    SetText(text);
}

// ---- Drawing ---------------------------------------------------------------------

void CGPrimitive::DrawTree(CDC* dc) {
    if (!dc || !(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    ClipDCToRect(dc, visible);
    Draw(dc);
    // Children are drawn from last to first, so the first child ends up on top.
    // ChildAtPointInState searches from the first for the same reason, and the two orders must
    // stay matched.
    ForEachPrimitiveChild(this, false, [&](CGPrimitive* c) { c->DrawTree(dc); });
}

// The new picture goes into the back buffer and on to the window at once, so
// that a change made from elsewhere (a menu command, another window) shows
// without waiting for the window's next paint.
void CGPrimitive::Redraw() {
    CGRoot* root = GetRoot();
    CDC* back = root ? root->GetBackContext() : nullptr;
    if (!back) return;
    CWnd* window = root->GetWindow();
    // A CWnd object can outlive its window, so the handle is tested before the window is asked
    // whether it is visible.
    if (window && ::IsWindow(window->GetSafeHwnd()) && window->IsWindowVisible())
        root->RefreshGadget(this);
    else
        DrawTree(back); // a hidden window shows the back buffer at its next paint
}

void CGPrimitive::EraseBackground(CDC* dc) {
    if (!dc || m_rect.IsRectEmpty()) return;
    CRect r;
    GetRectInRoot(r);
    // The fill uses root coordinates, the space in which the back buffer is drawn.
    dc->FillSolidRect(&r, GetBackgroundColour());
}

void CGPrimitive::ClipToVisible(CDC* dc) {
    CRect visible;
    GetVisibleRect(visible);
    ClipDCToRect(dc, visible);
}

void CGPrimitive::ClipToRoot(CDC* dc) {
    if (CGRoot* root = GetRoot()) root->ClipToVisible(dc);
}

// The window and the back buffer share root coordinates, so source and target corners are equal.
// The whole rectangle is copied, and only the clip set by the caller keeps it off areas that
// ancestors cut away.
void CGPrimitive::BlitToWindow(CDC* windowDC, CDC* backDC) {
    if (m_rect.IsRectEmpty() || !windowDC || !backDC) return;
    CRect r;
    GetRectInRoot(r);
    windowDC->BitBlt(r.left, r.top, r.Width(), r.Height(), backDC, r.left, r.top, SRCCOPY);
}

// Copies what the back buffer already holds and draws nothing new. It needs the window DC held by
// the root; when there is none, nothing happens.
void CGPrimitive::ShowOnScreen() {
    CDC* windowDC = GetWindowDC();
    CDC* backDC = GetBackDC();
    if (!windowDC || !backDC) return;
    ClipToVisible(windowDC);
    ClipToVisible(backDC);
    BlitToWindow(windowDC, backDC);
}

// The rectangle is in root coordinates and is not cut to this gadget, so it may cover areas
// outside it.
void CGPrimitive::BlitRectToWindow(const CRect& rect) {
    CDC* windowDC = GetWindowDC();
    CDC* backDC = GetBackDC();
    if (rect.IsRectEmpty() || !windowDC || !backDC) return;
    ClipDCToRect(windowDC, rect);
    ClipDCToRect(backDC, rect);
    windowDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), backDC, rect.left, rect.top,
                     SRCCOPY);
}

void CGPrimitive::Refresh() {
    CGRoot* root = GetRoot();
    CDC* backDC = root ? root->GetBackContext() : nullptr;
    if (!backDC) return;
    DrawTree(backDC);
    // DrawTree leaves the clip on a descendant, so it must be widened to this gadget again before
    // the copy.
    ClipToVisible(backDC);
    if (CDC* windowDC = root->GetHeldWindowDC()) {
        ClipToVisible(windowDC);
        BlitToWindow(windowDC, backDC);
    } else if (CWnd* window = root->GetWindow()) {
        // When the root holds no window DC, one is borrowed for this copy only and given back at
        // the end of the block.
        CClientDC dc(window);
        ClipToVisible(&dc);
        BlitToWindow(&dc, backDC);
    }
}

void CGPrimitive::Update(int endCode) {
    if (!GetRoot()) return;
    // The callback fires last, when the new picture is already in place. A gadget without a root
    // skips all three steps, the callback included.
    Redraw();
    ShowOnScreen();
    FireCallback(GEV_UPDATED);
}

void CGPrimitive::DrawEdges(CDC* dc, int left, int top, int right, int bottom, int edges,
                            COLORREF colour) {
    DrawEdgeLines(dc, left, top, right, bottom, edges, colour);
}

// ---- Callbacks ---------------------------------------------------------------------

BOOL GCallback::Invoke(int event) {
    // The answer tells whether the event matched, which FireCallback uses to report that somebody
    // listened.
    if (event != eventId) return FALSE;
    function(gadget, eventId, data);
    return TRUE;
}

// The record owns a private copy of the data, so the caller may free its block after the call.
// With a length of 0 the data pointer is ignored, and if memory runs out no callback is added.
void CGPrimitive::AddCallback(int eventId, GCallbackFn function, int dataLength, const void* data) {
    GCallback* record = CheckAlloc(new (std::nothrow) GCallback, "AddCallback()");
    if (!record) return;
    record->eventId = eventId;
    record->gadget = this;
    record->function = function;
    record->dataLength = dataLength;
    if (dataLength > 0) {
        record->data = CheckAlloc(std::malloc(static_cast<size_t>(dataLength)), "AddCallback()");
        if (!record->data) {
            delete record;
            return;
        }
        // A length without data gives the callback a zeroed block of that size.
        if (data)
            std::memcpy(record->data, data, static_cast<size_t>(dataLength));
        else
            std::memset(record->data, 0, static_cast<size_t>(dataLength));
    }
    // Following the link fields themselves lets an empty list and a full one be handled alike. New
    // records go to the end, so callbacks run in the order in which they were added.
    GCallback** tail = &m_callbacks;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
}

BOOL CGPrimitive::FireCallback(int eventId) {
    BOOL called = FALSE;
    // All records for the event are called, not just the first. The next link is read after the
    // call, so a callback must not clear this list or destroy the gadget.
    for (GCallback* c = m_callbacks; c; c = c->next)
        if (c->Invoke(eventId)) called = TRUE;
    return called;
}

void CGPrimitive::ClearCallbacks() {
    while (m_callbacks) {
        // The data came from malloc and the record from new, so each is released in its own way.
        // The list ends empty, and a second call, as from the destructor after Release, finds
        // nothing to free.
        GCallback* c = m_callbacks;
        m_callbacks = c->next;
        std::free(c->data);
        delete c;
    }
}

// ---- Mouse -----------------------------------------------------------------------------

BOOL CGPrimitive::HitTest(int x, int y, DWORD mask) {
    // The right and bottom edges are outside. A gadget from 0 to 10 holds 0 to 9, and the point 10
    // belongs to its neighbour.
    return x >= m_rect.left && y >= m_rect.top && x < m_rect.right && y < m_rect.bottom &&
           HasState(mask);
}

CGPrimitive* CGPrimitive::ChildAtPointInState(int x, int y, DWORD mask) {
    CPoint offset;
    GetChildOffset(offset);
    x += offset.x;
    y += offset.y;
    CGPrimitive* hit = nullptr;
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        // The first child hit wins. The walk has no early exit, so the later children are passed
        // over by the test on hit.
        if (!hit && c->HitTest(x, y, mask)) hit = c;
    });
    return hit;
}

CGPrimitive* CGPrimitive::ChildAtPoint(int x, int y) {
    return ChildAtPointInState(x, y, 3);
}

void CGPrimitive::OnLButtonDown(UINT flags, int x, int y) {
    // The child is remembered before it gets the press, and drags and the button-up then go to it
    // even when the mouse has left its rectangle. A press that meets no child clears the old
    // capture.
    m_leftCaptured = ChildAtPoint(x, y);
    if (!m_leftCaptured) return;
    CPoint o;
    GetChildOffset(o);
    m_leftCaptured->OnLButtonDown(flags, x + o.x, y + o.y);
}

void CGPrimitive::OnLButtonDblClk(UINT flags, int x, int y) {
    m_leftCaptured = ChildAtPoint(x, y);
    if (!m_leftCaptured) return;
    CPoint o;
    GetChildOffset(o);
    m_leftCaptured->OnLButtonDblClk(flags, x + o.x, y + o.y);
}

void CGPrimitive::OnLButtonUp(UINT flags, int x, int y) {
    CGPrimitive* child = m_leftCaptured;
    if (!child) return;
    // The capture is dropped before the child is called, so a new capture made by its handler is
    // not wiped out afterwards.
    m_leftCaptured = nullptr;
    CPoint o;
    GetChildOffset(o);
    child->OnLButtonUp(flags, x + o.x, y + o.y);
}

void CGPrimitive::OnMouseDrag(UINT flags, int x, int y) {
    if (!m_leftCaptured) return;
    CPoint o;
    GetChildOffset(o);
    m_leftCaptured->OnMouseDrag(flags, x + o.x, y + o.y);
}

void CGPrimitive::OnRButtonDown(UINT flags, int x, int y) {
    m_rightCaptured = ChildAtPoint(x, y);
    if (!m_rightCaptured) return;
    CPoint o;
    GetChildOffset(o);
    m_rightCaptured->OnRButtonDown(flags, x + o.x, y + o.y);
}

void CGPrimitive::OnRButtonDblClk(UINT flags, int x, int y) {
    m_rightCaptured = ChildAtPoint(x, y);
    if (!m_rightCaptured) return;
    CPoint o;
    GetChildOffset(o);
    m_rightCaptured->OnRButtonDblClk(flags, x + o.x, y + o.y);
}

void CGPrimitive::OnRButtonUp(UINT flags, int x, int y) {
    if (!m_rightCaptured) return;
    CPoint o;
    GetChildOffset(o);
    // Here the capture lasts until the call is over. A child that unlinks itself in its handler is
    // therefore still known to ForgetChild, which then also stops the repeat timer.
    m_rightCaptured->OnRButtonUp(flags, x + o.x, y + o.y);
    m_rightCaptured = nullptr;
}

void CGPrimitive::OnMouseHover(int x, int y) {
    if (!HasState(GS_ACTIVE)) return;
    // Being visible is enough here, so a child that is shown but not active still gets the mouse
    // and can display its help text.
    CGPrimitive* under = ChildAtPointInState(x, y, GS_VISIBLE);
    CPoint o;
    GetChildOffset(o);
    if (under != m_hovered) {
        // The old child is left before the new one is entered. In the other order, leaving would
        // overwrite the status text and tooltip that the new child has just set.
        if (m_hovered) m_hovered->OnMouseLeave(x + o.x, y + o.y);
        if (under) under->OnMouseEnter(x + o.x, y + o.y);
        m_hovered = under;
    }
    if (under) under->OnMouseHover(x + o.x, y + o.y);
}

void CGPrimitive::OnMouseEnter(int x, int y) {
    SetCursor(IDC_ARROW);
    ShowHelp();
}

void CGPrimitive::OnMouseLeave(int x, int y) {
    // Only a gadget with help text changed the status line on entry, so only such a gadget resets
    // it. If the string resource is missing or empty, the built-in word is used.
    if (m_helpText) {
        if (CGRoot* root = GetRoot()) {
            CString ready;
            if (!ready.LoadString(57345) || ready.IsEmpty()) ready = "Ready";
            root->SetStatusText(ready);
            root->SetToolTipGadget(nullptr);
        }
    }
    if (m_hovered) {
        CPoint o;
        GetChildOffset(o);
        CGPrimitive* hovered = m_hovered;
        // The pointer is cleared before the call, and the call repeats this one level down, so the
        // whole chain of hovered gadgets is left.
        m_hovered = nullptr;
        hovered->OnMouseLeave(x + o.x, y + o.y);
    }
}

// ---- Keys, timers, notifications ---------------------------------------------------------

void CGPrimitive::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (!HasState(GS_ACTIVE) || !GetFirstChild()) return;
    // A captured child gets the keys alone; otherwise they go to all active children, and each of
    // these decides what to do with them.
    if (m_leftCaptured) {
        m_leftCaptured->OnKeyDown(key, repeatCount, flags);
        return;
    }
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        if (c->HasState(GS_ACTIVE)) c->OnKeyDown(key, repeatCount, flags);
    });
}

void CGPrimitive::OnKeyUp(UINT key, UINT repeatCount, UINT flags) {
    if (!HasState(GS_ACTIVE) || !GetFirstChild()) return;
    if (m_leftCaptured) {
        m_leftCaptured->OnKeyUp(key, repeatCount, flags);
        return;
    }
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        if (c->HasState(GS_ACTIVE)) c->OnKeyUp(key, repeatCount, flags);
    });
}

void CGPrimitive::OnTimer(UINT_PTR timerId) {
    // Repeat ticks belong to the gadget being held down, so they follow the captured path only.
    // Other timers reach the visible children.
    if (timerId == GRT_REPEAT) {
        if (m_leftCaptured) m_leftCaptured->OnTimer(timerId);
        return;
    }
    ForEachPrimitiveChild(this, false, [&](CGPrimitive* c) {
        if (c->GetState() & GS_VISIBLE) c->OnTimer(timerId);
    });
}

void CGPrimitive::OnNotify(int code, void* data) {
    // State is not tested, so hidden gadgets hear notifications as well.
    ForEachPrimitiveChild(this, false, [&](CGPrimitive* c) { c->OnNotify(code, data); });
}

void CGPrimitive::NotifyChildrenExcept(CGPrimitive* sender, int code, void* data) {
    ForEachPrimitiveChild(this, false, [&](CGPrimitive* c) {
        // Only a direct child can be left out; a sender deeper in the tree still gets the
        // notification through its parent.
        if (c != sender) c->OnNotify(code, data);
    });
}

void CGPrimitive::StartRepeatTimer(UINT_PTR timerId, UINT periodMs) {
    // While one repeat timer runs, a further start is ignored and the first period stays in force.
    if (g_repeatTimerId) return;
    CWnd* window = GetWindow();
    if (!window || !window->GetSafeHwnd()) return;
    window->SetTimer(timerId, periodMs);
    // Both values are kept because KillTimer needs them, and the gadget that started the timer may
    // be gone by then.
    g_repeatTimerId = timerId;
    g_repeatTimerWindow = window->GetSafeHwnd();
}

void CGPrimitive::StopRepeatTimer() {
    StopProgramRepeatTimer();
}

// ---- Focus ------------------------------------------------------------------------------

BOOL CGPrimitive::CanFocus() {
    // A container can take the focus if one of its children can. Without children this version
    // answers FALSE, so a gadget that takes the focus itself has to override it.
    if (!HasState(GS_ACTIVE)) return FALSE;
    BOOL can = FALSE;
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        if (!can && c->CanFocus()) can = TRUE;
    });
    return can;
}

int CGPrimitive::FocusFirst() {
    if (!HasState(GS_ACTIVE)) return 0;
    CGPrimitive* target = nullptr;
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        if (!target && c->CanFocus()) target = c;
    });
    // The search goes down one level per call until an override takes the focus. Reaching a gadget
    // with no suitable child gives 0.
    return target ? target->FocusFirst() : 0;
}

int CGPrimitive::FocusLast() {
    if (!HasState(GS_ACTIVE)) return 0;
    CGPrimitive* target = nullptr;
    // Walks backwards, so that moving to the previous gadget enters a group at its last member.
    ForEachPrimitiveChild(this, false, [&](CGPrimitive* c) {
        if (!target && c->CanFocus()) target = c;
    });
    return target ? target->FocusLast() : 0;
}

int CGPrimitive::FocusNext() {
    CGCore* parentNode = GetParent();
    CGPrimitive* parent = PrimitiveParent(this);
    int answer = 0;
    CGCore* s = this;
    do {
        s = s->GetNext();
        // Coming round to the first child means that this group is used up, so the parent is asked
        // to move on before the focus wraps. With children A, B and C, leaving C asks the parent
        // first, and A is tried only if that gives 0.
        if (parentNode && s == parentNode->GetFirstChild() && parent) {
            answer = parent->FocusNext();
            if (answer) return answer;
        }
        if (s->IsKindOf(GRECORD(CGPrimitive))) {
            CGPrimitive* p = static_cast<CGPrimitive*>(s);
            if (p->CanFocus()) return p->FocusFirst();
        }
    } while (s != this);
    // The ring is tested up to and including this gadget, so a lone focusable gadget gets the
    // focus back.
    return answer;
}

int CGPrimitive::FocusPrevious() {
    CGCore* parentNode = GetParent();
    CGPrimitive* parent = PrimitiveParent(this);
    int answer = 0;
    CGCore* s = this;
    do {
        // The test stands before the step, unlike in FocusNext, because going backwards the group
        // is left from its first child. From B the focus goes to A; from A the parent is asked
        // first.
        if (parentNode && s == parentNode->GetFirstChild() && parent) {
            answer = parent->FocusPrevious();
            if (answer) return answer;
        }
        s = s->GetPrevious();
        if (s->IsKindOf(GRECORD(CGPrimitive))) {
            CGPrimitive* p = static_cast<CGPrimitive*>(s);
            if (p->CanFocus()) return p->FocusLast();
        }
    } while (s != this);
    return answer;
}

// ---- Help, cursor, scrolling ---------------------------------------------------------------

void CGPrimitive::SetHelpText(const char* text) {
    // The string is created on first use. Its mere presence marks a gadget as having help, so an
    // empty text still counts.
    if (!m_helpText) m_helpText = std::make_unique<CString>();
    *m_helpText = text;
}

void CGPrimitive::SetHelpTextFromResource(UINT stringId) {
    CString text;
    text.LoadString(stringId);
    SetHelpText(text);
}

void CGPrimitive::GetStatusText(CString& text) {
    text.Empty();
    if (!m_helpText) return;
    // The first line is for the status bar and the rest for the tooltip. "Save\nSave the file"
    // gives "Save" here and "Save the file" in GetToolTipText; without a line break the whole text
    // goes to the status bar and the tooltip stays empty.
    int lf = m_helpText->Find('\n');
    text = lf < 0 ? *m_helpText : m_helpText->Left(lf);
}

void CGPrimitive::GetToolTipText(CString& text) {
    text.Empty();
    if (!m_helpText) return;
    int lf = m_helpText->Find('\n');
    if (lf >= 0) text = m_helpText->Mid(lf + 1);
}

void CGPrimitive::ShowHelp() {
    if (!m_helpText) return;
    CGRoot* root = GetRoot();
    if (!root) return;
    CString status;
    GetStatusText(status);
    root->SetStatusText(status);
    root->SetToolTipGadget(this);
}

void CGPrimitive::SetCursor(LPCSTR systemCursorId) {
    if (CGRoot* root = GetRoot()) root->SetCursor(systemCursorId);
}

void CGPrimitive::SetCursorResource(UINT cursorId) {
    if (CGRoot* root = GetRoot()) root->SetCursorResource(cursorId);
}

int CGPrimitive::RequestScroll(int a, int b, int c, int d) {
    if (!g_scrollManagerRecord) return 0;
    CGCore* manager = FindAncestorOfKind(g_scrollManagerRecord);
    // The request goes to the ancestor whose class was registered with SetScrollManagerRecord. The
    // test against this keeps a manager without its own version from calling itself forever.
    if (manager && manager != this) static_cast<CGPrimitive*>(manager)->RequestScroll(a, b, c, d);
    return 0;
}

CGPrimitive* CGPrimitive::SetScrollTarget(CGPrimitive* gadget) {
    CGRoot* root = GetRoot();
    return root ? root->ExchangeScrollTarget(gadget) : nullptr;
}

// ---- Drag and drop ------------------------------------------------------------------------

BOOL CGPrimitive::CanAcceptDrop(CGPrimitive* source) {
    CGPrimitive* parent = PrimitiveParent(this);
    // By default the question climbs to the parent, and it ends in FALSE if no ancestor decides.
    return parent ? parent->CanAcceptDrop(source) : FALSE;
}

void CGPrimitive::AcceptDrop(CGPrimitive* source) {
    // Climbs the same way as CanAcceptDrop, so the drop arrives at an ancestor that accepted on
    // behalf of its child.
    if (CGPrimitive* parent = PrimitiveParent(this)) parent->AcceptDrop(source);
}

CGPrimitive* CGPrimitive::FindDropTarget(CGPrimitive* source, int x, int y) {
    BOOL self = CanAcceptDrop(source);
    if (CGPrimitive* child = ChildAtPointInState(x, y, GS_VISIBLE)) {
        CPoint o;
        GetChildOffset(o);
        // The deepest gadget that accepts wins, and this one is the answer only when nothing below
        // it does. A plain child inside an accepting container can be returned, since its default
        // answer comes from that container.
        if (CGPrimitive* hit = child->FindDropTarget(source, x + o.x, y + o.y)) return hit;
    }
    return self ? this : nullptr;
}

CGPrimitive* CGPrimitive::FindDropTargetAt(int x, int y) {
    CGRoot* root = GetRoot();
    if (!root) return nullptr;
    CPoint origin;
    // The point is in the space of m_rect, and the root searches in its own, so the origin is
    // added first.
    GetOriginInRoot(origin);
    return root->FindDropTarget(this, x + origin.x, y + origin.y);
}

void CGPrimitive::EraseDragImage(CDC* dc) {
    CDC* back = GetBackDC();
    if (!dc || !back) return;
    const CRect& r = g_drag.imageRect;
    // The old picture is brought back from the back buffer, so the drag image itself must not be
    // drawn there.
    dc->BitBlt(r.left, r.top, r.Width(), r.Height(), back, r.left, r.top, SRCCOPY);
}

// ---- Editing ------------------------------------------------------------------------------

void CGPrimitive::BeginEdit() {
    // The callback runs before the value is read, so it can still change the text that the editor
    // will show.
    FireCallback(GEV_EDIT_BEGIN);
    CRect r;
    GetRectInRoot(r);
    int f = GetFrameWidth();
    // The editor is set inside the frame, so that the border stays visible around it.
    r.DeflateRect(f, f);
    CString text;
    GetValueText(text);
    if (HasState(GS_PASSWORD))
        ShowPasswordEditor(r.left, r.top, r.right, r.bottom, GetFont(0), text, 0);
    else
        ShowTextEditor(r.left, r.top, r.right, r.bottom, GetFont(0), text, 0);
}

CWnd* CGPrimitive::ShowTextEditor(int left, int top, int right, int bottom, CGFont* font,
                                  const char* text, int margin) {
    CGRoot* root = GetRoot();
    // The gadget passes itself as the owner, and the root keeps that reference until the edit ends
    // or LeaveRoot has it dropped. Without a root there is no editor, and the answer is null.
    return root ? root->ShowTextEditorFor(this, left, top, right, bottom, font, text, margin)
                : nullptr;
}

CWnd* CGPrimitive::ShowPasswordEditor(int left, int top, int right, int bottom, CGFont* font,
                                      const char* text, int margin) {
    CGRoot* root = GetRoot();
    return root ? root->ShowPasswordEditorFor(this, left, top, right, bottom, font, text, margin)
                : nullptr;
}

CWnd* CGPrimitive::ShowComboEditor(int left, int top, int right, int bottom, int dropHeight,
                                   CGFont* font, int count, const char* const* texts,
                                   const int* valueMap, int currentValue, BOOL open) {
    CGRoot* root = GetRoot();
    return root ? root->ShowComboEditorFor(this, left, top, right, bottom, dropHeight, font, count,
                                           texts, valueMap, currentValue, open)
                : nullptr;
}

void CGPrimitive::EndEdit(int endCode) {
    if (CGRoot* root = GetRoot()) root->EndEdit(endCode);
}

// ---- Arranging -----------------------------------------------------------------------------

void CGPrimitive::ArrangeChildren() {
    // The base class moves nothing itself; it gives a callback the chance to place the children.
    FireCallback(GEV_ARRANGE);
}

void CGPrimitive::ArrangeTree() {
    // A hidden gadget is skipped with its whole subtree, so it has to be arranged again when it is
    // shown. The parent goes before its children, because their layout may depend on the size it
    // gives them.
    if (!(m_state & GS_VISIBLE)) return;
    ArrangeChildren();
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) { c->ArrangeTree(); });
}

// ---- Print geometry --------------------------------------------------------------------------

void CGPrimitive::SetPrintSize(int width, int height) {
    m_printRect.right = m_printRect.left + width;
    m_printRect.bottom = m_printRect.top + height;
}

void CGPrimitive::SetPrintWidth(int width) {
    m_printRect.right = m_printRect.left + width;
}
void CGPrimitive::SetPrintHeight(int height) {
    m_printRect.bottom = m_printRect.top + height;
}

void CGPrimitive::SetPrintRect(int x, int y, int width, int height) {
    m_printRect.SetRect(x, y, x + width, y + height);
}

void CGPrimitive::MovePrintTo(int x, int y) {
    int w = m_printRect.Width(), h = m_printRect.Height();
    m_printRect.SetRect(x, y, x + w, y + h);
}

void CGPrimitive::GetPrintChildOffset(CPoint& offset) {
    // The print methods repeat the screen geometry with m_printRect in place of m_rect, so a
    // change to one set usually has to be made in the other.
    offset = CPoint(-m_printRect.left, -m_printRect.top);
}

void CGPrimitive::GetPrintOriginInRoot(CPoint& origin) {
    CGPrimitive* parent = PrimitiveParent(this);
    if (!parent) {
        origin = CPoint(0, 0);
        return;
    }
    CPoint parentOrigin, parentOffset;
    parent->GetPrintOriginInRoot(parentOrigin);
    parent->GetPrintChildOffset(parentOffset);
    origin = CPoint(parentOrigin.x - parentOffset.x, parentOrigin.y - parentOffset.y);
}

void CGPrimitive::GetPrintRectInRoot(CRect& rect) {
    CPoint origin;
    GetPrintOriginInRoot(origin);
    rect = m_printRect;
    rect.OffsetRect(origin.x, origin.y);
}

void CGPrimitive::GetPrintVisibleRect(CRect& rect) {
    rect = m_printRect;
    for (CGPrimitive* a = PrimitiveParent(this); a; a = PrimitiveParent(a)) {
        CPoint offset;
        a->GetPrintChildOffset(offset);
        // Works as in GetVisibleRect: lift the rectangle one level, then cut it to that ancestor,
        // until nothing is left or the top is reached.
        rect.OffsetRect(-offset.x, -offset.y);
        CRect cut;
        if (!::IntersectRect(&cut, &rect, &a->m_printRect)) {
            rect.SetRectEmpty();
            return;
        }
        rect = cut;
    }
}

void CGPrimitive::ClipToPrintVisible(CDC* dc) {
    CRect visible;
    GetPrintVisibleRect(visible);
    ClipDCToRect(dc, visible);
}

void CGPrimitive::ScalePrintRectFromScreen(int scale) {
    // All four edges are scaled, so position and size grow together. At scale 4 the rectangle (10,
    // 5, 30, 15) becomes (40, 20, 120, 60).
    m_printRect.SetRect(m_rect.left * scale, m_rect.top * scale, m_rect.right * scale,
                        m_rect.bottom * scale);
}

void CGPrimitive::ScaleChildrenPrintSize(int scale) {
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        if (c->GetState() & GS_VISIBLE)
            c->SetPrintSize(scale * c->GetWidth(), scale * c->GetHeight());
    });
}

void CGPrimitive::ArrangePrintChildren(int scale) {
    // The event comes first, so that screen rectangles changed by a callback are the ones scaled
    // below.
    FireCallback(GEV_ARRANGE);
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) {
        if (c->GetState() & GS_VISIBLE) c->ScalePrintRectFromScreen(scale);
    });
}

void CGPrimitive::ArrangePrintTree(int scale) {
    if (!(m_state & GS_VISIBLE)) return;
    // Each level sets the print rectangles of its children only, so the caller must give the
    // topmost gadget its own before this runs.
    ArrangePrintChildren(scale);
    ForEachPrimitiveChild(this, true, [&](CGPrimitive* c) { c->ArrangePrintTree(scale); });
}

void CGPrimitive::PrintTree(CDC* dc, CPrintInfo* info) {
    if (!(GetEffectiveState() & GS_VISIBLE)) return;
    CRect visible;
    GetPrintVisibleRect(visible);
    if (visible.IsRectEmpty()) return;
    // Unlike DrawTree, this sets no clip region, so a DrawPrint that needs one has to call
    // ClipToPrintVisible.
    DrawPrint(dc, info);
    ForEachPrimitiveChild(this, false, [&](CGPrimitive* c) { c->PrintTree(dc, info); });
}

int CGPrimitive::GetRootPrintOption() {
    CGRoot* root = GetRoot();
    return root ? root->m_printOption : 0;
}
