// The viewer's MFC views: the graph, sheet and alarm/mark list windows of a
// data document, each holding one root of the display windows that paints
// the whole client area and takes the window's input, and the placeholder
// view of the first template, which draws nothing.
#pragma once

#include "GKQSheetRoot.h" // ApplySheetFormatCommand

#include "gadget/GRootHost.h"
#include "platform/View.h"

class CGKQRoot;
class CGKQDocument;
class CCmdUI;

// What the three data views share: the root, built on the first update,
// and the forwarding of painting, input, size, copy and printing to it.
class CKQVWRootView : public CGRootHost<CView> {
    DECLARE_DYNAMIC(CKQVWRootView)
public:
    ~CKQVWRootView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CView* view) override;

    CGKQRoot* GetRoot() const { return m_root; }
    CGKQDocument* GetDataDocument() const;

    // Whether a print preview of a data view is showing, program-wide.
    static bool IsPreviewShowing() { return s_previewShowing; }
    // The report and manual-sample views share the flag.
    static void SetPreviewShowing(bool showing) { s_previewShowing = showing; }

    afx_msg void OnEditCopy();
    afx_msg void OnFilePrintPreview();

protected:
    // The root of this view's window, made by the display windows' builder.
    virtual CGKQRoot* BuildRoot(CGKQDocument* document) = 0;

    BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }
    CGRoot* HostedRoot() const override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    // Whether the document keeps a window after this one.
    bool HasOtherViews() const;

    CGKQRoot* m_root = nullptr;
    static bool s_previewShowing;

    DECLARE_MESSAGE_MAP()
};

class CKQVWGraphView : public CKQVWRootView {
    DECLARE_DYNCREATE(CKQVWGraphView)
public:
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    virtual void NotifyRoot(int code, void* data);
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    afx_msg void OnUpdateFilePrint(CCmdUI* cmdUI);

protected:
    CGKQRoot* BuildRoot(CGKQDocument* document) override;
    DECLARE_MESSAGE_MAP()
};

class CKQVWSheetView : public CKQVWRootView {
    DECLARE_DYNCREATE(CKQVWSheetView)
public:
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    afx_msg void OnUpdateFilePrint(CCmdUI* cmdUI);
    // The date and time format commands of the sheet's time column, their
    // enables and check marks, and the enable of Copy; the root's.
    afx_msg void OnFormatCommand(UINT id);
    afx_msg void OnUpdateFormatCommand(CCmdUI* cmdUI);
    afx_msg void OnUpdateEditCopy(CCmdUI* cmdUI);

protected:
    CGKQRoot* BuildRoot(CGKQDocument* document) override;
    DECLARE_MESSAGE_MAP()
};

class CKQVWListView : public CKQVWRootView {
    DECLARE_DYNCREATE(CKQVWListView)
public:
    BOOL OnPreparePrinting(CPrintInfo* info) override;

protected:
    CGKQRoot* BuildRoot(CGKQDocument* document) override;
};

class CKQVWDefaultView : public CView {
    DECLARE_DYNCREATE(CKQVWDefaultView)
public:
    void OnDraw(CDC* dc) override;
};

