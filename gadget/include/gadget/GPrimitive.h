// The drawn gadget: a tree node with a rectangle in its parent's client
// coordinates, state flags, callbacks by event number, a help text, the
// capture and hover bookkeeping of its children, a print rectangle, and the
// operations every drawn gadget answers (drawing, geometry, values, texts,
// focus, editing, mouse, keys, timers, notifications, drag and drop, print).
#pragma once

#include "gadget/GCore.h"
#include "gadget/GNotifyTarget.h"

#include "platform/CString.h"
#include "platform/GdiDC.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"

#include <memory>

class CGRoot;
class CGFont;
class CPrintInfo;

// State flags.
enum GState : DWORD {
    GS_VISIBLE = 1,
    GS_ENABLED = 2,
    GS_ACTIVE = 3,
    GS_PASSWORD = 4,
};

// Event numbers of the callbacks.
enum GEvent : int {
    GEV_CHANGED = 1,
    GEV_CLICKED = 2,
    GEV_ARRANGE = 3,
    GEV_ZONE_CHANGED = 6,
    GEV_BEFORE_COMMIT = 7,
    GEV_HEADER_CLICKED = 8,
    GEV_SCROLLED = 9,
    GEV_DROPPED = 10,
    GEV_UPDATED = 11,
    GEV_EDIT_BEGIN = 12,
};

// End codes of the popup editors.
enum GEditEnd : int {
    GEE_ENTER = 1,
    GEE_SHIFT_ENTER = 2,
    GEE_TAB = 3,
    GEE_SHIFT_TAB = 4,
    GEE_BY_ROOT = 5,
};

// Posted by a popup editor to its root's window; lParam is the end code.
#define WM_GADGET_EDIT_END (WM_USER + 1)

// Text alignment of the rectangle text helpers.
enum GAlign : int { GA_LEFT = 1, GA_RIGHT = 2, GA_CENTRE = 3 };

// Flags of the font requests.
enum GFontFlags : int { GF_BOLD = 1, GF_ITALIC = 2, GF_UNDERLINE = 4 };

class CGPrimitive;
using GCallbackFn = void (*)(CGPrimitive* gadget, int eventId, void* data);

// One registered callback with a private copy of its data.
struct GCallback {
    GCallback* next = nullptr;
    int eventId = 0;
    CGPrimitive* gadget = nullptr;
    GCallbackFn function = nullptr;
    int dataLength = 0;
    void* data = nullptr;

    BOOL Invoke(int event);
};

class CGPrimitive : public CGCore, public CGNotifyTarget {
    GADGET_DECLARE_CLASS()

public:
    CGPrimitive(CGCore* parent, int id, DWORD state, int x, int y, int width, int height);
    ~CGPrimitive() override;

    void Unlink() override;
    void Release() override;

