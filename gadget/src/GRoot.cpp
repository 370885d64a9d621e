/*
 * Connects a gadget tree to one window. The tree is drawn into a back buffer and painting copies
 * that buffer to the screen; a resize drops the buffer, and the next paint creates it again, lays
 * out the tree and draws it. Mouse and key events enter the tree only while the buffer exists,
 * with the window context held for the length of the dispatch. The root also owns the popup
 * editors and tracks the mouse capture, the tooltip gadget and the scroll target, which must be
 * forgotten when their gadgets leave the tree.
 */
#include "gadget/GRoot.h"
#include "gadget/GEditors.h"
#include "gadget/GRootMaster.h"

#include "platform/Clipboard.h"
#include "platform/Cursor.h"
#include "platform/Input.h"
#include "platform/Print.h"
#include "platform/WindowDC.h"

#include <new>

GADGET_IMPLEMENT_CLASS(CGRoot, CGGroup);

namespace {
const COLORREF kRootBackground = 0x025E5E5E;
// Only a starting rectangle: the editors are created without WS_VISIBLE and get their real place
// when they are shown.
const RECT kEditorStart = {10, 30, 140, 80};
} // namespace

// The root starts with an empty size and takes the window's client size when a paint allocates the
// back buffer.
CGRoot::CGRoot(CGCore* parent, int id, DWORD state, CWnd* window, BOOL editors)
    : CGGroup(parent, id, state, 0, 0, 0, 0, 0, 0, kRootBackground), m_editors(editors) {
    if (window) AttachWindow(window);
}

CGRoot::CGRoot(CGCore* parent, int id, DWORD state, int backgroundFlag, COLORREF backgroundColour,
               CWnd* window, BOOL editors)
    : CGGroup(parent, id, state, 0, 0, 0, 0, 0, backgroundFlag, backgroundColour),
      m_editors(editors) {
    if (window) AttachWindow(window);
}

CGRoot::~CGRoot() {
    HideToolTip();
    OnCaptureLost();
    DropEditors();
    FreeBackDC();
    if (m_windowDC && m_window) m_window->ReleaseDC(m_windowDC);
    m_windowDC = nullptr;
}

void CGRoot::Release() {
    HideToolTip();
    OnCaptureLost();
    // The context has to go back while m_window is still set, since the window is needed to
    // release it.
    if (m_windowDC && m_window) m_window->ReleaseDC(m_windowDC);
    m_windowDC = nullptr;
    // With the count at zero, a HeldDC still on the stack finds nothing left to give back when it
    // ends.
    m_dcUseCount = 0;
    m_window = nullptr;
    FreeBackDC();
    DropEditors();
    m_scrollTarget = nullptr;
    m_toolTipGadget = nullptr;
    CGPrimitive::Release();
}

// Each window is destroyed before its object is freed. Editors that were never created are
// skipped, so a repeated call does nothing.
void CGRoot::DropEditors() {
    if (m_combo) m_combo->DestroyWindow();
    if (m_textEdit) m_textEdit->DestroyWindow();
    if (m_passwordEdit) m_passwordEdit->DestroyWindow();
    m_combo.reset();
    m_textEdit.reset();
    m_passwordEdit.reset();
}

void CGRoot::AttachWindow(CWnd* window) {
    m_window = window;
    // Child windows need an existing parent handle. A window attached before it has one gets no
    // editors until AttachWindow is called again.
    if (m_editors && window && window->GetSafeHwnd()) {
        if (!m_textEdit) {
            auto edit = std::make_unique<CTextEdit>();
            if (edit->Create(WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                             kEditorStart, window, IDC_GADGET_TEXT_EDIT))
                m_textEdit = std::move(edit);
        }
        if (!m_passwordEdit) {
            auto edit = std::make_unique<CPasswdEdit>();
            if (edit->Create(WS_CHILD | ES_PASSWORD | ES_AUTOVSCROLL | ES_AUTOHSCROLL, kEditorStart,
                             window, IDC_GADGET_PASSWORD_EDIT))
                m_passwordEdit = std::move(edit);
        }
        if (!m_combo) {
            auto combo = std::make_unique<CCombo>();
            if (combo->Create(WS_CHILD | CBS_DROPDOWNLIST, kEditorStart, window, IDC_GADGET_COMBO))
                m_combo = std::move(combo);
        }
    }
    m_dirty = TRUE;
}

