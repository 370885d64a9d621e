// Row-header strips with a text per row: CGSLabelLine shows a label per row
// and selects rows like the numbered strip; CGSChannelLine shows channel
// names over a strip in each channel's colour, in a font shrunk to fit, and
// selects nothing.
#pragma once

#include "gadget/GSheetStrips.h"

class CGSLabelLine : public CGSLine {
    GADGET_DECLARE_CLASS()

public:
    CGSLabelLine(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                 int fontHeight, const char* title, int alignment);
    ~CGSLabelLine() override;

    void SetRowText(int row, const char* text) override;
    void GetRowText(int row, CString& text) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    CString* m_labels = nullptr;

protected:
    const char* LabelOf(int row) {
        return HasRow(row) && m_labels ? m_labels[row].GetString() : "";
    }
};

class CGSChannelLine : public CGSLabelLine {
    GADGET_DECLARE_CLASS()

public:
    // Right-aligned labels; every row's colour starts light grey.
    CGSChannelLine(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                   int fontHeight, const char* title);
    ~CGSChannelLine() override;

    // Rows outside the range are ignored.
    virtual void SetRowColour(int row, COLORREF colour);
    // The column font, shrunk by one size at a time until the label fits the
    // strip width less 2, but never below size 4.
    virtual CGFont* FitRowFont(CDC* dc, const char* label);
    // The same with the print font and the print width.
    virtual CGFont* FitPrintRowFont(CDC* dc, const char* label);

    void DrawRow(CDC* dc, int row) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;
    // A channel line selects no rows.
    void OnLButtonDown(UINT flags, int x, int y) override {}
    void OnLButtonUp(UINT flags, int x, int y) override {}
    void OnMouseDrag(UINT flags, int x, int y) override {}

    COLORREF* m_colours = nullptr;
};
