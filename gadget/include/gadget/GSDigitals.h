// The read-only value column of a sheet: per row a measured value with its
// sample status, shown as the value in the row's number format or as the
// status text ("+OVER", "- OFF -", ...).
#pragma once

#include "gadget/GSheetArray.h"

class CGSDigitals : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    CGSDigitals(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                int fontHeight, const char* title);
    ~CGSDigitals() override;

    // Status 0 shows the value; 3 the empty text; 6 to 11 their names; any
    // other code "- OFF -".
    void SetRowStatus(int row, int status);
    void SetAllRowStatus(int status);

    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    void GetRowValueText(int row, CString& text) override;
    void SetRowDouble(int row, double value) override;
    int GetRowDouble(int row, double& value) override;
    void SetRowPrecision(int row, int decimals) override;
    void SetRowExponent(int row, int flag) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    struct Row {
        double value = 0.0;
        int status = 0;
        int decimals = 0;
        int exponent = 0;
    };
    Row* m_rows = nullptr;

private:
    Row* RowAt(int row) { return HasRow(row) && m_rows ? &m_rows[row] : nullptr; }
    void DrawCell(CDC* dc, int row);
};
