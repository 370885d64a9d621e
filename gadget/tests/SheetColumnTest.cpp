// Sheet columns: scrolling rows into view, single values on the current
// row, the editor moving from row to row and on to the next column, and
// the fitted title fonts.
#include "SheetTestUtil.h"

#include "platform/GdiRecording.h"

using namespace gtest_gadget;

namespace {

class SheetColumnTest : public StandardFixture {
protected:
    CGPrimitive* EditorOwner() {
        CTextEdit* editor = root->GetTextEditor();
        return editor && editor->IsEditing() ? editor->GetOwner() : nullptr;
    }
    CString EditorText() {
        CString text;
        root->GetTextEditor()->GetWindowText(text);
        return text;
    }
    // Types a text into the open editor and ends it with a key.
    void EndEdit(const char* text, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Type(*root->GetTextEditor(), text);
        Key(*root->GetTextEditor(), key, mods, key == Qt::Key_Return ? "\r" : "");
        Pump();
        kq::ResetKeyState();
    }
};

int BarValue(CGScrollBar* bar) {
    int value = -1;
    bar->GetIntValue(value);
    return value;
}

} // namespace

TEST(SheetColumn, ScrollToRowCentresTheRowThroughTheBar) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
    struct Case {
        int rowHeight, row, scrollY;
    } cases[] = {
        {20, 500, 500 * 20 + (20 - 102) / 2}, // the middle of the view
        {20, 0, 0},                           // above the content: the bar's minimum
        {20, 999, 20000 - 102},               // below it: the bar's maximum
        {300, 0, (300 - 102) / 2},            // a row taller than the view: its middle
        {300, 999, 999 * 300 + (300 - 102) / 2},
    };
    for (const Case& c : cases) {
        SheetParts p = MakeSheet(&top, 1000, c.rowHeight, {300}); // both bars: 102 high
        ASSERT_EQ(p.screen->GetHeight(), 102);
        p.sheet->ScrollToRow(c.row);
        EXPECT_EQ(p.screen->m_scrollY, c.scrollY) << c.rowHeight << " " << c.row;
        EXPECT_EQ(BarValue(p.sheet->m_vBar), c.scrollY) << c.rowHeight << " " << c.row;
    }
}

TEST_F(SheetColumnTest, ScrollRowIntoViewMovesTheScreenAndTheBarsBothWays) {
    SheetParts p = MakeSheet(root, 1000, 20, {80, 80, 80});
    Paint();
    TextColumn* last = p.columns[2];
    last->ScrollRowIntoView(50);
    EXPECT_EQ(p.screen->m_scrollY, 51 * 20 - 102) << "bottom aligned";
    EXPECT_EQ(p.screen->m_scrollX, 240 - 162) << "right aligned";
    EXPECT_EQ(BarValue(p.sheet->m_vBar), 51 * 20 - 102);
    EXPECT_EQ(BarValue(p.sheet->m_hBar), 240 - 162);

    p.sheet->EnsureCellVisible(0, 3);
    EXPECT_EQ(p.screen->m_scrollY, 60) << "top aligned";
    EXPECT_EQ(p.screen->m_scrollX, 0);
    EXPECT_EQ(BarValue(p.sheet->m_vBar), 60);
    EXPECT_EQ(BarValue(p.sheet->m_hBar), 0);

    p.columns[1]->ScrollRowIntoView(-1);
    EXPECT_EQ(p.screen->m_scrollY, 60) << "a negative row scrolls only sideways";
    // The window shows the new position: row 3's cell is at the screen's top.
    CRect cell;
    p.columns[0]->GetRowRect(3, cell);
    EXPECT_EQ(WindowPixel(cell.left + 1, cell.top + 1), 0x5E5E5Eu);
}

TEST_F(SheetColumnTest, SingleValuesUseTheCurrentRow) {
    SheetParts p = MakeSheet(root, 5, 20, {80});
    TextColumn* c = p.columns[0];
    int value = -7;
    p.sheet->m_currentRow = 3;
    EXPECT_EQ(c->GetIntValue(value), 0);
    EXPECT_EQ(value, 30);
    c->SetValueText("typed");
    EXPECT_EQ(c->edited[3], "typed");
    CString text;
    c->GetValueText(text);
    EXPECT_EQ(text, "typed");

    for (int row : {-1, 5}) {
        p.sheet->m_currentRow = row;
        value = -7;
        double d = -7;
        EXPECT_EQ(c->GetIntValue(value), 3) << row;
        EXPECT_EQ(value, -7) << "the output is left alone";
        EXPECT_EQ(c->GetDoubleValue(d), 3) << row;
        EXPECT_EQ(d, -7);
        c->SetValueText("lost");
        EXPECT_EQ(c->edited.count(row), 0u);
    }
}

