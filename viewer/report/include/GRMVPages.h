// The tab pages of the report window: one page per report kind in the file
// and one page with every block. Each page holds one sheet whose rows come
// in groups, one group per block: the block's status row, then its value
// rows; the row header shows the block's time (and, on the "All" page, its
// kind) once per group and a data-kind label per row; column k shows field
// k of each line for channel k.
#pragma once

#include "gadget/GTabPage.h"

#include "platform/CString.h"

class CGFont;
class CGKQSheet;
class CGRMVReportDocument;

class CGReportTabDataArea : public CGTabPage {
    GADGET_DECLARE_CLASS()

public:
    CGReportTabDataArea(CGCore* parent, int id, DWORD state, int tabWidth, int fontHeight,
                        const char* caption);

    // Not used by the windows; kept for the operation order of the pages.
    virtual int ReservedPageSlot() { return -1; }

    // The sheet of this page, or null (a page of an empty report).
    CGKQSheet* GetSheet() const;

    // The printed tab caption takes a band of the page font's height times
    // the scale; the table starts 25 units below it and ends at the foot
    // of the page's print rectangle.
    void ArrangePrintChildren(int scale) override;
    // Only the selected page is laid out and printed.
    void ArrangePrintTree(int scale) override;
    void PrintTree(CDC* dc, CPrintInfo* info) override;
    // The tab caption in black, left-aligned at the top of the page.
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

protected:
    CGFont* m_titleFont = nullptr;
    int m_titleHeight = 0;
};

class CGReportAllDataPage : public CGReportTabDataArea {
    GADGET_DECLARE_CLASS()

public:
    CGReportAllDataPage(CGCore* parent, int id, DWORD state, int tabWidth, int fontHeight,
                        const char* caption);

    // The names of the five kinds (Hourly, Daily, Weekly, Monthly, Free);
    // an id of 0 gives eight blanks.
    void SetKindTexts(UINT hourly, UINT daily, UINT weekly, UINT monthly, UINT freeKind);
    const CString& GetKindText(int kindBit) const;

    // The generic build; the windows use the product pages' own builds.
    virtual void Build(const CGRMVReportDocument* document, UINT tabCaptionId, UINT timeCaptionId,
                       UINT kindCaptionId, UINT dataKindCaptionId) {}

protected:
    CString m_kindTexts[5];
};

// The look of the product pages: tab colours and the drawing of the body
// and tab in them.
class CGKQReportPageLook {
public:
    void SetTabColours(COLORREF background, COLORREF selectedFace, COLORREF otherFace,
                       COLORREF outline);

protected:
    void DrawPage(CGTabPage* page, CDC* dc);
    void DrawPageTab(CGTabPage* page, CDC* dc);
    // Fills the part of the tab strip that no tab covers.
    void DrawStripBackground(CGTabPage* page, CDC* dc, const CRect& pageRect, int stripHeight);

    COLORREF m_tabBackground = 0;
    COLORREF m_selectedFace = 0;
    COLORREF m_otherFace = 0;
    COLORREF m_outline = 0;
};

class CGKQReportAllDataPage : public CGReportAllDataPage, public CGKQReportPageLook {
    GADGET_DECLARE_CLASS()

public:
    using CGReportAllDataPage::CGReportAllDataPage;

    void Build(const CGRMVReportDocument* document, UINT tabCaptionId, UINT timeCaptionId,
               UINT kindCaptionId, UINT dataKindCaptionId) override;
    void Draw(CDC* dc) override;
    void DrawTab(CDC* dc, COLORREF fill, COLORREF light, COLORREF shadow) override;
    void ArrangeChildren() override;
};

class CGKQReportMultiDataPage : public CGReportAllDataPage, public CGKQReportPageLook {
    GADGET_DECLARE_CLASS()

public:
    using CGReportAllDataPage::CGReportAllDataPage;

    // The page of one report kind: only the blocks of that kind, in file
    // order.
    virtual void BuildForKind(const CGRMVReportDocument* document, int kindBit, UINT tabCaptionId,
                              UINT timeCaptionId, UINT dataKindCaptionId);
    void Draw(CDC* dc) override;
    void DrawTab(CDC* dc, COLORREF fill, COLORREF light, COLORREF shadow) override;
    void ArrangeChildren() override;
};

// The generic page of one report kind; the windows never make one.
class CGReportDataPage : public CGReportTabDataArea {
    GADGET_DECLARE_CLASS()

public:
    using CGReportTabDataArea::CGReportTabDataArea;
};

// The kind bit's name in the "All" page (459-463), a single blank for an
// unknown bit.
UINT ReportKindTextId(int kindBit);
