#include "KQVWView.h"

IMPLEMENT_DYNCREATE(CKQVWGraphView, CView)
IMPLEMENT_DYNCREATE(CKQVWSheetView, CView)
IMPLEMENT_DYNCREATE(CKQVWListView, CView)
IMPLEMENT_DYNCREATE(CKQVWDefaultView, CView)

// Until their roots are built the windows stay empty.
void CKQVWGraphView::OnDraw(CDC*) {}
void CKQVWSheetView::OnDraw(CDC*) {}
void CKQVWListView::OnDraw(CDC*) {}
void CKQVWDefaultView::OnDraw(CDC*) {}
