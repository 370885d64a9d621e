// The builders of the viewer's three display windows: each makes the
// window's root as a child of the data document, bound to the view, and
// names the view's frame after the file. Null when the root could not be
// made. The Graph window's builder makes its whole tree, and answers null
// as well when the current group's samples cannot be loaded.
#pragma once

#include "GKQGraphRoot.h"
#include "GKQRoot.h"
#include "GKQSheetRoot.h"
#include "GKQDocument.h"

class CGKQDocument;
class CWnd;

// The Alarm/Mark List window's root: a tab strip with the alarm list and
// the mark list, the column captions that follow the document's label
// mode, Copy of the shown list and its print-out with a page header.
class CGKQVWListRoot : public CGKQRoot, public CKQListSelection {
    GADGET_CLASS_WITH_RECORD(g_listRootRecord)
public:
    CGKQVWListRoot(CGCore* parent, int id, DWORD state, CWnd* window);

    int GetListTab() override { return GetSelectedTab(); }
    void GetSelectedAlarmPair(CGKQAlarmData*& first, CGKQAlarmData*& last) override;
    void GetSelectedMarkRows(int& start, int& end) override;

    void OnNotify(int code, void* data) override;
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;
    int GetPageCount(CDC* dc) override;
    LRESULT Copy() override;
    void OnSize(UINT type, int width, int height) override;
    void PrintPage(CDC* dc, CPrintInfo* info) override;
    void Print(CDC* dc, CPrintInfo* info) override;
    int BeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnUpdateEditCopy(CCmdUI* cmdUI);

    // The selected tab: 0 the alarm list, 1 the mark list; -1 without one.
    int GetSelectedTab();
    // The label-mode column (caption, print caption, width, no arrow) and
    // the time columns set from the document.
    void SetLabelColumn(CGKQDocument* document);
    void SetTimeColumns();

    CRect m_headerRect;
    CGFont* m_printHeaderFont = nullptr;
};

CGKQRoot* BuildGraphWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int flags);
CGKQRoot* BuildSheetWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int flags);
CGKQRoot* BuildListWindow(CGKQDocument* document, int id, DWORD state, CWnd* view, int flags);