// ---- Back buffer and window context ---------------------------------------------

BOOL CGRoot::AllocateBackDC(CDC* dc, const CRect& client) {
    // The root takes the client size even if the allocation below fails.
    SetPositionAndSize(0, 0, client.Width(), client.Height());
    m_backWidth = client.Width();
    m_backHeight = client.Height();
    auto context = std::unique_ptr<CDC>(new (std::nothrow) CDC);
    auto bitmap = std::unique_ptr<CBitmap>(new (std::nothrow) CBitmap);
    // The bitmap is at least 1 by 1, so an empty client area still gets a buffer. The members are
    // set only after each part has succeeded, so a failure leaves m_backDC null and the next paint
    // tries again.
    bool made = context && bitmap && context->CreateCompatibleDC(dc) &&
                bitmap->CreateCompatibleBitmap(dc, m_backWidth > 0 ? m_backWidth : 1,
                                               m_backHeight > 0 ? m_backHeight : 1);
    if (!made) {
        if (context) context->DeleteDC();
        // Reported once until an allocation succeeds again, not from every
        // paint that retries.
        if (!m_allocFailureShown) {
            m_allocFailureShown = true;
            ReportOutOfMemory("AllocateBackDC()");
        }
        return FALSE;
    }
    m_allocFailureShown = false;
    context->SelectObject(bitmap.get());
    m_backDC = std::move(context);
    m_backBitmap = std::move(bitmap);
    return TRUE;
}

void CGRoot::FreeBackDC() {
    // Whatever was held or repeating belonged to the picture that is gone.
    if (m_backDC) OnCaptureLost();
    // The context goes first because GDI does not delete a bitmap that is still selected into one.
    if (m_backDC) m_backDC->DeleteDC();
    m_backDC.reset();
    m_backBitmap.reset();
}

// Calls nest by counting. A click handler that refreshes a gadget takes the count from 1 to 2 and
// back to 1, and the context is released only when the outermost holder ends. Without a window
// nothing is counted.
CDC* CGRoot::AcquireDC() {
    if (!m_window) return m_windowDC;
    if (!m_windowDC) m_windowDC = m_window->GetDC();
    ++m_dcUseCount;
    return m_windowDC;
}

void CGRoot::ReleaseDC() {
    if (m_dcUseCount > 0) --m_dcUseCount;
    if (m_dcUseCount > 0) return;
    if (m_windowDC && m_window) m_window->ReleaseDC(m_windowDC);
    m_windowDC = nullptr;
}

namespace {
// Holds the root's window context for the time of one dispatch.
class HeldDC {
public:
    explicit HeldDC(CGRoot* root) : m_root(root) { m_root->AcquireDC(); }
    ~HeldDC() { m_root->ReleaseDC(); }

private:
    CGRoot* m_root;
};
} // namespace

void CGRoot::OnPaint() {
    if (!m_window) return;
    CPaintDC dc(m_window);
    PaintTo(&dc);
}

// Layout runs only when a new buffer was made, and drawing only when the buffer is new or marked
// dirty; other paints just copy. If the buffer could not be allocated, nothing is drawn.
void CGRoot::PaintTo(CDC* dc) {
    if (!m_window || !dc) return;
    CRect client;
    m_window->GetClientRect(&client);
    if (!m_backDC && AllocateBackDC(dc, client)) {
        m_dirty = TRUE;
        SetSize(client.Width(), client.Height());
        ArrangeTree();
    }
    if (m_dirty && m_backDC) {
        DrawTree(m_backDC.get());
        m_dirty = FALSE;
    }
    if (m_backDC) {
        // RefreshGadget sets a clip for a single gadget on this same buffer, so the clip is set to
        // the whole client area before the copy.
        ClipDCToRect(m_backDC.get(), client);
        dc->BitBlt(0, 0, client.Width(), client.Height(), m_backDC.get(), 0, 0, SRCCOPY);
    }
}

