// MDI frames: the main frame's client is a QMdiArea (a window of its own),
// each child frame lives in a QMdiSubWindow. Activation of a sub-window sends
// WM_MDIACTIVATE to the children involved and shows the active child's menu.
#include "FrameInternal.h"

#include "platform/App.h"
#include "platform/Document.h"
#include "platform/View.h"

#include <QMainWindow>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTile)
ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowArrange)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
END_MESSAGE_MAP()

namespace {

// The MDI client window: the area the child frames live in.
class MdiClientWnd : public CWnd {
public:
    BOOL HandlesInputItself() const override { return TRUE; }

protected:
    QWidget* CreateWidget(const CREATESTRUCT&, QWidget* parentWidget) override {
        auto* area = new QMdiArea(parentWidget);
        area->setBackground(QBrush(QColor(128, 128, 128)));
        area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
        return area;
    }
    void PostNcDestroy() override { delete this; }
};

CMDIChildWnd* ChildOf(QMdiSubWindow* sub) {
    if (!sub || !sub->widget()) return nullptr;
    return dynamic_cast<CMDIChildWnd*>(kq::WindowOfWidget(sub->widget()));
}

} // namespace

// ---- main frame ----------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    auto* client = new MdiClientWnd;
    if (!client->CreateEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                          CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST)) {
        return FALSE;
    }
    m_client = client;
    m_hWndMDIClient = client->m_hWnd;
    // The area may outlive the frame by a moment (it is deleted later): the
    // frame is looked up by its token.
    QObject::connect(GetMdiArea(), &QMdiArea::subWindowActivated, GetMdiArea(),
                     [hwnd = m_hWnd](QMdiSubWindow* sub) {
                         if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(hwnd)))
                             frame->ChildActivated(sub);
                     });
    return TRUE;
}

QMdiArea* CMDIFrameWnd::GetMdiArea() const {
    return m_client ? qobject_cast<QMdiArea*>(m_client->GetWidget()) : nullptr;
}

void CMDIFrameWnd::RecalcLayout(BOOL notify) {
    CFrameWnd::RecalcLayout(notify);
}

void CMDIFrameWnd::ChildActivated(QMdiSubWindow* sub) {
    CMDIChildWnd* now = ChildOf(sub);
    HWND nowHwnd = now ? now->m_hWnd : 0;
    if (nowHwnd == m_lastActive) return;
    HWND before = m_lastActive;
    m_lastActive = nowHwnd;
    // wParam: the child losing the activation, lParam: the one gaining it.
    if (::IsWindow(before)) ::SendMessage(before, WM_MDIACTIVATE, before, nowHwnd);
    if (now) now->SendMessage(WM_MDIACTIVATE, before, nowHwnd);
    OnUpdateFrameMenu(nullptr);
    OnUpdateFrameTitle(TRUE);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    QMdiArea* area = GetMdiArea();
    CMDIChildWnd* child = area ? ChildOf(area->activeSubWindow()) : nullptr;
    if (child && !child->m_sub) child = nullptr; // being destroyed
    if (!child && area) {
        // Qt drops the active sub-window while the program is not active.
        child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandle(m_lastActive));
        if (child && !child->m_sub) child = nullptr;
    }
    if (maximized) *maximized = child && child->GetSubWindow()->isMaximized();
    return child;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
    std::vector<CMDIChildWnd*> out;
    QMdiArea* area = GetMdiArea();
    if (!area) return out;
    // Most recently active first, as the windows are stacked.
    const QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (CMDIChildWnd* c = ChildOf(*it)) out.push_back(c);
    return out;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    auto* c = dynamic_cast<CMDIChildWnd*>(child);
    if (!c || !GetMdiArea()) return;
    GetMdiArea()->setActiveSubWindow(c->GetSubWindow());
    ChildActivated(c->GetSubWindow());
}

void CMDIFrameWnd::MDINext() {
    if (QMdiArea* area = GetMdiArea()) area->activateNextSubWindow();
}

void CMDIFrameWnd::MDICascade() {
    QMdiArea* area = GetMdiArea();
    if (!area) return;
    // Each shown window a title bar's height below and right of the one
    // under it, all of one size that leaves room for the steps, the active
    // one on top. (Qt's own cascade sizes windows by their size hints, which
    // for a view drawn by gadgets is a bare title bar.)
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized()) windows.push_back(sub);
    if (windows.empty()) return;
    const QSize room = area->viewport()->size();
    const int step = std::max(16, windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight,
                                                                        nullptr, windows.front()) +
                                      4);
    const int steps = static_cast<int>(windows.size()) - 1;
    const QSize size(std::max(room.width() - step * steps, room.width() * 2 / 3),
                     std::max(room.height() - step * steps, room.height() * 2 / 3));
    const int span =
        std::max(1, std::min(room.width() - size.width(), room.height() - size.height()) + 1);
    for (int k = 0; k <= steps; ++k) {
        QMdiSubWindow* sub = windows[k];
        if (sub->isMaximized()) sub->showNormal();
        const int offset = (k * step) % span;
        sub->setGeometry(offset, offset, size.width(), size.height());
        sub->raise();
    }
}

