// The status bar: a row of labels, the first one stretching.
#include "FrameInternal.h"

#include "platform/Resources.h"
#include "platform/StatusBar.h"
#include "platform/Text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

// Shows a row of panes as labels inside a frame and keeps the labels in step with a list of pane
// records. SetIndicators fills the list and Rebuild turns it into labels; later setters change the
// record first and then the label, and the getters answer from the record. The frame from
// CreateWidget must exist before SetIndicators, because the labels and their layout hang from it.
// During an update pass OnUpdateCmdUI wraps each pane that is not a separator in a PaneCmdUI,
// whose Enable and SetText come back through SetPaneInfo and SetPaneText.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// Update-UI of an indicator pane: disabled panes show no text.
class PaneCmdUI : public CCmdUI {
public:
    PaneCmdUI(CStatusBar* bar, int index) : m_bar(bar), m_index(index) {}
    // Reads the whole record and writes it back with one bit changed, because SetPaneInfo replaces
    // id, style and width together.
    void Enable(BOOL on = TRUE) override {
        CCmdUI::Enable(on);
        UINT id = 0, style = 0;
        int width = 0;
        m_bar->GetPaneInfo(m_index, id, style, width);
        m_bar->SetPaneInfo(m_index, id, on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED),
                           width);
    }
    void SetText(LPCTSTR text) override { m_bar->SetPaneText(m_index, text); }

private:
    CStatusBar* m_bar;
    int m_index;
};

} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

QWidget* CStatusBar::CreateWidget(const CREATESTRUCT&, QWidget* parentWidget) {
    m_bar = new QFrame(parentWidget);
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return m_bar;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateBar(parent, style | CBRS_ALIGN_BOTTOM, id);
}

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
    return Create(parent, style, id);
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    // A count of 0 is accepted even with null ids and empties the bar.
    if (!m_bar || count < 0 || (count > 0 && !ids)) return FALSE;
    // The records hold plain pointers, so the labels are deleted by hand before the list is
    // cleared. Deleting a label also takes it out of the frame's layout.
    for (Pane& p : m_panes)
        delete p.label;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        // The width of -1 tells Rebuild to measure the text instead of using a fixed width.
        Pane p{ids[i], i == 0 ? static_cast<UINT>(SBPS_STRETCH | SBPS_NOBORDERS) : SBPS_NORMAL, -1,
               CString(), nullptr};
        if (ids[i] != ID_SEPARATOR) {
            std::string text = kq::LoadStringText(ids[i]);
            if (text.empty()) return FALSE;
            p.text = CString(text);
        } else if (i == 0) {
            // Only a separator in first place starts with the idle message; separators further
            // along start empty.
            p.text = CString(kq::LoadStringText(AFX_IDS_IDLEMESSAGE));
        }
        m_panes.push_back(p);
    }
    Rebuild();
    if (m_frame) m_frame->RecalcLayout();
    return TRUE;
}

void CStatusBar::Rebuild() {
    auto* layout = static_cast<QHBoxLayout*>(m_bar->layout());
    for (size_t i = 0; i < m_panes.size(); ++i) {
        Pane& p = m_panes[i];
        // A label is made only for a pane that has none, so later calls restyle the existing row
        // and keep its order.
        if (!p.label) {
            p.label = new QLabel(m_bar);
            p.label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            layout->addWidget(p.label, (p.style & SBPS_STRETCH) ? 1 : 0);
        }
        p.label->setFrameStyle((p.style & SBPS_NOBORDERS) ? QFrame::NoFrame
                                                          : (QFrame::Panel | QFrame::Sunken));
        bool shown = !(p.style & SBPS_DISABLED);
        p.label->setText(shown ? kq::FrameText(p.text.str()) : QString());
        // Indicator panes keep the width of their text.
        if (!(p.style & SBPS_STRETCH)) {
            // A text 30 pixels wide gives a pane of 38. The stored text is measured even when the
            // pane is disabled, so the pane keeps its place while it is blank.
            int w = p.width >= 0
                        ? p.width
                        : p.label->fontMetrics().horizontalAdvance(kq::FrameText(p.text.str())) + 8;
            p.label->setFixedWidth(w);
        }
    }
}

// The text of a disabled pane is stored but not shown; Rebuild puts it on the label once the pane
// is enabled.
BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update) {
    if (index < 0 || index >= GetCount()) return FALSE;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.text = text ? text : "";
    if (p.label && !(p.style & SBPS_DISABLED)) p.label->setText(kq::FrameText(p.text.str()));
    // repaint draws at once instead of waiting for the event loop, so a message shows even if long
    // work follows.
    if (update && p.label) p.label->repaint();
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount()) return CString();
    return m_panes[static_cast<size_t>(index)].text;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

// Where an id occurs more than once, as separators may, the first pane wins.
int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount()) return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    // Compared before the assignments below, so that update passes that change nothing do not
    // restyle the row.
    bool changed = p.style != style || p.width != width || p.id != id;
    p.id = id;
    p.style = style;
    p.width = width;
    if (changed) Rebuild();
}

// A bad index leaves the three outputs as they were, so callers set them beforehand, as
// PaneCmdUI::Enable does.
void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    if (index < 0 || index >= GetCount()) return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemID(i) == ID_SEPARATOR) continue;
        PaneCmdUI ui(this, i);
        ui.m_nID = GetItemID(i);
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.DoUpdate(target, FALSE);
    }
}

int CStatusBar::BarHeight() const {
    return m_bar ? m_bar->sizeHint().height() : 0;
}
