// The tables of the Sheet window: on the selected group tab a FIFO
// controller stacks one table per pane (scan group) of the current display
// group. A table's rows are the pane's samples: a date/time row header that
// also flags the marks of each row, and 32 value columns (GKQSheetMeters.h)
// in its screen. The rows between cursor A and cursor B are the table's
// selection; selecting rows moves the document's cursors, and cursor moves
// from other windows move the selection.
#pragma once

#include "gadget/GFifoController.h"
#include "gadget/GKqSColumn.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GMarkSource.h"
#include "gadget/GSDateLine.h"
#include "gadget/GSheet.h"

class CGKQDocument;
class CGKQGroupData;
class CGSAlarmMeters;
class CGKQSMarkDateLine;

// A table's column-header strip, whose colour follows whether its table
// shows the selected pane.
class CGKQSheetHeader : public CGKqSColumn {
    GADGET_DECLARE_CLASS()

public:
    using CGKqSColumn::CGKqSColumn;
    void SetHeaderColour(COLORREF colour);
};

// A table's horizontal bar, whose line step is one value column.
class CGKQSheetHBar : public CGKqHScrollBar {
    GADGET_DECLARE_CLASS()

public:
    using CGKqHScrollBar::CGKqHScrollBar;
    void SetLineStep(int step);
};

// The FIFO controller of the Sheet window: prints its visible tables one
// after the other, each on its own pages.
class CGSFifoController : public CGFifoController {
    GADGET_DECLARE_CLASS()

public:
    using CGFifoController::CGFifoController;

    void ArrangePrintChildren(int scale) override;
    // The current page walks through the visible tables in order; the table
    // it falls on prints its own page.
    void PrintTree(CDC* dc, CPrintInfo* info) override;
    // Each visible table gets the controller's print size.
    void ScaleChildrenPrintSize(int scale) override;
    // The sum of the visible tables' page counts.
    int GetPageCount(CDC* dc) override;
};

// One table: pane m_paneIndex of the document's current display group.
class CGKQVWSheet : public CGSheet, public CGSheetPane {
    GADGET_DECLARE_CLASS()

public:
    CGKQVWSheet(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                int margin, int barWidth, int rowCount, int rowHeight, int paneIndex);

    virtual void OnCursorAMoved(CGKQDocument* document);
    virtual void OnCursorBMoved(CGKQDocument* document);
    virtual void OnLabelModeChanged(CGKQDocument* document);
    virtual void OnDisplayFormatChanged(CGKQDocument* document);
    virtual void OnSampleCountChanged(CGKQDocument* document);
    virtual void OnSelectedChannelChanged(CGKQDocument* document);
    virtual void AttachDocument(CGKQDocument* document);
    virtual void OnSelectedPaneChanged(CGKQDocument* document);
    // Prints page `page` (from 0) of this table when it is visible.
    virtual void PrintPage(CDC* dc, CPrintInfo* info, int page);
    virtual void SelectPrintPage(int page);

    void Draw(CDC* dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnNotify(int code, void* data) override;
    int GetPaneIndex() override { return m_paneIndex; }

    // The pane block of this table in the current group (null without a
    // document or group), and whether the pane has channels.
    LONG* PaneRecord(CGKQDocument* document);
    bool IsPresent(CGKQDocument* document);
    // The header strip and the date line, when made.
    CGKQSheetHeader* HeaderStrip();
    CGKQSMarkDateLine* DateLine();
    // Draw the table or its header strip again and show it.
    void RefreshTable();
    void RefreshHeader();

    int m_paneIndex;
};

// The cells viewport of a table: its children are the 32 value columns.
class CGKQVWSheetScreen : public CGSheetScreen {
    GADGET_DECLARE_CLASS()

public:
    using CGSheetScreen::CGSheetScreen;

    // Column n gets the selection triangles, every other column loses them.
    void SetIntValue(int n) override;
    void OnNotify(int code, void* data) override;
    // Binds every column to its group slot and moves the pane's selected
    // channel position to the first shown column from it onwards.
    virtual void AttachDocument(CGKQDocument* document);
    virtual void RefreshSelf();
};

// The date/time row header of a table, with the marks of each row.
class CGKQSMarkDateLine : public CGSMarkDateLine {
    GADGET_DECLARE_CLASS()

public:
    // Width 0 (set on attach); captions "Absolute Time", "Relative Time",
    // "[No.]" from the string table.
    CGKQSMarkDateLine(CGCore* parent, int id, DWORD state, int fontHeight);

    // Pixels per character of the row texts and the width beyond them.
    static int CharacterWidth();
    static int ExtraWidth();
    // The line's width for a display-format word.
    static int WidthForFormat(int word);

    virtual void AttachDocument(CGKQDocument* document);
    virtual void OnMarksChanged() { RefreshSelf(); }
    virtual void OnFormatChanged(CGKQDocument* document) { AttachDocument(document); }
    virtual void RefreshSelf();

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnNotify(int code, void* data) override;
    void DrawTitle(CDC* dc, int top, int bottom) override;
    void DrawTitlePressed(CDC* dc, int top, int bottom) override;
    void PrintTitle(CDC* dc, int top, int bottom) override;
    // A row from its own start time in whole ms (the arguments after the
    // cell and the selection are not used).
    void DrawRowCell(CDC* dc, const CRect& cell, int selected, int word, time_t startSeconds,
                     int startFraction, double offset, int row) override;
    void PrintRowCell(CDC* dc, const CRect& cell, int word, time_t startSeconds, int startFraction,
                      double offset, int row) override;

    // The row text of row i: absolute mode the start (seconds and ms) plus
    // the offset, relative mode the offset alone; other modes empty.
    void RowText(CString& text, int row);
    // The row's offset from the start: the interval in whole ms (truncated)
    // times the row.
    long long RowOffsetMs(int row) const;
    // Whether the line's table shows the document's selected pane.
    bool ShowsSelectedPane();

    CGKQDocument* m_document = nullptr;
    long long m_startMs = 0;
    int m_doubleClick = 0;

protected:
    void DrawHeaderCell(CDC* dc, int top, int bottom, int pressed);
};

// The per-pane table that the Sheet window's builder makes under the FIFO
// controller, with its bars, screen, header strip, date line, the 32 value
// columns and the callbacks below. Null when memory runs out.
CGKQVWSheet* BuildSheetTable(CGPrimitive* fifoController, CGKQDocument* document, int pane);

// The value-column width of a label mode (96, 130, 130).
int SheetColumnWidth(int labelMode);
// The row height and the font height of the build (18/14 or 16/12).
int SheetRowHeight();
int SheetFontHeight();

// Callbacks, data = the document: a click on a table selects its pane
// (22); a row selection in a date line moves the cursors (8/9); a click on
// a value column's header selects that channel (14).
void OnSheetClicked(CGPrimitive* gadget, int eventId, void* data);
void OnDateLineSelectionChanged(CGPrimitive* gadget, int eventId, void* data);
void OnMeterHeaderClicked(CGPrimitive* gadget, int eventId, void* data);
