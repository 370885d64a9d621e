// CFrameWnd: a QMainWindow that lays out its menu bar, control bars and
// view, routes commands and translates its accelerators.
#include "FrameInternal.h"
#include "MenuInternal.h"

#include "platform/App.h"
#include "platform/Document.h"
#include "platform/GdiImage.h"
#include "platform/Input.h"
#include "platform/Profile.h"
#include "platform/StatusBar.h"
#include "platform/Text.h"
#include "platform/View.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

// Turns menu clicks, accelerators and posted messages into command IDs and offers them to the
// active view, then the frame, then the application. LoadFrame reads the resources and calls
// Create; while the window is being created, OnCreate makes the view and runs the first layout,
// and the menu is attached once the window exists. The list of control bars drives layout, idle
// updates, the show/hide commands and the saved bar state. Menu handles are QMenu pointers, so the
// menu bar shows the QMenu's own actions. OnClose decides whether a document goes with the frame,
// and PostNcDestroy finally deletes the object.
IMPLEMENT_DYNCREATE(CFrameWnd, CObject)

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

// The two bar commands carry the same ID as the bar they toggle, so one range handler and one
// update handler serve both by looking the bar up by ID.
BEGIN_MESSAGE_MAP(CFrameWnd, CCmdTarget)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheckCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_EXT, ID_INDICATOR_KANA, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

namespace kq {

QString FrameText(const std::string& codePageText) {
    return QString::fromStdString(ToUtf8(codePageText));
}

// Safe to call repeatedly on one menu: the frame property is rewritten on each call, while the
// signals are connected a single time. The lambdas read the property when they fire, so a menu
// handed to another frame sends its commands there. Connecting twice would post each command
// twice.
void HookMenu(QMenu* menu, HWND frame) {
    if (!menu) return;
    menu->setProperty("kqFrame", static_cast<uint>(frame));
    if (!menu->property("kqHooked").toBool()) {
        menu->setProperty("kqHooked", true);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
            HWND owner = menu->property("kqFrame").toUInt();
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(owner)))
                f->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(menu)), 0, FALSE);
        });
        // The command is posted, not sent, so it runs from the message loop after Qt has finished
        // with the menu. The zero lParam is what makes OnCommand treat it as a menu command rather
        // than a control notification.
        QObject::connect(menu, &QMenu::triggered, menu, [menu](QAction* action) {
            // A popup opened from another repeats its items' signals.
            if (!menu->actions().contains(action) || action->menu() || action->isSeparator())
                return;
            KeepItemCheckOnClick(action);
            HWND owner = menu->property("kqFrame").toUInt();
            ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(action->data().toUInt(), 0), 0);
        });
    }
    // Submenus are hooked as well, because the filter above drops actions that belong to another
    // menu; each popup has to report its own items.
    for (QAction* a : menu->actions())
        if (a->menu()) HookMenu(a->menu(), frame);
}

// Runs the update handlers over the plain items of one menu. Separators and submenus are skipped
// but still counted in the index: in New, separator, Save, the Save item gets index 2 of 3. The
// action list is copied first, so the indexes stay steady if a handler edits the menu.
void UpdateMenuItems(QMenu* menu, CCmdTarget* target) {
    CMenu* wrapper = CMenu::FromHandle(reinterpret_cast<HMENU>(menu));
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (a->isSeparator() || a->menu()) continue;
        ActionCmdUI ui(a);
        ui.m_nID = a->data().toUInt();
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nIndexMax = static_cast<UINT>(actions.size());
        ui.m_pMenu = wrapper;
        ui.DoUpdate(target, TRUE);
    }
}

void ActionCmdUI::Enable(BOOL on) {
    m_action->setEnabled(on);
    CCmdUI::Enable(on);
}

// Any nonzero value shows as a plain check mark, so an indeterminate state of 2 looks the same as
// 1.
void ActionCmdUI::SetCheck(int check) {
    SetItemCheck(m_action, check != 0);
}

void ActionCmdUI::SetRadio(BOOL on) {
    SetItemCheck(m_action, on != FALSE, true);
}