void CGRoot::OnSize(UINT type, int width, int height) {
    // The new size is not used here, because the next paint reads it from the window. Until that
    // paint, HasInput is false and input is ignored.
    FreeBackDC();
}

BOOL CGRoot::OnEraseBkgnd(CDC* dc) {
    EraseBackground(dc);
    return TRUE;
}

void CGRoot::Redraw() {
    CGPrimitive::Redraw();
}

void CGRoot::Refresh() {
    RefreshGadget(this);
}

// Draws one gadget with its children into the buffer and copies that part straight to the window,
// without waiting for a paint message. If there is no window context the buffer is still updated.
void CGRoot::RefreshGadget(CGPrimitive* gadget) {
    if (!gadget) return;
    HeldDC held(this);
    if (m_backDC) gadget->DrawTree(m_backDC.get());
    if (m_backDC && m_windowDC) {
        gadget->ClipToVisible(m_windowDC);
        gadget->ClipToVisible(m_backDC.get());
        gadget->BlitToWindow(m_windowDC, m_backDC.get());
    }
    // The copy may have painted over an open editor, so it has to draw itself again.
    if (m_textEdit && m_textEdit->IsEditing()) m_textEdit->Invalidate(TRUE);
    if (m_passwordEdit && m_passwordEdit->IsEditing()) m_passwordEdit->Invalidate(TRUE);
    if (m_combo && m_combo->IsEditing()) m_combo->Invalidate(TRUE);
}

// ---- Input -----------------------------------------------------------------------------

BOOL CGRoot::HasInput() const {
    // Before the first paint there is no layout to hit, so a missing buffer counts as no input.
    return GetFirstChild() && m_backDC;
}

void CGRoot::OnLButtonDown(UINT flags, int x, int y) {
    if (!HasInput()) return;
    HeldDC held(this);
    BringToForeground();
    // Closing the editors commits a pending edit before the clicked gadget sees the press.
    CloseEditors();
    HideToolTip();
    // This must follow HideToolTip, which releases any capture the window holds. With the capture
    // set, moves and the release still arrive when the pointer leaves the window.
    if (m_window) m_window->SetCapture();
    CGPrimitive::OnLButtonDown(flags, x, y);
}

void CGRoot::OnLButtonDblClk(UINT flags, int x, int y) {
    if (!HasInput()) return;
    HeldDC held(this);
    if (m_window) m_window->SetCapture();
    CloseEditors();
    CGPrimitive::OnLButtonDblClk(flags, x, y);
}

void CGRoot::OnLButtonUp(UINT flags, int x, int y) {
    if (!HasInput()) return;
    HeldDC held(this);
    // Releasing first does not lose the held gadget: m_releasingCapture makes OnCaptureLost ignore
    // this release, so the dispatch below still finds the captured chain.
    ReleaseOwnCapture();
    CGPrimitive::OnLButtonUp(flags, x, y);
}

void CGRoot::OnRButtonDown(UINT flags, int x, int y) {
    if (!HasInput()) return;
    HeldDC held(this);
    CGPrimitive::OnRButtonDown(flags, x, y);
}

void CGRoot::OnRButtonDblClk(UINT flags, int x, int y) {
    if (!HasInput()) return;
    HeldDC held(this);
    CGPrimitive::OnRButtonDblClk(flags, x, y);
}

void CGRoot::OnRButtonUp(UINT flags, int x, int y) {
    if (!HasInput()) return;
    HeldDC held(this);
    CGPrimitive::OnRButtonUp(flags, x, y);
}

void CGRoot::OnMouseDrag(UINT flags, int x, int y) {
    if (!HasInput()) return;
    HeldDC held(this);
    // While a gadget is held, moves go to it and the hover tracking below stands still.
    if (m_leftCaptured) {
        CGPrimitive::OnMouseDrag(flags, x, y);
        return;
    }
    CGPrimitive* under = nullptr;
    POINT cursor;
    ::GetCursorPos(&cursor);
    // If another window covers this one at the cursor, no gadget counts as being under it, even
    // when the coordinates would hit one.
    if (m_window && ::WindowFromPoint(cursor) == m_window->GetSafeHwnd())
        under = ChildAtPointInState(x, y, GS_VISIBLE);
    CPoint o;
    GetChildOffset(o);
    // The old gadget is told of the leave before the new one is told of the enter. When the
    // pointer is over no gadget any more, the capture taken for a tooltip is given back.
    if (under != m_hovered) {
        if (m_hovered) m_hovered->OnMouseLeave(x + o.x, y + o.y);
        if (under)
            under->OnMouseEnter(x + o.x, y + o.y);
        else
            ReleaseOwnCapture();
        m_hovered = under;
    }
    if (under) under->OnMouseHover(x + o.x, y + o.y);
}

