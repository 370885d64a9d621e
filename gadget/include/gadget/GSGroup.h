// Group columns of a sheet: CGSGroup places sub-columns side by side under
// one title (optionally with the sub-columns' titles on a line below);
// CGSCheckValues pairs a check column (child 0) with a value column (child
// 1), and CGSCheckIconValues builds that pair itself from a bitmap check and
// a real-number column.
#pragma once

#include "gadget/GSheetArray.h"

class CGSGroup : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    // subTitles: the group's title takes the top line of the title cell and
    // the sub-columns draw their titles below it.
    CGSGroup(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
             int fontHeight, const char* title, int subTitles);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void ArrangeChildren() override;
    void ArrangePrintChildren(int scale) override;
    void DrawTitle(CDC* dc, int top, int bottom) override;
    void DrawTitlePressed(CDC* dc, int top, int bottom) override;
    void PrintTitle(CDC* dc, int top, int bottom) override;
    int GetTitleLineCount() override;
    void SetRowCount(int n) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;

    int m_subTitles;

private:
    // The bottom of the group's own title line.
    int OwnTitleBottom(int top, int bottom);
    void DrawTitles(CDC* dc, int top, int bottom, int pressed);
};

class CGSCheckValues : public CGSGroup {
    GADGET_DECLARE_CLASS()

public:
    CGSCheckValues(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                   int fontHeight, const char* title);

    // To the value column (child 1).
    void SetDoubleRange(double lower, double upper) override;
    void BeginEdit() override;
    void SetRowPrecision(int row, int decimals) override;
    void SetRowExponent(int row, int flag) override;
    void SetRowDouble(int row, double value) override;
    int GetRowDouble(int row, double& value) override;
    // To the check column (child 0).
    void SetRowInt(int row, int value) override;
    int GetRowInt(int row, int& value) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    // A held press released on the value part turns the row's check on.
    void OnLButtonUp(UINT flags, int x, int y) override;

protected:
    CGSheetArray* Part(int index);
};

class CGSCheckIconValues : public CGSCheckValues {
    GADGET_DECLARE_CLASS()

public:
    CGSCheckIconValues(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                       int frameWidth, int fontHeight, const char* title, int faceCount,
                       int faceWidth, int faceHeight, UINT faceBitmapId, UINT maskBitmapId);

    // Builds the bitmap check (one row height wide) and the value column
    // (the rest of the width, limits -999999999 and 999999999).
    void CreateParts();

    int m_faceCount;
    int m_faceWidth;
    int m_faceHeight;
    UINT m_faceBitmapId;
    UINT m_maskBitmapId;
};
