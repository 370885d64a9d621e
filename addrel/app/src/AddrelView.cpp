#include "addrelapp/AddrelView.h"

#include "addrelapp/AddrelDoc.h"

#include "addrel/CGAddrelDocument.h"
#include "addrel/CGAddrelRoot.h"

#include "Errdeck.h"

#include <new>

IMPLEMENT_DYNCREATE(CAddrelView, CView)

namespace {
// The root's gadget number under the document.
constexpr int kRootId = 1;
} // namespace

CAddrelView::CAddrelView() = default;

CAddrelView::~CAddrelView() {
    delete m_root;
    m_root = nullptr;
}

void CAddrelView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    if (m_root) return;
    auto* document = dynamic_cast<CAddrelDoc*>(GetDocument());
    CGAddrelDocument* gadgets = document ? document->GetGadgetDocument() : nullptr;
    if (!gadgets) return;
    CGAddrelRoot* root = nullptr;
    try {
        root = new CGAddrelRoot(gadgets, kRootId, this);
        root->Build();
    } catch (const std::bad_alloc&) {
        // What was built goes; the view stays empty.
        delete root;
        DisplayMessage(0, MSG_INSUFFICIENT_MEMORY_CLOSE, 0);
        return;
    }
    m_root = root;
    Invalidate(FALSE);
}

CGRoot* CAddrelView::HostedRoot() const {
    return m_root;
}

void CAddrelView::OnPaint() {
    // The root's paint entry brings the frame to the root's size first.
    if (m_root)
        m_root->OnPaint();
    else
        CView::OnPaint();
}

void CAddrelView::OnDraw(CDC* dc) {
    if (m_root) m_root->PaintTo(dc);
}

BOOL CAddrelView::OnEraseBkgnd(CDC*) {
    return FALSE;
}

void CAddrelView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (!m_root) return;
    m_root->OnSize(type, cx, cy);
    // The next paint draws the new size, and checks it against the root's.
    Invalidate(FALSE);
}