void ActionCmdUI::SetText(LPCTSTR text) {
    m_action->setText(FrameText(text ? text : ""));
}

} // namespace kq

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
    if (m_hWnd) DestroyWindow();
    // The frame owns the menu it loaded as its default. A menu passed to SetMenu is not destroyed
    // here and stays with its caller.
    if (m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
}

QMainWindow* CFrameWnd::GetMainWindowWidget() const {
    return qobject_cast<QMainWindow*>(GetWidget());
}

// A child frame gets the ordinary CWnd widget instead of a QMainWindow. GetMainWindowWidget then
// returns null, and the menu code skips its menu bar work.
QWidget* CFrameWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    if (cs.style & WS_CHILD) return CWnd::CreateWidget(cs, parentWidget);
    auto* mw = new QMainWindow(parentWidget, Qt::Window);
    mw->setAttribute(Qt::WA_DeleteOnClose, false);
    return mw;
}

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect,
                       CWnd* parent, LPCTSTR menuName, DWORD exStyle, CCreateContext* context) {
    // LoadFrame loads the menu itself and passes no name, so a default menu that is already there
    // is kept.
    if (menuName && !m_hMenuDefault) m_hMenuDefault = ::LoadMenu(nullptr, menuName);
    // The full style is remembered because the two FWS_ title bits are stripped before the window
    // is created, and OnUpdateFrameTitle needs FWS_ADDTOTITLE later.
    m_frameStyle = style;
    if (title) m_strTitle = title;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    // CW_USEDEFAULT in left stands for the whole rectangle, as in rectDefault. Otherwise the edges
    // become a position and a size: {10, 20, 650, 500} gives x 10, y 20, width 640, height 480.
    if (rect.left != CW_USEDEFAULT) {
        x = rect.left;
        y = rect.top;
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    if (!CWnd::CreateEx(exStyle, className, title, style & ~FWS_ADDTOTITLE & ~FWS_PREFIXTITLE, x, y,
                        cx, cy, parent ? parent->m_hWnd : 0, 0, context))
        return FALSE;
    // This has to follow window creation, since SetMenuHandle fills the QMainWindow's menu bar and
    // hooks the menu to m_hWnd.
    if (m_hMenuDefault) SetMenuHandle(m_hMenuDefault);
    return TRUE;
}

// Loads string, menu, accelerators and icon under one resource ID. A menu or accelerator table
// that is already set is kept, and a missing icon does not make the call fail.
BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
    std::string full = kq::LoadStringText(idResource);
    // The title is the text before the first newline: "Editor\nText" gives "Editor". Without a
    // newline, find returns npos and substr keeps the whole string.
    m_strTitle = CString(full.substr(0, full.find('\n')));
    m_nIDHelp = idResource;
    if (!m_hMenuDefault) m_hMenuDefault = ::LoadMenu(nullptr, MAKEINTRESOURCE(idResource));
    if (!m_hAccelTable) m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(idResource));
    CREATESTRUCT cs{};
    cs.style = static_cast<LONG>(style);
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.lpszName = m_strTitle;
    cs.hwndParent = parent ? parent->m_hWnd : 0;
    // A derived class can change style, class, title, position and size here, so the values used
    // from this point on are read back from cs. Returning FALSE stops before a window exists.
    if (!PreCreateWindow(cs)) return FALSE;
    m_frameStyle = static_cast<DWORD>(cs.style);
    RECT rect = rectDefault;
    if (cs.x != CW_USEDEFAULT && cs.cx != CW_USEDEFAULT)
        rect = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    if (!Create(cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), rect, parent, nullptr,
                cs.dwExStyle, context))
        return FALSE;
    if (HICON icon = kq::LoadIconResource(idResource))
        if (QImage* image = kq::IconImage(icon)) {
            GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(*image)));
            kq::SetProgramIcon(*image);
        }
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

