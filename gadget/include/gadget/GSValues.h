// Real-number columns of a sheet: CGSValues holds one value per row between
// a lower and an upper limit, each row with its own decimals and notation;
// CGSValuesEx gives every row its own limits. A click opens the root's text
// editor; what is typed is read back as a number and clamped.
#pragma once

#include "gadget/GSKeyGadget.h"

class CGSValues : public CGSKeyGadget {
    GADGET_DECLARE_CLASS()

public:
    // Values 0.0 and decimals 3 unless given (row count of each), exponent
    // flags 0.
    CGSValues(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
              int fontHeight, const char* title, double lower, double upper,
              const double* initialValues, const int* initialDecimals);
    ~CGSValues() override;

    // The row's printf format from its decimals and notation.
    void GetValueFormat(int row, CString& format);

    // Stores the limits; stored values stay as they are.
    void SetDoubleRange(double lower, double upper) override;
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void GetRowValueText(int row, CString& text) override;
    void SetRowPrecision(int row, int decimals) override;
    void SetRowExponent(int row, int flag) override;
    void SetRowDouble(int row, double value) override;
    int GetRowDouble(int row, double& value) override;
    // The text's leading number (0 for none, and for NaN), clamped to the
    // upper and then the lower limit.
    void SetRowValueText(int row, const char* text) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    struct Row {
        double value = 0.0;
        int decimals = 0;
        int exponent = 0;
    };
    double m_lower;
    double m_upper;
    Row* m_rows = nullptr;

protected:
    Row* RowAt(int row) { return HasRow(row) && m_rows ? &m_rows[row] : nullptr; }
    // The typed value clamped to the given limits.
    void StoreValueText(int row, const char* text, double lower, double upper);
};

class CGSValuesEx : public CGSValues {
    GADGET_DECLARE_CLASS()

public:
    // The limits also become every row's limits.
    CGSValuesEx(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                int fontHeight, const char* title, double lower, double upper,
                const double* initialValues, const int* initialDecimals);
    ~CGSValuesEx() override;

    // Clamped to the row's own limits.
    void SetRowValueText(int row, const char* text) override;
    void SetRowLimits(int row, double lower, double upper) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    struct Limits {
        double lower = 0.0;
        double upper = 0.0;
    };
    Limits* m_limits = nullptr;
};
