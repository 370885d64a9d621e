// The gadget tree node: identity by class record, the circular ring of
// siblings, searches, counts, linking, release to the pools and deletion.
#pragma once

#include "platform/WinTypes.h"

class CWnd;

// One static record per gadget class; compared by address.
struct GClassRecord {
    const char* name;
    const GClassRecord* base;
};

// Declares a class's record and its GetClassRecord override.
#define GADGET_DECLARE_CLASS()                                                                     \
public:                                                                                            \
    static const GClassRecord s_classRecord;                                                       \
    const GClassRecord* GetClassRecord() const override {                                          \
        return &s_classRecord;                                                                     \
    }

#define GADGET_IMPLEMENT_CLASS(cls, basecls)                                                       \
    const GClassRecord cls::s_classRecord = {#cls, &basecls::s_classRecord}

// The record of a class, for kind tests: GRECORD(CGRoot).
#define GRECORD(cls) (&cls::s_classRecord)

class CGCore {
public:
    static const GClassRecord s_classRecord;

    CGCore(CGCore* parent, int id);
    virtual ~CGCore();
    CGCore(const CGCore&) = delete;
    CGCore& operator=(const CGCore&) = delete;

    virtual const GClassRecord* GetClassRecord() const { return &s_classRecord; }
    virtual void Unlink();
    virtual void Release();
    virtual void Reparent(CGCore* newParent);
    virtual void ReleaseChildren();

    // Kind tests and searches; IsKindOf may be called on a null node.
    BOOL IsKindOf(const GClassRecord* record) const;
    CGCore* FindAncestorOfKind(const GClassRecord* record);
    CGCore* FindChildOfKind(const GClassRecord* record) const;
    CGCore* FindNthChildOfKind(const GClassRecord* record, int n) const;
    CGCore* FindDescendantOfKind(const GClassRecord* record);
    CGCore* FindChildById(int id) const;
    CGCore* FindDescendantById(int id);
    BOOL HasChild(const CGCore* node) const;
    BOOL ContainsNode(const CGCore* node) const;
    CGCore* GetTop();

    // Counts and positions, in ring order from the first child.
    int GetChildCount() const;
    int CountChildrenOfKind(const GClassRecord* record) const;
    CGCore* GetChild(int n) const;
    int GetIndex() const;
    int GetIndexOfKind(const GClassRecord* record) const;

    // Linking; none of these looks at class records.
    void LinkLast(CGCore* parent);
    void LinkFirst(CGCore* parent);
    void InsertAfter(CGCore* sibling);
    void InsertBefore(CGCore* sibling);
    void UnlinkSelf();
    void ResetLinks();

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    CGCore* GetParent() const { return m_parent; }
    CGCore* GetNext() const { return m_next; }
    CGCore* GetPrevious() const { return m_previous; }
    CGCore* GetFirstChild() const { return m_firstChild; }
    CGCore* GetLastChild() const { return m_firstChild ? m_firstChild->m_previous : nullptr; }

protected:
    int m_id;
    CGCore* m_parent = nullptr;
    CGCore* m_next;
    CGCore* m_previous;
    CGCore* m_firstChild = nullptr;
};

BOOL IsKindOf(const CGCore* node, const GClassRecord* record);

// "Out of memory." followed directly by the operation name, in an OK box
// owned by the program's main window and captioned with the program's name.
void ReportOutOfMemory(const char* operation);
// The pointer unchanged; when it is null, the out-of-memory message naming
// the operation.
template <typename T> T* CheckAlloc(T* pointer, const char* operation) {
    if (!pointer) ReportOutOfMemory(operation);
    return pointer;
}

// The program's main window and name as the framework's message boxes use
// them; the application sets them at start-up (no window and the
// executable's name until then).
void SetGadgetMainWindow(CWnd* window);
CWnd* GetGadgetMainWindow();
void SetGadgetAppName(const char* name);
const char* GetGadgetAppName();
