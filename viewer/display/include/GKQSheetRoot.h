// The Sheet window's root: the strip of display-group tabs whose current
// tab holds the tables of the group's panes, the reactions to the data
// document's notifications, the Sheet menu's date and time format
// commands, Copy of the rows between the cursors and the printout with its
// page header and page ranges longer than the Print dialog's page fields.
#pragma once

#include "GKQRoot.h"

class CCmdUI;
class CGKQDocument;
class CGPageController;
class CPrintInfo;

// The display-format word after a Sheet menu format command (32792-32799);
// other ids leave it as it is.
DWORD ApplySheetFormatCommand(DWORD word, UINT id);

class CGKQVWSheetRoot : public CGKQRoot {
    GADGET_CLASS_WITH_RECORD(g_sheetRootRecord)
public:
    // Above this many pages the Print dialog keeps its range at 1..this and
    // the root counts the pages itself.
    static constexpr int kDialogPageLimit = 65500;
    // The FIFO controller that carries the tables from tab to tab.
    static constexpr int kTablesId = 1244;

    CGKQVWSheetRoot(CGKQDocument* document, CWnd* view, int headerFontHeight);

    void OnNotify(int code, void* data) override;
    void ArrangeChildren() override;
    void OnSize(UINT type, int width, int height) override;
    LRESULT Copy() override;
    int GetPageCount(CDC* dc) override;
    void PrintPage(CDC* dc, CPrintInfo* info) override;
    void Print(CDC* dc, CPrintInfo* info) override;
    int BeginPrinting(CDC* dc, CPrintInfo* info) override;

    // Code 4: title, tabs and everything below them from the document.
    virtual void AttachDocument(CGKQDocument* document);
    // Code 10: the tab of the document's current group (or the first one
    // with channels) carries the tables.
    virtual void OnGroupChanged(CGKQDocument* document);
    virtual void OnUpdateEditCopy(CCmdUI* cmdUI);
    // The print range choice and the page-range hook set before the Print
    // dialog; the dialog's answer.
    virtual BOOL PreparePrinting(CPrintInfo* info);

    // The Sheet menu: each changes only the document's display-format word
    // and redraws the time columns.
    void OnDateYMD() { ApplyFormat(32792); }
    void OnDateMD() { ApplyFormat(32793); }
    void OnDateDays() { ApplyFormat(32794); }
    void OnDateNone() { ApplyFormat(32795); }
    void OnTimeHMSms() { ApplyFormat(32796); }
    void OnTimeHMS() { ApplyFormat(32797); }
    void OnTimeHM() { ApplyFormat(32798); }
    void OnDataNo() { ApplyFormat(32799); }
    void OnUpdateDateYMD(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32792); }
    void OnUpdateDateMD(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32793); }
    void OnUpdateDateDays(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32794); }
    void OnUpdateDateNone(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32795); }
    void OnUpdateTimeHMSms(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32796); }
    void OnUpdateTimeHMS(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32797); }
    void OnUpdateTimeHM(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32798); }
    void OnUpdateDataNo(CCmdUI* cmdUI) { UpdateFormat(cmdUI, 32799); }
    // The command of that id, and its enable and check mark.
    void ApplyFormat(UINT id);
    void UpdateFormat(CCmdUI* cmdUI, UINT id);

    CGKQDocument* Document() const;
    CGPageController* GetTabStrip() const;
    // The page header's band height at print scale s.
    int HeaderBand(int scale) const { return 3 * (m_headerFontHeight + 1) * scale; }

    // The first page to print, then the real page number while a long run
    // goes on; set while a run beyond the dialog's pages prints.
    int m_pageCounter = 0;
    int m_longRun = 0;
    int m_headerFontHeight;
    // The last page of the range and the page count BeginPrinting found.
    int m_lastPage = 0;
    int m_pageCount = 0;
};

// The builder's callback of the group tabs: the document's current group
// becomes the selected tab's, its channels are loaded and every window is
// told; a group whose channels cannot be loaded gives way to the previous
// one.
void OnGroupTabChanged(CGPrimitive* strip, int event, void* data);
