// The Sheet and List windows' roots, as far as they are built: the root
// under the document, bound to the view, titled after the file. The
// windows' gadget trees hang under these roots.
#include "GKQWindows.h"

#include "GKQDocument.h"

#include "platform/View.h"

#include <new>

namespace {
constexpr COLORREF kWindowBackground = 0x02FFFFFF;

template <class Root>
CGKQRoot* BuildRoot(CGKQDocument* document, int id, DWORD state, CWnd* view,
                    void (CGKQDocument::*title)(CString&) const) {
    if (!document || !view) return nullptr;
    Root* root = new (std::nothrow) Root(document, id, state, 1, kWindowBackground, view, FALSE);
    if (!root) return nullptr;
    CString text;
    (document->*title)(text);
    // The window's frame is titled after the file.
    if (auto* v = dynamic_cast<CView*>(view))
        if (CFrameWnd* frame = v->GetParentFrame()) frame->SetWindowText(text);
    return root;
}
} // namespace

CGKQRoot* BuildSheetWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int) {
    return BuildRoot<CGKQVWSheetRoot>(document, id, state, view, &CGKQDocument::GetSheetTitle);
}

CGKQRoot* BuildListWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int) {
    return BuildRoot<CGKQVWListRoot>(document, id, state, view, &CGKQDocument::GetListTitle);
}
