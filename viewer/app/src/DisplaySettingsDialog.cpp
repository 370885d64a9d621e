/*
 * Wraps the gadget tree of a CGDetailRoot in a dialog window and passes documents, wheel turns and
 * finished edits on to it. The constructor takes the root and gives it a callback that ends the
 * dialog; the destructor takes the callback away and returns the root. Between the two,
 * OnInitDialog fits the window to the tree before the base class runs.
 */
#include "DisplaySettingsDialog.h"

#include "ViewerResource.h"

#include "gadget/GPushButton.h"
#include "gadget/GSheet.h"
#include "platform/Messages.h"

CDisplaySettingsDialog::CDisplaySettingsDialog(CWnd* parent)
    : CGadgetRootDialog(IDD_DISPLAY_SETTINGS, parent), m_root(TakeRoot<CGDetailRoot>()) {
    m_root->m_endDialog = [this](int result) { EndDialog(result); };
}

CDisplaySettingsDialog::~CDisplaySettingsDialog() {
    if (!m_root) return;
    // The callback captures this dialog, so it goes before the root is handed back; a root kept
    // for another opening would otherwise call a destroyed object.
    m_root->m_endDialog = nullptr;
    m_root->Reset();
    ReturnRoot(m_root);
}

void CDisplaySettingsDialog::Load(CGKQDocument* document) {
    if (m_root) m_root->Load(document);
}

void CDisplaySettingsDialog::Store(CGKQDocument* document) {
    if (m_root) m_root->Store(document);
}

BOOL CDisplaySettingsDialog::OnInitDialog() {
    if (m_root) {
        // A clipboard kept from an earlier opening needs a new Copy.
        if (m_root->m_pasteButton) m_root->m_pasteButton->SetState(GS_VISIBLE);
        CGCore* outer = m_root->GetFirstChild();
        const CRect r = outer ? static_cast<CGPrimitive*>(outer)->GetRect() : CRect(0, 0, 778, 432);
        m_root->OnSize(SIZE_RESTORED, r.Width(), r.Height());
        FitClientAndAttachRoot(r.Width(), r.Height());
        m_root->OnPageChanged();
    }
    CDialog::OnInitDialog();
    return TRUE;
}

BOOL CDisplaySettingsDialog::PreTranslateMessage(MSG* msg) {
    // The wheel goes to the window under the pointer; the sheet scrolls
    // only when the dialog itself gets it.
    if (msg && msg->message == WM_MOUSEWHEEL && msg->hwnd != m_hWnd) {
        // OnMouseWheel receives this; TRUE then keeps the message from being dispatched to the
        // child as well.
        SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL CDisplaySettingsDialog::OnMouseWheel(UINT flags, short delta, CPoint p) {
    if (m_root) m_root->RequestScroll(static_cast<int>(flags), delta, p.x, p.y);
    return TRUE;
}

LRESULT CDisplaySettingsDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GADGET_EDIT_END) {
        if (m_root) m_root->FinishEdit(wParam, lParam);
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}
