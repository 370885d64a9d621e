// Control bars along the edges of a frame: the tool bar (a strip of 16 x 15
// buttons from a TOOLBAR resource and its bitmap) and the status bar (a
// message pane and indicator panes). Their state follows the command route
// through update-UI at idle time.
#pragma once

#include "platform/Frame.h"

class QToolBar;
class QAction;

// Control-bar styles.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_TRANSPARENT 0x8000

class CControlBar : public CWnd, public CCmdTarget {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // The height the bar takes at its edge.
    virtual int BarHeight() const;
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    BOOL IsVisible() const { return IsWindowVisible(); }
    BOOL HandlesInputItself() const override { return TRUE; }

    DWORD m_dwStyle = 0;

protected:
    BOOL CreateBar(CWnd* parent, DWORD style, UINT id);
    void OnDestroy() override;
    CFrameWnd* m_frame = nullptr;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
    // The buttons of TOOLBAR resource id cut from its bitmap (one image per
    // button, separators take none); tool tips and status texts come from
    // the string of each command ("status text\ntool tip").
    BOOL LoadToolBar(UINT id);
    BOOL LoadToolBar(LPCTSTR name);
    int GetCount() const;
    UINT GetItemID(int index) const;
    // The button of a command, for tests and update-UI.
    QAction* ButtonAction(UINT id) const;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    int BarHeight() const override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

private:
    QToolBar* m_toolBar = nullptr;
    std::vector<UINT> m_ids;
};
