// The Select Unit No. dialog: the data document asks which unit of a file
// of several units to show. A gadget root draws a prompt and four columns of
// toggle cells, one cell per unit running left to right, then down; a click
// on a unit's cell ends the dialog with that position.
#pragma once

#include "gadget/GRoot.h"
#include "GadgetRootDialog.h"

class CGRowColumn;
class CGSheet;
class CGSTogLabelButtons;
class CSelectUnitDialog;

class CGUnitSelectRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 6;
    // Every cell of the six rows holds a unit: a file lists at most 21.
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kRowHeight = 18;
    static constexpr int kBoxId = 1284;
    static constexpr int kSheetId = 1285;

    explicit CGUnitSelectRoot(CGCore* parent);

    void Draw(CDC* dc) override;
    // The first `count` texts go into the cells in order, every cell's
    // toggle off; cells past the count are empty. Nothing past texts[count
    // - 1] is read.
    void SetUnits(int count, const char* const* texts);

    int m_unitCount = 0;
    CGRowColumn* m_box = nullptr;
    CGSheet* m_sheet = nullptr;
    CGSTogLabelButtons* m_columns[kColumns] = {};
    CSelectUnitDialog* m_dialog = nullptr;
};

class CSelectUnitDialog : public CGadgetRootDialog {
public:
    explicit CSelectUnitDialog(CWnd* parent = nullptr);
    ~CSelectUnitDialog() override;

    void SetUnits(int count, const char* const* texts);
    // The chosen position (0 to count - 1), -1 without a choice.
    int GetSelection() const { return m_selection; }
    CGUnitSelectRoot* GetRoot() const { return m_root; }
    // The client size the sheet's rows need.
    int ClientHeight() const;
    int ClientWidth() const;

    // A click on the cell at row `row` of column `column`: a unit's cell ends
    // the dialog with it, an empty cell is switched back off.
    void OnCellClicked(int column, int row);

protected:
    CGRoot* HostedRoot() const override { return m_root; }
    BOOL OnInitDialog() override;

private:
    CGUnitSelectRoot* m_root = nullptr;
    int m_selection = -1;
};
