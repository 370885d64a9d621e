// The viewer's MFC views: the graph, sheet and alarm/mark list windows of a
// data document (each will hold one root gadget of the display windows) and
// the placeholder view of the first template, which draws nothing.
#pragma once

#include "platform/View.h"

class CKQVWGraphView : public CView {
    DECLARE_DYNCREATE(CKQVWGraphView)
public:
    void OnDraw(CDC* dc) override;
};

class CKQVWSheetView : public CView {
    DECLARE_DYNCREATE(CKQVWSheetView)
public:
    void OnDraw(CDC* dc) override;
};

class CKQVWListView : public CView {
    DECLARE_DYNCREATE(CKQVWListView)
public:
    void OnDraw(CDC* dc) override;
};

class CKQVWDefaultView : public CView {
    DECLARE_DYNCREATE(CKQVWDefaultView)
public:
    void OnDraw(CDC* dc) override;
};
