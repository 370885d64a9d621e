/*
 * Connects a document's window with its MDI frame: it brings the frame to the front, minimises it
 * during a print preview and decides whether printing is offered. BeginPreview saves the frame's
 * placement and sets m_previewing; EndPreview restores the placement and does nothing unless that
 * flag is set.
 */
#include "GKQRoot.h"

#include "GKQDocument.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"

#include "platform/CmdUI.h"
#include "platform/Frame.h"

CGKQRoot::CGKQRoot(CGCore* parent, int id, DWORD state, int backgroundFlag,
                   COLORREF backgroundColour, CWnd* window, BOOL editors)
    : CGRoot(parent, id, state, backgroundFlag, backgroundColour, window, editors) {}

CMDIChildWnd* CGKQRoot::ChildFrame() const {
    return m_window ? dynamic_cast<CMDIChildWnd*>(m_window->GetParent()) : nullptr;
}

void CGKQRoot::BringFrameToFront() {
    CMDIChildWnd* frame = ChildFrame();
    if (!frame) return;
    if (CMDIFrameWnd* main = frame->GetMDIFrame()) main->MDIActivate(frame);
}

void CGKQRoot::BeginPreview() {
    CMDIChildWnd* frame = ChildFrame();
    if (!frame) return;
    m_savedPlacement = WINDOWPLACEMENT{};
    // Windows requires the length to be set before GetWindowPlacement is called.
    m_savedPlacement.length = sizeof m_savedPlacement;
    if (!frame->GetWindowPlacement(&m_savedPlacement)) return;
    if (frame->IsIconic()) m_savedPlacement.showCmd = SW_SHOWMINIMIZED;
    // The MDI child's own frame is minimised, inside the main window.
    frame->ActivateFrame(SW_SHOWMINNOACTIVE);
    m_previewing = true;
}

void CGKQRoot::EndPreview() {
    if (!m_previewing) return;
    // Cleared first, so a second call has no effect even if the frame is gone.
    m_previewing = false;
    CMDIChildWnd* frame = ChildFrame();
    if (!frame) return;
    const UINT show = m_savedPlacement.showCmd;
    // ActivateFrame restores the maximised, minimised or normal state; SetWindowPlacement then
    // restores the saved position.
    frame->ActivateFrame(show == SW_SHOWMAXIMIZED   ? SW_MAXIMIZE
                         : show == SW_SHOWMINIMIZED ? SW_SHOWMINNOACTIVE
                                                    : SW_RESTORE);
    frame->SetWindowPlacement(&m_savedPlacement);
}

void CGKQRoot::OnUpdateFilePrint(CCmdUI* cmdUI) {
    auto* document = dynamic_cast<CGKQDocument*>(GetParent());
    bool printable = false;
    // The group number is checked against the valid range before it is used for the lookup.
    if (document && document->m_currentGroup >= 0 &&
        document->m_currentGroup < CGKQGroupDataManager::kGroups) {
        CGKQGroupDataManager* groups = document->GetGroupManager();
        CGKQGroupData* group = groups ? groups->Group(document->m_currentGroup) : nullptr;
        printable = group && group->CountShownChannels() != 0;
    }
    cmdUI->Enable(printable);
}
