/*
 * Lets a dialog host a gadget root: it sizes itself around the root's area, attaches it, and
 * passes painting, mouse and timer messages on to it. Handlers ask HostedRoot each time and cope
 * with null. When done, the root is detached and goes back to stock.
 */
#include "GadgetRootDialog.h"

#include "platform/Desktop.h"
#include "platform/WindowDC.h"

void CGadgetRootDialog::ReturnRoot(CGRoot* root) {
    if (!root) return;
    // The back buffer and window are given up first, so a stocked root keeps no tie to this
    // dialog.
    root->FreeBackDC();
    root->AttachWindow(nullptr);
    if (CGRootMaster* master = GetRootMaster())
        master->StockGadget(root);
    else
        delete root;
}

void CGadgetRootDialog::FitClientAndAttachRoot(int width, int height) {
    CRect outer, client;
    GetWindowRect(&outer);
    GetClientRect(&client);
    // Adds the frame to the wanted client size: 300 outside and 284 inside means 16, so a width of
    // 400 needs 416.
    const int w = width + outer.Width() - client.Width();
    const int h = height + outer.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOREDRAW);
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Centres over the parent, or the screen without one. A width of 416 in an area from 200 to
    // 1200 starts at 492.
    if (CWnd* parent = GetParent()) parent->GetWindowRect(&area);
    SetWindowPos(nullptr, area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, w,
                 h, SWP_NOZORDER);
    if (CGRoot* root = HostedRoot()) {
        root->AttachWindow(this);
        root->ArrangeTree();
    }
}

void CGadgetRootDialog::OnPaint() {
    CGRoot* root = HostedRoot();
    if (!root) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    root->PaintTo(&dc);
}

void CGadgetRootDialog::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    CGRoot* root = HostedRoot();
    // Sizing messages can arrive before the root is attached, as FitClientAndAttachRoot resizes
    // first.
    if (root && root->GetWindow() == this) root->OnSize(type, cx, cy);
}

void CGadgetRootDialog::OnLButtonDown(UINT flags, CPoint p) {
    if (CGRoot* root = HostedRoot()) root->OnLButtonDown(flags, p.x, p.y);
}

void CGadgetRootDialog::OnLButtonUp(UINT flags, CPoint p) {
    if (CGRoot* root = HostedRoot()) root->OnLButtonUp(flags, p.x, p.y);
}

void CGadgetRootDialog::OnLButtonDblClk(UINT flags, CPoint p) {
    if (CGRoot* root = HostedRoot()) root->OnLButtonDblClk(flags, p.x, p.y);
}

void CGadgetRootDialog::OnMouseMove(UINT flags, CPoint p) {
    if (CGRoot* root = HostedRoot()) root->OnMouseDrag(flags, p.x, p.y);
}

void CGadgetRootDialog::OnTimer(UINT_PTR id) {
    if (CGRoot* root = HostedRoot()) root->OnTimer(id);
}
