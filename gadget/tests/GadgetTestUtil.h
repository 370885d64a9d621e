// Test gadgets that log what reaches them, and a window that hosts a root
// and forwards its messages to it the way the programs' views do.
#pragma once

#include "Gadget.h"

#include "platform/WindowDC.h"

#include <string>
#include <vector>

namespace gtest_gadget {

// One line per call: "<id>:<what>" with the point where one is given.
using Log = std::vector<std::string>;

// Most handlers note the call and then pass it to CGPrimitive, so a logged gadget still behaves
// like an ordinary one. Draw, SetValueText, GetValueText and SetSelection don't call the base;
// they replace its behaviour.
class Probe : public CGPrimitive {
public:
    Probe(CGCore* parent, int id, DWORD state, int x, int y, int w, int h, Log* log = nullptr)
        : CGPrimitive(parent, id, state, x, y, w, h), m_log(log) {}

    // INT32_MIN as x means that no point is given. With id 5, Note("down", 12, 7) logs
    // "5:down@12,7" and Note("enter") logs "5:enter". Without a log nothing is recorded.
    void Note(const std::string& what, int x = INT32_MIN, int y = 0) {
        if (!m_log) return;
        std::string line = std::to_string(GetId()) + ":" + what;
        if (x != INT32_MIN) line += "@" + std::to_string(x) + "," + std::to_string(y);
        m_log->push_back(line);
    }
    void OnLButtonDown(UINT f, int x, int y) override {
        Note("down", x, y);
        CGPrimitive::OnLButtonDown(f, x, y);
    }
    void OnLButtonUp(UINT f, int x, int y) override {
        Note("up", x, y);
        CGPrimitive::OnLButtonUp(f, x, y);
    }
    void OnMouseDrag(UINT f, int x, int y) override {
        Note("drag", x, y);
        CGPrimitive::OnMouseDrag(f, x, y);
    }
    void OnRButtonDown(UINT f, int x, int y) override {
        Note("rdown", x, y);
        CGPrimitive::OnRButtonDown(f, x, y);
    }
    void OnRButtonUp(UINT f, int x, int y) override {
        Note("rup", x, y);
        CGPrimitive::OnRButtonUp(f, x, y);
    }
    void OnMouseEnter(int x, int y) override {
        Note("enter");
        CGPrimitive::OnMouseEnter(x, y);
    }
    void OnMouseLeave(int x, int y) override {
        Note("leave");
        CGPrimitive::OnMouseLeave(x, y);
    }
    void OnKeyDown(UINT key, UINT r, UINT f) override {
        Note("key" + std::to_string(key));
        CGPrimitive::OnKeyDown(key, r, f);
    }
    void OnTimer(UINT_PTR id) override {
        Note("timer" + std::to_string(id));
        CGPrimitive::OnTimer(id);
    }
    void OnNotify(int code, void* data) override {
        Note("notify" + std::to_string(code));
        CGPrimitive::OnNotify(code, data);
    }
    void Draw(CDC* dc) override {
        Note("draw");
        // A fill is painted just when a test has set a colour. The rectangle is taken in root
        // coordinates, since the gadget draws into a context shared by the whole root.
        if (m_fill != CLR_INVALID) {
            CRect r;
            GetRectInRoot(r);
            dc->FillSolidRect(&r, m_fill);
        }
    }
    void Update(int endCode) override {
        Note("update" + std::to_string(endCode));
        CGPrimitive::Update(endCode);
    }
    // A focusable probe accepts the focus only while it is active; otherwise the base class
    // decides.
    BOOL CanFocus() override { return m_focusable ? HasState(GS_ACTIVE) : CGPrimitive::CanFocus(); }
    int FocusFirst() override {
        // The comma logs the focus and then returns the probe's id as the gadget that took it.
        // Activity isn't checked here, only in CanFocus.
        return m_focusable ? (Note("focus"), GetId()) : CGPrimitive::FocusFirst();
    }
    int FocusLast() override {
        return m_focusable ? (Note("focus"), GetId()) : CGPrimitive::FocusLast();
    }
    void SetValueText(const char* text) override {
        Note(std::string("value=") + text);
        m_value = text;
    }
    void GetValueText(CString& text) override { text = m_value; }
    void SetSelection(int index) override { Note("select" + std::to_string(index)); }

    // Borrowed, and may be null. The log has to outlive the probe, which can write to it for as
    // long as it gets calls.
    Log* m_log;
    // CLR_INVALID means no fill, so that black, which is 0, remains usable as a colour.
    COLORREF m_fill = CLR_INVALID;
    bool m_focusable = false;
    CString m_value;
};

// A window whose messages reach a root, as a view forwards them.
class RootHost : public CWnd {
public:
    // Set by the test and not owned. It is null until then, and a window can get messages such as
    // WM_SIZE while it is being created, so each handler checks it.
    CGRoot* root = nullptr;
    std::vector<LPARAM> editEnds;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GADGET_EDIT_END) {
            // Recorded before the root is asked, so the end of an edit is noted even when no root
            // is set.
            editEnds.push_back(lParam);
            if (root) root->FinishEdit(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }

protected:
    void OnPaint() override {
        if (root)
            root->OnPaint();
        else
            CWnd::OnPaint();
    }
    // TRUE reports the background as erased, so nothing is wiped before the root paints over it.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override {
        if (root) root->OnSize(type, cx, cy);
    }
    void OnLButtonDown(UINT f, CPoint p) override {
        if (root) root->OnLButtonDown(f, p.x, p.y);
    }
    void OnLButtonUp(UINT f, CPoint p) override {
        if (root) root->OnLButtonUp(f, p.x, p.y);
    }
    void OnLButtonDblClk(UINT f, CPoint p) override {
        if (root) root->OnLButtonDblClk(f, p.x, p.y);
    }
    void OnMouseMove(UINT f, CPoint p) override {
        // Moves go to OnMouseDrag whether or not a button is down; the flags tell the two apart.
        if (root) root->OnMouseDrag(f, p.x, p.y);
    }
    void OnKeyDown(UINT k, UINT r, UINT f) override {
        if (root) root->OnKeyDown(k, r, f);
    }
    void OnTimer(UINT_PTR id) override {
        if (root) root->OnTimer(id);
    }
    void OnCaptureChanged(CWnd* other) override {
        // Capture passing to this same window is not a loss, so the root hears of it only when
        // another window or none takes over.
        if (root && other != this) root->OnCaptureLost();
    }
};

// Lists the direct children in child order, without going deeper into the tree.
inline std::vector<int> Ids(const CGCore* parent) {
    std::vector<int> ids;
    for (int i = 0; i < parent->GetChildCount(); ++i)
        ids.push_back(parent->GetChild(i)->GetId());
    return ids;
}

} // namespace gtest_gadget
