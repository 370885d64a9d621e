// Drop-down choices drawn as a box with a drop button, edited through the
// root's list editor. CGComboBox offers all its items; CGComboBoxEx offers
// only the enabled ones, or one of its sub-lists of item indices.
#pragma once

#include "gadget/GPrimitive.h"

#include <memory>
#include <vector>

class CGFont;

class CGComboBox : public CGPrimitive {
    GADGET_DECLARE_CLASS()

public:
    // colours: box, frame, text and drop button. stringIds and values may
    // be null; without values item i stands for i.
    CGComboBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
               int dropHeight, const COLORREF colours[4], int frameWidth, int fontHeight, int count,
               const UINT* stringIds, const int* values);
    ~CGComboBox() override;

    void Draw(CDC* dc) override;
    void SetIntValue(int value) override;
    void SetSelection(int index) override { m_current = index; }
    int GetIntValue(int& value) override;
    CGFont* GetFont(int index) override { return m_font; }
    int SetFontHeight(int height) override;
    void FitFont() override;
    BOOL CanFocus() override { return HasState(GS_ACTIVE); }
    int FocusFirst() override { return CanFocus() ? m_focusToken : 0; }
    int FocusLast() override { return CanFocus() ? m_focusToken : 0; }
    void Update(int endCode) override;
    void SetValueText(const char* text) override;
    void GetValueText(CString& text) override;
    void BeginEdit() override { Edit(FALSE); }
    void OnLButtonDown(UINT flags, int x, int y) override {}
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void OnMouseDrag(UINT flags, int x, int y) override {}

    // Raises GEV_EDIT_BEGIN and opens the list editor over the box, dropped
    // down when the flag is set.
    virtual void Edit(BOOL dropDown);
    virtual void SetItems(int count, const char* const* texts, const int* values);
    virtual void SetItemsFromIds(int count, const UINT* stringIds, const int* values);
    virtual void SetTextsFromIds(const UINT* stringIds);
    virtual void SetTexts(const char* const* texts);
    // A negative count is refused; a larger one replaces the arrays (empty
    // texts, identity values).
    virtual void Resize(int count);
    virtual void Clear();

    // Whether the current item is one of the items.
    bool HasCurrentItem() const { return m_current >= 0 && m_current < m_count; }

    int m_frameWidth;
    int m_fontHeight;
    CGFont* m_font = nullptr;
    COLORREF m_boxColour;
    COLORREF m_frameColour;
    COLORREF m_textColour;
    COLORREF m_buttonColour;
    int m_dropHeight;
    int m_count = 0;
    int m_capacity = 0;
    std::unique_ptr<CString[]> m_texts;
    int m_current = 0;
    std::unique_ptr<int[]> m_valueMap;

protected:
    // The item texts as the list editor takes them.
    std::vector<const char*> TextPointers() const;
    void OpenEditor(BOOL dropDown, int count, const int* valueMap);

    int m_focusToken = 0;
};

class CGComboBoxEx : public CGComboBox {
    GADGET_DECLARE_CLASS()

public:
    CGComboBoxEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                 int dropHeight, const COLORREF colours[4], int frameWidth, int fontHeight,
                 int count, const UINT* stringIds, const int* values, int subListCount);

    void Edit(BOOL dropDown) override;
    void Resize(int count) override;
    void Clear() override;

    // 3 enables an item; for 0 <= index < count.
    void SetItemState(int index, int state);
    // The sub-list the editor offers; -1, or any index that names no
    // sub-list, offers the enabled items.
    void SetSubList(int index);
    // The item indices that sub-list offers.
    void SetSubListItems(int index, int count, const int* items);

    int m_subListCount;
    int m_currentSubList = -1;
    std::vector<std::vector<int>> m_subLists;
    std::vector<int> m_itemStates;
    std::vector<int> m_itemOrder;
};