// Runs while the window is being created, and -1 reports failure. The view is created with an
// empty rectangle, so the layout call afterwards is what gives the pane its size.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (!OnCreateClient(cs, static_cast<CCreateContext*>(cs->lpCreateParams))) return -1;
    RecalcLayout();
    return 0;
}

// A frame without a context or view class is valid and simply starts with no view.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    // The cast fails both when the class could not make an object and when the object is not a
    // window. Deleting a null pointer does nothing, so one branch covers both.
    if (!view) {
        delete object;
        return nullptr;
    }
    if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                        CRect(0, 0, 0, 0), this, id, context)) {
        // A view that failed to create deletes itself when its window goes.
        return nullptr;
    }
    // The first view created becomes the active one, without an activation call.
    // InitialUpdateFrame sends that call once the frame is shown.
    if (auto* v = dynamic_cast<CView*>(view); v && !m_pViewActive) m_pViewActive = v;
    return view;
}

CView* CFrameWnd::GetActiveView() const {
    if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd)) return m_pViewActive;
    return nullptr;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = GetActiveView();
    if (old == view) return;
    // The new view is stored before the notifications, so a handler that asks for the active view
    // already sees it. The old view is told first, then the new one; either may be null.
    m_pViewActive = view;
    if (!notify) return;
    if (old) old->OnActivateView(FALSE, view, old);
    if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    if (cmdShow == -1) cmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(cmdShow);
    if (cmdShow != SW_HIDE) BringWindowToTop();
}

// The order matters: choose the active view silently, run the initial updates, show the frame,
// then notify the view. A view is therefore filled before it is shown and activated.
void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    CView* view = GetActiveView();
    if (!view) {
        for (HWND child : kq::ChildWindows(m_hWnd))
            if (auto* v = dynamic_cast<CView*>(CWnd::FromHandle(child))) {
                view = v;
                break;
            }
    }
    if (view) SetActiveView(view, FALSE);
    // Every view of the frame gets its initial update.
    for (HWND child : kq::ChildWindows(m_hWnd))
        if (auto* v = dynamic_cast<CView*>(CWnd::FromHandle(child))) v->OnInitialUpdate();
    if (makeVisible) {
        int show = -1;
        // The show command given to the application applies once, to the main window. Setting it
        // to -1 makes later calls let ActivateFrame choose between restore and show.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
            show = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(show);
        if (view) view->OnActivateView(TRUE, view, view);
    }
    (void)doc;
    OnUpdateFrameTitle(TRUE);
}

// Does nothing unless the frame was created with FWS_ADDTOTITLE. A document titled "Report" in a
// frame titled "Editor" gives "Report - Editor"; without a document the title is just "Editor".
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!(m_frameStyle & FWS_ADDTOTITLE) || !addToTitle) return;
    CDocument* doc = GetActiveDocument();
    std::string title = doc ? doc->GetTitle().str() + " - " + m_strTitle.str() : m_strTitle.str();
    SetWindowText(title.c_str());
}

// ---- layout ----------------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* bar) {
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) m_bars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
    for (CControlBar* bar : m_bars)
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
    return nullptr;
}

// Moves the visible bars into place as well as measuring what is left. Bars stack in list order,
// so the first bottom bar lies lowest. With height 600, a menu bar of 25, a toolbar of 30 and a
// status bar of 20, the result runs from 55 to 580.
RECT CFrameWnd::ClientAreaForView() {
    QWidget* w = GetWidget();
    if (!w) return RECT{0, 0, 0, 0};
    int top = 0;
    int bottom = w->height();
    // menuWidget is tested first because menuBar() creates an empty menu bar when there is none.
    if (QMainWindow* mw = GetMainWindowWidget();
        mw && mw->menuWidget() && mw->menuBar()->isVisible())
        top = mw->menuBar()->sizeHint().height();
    for (CControlBar* bar : m_bars) {
        if (!bar->IsWindowVisible()) continue;
        int h = bar->BarHeight();
        if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
            bottom -= h;
            bar->MoveWindow(0, bottom, w->width(), h);
        } else {
            bar->MoveWindow(0, top, w->width(), h);
            top += h;
        }
    }
    // If the bars need more height than the window has, bottom falls above top; the max gives an
    // empty area instead of a negative height.
    return RECT{0, top, w->width(), std::max(top, bottom)};
}

