// The Select Channel dialog: a gadget root with a four-column grid of
// toggle cells, one per channel item running left to right, then down, and
// a no-channel button under it. A click on a channel's cell or on the
// button ends the dialog with that item's index (-1 for no channel).
#pragma once

#include "ChannelSelectItem.h"

#include "gadget/GRoot.h"
#include "gadget/GSToggleButtons.h"
#include "gadget/GToggleButton.h"
#include "GadgetRootDialog.h"

class CGRowColumn;
class CGSheet;
class CSelectChannelDialog;

// The no-channel button: a flat grey frame around a light 3-D face, the
// caption black, red while checked, engraved while inactive.
class CGKqTogLabelButton : public CGTogLabelButton {
    GADGET_DECLARE_CLASS()

public:
    using CGTogLabelButton::CGTogLabelButton;

    void DrawRaisedFace(CDC* dc) override;
    void DrawPressedFace(CDC* dc) override;

private:
    void DrawFace(CDC* dc, bool checked);
};

// The grid's columns: raised cells, sunken while checked, with captions in
// a font lowered until they fit the cell.
class CGKQSTogLabelButtons : public CGSTogLabelButtons {
    GADGET_DECLARE_CLASS()

public:
    using CGSTogLabelButtons::CGSTogLabelButtons;

protected:
    void DrawCell(CDC* dc, int row) override;
};

class CGChSelectRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kColumns = 4;
    static constexpr int kRowHeight = 18;
    // Rows that can hold items; the sheet has one more.
    static constexpr int kItemRows = 500;
    static constexpr int kSheetRows = kItemRows + 1;
    static constexpr int kMaxItems = kColumns * kItemRows;
    static constexpr int kMaxHeight = 320;
    static constexpr int kBoxId = 1046;
    static constexpr int kNoneId = 1045;
    static constexpr int kSheetId = 1044;

    explicit CGChSelectRoot(CGCore* parent);

    void Draw(CDC* dc) override;
    void SetIntValue(int value) override { Select(value); }

    // Stores the label mode and the count (at most kMaxItems); the grid
    // takes count / 4 rows rounded up and each cell the label of its item
    // when present. Nothing past items[count - 1] is read.
    void SetItems(int labelMode, const CChannelItem* items, int count);
    // index < 0 checks the no-channel button; an item's index checks its
    // cell; an index at or past the count checks nothing.
    void Select(int index);
    // Unchecks every cell and the no-channel button.
    void Clear();
    void SetNoneCaption(const char* text);
    // The client size the grid needs: the sheet's width, the rows' height
    // plus the button, at most kMaxHeight.
    void GetExtent(int& width, int& height);

    int m_labelMode = 0;
    int m_itemCount = 0;
    CGRowColumn* m_box = nullptr;
    CGKqTogLabelButton* m_none = nullptr;
    CGSheet* m_sheet = nullptr;
    CGKQSTogLabelButtons* m_columns[kColumns] = {};
    CSelectChannelDialog* m_dialog = nullptr;
};

class CSelectChannelDialog : public CGadgetRootDialog {
public:
    explicit CSelectChannelDialog(CWnd* parent = nullptr);
    ~CSelectChannelDialog() override;

    // The count is limited to the capacity; the capacity is the length of
    // the caller's array.
    void SetItems(int labelMode, int capacity, const CChannelItem* items, int count);
    void SetSelection(int index);
    void SetNoneCaption(const char* text);
    // The chosen index after IDOK, -1 for no channel.
    int GetResult() const { return m_result; }
    CGChSelectRoot* GetRoot() const { return m_root; }

    // A cell of the grid was switched on: an item's cell ends the dialog
    // with it, a cell past the last item is switched back off.
    void OnCellClicked(int column, int row);
    void OnNoneClicked();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    CGRoot* HostedRoot() const override { return m_root; }
    BOOL OnInitDialog() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override;

private:
    CGChSelectRoot* m_root = nullptr;
    int m_result = -1;
};
