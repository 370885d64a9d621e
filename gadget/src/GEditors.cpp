/*
 * Lends a text, password or combo window to a gadget while its value is edited in place. Show
 * stores the gadget in m_owner and fills, places and focuses the window. Tab or Enter leads to
 * Commit, which hides the window, hands the value to the owner and posts an end message with the
 * end code. Release clears m_owner and passes such a code to the owner's Update, while Abandon
 * ends an edit without handing over a value. A combo also hands over a new selection as soon as it
 * is made.
 */
#include "gadget/GEditors.h"
#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"

#include "platform/Input.h"

// Returns 0 for a key that doesn't end an edit. Shift adds one, so the shifted code of a key must
// directly follow its plain one: Shift+Tab gives GEE_TAB + 1. GetKeyState is negative while the
// key is down.
int EditEndCodeForKey(UINT key) {
    int code = 0;
    if (key == VK_TAB) code = GEE_TAB;
    if (key == VK_RETURN) code = GEE_ENTER;
    if (code && GetKeyState(VK_SHIFT) < 0) ++code;
    return code;
}

namespace {
// Posts the end of an edit to the window of the gadget that was edited.
void PostEditEnd(CGPrimitive* owner, int endCode) {
    CWnd* window = owner->GetWindow();
    // Posting lets Commit return before the end is handled; without a live window no message goes
    // out.
    if (window && window->GetSafeHwnd())
        window->PostMessage(WM_GADGET_EDIT_END, 0, static_cast<LPARAM>(endCode));
}
} // namespace

// ---- Text and password editors ----------------------------------------------------

void CTextEdit::Show(CGPrimitive* owner, int left, int top, int right, int bottom, CGFont* font,
                     const char* text, int margin) {
    m_owner = owner;
    MoveWindow(left, top, right - left, bottom - top, TRUE);
    SetFont(CGFont::GetFontHandle(font));
    SetMargins(static_cast<UINT>(margin), static_cast<UINT>(margin));
    SetWindowText(text ? text : "");
    SetSel(0, -1);
    ShowWindow(SW_SHOW);
    SetFocus();
}

void CTextEdit::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (int code = EditEndCodeForKey(key)) {
        Commit(code);
        return;
    }
    CEdit::OnKeyDown(key, repeatCount, flags);
}

void CTextEdit::Commit(int endCode) {
    if (!m_hWnd) return;
    CString text;
    GetWindowText(text);
    ShowWindow(SW_HIDE);
    // Read after hiding, so an owner cleared while the window goes away gets no value. From here
    // on the local copy is used and must stay valid through both callbacks.
    CGPrimitive* owner = m_owner;
    if (!owner) return;
    owner->FireCallback(GEV_BEFORE_COMMIT);
    owner->SetValueText(text);
    owner->FireCallback(GEV_CHANGED);
    PostEditEnd(owner, endCode);
}

void CTextEdit::Release(WPARAM, LPARAM endCode) {
    CGPrimitive* owner = m_owner;
    if (!owner) return;
    // Cleared before Update, so that an edit started from within Update keeps its new owner. A
    // second end message finds no owner and does nothing.
    m_owner = nullptr;
    owner->Update(static_cast<int>(endCode));
}

void CTextEdit::Abandon() {
    if (m_hWnd && IsWindowVisible()) ShowWindow(SW_HIDE);
    m_owner = nullptr;
}

BOOL CPasswdEdit::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd &&
        (msg->wParam == VK_TAB || msg->wParam == VK_RETURN)) {
        // Hands the key straight to the window's own OnKeyDown; TRUE then stops further
        // translation, so dialog navigation can't take Tab or Enter.
        SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CTextEdit::PreTranslateMessage(msg);
}

// ---- Combo editor ------------------------------------------------------------------------

BOOL CCombo::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CComboBox::Create(style | WS_VSCROLL, rect, parent, id);
}

BOOL CCombo::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd) {
        // Any key down for this window goes this way, arrows included, not just the two end keys.
        SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(msg);
}

