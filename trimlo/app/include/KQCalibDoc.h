// The calibrator's MFC document: it owns the gadget document (the unit, its
// connection and the pending calibration points), loads the profile when it
// is made and saves it when it closes, and takes the "&Write" and "New
// &Password..." commands. It is never marked modified, so closing never
// asks to save.
#pragma once

#include "platform/Document.h"

#include "gadget/GDocument.h"

#include <cstdint>

class CCmdUI;
class CGCalibDocument;

class CKQCalibDoc : public CDocument {
    DECLARE_DYNCREATE(CKQCalibDoc)
public:
    CKQCalibDoc();
    ~CKQCalibDoc() override;

    BOOL OnNewDocument() override;
    void OnCloseDocument() override;
    BOOL IsModified() override { return m_modified; }
    void SetModifiedFlag(BOOL modified = TRUE) override { m_modified = modified; }

    CGCalibDocument* GetCalibDocument() const { return m_calib; }

    // New Password (dialog 102): two equal entries set the password (two
    // empty ones remove it); it reaches the profile when the program ends.
    void ChangePassword();
    // The work factor of passwords set from now on.
    void SetPasswordWorkFactor(uint32_t iterations) { m_passwordIterations = iterations; }

protected:
    afx_msg void OnWrite();
    afx_msg void OnUpdateWrite(CCmdUI* cmdUI);
    afx_msg void OnNewPassword();

private:
    // What the gadget document sees of this document.
    class Link : public CGDocumentLink {
    public:
        explicit Link(CKQCalibDoc* owner) : m_owner(owner) {}
        CString GetPathName() const override { return m_owner->GetPathName(); }
        void SetPathName(const char* path, BOOL addToRecentFiles) override {
            m_owner->SetPathName(path, addToRecentFiles);
        }
        BOOL SetModifiedFlag(BOOL modified) override {
            m_owner->SetModifiedFlag(modified);
            return TRUE;
        }

    private:
        CKQCalibDoc* m_owner;
    };

    Link m_link{this};
    CGCalibDocument* m_calib = nullptr;
    BOOL m_modified = FALSE;
    uint32_t m_passwordIterations;

    DECLARE_MESSAGE_MAP()
};
