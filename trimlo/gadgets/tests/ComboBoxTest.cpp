// Combo boxes: values through the value map, items outside the list, the
// items the list editor is offered and the editor's end.
#include "CalFixture.h"
#include "CalGadgetsTestIds.h"

#include "calgadget/GComboBox.h"

#include "gadget/GEditors.h"

#include "platform/GdiRecording.h"

#include <string>
#include <vector>

using namespace caltest;

namespace {

const COLORREF kColours[4] = {0x02FFFFFF, 0x02000000, 0x02000000, 0x02C0C0C0};
const char* const kTexts[] = {"Ten", "Twenty", "Thirty", "Forty", "Fifty"};

class ComboBoxTest : public CalFixture {
protected:
    // With null values the item index serves as the value.
    CGComboBox* Combo(const int* values, int count = 3) {
        auto* combo = new CGComboBox(root, 50, GS_ACTIVE, 20, 20, 120, 22, 100, kColours, 1, 14, 0,
                                     nullptr, nullptr);
        combo->SetItems(count, kTexts, values);
        return combo;
    }
    CGComboBoxEx* ComboEx(int count) {
        auto* combo = new CGComboBoxEx(root, 51, GS_ACTIVE, 20, 60, 120, 22, 100, kColours, 1, 14,
                                       0, nullptr, nullptr, 2);
        combo->SetItems(count, kTexts, nullptr);
        return combo;
    }
    // Without an open editor this is empty, so a comparison fails rather than reading through a
    // null pointer.
    std::vector<int> Offered() {
        CCombo* editor = root->GetComboEditor();
        return editor ? editor->m_valueMap : std::vector<int>{};
    }
    // Draws into a recording DC rather than the window, so the texts can be compared as strings
    // and no pixels need reading.
    std::vector<std::string> DrawnTexts(CGPrimitive* gadget) {
        kq::CRecordingDC dc;
        gadget->Draw(&dc);
        std::vector<std::string> texts;
        for (const kq::DrawCall& call : dc.CallsOf("TextOut"))
            texts.push_back(call.text);
        return texts;
    }
};

} // namespace

TEST_F(ComboBoxTest, ValuesGoThroughTheValueMap) {
    const int values[] = {10, 20, 30};
    CGComboBox* combo = Combo(values);
    int value = 0;
    // 20 stands at index 1 of the values, and GetIntValue maps that index back to 20. Its result 0
    // means a value was delivered.
    combo->SetIntValue(20);
    EXPECT_EQ(combo->m_current, 1);
    EXPECT_EQ(combo->GetIntValue(value), 0);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(DrawnTexts(combo), std::vector<std::string>{"Twenty"});

    // 25 is not among the values, so no item is current and GetIntValue answers 3 instead of 0.
    combo->SetIntValue(25);
    EXPECT_EQ(combo->m_current, -1);
    EXPECT_EQ(combo->GetIntValue(value), 3);

    // Without values given, item i stands for i.
    CGComboBox* plain = Combo(nullptr);
    plain->SetIntValue(2);
    EXPECT_EQ(plain->GetIntValue(value), 0);
    EXPECT_EQ(value, 2);

    combo->SetValueText("Thirty");
    EXPECT_EQ(combo->m_current, 2);
    // An unknown text keeps the selection, whereas the unknown value above cleared it.
    combo->SetValueText("Eleven");
    EXPECT_EQ(combo->m_current, 2) << "no such text: unchanged";
}

TEST_F(ComboBoxTest, AnItemOutsideTheListIsDrawnAsNoneAndLeavesTheTextAlone) {
    const int values[] = {10, 20, 30};
    CGComboBox* combo = Combo(values);
    // 3 is the first index past the three items, 1000 lies far beyond, and -2 is below the -1 that
    // stands for no item.
    for (int item : {3, 1000, -2}) {
        SCOPED_TRACE(item);
        combo->SetSelection(item);
        // Filled beforehand to tell a text left alone from one that was emptied.
        CString text = "kept";
        combo->GetValueText(text);
        EXPECT_EQ(text, "kept");
        EXPECT_TRUE(DrawnTexts(combo).empty());
        int value = 0;
        EXPECT_EQ(combo->GetIntValue(value), 3);
    }
}

TEST_F(ComboBoxTest, ResizeKeepsItsCapacityAndRefusesANegativeCount) {
    CGComboBox* combo = Combo(nullptr, 5);
    // Shrinking changes the count alone; the room for five items stays.
    combo->Resize(2);
    EXPECT_EQ(combo->m_count, 2);
    EXPECT_EQ(combo->m_capacity, 5);
    combo->Resize(-1);
    EXPECT_EQ(combo->m_count, 2);
    combo->Resize(8);
    EXPECT_EQ(combo->m_capacity, 8);
    EXPECT_EQ(combo->m_valueMap[7], 7) << "identity map";
    // The vector of ids is gone after this statement, so the combo cannot rely on the pointer when
    // its text is read below.
    combo->SetItemsFromIds(2, std::vector<UINT>{IDS_TEST_ITEM_A, IDS_TEST_ITEM_B}.data(), nullptr);
    combo->SetSelection(1);
    CString text;
    combo->GetValueText(text);
    EXPECT_EQ(text, "Beta");
}

