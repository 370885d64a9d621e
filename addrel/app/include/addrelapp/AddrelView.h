// The address-setting program's view: hosts the window's gadget root, built
// at the first update, and hands it the mouse, size, paint, timer and
// edit-end messages. The root paints the whole client area, so the
// background is never erased.
#pragma once

#include "gadget/GRootHost.h"
#include "platform/View.h"

class CGAddrelRoot;

class CAddrelView : public CGRootHost<CView> {
    DECLARE_DYNCREATE(CAddrelView)
public:
    CAddrelView();
    ~CAddrelView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    CGAddrelRoot* GetRoot() const { return m_root; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    CGRoot* HostedRoot() const override;

private:
    CGAddrelRoot* m_root = nullptr;
};
