// The MFC views of report and manual-sample files: each owns one gadget
// root that draws the whole client area, and forwards input, painting,
// label commands and printing to it.
#pragma once

#include "gadget/GRootHost.h"
#include "platform/View.h"

#include "platform/CString.h"

#include <vector>

class CCmdUI;
class CGRMVRoot;
class CGRKQManualRoot;
class CGRKQReportRoot;
class CGRMCManualDocument;
class CGRMCReportDocument;

class CKQVWTSVView : public CGRootHost<CView> {
    DECLARE_DYNCREATE(CKQVWTSVView)
public:
    ~CKQVWTSVView() override;

    virtual void SetClientSize(int width, int height);
    int GetClientWidth() const { return m_clientWidth; }
    int GetClientHeight() const { return m_clientHeight; }

    // The root of the window, or null before the first update (or when it
    // could not be built).
    virtual CGRMVRoot* GetReportRoot() const { return nullptr; }

    void OnDraw(CDC* dc) override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CView* view) override;

    virtual void NotifyRoot(int code, void* data);

    afx_msg void OnFilePrintCommand();
    afx_msg void OnFilePrintPreview();
    afx_msg void OnUpdateFilePrint(CCmdUI* cmdUI);

    // Whether a report or manual-sample preview runs, program-wide.
    static bool IsReportPreviewRunning();

protected:
    CGRoot* HostedRoot() const override;
    BOOL OnEraseBkgnd(CDC* dc) override { return FALSE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags) override;
    // The root's answer to the wheel; 0 without a root.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    // The root goes while the window still exists.
    void OnDestroy() override;
    virtual void DestroyRoot() {}
    // The window title and print title: "%s%s" of the name and extension.
    void SetTitles(UINT titleId, UINT printNameId);
    // The frame's printing flag.
    static void SetFramePrinting(bool on);
    // The file name and extension of the document.
    virtual void GetFileParts(CString& name, CString& ext) const {}

    int m_clientWidth = 0;
    int m_clientHeight = 0;

    DECLARE_MESSAGE_MAP()
};

class CKQVWTSVManualView : public CKQVWTSVView {
    DECLARE_DYNCREATE(CKQVWTSVManualView)
public:
    ~CKQVWTSVManualView() override;

    void OnInitialUpdate() override;
    CGRMVRoot* GetReportRoot() const override;
    CGRKQManualRoot* GetRoot() const { return m_root; }
    CGRMCManualDocument* GetManualDocument() const;

    afx_msg void OnChannelLabels();
    afx_msg void OnTagLabels();
    afx_msg void OnUpdateChannelLabels(CCmdUI* cmdUI);
    afx_msg void OnUpdateTagLabels(CCmdUI* cmdUI);

protected:
    // The manual view ends no edits: it has none.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void GetFileParts(CString& name, CString& ext) const override;
    void DestroyRoot() override;

    CGRKQManualRoot* m_root = nullptr;

    DECLARE_MESSAGE_MAP()
};

class CKQVWTSVReportView : public CKQVWTSVView {
    DECLARE_DYNCREATE(CKQVWTSVReportView)
public:
    ~CKQVWTSVReportView() override;

    void OnInitialUpdate() override;
    CGRMVRoot* GetReportRoot() const override;
    CGRKQReportRoot* GetRoot() const { return m_root; }
    CGRMCReportDocument* GetReportDocument() const;
    const std::vector<CString>& GetCaptions() const { return m_captions; }

    afx_msg void OnChannelLabels();
    afx_msg void OnTagLabels();
    afx_msg void OnUpdateChannelLabels(CCmdUI* cmdUI);
    afx_msg void OnUpdateTagLabels(CCmdUI* cmdUI);

protected:
    void GetFileParts(CString& name, CString& ext) const override;
    void DestroyRoot() override;

    CGRKQReportRoot* m_root = nullptr;
    std::vector<CString> m_captions;

    DECLARE_MESSAGE_MAP()
};