void CGRoot::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // While an editor is open the keys belong to it, and the gadgets see none of them.
    if (!HasInput() || IsAnyEditorEditing()) return;
    HeldDC held(this);
    CGPrimitive::OnKeyDown(key, repeatCount, flags);
}

void CGRoot::OnKeyUp(UINT key, UINT repeatCount, UINT flags) {
    if (!HasInput() || IsAnyEditorEditing()) return;
    HeldDC held(this);
    CGPrimitive::OnKeyUp(key, repeatCount, flags);
}

void CGRoot::OnTimer(UINT_PTR timerId) {
    switch (timerId) {
    case GRT_REPEAT:
        // Repeat ticks reach only a gadget held by the left button; a tick that arrives after the
        // capture was cleared does nothing.
        if (!m_backDC) return;
        if (m_leftCaptured) {
            HeldDC held(this);
            m_leftCaptured->OnTimer(timerId);
        }
        break;
    case GRT_TOOLTIP_DELAY:
        OnToolTipDelay();
        break;
    case GRT_TOOLTIP_SHOW:
        HideToolTip();
        break;
    default:
        break;
    }
}

int CGRoot::RequestScroll(int a, int b, int c, int d) {
    const GClassRecord* managerRecord = GetScrollManagerRecord();
    CGPrimitive* target = m_scrollTarget;
    // The target is first looked up in the tree, so one that is no longer part of it is not asked
    // anything. A failed test returns 0 and leaves open editors alone.
    if (!target || !managerRecord || !ContainsNode(target) || !target->IsKindOf(managerRecord) ||
        !target->CanScrollBy(a, b, c, d))
        return 0;
    HeldDC held(this);
    CloseEditors();
    return target->RequestScroll(a, b, c, d);
}

// Returns the old target so that a caller can restore it after a temporary change. Null means that
// there is nothing to scroll.
CGPrimitive* CGRoot::ExchangeScrollTarget(CGPrimitive* target) {
    CGPrimitive* previous = m_scrollTarget;
    m_scrollTarget = target;
    return previous;
}

void CGRoot::ClearCapturesBelow(CGPrimitive* gadget) {
    for (CGPrimitive* g = gadget; g;) {
        // The link to the next gadget is read before it is cleared, or the walk would end after
        // the first one.
        CGPrimitive* next = g->m_leftCaptured;
        g->m_leftCaptured = nullptr;
        g->m_rightCaptured = nullptr;
        g = next;
    }
}

void CGRoot::ReleaseOwnCapture() {
    // A capture held by a different window is left alone. ReleaseCapture notifies the window while
    // it runs, which is why the flag is set around the call.
    if (!m_window || CWnd::GetCapture() != m_window) return;
    m_releasingCapture = true;
    ::ReleaseCapture();
    m_releasingCapture = false;
}

// Handles a capture taken away from outside: the repeat timer stops and the chain of held gadgets
// is cleared. Releases made by the root itself are skipped, as their callers still need the chain.
void CGRoot::OnCaptureLost() {
    if (m_releasingCapture) return;
    StopProgramRepeatTimer();
    ClearCapturesBelow(this);
}

