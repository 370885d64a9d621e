// The roots of the report and manual-sample windows: a content column with
// the header area (serial number, unit number and, for reports, the start
// time) above the data (the manual-sample table, or the report's tab pages
// with one page per report kind and an "All" page); the channel label
// switch; and printing of the table, or of the selected report page, with
// a page header and page ranges beyond the print dialog's limits.
#pragma once

#include "gadget/GGroup.h"
#include "gadget/GLabel.h"
#include "gadget/GRoot.h"
#include "gadget/GScrollManager.h"

#include "platform/CString.h"
#include "platform/Window.h"

#include <vector>

class CGRMCManualDocument;
class CGRMCReportDocument;
class CGRMVDocument;
class CGSheet;
class CGPageController;
class CPrintInfo;
class CView;

using ReportCaptionList = std::vector<CString>;

// What the builders pass to BuildContentEx.
struct ReportLayout {
    DWORD state = GS_ACTIVE;
    int backgroundFlag = 1;
    COLORREF backgroundColour = 0;
    int width = 0;
    int height = 0;
    int barWidth = 14;
    int headerHeight = 45;
    int captionWidth = 100;
    int valueWidth = 100;
};

// The first and last page typed into the print dialog, kept per window
// kind for the next print.
struct ReportPageRange {
    int first = 1;
    int last = 0;
};

// ---- header area ------------------------------------------------------------------------

class CGRMVLineLabel : public CGRowColumn {
    GADGET_DECLARE_CLASS()

public:
    CGRMVLineLabel(CGCore* parent, int id, DWORD state, int fontHeight, COLORREF background);

    virtual void SetTextsFromResources(UINT captionId, UINT valueId);
    // The caption gets one leading blank while the leading-blank flag is set.
    virtual void SetTexts(const char* caption, const char* value);
    virtual void SetTextsAndWidths(const char* caption, int captionWidth, const char* value,
                                   int valueWidth);
    virtual void SetWidths(int captionWidth, int valueWidth);
    virtual int GetLineWidth() { return m_captionWidth + m_valueWidth; }
    virtual int GetLineHeight() { return m_lineHeight; }

    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;

    CString m_caption;
    CString m_value;
    int m_captionWidth = 100;
    int m_valueWidth = 100;
    int m_leadingBlank = 1;
    int m_lineHeight;
    CGLabel* m_captionLabel = nullptr;
    CGLabel* m_valueLabel = nullptr;
};

class CGRMVAllLabel : public CGRowColumn {
    GADGET_DECLARE_CLASS()

public:
    CGRMVAllLabel(CGCore* parent, int id, DWORD state, COLORREF background);

    CGRMVLineLabel* AddLine(const char* caption, int captionWidth, const char* value,
                            int valueWidth, int fontHeight);
    std::vector<CGRMVLineLabel*> GetLines() const;
    int GetBlockWidth() const;
    int GetBlockHeight() const;

    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;

private:
    COLORREF m_labelBackground;
};

class CGRMVScroll : public CGScroll {
    GADGET_DECLARE_CLASS()

public:
    using CGScroll::CGScroll;
    // The content is the larger of the label block and the visible area;
    // the label block is sized to it.
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;
};

class CGRMVHeaderArea : public CGScrollManager {
    GADGET_DECLARE_CLASS()

public:
    using CGScrollManager::CGScrollManager;
    CGRMVAllLabel* GetLabels() const;
};

class CGRKQHeaderArea : public CGRMVHeaderArea {
    GADGET_DECLARE_CLASS()

public:
    using CGRMVHeaderArea::CGRMVHeaderArea;
};

// The content column: its children stacked top to bottom, the last one
// taking the height that is left.
class CGRMVContentColumn : public CGRowColumn {
    GADGET_DECLARE_CLASS()

public:
    CGRMVContentColumn(CGCore* parent, int id, DWORD state, int width, int height,
                       int backgroundFlag, COLORREF background);
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;
};

// ---- roots ------------------------------------------------------------------------------

class CGRMVRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    CGRMVRoot(CGCore* parent, int id, DWORD state, int backgroundFlag, COLORREF background,
              CWnd* window);

    virtual void BuildHeader(const ReportLayout& layout, const CGRMVDocument* document,
                             const ReportCaptionList& captions);
    // Saves the placement of the window's frame and minimises it.
    virtual void MinimizeFrame();
    // Sets the saved placement again.
    virtual void RestoreFrame();
    void SetPrintTitle(const char* text) { m_printTitle = text ? text : ""; }
    const CString& GetPrintTitle() const { return m_printTitle; }
    CGRowColumn* GetContentColumn() const { return m_content; }
    CGRMVHeaderArea* GetHeaderArea() const;
    const WINDOWPLACEMENT& GetSavedPlacement() const { return m_placement; }

    void ArrangeChildren() override;

    // Printing: the table's pages, the range, the page header.
    int GetPageCount(CDC* dc) override;
    int BeginPrinting(CDC* dc, CPrintInfo* info) override;
    void Print(CDC* dc, CPrintInfo* info) override;
    void PrintPage(CDC* dc, CPrintInfo* info) override;
    // The print dialog with the page-range fields of any size; the pair
    // typed is kept for this window kind. The view's answer.
    virtual BOOL OnPreparePrinting(CPrintInfo* info, CView* view);

    // The sheet whose pages print: the manual table or the selected report
    // page's sheet.
    virtual CGSheet* GetTableSheet() = 0;
    // The first, last and current page of the running job; whether it is a
    // job beyond the dialog's page limit.
    int GetFirstPrintPage() const { return m_firstPage; }
    int GetLastPrintPage() const { return m_lastPage; }
    int GetPageCounter() const { return m_pageCounter; }
    bool IsLargeJob() const { return m_largeJob; }

    // The page numbers the print dialog can carry.
    static constexpr int kDialogPageLimit = 65500;

protected:
    // The pair of this window kind.
    virtual ReportPageRange& StoredRange() = 0;
    // Lays the content column out for printing on the device's page less
    // the margins and the page header band.
    void ArrangeForPrint(CDC* dc, bool forCount);

    CGRowColumn* m_content = nullptr;
    CString m_printTitle;
    WINDOWPLACEMENT m_placement{};
    int m_firstPage = 0;
    int m_lastPage = 0;
    int m_pageCounter = 0;
    int m_pageCount = 0;
    bool m_largeJob = false;
    bool m_countOnFirstPage = false;
    bool m_printLayoutMade = false;
};

class CGRMVManualRoot : public CGRMVRoot {
    GADGET_DECLARE_CLASS()

public:
    CGRMVManualRoot(CGCore* parent, int id, DWORD state, CWnd* window);

    // The generic build; the window uses BuildContentEx.
    virtual void BuildContent() {}
    virtual void SetLabelMode(int flag) {}
    CGSheet* GetTableSheet() override;
    CGRMCManualDocument* GetDocument() const { return m_document; }

    static ReportPageRange& ManualRange();

protected:
    ReportPageRange& StoredRange() override { return ManualRange(); }

    CGRMCManualDocument* m_document = nullptr;
};

class CGRKQManualRoot : public CGRMVManualRoot {
    GADGET_DECLARE_CLASS()

public:
    CGRKQManualRoot(CGCore* parent, int id, DWORD state, CWnd* window);

    void BuildHeader(const ReportLayout& layout, const CGRMVDocument* document,
                     const ReportCaptionList& captions) override;
    void SetLabelMode(int flag) override;
    virtual void BuildContentEx(const ReportLayout& layout, CGRMCManualDocument* document,
                                const ReportCaptionList& captions);
};

class CGRMVReportRoot : public CGRMVRoot {
    GADGET_DECLARE_CLASS()

public:
    CGRMVReportRoot(CGCore* parent, int id, DWORD state, CWnd* window);

    virtual void BuildContent() {}
    virtual void SetLabelMode(int flag);
    virtual void SetPeriodPageLabels(int flag) {}
    virtual void SetAllDataPageLabels(int flag) {}
    CGSheet* GetTableSheet() override;
    CGRMCReportDocument* GetDocument() const { return m_document; }
    CGPageController* GetPages() const;

    static ReportPageRange& ReportRange();

protected:
    ReportPageRange& StoredRange() override { return ReportRange(); }

    CGRMCReportDocument* m_document = nullptr;
    UINT m_captionIds[5] = {};
};

class CGRKQReportRoot : public CGRMVReportRoot {
    GADGET_DECLARE_CLASS()

public:
    CGRKQReportRoot(CGCore* parent, int id, DWORD state, CWnd* window);

    void BuildHeader(const ReportLayout& layout, const CGRMVDocument* document,
                     const ReportCaptionList& captions) override;
    void SetPeriodPageLabels(int flag) override;
    void SetAllDataPageLabels(int flag) override;
    virtual void BuildContentEx(const ReportLayout& layout, CGRMCReportDocument* document,
                                const ReportCaptionList& captions);
};

// The roots of the two windows, built, laid out to width x height and told
// to read the document (notification 4); null when memory ran out.
CGRKQManualRoot* BuildManualView(CGRMCManualDocument* document, int id, DWORD state, CView* view,
                                 BOOL editors, int width, int height,
                                 const ReportCaptionList& captions);
CGRKQReportRoot* BuildReportView(CGRMCReportDocument* document, int id, DWORD state, CView* view,
                                 BOOL editors, int width, int height,
                                 const ReportCaptionList& captions);
