/*
 * Draws a closed combo box and hands its items to a separate editor when it is opened. Items live
 * in two parallel arrays, texts and values, and the current item is kept as an index, so getters
 * and setters translate between that index and the value or text. A release of the left button
 * inside the box runs Edit, which opens the editor through OpenEditor; when editing ends, Update
 * moves on to the next or previous focus gadget on Tab. The extended box adds item states and
 * sub-lists that decide which items Edit offers.
 */
#include "calgadget/GComboBox.h"

#include "gadget/GHelpers.h"
#include "gadget/GRootMaster.h"
#include "gadget/GTextEdit.h"

#include <algorithm>
#include <cstring>

GADGET_IMPLEMENT_CLASS(CGComboBox, CGPrimitive);
GADGET_IMPLEMENT_CLASS(CGComboBoxEx, CGComboBox);

namespace {
const int kDropButtonWidth = 15;
const COLORREF kDisabledGlyph = 0x02808080;
const COLORREF kEnabledGlyph = 0x02000000;
const int kItemEnabled = 3;
} // namespace

// ---- CGComboBox -----------------------------------------------------------------------------

CGComboBox::CGComboBox(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                       int dropHeight, const COLORREF colours[4], int frameWidth, int fontHeight,
                       int count, const UINT* stringIds, const int* values)
    : CGPrimitive(parent, id, state, x, y, width, height), m_frameWidth(frameWidth),
      m_fontHeight(fontHeight), m_boxColour(colours ? colours[0] : 0x02FFFFFF),
      m_frameColour(colours ? colours[1] : 0x02000000),
      m_textColour(colours ? colours[2] : 0x02000000),
      m_buttonColour(colours ? colours[3] : 0x02C0C0C0), m_dropHeight(dropHeight) {
    // The token stands for this box in the focus chain; Update passes it on, and the destructor
    // gives it back so that Tab cannot reach a destroyed box.
    m_focusToken = RegisterFocusGadget(this);
    if (count > 0) CGComboBox::SetItemsFromIds(count, stringIds, values);
    // Runs after the items are loaded because a height of 0 or less fits the font to the current
    // text.
    CGComboBox::SetFontHeight(fontHeight);
}

CGComboBox::~CGComboBox() {
    UnregisterFocusGadget(m_focusToken);
}

