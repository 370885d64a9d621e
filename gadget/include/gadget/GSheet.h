// The sheet: a scrolled area with a column-header strip across the top, a
// row-header strip down the left and a screen that holds the columns side
// by side. The sheet owns the row count, the one row height, the selection
// (a range of rows chosen in the row-header strip) and the current row;
// the columns (GSheetArray.h) keep one value per row and draw their cells.
// Also the thirteen colours every sheet part draws with.
#pragma once

#include "gadget/GScrollManager.h"

class CGSheetArray;
class CGSColumn;
class CGSLine;
class CGSheetScreen;

// The program-wide sheet colours, all palette-relative; every field but
// disabledText is settable.
struct GSheetColours {
    COLORREF cellText;
    COLORREF cellBackground;
    COLORREF selectedText;
    COLORREF selectedBackground;
    COLORREF disabledText;
    COLORREF edgeTopLeft;
    COLORREF edgeBottomRight;
    COLORREF headerText;
    COLORREF headerFace;
    COLORREF pressedHeaderText;
    COLORREF pressedHeaderFace;
    COLORREF headerLight;
    COLORREF headerDark;
};

// The caption colour of a caption cell that is on; fixed.
constexpr COLORREF kSheetCaptionOnColour = 0x020000FF;

const GSheetColours& GetSheetColours();
void SetSheetColours(COLORREF cellText, COLORREF cellBackground, COLORREF selectedText,
                     COLORREF selectedBackground, COLORREF edgeTopLeft, COLORREF edgeBottomRight);
void SetSheetHeaderColours(COLORREF headerText, COLORREF headerFace, COLORREF pressedText,
                           COLORREF pressedFace, COLORREF lightEdge, COLORREF darkEdge);
// The disabled text when state lacks GS_ENABLED, else the selected or the
// plain cell text.
COLORREF GetSheetCellTextColour(int selected, DWORD state);
// The selected or the plain cell background.
COLORREF GetSheetCellBackground(int selected, DWORD state);
// The screen's column page count; 0 for a null sheet or one without screen.
class CGSheet;
int GetSheetScreenPageCount(CGSheet* sheet);

class CGSheet : public CGScrollManager {
    GADGET_DECLARE_CLASS()

public:
    // The screen, the strips and the bars are made afterwards with the
    // sheet as their parent; each registers itself.
    CGSheet(CGCore* parent, int id, DWORD state, int x, int y, int width, int height, int margin,
            int barWidth, int rowCount, int rowHeight);

    // n <= 0 does nothing; at < 0 (or past the end) appends. Passed to the
    // row-header strip and the screen's columns.
    virtual void InsertRows(int at, int n);
    // Refused when n <= 0, at < 0 or the rows at .. at + n - 1 do not all
    // exist.
    virtual void DeleteRows(int at, int n);
    // A negative count is refused.
    virtual void SetRowCount(int n);
    // Puts the row in the middle of the view through the vertical bar (which
    // clamps); no redraw.
    virtual void ScrollToRow(int row);
    // |anchor - end| + 1; 0 without a selection.
    virtual int GetSelectionCount();
    // The row-header strip's print width plus the screen's print content
    // width (the sheet's own print rectangle is GetPrintRect()).
    virtual int GetPrintWidth();

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void ArrangePrintTree(int scale) override;
    void ArrangePrintChildren(int scale) override;
    // Selects the print page of the job's current page.
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    // The screen scrolls (drawing itself), the matching strip is redrawn,
    // and the sheet is copied to the window.
    void SetScrollX(int x) override;
    void SetScrollY(int y) override;
    void SetPrintPage(int page) override;

    // Stores both; (-1, -1) clears. No redraw.
    void SetSelection(int anchor, int end);
    // Asks the screen's child at that index to bring the row into view.
    void EnsureCellVisible(int columnIndex, int row);
    CGSheetScreen* GetSheetScreen() const;

    int m_rowCount;
    int m_rowHeight;
    int m_selectionAnchor = -1;
    int m_selectionEnd = -1;
    int m_currentRow = 0;
    int m_printRowHeight = 0;
    CGSLine* m_rowHeader = nullptr;
    CGSColumn* m_columnHeader = nullptr;
};

// A sheet with a bar under the screen (assigned by its creator).
class CGButtonSheet : public CGSheet {
    GADGET_DECLARE_CLASS()

public:
    using CGSheet::CGSheet;

    void ArrangeChildren() override;

    CGPrimitive* m_bottomBar = nullptr;
};

// The sheet's screen: its children are the columns, left to right in child
// order; content width is the sum of the visible columns' widths, content
// height row count times row height.
class CGSheetScreen : public CGScroll {
    GADGET_DECLARE_CLASS()

public:
    CGSheetScreen(CGCore* parent, int id, DWORD state);

    // Passed to every column (CGSheetArray child).
    virtual void SetRowCount(int n);
    // How many print pages the visible columns take side by side; a column
    // is never split.
    virtual int GetColumnPageCount();
    // The print left edge of the column that starts page n; 0 for n <= 0 or
    // when there are fewer pages.
    virtual int GetPageStartX(int page);
    virtual void InsertRows(int at, int n);
    virtual void DeleteRows(int at, int n);
    // Copies the rows' part of the screen from the back buffer to the window.
    virtual void ShowRows(int first, int last);

    void Draw(CDC* dc) override;
    void ArrangeChildren() override;
    void ArrangeTree() override;
    void ArrangePrintTree(int scale) override;
    void ArrangePrintChildren(int scale) override;
    void PrintTree(CDC* dc, CPrintInfo* info) override;
    // The content follows the columns: the tree is arranged again.
    void FitContentToView() override;

    CGSheet* GetParentSheet() const;
};
