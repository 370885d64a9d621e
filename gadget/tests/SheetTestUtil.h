// A small sheet for tests: a text column whose cells compute their text
// (or keep an edited one), and the builder of a sheet with its screen,
// header strips, bars and columns.
#pragma once

#include "StandardFixture.h"

#include <map>
#include <vector>

namespace gtest_gadget {

// Cells show "c<column id>r<row>" unless a text was entered for the row.
class TextColumn : public CGSheetArray {
public:
    TextColumn(CGCore* parent, int id, int width, int perRowStates = 1, const char* title = "T",
               int fontHeight = 14)
        : CGSheetArray(parent, id, GS_ACTIVE, perRowStates, width, 1, fontHeight, title) {}

    void GetRowValueText(int row, CString& text) override {
        auto it = edited.find(row);
        if (it != edited.end())
            text = it->second;
        else
            text.Format("c%dr%d", GetId(), row);
    }
    void GetRowText(int row, CString& text) override { GetRowValueText(row, text); }
    void SetRowValueText(int row, const char* text) override {
        if (HasRow(row)) edited[row] = text;
    }
    int GetRowInt(int row, int& value) override {
        value = row * 10;
        return 0;
    }
    void Draw(CDC* dc) override {
        int first = 0, last = -1;
        GetVisibleRows(first, last);
        for (int row = first; row <= last; ++row)
            DrawRow(dc, row);
    }
    void DrawRow(CDC* dc, int row) override {
        drawn.push_back(row);
        CRect r;
        GetRowRect(row, r);
        int selected = IsRowSelected(row);
        dc->FillSolidRect(&r, GetSheetCellBackground(selected, GetEffectiveRowState(row)));
        CString text;
        GetRowValueText(row, text);
        DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_LEFT,
                       GetSheetCellTextColour(selected, GetEffectiveRowState(row)),
                       CGFont::GetFontHandle(m_font), text);
    }
    void DrawPrint(CDC* dc, CPrintInfo* info) override {
        int first = 0, last = -1;
        GetVisibleRowsPrint(first, last);
        for (int row = first; row <= last; ++row) {
            CRect r;
            GetPrintRowRect(row, r);
            CString text;
            GetRowValueText(row, text);
            dc->TextOut(r.left, r.top, text);
        }
    }
    BOOL CanFocus() override { return focusable && HasState(GS_ACTIVE); }
    int FocusFirst() override { return CanFocus() ? m_focusToken : 0; }
    int FocusLast() override { return CanFocus() ? m_focusToken : 0; }
    void OnLButtonUp(UINT flags, int x, int y) override {
        CGSheetArray::OnLButtonUp(flags, x, y);
        if (focusable && IsRowStateSet(GetCurrentRow(), GS_ACTIVE)) BeginEdit();
    }

    using CGSheetArray::HasRow;
    std::map<int, CString> edited;
    std::vector<int> drawn;
    bool focusable = false;
};

struct SheetParts {
    CGSheet* sheet = nullptr;
    CGSheetScreen* screen = nullptr;
    CGSColumn* titles = nullptr;
    CGSLine* numbers = nullptr;
    std::vector<TextColumn*> columns;
};

// A sheet at (x, y) of w x h with margin 2, bars 16 wide, a 20-pixel title
// strip, a 40-pixel numbered row-header strip with the title "No." and one
// text column per width given (ids 11, 12, ...).
template <typename S = CGSheet>
SheetParts MakeSheet(CGCore* parent, int rows, int rowHeight, std::vector<int> widths, int x = 0,
                     int y = 0, int w = 220, int h = 140) {
    SheetParts p;
    auto* sheet = new S(parent, 2, GS_ACTIVE, x, y, w, h, 2, 16, rows, rowHeight);
    p.sheet = sheet;
    p.screen = new CGSheetScreen(sheet, 3, GS_ACTIVE);
    p.titles = new CGSColumn(sheet, 4, GS_ACTIVE, 20);
    p.numbers = new CGSLine(sheet, 5, GS_ACTIVE, 0, 40, 1, 14, "No.", GA_RIGHT, 1, "%d");
    (new CGVScrollBar(sheet, 6, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    (new CGHScrollBar(sheet, 7, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    int id = 11;
    for (int width : widths)
        p.columns.push_back(new TextColumn(p.screen, id++, width));
    sheet->ArrangeTree();
    return p;
}

} // namespace gtest_gadget