// Has to run while the subtree is still linked, because membership is tested with ContainsNode.
// Editors whose owner leaves are abandoned rather than committed, so no result is delivered
// through Commit.
void CGRoot::ForgetSubtree(const CGPrimitive* gadget) {
    if (!gadget) return;
    if (m_textEdit && m_textEdit->m_owner && gadget->ContainsNode(m_textEdit->m_owner))
        m_textEdit->Abandon();
    if (m_passwordEdit && m_passwordEdit->m_owner && gadget->ContainsNode(m_passwordEdit->m_owner))
        m_passwordEdit->Abandon();
    if (m_combo && m_combo->m_owner && gadget->ContainsNode(m_combo->m_owner)) m_combo->Abandon();
    if (m_scrollTarget && gadget->ContainsNode(m_scrollTarget)) m_scrollTarget = nullptr;
    if (m_toolTipGadget && gadget->ContainsNode(m_toolTipGadget))
        HideToolTip(), m_toolTipGadget = nullptr;
    // A held gadget that leaves: its repeat must not outlive it.
    for (CGPrimitive* g = m_leftCaptured; g; g = g->m_leftCaptured) {
        if (gadget->ContainsNode(g)) {
            StopProgramRepeatTimer();
            break;
        }
    }
}

// ---- Popup editors -------------------------------------------------------------------

CWnd* CGRoot::ShowTextEditorFor(CGPrimitive* gadget, int left, int top, int right, int bottom,
                                CGFont* font, const char* text, int margin) {
    // Null tells the caller that no editor exists, either because the root was made without
    // editors or because creation failed. The returned window stays owned by the root.
    if (!m_textEdit) return nullptr;
    m_textEdit->Show(gadget, left, top, right, bottom, font, text, margin);
    return m_textEdit.get();
}

CWnd* CGRoot::ShowPasswordEditorFor(CGPrimitive* gadget, int left, int top, int right, int bottom,
                                    CGFont* font, const char* text, int margin) {
    if (!m_passwordEdit) return nullptr;
    m_passwordEdit->Show(gadget, left, top, right, bottom, font, text, margin);
    return m_passwordEdit.get();
}

CWnd* CGRoot::ShowComboEditorFor(CGPrimitive* gadget, int left, int top, int right, int bottom,
                                 int dropHeight, CGFont* font, int count, const char* const* texts,
                                 const int* valueMap, int currentValue, BOOL open) {
    if (!m_combo) return nullptr;
    m_combo->Show(gadget, left, top, right, bottom, dropHeight, font, count, texts, valueMap,
                  currentValue, open);
    return m_combo.get();
}

void CGRoot::EndEdit(int endCode) {
    if (m_textEdit) m_textEdit->Commit(endCode);
}

void CGRoot::CloseEditors() {
    if (m_textEdit && m_textEdit->IsEditing()) EndEdit(GEE_BY_ROOT);
    if (m_passwordEdit && m_passwordEdit->IsEditing()) m_passwordEdit->Commit(GEE_BY_ROOT);
    if (m_combo && m_combo->IsEditing()) m_combo->Commit(GEE_BY_ROOT);
}

BOOL CGRoot::IsAnyEditorEditing() const {
    return (m_textEdit && m_textEdit->IsEditing()) ||
           (m_passwordEdit && m_passwordEdit->IsEditing()) || (m_combo && m_combo->IsEditing());
}

// Finishes at most one editor per call, in the order text, password, combo. The context is held so
// that drawing done on the way can use it.
void CGRoot::FinishEdit(WPARAM ignored, LPARAM endCode) {
    HeldDC held(this);
    if (m_textEdit && m_textEdit->IsEditing())
        m_textEdit->Release(ignored, endCode);
    else if (m_passwordEdit && m_passwordEdit->IsEditing())
        m_passwordEdit->Release(ignored, endCode);
    else if (m_combo && m_combo->IsEditing())
        m_combo->Release(ignored, endCode);
}

// Clipboard commands go to the text editor alone. With only a password or combo editor open, Cut,
// Copy and Paste return 0.
LRESULT CGRoot::Cut() {
    return m_textEdit && m_textEdit->IsEditing() ? m_textEdit->SendMessage(WM_CUT) : 0;
}

LRESULT CGRoot::Copy() {
    return m_textEdit && m_textEdit->IsEditing() ? m_textEdit->SendMessage(WM_COPY) : 0;
}

LRESULT CGRoot::Paste() {
    return m_textEdit && m_textEdit->IsEditing() ? m_textEdit->SendMessage(WM_PASTE) : 0;
}

