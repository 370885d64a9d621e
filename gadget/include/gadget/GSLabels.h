// Text columns of a sheet: CGSLabels shows a text per row; CGSCyclicLabels
// shows one label of a fixed list per row and steps to the next label on
// each click, with a rolling look while pressed.
#pragma once

#include "gadget/GSheetArray.h"

class CGSLabels : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    CGSLabels(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
              int fontHeight, const char* title);
    ~CGSLabels() override;

    // GA_LEFT (the start), GA_RIGHT or GA_CENTRE.
    int SetAlignment(int alignment) override;
    void SetRowText(int row, const char* text) override;
    // A row outside the rows leaves the output as it was.
    void GetRowText(int row, CString& text) override;
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    void DrawPrint(CDC* dc, CPrintInfo* info) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    CString* m_texts = nullptr;
    int m_alignment = GA_LEFT;

private:
    void DrawCell(CDC* dc, int row);
};

class CGSCyclicLabels : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    // The labels are the string-table texts of labelIds.
    CGSCyclicLabels(CGCore* parent, int id, DWORD state, int perRowStates, int width,
                    int frameWidth, int fontHeight, const char* title, int labelCount,
                    const UINT* labelIds);
    ~CGSCyclicLabels() override;

    // One cell in its normal look.
    virtual void DrawRowReleased(CDC* dc, int row);
    // One cell in its rolling look: the shown label moving up and out while
    // the next one comes in from below.
    virtual void DrawRowPressed(CDC* dc, int row);

    // The shown label: the row's index modulo the label count; the empty
    // text when the column has no labels.
    void GetRowValueText(int row, CString& text) override;
    // Takes the index of the last label equal to the text; no match leaves
    // the row as it was.
    void SetRowValueText(int row, const char* text) override;
    void SetRowInt(int row, int value) override;
    int GetRowInt(int row, int& value) override;
    void Draw(CDC* dc) override;
    void DrawRow(CDC* dc, int row) override;
    // A press on an active row holds it and shows the rolling look; a
    // release of a held press steps the label and fires GEV_CHANGED. A
    // column without labels holds no press.
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;

    int m_labelCount = 0;
    CString* m_labels = nullptr;
    int* m_indexes = nullptr;

private:
    // The label index a row shows, -1 when there are no labels.
    int ShownIndex(int row);
    // The cycle mark and the label of index `label` laid out in `cell`.
    void DrawContent(CDC* dc, const CRect& cell, DWORD state, bool selected, int label);
    void ShowRow(int row, bool pressed);
};