void CMDIFrameWnd::MDITile(int) {
    if (QMdiArea* area = GetMdiArea()) area->tileSubWindows();
}

void CMDIFrameWnd::MDIIconArrange() {
    QMdiArea* area = GetMdiArea();
    if (!area) return;
    // Minimised children line up along the bottom edge.
    int x = 0;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized()) continue;
        QSize size = sub->size();
        sub->move(x, area->viewport()->height() - size.height());
        x += size.width();
    }
}

void CMDIFrameWnd::MDIMaximize(CWnd* child) {
    if (auto* c = dynamic_cast<CMDIChildWnd*>(child)) c->MDIMaximize();
}

void CMDIFrameWnd::MDIRestore(CWnd* child) {
    if (auto* c = dynamic_cast<CMDIChildWnd*>(child)) c->MDIRestore();
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (CMDIChildWnd* child = MDIGetActive();
        child && child->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    return FALSE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    // The active child's (template's) accelerators come before the frame's.
    if (CMDIChildWnd* child = MDIGetActive();
        child && child->m_hAccelShared &&
        ::TranslateAccelerator(m_hWnd, child->m_hAccelShared, msg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(msg);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternative) {
    HMENU menu = alternative;
    if (!menu)
        if (CMDIChildWnd* child = MDIGetActive()) menu = child->m_hMenuShared;
    if (!menu) menu = m_hMenuDefault;
    if (menu != m_menuShown) SetMenuHandle(menu);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    if (!(m_frameStyle & FWS_ADDTOTITLE) || !addToTitle) {
        SetWindowText(m_strTitle);
        return;
    }
    BOOL maximized = FALSE;
    CMDIChildWnd* child = MDIGetActive(&maximized);
    std::string title = m_strTitle.str();
    if (child && maximized)
        if (CDocument* doc = child->GetActiveDocument())
            title += " - [" + doc->GetTitle().str() + "]";
    SetWindowText(title.c_str());
}

void CMDIFrameWnd::OnWindowCascade() {
    MDICascade();
}

void CMDIFrameWnd::OnWindowTile() {
    MDITile(GetCurrentMessage() && LOWORD(GetCurrentMessage()->wParam) == ID_WINDOW_TILE_HORZ
                ? MDITILE_HORIZONTAL
                : MDITILE_VERTICAL);
}

void CMDIFrameWnd::OnWindowArrange() {
    MDIIconArrange();
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* cmdUI) {
    cmdUI->Enable(MDIGetActive() != nullptr);
}

// ---- child frames --------------------------------------------------------------

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

namespace {
// The rectangle a child window has in its normal state, kept on the
// sub-window when it is maximised or minimised: its window placement
// reports it and restores it.
void NoteMdiNormalGeometry(QMdiSubWindow* sub) {
    if (sub && !sub->isMinimized() && !sub->isMaximized())
        sub->setProperty("kqNormalGeometry", sub->geometry());
}

// A child window in its normal state lies inside the client area, where its
// title bar and buttons can be reached: one larger than the area is made as
// large as the area, one that reaches past an edge is moved in.
void KeepInsideArea(QMdiSubWindow* sub) {
    if (!sub || sub->isMinimized() || sub->isMaximized() || !sub->mdiArea()) return;
    if (!sub->mdiArea()->viewport()->isVisible()) return;
    const QSize area = sub->mdiArea()->viewport()->size();
    if (area.width() <= 0 || area.height() <= 0) return;
    QRect r = sub->geometry();
    r.setSize(r.size().boundedTo(area));
    r.moveLeft(std::clamp(r.left(), 0, area.width() - r.width()));
    r.moveTop(std::clamp(r.top(), 0, area.height() - r.height()));
    if (r != sub->geometry()) sub->setGeometry(r);
}
} // namespace

QMdiSubWindow* CMDIChildWnd::GetSubWindow() const {
    return m_sub;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    CWnd* client = GetParent();
    return client ? dynamic_cast<CMDIFrameWnd*>(client->GetParent()) : nullptr;
}

QWidget* CMDIChildWnd::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) {
    auto* area = qobject_cast<QMdiArea*>(parentWidget);
    QWidget* inner = CWnd::CreateWidget(cs, nullptr);
    if (!area) {
        inner->setParent(parentWidget);
        return inner;
    }
    m_sub = area->addSubWindow(inner);
    m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
    m_sub->hide();
    return inner;
}

BOOL CMDIChildWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(parent ? parent : AfxGetMainWnd());
    if (!main || !main->m_hWndMDIClient) return FALSE;
    std::string full = kq::LoadStringText(idResource);
    m_strTitle = CString(full.substr(0, full.find('\n')));
    CREATESTRUCT cs{};
    cs.style = static_cast<LONG>(style | WS_CHILD);
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.hwndParent = main->m_hWndMDIClient;
    if (!PreCreateWindow(cs)) return FALSE;
    m_frameStyle = static_cast<DWORD>(cs.style);
    DWORD createStyle =
        static_cast<DWORD>(cs.style) & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | WS_VISIBLE);
    if (!CWnd::CreateEx(cs.dwExStyle, cs.lpszClass, m_strTitle, createStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, main->m_hWndMDIClient, 0,
                        context))
        return FALSE;
    if (m_sub) {
        QWidget* area = m_sub->mdiArea() ? m_sub->mdiArea()->viewport() : nullptr;
        int areaWidth = area ? area->width() : 0, areaHeight = area ? area->height() : 0;
        // Before the frame is first shown its client area has no size yet
        // (a file opened from the command line): measure the frame instead.
        if (area && !area->isVisible()) {
            if (QWidget* top = main->GetWidget()) {
                areaWidth = std::max(areaWidth, top->width());
                areaHeight = std::max(areaHeight, top->height() - 100);
            }
        }
        int w = area ? std::max(areaWidth * 2 / 3, 200) : 400;
        int h = area ? std::max(areaHeight * 2 / 3, 150) : 300;
        m_sub->resize(w, h);
        m_sub->setWindowTitle(kq::FrameText(m_strTitle.str()));
        // The child's title bar: the buttons its style asks for and the
        // program's icon (Qt would show its own logo).
        kq::ApplyFrameStyle(m_sub, createStyle, Qt::SubWindow);
        m_sub->setWindowIcon(QApplication::windowIcon());
    }
    return TRUE;
}

