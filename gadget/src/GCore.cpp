/*
 * Keeps gadgets in a tree in which siblings form a closed ring and the parent points only to the
 * first of them. The last child is therefore the first one's previous, and appending needs no
 * walk. Searches and counts go once round the ring, and the link methods keep ring and first-child
 * pointer in step. Deleting a node deletes its subtree, while Release hands the node to the host
 * for stock if there is one. The end of the code holds program-wide values: main window,
 * application name and the out-of-memory message.
 */
#include "gadget/GCore.h"
#include "gadget/GHost.h"

#include "platform/CString.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <string>

// The root of the class chain: its null base ends the walk in IsKindOf.
const GClassRecord CGCore::s_classRecord = {"CGCore", nullptr};

// The node starts as a ring of one, so its links are never null.
CGCore::CGCore(CGCore* parent, int id) : m_id(id), m_next(this), m_previous(this) {
    LinkLast(parent);
}

CGCore::~CGCore() {
    // Each child's destructor unlinks it and so moves m_firstChild on; that is what ends this
    // loop.
    while (m_firstChild)
        delete m_firstChild;
    UnlinkSelf();
}

BOOL IsKindOf(const CGCore* node, const GClassRecord* record) {
    if (!node) return FALSE;
    // Records are compared by address, from the node's own class up through its bases, so a
    // derived class counts as its base kind.
    for (const GClassRecord* r = node->GetClassRecord(); r; r = r->base)
        if (r == record) return TRUE;
    return FALSE;
}

BOOL CGCore::IsKindOf(const GClassRecord* record) const {
    return ::IsKindOf(this, record);
}

// The search starts with the node itself, not with its parent.
CGCore* CGCore::FindAncestorOfKind(const GClassRecord* record) {
    for (CGCore* n = this; n; n = n->m_parent)
        if (n->IsKindOf(record)) return n;
    return nullptr;
}

CGCore* CGCore::FindChildOfKind(const GClassRecord* record) const {
    return FindNthChildOfKind(record, 0);
}

CGCore* CGCore::FindNthChildOfKind(const GClassRecord* record, int n) const {
    CGCore* c = m_firstChild;
    if (!c) return nullptr;
    do {
        // n drops only on children of the kind, so it counts from 0 among those: n = 1 gives the
        // second match.
        if (c->IsKindOf(record) && n-- == 0) return c;
        c = c->m_next;
    } while (c != m_firstChild);
    return nullptr;
}

// Depth first, the node itself before its children and each subtree before the next sibling.
CGCore* CGCore::FindDescendantOfKind(const GClassRecord* record) {
    if (IsKindOf(record)) return this;
    CGCore* c = m_firstChild;
    if (!c) return nullptr;
    do {
        if (CGCore* hit = c->FindDescendantOfKind(record)) return hit;
        c = c->m_next;
    } while (c != m_firstChild);
    return nullptr;
}

// Looks at direct children only; when ids repeat, the first in ring order wins.
CGCore* CGCore::FindChildById(int id) const {
    CGCore* c = m_firstChild;
    if (!c) return nullptr;
    do {
        if (c->m_id == id) return c;
        c = c->m_next;
    } while (c != m_firstChild);
    return nullptr;
}

CGCore* CGCore::FindDescendantById(int id) {
    if (m_id == id) return this;
    CGCore* c = m_firstChild;
    if (!c) return nullptr;
    do {
        if (CGCore* hit = c->FindDescendantById(id)) return hit;
        c = c->m_next;
    } while (c != m_firstChild);
    return nullptr;
}

BOOL CGCore::HasChild(const CGCore* node) const {
    CGCore* c = m_firstChild;
    if (!c || !node) return FALSE;
    do {
        if (c == node) return TRUE;
        c = c->m_next;
    } while (c != m_firstChild);
    return FALSE;
}

// Walks up from the node, so it covers any depth, and a node contains itself.
BOOL CGCore::ContainsNode(const CGCore* node) const {
    for (const CGCore* n = node; n; n = n->m_parent)
        if (n == this) return TRUE;
    return FALSE;
}

CGCore* CGCore::GetTop() {
    CGCore* n = this;
    while (n->m_parent)
        n = n->m_parent;
    return n;
}

int CGCore::GetChildCount() const {
    int count = 0;
    CGCore* c = m_firstChild;
    if (!c) return 0;
    do {
        ++count;
        c = c->m_next;
    } while (c != m_firstChild);
    return count;
}

int CGCore::CountChildrenOfKind(const GClassRecord* record) const {
    int count = 0;
    CGCore* c = m_firstChild;
    if (!c) return 0;
    do {
        if (c->IsKindOf(record)) ++count;
        c = c->m_next;
    } while (c != m_firstChild);
    return count;
}

CGCore* CGCore::GetChild(int n) const {
    CGCore* c = m_firstChild;
    if (!c || n < 0) return nullptr;
    do {
        if (n-- == 0) return c;
        c = c->m_next;
    } while (c != m_firstChild);
    return nullptr;
}

// A node unlinked from its parent's ring still names that parent but has no
// position among its children: -1, as without a parent.
int CGCore::GetIndex() const {
    if (!m_parent || !m_parent->m_firstChild) return -1;
    int index = 0;
    CGCore* c = m_parent->m_firstChild;
    do {
        if (c == this) return index;
        ++index;
        c = c->m_next;
    } while (c != m_parent->m_firstChild);
    return -1;
}

