// Frame windows: CFrameWnd (a QMainWindow with menu bar, control bars and a
// view), CMDIFrameWnd (its client is a QMdiArea of CMDIChildWnd frames) and
// CMDIChildWnd. Frames route commands (active view, its document, the
// frame, the main frame, the application), update the state of menu items
// before a menu opens and of control bars at idle time, translate their
// accelerators, and delete themselves when their window is destroyed.
#pragma once

#include "platform/CmdUI.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/Window.h"

#include <vector>

class CControlBar;
class CDocTemplate;
class CDocument;
class CFrameWnd;
class CMDIChildWnd;
class CView;
class QMdiArea;
class QMdiSubWindow;
class QMainWindow;

struct HACCEL__;
using HACCEL = HACCEL__*;
struct HDROP__;
using HDROP = HDROP__*;

// The title shows the document's name.
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L

// WM_MDI* messages.
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_INITMENUPOPUP 0x0117
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001

// What a template hands the frame it creates.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// TRUE when the key message matched an entry: WM_COMMAND was sent.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

// Files dropped on a window that accepts them (WM_DROPFILES, wParam the
// drop). index 0xFFFFFFFF answers the count; a null buffer the length.
void DragAcceptFiles(HWND hwnd, BOOL accept);
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);
namespace kq {
// A drop of these paths (program code page) as Qt delivers one.
HDROP MakeDrop(const std::vector<std::string>& paths);
} // namespace kq

class CFrameWnd : public CWnd, public CCmdTarget {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const RECT rectDefault;

    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with the menu, accelerators, icon and title of
    // resource id (the title is the first line of string id).
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL Create(LPCTSTR className, LPCTSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCTSTR menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);
    using CWnd::Create;

    virtual CView* GetActiveView() const;
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual BOOL IsFrameWnd() const { return TRUE; }
    // The menu bar, the MDI sub-window frames and the bars are Qt's own.
    BOOL HandlesInputItself() const override { return TRUE; }

    // Control bars (tool bar, status bar) register themselves here.
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    CControlBar* GetControlBar(UINT id) const;
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void LoadBarState(LPCTSTR profileName);
    void SaveBarState(LPCTSTR profileName) const;
    void SetMessageText(LPCTSTR text);
    void SetMessageText(UINT id);

    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    virtual void SetMenuHandle(HMENU menu);
    void DrawMenuBar();
    void DragAcceptFiles(BOOL accept = TRUE);

    // Update-UI of the control bars (idle time) and of one popup.
    void UpdateControlBars();
    virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    UINT m_nIDHelp = 0;

    QMainWindow* GetMainWindowWidget() const;

protected:
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void PostNcDestroy() override;
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    virtual void OnDropFiles(HDROP drop);
    // The area between the bars: where the view or the MDI client lives.
    RECT ClientAreaForView();
    // Whether commands reach the application after this frame (false for
    // MDI children: the main frame follows them).
    virtual BOOL RoutesToApp() const { return TRUE; }
    // The id and update of the bar toggles.
    afx_msg void OnUpdateControlBarMenu(CCmdUI* cmdUI);
    afx_msg BOOL OnBarCheck(UINT id);
    afx_msg void OnBarCheckCommand(UINT id);
    // The key indicators of the status bar: shown while the key is on.
    afx_msg void OnUpdateKeyIndicator(CCmdUI* cmdUI);

    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    std::vector<CControlBar*> m_bars;
    CMenu* m_menuObject = nullptr;
    HMENU m_menuShown = nullptr;
    DWORD m_frameStyle = 0;
    friend class CView;
    friend class CWinApp;

    DECLARE_MESSAGE_MAP()
};

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // The active child frame, or nullptr.
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDINext();
    void MDICascade();
    void MDITile(int how = MDITILE_VERTICAL);
    void MDIIconArrange();
    void MDIMaximize(CWnd* child);
    void MDIRestore(CWnd* child);
    // The child frames in window order (the active one first).
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    CView* GetActiveView() const override;
    QMdiArea* GetMdiArea() const;
    HWND m_hWndMDIClient = 0;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Shows the menu of the active child's template, or the default menu.
    void OnUpdateFrameMenu(HMENU alternative);

protected:
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void RecalcLayout(BOOL notify = TRUE) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    afx_msg void OnWindowCascade();
    afx_msg void OnWindowTile();
    afx_msg void OnWindowArrange();
    afx_msg void OnUpdateMDIWindowCmd(CCmdUI* cmdUI);

private:
    void ChildActivated(QMdiSubWindow* sub);
    CWnd* m_client = nullptr;
    HWND m_lastActive = 0;
    friend class CMDIChildWnd;

    DECLARE_MESSAGE_MAP()
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    BOOL LoadFrame(UINT idResource,
                   DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    void ActivateFrame(int cmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void SetMenuHandle(HMENU menu) override;
    QMdiSubWindow* GetSubWindow() const;
    BOOL IsIconic() const;

    // The menu shown while this child is active (its template's).
    HMENU m_hMenuShared = nullptr;
    HACCEL m_hAccelShared = nullptr;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    BOOL RoutesToApp() const override { return FALSE; }
    void OnDestroy() override;
    // WM_MDIACTIVATE: wParam the child losing, lParam the one gaining it.
    virtual void OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd* deactivateWnd);
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    QMdiSubWindow* m_sub = nullptr;
    friend class CMDIFrameWnd;

    DECLARE_MESSAGE_MAP()
};
