// Views: child windows of a frame that show a document. The printing
// callbacks are virtual so that the print loop can drive them.
#pragma once

#include "platform/Frame.h"

class CDC;
class CDocument;
class CPrintInfo;

class CView : public CWnd, public CCmdTarget {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame) {}

    // Printing. The print commands (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT,
    // ID_FILE_PRINT_PREVIEW) run the print or preview loop, which calls these.
    virtual BOOL OnPreparePrinting(CPrintInfo* info) { return info != nullptr; }
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info) {}
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) {}
    virtual void OnPrint(CDC* dc, CPrintInfo* info) { OnDraw(dc); }
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info) {}
    virtual void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CView* view) {}

    // The print dialog, or its defaults for direct printing and previews;
    // FALSE when the user cancels. OnPreparePrinting calls it after setting
    // the job's page range.
    BOOL DoPreparePrinting(CPrintInfo* info);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CDocument* m_pDocument = nullptr;

protected:
    // Print with the dialog (without it for ID_FILE_PRINT_DIRECT and for a
    // print command on the program's command line).
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnSetFocus(CWnd* oldWnd) override;
    void PostNcDestroy() override;
    friend class CFrameWnd;

    DECLARE_MESSAGE_MAP()
};
