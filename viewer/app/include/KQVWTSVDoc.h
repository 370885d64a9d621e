// The MFC documents of report (.rpz) and manual-sample (.mnz) files: thin
// shells that own the gadget document, open the file through it and turn
// off the data-file commands that mean nothing for these files.
#pragma once

#include "gadget/GDocument.h"
#include "platform/Document.h"

class CCmdUI;
class CGRMCManualDocument;
class CGRMCReportDocument;
class CGRMVDocument;

class CKQVWTSVDoc : public CDocument {
    DECLARE_DYNCREATE(CKQVWTSVDoc)
public:
    // The gadget document of this MFC document, or null.
    virtual CGRMVDocument* GetReportDocument() const { return nullptr; }

    // General Display Settings, Append Mark, the cursor moves, the time
    // toggle and Save Display Setting: always off.
    afx_msg void OnUpdateDataFileCommand(CCmdUI* cmdUI);
    // Print Settings: nothing to set for these files.
    afx_msg void OnPrintSettings() {}
    afx_msg void OnUpdatePrintSettings(CCmdUI* cmdUI);

protected:
    // The gadget document reaches this document through the link.
    class Link : public CGDocumentLink {
    public:
        explicit Link(CKQVWTSVDoc& owner) : m_owner(owner) {}
        CString GetPathName() const override { return m_owner.GetPathName(); }
        void SetPathName(const char* path, BOOL addToRecentFiles) override {
            m_owner.CDocument::SetPathName(path, addToRecentFiles);
        }
        BOOL SetModifiedFlag(BOOL modified) override {
            m_owner.CDocument::SetModifiedFlag(modified);
            return TRUE;
        }

    private:
        CKQVWTSVDoc& m_owner;
    };

    // The platform's open (the file must open), then the gadget document's
    // LoadFile.
    BOOL OpenWith(CGRMVDocument* document, LPCTSTR pathName);
    // A relay under the gadget document to the main frame's notification
    // target, as every viewer document has.
    static void AddRepeater(CGRMVDocument* document);

    Link m_link{*this};

    DECLARE_MESSAGE_MAP()
};

class CKQVWTSVManualDoc : public CKQVWTSVDoc {
    DECLARE_DYNCREATE(CKQVWTSVManualDoc)
public:
    CKQVWTSVManualDoc();
    ~CKQVWTSVManualDoc() override;

    BOOL OnOpenDocument(LPCTSTR pathName) override;
    CGRMVDocument* GetReportDocument() const override;
    CGRMCManualDocument* GetManualDocument() const { return m_document; }

private:
    CGRMCManualDocument* m_document = nullptr;
};

class CKQVWTSVReportDoc : public CKQVWTSVDoc {
    DECLARE_DYNCREATE(CKQVWTSVReportDoc)
public:
    CKQVWTSVReportDoc();
    ~CKQVWTSVReportDoc() override;

    BOOL OnOpenDocument(LPCTSTR pathName) override;
    CGRMVDocument* GetReportDocument() const override;
    CGRMCReportDocument* GetReportFileDocument() const { return m_document; }

private:
    CGRMCReportDocument* m_document = nullptr;
};
