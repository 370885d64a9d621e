// The row header of the display-settings sheet: a check box and a row label
// per row. A press on the check square flips that row's flag (and flips it
// back while the pointer is off the row); a release that leaves it flipped
// reports a change. A press elsewhere selects rows as the plain row header
// does.
#pragma once

#include "gadget/GSheetStrips.h"

#include <vector>

class CGBitmap;

class CGKqSCheckLine : public CGSLine {
    GADGET_DECLARE_CLASS()

public:
    // The labels are right-aligned formats of firstNumber + row. The
    // selected colour argument is replaced by the dark edge colour of the
    // normal colour; the further colour is kept but not drawn. checkBitmapId
    // 0: no check square; otherwise a strip of cells cellWidth x cellHeight,
    // cell 0 unchecked and cell 1 checked.
    CGKqSCheckLine(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                   int fontHeight, const char* title, int firstNumber, const char* format,
                   COLORREF normalColour, COLORREF selectedColour, COLORREF furtherColour,
                   UINT checkBitmapId, int cellWidth, int cellHeight);

    void Draw(CDC* dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;
    // The check flags; rows outside 0 .. row count - 1 are ignored.
    void SetRowInt(int row, int value) override;
    int GetRowInt(int row, int& value) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void DrawRow(CDC* dc, int row) override;
    void SetRowCount(int n) override;
    void DrawTitleCell(CDC* dc, int left, int top, int right, int bottom, int pressed, CGFont* font,
                       const char* text) override;

    COLORREF m_normalColour;
    COLORREF m_selectedColour;
    COLORREF m_furtherColour;
    CGBitmap* m_check = nullptr;
    int m_cellWidth;
    int m_cellHeight;
    std::vector<int> m_checks;

private:
    void ShowRow(int row);
    void Flip(int row);

    // The press flipped the current row's flag and it stays flipped while
    // the pointer is over the row.
    bool m_flipped = false;
};

// Whether a press on a check square of a row header is being held; there is
// one pointer, so one such press in the program.
bool IsCheckLinePressHeld();
