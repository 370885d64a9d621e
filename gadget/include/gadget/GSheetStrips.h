// The two header strips of a sheet: CGSColumn across the top shows the
// visible columns' titles (the corner title is the row-header strip's) and
// lets titles act as buttons; CGSLine down the left shows a number per row
// and is where rows are selected: a click selects one row, Shift+click or
// a drag extends from the anchor, and dragging past the top or bottom
// scrolls the sheet on the repeat timer.
#pragma once

#include "gadget/GSheetArray.h"

class CGSColumn : public CGSheetGadget {
    GADGET_DECLARE_CLASS()

public:
    // At (0, 0) with width 0 (the sheet places it); registers as the
    // column-header strip of a sheet parent.
    CGSColumn(CGCore* parent, int id, DWORD state, int height);
    ~CGSColumn() override;
    // Leaving the sheet unregisters the strip.
    void Unlink() override;

    // The pressed title drawn released or pressed into the back buffer.
    virtual void DrawReleased(CDC* dc);
    virtual void DrawPressed(CDC* dc);

    void Draw(CDC* dc) override;
    void GetVisibleRect(CRect& rect) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseDrag(UINT flags, int x, int y) override;
    // The corner toggles the selection of all rows and reports on the
    // row-header strip; a column title reports on its column.
    void OnClick() override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    // The title the left button went down on: a column or, for the corner,
    // the row-header strip; null when none.
    CGSheetArray* m_pressedTitle = nullptr;

protected:
    // The pressed title's cell in root coordinates.
    void GetPressedTitleRect(CRect& rect);
    // Clips dc to the visible part of the pressed title's cell and gives the
    // strip's rectangle in root coordinates; false when no part shows.
    bool ClipToPressedTitle(CDC* dc, CRect& strip);
    // Whether a point of the parent's coordinates lies in the pressed title.
    BOOL IsInPressedTitle(int x, int y);
    // Copies a root rectangle, clipped to the strip's visible part, to the
    // window.
    void ShowTitleRect(const CRect& rect);
};

class CGSLine : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    // alignment: GA_LEFT, GA_RIGHT or GA_CENTRE; format: a printf format of
    // one int ("%d" when null or not such a format); the row header shows it
    // applied to firstNumber + row. Registers as the row-header strip of a
    // sheet parent.
    CGSLine(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
            int fontHeight, const char* title, int alignment, int firstNumber, const char* format);
    ~CGSLine() override;
    // Leaving the sheet unregisters the strip.
    void Unlink() override;

    // The row under the point without the horizontal test, clamped to
    // 0 .. row count - 1.
    virtual int RowAtPointClamped(int x, int y);

    void Draw(CDC* dc) override;
    void GetVisibleRect(CRect& rect) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void DrawRow(CDC* dc, int row) override;
    // The strip's rectangle moved by the row and the screen's scroll, so
    // that the headers scroll with the cells.
    void GetRowRect(int row, CRect& rect) override;
    // The sheet's screen.
    CGSheetScreen* GetScreen() override;
    int RowAtPoint(int x, int y) override;
    void PrintTitle(CDC* dc, int top, int bottom) override;
    void GetPrintRowRect(int row, CRect& rect) override;

    // The row header's text of a row.
    void FormatRowNumber(int row, CString& text);

    CString m_format;
    int m_firstNumber;
    int m_alignment;

protected:
    // Redraws strip and screen into the back buffer and shows the sheet.
    void ShowSelectionChange();
    // Moves the selection end to the clamped row under the point; answers
    // whether it changed.
    bool MoveSelectionEnd(int x, int y);
};

// Whether a row-number format takes exactly one int and nothing else.
BOOL IsRowNumberFormat(const char* format);
