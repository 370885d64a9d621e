// Control bars and the tool bar: a QToolBar of 16 x 15 buttons cut from
// the bitmap of a TOOLBAR resource.
#include "FrameInternal.h"

#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/ToolBar.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QToolBar>

// Ties control bars to their frame and builds the tool bar's buttons from resources. CreateBar
// makes the child window and registers the bar if the parent is a frame; OnDestroy or the
// destructor takes it off again. LoadToolBar needs the QToolBar made during creation: it pairs the
// template's command ids with pieces of the bitmap and connects each button so that it posts its
// command to the parent window. OnUpdateCmdUI later reads the ids back from the actions to set the
// state of each button.
IMPLEMENT_DYNAMIC(CControlBar, CObject)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

// ---- control bars --------------------------------------------------------------

CControlBar::CControlBar() = default;

// Covers a bar deleted while still registered. It must happen here, because once the CWnd
// destructor runs, virtual calls no longer reach this class's OnDestroy and the frame would keep a
// dangling pointer.
CControlBar::~CControlBar() {
    if (m_frame) m_frame->RemoveControlBar(this);
}

BOOL CControlBar::CreateBar(CWnd* parent, DWORD style, UINT id) {
    if (!parent) return FALSE;
    // Only bar styles are kept in m_dwStyle; WS_VISIBLE goes to the child window below instead.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER |
                         CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED | 0x0F00);
    // A bar that names no edge is docked at the top.
    if (!(m_dwStyle & CBRS_ALIGN_ANY)) m_dwStyle |= CBRS_ALIGN_TOP;
    if (!CWnd::CreateEx(0, nullptr, nullptr, WS_CHILD | (style & WS_VISIBLE), 0, 0, 0, 0,
                        parent->m_hWnd, id))
        return FALSE;
    // A parent of another kind leaves m_frame null; the bar then is a plain child that takes no
    // part in a frame's layout.
    m_frame = dynamic_cast<CFrameWnd*>(parent);
    if (m_frame) {
        m_frame->AddControlBar(this);
        m_frame->RecalcLayout();
    }
    return TRUE;
}

void CControlBar::OnDestroy() {
    if (m_frame) m_frame->RemoveControlBar(this);
    // Cleared so that the destructor does not remove the bar a second time.
    m_frame = nullptr;
    CWnd::OnDestroy();
}

int CControlBar::BarHeight() const {
    QWidget* w = GetWidget();
    return w ? w->sizeHint().height() : 0;
}

// ---- tool bar ------------------------------------------------------------------

namespace {

// Fly-by help: the status text of the button under the pointer, "Ready"
// again when the pointer leaves the bar.
class FlyByFilter : public QObject {
public:
    FlyByFilter(QObject* parent, HWND frame) : QObject(parent), m_frame(frame) {
        setObjectName(QStringLiteral("kqFlyByFilter"));
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Leave)
            ::SendMessage(m_frame, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
        // The event is only watched, so the tool bar still gets it.
        return false;
    }

private:
    HWND m_frame;
};

} // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

