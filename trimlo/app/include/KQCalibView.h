// The calibrator's view: the window of the gadget root and all its screens,
// built when the view is first shown. Paint, mouse, size, timer and
// edit-end messages go to the root; the background is never erased (the
// root paints every pixel). Timer 1025 keeps the connection alive.
#pragma once

#include "gadget/GRootHost.h"
#include "platform/View.h"

class CGCalibRoot;
class CKQCalibDoc;

// The keep-alive period of the connection.
constexpr UINT kKeepAlivePeriod = 30000;

class CKQCalibView : public CGRootHost<CView> {
    DECLARE_DYNCREATE(CKQCalibView)
public:
    CKQCalibView();
    ~CKQCalibView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    CGCalibRoot* GetRoot() const { return m_root; }
    CKQCalibDoc* GetCalibDoc() const;

protected:
    CGRoot* HostedRoot() const override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    CGCalibRoot* m_root = nullptr;
};
