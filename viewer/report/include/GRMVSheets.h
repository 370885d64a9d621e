// The tables of the report and manual-sample windows: a sheet that prints
// whole block groups per page, row-header strips with one, two or three
// label columns whose group cells span the rows of a block, text columns
// with a two-line header (channel label and unit), and the manual-sample
// table that fills itself from its document. Each generic class has a
// product-styled subclass (CGRKQ / CGKQ) with the windows' own colours.
#pragma once

#include "gadget/GSLabels.h"
#include "gadget/GSheet.h"
#include "gadget/GSheetStrips.h"

#include "platform/CString.h"

#include <vector>

class CGRMVDocument;
class CGRMCManualDocument;

// ---- sheets -----------------------------------------------------------------------------

class CGRMVSheet : public CGSheet {
    GADGET_DECLARE_CLASS()

public:
    using CGSheet::CGSheet;

    // The rows of one block: the row-header strip's group size when it has
    // groups, else 1.
    int GetGroupSize();
    // After the framework's arrangement a printed page holds whole groups
    // only: the rows per page are rounded down to the group size, and the
    // screen prints exactly those rows.
    void ArrangePrintTree(int scale) override;
    // The rows one printed page holds (after ArrangePrintTree).
    int GetPrintRowsPerPage() const { return m_printRowsPerPage; }

protected:
    int m_printRowsPerPage = 0;
};

class CGKQSheet : public CGRMVSheet {
    GADGET_DECLARE_CLASS()

public:
    using CGRMVSheet::CGRMVSheet;

    // Column-header strip across the top, bars at the right and bottom edge,
    // row-header strip down the left, the cells screen in the rest.
    void ArrangeChildren() override;
};

// Lays a sheet out as CGKQSheet does (used by the manual-sample table too).
void ArrangeReportSheet(CGSheet* sheet);

// ---- row-header strips ------------------------------------------------------------------

class CGRMVSOneLine : public CGSLine {
    GADGET_DECLARE_CLASS()

public:
    CGRMVSOneLine(CGCore* parent, int id, DWORD state, int width, int frameWidth, int fontHeight,
                  const char* title);

    virtual void AddLabel(const char* text);
    const std::vector<CString>& GetLabels() const { return m_labels; }

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void DrawTitle(CDC* dc, int top, int bottom) override;

protected:
    // One row's cell in the strip's look.
    virtual void DrawCell(CDC* dc, const CRect& cell, bool selected, const char* text);

    std::vector<CString> m_labels;
};

// Time and data-kind columns: one time per group of rows (a block), one
// data-kind label per row of a group.
class CGRMVSTwoLine : public CGSLine {
    GADGET_DECLARE_CLASS()

public:
    CGRMVSTwoLine(CGCore* parent, int id, DWORD state, int width, int frameWidth, int fontHeight,
                  const char* timeCaption, const char* dataKindCaption);

    virtual void AddTime(const char* text);
    // Sets the group size to the number of labels and widens the data-kind
    // column to the longest one.
    virtual void AddDataKind(const char* text);
    int GetGroupSize() const { return m_groupSize; }
    const std::vector<CString>& GetTimes() const { return m_times; }
    const std::vector<CString>& GetDataKinds() const { return m_dataKinds; }
    // The columns' widths in characters, left to right.
    virtual std::vector<int> GetColumnChars() const;

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void DrawTitle(CDC* dc, int top, int bottom) override;
    void PrintTitle(CDC* dc, int top, int bottom) override;

protected:
    // The texts of the group's spanning cells, left to right.
    virtual std::vector<CString> GroupTexts(int group) const;
    const std::vector<CString>& Captions() const { return m_captions; }
    // Draws the group that holds `row` (screen or print form).
    void DrawGroup(CDC* dc, int group, bool print);
    // Column edges from a left edge at a scale (1 on screen).
    std::vector<int> ColumnEdges(int left, int scale) const;
    void FitWidth();

    std::vector<CString> m_captions;
    std::vector<CString> m_times;
    std::vector<CString> m_dataKinds;
    int m_groupSize = 1;
    int m_longestDataKind = 0;
};

