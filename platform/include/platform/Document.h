// Documents: the data behind one or more views, with its path, title and
// modified flag. The framework asks a modified document whether to save it
// before closing (a Yes/No/Cancel message box).
#pragma once

#include "platform/CString.h"
#include "platform/MessageMap.h"

#include <vector>

class CDocTemplate;
class CFrameWnd;
class CView;

struct __POSITION;
using POSITION = __POSITION*;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    virtual BOOL OnNewDocument();
    // Checks that the file can be read and clears the contents; a derived
    // document reads the file after calling it.
    virtual BOOL OnOpenDocument(LPCTSTR pathName);
    // The base stores nothing (a document writes its own data) and marks the
    // document unmodified.
    virtual BOOL OnSaveDocument(LPCTSTR pathName);
    // Closes every frame showing the document and deletes it when it is
    // auto-deleting.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Asks "Save changes to <title>?" when modified: Yes saves (DoFileSave),
    // No discards, Cancel answers FALSE.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    // Saves under path (or the current path when null, asking through the
    // Save As dialog when there is none).
    virtual BOOL DoSave(LPCTSTR pathName, BOOL replace = TRUE);
    virtual BOOL DoFileSave();
    virtual void OnChangedViewList();

    virtual void SetPathName(LPCTSTR pathName, BOOL addToMRU = TRUE);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetTitle(LPCTSTR title);
    const CString& GetTitle() const { return m_strTitle; }
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    // OnUpdate of every view except the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0L, CObject* hintObject = nullptr);
    void UpdateFrameCounts();
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

protected:
    // SaveModified's question with the program's own text: prompt holds one
    // %s for the document's name (the last part of its path, else its title).
    BOOL AskToSaveModified(const char* prompt);
    afx_msg void OnFileClose();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    std::vector<CView*> m_viewList;

    DECLARE_MESSAGE_MAP()
};