// ---- Tooltip ----------------------------------------------------------------------------

namespace {
bool IsWindowActive(CWnd* window) {
    if (!window) return false;
    // The active window is usually the top-level frame rather than the gadget window inside it, so
    // both are accepted.
    CWnd* active = CWnd::GetActiveWindow();
    return active && (active == window || active == window->GetTopLevelParent());
}
} // namespace

void CGRoot::SetToolTipGadget(CGPrimitive* gadget) {
    if (gadget && IsWindowActive(m_window)) {
        // Repeated calls for the same gadget do not restart the delay. A new gadget hides the old
        // tip, hands over its text at once and waits 300 ms before the tip shows.
        if (gadget != m_toolTipGadget) {
            if (m_toolTipGadget) HideToolTip();
            CString text;
            gadget->GetToolTipText(text);
            if (CGRootMaster* master = GetRootMaster()) master->SetToolTipText(text);
            m_window->SetTimer(GRT_TOOLTIP_DELAY, 300);
        }
        m_toolTipGadget = gadget;
        return;
    }
    HideToolTip();
    m_toolTipGadget = nullptr;
}

void CGRoot::OnToolTipDelay() {
    if (!m_window) return;
    // Window timers repeat until killed, and this one should fire once per gadget.
    m_window->KillTimer(GRT_TOOLTIP_DELAY);
    POINT cursor;
    ::GetCursorPos(&cursor);
    if (::WindowFromPoint(cursor) != m_window->GetSafeHwnd()) return;
    if (CGRootMaster* master = GetRootMaster()) master->ShowToolTip(TRUE);
    m_window->SetTimer(GRT_TOOLTIP_SHOW, 3000);
    // The capture lets the root notice the pointer leaving the window while the tip is up.
    // OnMouseDrag or HideToolTip gives it back.
    m_window->SetCapture();
}

void CGRoot::HideToolTip() {
    if (m_window) {
        ReleaseOwnCapture();
        m_window->KillTimer(GRT_TOOLTIP_DELAY);
        m_window->KillTimer(GRT_TOOLTIP_SHOW);
    }
    CGRootMaster* master = GetRootMaster();
    if (master && master->GetToolTip()) master->ShowToolTip(FALSE);
}

// ---- Window and frame -------------------------------------------------------------------

void CGRoot::SetText(const char* text) {
    if (!m_window) return;
    // The title goes to the owner window if there is one, otherwise to the direct parent, and not
    // to the gadget window itself.
    CWnd* target = m_window->GetOwner();
    if (!target) target = m_window->GetParent();
    if (target) target->SetWindowText(text);
}

int CGRoot::SetState(DWORD state) {
    // State 0 hides the frame, and 1 or 3 shows it. Other values, such as 2, are stored without
    // touching the frame.
    m_state = state;
    if (state == 0)
        ShowFrame(SW_HIDE);
    else if (state == 1 || state == 3)
        ShowFrame(SW_SHOW);
    return 0;
}

void CGRoot::ShowFrame(int showCommand) {
    if (!m_window) return;
    if (CWnd* frame = m_window->GetParent()) frame->ShowWindow(showCommand);
}

void CGRoot::BringToForeground() {
    if (!m_window) return;
    if (CWnd* top = m_window->GetTopLevelParent()) top->SetForegroundWindow();
}

void CGRoot::SetFramePlacement(const WINDOWPLACEMENT* placement) {
    if (!m_window || !placement) return;
    if (CWnd* frame = m_window->GetParent()) frame->SetWindowPlacement(placement);
}

namespace {
void ApplyCursor(CWnd* window, HCURSOR cursor) {
    if (!window || !cursor) return;
    HWND hwnd = window->GetSafeHwnd();
    if (reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCLP_HCURSOR)) == cursor) return;
    // The cursor is set on the window class, so it applies to other windows of that class too. The
    // direct SetCursor call makes it visible at once instead of at the next mouse move.
    SetClassLongPtr(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    ::SetCursor(cursor);
}
} // namespace

void CGRoot::SetCursor(LPCSTR systemCursorId) {
    ApplyCursor(m_window, LoadCursor(nullptr, systemCursorId));
}