void CFrameWnd::RecalcLayout(BOOL) {
    RECT area = ClientAreaForView();
    // The bars have been placed by now even if no pane exists; the pane then fills the remaining
    // area.
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pane->MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // A minimized window keeps its old layout, as its size then says nothing about the room
    // available.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (!bar) return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

// An ID with no matching bar is passed on, so another command target can still update the item.
void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmdUI) {
    CControlBar* bar = GetControlBar(cmdUI->m_nID);
    if (!bar) {
        cmdUI->ContinueRouting();
        return;
    }
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
    CControlBar* bar = GetControlBar(id);
    if (!bar) return FALSE;
    ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* cmdUI) {
    int key = 0;
    switch (cmdUI->m_nID) {
    case ID_INDICATOR_CAPS:
        key = 0x14; // VK_CAPITAL
        break;
    case ID_INDICATOR_NUM:
        key = 0x90; // VK_NUMLOCK
        break;
    case ID_INDICATOR_SCRL:
        key = 0x91; // VK_SCROLL
        break;
    case ID_INDICATOR_KANA:
        key = 0x15; // VK_KANA
        break;
    default:
        cmdUI->ContinueRouting();
        return;
    }
    // The low bit of GetKeyState is the toggle state, so the pane is enabled while the lock is on,
    // whether or not the key is held down.
    cmdUI->Enable(GetKeyState(key) & 1);
}

void CFrameWnd::OnBarCheckCommand(UINT id) {
    OnBarCheck(id);
}

// The bar state: whether each bar is shown, one section per bar.
void CFrameWnd::LoadBarState(LPCTSTR profileName) {
    CWinApp* app = AfxGetApp();
    if (!app || !profileName) return;
    for (CControlBar* bar : m_bars) {
        std::string section =
            std::string(profileName) + "-Bar" + std::to_string(bar->GetDlgCtrlID());
        // The default of -1 becomes a large unsigned value, neither 0 nor 1, so a bar with no
        // saved entry keeps its present state. For profile "Main" and bar 100 the section is
        // "Main-Bar100".
        UINT visible = app->GetProfileInt(section.c_str(), "Visible", -1);
        if (visible == 0 || visible == 1) bar->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    }
    RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCTSTR profileName) const {
    CWinApp* app = AfxGetApp();
    if (!app || !profileName) return;
    for (CControlBar* bar : m_bars) {
        std::string section =
            std::string(profileName) + "-Bar" + std::to_string(bar->GetDlgCtrlID());
        app->WriteProfileInt(section.c_str(), "BarID", bar->GetDlgCtrlID());
        app->WriteProfileInt(section.c_str(), "Visible", bar->IsWindowVisible() ? 1 : 0);
    }
}