int CGCore::GetIndexOfKind(const GClassRecord* record) const {
    if (!m_parent || !m_parent->m_firstChild) return -1;
    int count = 0;
    CGCore* c = m_parent->m_firstChild;
    do {
        if (c->IsKindOf(record)) ++count;
        // In a ring A, B, A the second A has index 1 among the A kind. A node of another kind gets
        // the index of the last match before it, here 0 for B, or -1 if there is none.
        if (c == this) return count - 1;
        c = c->m_next;
    } while (c != m_parent->m_firstChild);
    return -1;
}

// Does not take the node out of a ring it is already in; unlink it first, or its old neighbours
// keep pointing to it.
void CGCore::LinkLast(CGCore* parent) {
    m_parent = parent;
    if (!parent) {
        m_next = m_previous = this;
        return;
    }
    CGCore* first = parent->m_firstChild;
    if (!first) {
        m_next = m_previous = this;
        parent->m_firstChild = this;
        return;
    }
    // With a ring A, B the new node C goes between B and A, and A stays first.
    CGCore* last = first->m_previous;
    m_previous = last;
    m_next = first;
    last->m_next = this;
    first->m_previous = this;
}

// In a ring, the place after the last is also the place before the first, so moving the
// first-child pointer is enough.
void CGCore::LinkFirst(CGCore* parent) {
    LinkLast(parent);
    if (parent) parent->m_firstChild = this;
}

void CGCore::InsertAfter(CGCore* sibling) {
    if (!sibling) {
        m_next = m_previous = this;
        return;
    }
    m_parent = sibling->m_parent;
    m_previous = sibling;
    // Both neighbours are read from the sibling before its m_next is overwritten. The first-child
    // pointer never changes, as the node always has the sibling before it.
    m_next = sibling->m_next;
    sibling->m_next->m_previous = this;
    sibling->m_next = this;
}

void CGCore::InsertBefore(CGCore* sibling) {
    if (!sibling) {
        m_next = m_previous = this;
        return;
    }
    m_parent = sibling->m_parent;
    m_next = sibling;
    m_previous = sibling->m_previous;
    sibling->m_previous->m_next = this;
    sibling->m_previous = this;
    // Without this, a node put before the first child would count as the last.
    if (m_parent && m_parent->m_firstChild == sibling) m_parent->m_firstChild = this;
}

void CGCore::UnlinkSelf() {
    // Must come before the ring is closed, while m_next still names the successor. An only child
    // leaves the parent with no children.
    if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = (m_next == this) ? nullptr : m_next;
    m_next->m_previous = m_previous;
    m_previous->m_next = m_next;
    // A ring of one again, so a second call changes nothing.
    m_next = m_previous = this;
}

// Leaves the old neighbours untouched, so it belongs after UnlinkSelf, which keeps the parent
// pointer that this clears.
void CGCore::ResetLinks() {
    m_parent = nullptr;
    m_next = m_previous = this;
}

void CGCore::Unlink() {
    UnlinkSelf();
}

void CGCore::Reparent(CGCore* newParent) {
    if (!newParent) {
        // Without a new parent the node goes under the host's own node, or becomes a root when
        // there is no host.
        CGHost* host = GetGadgetHost();
        newParent = host ? host->GetHostNode() : nullptr;
    }
    Unlink();
    LinkLast(newParent);
}

// The caller must treat the node as gone: it is either in the host's hands or deleted.
void CGCore::Release() {
    if (CGHost* host = GetGadgetHost())
        host->StockGadget(this);
    else
        delete this;
}

void CGCore::ReleaseChildren() {
    while (m_firstChild) {
        CGCore* child = m_firstChild;
        child->Release();
        // A release that left the child in place would loop forever.
        if (m_firstChild == child) child->UnlinkSelf();
    }
}

namespace {
CWnd* g_mainWindow = nullptr;
std::string g_appName;
} // namespace

void SetGadgetMainWindow(CWnd* window) {
    g_mainWindow = window;
}
CWnd* GetGadgetMainWindow() {
    return g_mainWindow;
}
void SetGadgetAppName(const char* name) {
    // A null or empty name makes GetGadgetAppName fall back to the program's file name.
    g_appName = name ? name : "";
}

const char* GetGadgetAppName() {
    if (g_appName.empty()) {
        char path[MAX_PATH] = {};
        GetModuleFileName(nullptr, path, MAX_PATH);
        char fname[MAX_PATH] = {};
        // Keeps only the base name, so C:\Tools\Demo.exe gives Demo. It is stored, and the
        // returned pointer holds until the name is set again.
        _splitpath(path, nullptr, nullptr, fname, nullptr);
        g_appName = fname;
    }
    return g_appName.c_str();
}

void ReportOutOfMemory(const char* operation) {
    CString text;
    // The fixed text stands in when the string resource is missing or empty, so the message is
    // never blank.
    if (!text.LoadString(61475) || text.IsEmpty()) text = "Out of memory.";
    if (operation) text += operation;
    CGHost* host = GetGadgetHost();
    MessageBox(host ? host->GetMessageOwner() : 0, text, GetGadgetAppName(), MB_OK);
}
