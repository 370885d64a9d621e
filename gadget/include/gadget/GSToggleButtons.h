// Check columns of a sheet: CGSToggleButtons is a check box per row that
// flips on the press (and back when the pointer leaves the row) and reports
// the change on a release over the row; CGSTogIconButtons draws the check as
// a face of a bitmap strip; CGSTogLabelButtons as a captioned button or a
// captioned check box.
#pragma once

#include "gadget/GSheetArray.h"

class CGBitmap;

class CGSToggleButtons : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    // Rows take the initial check values in order (row count of them), 0
    // without.
    CGSToggleButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                     int frameWidth, int fontHeight, const char* title, const int* initialValues);
    // The title from the string table; at most count initial values.
    CGSToggleButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                     int frameWidth, int fontHeight, UINT titleId, int count,
                     const int* initialValues);
    ~CGSToggleButtons() override;

    void SetRowInt(int row, int value) override;
    int GetRowInt(int row, int& value) override;
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    // Fires GEV_CHANGED.
    void OnClick() override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    int* m_checks = nullptr;

protected:
    // One cell: background, then the kind's check look.
    virtual void DrawCell(CDC* dc, int row);
    // The row's background: the selected or the plain cell background.
    virtual COLORREF RowBackground(int row);
    // Whether the column lies directly in the sheet's screen (not in a
    // group), where it fills its own cells.
    bool FillsOwnCells();
    int CheckOf(int row) { return HasRow(row) && m_checks ? m_checks[row] : 0; }

private:
    void Flip(int row);
    void CopyInitial(const int* values, int count);
};

class CGSTogIconButtons : public CGSToggleButtons {
    GADGET_DECLARE_CLASS()

public:
    // faceCount: its low 4 bits give the number of faces in the strip (0
    // off, 1 on, 2 off and disabled, 3 on and disabled); maskId 0: none.
    CGSTogIconButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                      int frameWidth, int fontHeight, const char* title, int faceCount,
                      int faceWidth, int faceHeight, UINT faceBitmapId, UINT maskBitmapId);
    CGSTogIconButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                      int frameWidth, int fontHeight, UINT titleId, int faceCount, int faceWidth,
                      int faceHeight, UINT faceBitmapId, UINT maskBitmapId);

    // The face a row shows: on (any non-zero check) or off, plus 2 when the
    // row is disabled, limited to the faces there are; -1 when the strip has
    // none.
    int FaceIndex(int row);

    int m_faceCount;
    int m_faceWidth;
    int m_faceHeight;
    CGBitmap* m_faces = nullptr;
    CGBitmap* m_mask = nullptr;

protected:
    void DrawCell(CDC* dc, int row) override;

private:
    void LoadFaces(UINT faceBitmapId, UINT maskBitmapId);
};

class CGSTogLabelButtons : public CGSToggleButtons {
    GADGET_DECLARE_CLASS()

public:
    // style 0: button look; any other value: check-box look. The colours
    // are the caption's (button look, off) and the button face's.
    CGSTogLabelButtons(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                       int frameWidth, int fontHeight, const char* title, int style,
                       COLORREF textColour, COLORREF backgroundColour, const int* initialValues);
    ~CGSTogLabelButtons() override;

    // The captions.
    void SetRowText(int row, const char* text) override;
    void GetRowText(int row, CString& text) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    int m_style;
    COLORREF m_textColour;
    COLORREF m_backgroundColour;
    CString* m_captions = nullptr;

protected:
    void DrawCell(CDC* dc, int row) override;
    COLORREF RowBackground(int row) override;
};