// Growing replaces both arrays: earlier texts are lost and each value starts as its own index. A
// count within the capacity keeps the old contents, so values set before stay in force unless new
// ones are given. The current index is not touched, and a negative count changes nothing.
void CGComboBox::Resize(int count) {
    if (count < 0) return;
    if (count > m_capacity) {
        m_texts = std::make_unique<CString[]>(static_cast<size_t>(count));
        m_valueMap = std::make_unique<int[]>(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            m_valueMap[i] = i;
        m_capacity = count;
    }
    m_count = count;
}

// With the value map gone, SetIntValue and GetIntValue treat the value as the plain index until
// items are set again.
void CGComboBox::Clear() {
    m_texts.reset();
    m_valueMap.reset();
    m_count = 0;
    m_capacity = 0;
}

void CGComboBox::SetItems(int count, const char* const* texts, const int* values) {
    Resize(count);
    if (count < 0) return;
    SetTexts(texts);
    // Null values leave the map as Resize left it; after a count of 0 on an empty box there is no
    // map to copy into.
    if (values && m_valueMap) std::copy(values, values + count, m_valueMap.get());
}

void CGComboBox::SetItemsFromIds(int count, const UINT* stringIds, const int* values) {
    Resize(count);
    if (count < 0) return;
    SetTextsFromIds(stringIds);
    if (values && m_valueMap) std::copy(values, values + count, m_valueMap.get());
}

void CGComboBox::SetTextsFromIds(const UINT* stringIds) {
    if (!stringIds) return;
    for (int i = 0; i < m_count; ++i)
        m_texts[i].LoadString(stringIds[i]);
}

void CGComboBox::SetTexts(const char* const* texts) {
    if (!texts) return;
    for (int i = 0; i < m_count; ++i)
        m_texts[i] = texts[i] ? texts[i] : "";
}

// The first match wins: with values 10, 20, 20, setting 20 selects index 1. A value that no item
// has leaves nothing selected (-1).
void CGComboBox::SetIntValue(int value) {
    if (!m_valueMap) {
        m_current = value;
        return;
    }
    m_current = -1;
    for (int i = 0; i < m_count; ++i)
        if (m_valueMap[i] == value) {
            m_current = i;
            return;
        }
}

int CGComboBox::GetIntValue(int& value) {
    if (!m_valueMap) {
        value = m_current;
        return 0;
    }
    // With no current item the caller's variable is left as it was, and 3 is returned instead of
    // 0.
    if (!HasCurrentItem()) return 3;
    value = m_valueMap[m_current];
    return 0;
}

// Unlike SetIntValue, a text that matches no item keeps the present selection.
void CGComboBox::SetValueText(const char* text) {
    if (!text) return;
    for (int i = 0; i < m_count; ++i)
        if (std::strcmp(m_texts[i], text) == 0) {
            m_current = i;
            return;
        }
}

void CGComboBox::GetValueText(CString& text) {
    if (HasCurrentItem()) text = m_texts[m_current];
}

// Estimates a character as half as wide as it is high, and leaves out a square for the button. A
// box 120 by 20 with 25 characters gives 2 * 100 / 25 = 8; with 5 characters the result 40 is cut
// to the box height, 20. Empty text keeps 14, which also avoids dividing by zero.
void CGComboBox::FitFont() {
    CString text;
    GetValueText(text);
    int height = 14;
    if (text.GetLength() > 0) {
        height = std::min(2 * (GetWidth() - GetHeight()) / text.GetLength(), GetHeight());
        height = std::clamp(height, 4, 96);
    }
    m_font = GetFontBySize(height, 0, 0);
}

int CGComboBox::SetFontHeight(int height) {
    CGFont* previous = m_font;
    m_fontHeight = height;
    if (height <= 0)
        FitFont();
    else
        m_font = GetFontBySize(height, 0, 0);
    // Tells the caller whether the font object changed, not whether the height did.
    return m_font != previous ? 1 : 0;
}

void CGComboBox::Draw(CDC* dc) {
    if (!dc) return;
    CRect r;
    GetRectInRoot(r);
    DrawRectangle(dc, r.left, r.top, r.right, r.bottom, 1, 1, m_frameColour, m_boxColour);
    // The maximum keeps the button inside a box narrower than 15. For a box from (0, 0) to (100,
    // 20) the button, once deflated, spans 86 to 99 across, its triangle is centred at (92, 10),
    // and the text gets 1 to 86.
    CRect button(std::max(r.left, r.right - kDropButtonWidth), r.top, r.right, r.bottom);
    button.DeflateRect(1, 1);
    dc->FillSolidRect(&button, m_buttonColour);
    // The small down-pointing triangle of the drop button.
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    POINT glyph[] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    COLORREF ink = HasEffectiveState(GS_ENABLED) ? kEnabledGlyph : kDisabledGlyph;
    DrawFilledPolygon(dc, 3, glyph, ink, ink);
    if (!HasCurrentItem() || !m_font) return;
    CRect text(r.left + 1, r.top + 1, button.left, r.bottom - 1);
    DrawTextInsetInRect(dc, text, 2, GA_LEFT, m_textColour, CGFont::GetFontHandle(m_font),
                        m_texts[m_current]);
}

void CGComboBox::OnLButtonUp(UINT, int x, int y) {
    if (HitTest(x, y, GS_VISIBLE)) Edit(TRUE);
}

// The pointers refer to the item strings themselves, so they hold only until an item is changed or
// the array is replaced.
std::vector<const char*> CGComboBox::TextPointers() const {
    std::vector<const char*> texts(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        texts[static_cast<size_t>(i)] = m_texts[i];
    return texts;
}

// All texts are passed even when count is smaller, because the value map holds indices into the
// full list. With four items and a map of 0 and 2, count is 2 but four texts go along.
void CGComboBox::OpenEditor(BOOL dropDown, int count, const int* valueMap) {
    CRect r;
    GetRectInRoot(r);
    std::vector<const char*> texts = TextPointers();
    ShowComboEditor(r.left, r.top, r.right, r.bottom, m_dropHeight, m_font, count, texts.data(),
                    valueMap, m_current, dropDown);
}

void CGComboBox::Edit(BOOL dropDown) {
    FireCallback(GEV_EDIT_BEGIN);
    OpenEditor(dropDown, m_count, nullptr);
}

void CGComboBox::Update(int endCode) {
    CGPrimitive::Update(endCode);
    // Any other end code gives token 0, so the focus moves only for Tab and Shift+Tab.
    int token = endCode == GEE_TAB ? FocusNext() : endCode == GEE_SHIFT_TAB ? FocusPrevious() : 0;
    if (CGPrimitive* next = FocusGadgetOf(token)) {
        next->TakeFocus(m_focusToken);
        next->BeginEdit();
    }
}

// ---- CGComboBoxEx ---------------------------------------------------------------------------

CGComboBoxEx::CGComboBoxEx(CGCore* parent, int id, DWORD state, int x, int y, int width, int height,
                           int dropHeight, const COLORREF colours[4], int frameWidth,
                           int fontHeight, int count, const UINT* stringIds, const int* values,
                           int subListCount)
    : CGComboBox(parent, id, state, x, y, width, height, dropHeight, colours, frameWidth,
                 fontHeight, 0, nullptr, nullptr),
      m_subListCount(std::max(subListCount, 0)),
      m_subLists(static_cast<size_t>(std::max(subListCount, 0))) {
    // The base constructor is given no items because virtual calls made there would not reach this
    // class's Resize, and the item states would stay unsized.
    if (count > 0) SetItemsFromIds(count, stringIds, values);
}

void CGComboBoxEx::Resize(int count) {
    // Read before the base call, which raises m_capacity; otherwise growth could not be detected.
    // Only growth resets the states and the order, in step with the texts.
    int capacity = m_capacity;
    CGComboBox::Resize(count);
    if (count < 0 || count <= capacity) return;
    m_itemStates.assign(static_cast<size_t>(count), kItemEnabled);
    m_itemOrder.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_itemOrder[static_cast<size_t>(i)] = i;
}

void CGComboBoxEx::Clear() {
    CGComboBox::Clear();
    m_itemStates.clear();
    m_itemOrder.clear();
}

void CGComboBoxEx::SetItemState(int index, int state) {
    if (index >= 0 && index < m_count) m_itemStates[static_cast<size_t>(index)] = state;
}

void CGComboBoxEx::SetSubList(int index) {
    // An index out of range switches sub-lists off, and Edit goes back to offering the enabled
    // items.
    m_currentSubList = index >= 0 && index < m_subListCount ? index : -1;
}

void CGComboBoxEx::SetSubListItems(int index, int count, const int* items) {
    if (index < 0 || index >= m_subListCount || count < 0 || (count > 0 && !items)) return;
    m_subLists[static_cast<size_t>(index)].assign(items, items + count);
}

void CGComboBoxEx::Edit(BOOL dropDown) {
    FireCallback(GEV_EDIT_BEGIN);
    // The editor reads the texts by the values it is given, so only values
    // that name an item are offered.
    std::vector<int> offered;
    // A chosen sub-list sets both the items and their order and ignores the item states. Its
    // entries are checked here because the item count may have changed since they were stored.
    if (m_currentSubList >= 0) {
        for (int item : m_subLists[static_cast<size_t>(m_currentSubList)])
            if (item >= 0 && item < m_count) offered.push_back(item);
    } else {
        for (int i = 0; i < m_count; ++i)
            if (m_itemStates[static_cast<size_t>(i)] == kItemEnabled) offered.push_back(i);
    }
    OpenEditor(dropDown, static_cast<int>(offered.size()), offered.data());
}
