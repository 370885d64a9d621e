// The repeater: a root without a window, hung under a gadget document, that
// passes the document's notifications on to a gadget of another tree and
// answers that gadget's window.
#pragma once

#include "gadget/GDocument.h"
#include "gadget/GRoot.h"

class CGRepeater : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    CGRepeater(CGCore* parent, int id, CGPrimitive* target);
    void OnNotify(int code, void* data) override;
    CWnd* GetWindow() override;
    void SetTarget(CGPrimitive* target) { m_target = target; }
    CGPrimitive* GetTarget() const { return m_target; }

protected:
    CGPrimitive* m_target;
};
