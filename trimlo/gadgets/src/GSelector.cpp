/*
 * Shows one child at a time as a page: Select sets the primitive children to state 0 and then
 * activates the chosen one. With m_fitFlag 0 the selector takes that page's size; otherwise
 * ArrangeChildren gives the pages the selector's size.
 */
#include "calgadget/GSelector.h"

GADGET_IMPLEMENT_CLASS(CGSelector, CGGroup);

CGSelector::CGSelector(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int fitFlag)
    : CGGroup(parent, id, state, x, y, width, height, 0, 0, 0), m_fitFlag(fitFlag) {}

void CGSelector::Select(int page) {
    m_currentPage = page;
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* child = dynamic_cast<CGPrimitive*>(GetChild(i))) child->SetState(0);
    auto* shown = dynamic_cast<CGPrimitive*>(GetChild(page));
    if (!shown) return;
    shown->SetState(GS_ACTIVE);
    // Arranged first, so the size read below is the page's final one.
    shown->ArrangeTree();
    if (m_fitFlag == 0) SetSize(shown->GetWidth(), shown->GetHeight());
}

void CGSelector::ArrangeChildren() {
    if (!m_fitFlag) return;
    for (int i = 0, n = GetChildCount(); i < n; ++i)
        if (auto* child = dynamic_cast<CGPrimitive*>(GetChild(i)))
            child->SetPositionAndSize(0, 0, GetWidth(), GetHeight());
}
