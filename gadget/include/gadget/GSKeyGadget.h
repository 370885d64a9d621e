// Editable value columns of a sheet. CGSKeyGadget takes the focus on an
// active current row and tracks a press on a cell; CGSIntValues holds one
// integer per row between a minimum and a maximum and opens the root's
// text editor on a click (what is typed is read back and clamped).
#pragma once

#include "gadget/GSheetArray.h"

class CGSKeyGadget : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    using CGSheetArray::CGSheetArray;

    // The current row is active.
    BOOL CanFocus() override;
    // The column's focus token when it can take the focus, else 0.
    int FocusFirst() override;
    int FocusLast() override;
    // The row under the point becomes the current row; the press is held
    // (the pressed-pointer flag) when that row is active.
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    // The press is held while the pointer stays over the current row.
    void OnMouseDrag(UINT flags, int x, int y) override;

protected:
    // A release of a held press scrolls the current row into view and
    // opens the editor on it; any other release opens nothing.
    void EditOnRelease();
    // Draws a value cell: the background, and the text right-aligned 4
    // pixels inside when the row is visible.
    void DrawValueCell(CDC* dc, int row, const char* text);
    // The visible rows' cells, or one row's, each with the column's own
    // text of its value.
    void DrawValueRows(CDC* dc);
    void DrawValueRow(CDC* dc, int row);
};

class CGSIntValues : public CGSKeyGadget {
    GADGET_DECLARE_CLASS()

public:
    // Rows take the initial values in order (row count of them), 0 without.
    CGSIntValues(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                 int fontHeight, const char* title, int minimum, int maximum,
                 const int* initialValues);
    ~CGSIntValues() override;

    // Stores the limits; stored values stay as they are.
    void SetIntRange(int minimum, int maximum) override;
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void GetRowValueText(int row, CString& text) override;
    void SetRowInt(int row, int value) override;
    int GetRowInt(int row, int& value) override;
    // The first 10 characters as a base-10 number, limited to 32 bits, then
    // to the maximum and after that to the minimum.
    void SetRowValueText(int row, const char* text) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    int m_minimum;
    int m_maximum;
    int* m_values = nullptr;
};