TEST_F(ComboBoxTest, FontFitsTheCurrentText) {
    // The expected height is 2 x (width - height) / text length in whole numbers, held between 4
    // and the box height. "Ten" has 3 characters and "Twenty" has 6. An empty text gives 14, the
    // same number as passed to the constructor.
    struct Case {
        int width, height;
        int item; // -1: no text
        int expected;
    } cases[] = {
        {120, 22, 0, 22},  // 2 x 98 / 3 = 65, at most the height
        {40, 30, 1, 4},    // 2 x 10 / 6 = 3, at least 4
        {300, 200, 0, 66}, // 2 x 100 / 3
        {120, 22, -1, 14}, // empty text
    };
    for (const Case& c : cases) {
        CGComboBox combo(root, 52, GS_ACTIVE, 0, 0, c.width, c.height, 50, kColours, 1, 14, 0,
                         nullptr, nullptr);
        combo.SetItems(3, kTexts, nullptr);
        combo.SetSelection(c.item);
        // Height 0 asks for the fitted font. It comes after the items and the selection because
        // the fit depends on the current text.
        combo.SetFontHeight(0);
        ASSERT_NE(combo.m_font, nullptr);
        // Windows allows a negative lfHeight, which gives the character height, so just the size
        // is compared.
        EXPECT_EQ(std::abs(static_cast<int>(combo.m_font->m_description.lfHeight)), c.expected)
            << c.width << "x" << c.height;
    }
}

TEST_F(ComboBoxTest, ARealClickOpensTheEditorWhoseEndSetsTheValue) {
    const int values[] = {10, 20, 30};
    CGComboBox* combo = Combo(values);
    combo->SetIntValue(10);
    ListenTo(combo);
    // (40, 30) lies inside the box, which covers x 20 to 140 and y 20 to 42.
    Press(host, CPoint(40, 30));
    Release(host, CPoint(40, 30));
    Pump();
    CCombo* editor = root->GetComboEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetOwner(), combo);
    EXPECT_FALSE(editor->m_hasMap) << "item indices are the values";
    EXPECT_EQ(editor->m_count, 3);
    // Events are written as gadget id/event number, so this is event 12 of gadget 50.
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"50/12"});

    // Entry 2 is the third item, whose value is 30; the editor deals in indices and the combo does
    // the mapping.
    editor->SetCurSel(2);
    editor->Commit(GEE_ENTER);
    Pump();
    int value = 0;
    EXPECT_EQ(combo->GetIntValue(value), 0);
    EXPECT_EQ(value, 30);
    // Begin edit, changed, then the framework's update at the edit's end.
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"50/12", "50/1", "50/11"}));
}

TEST_F(ComboBoxTest, ExtendedBoxOffersEnabledItemsOrItsSubList) {
    CGComboBoxEx* combo = ComboEx(5);
    // State 0 disables item 2, which is why it is missing from the list offered below.
    combo->SetItemState(2, 0);
    combo->SetItemState(5, 0); // beyond the items: ignored
    combo->Edit(TRUE);
    EXPECT_EQ(Offered(), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_TRUE(root->GetComboEditor()->m_hasMap);

    const int sub[] = {4, 2, 9, -1}; // 9 and -1 name no item and are left out
    combo->SetSubListItems(1, 4, sub);
    combo->SetSubList(1);
    combo->Edit(TRUE);
    // The sub-list's own order is kept, and item 2 is offered although its state is still 0.
    EXPECT_EQ(Offered(), (std::vector<int>{4, 2}));

    for (int index : {2, 7, -2, -1}) {
        combo->SetSubList(index); // no such sub-list: the enabled items again
        EXPECT_EQ(combo->m_currentSubList, -1);
    }
    combo->Edit(TRUE);
    EXPECT_EQ(Offered(), (std::vector<int>{0, 1, 3, 4}));

    // The chosen entry's value is the item index.
    CCombo* editor = root->GetComboEditor();
    // Entry 2 of the offered 0, 1, 3, 4 is item 3, so a plain list position would give the wrong
    // item here.
    editor->SetCurSel(2);
    editor->Commit(GEE_ENTER);
    EXPECT_EQ(combo->m_current, 3);

    // Items added by growing start with state 3 and with their own index as their place in the
    // order.
    combo->Resize(7);
    EXPECT_EQ(combo->m_itemStates[6], 3);
    EXPECT_EQ(combo->m_itemOrder[6], 6);
}

TEST_F(ComboBoxTest, TabAtTheEditsEndHandsEditingOnToTheNextBox) {
    CGComboBox* first = Combo(nullptr);
    auto* second = new CGComboBox(root, 53, GS_ACTIVE, 20, 100, 120, 22, 100, kColours, 1, 14, 0,
                                  nullptr, nullptr);
    second->SetItems(2, kTexts, nullptr);
    // Just the second box is listened to, so the list below shows that its edit began and holds
    // nothing from the first box.
    ListenTo(second);
    first->BeginEdit();
    ASSERT_EQ(root->GetComboEditor()->GetOwner(), first);
    root->GetComboEditor()->Commit(GEE_TAB);
    Pump();
    EXPECT_EQ(root->GetComboEditor()->GetOwner(), second);
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"53/12"});
    // Shift-Tab goes the other way, back to the box that was left.
    root->GetComboEditor()->Commit(GEE_SHIFT_TAB);
    Pump();
    EXPECT_EQ(root->GetComboEditor()->GetOwner(), first);
}
