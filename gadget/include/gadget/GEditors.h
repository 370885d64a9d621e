// The popup editors a root owns: real child windows shown over a gadget for
// text, password and list input. Enter and Tab (with or without Shift) end
// an edit: the editor sets the gadget's value, fires its callbacks and posts
// WM_GADGET_EDIT_END with the end code to the gadget's window.
#pragma once

#include "gadget/GPrimitive.h"

#include "platform/Controls.h"

#include <vector>

class CGFont;

// The end code of Tab or Enter with the current Shift state; 0 for other keys.
int EditEndCodeForKey(UINT key);

class CTextEdit : public CEdit {
public:
    void Show(CGPrimitive* owner, int left, int top, int right, int bottom, CGFont* font,
              const char* text, int margin);
    void Commit(int endCode);
    void Release(WPARAM ignored, LPARAM endCode);
    BOOL IsEditing() const { return m_hWnd != 0 && m_owner != nullptr; }
    CGPrimitive* GetOwner() const { return m_owner; }
    // Forgets the owner without calling it (the owner is going away).
    void Abandon();

    CGPrimitive* m_owner = nullptr;

protected:
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
};

class CPasswdEdit : public CTextEdit {
public:
    BOOL PreTranslateMessage(MSG* msg) override;
};

class CCombo : public CComboBox {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    void Show(CGPrimitive* owner, int left, int top, int right, int bottom, int dropHeight,
              CGFont* font, int count, const char* const* texts, const int* valueMap,
              int currentValue, BOOL open);
    void Commit(int endCode);
    void Release(WPARAM ignored, LPARAM endCode);
    BOOL IsEditing() const { return m_hWnd != 0 && m_owner != nullptr; }
    CGPrimitive* GetOwner() const { return m_owner; }
    void Abandon();
    int IndexOfValue(int value) const;
    int ValueOfIndex(int index) const;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The list's selection changed while editing.
    void OnSelectionChange();

    CGPrimitive* m_owner = nullptr;
    int m_currentIndex = -1;
    int m_count = 0;
    std::vector<int> m_valueMap;
    bool m_hasMap = false;

protected:
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
};
