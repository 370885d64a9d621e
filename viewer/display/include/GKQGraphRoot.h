// The root of the Graph window: a tab strip with one tab page per display
// group, and on the current group's page the one pane container with up to
// four trend panes. The root switches the shown group by moving that
// container, answers the document's notifications and keeps the window
// title and the tab captions current. BuildGraphWindow (GKQWindows.h) makes
// the whole tree.
#pragma once

#include "GKQRoot.h"

class CGKQCalculateRoot;
class CGKQCursorRoot;
class CGKQDocument;
class CGKQPrintHeader;
class CGPageController;

class CGKQGraphRoot : public CGKQRoot {
    GADGET_CLASS_WITH_RECORD(g_graphRootRecord)

public:
    static constexpr int kPrintFlags = 50;

    CGKQGraphRoot(CGKQDocument* document, int id, DWORD state, CWnd* view, BOOL editors,
                  int lineUnit);

    // The tab strip fills the root less a 5-pixel border.
    void ArrangeChildren() override;
    // 4: title and tabs, then a refresh; 8, 9, 14: passed on with the
    // window's context held for the whole pass; 10: the current group shown.
    void OnNotify(int code, void* data) override;
    void OnSize(UINT type, int width, int height) override;
    // The window's picture to the clipboard as a bitmap.
    LRESULT Copy() override;
    void SetStatusText(const char* text) override;

    // Printing. The print scale is LOGPIXELSY / 150 (at least 1).
    int ComputePrintScale(CDC* dc) override;
    // Mode 0: one page; mode 1: every group with a shown channel (the print
    // flags rewritten to say which); mode 2: the flagged groups that have a
    // shown channel; other modes: none.
    int GetPageCount(CDC* dc) override;
    // The scale, the group shown now (restored at the end), the tool
    // windows' print layouts and the page count.
    int BeginPrinting(CDC* dc, CPrintInfo* info) override;
    // One page: its group, the margins, the header, the tool windows' panel
    // and table, then the group's panes below them.
    void Print(CDC* dc, CPrintInfo* info) override;
    // The group shown before printing, shown again.
    void EndPrinting(CDC* dc, CPrintInfo* info) override;
    // While the page prints: the Control window's panel and the Statistics
    // window's table into the same context, each as its own page 1.
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    // Shows display group g for a printed page; false (and nothing shown)
    // when its samples cannot be loaded.
    bool SelectPrintGroup(int group);
    // The Control window's root and the Statistics window's root whose
    // panel and table print with the graph; null for one not printed.
    void SetPrintedToolRoots(CGKQCursorRoot* control, CGKQCalculateRoot* statistics) {
        m_printControl = control;
        m_printStatistics = statistics;
    }
    CGKQPrintHeader* GetPrintHeader() const;

    virtual void UpdateTitleAndTabs(CGKQDocument* document);
    virtual void ApplyCurrentGroup(CGKQDocument* document);

    CGKQDocument* Document() const;
    CGPageController* GetTabStrip() const;
    int GetLineUnit() const { return m_lineUnit; }

    int m_lineUnit;
    // 0 the current group, 1 every group with a shown channel, 2 the flagged
    // groups with a shown channel.
    int m_printGroupMode = 0;
    BYTE m_printFlags[kPrintFlags] = {};
    int m_savedGroup = 0;
    CGKQCursorRoot* m_printControl = nullptr;
    CGKQCalculateRoot* m_printStatistics = nullptr;
    // Whether this page prints the Control panel and Statistics table (not
    // on a page whose group could not be loaded).
    bool m_pageTools = true;

protected:
    // Steps 1 to 3 of showing the current group: the tab, the container under
    // its page, the panes' states and stored options.
    void ShowCurrentGroup(CGKQDocument* document);
};