// Without a map, value and index are the same number and aren't checked. With a map {5, 7, 7},
// value 7 gives index 1, the first match, and an unlisted value falls back to entry 0.
int CCombo::IndexOfValue(int value) const {
    if (!m_hasMap) return value;
    for (int i = 0; i < m_count; ++i)
        if (m_valueMap[static_cast<size_t>(i)] == value) return i;
    return 0;
}

int CCombo::ValueOfIndex(int index) const {
    if (!m_hasMap) return index;
    if (index >= 0 && index < m_count) return m_valueMap[static_cast<size_t>(index)];
    return -1;
}

void CCombo::Show(CGPrimitive* owner, int left, int top, int right, int bottom, int dropHeight,
                  CGFont* font, int count, const char* const* texts, const int* valueMap,
                  int currentValue, BOOL open) {
    m_count = count > 0 ? count : 0;
    m_owner = owner;
    m_hasMap = valueMap != nullptr;
    // Copied, so the caller's array needn't outlive the call. Count and map must be set before
    // IndexOfValue reads them.
    m_valueMap.assign(valueMap ? valueMap : nullptr, valueMap ? valueMap + m_count : nullptr);
    m_currentIndex = IndexOfValue(currentValue);
    SetFont(CGFont::GetFontHandle(font));
    ResetContent();
    for (int i = 0; i < m_count; ++i) {
        // With a map the texts are indexed by value; a negative value has no
        // text and shows an empty entry.
        int at = m_hasMap ? m_valueMap[static_cast<size_t>(i)] : i;
        // For a map {3, 1} the entries show texts[3] and texts[1], so texts must reach the largest
        // mapped value. The entries must keep this order, since the list index is also the map
        // index.
        const char* text = (texts && at >= 0) ? texts[at] : "";
        AddString(text ? text : "");
    }
    SetCurSel(m_currentIndex);
    int height = bottom - top;
    // A combo's window height takes in its drop-down list, which gets at least the height of the
    // field: 20 with a dropHeight of 100 makes 120, with 10 it makes 40.
    MoveWindow(left, top, right - left, height + (dropHeight > height ? dropHeight : height),
               FALSE);
    // Index -1 addresses the selection field instead of the list entries.
    SetItemHeight(-1, static_cast<UINT>(height - 6 > 0 ? height - 6 : 1));
    ShowDropDown(open ? TRUE : FALSE);
    ShowWindow(SW_SHOW);
    SetFocus();
}

void CCombo::OnKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (int code = EditEndCodeForKey(key)) {
        Commit(code);
        return;
    }
    CComboBox::OnKeyDown(key, repeatCount, flags);
}

BOOL CCombo::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        OnSelectionChange();
        if (result) *result = 0;
        return TRUE;
    }
    return CComboBox::OnChildNotify(msg, wParam, lParam, result);
}

void CCombo::OnSelectionChange() {
    int selection = GetCurSel();
    if (selection == m_currentIndex) return;
    // Noted before the callbacks, so a later Commit finds no difference and doesn't store the same
    // selection twice.
    m_currentIndex = selection;
    CGPrimitive* owner = m_owner;
    if (!owner) return;
    owner->FireCallback(GEV_BEFORE_COMMIT);
    owner->SetSelection(ValueOfIndex(selection));
    CGRoot* root = owner->GetRoot();
    if (root) root->AcquireDC();
    owner->FireCallback(GEV_CHANGED);
    if (root) root->ReleaseDC();
}

void CCombo::Commit(int endCode) {
    if (!m_hWnd) return;
    ShowWindow(SW_HIDE);
    CGPrimitive* owner = m_owner;
    if (!owner) return;
    int selection = GetCurSel();
    if (selection != m_currentIndex) {
        m_currentIndex = selection;
        owner->SetSelection(ValueOfIndex(selection));
        owner->FireCallback(GEV_CHANGED);
    }
    // Posted even when the selection is unchanged, because the edit still has to end.
    PostEditEnd(owner, endCode);
}

void CCombo::Release(WPARAM, LPARAM endCode) {
    CGPrimitive* owner = m_owner;
    if (!owner) return;
    m_owner = nullptr;
    owner->Update(static_cast<int>(endCode));
}

void CCombo::Abandon() {
    if (m_hWnd && IsWindowVisible()) ShowWindow(SW_HIDE);
    m_owner = nullptr;
}
