// "Control": the viewer's modeless tool window (template 162) that shows the
// data numbers, times and channel values under the two cursors of the
// active data document, per scan group, and lets the user type or step the
// data numbers. Cancel only hides it.
#pragma once

#include "platform/Dialog.h"

#include <memory>

class CGKQCursorRoot;

class CControlDialog : public CDialog {
public:
    explicit CControlDialog(CWnd* parent = nullptr);
    ~CControlDialog() override;

    // Makes the hidden window.
    BOOL CreateHidden(CWnd* parent);
    // "Control" alone without a file text, else with "[file:group]" or
    // "[file]".
    void SetTitle(const char* fileText, const char* groupName);
    // The owner's shown flag, cleared when Cancel hides the window.
    void SetShownFlag(LONG* flag) { m_shownFlag = flag; }
    // Null until the window is initialised, and when building failed.
    CGKQCursorRoot* GetRoot() const { return m_root.get(); }

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint p) override;
    void OnLButtonUp(UINT flags, CPoint p) override;
    void OnLButtonDblClk(UINT flags, CPoint p) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override;
    void OnTimer(UINT_PTR id) override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    // The top-left corner of the owner frame's client area, on the screen.
    POINT FrameClientOrigin() const;

    std::unique_ptr<CGKQCursorRoot> m_root;
    LONG* m_shownFlag = nullptr;
    bool m_placed = false;
};
