/*
 * A document node that spreads notifications to its children and passes path and modified flag on
 * to a linked document object. The notify methods share one walk, from the last child to the
 * first, and differ only in which children they leave out. Without a linked document the path is
 * empty and the setters do nothing.
 */
#include "gadget/GDocument.h"

#include <cstring>

GADGET_IMPLEMENT_CLASS(CGDocument, CGCore);

CGDocument::CGDocument(CGCore* parent, int id, CGDocumentLink* document)
    : CGCore(parent, id), m_document(document) {}

namespace {
// Calls f on every child from the last to the first; the previous child is
// taken first, so a receiver may remove itself.
template <typename F> void LastToFirst(CGCore* node, F&& f) {
    CGCore* first = node->GetFirstChild();
    if (!first) return;
    CGCore* c = first->GetPrevious();
    // The count is taken once, so the walk ends after one round of the ring even if receivers add
    // children.
    for (int n = node->GetChildCount(); n > 0 && c; --n) {
        CGCore* previous = c->GetPrevious();
        f(c);
        // A receiver may have emptied the node, and then the saved previous child is no longer
        // among its children.
        if (!node->GetFirstChild()) break;
        c = previous;
    }
}
CGNotifyTarget* AsTarget(CGCore* c) {
    // Children that are not notification targets give null here and are passed over by the
    // callers.
    return dynamic_cast<CGNotifyTarget*>(c);
}
} // namespace

void CGDocument::NotifyChildren(int code, void* data) {
    LastToFirst(this, [&](CGCore* c) {
        if (CGNotifyTarget* p = AsTarget(c)) p->OnNotify(code, data);
    });
}

void CGDocument::NotifyChildrenExcept(CGCore* sender, int code, void* data) {
    LastToFirst(this, [&](CGCore* c) {
        CGNotifyTarget* p = AsTarget(c);
        if (p && c != sender) p->OnNotify(code, data);
    });
}

void CGDocument::NotifyExceptWindow(CWnd* window, int code, void* data) {
    LastToFirst(this, [&](CGCore* c) {
        CGNotifyTarget* p = AsTarget(c);
        // Compares windows, not nodes, so all targets in the given window are skipped.
        if (p && p->GetWindow() != window) p->OnNotify(code, data);
    });
}

void CGDocument::NotifyKind(const GClassRecord* record, int code, void* data) {
    LastToFirst(this, [&](CGCore* c) {
        CGNotifyTarget* p = AsTarget(c);
        // Derived classes of the given kind are notified too.
        if (p && c->IsKindOf(record)) p->OnNotify(code, data);
    });
}

void CGDocument::NotifyKindExcept(const GClassRecord* record, CGCore* sender, int code,
                                  void* data) {
    LastToFirst(this, [&](CGCore* c) {
        CGNotifyTarget* p = AsTarget(c);
        if (p && c != sender && c->IsKindOf(record)) p->OnNotify(code, data);
    });
}

void CGDocument::SetPathName(const char* path, BOOL addToRecentFiles) {
    if (m_document) m_document->SetPathName(path, addToRecentFiles);
}

CString CGDocument::GetPathName() const {
    return m_document ? m_document->GetPathName() : "";
}

BOOL CGDocument::SetModifiedFlag(BOOL modified) {
    return m_document ? m_document->SetModifiedFlag(modified) : FALSE;
}

// The buffer must hold 256 bytes. It is empty for a document without a path; otherwise
// C:\work\plan.v2.txt gives plan.v2.
void CGDocument::GetFileTitleBuffer(char* buffer) {
    if (!buffer) return;
    buffer[0] = 0;
    CString path = GetPathName();
    if (path.IsEmpty()) return;
    int slash = path.ReverseFind('/');
    int backslash = path.ReverseFind('\\');
    // Either kind of slash may separate folders, and the later one counts. With neither, slash is
    // -1 and the name starts at 0.
    if (backslash > slash) slash = backslash;
    CString name = path.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    // Only the last extension goes, and a name that starts with its only dot, such as .profile,
    // stays whole.
    if (dot > 0) name = name.Left(dot);
    std::strncpy(buffer, name, 255);
    // strncpy writes no terminator when the name has 255 characters or more.
    buffer[255] = 0;
}

void CGDocument::GetFileTitle(CString& title) {
    char buffer[256];
    GetFileTitleBuffer(buffer);
    title = buffer;
}
