// The root gadget: binds a gadget tree to one window, owns the back buffer
// every gadget draws into, holds the window's device context while it
// dispatches, turns the window's messages into gadget calls, owns the popup
// editors, shows tooltips, copies its picture to the clipboard and starts
// printing.
#pragma once

#include "gadget/GGroup.h"

#include <memory>

class CTextEdit;
class CPasswdEdit;
class CCombo;
class CBitmap;

// Child ids of the popup editors.
#define IDC_GADGET_TEXT_EDIT 10000
#define IDC_GADGET_COMBO 10001
#define IDC_GADGET_PASSWORD_EDIT 10002

// Timers of the root's window.
enum GRootTimer : UINT_PTR {
    GRT_REPEAT = 1,
    GRT_TOOLTIP_DELAY = 3,
    GRT_TOOLTIP_SHOW = 4,
};

class CGRoot : public CGGroup {
    GADGET_DECLARE_CLASS()

public:
    CGRoot(CGCore* parent, int id, DWORD state, CWnd* window, BOOL editors);
    CGRoot(CGCore* parent, int id, DWORD state, int backgroundFlag, COLORREF backgroundColour,
           CWnd* window, BOOL editors);
    ~CGRoot() override;

    void Release() override;
    int SetState(DWORD state) override;
    CWnd* GetWindow() override { return m_window; }
    void Redraw() override;
    void Refresh() override;
    BOOL CanAcceptDrop(CGPrimitive* source) override { return FALSE; }
    void AcceptDrop(CGPrimitive* source) override {}
    void SetText(const char* text) override;
    int FocusNext() override { return FocusFirst(); }
    int FocusPrevious() override { return FocusLast(); }
    void EndEdit(int endCode) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseDrag(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    void OnTimer(UINT_PTR timerId) override;
    int RequestScroll(int a, int b, int c, int d) override;
    void ArrangePrintChildren(int scale) override {}
    void DrawPrint(CDC* dc, CPrintInfo* info) override;

    virtual LRESULT Cut();
    virtual LRESULT Copy();
    virtual LRESULT Paste();
    virtual void PaintTo(CDC* dc);
    virtual void OnSize(UINT type, int width, int height);
    virtual void OnPaint();
    virtual void FinishEdit(WPARAM ignored, LPARAM endCode);
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void SetStatusText(const char* text) {}
    virtual void AttachWindow(CWnd* window);
    virtual void ShowFrame(int showCommand);
    virtual void BringToForeground();
    virtual int ComputePrintScale(CDC* dc);
    virtual void PrintPage(CDC* dc, CPrintInfo* info) {}
    virtual void Print(CDC* dc, CPrintInfo* info);
    virtual int BeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void EndPrinting(CDC* dc, CPrintInfo* info) {}

    // Thin alias of FinishEdit under the name some windows use.
    void CancelEdit(WPARAM wParam, LPARAM lParam) { FinishEdit(wParam, lParam); }

    // Back buffer and the held window context.
    BOOL AllocateBackDC(CDC* dc, const CRect& client);
    void FreeBackDC();
    CDC* AcquireDC();
    void ReleaseDC();
    CDC* GetHeldWindowDC() const { return m_windowDC; }
    CDC* GetBackContext() const { return m_backDC.get(); }
    void RefreshGadget(CGPrimitive* gadget);
    BOOL IsDirty() const { return m_dirty; }

    // Popup editors.
    CWnd* ShowTextEditorFor(CGPrimitive* gadget, int left, int top, int right, int bottom,
                            CGFont* font, const char* text, int margin);
    CWnd* ShowPasswordEditorFor(CGPrimitive* gadget, int left, int top, int right, int bottom,
                                CGFont* font, const char* text, int margin);
    CWnd* ShowComboEditorFor(CGPrimitive* gadget, int left, int top, int right, int bottom,
                             int dropHeight, CGFont* font, int count, const char* const* texts,
                             const int* valueMap, int currentValue, BOOL open);
    void CloseEditors();
    BOOL IsAnyEditorEditing() const;
    CTextEdit* GetTextEditor() const { return m_textEdit.get(); }
    CPasswdEdit* GetPasswordEditor() const { return m_passwordEdit.get(); }
    CCombo* GetComboEditor() const { return m_combo.get(); }

    // Tooltip and status.
    void SetToolTipGadget(CGPrimitive* gadget);
    CGPrimitive* GetToolTipGadget() const { return m_toolTipGadget; }
    void OnToolTipDelay();
    void HideToolTip();

    // Window and frame.
    void SetFramePlacement(const WINDOWPLACEMENT* placement);
    void SetCursor(LPCSTR systemCursorId);
    void SetCursorResource(UINT cursorId);
    BOOL CopyToClipboard();

    // The window calls this when it loses the mouse capture: the repeat
    // timer stops and the captures of the tree are cleared, so a button-up
    // that never arrives cannot leave anything running.
    void OnCaptureLost();
    // Drops every reference the root holds into a subtree that leaves it.
    void ForgetSubtree(const CGPrimitive* gadget);

    // The text of a key press for shortcut matching: "Ctrl+", "Shift+" and
    // "Alt+" for the modifiers held, in that order, then the key's name
    // ("C", "7", "F5", "Del", "Num 3", ...). A modifier key alone, or a key
    // without a name, gives the empty text.
    static CString BuildKeyText(UINT key, bool ctrl, bool shift, bool alt);
    // The same with the modifier states the keyboard has now.
    static CString BuildKeyText(UINT key);

    CGPrimitive* GetScrollTarget() const { return m_scrollTarget; }
    CGPrimitive* ExchangeScrollTarget(CGPrimitive* target);

    int m_printOption = 0;
    int m_pagePrint = 0;

protected:
    BOOL HasInput() const;
    void DropEditors();
    void ClearCapturesBelow(CGPrimitive* gadget);
    // Releases the mouse capture the root took itself; that release is not
    // a lost capture.
    void ReleaseOwnCapture();

    int m_dcUseCount = 0;
    CDC* m_windowDC = nullptr;
    std::unique_ptr<CDC> m_backDC;
    CWnd* m_window = nullptr;
    std::unique_ptr<CBitmap> m_backBitmap;
    int m_backWidth = 0;
    int m_backHeight = 0;
    std::unique_ptr<CTextEdit> m_textEdit;
    std::unique_ptr<CPasswdEdit> m_passwordEdit;
    std::unique_ptr<CCombo> m_combo;
    CGPrimitive* m_scrollTarget = nullptr;
    BOOL m_editors;
    BOOL m_dirty = TRUE;
    CGPrimitive* m_toolTipGadget = nullptr;
    // Whether the last failed back-buffer allocation was already reported.
    bool m_allocFailureShown = false;
    bool m_releasingCapture = false;
};
