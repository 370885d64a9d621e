/*
 * A windowless root that passes notifications on to a target gadget and answers with the target's
 * window, or null without a target.
 */
#include "gadget/GRepeater.h"

GADGET_IMPLEMENT_CLASS(CGRepeater, CGRoot);

CGRepeater::CGRepeater(CGCore* parent, int id, CGPrimitive* target)
    : CGRoot(parent, id, GS_ACTIVE, nullptr, FALSE), m_target(target) {}

void CGRepeater::OnNotify(int code, void* data) {
    if (m_target) m_target->OnNotify(code, data);
}

CWnd* CGRepeater::GetWindow() {
    return m_target ? m_target->GetWindow() : nullptr;
}