void CGRoot::SetCursorResource(UINT cursorId) {
    ApplyCursor(m_window, LoadCursor(reinterpret_cast<HINSTANCE>(1),
                                     reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(cursorId))));
}

// Copies the back buffer as last drawn, so popup editors, which are separate windows, do not
// appear in the picture. Returns FALSE when there is no buffer or a step fails.
BOOL CGRoot::CopyToClipboard() {
    if (!m_backDC) return FALSE;
    auto copy = std::make_unique<CBitmap>();
    if (!copy->CreateCompatibleBitmap(m_backDC.get(), m_backWidth, m_backHeight)) return FALSE;
    CDC memory;
    if (!memory.CreateCompatibleDC(m_backDC.get())) return FALSE;
    CBitmap* old = memory.SelectObject(copy.get());
    memory.BitBlt(0, 0, m_backWidth, m_backHeight, m_backDC.get(), 0, 0, SRCCOPY);
    // The bitmap must be out of the memory context before the clipboard can take it.
    memory.SelectObject(old);
    memory.DeleteDC();
    CWnd* owner = GetGadgetMainWindow();
    if (!OpenClipboard(owner ? owner->GetSafeHwnd() : 0)) return FALSE;
    EmptyClipboard();
    BOOL placed = SetClipboardData(CF_BITMAP, copy->GetSafeHandle()) != nullptr;
    // The clipboard owns the bitmap once it took it.
    if (placed) copy->Detach();
    CloseClipboard();
    return placed;
}

// ---- Printing ---------------------------------------------------------------------------

int CGRoot::ComputePrintScale(CDC* dc) {
    // Whole steps of 120 dots per inch: 600 gives 5, while 96 gives 0 and is raised to 1. Without
    // a context the scale is 1.
    int scale = dc ? dc->GetDeviceCaps(LOGPIXELSY) / 120 : 1;
    return scale < 1 ? 1 : scale;
}

int CGRoot::BeginPrinting(CDC* dc, CPrintInfo* info) {
    // The scale is set before the pages are counted, so it is already in force when GetPageCount
    // runs.
    SetPrintScale(ComputePrintScale(dc));
    int pages = GetPageCount(dc);
    if (info) info->SetMaxPage(static_cast<UINT>(pages));
    return pages;
}

void CGRoot::Print(CDC* dc, CPrintInfo* info) {
    PrintTree(dc, info);
}

void CGRoot::DrawPrint(CDC* dc, CPrintInfo* info) {
    if (m_pagePrint) PrintPage(dc, info);
}

// ---- Key texts ----------------------------------------------------------------

namespace {
// The name of a key that is not a letter, digit or function key; null when
// it has none.
const char* NamedKey(UINT key) {
    switch (key) {
    case VK_BACK: return "Backspace";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
    case VK_MULTIPLY: return "Num *";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_DECIMAL: return "Num Del";
    case VK_DIVIDE: return "Num /";
    default: return nullptr;
    }
}
} // namespace

CString CGRoot::BuildKeyText(UINT key, bool ctrl, bool shift, bool alt) {
    CString name;
    // The ranges are virtual key codes, which match the characters only for capitals and digits. A
    // lower-case 'a' has the code of numpad 1 and would come out as "Num 1".
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        name.Format("%c", static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F12)
        name.Format("F%u", key - VK_F1 + 1);
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        name.Format("Num %u", key - VK_NUMPAD0);
    else if (const char* named = NamedKey(key))
        name = named;
    // A key without a name gives an empty text even with modifiers set, so pressing Ctrl alone
    // shows nothing.
    if (name.IsEmpty()) return name;
    CString text;
    // The order of the prefixes is fixed: VK_F5 with ctrl and shift gives "Ctrl+Shift+F5".
    if (ctrl) text += "Ctrl+";
    if (shift) text += "Shift+";
    if (alt) text += "Alt+";
    text += name;
    return text;
}

CString CGRoot::BuildKeyText(UINT key) {
    // A negative GetKeyState result means that the key is down.
    return BuildKeyText(key, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0,
                        GetKeyState(VK_MENU) < 0);
}
