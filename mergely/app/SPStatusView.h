// The sync-processor's status view: a gadget root on the status dialog with
// the stage line and bar and, for long channels, a channel line and bar; and
// the status display the job reports to, which hands every change to the
// dialog's thread so that only that thread draws.
#pragma once

#include "ViewerLink.h"

#include "gadget/GRoot.h"

#include <mutex>
#include <string>

class CGLabel;
class CGBarProgress;

// Gadget ids of the status view.
enum SPStatusGadget : int {
    kStageText = 1224,
    kChannelText = 1225,
    kChannelBar = 1226,
    kStageCaption = 1227,
    kStageBar = 1228,
};

class CGKQSPRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    CGKQSPRoot(CGCore* parent, CWnd* window);
};

// Builds the root and its five gadgets on the window (null when memory runs
// out; what was built is gone again). The caption of the stage bar is
// string 1.
CGKQSPRoot* BuildStatusRoot(CGCore* parent, CWnd* window);

// What the job last reported; the dialog's thread shows it.
struct SPStatusState {
    std::string stageText, channelText;
    int stagePercent = 0, channelPercent = 0;
    bool channelShown = false;
};

// Applies a reported state to the view's gadgets and refreshes them.
void ShowStatusState(CGKQSPRoot* root, const SPStatusState& state);

// The window form of the status display: the worker's calls change the
// state under a lock and post `notifyMessage` to the dialog, whose handler
// takes the state (TakeState) and draws it.
class CWindowStatusDisplay : public IStatusDisplay {
public:
    CWindowStatusDisplay(HWND dialog, UINT notifyMessage)
        : m_dialog(dialog), m_message(notifyMessage) {}
    void SetDialog(HWND dialog) { m_dialog = dialog; }

    void ShowStageProgress(int percent, const std::string& text) override;
    void ShowChannelProgress(int percent, const std::string& text) override;
    SPStatusState TakeState();

private:
    void Notify();

    std::mutex m_mutex;
    SPStatusState m_state;
    bool m_posted = false;
    HWND m_dialog;
    UINT m_message;
};
