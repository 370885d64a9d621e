// Helpers shared by the frame, menu and bar sources.
#pragma once

#include "WindowInternal.h"

#include "platform/CmdUI.h"
#include "platform/Frame.h"

#include <QString>

class QAction;
class QMenu;

namespace kq {

// A program text (code page) for Qt.
QString FrameText(const std::string& codePageText);

// Update-UI of one action (a menu item or a tool-bar button).
class ActionCmdUI : public CCmdUI {
public:
    explicit ActionCmdUI(QAction* action) : m_action(action) {}
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetRadio(BOOL on = TRUE) override;
    void SetText(LPCTSTR text) override;

private:
    QAction* m_action;
};

// Makes a menu (and its popups) update its items before it opens and send
// WM_COMMAND to the frame when an item is chosen.
void HookMenu(QMenu* menu, HWND frame);
// Runs update-UI for the command items of a popup along the target's route.
void UpdateMenuItems(QMenu* menu, CCmdTarget* target);

inline std::vector<HWND> ChildWindows(HWND hwnd) {
    return RelatedWindows(hwnd, true);
}

} // namespace kq