    virtual int SetState(DWORD state);
    virtual int SetChildrenState(DWORD state);
    CWnd* GetWindow() override;
    virtual void Draw(CDC* dc) {}
    virtual void Redraw();
    virtual void DrawTree(CDC* dc);
    virtual void EraseBackground(CDC* dc);
    virtual void ShowOnScreen();
    virtual void BlitToWindow(CDC* windowDC, CDC* backDC);
    virtual void ClipToVisible(CDC* dc);
    virtual void GetVisibleRect(CRect& rect);
    virtual void Refresh();
    virtual void DrawDragImage(CDC* dc, BOOL droppable) {}
    virtual void ClipToRoot(CDC* dc);
    virtual void EraseDragImage(CDC* dc);
    virtual BOOL CanAcceptDrop(CGPrimitive* source);
    virtual void AcceptDrop(CGPrimitive* source);
    virtual void DropFinished() {}
    virtual CGPrimitive* FindDropTarget(CGPrimitive* source, int x, int y);
    virtual int SetWidth(int width);
    virtual int SetHeight(int height);
    virtual void MoveTo(int x, int y);
    virtual void SetSize(int width, int height);
    virtual void SetRect(int left, int top, int right, int bottom);
    virtual void SetPositionAndSize(int x, int y, int width, int height);
    virtual void GetOriginInRoot(CPoint& origin);
    virtual void GetRectInRoot(CRect& rect);
    virtual void ArrangeChildren();
    virtual void ArrangeTree();
    virtual BOOL IsWithinRect(const RECT& rect, DWORD mask);
    virtual BOOL HitTest(int x, int y, DWORD mask);
    virtual CGPrimitive* ChildAtPointInState(int x, int y, DWORD mask);
    virtual CGPrimitive* ChildAtPoint(int x, int y);
    virtual void GetChildOffset(CPoint& offset);
    virtual int GetFrameWidth() { return 0; }
    virtual int SetAlignment(int alignment) { return 0; }
    virtual void SetForegroundColour(COLORREF colour) {}
    virtual void SetBackgroundColour(COLORREF colour) {}
    virtual COLORREF GetForegroundColour() { return 0; }
    virtual COLORREF GetBackgroundColour();
    virtual int SetBackgroundFlag(int flag) { return 1; }
    virtual void SetDoubleValue(double value) {}
    virtual void SetInt64Value(long long value) {}
    virtual void SetIntValue(int value) {}
    virtual void SetInt64Range(long long low, long long high) {}
    virtual void SetIntRange(int low, int high) {}
    virtual void SetDoubleRange(double low, double high) {}
    virtual void SetSelection(int index) {}
    virtual int GetDoubleValue(double& value) { return 3; }
    virtual int GetInt64Value(long long& value) { return 3; }
    virtual int GetIntValue(int& value) { return 3; }
    virtual void SetInheritedValue(int value) {}
    virtual CGFont* GetFont(int index) { return nullptr; }
    virtual int SetFontHeight(int height) { return 0; }
    virtual void FitFont() {}
    virtual void SetText(const char* text) {}
    virtual void SetTextFromResource(UINT stringId);
    virtual void GetText(CString& text) {}
    virtual BOOL CanFocus();
    virtual int FocusNext();
    virtual int FocusPrevious();
    virtual int FocusFirst();
    virtual int FocusLast();
    virtual int TakeFocus(int argument) { return 0; }
    virtual void Update(int endCode);
    virtual void SetValueText(const char* text) { SetText(text); }
    virtual void GetValueText(CString& text) { GetText(text); }
    virtual void BeginEdit();
    virtual CWnd* ShowTextEditor(int left, int top, int right, int bottom, CGFont* font,
                                 const char* text, int margin);
    virtual CWnd* ShowPasswordEditor(int left, int top, int right, int bottom, CGFont* font,
                                     const char* text, int margin);
    virtual CWnd* ShowComboEditor(int left, int top, int right, int bottom, int dropHeight,
                                  CGFont* font, int count, const char* const* texts,
                                  const int* valueMap, int currentValue, BOOL open);
    virtual void EndEdit(int endCode);
    virtual void GetStatusText(CString& text);
    virtual void GetToolTipText(CString& text);
    virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeatCount, UINT flags);
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnLButtonDblClk(UINT flags, int x, int y);
    virtual void OnMouseHover(int x, int y);
    virtual void OnMouseDrag(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnRButtonDblClk(UINT flags, int x, int y);
    virtual void OnRButtonUp(UINT flags, int x, int y);
    virtual void NotifyChildrenExcept(CGPrimitive* sender, int code, void* data);
    void OnNotify(int code, void* data) override;
    virtual void OnTimer(UINT_PTR timerId);
    virtual void ShowHelp();
    virtual void OnMouseEnter(int x, int y);
    virtual void OnMouseLeave(int x, int y);
    virtual int RequestScroll(int a, int b, int c, int d);
    virtual void OnClick() {}
    virtual void SetPrecision(int digits) {}
    virtual void SetExponentFormat(int flag) {}
    virtual void GetPrintVisibleRect(CRect& rect);
    virtual void GetPrintRectInRoot(CRect& rect);
    virtual void GetPrintOriginInRoot(CPoint& origin);
    virtual void ArrangePrintTree(int scale);
    virtual void ArrangePrintChildren(int scale);
    virtual void ClipToPrintVisible(CDC* dc);
    virtual void PrintTree(CDC* dc, CPrintInfo* info);
    virtual void DrawPrint(CDC* dc, CPrintInfo* info) {}
    virtual void SetPrintSize(int width, int height);
    virtual void SetPrintWidth(int width);
    virtual void SetPrintHeight(int height);
    virtual void SetPrintRect(int x, int y, int width, int height);
    virtual void MovePrintTo(int x, int y);
    virtual void ScaleChildrenPrintSize(int scale);
    virtual COLORREF GetPrintForegroundColour() { return GetForegroundColour(); }
    virtual COLORREF GetPrintBackgroundColour() { return GetBackgroundColour(); }
    virtual void GetPrintChildOffset(CPoint& offset);
    virtual int FitPrintFont(CDC* dc) { return 0; }
    virtual int SetPrintFontHeight(int height) { return 0; }
    // Whether a scroll request can move anything; scroll managers answer it.
    virtual BOOL CanScrollBy(int a, int b, int c, int d) { return FALSE; }

    // State.
    DWORD GetState() const { return m_state; }
    BOOL HasState(DWORD mask) const { return (m_state & mask) == mask; }
    DWORD GetEffectiveState();
    BOOL HasEffectiveState(DWORD mask) { return (GetEffectiveState() & mask) == mask; }
    int CountActiveChildren() const { return CountChildrenInState(GS_ACTIVE); }
    int CountChildrenInState(DWORD mask) const;
    int CountChildrenOfKindInState(const GClassRecord* record, DWORD mask) const;
    CGPrimitive* FindNthChildOfKindInState(const GClassRecord* record, DWORD mask, int n) const;
    int GetIndexOfKindInState(const GClassRecord* record, DWORD mask) const;

    // Geometry.
    int GetWidth() const { return m_rect.Width(); }
    int GetHeight() const { return m_rect.Height(); }
    const CRect& GetRect() const { return m_rect; }
    void GetCursorPosInWindow(CPoint& point);

    // Root access.
    CGRoot* GetRoot();
    CDC* GetWindowDC();
    CDC* GetBackDC();
    void BlitRectToWindow(const CRect& rect);

    // Callbacks.
    void AddCallback(int eventId, GCallbackFn function, int dataLength, const void* data);
    BOOL FireCallback(int eventId);
    void ClearCallbacks();

    // Help text: the status text, optionally a line feed and the tooltip.
    void SetHelpText(const char* text);
    void SetHelpTextFromResource(UINT stringId);
    BOOL HasHelpText() const { return m_helpText != nullptr; }
    void SetCursor(LPCSTR systemCursorId);
    void SetCursorResource(UINT cursorId);

    CGPrimitive* GetCaptured() const { return m_leftCaptured; }
    CGPrimitive* GetRightCaptured() const { return m_rightCaptured; }
    CGPrimitive* GetHovered() const { return m_hovered; }
    CGPrimitive* SetScrollTarget(CGPrimitive* gadget);
    CGPrimitive* FindDropTargetAt(int x, int y);

    // The program's one repeat timer, on the root's window.
    void StartRepeatTimer(UINT_PTR timerId, UINT periodMs);
    void StopRepeatTimer();

    // Print geometry.
    int GetPrintWidth() const { return m_printRect.Width(); }
    int GetPrintHeight() const { return m_printRect.Height(); }
    const CRect& GetPrintRect() const { return m_printRect; }
    void ScalePrintRectFromScreen(int scale);
    int GetRootPrintOption();

    void DrawEdges(CDC* dc, int left, int top, int right, int bottom, int edges, COLORREF colour);

    // Forgets a gadget that leaves this one's subtree as a captured or
    // hovered child (used when a gadget is unlinked, released or destroyed).
    void ForgetChild(const CGPrimitive* child);

protected:
    DWORD m_state;
    GCallback* m_callbacks = nullptr;
    std::unique_ptr<CString> m_helpText;
    CGPrimitive* m_leftCaptured = nullptr;
    CGPrimitive* m_rightCaptured = nullptr;
    CGPrimitive* m_hovered = nullptr;
    CRect m_rect;
    CRect m_printRect;

    friend class CGRoot;

private:
    void LeaveRoot();
};

// The parent as a drawn gadget, or null.
CGPrimitive* PrimitiveParent(const CGCore* node);
DWORD GetState(const CGPrimitive* gadget);

// Selects a rectangular clip region that replaces the previous clip.
void ClipDCToRect(CDC* dc, const RECT& rect);

// The program's drag state: the drag image rectangle in root coordinates
// and the last drag point.
struct GDragState {
    CRect imageRect;
    CPoint lastPoint;
    CGPrimitive* source = nullptr;
};
GDragState& GetDragState();

// The running repeat timer's id, 0 when none runs.
UINT_PTR GetRepeatTimerId();
// Stops the repeat timer wherever it runs.
void StopProgramRepeatTimer();

// The scroll managers' class record; their Part registers it.
void SetScrollManagerRecord(const GClassRecord* record);
const GClassRecord* GetScrollManagerRecord();

// Print scale and print option flag.
int GetPrintScale();
void SetPrintScale(int scale);
int GetPrintOptionFlag();
void SetPrintOptionFlag(int flag);
