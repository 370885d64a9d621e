// A colour column of a sheet: each cell is filled with its row's colour; a
// click opens the system colour dialog, and a colour the user confirms
// becomes the row's colour.
#pragma once

#include "gadget/GSheetArray.h"

class CGSColors : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    // Rows take the initial colours in order (row count of them), 0 without.
    CGSColors(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
              int fontHeight, const char* title, const int* initialColours);
    ~CGSColors() override;

    // One cell, pressed (in the cell background) or in its colour.
    virtual void DrawRowPressed(CDC* dc, int row, int pressed);

    void SetRowInt(int row, int value) override;
    int GetRowInt(int row, int& value) override;
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    // A release of a held press opens the colour dialog over the gadget's
    // window with the row's colour; OK stores the chosen (plain RGB) colour
    // and fires GEV_CHANGED, Cancel changes nothing.
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    int* m_colours = nullptr;

private:
    void ShowRow(int row, int pressed);
};