void CMDIChildWnd::SetMenuHandle(HMENU menu) {
    m_hMenuShared = menu;
    if (CMDIFrameWnd* main = GetMDIFrame(); main && main->MDIGetActive() == this)
        main->OnUpdateFrameMenu(nullptr);
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
    if (!m_sub) {
        CFrameWnd::ActivateFrame(cmdShow);
        return;
    }
    CWnd::ShowWindow(SW_SHOW);
    switch (cmdShow) {
    case SW_HIDE:
        m_sub->hide();
        return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        NoteMdiNormalGeometry(m_sub);
        m_sub->showMinimized();
        break;
    case SW_MAXIMIZE:
        NoteMdiNormalGeometry(m_sub);
        m_sub->showMaximized();
        break;
    case SW_RESTORE:
        m_sub->showNormal();
        break;
    default:
        m_sub->show();
        break;
    }
    KeepInsideArea(m_sub);
    if (cmdShow != SW_SHOWMINNOACTIVE) MDIActivate();
}

void CMDIChildWnd::MDIActivate() {
    if (CMDIFrameWnd* main = GetMDIFrame()) main->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy() {
    DestroyWindow();
}

void CMDIChildWnd::MDIMaximize() {
    if (!m_sub) return;
    NoteMdiNormalGeometry(m_sub);
    m_sub->showMaximized();
}

void CMDIChildWnd::MDIRestore() {
    if (m_sub) m_sub->showNormal();
}

BOOL CMDIChildWnd::IsIconic() const {
    return m_sub ? m_sub->isMinimized() : CWnd::IsIconic();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    std::string title = m_strTitle.str();
    if (addToTitle && (m_frameStyle & FWS_ADDTOTITLE))
        if (CDocument* doc = GetActiveDocument()) title = doc->GetTitle().str();
    SetWindowText(title.c_str());
    if (m_sub) m_sub->setWindowTitle(kq::FrameText(title));
    if (CMDIFrameWnd* main = GetMDIFrame()) main->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activateWnd, CWnd*) {
    (void)activateWnd;
    if (CView* view = GetActiveView()) view->OnActivateView(activate, view, view);
}

BOOL CMDIChildWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_MDIACTIVATE && !DispatchMappedMessage(msg, wParam, lParam, result)) {
        HWND gaining = static_cast<HWND>(lParam);
        OnMDIActivate(gaining == m_hWnd, CWnd::FromHandle(gaining),
                      CWnd::FromHandle(static_cast<HWND>(wParam)));
        if (result) *result = 0;
        return TRUE;
    }
    return CFrameWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CMDIChildWnd::OnDestroy() {
    CMDIFrameWnd* main = GetMDIFrame();
    QMdiSubWindow* sub = m_sub;
    m_sub = nullptr;
    CFrameWnd::OnDestroy();
    if (sub) {
        sub->hide();
        sub->deleteLater();
    }
    if (main && main->m_lastActive == m_hWnd) {
        main->m_lastActive = 0;
        // The most recently active of the other children takes over.
        CMDIChildWnd* next = nullptr;
        if (QMdiArea* area = main->GetMdiArea()) {
            const QList<QMdiSubWindow*> subs =
                area->subWindowList(QMdiArea::ActivationHistoryOrder);
            for (auto it = subs.rbegin(); it != subs.rend() && !next; ++it)
                if (CMDIChildWnd* c = ChildOf(*it); c && c != this && c->m_sub) next = c;
        }
        if (next) {
            main->MDIActivate(next);
        } else {
            main->OnUpdateFrameMenu(nullptr);
            main->OnUpdateFrameTitle(TRUE);
        }
    }
}
