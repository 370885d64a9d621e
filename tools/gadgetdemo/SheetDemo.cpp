/*
 * Builds a sheet of four columns whose cells compute their text from row and column id, and lets
 * entered text replace it row by row. Text given to SetRowValueText is kept in the column's map,
 * which GetRowValueText consults first, and DrawRow paints whatever that returns. Editing starts
 * either from a mouse release on an active row or from BeginSheetDemoEdit, which needs a sheet
 * that has already been built.
 */
#include "SheetDemo.h"

#include <map>

namespace {

// Cells show a computed reading until the user enters a text for the row.
class DemoColumn : public CGSheetArray {
public:
    DemoColumn(CGCore* parent, int id, int width, const char* title)
        : CGSheetArray(parent, id, GS_ACTIVE, 1, width, 1, 14, title) {}

    void GetRowValueText(int row, CString& text) override {
        // Without an entry, id 103 and row 2 give 3 * 3 = 9 and (74 + 103) % 100 = 77, so "9.77".
        // An entered empty text still counts as an entry and leaves the cell blank.
        auto it = m_entered.find(row);
        if (it != m_entered.end())
            text = it->second;
        else
            text.Format("%d.%02d", (row + 1) * (GetId() - 100), (row * 37 + GetId()) % 100);
    }
    void SetRowValueText(int row, const char* text) override {
        // Rows outside the sheet are ignored, and a null text is stored as an empty one.
        if (row >= 0 && row < m_rowCount) m_entered[row] = text ? text : "";
    }
    void Draw(CDC* dc) override {
        int first = 0, last = -1;
        GetVisibleRows(first, last);
        for (int row = first; row <= last; ++row)
            DrawRow(dc, row);
    }
    void DrawRow(CDC* dc, int row) override {
        const GSheetColours& c = GetSheetColours();
        CRect r;
        GetRowRect(row, r);
        int selected = IsRowSelected(row);
        // Taken per row, so a single inactive row gets its own colours within an active column.
        DWORD state = GetEffectiveRowState(row);
        DrawFilled3DFrame(dc, r.left, r.top, r.right, r.bottom, 1,
                          GetSheetCellBackground(selected, state), c.edgeTopLeft,
                          c.edgeBottomRight);
        CString text;
        GetRowValueText(row, text);
        CRect inner = r;
        inner.DeflateRect(4, 0);
        DrawTextInRect(dc, inner.left, inner.top, inner.right, inner.bottom, GA_RIGHT,
                       GetSheetCellTextColour(selected, state), CGFont::GetFontHandle(m_font),
                       text);
    }
    BOOL CanFocus() override { return HasState(GS_ACTIVE); }
    // First and last are the same token because the column is one focus stop; 0 means it offers
    // none.
    int FocusFirst() override { return CanFocus() ? m_focusToken : 0; }
    int FocusLast() override { return CanFocus() ? m_focusToken : 0; }
    void OnLButtonUp(UINT flags, int x, int y) override {
        CGSheetArray::OnLButtonUp(flags, x, y);
        // The current row is read after the base class has handled the release. The hit test keeps
        // a release outside the column from opening the editor.
        if (IsRowStateSet(GetCurrentRow(), GS_ACTIVE) && HitTest(x, y, GS_VISIBLE)) BeginEdit();
    }

private:
    std::map<int, CString> m_entered;
};

} // namespace

CGSheet* BuildSheetDemo(CGRoot* root, int x, int y, int w, int h, GCallbackFn report) {
    auto* sheet = new CGSheet(root, 90, GS_ACTIVE, x, y, w, h, 2, 16, 40, 18);
    auto* screen = new CGSheetScreen(sheet, 91, GS_ACTIVE);
    new CGSColumn(sheet, 92, GS_ACTIVE, 20);
    auto* numbers = new CGSLine(sheet, 93, GS_ACTIVE, 0, 36, 1, 14, "No.", GA_RIGHT, 1, "%d");
    numbers->SetTitleButton(1);
    numbers->AddCallback(GEV_CHANGED, report, 0, nullptr);
    numbers->AddCallback(GEV_HEADER_CLICKED, report, 0, nullptr);
    (new CGVScrollBar(sheet, 94, 0, 0, 0, 0, 0, 18))->CreateParts(1);
    (new CGHScrollBar(sheet, 95, 0, 0, 0, 0, 0, 18))->CreateParts(1);
    const char* titles[] = {"Volts", "Current", "Temperature", "Pressure"};
    for (int i = 0; i < 4; ++i) {
        // The ids must start at 101, since the reading multiplies by id - 100.
        auto* column = new DemoColumn(screen, 101 + i, i == 2 ? 96 : 80, titles[i]);
        column->AddCallback(GEV_CHANGED, report, 0, nullptr);
        if (i == 3) {
            column->SetTitleButton(1);
            column->AddCallback(GEV_HEADER_CLICKED, report, 0, nullptr);
        }
    }
    // Row 6 of the temperatures cannot be edited.
    static_cast<CGSheetArray*>(screen->GetChild(2))->SetRowState(6, GS_VISIBLE);
    sheet->SetSelection(1, 3);
    sheet->m_currentRow = 4;
    sheet->ArrangeTree();
    return sheet;
}

void BeginSheetDemoEdit(CGSheet* sheet) {
    if (!sheet || !sheet->m_screen) return;
    CGCore* column = sheet->m_screen->GetChild(1);
    // Confirms the type before the static_cast below, which checks nothing itself.
    if (!column || !column->IsKindOf(GRECORD(CGSheetArray))) return;
    auto* c = static_cast<CGSheetArray*>(column);
    c->TakeFocus(0);
    c->BeginEdit();
}
