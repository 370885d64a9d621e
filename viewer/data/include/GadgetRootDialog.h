// A dialog whose client area a gadget root draws and works: paint, size,
// mouse and timer messages go to the root. The root comes from the root
// master's stock (or is made) and goes back to it when the dialog ends.
#pragma once

#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"
#include "platform/Dialog.h"

class CGadgetRootDialog : public CDialog {
public:
    CGadgetRootDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

protected:
    // The root that draws the client area; null without one.
    virtual CGRoot* HostedRoot() const = 0;

    // A root of the class from the master's stock, or a new one.
    template <class Root> static Root* TakeRoot() {
        CGRootMaster* master = GetRootMaster();
        Root* root = master
                         ? static_cast<Root*>(master->TakeFromStock(&Root::s_classRecord, master))
                         : nullptr;
        return root ? root : new Root(master);
    }
    // Detaches the root from the window and stocks it (deletes it without a
    // master).
    static void ReturnRoot(CGRoot* root);

    // Gives the client area the size, centres the dialog on its parent (on
    // the screen without one) and lays the root out in the window.
    void FitClientAndAttachRoot(int width, int height);

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnTimer(UINT_PTR id) override;
};
