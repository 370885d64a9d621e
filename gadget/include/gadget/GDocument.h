// The gadget document: the gadget-side twin of one application document,
// whose children are the roots of the windows that show it; it broadcasts
// the document's notifications to them. It links no window code: its
// broadcasts reach the children that are notification targets (drawn
// gadgets), so a data document derived from it is built and tested without
// windows. The repeater, a root without a window, is in GRepeater.h.
#pragma once

#include "gadget/GCore.h"
#include "gadget/GNotifyTarget.h"

#include "platform/CString.h"

// What a gadget document needs of the application document it stands for.
// The application's document class provides it.
class CGDocumentLink {
public:
    virtual ~CGDocumentLink() = default;
    virtual CString GetPathName() const = 0;
    virtual void SetPathName(const char* path, BOOL addToRecentFiles) = 0;
    virtual BOOL SetModifiedFlag(BOOL modified) = 0;
};

class CGDocument : public CGCore {
    GADGET_DECLARE_CLASS()

public:
    CGDocument(CGCore* parent, int id, CGDocumentLink* document);

    virtual void NotifyKindExcept(const GClassRecord* record, CGCore* sender, int code, void* data);
    virtual void NotifyKind(const GClassRecord* record, int code, void* data);
    virtual void NotifyExceptWindow(CWnd* window, int code, void* data);
    virtual void NotifyChildrenExcept(CGCore* sender, int code, void* data);
    virtual void NotifyChildren(int code, void* data);
    virtual void SetPathName(const char* path, BOOL addToRecentFiles);
    virtual void GetFileTitle(CString& title);
    // buffer holds at least 256 bytes.
    virtual void GetFileTitleBuffer(char* buffer);
    virtual int SaveDocument() { return 0; }
    virtual int OpenDocument(const char* path) { return 0; }
    // The same operation under the name documents of some programs override.
    virtual int LoadFile(const char* path) { return OpenDocument(path); }

    CString GetPathName() const;
    BOOL SetModifiedFlag(BOOL modified);
    CGDocumentLink* GetDocument() const { return m_document; }

    // Thin aliases under the names some windows use.
    void NotifyAllRoots(int code, void* data) { NotifyChildren(code, data); }
    void NotifyRootsExceptWindow(CWnd* window, int code, void* data) {
        NotifyExceptWindow(window, code, data);
    }

protected:
    CGDocumentLink* m_document;
};
