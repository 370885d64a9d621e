// The viewer's MFC documents: CKQVWDoc, the document of a data file
// (.kqd, .kqs, .kqc), which owns the data document and routes the data
// menu's commands to it, and CKQVWDefaultDoc, the placeholder of the first
// template.
#pragma once

#include "GKQDocument.h"

#include "gadget/GDocument.h"
#include "platform/Document.h"

class CGRepeater;
class CCmdUI;

class CKQVWDoc : public CDocument {
    DECLARE_DYNCREATE(CKQVWDoc)
public:
    CKQVWDoc();
    ~CKQVWDoc() override;

    BOOL OnOpenDocument(LPCTSTR pathName) override;
    BOOL OnSaveDocument(LPCTSTR pathName) override;
    // Save Display Setting never asks for a name.
    BOOL DoFileSave() override;
    void OnCloseDocument() override;
    void SetPathName(LPCTSTR pathName, BOOL addToMRU = TRUE) override;
    BOOL SaveModified() override;
    // Asks, in the program's language, whether the changed display settings
    // are saved: Yes saves, No goes on without, Cancel stops (FALSE).
    BOOL AskSaveChanges();

    CGKQDocument* GetDataDocument() const { return m_document; }

    // The print dialogs of the data document.
    afx_msg void OnAboutData();
    afx_msg void OnPrintSettings();
    afx_msg void OnGeneralDisplaySettings();

    // A conversion of the data (0 text, 1 LOTUS, 2 EXCEL) and an export of
    // the alarm/mark list of the same kinds.
    virtual void RequestConversion(int kind);
    virtual void ExportList(int kind);

    // Command handlers (public for the command table's tests).
    afx_msg void OnLabelChannelNo();
    afx_msg void OnLabelTagNo();
    afx_msg void OnLabelTagComment();
    afx_msg void OnUpdateLabelChannelNo(CCmdUI* cmdUI);
    afx_msg void OnUpdateLabelTagNo(CCmdUI* cmdUI);
    afx_msg void OnUpdateLabelTagComment(CCmdUI* cmdUI);
    afx_msg void OnLayoutAuto();
    afx_msg void OnLayoutHorizontal();
    afx_msg void OnLayoutVertical();
    afx_msg void OnUpdateLayoutAuto(CCmdUI* cmdUI);
    afx_msg void OnUpdateLayoutHorizontal(CCmdUI* cmdUI);
    afx_msg void OnUpdateLayoutVertical(CCmdUI* cmdUI);
    afx_msg void OnAbsoluteTime();
    afx_msg void OnRelativeTime();
    afx_msg void OnTimeToggle();
    afx_msg void OnUpdateAbsoluteTime(CCmdUI* cmdUI);
    afx_msg void OnUpdateRelativeTime(CCmdUI* cmdUI);
    afx_msg void OnUpdateTimeToggle(CCmdUI* cmdUI);
    afx_msg void OnConvertAscii() { RequestConversion(0); }
    afx_msg void OnConvertLotus() { RequestConversion(1); }
    afx_msg void OnConvertExcel() { RequestConversion(2); }
    afx_msg void OnListConvertAscii() { ExportList(0); }
    afx_msg void OnListConvertLotus() { ExportList(1); }
    afx_msg void OnListConvertExcel() { ExportList(2); }
    // The list export commands: enabled while the shown list has entries.
    afx_msg void OnUpdateListExport(CCmdUI* cmdUI);
    afx_msg void OnSaveTemplate();
    afx_msg void OnApplyFileSettings();
    afx_msg void OnSyncProcess();
    afx_msg void OnCombineProcess();
    afx_msg void OnUpdateWithDocument(CCmdUI* cmdUI);
    afx_msg void OnEraseCursor();
    afx_msg void OnSelectAll();
    afx_msg void OnAppendMark();
    afx_msg void OnDeleteMark();
    afx_msg void OnResetMark();
    afx_msg void OnMarkSearchLeftA();
    afx_msg void OnMarkSearchRightA();
    afx_msg void OnMarkSearchLeftB();
    afx_msg void OnMarkSearchRightB();
    afx_msg void OnUpdateEraseCursor(CCmdUI* cmdUI);
    // Copy of the Alarm/Mark List window: enabled while the shown list has
    // something to copy; the other windows' Copy is left to its routing.
    afx_msg void OnUpdateListCopy(CCmdUI* cmdUI);
    afx_msg void OnUpdateSelectAll(CCmdUI* cmdUI);
    afx_msg void OnUpdateAppendMark(CCmdUI* cmdUI);
    afx_msg void OnUpdateDeleteMark(CCmdUI* cmdUI);
    afx_msg void OnUpdateResetMark(CCmdUI* cmdUI);
    afx_msg void OnUpdateMarkSearch(CCmdUI* cmdUI);
    afx_msg void OnUpdateSyncProcess(CCmdUI* cmdUI);
    afx_msg void OnUpdateCombineProcess(CCmdUI* cmdUI);

private:
    // The data document reaches this document through the link: MFC's own
    // path, name, modified flag and save question.
    class Link : public CGKQDocumentLink {
    public:
        explicit Link(CKQVWDoc& owner) : m_owner(owner) {}
        CString GetPathName() const override { return m_owner.CDocument::GetPathName(); }
        void SetPathName(const char* path, BOOL addToRecentFiles) override {
            m_owner.CDocument::SetPathName(path, addToRecentFiles);
        }
        BOOL SetModifiedFlag(BOOL modified) override {
            m_owner.CDocument::SetModifiedFlag(modified);
            return TRUE;
        }
        BOOL AskSaveModified() override { return m_owner.AskSaveChanges(); }

    private:
        CKQVWDoc& m_owner;
    };

    Link m_link{*this};
    CGKQDocument* m_document = nullptr;
    CGRepeater* m_repeater = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CKQVWDefaultDoc : public CDocument {
    DECLARE_DYNCREATE(CKQVWDefaultDoc)
};
