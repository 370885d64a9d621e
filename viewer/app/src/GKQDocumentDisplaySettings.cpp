// The data document's General Display Settings command.
#include "GKQDocument.h"

#include "DisplaySettingsDialog.h"

#include "platform/App.h"

void CGKQDocument::OnGeneralDisplaySettings() {
    CDisplaySettingsDialog dialog(AfxGetMainWnd());
    dialog.Load(this);
    if (dialog.DoModal() != IDOK) {
        LoadShownChannels(0);
        return;
    }
    // Storing comes first, so that the group refresh and the choice of the current group work on
    // the new settings. The children are notified only when the channels have loaded.
    dialog.Store(this);
    RefreshAllGroups();
    m_currentGroup = FindGroupWithChannels(m_currentGroup);
    SetModifiedFlag(TRUE);
    if (LoadShownChannels(0)) NotifyChildren(KQN_CHANNELS_RELOADED, this);
}