void CFrameWnd::SetMessageText(LPCTSTR text) {
    // A frame without a status bar ignores the text, because dynamic_cast of the null lookup
    // result gives null.
    if (auto* status = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
        status->SetPaneText(0, text);
}

void CFrameWnd::SetMessageText(UINT id) {
    std::string text = kq::LoadStringText(id);
    // Fly-by texts keep only the status part of "status\ntip".
    SetMessageText(text.substr(0, text.find('\n')).c_str());
}

void CFrameWnd::UpdateControlBars() {
    for (CControlBar* bar : m_bars)
        if (bar->IsWindowVisible()) bar->OnUpdateCmdUI(this, TRUE);
}

// ---- menus -------------------------------------------------------------------

CMenu* CFrameWnd::GetMenu() const {
    return m_menuShown ? CMenu::FromHandle(m_menuShown) : nullptr;
}

BOOL CFrameWnd::SetMenu(CMenu* menu) {
    SetMenuHandle(menu ? menu->m_hMenu : nullptr);
    return TRUE;
}

// The handle is recorded even when there is no QMainWindow, so GetMenu still returns it. The bar
// is emptied and refilled with the menu's own actions; a null handle leaves it empty. The layout
// runs last because the menu bar's height may have changed.
void CFrameWnd::SetMenuHandle(HMENU menu) {
    m_menuShown = menu;
    QMainWindow* mw = GetMainWindowWidget();
    if (!mw) return;
    QMenuBar* bar = mw->menuBar();
    bar->clear();
    if (auto* q = reinterpret_cast<QMenu*>(menu)) {
        kq::HookMenu(q, m_hWnd);
        for (QAction* a : q->actions())
            bar->addAction(a);
    }
    RecalcLayout();
}

void CFrameWnd::DrawMenuBar() {
    // Setting the same handle again refills the bar, which picks up top-level items added or
    // removed since, and hooks new submenus.
    SetMenuHandle(m_menuShown);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    if (sysMenu || !popup || !popup->GetQMenu()) return;
    kq::UpdateMenuItems(popup->GetQMenu(), this);
}

// ---- commands and messages -----------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    if (RoutesToApp())
        if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A nonzero lParam means the message comes from a control, so the base class handles it.
    if (lParam != 0) return CWnd::OnCommand(wParam, lParam);
    UINT id = LOWORD(wParam);
    // A command whose item the update handlers disable does not run (an
    // accelerator of a grayed item, a click that raced an update).
    CProbeCmdUI probe;
    probe.m_nID = id;
    probe.DoUpdate(this, TRUE);
    // Returning TRUE marks the disabled command as handled, so it goes no further.
    if (!probe.m_enabled) return TRUE;
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

BOOL CFrameWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    if (!result) result = &local;
    // The message map comes first, so a mapped handler takes precedence over the built-in cases
    // below.
    if (DispatchMappedMessage(msg, wParam, lParam, result)) return TRUE;
    switch (msg) {
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        *result = 0;
        return TRUE;
    case WM_SETMESSAGESTRING:
        // A nonzero wParam is a string resource ID; with zero, lParam points to the text itself.
        if (wParam)
            SetMessageText(static_cast<UINT>(wParam));
        else
            SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
        *result = 0;
        return TRUE;
    case WM_IDLEUPDATECMDUI:
        UpdateControlBars();
        *result = 0;
        return TRUE;
    default:
        break;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    // Accelerators are tried before the base class, and a key that matches one is consumed here.
    if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg)) return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

void CFrameWnd::OnDropFiles(HDROP drop) {
    SetActiveWindow();
    // Index 0xFFFFFFFF asks DragQueryFile for the number of files. Without an application the loop
    // is skipped, but the drop handle is still released.
    UINT count = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    CWinApp* app = AfxGetApp();
    for (UINT i = 0; i < count && app; ++i) {
        char path[MAX_PATH];
        ::DragQueryFile(drop, i, path, sizeof path);
        app->OpenDocumentFile(path);
    }
    ::DragFinish(drop);
}

// The main frame asks to save all documents, and a refusal keeps everything open. Any other frame
// asks just its own document.
void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified()) return;
        app->CloseAllDocuments(FALSE);
        // Closing the documents may have destroyed, and so deleted, this
        // very frame (a single-document frame goes with its document): only
        // the application's record says whether it is still there.
        if (app->m_pMainWnd != this) return;
        DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    if (doc) {
        // The last frame of a document closes the document.
        int frames = 0;
        POSITION pos = doc->GetFirstViewPosition();
        // Counts the document's views that live in other frames. Two views both inside this frame
        // give 0, so the document is closed; one view elsewhere gives 1, and just this window is
        // destroyed.
        while (CView* v = doc->GetNextView(pos))
            if (v->GetParentFrame() != this) ++frames;
        if (frames == 0) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Clearing the record is what lets OnClose notice that closing the documents has already
        // destroyed this frame.
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
    // Frames must be allocated with new, and nothing may touch the object after this call.
    delete this;
}

void CFrameWnd::DragAcceptFiles(BOOL accept) {
    ::DragAcceptFiles(m_hWnd, accept);
}