QWidget* CToolBar::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget) {
    m_toolBar = new QToolBar(parentWidget);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return m_toolBar;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateBar(parent, style, id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) {
    // Buttons are always drawn flat.
    return CreateBar(parent, style, id);
}

BOOL CToolBar::LoadToolBar(UINT id) {
    return LoadToolBar(MAKEINTRESOURCE(id));
}

BOOL CToolBar::LoadToolBar(LPCTSTR name) {
    if (!m_toolBar) return FALSE;
    const kq::ToolbarTemplate* tmpl =
        IS_INTRESOURCE(name) ? kq::FindToolbar(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)))
                             : kq::FindToolbar(name);
    const kq::BinaryResource* bits =
        IS_INTRESOURCE(name) ? kq::FindBinaryResource(
                                   RT_BITMAP, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)))
                             : kq::FindBinaryResource(RT_BITMAP, name);
    // Template and bitmap must both be found. This and the decoding below come before anything is
    // cleared, so a failed load leaves the present buttons in place.
    if (!tmpl || !bits) return FALSE;
    QImage strip = QImage::fromData(bits->data, static_cast<int>(bits->size));
    if (strip.isNull()) return FALSE;
    // The loop below reads a row as QRgb values, which needs 32 bits a pixel and an alpha channel
    // for the cleared ones.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    // The light grey of the strip is the button face: transparent here.
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xC0C0C0) line[x] = 0;
    }
    // A template without a size falls back to 16 x 15.
    int w = tmpl->buttonWidth ? tmpl->buttonWidth : 16;
    int h = tmpl->buttonHeight ? tmpl->buttonHeight : 15;
    m_toolBar->clear();
    m_ids.clear();
    m_toolBar->setIconSize(QSize(w, h));
    HWND frame = GetParent() ? GetParent()->m_hWnd : 0;
    // The filter is found by its object name, so loading a second tool bar resource does not
    // install another one and send the idle message twice. As a child of the tool bar it is
    // deleted with it.
    if (!m_toolBar->findChild<QObject*>(QStringLiteral("kqFlyByFilter")))
        m_toolBar->installEventFilter(new FlyByFilter(m_toolBar, frame));
    int image = 0;
    for (UINT i = 0; i < tmpl->count; ++i) {
        UINT cmd = tmpl->commands[i];
        // Separators are listed too, with id 0, so an index here matches the position among the
        // tool bar's actions.
        m_ids.push_back(cmd);
        if (cmd == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        // The bitmap has no picture for separators, so image counts buttons only. With commands
        // 10, 0, 20 and a width of 16, the pictures start at x = 0 and x = 16.
        QIcon icon(QPixmap::fromImage(strip.copy(image * w, 0, w, h)));
        ++image;
        QAction* action = m_toolBar->addAction(icon, QString());
        action->setData(cmd);
        std::string text = kq::LoadStringText(cmd);
        // The string holds the status prompt and the tip, parted by a newline: "Save the
        // file\nSave" gives the tip "Save". Without a newline there is no tip.
        size_t nl = text.find('\n');
        std::string prompt = text.substr(0, nl);
        std::string tip = nl == std::string::npos ? std::string() : text.substr(nl + 1);
        if ((m_dwStyle & CBRS_TOOLTIPS) && !tip.empty()) action->setToolTip(kq::FrameText(tip));
        action->setStatusTip(QString());
        // Posting lets the click finish before the command runs. The lambda copies the handle and
        // the id, so it does not depend on this object.
        QObject::connect(action, &QAction::triggered, m_toolBar,
                         [frame, cmd] { ::PostMessage(frame, WM_COMMAND, MAKEWPARAM(cmd, 0), 0); });
        if (m_dwStyle & CBRS_FLYBY)
            QObject::connect(action, &QAction::hovered, m_toolBar,
                             [frame, cmd] { ::SendMessage(frame, WM_SETMESSAGESTRING, cmd, 0); });
    }
    if (m_frame) m_frame->RecalcLayout();
    return TRUE;
}

int CToolBar::GetCount() const {
    return static_cast<int>(m_ids.size());
}

// Returns 0 for a separator and for an index out of range alike.
UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_ids[static_cast<size_t>(index)] : 0;
}

QAction* CToolBar::ButtonAction(UINT id) const {
    if (!m_toolBar) return nullptr;
    // Separators are passed over because they carry no data, which would read as id 0.
    for (QAction* a : m_toolBar->actions())
        if (!a->isSeparator() && a->data().toUInt() == id) return a;
    return nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    if (!m_toolBar) return;
    const QList<QAction*> actions = m_toolBar->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        if (a->isSeparator()) continue;
        kq::ActionCmdUI ui(a);
        ui.m_nID = a->data().toUInt();
        // The index counts separators as well, in line with GetItemID.
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

int CToolBar::BarHeight() const {
    return m_toolBar ? m_toolBar->sizeHint().height() : 0;
}