class CGRMVSThreeLine : public CGRMVSTwoLine {
    GADGET_DECLARE_CLASS()

public:
    CGRMVSThreeLine(CGCore* parent, int id, DWORD state, int width, int frameWidth, int fontHeight,
                    const char* timeCaption, const char* reportKindCaption,
                    const char* dataKindCaption);

    virtual void AddReportKind(const char* text);
    const std::vector<CString>& GetReportKinds() const { return m_reportKinds; }
    std::vector<int> GetColumnChars() const override;

protected:
    std::vector<CString> GroupTexts(int group) const override;

    std::vector<CString> m_reportKinds;
};

class CGRKQSOneLine : public CGRMVSOneLine {
    GADGET_DECLARE_CLASS()

public:
    using CGRMVSOneLine::CGRMVSOneLine;
};

class CGRKQSTwoLine : public CGRMVSTwoLine {
    GADGET_DECLARE_CLASS()

public:
    using CGRMVSTwoLine::CGRMVSTwoLine;
};

class CGRKQSThreeLine : public CGRMVSThreeLine {
    GADGET_DECLARE_CLASS()

public:
    using CGRMVSThreeLine::CGRMVSThreeLine;
};

// ---- cell columns -----------------------------------------------------------------------

class CGRMVSLabels : public CGSLabels {
    GADGET_DECLARE_CLASS()

public:
    CGRMVSLabels(CGCore* parent, int id, DWORD state, int width, int frameWidth, int fontHeight);

    virtual void SetHeaderTexts(const char* label, const char* unit);
    const CString& GetHeaderLabel() const { return m_headerLabel; }
    const CString& GetHeaderUnit() const { return m_headerUnit; }
    // The font the header label is drawn in: the column font reduced step
    // by step (from one below its height down to 1) until the label fits.
    int FitHeaderLabelHeight(CDC* dc);

    void DrawTitle(CDC* dc, int top, int bottom) override;
    void PrintTitle(CDC* dc, int top, int bottom) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

protected:
    CString m_headerLabel;
    CString m_headerUnit;
};

class CGRKQSLabels : public CGRMVSLabels {
    GADGET_DECLARE_CLASS()

public:
    CGRKQSLabels(CGCore* parent, int id, DWORD state, int width, int frameWidth, int fontHeight);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawTitle(CDC* dc, int top, int bottom) override;

private:
    void DrawCell(CDC* dc, int row);
};

// ---- the manual-sample table ------------------------------------------------------------

class CGRMVManualDataArea : public CGSheet {
    GADGET_DECLARE_CLASS()

public:
    CGRMVManualDataArea(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                        int margin, int barWidth, int rowCount, int rowHeight);

    // The bars, the screen, the row header, the column header, the row
    // count and one text column per channel.
    virtual void CreateParts(int columns, int rows);
    // CreateParts for the document's channels and data lines, then the
    // texts: the sample time of each line in the row header, field j + 1
    // of line i in row i of column j.
    virtual void Fill(const CGRMCManualDocument* document);
    // Header labels from the channel numbers (flag 1) or the tags.
    void SetLabelFlag(int flag) { m_labelFlag = flag; }
    int GetLabelFlag() const { return m_labelFlag; }
    void SetCaption(UINT stringId);
    const CString& GetCaption() const { return m_caption; }
    void ArrangeChildren() override;

protected:
    CString m_caption = "     ";
    int m_labelFlag = 1;
};

class CGRKQManualDataArea : public CGRMVManualDataArea {
    GADGET_DECLARE_CLASS()

public:
    using CGRMVManualDataArea::CGRMVManualDataArea;
    void CreateParts(int columns, int rows) override;
};

// ---- shared helpers ---------------------------------------------------------------------

// The channel columns of a sheet, left to right.
std::vector<CGRMVSLabels*> ReportColumnsOf(CGSheet* sheet);
// Relabels every channel column of a sheet: the tag (tags non-zero) or the
// channel number, and the unit; an empty text becomes a single blank. The
// sheet is laid out again; the caller redraws.
void RelabelReportColumns(CGSheet* sheet, const CGRMVDocument& document, int tags);
// Entry i of a list, a single blank when the list is shorter or the entry
// empty.
CString ReportListEntry(const std::vector<CString>& list, size_t i);
// Product-styled bars of a report sheet.
void CreateReportBars(CGSheet* sheet);