TEST_F(SheetColumnTest, EnterMovesTheEditorToTheNextActiveRowWrappingOnce) {
    SheetParts p = MakeSheet(root, 5, 20, {80});
    TextColumn* c = p.columns[0];
    c->focusable = true;
    ListenTo(c);
    c->SetRowState(1, GS_VISIBLE);
    c->SetRowState(4, 0);
    Paint();

    // A click on row 3 opens the editor there, inside the cell's edges.
    CRect cell;
    c->GetRowRect(3, cell);
    Press(host, cell.CenterPoint());
    Release(host, cell.CenterPoint());
    ASSERT_EQ(EditorOwner(), c);
    EXPECT_EQ(p.sheet->m_currentRow, 3);
    EXPECT_EQ(EditorText(), "c11r3");
    CRect editor;
    root->GetTextEditor()->GetWindowRect(&editor);
    host.ScreenToClient(&editor);
    EXPECT_EQ(editor, CRect(cell.left + 1, cell.top + 1, cell.right - 2, cell.bottom - 2));

    // Row 3 is the last active row: Enter wraps to row 0.
    EndEdit("x", Qt::Key_Return);
    EXPECT_EQ(c->edited[3], "x");
    EXPECT_EQ(p.sheet->m_currentRow, 0);
    EXPECT_EQ(EditorOwner(), c);
    EXPECT_EQ(EditorText(), "c11r0");

    // Shift+Enter goes back, wrapping from row 0 past the inactive rows.
    EndEdit("y", Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(p.sheet->m_currentRow, 3);

    // With a single active row the editor reopens on that row.
    c->SetAllRowStates(0);
    c->SetRowState(2, GS_ACTIVE);
    p.sheet->m_currentRow = 2;
    c->BeginEdit();
    EndEdit("z", Qt::Key_Return);
    EXPECT_EQ(p.sheet->m_currentRow, 2);
    EXPECT_EQ(EditorOwner(), c);
    EXPECT_EQ(c->edited[2], "z");
}

TEST_F(SheetColumnTest, TabHandsEditingToTheNextFocusableColumnOnTheSameRow) {
    SheetParts p = MakeSheet(root, 5, 20, {50, 50, 50});
    p.columns[0]->focusable = true;
    p.columns[2]->focusable = true; // the middle one cannot take the focus
    Paint();
    p.sheet->m_currentRow = 2;
    p.columns[0]->BeginEdit();
    ASSERT_EQ(EditorOwner(), p.columns[0]);
    EndEdit("a", Qt::Key_Tab);
    EXPECT_EQ(p.columns[0]->edited[2], "a");
    EXPECT_EQ(EditorOwner(), p.columns[2]);
    EXPECT_EQ(EditorText(), "c13r2");
    EndEdit("b", Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(EditorOwner(), p.columns[0]);
}

TEST_F(SheetColumnTest, AnEmptySheetOpensNoEditor) {
    SheetParts p = MakeSheet(root, 0, 20, {80});
    TextColumn* c = p.columns[0];
    ListenTo(c);
    Paint();
    p.sheet->m_currentRow = -1;
    c->TakeFocus(0);
    EXPECT_EQ(p.sheet->m_currentRow, 0);
    c->BeginEdit();
    EXPECT_EQ(EditorOwner(), nullptr);
    EXPECT_TRUE(FiredEvents().empty()) << "no edit began";
}

TEST_F(SheetColumnTest, TitleFontsFitTheColumn) {
    SheetParts p = MakeSheet(root, 3, 20, {80});
    kq::CRecordingDC dc; // bytes are half the font height wide
    struct Case {
        int width, fontHeight;
        const char* title;
        int size;
    } cases[] = {
        {40, 14, "Frequency", 8},   // 63 > 36: (36 / 9) x 2
        {300, 250, "Amp", 96},      // 375 > 296: 196, limited to 96
        {80, 14, "Volts", 14},      // fits: the column font
        {10, 14, "Temperature", 4}, // 0, raised to 4
        {2, 14, "", 4},             // no room even for an empty title
    };
    for (const Case& c : cases) {
        auto* column = new TextColumn(p.screen, 40, c.width, 1, c.title, c.fontHeight);
        CGFont* font = column->FitTitleFont(&dc);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(std::abs(font->GetDescription().lfHeight), c.size) << c.title;
        delete column;
    }
}
