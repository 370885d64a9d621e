/*
 * Puts a gadget tree, the cursor root, inside a modeless dialog that lives as long as its owner
 * keeps it. OnInitDialog builds the tree and fits the window around it; from then on the paint,
 * mouse and timer handlers pass their events to the root first and to CDialog afterwards. If the
 * tree could not be allocated, m_root stays null and the handlers skip it, leaving an empty but
 * working dialog. Closing hides the window, so the tree and the window position survive until the
 * next showing.
 */
#include "ControlDialog.h"

#include "GKQCursorControl.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"
#include "ViewerResource.h"

#include "gadget/GRootMaster.h"
#include "platform/Frame.h"
#include "platform/WindowDC.h"

#include <new>

CControlDialog::CControlDialog(CWnd* parent) : CDialog(IDD_CONTROL, parent) {}

// The root is detached while this object still exists, so the tree does not keep a pointer to a
// window that is going away when m_root is released.
CControlDialog::~CControlDialog() {
    if (m_root) m_root->AttachWindow(nullptr);
}

BOOL CControlDialog::CreateHidden(CWnd* parent) {
    return Create(IDD_CONTROL, parent);
}

BOOL CControlDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    try {
        m_root = std::make_unique<CGKQCursorRoot>(GetRootMaster(), nullptr);
        m_root->BuildTree();
    } catch (const std::bad_alloc&) {
        m_root.reset();
        ViewerFrameServices().ShowMessage(kMsgInsufficientMemory, nullptr);
        return TRUE;
    }
    CGCDlgFifoController* list = m_root->GetList();
    CRect outer, client;
    GetWindowRect(&outer);
    GetClientRect(&client);
    const int width = list ? list->GetWidth() : 0;
    const int height = list ? list->GetHeight() : 0;
    const POINT at = FrameClientOrigin();
    // The window must exceed the list by its own border and caption. For a list 300 wide, an outer
    // width of 216 and a client width of 200, the result is 300 + 216 - 200 = 316.
    SetWindowPos(nullptr, at.x, at.y, width + outer.Width() - client.Width(),
                 height + outer.Height() - client.Height(), SWP_NOZORDER | SWP_NOREDRAW);
    m_root->SetRect(0, 0, width, height);
    m_root->AttachWindow(this);
    return TRUE;
}

// Gives the origin in screen coordinates, or 0, 0 when the dialog has no parent.
POINT CControlDialog::FrameClientOrigin() const {
    POINT origin{0, 0};
    CWnd* owner = GetParent();
    if (!owner) return origin;
    // The frame's client area is its MDI area, below the menu and the tool
    // bar; a frame without one gives its own client origin.
    CWnd* area = owner;
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(owner); frame && frame->m_hWndMDIClient)
        if (CWnd* client = CWnd::FromHandle(frame->m_hWndMDIClient)) area = client;
    area->ClientToScreen(&origin);
    return origin;
}

void CControlDialog::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    // The frame was not yet placed when this window was made: the first
    // showing puts it at the top-left corner of the frame's client area;
    // later showings keep where the user moved it.
    if (!show || m_placed) return;
    m_placed = true;
    const POINT at = FrameClientOrigin();
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The base handler is not called, because it would end the dialog; hiding keeps it for reuse.
// Clearing the flag tells its holder that the dialog is no longer shown, so the flag must outlive
// this dialog.
void CControlDialog::OnCancel() {
    ShowWindow(SW_HIDE);
    if (m_shownFlag) *m_shownFlag = 0;
}

// A null fileText gives the plain title and ignores groupName. With control text "C", file "run1"
// and group "G2" the caption is "C[run1:G2]"; without a group it is "C[run1]".
void CControlDialog::SetTitle(const char* fileText, const char* groupName) {
    CString control, caption;
    control.LoadString(IDS_CONTROL_TITLE);
    if (!fileText)
        caption = control;
    else if (groupName)
        caption.Format("%s[%s:%s]", static_cast<const char*>(control), fileText, groupName);
    else
        caption.Format("%s[%s]", static_cast<const char*>(control), fileText);
    SetWindowText(caption);
}

void CControlDialog::OnPaint() {
    // Constructed even when there is no root: it validates the update region, without which the
    // system would keep sending paint messages.
    CPaintDC dc(this);
    if (m_root) m_root->PaintTo(&dc);
}

void CControlDialog::OnLButtonDown(UINT flags, CPoint p) {
    if (m_root) m_root->OnLButtonDown(flags, p.x, p.y);
    CDialog::OnLButtonDown(flags, p);
}

void CControlDialog::OnLButtonUp(UINT flags, CPoint p) {
    if (m_root) m_root->OnLButtonUp(flags, p.x, p.y);
    CDialog::OnLButtonUp(flags, p);
}

void CControlDialog::OnLButtonDblClk(UINT flags, CPoint p) {
    if (m_root) m_root->OnLButtonDblClk(flags, p.x, p.y);
    CDialog::OnLButtonDblClk(flags, p);
}

void CControlDialog::OnMouseMove(UINT flags, CPoint p) {
    if (m_root) m_root->OnMouseDrag(flags, p.x, p.y);
    CDialog::OnMouseMove(flags, p);
}

BOOL CControlDialog::OnMouseWheel(UINT flags, short delta, CPoint p) {
    if (m_root) m_root->RequestScroll(static_cast<int>(flags), delta, p.x, p.y);
    return CDialog::OnMouseWheel(flags, delta, p);
}

void CControlDialog::OnTimer(UINT_PTR id) {
    if (m_root) m_root->OnTimer(id);
    CDialog::OnTimer(id);
}
