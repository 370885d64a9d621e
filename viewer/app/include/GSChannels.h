// The channel column of the display-settings sheet: each row names a
// channel item (or "<None>"), and a click on a row opens the Select Channel
// dialog over the column's items; a different choice is taken and reported.
#pragma once

#include "ChannelSelectItem.h"

#include "gadget/GSheetArray.h"

#include <vector>

class CGSChannels : public CGSheetArray {
    GADGET_DECLARE_CLASS()

public:
    // items: `capacity` channel items that the caller keeps; initial: one
    // index per row of the sheet, or null for -1 everywhere.
    CGSChannels(CGCore* parent, int id, DWORD state, int perRowStates, int width, int frameWidth,
                int fontHeight, const char* title, int labelMode, int capacity,
                const CChannelItem* items, const int* initialIndices);

    void SetLabelMode(int mode) { m_labelMode = mode; }
    void SetItemCount(int count) { m_itemCount = count; }
    // The row's text: "<None>" for an index outside 0 .. capacity - 1, else
    // the item's label of the label mode (empty for an item without a
    // channel).
    void GetRowLabel(int row, CString& text);

    void Draw(CDC* dc) override;
    void SetIntValue(int value) override { SetAllRowInts(value); }
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseDrag(UINT flags, int x, int y) override;
    // The channel indexes; rows outside 0 .. row count - 1 are ignored.
    void SetRowInt(int row, int value) override;
    int GetRowInt(int row, int& value) override;
    void DrawRow(CDC* dc, int row) override;
    int InsertRows(int at, int n) override;
    int DeleteRows(int at, int n) override;
    void SetRowCount(int n) override;
    virtual void DrawRowPressed(CDC* dc, int row, int pressed);

    int m_labelMode;
    int m_itemCapacity;
    const CChannelItem* m_items;
    int m_itemCount = 0;
    std::vector<int> m_indices;

private:
    // The row drawn into the back buffer and copied to the window.
    void ShowRow(int row, bool pressed);
    // Runs Select Channel for the row; true when it chose another index.
    bool ChooseChannel(int row);
};
