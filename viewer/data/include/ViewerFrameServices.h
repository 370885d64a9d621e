// The main frame's services the data document reaches: the viewer message
// table, the Status dialog of long reads and the status bar text. The data
// layer includes no window code; the main frame registers itself here. With
// none registered, messages go through a message helper owned by the
// application's main window, and reads show no progress.
#pragma once

class CStatusDisplay;

class CViewerFrameServices {
public:
    virtual ~CViewerFrameServices() = default;
    // The box result of message row `row` (extra may be null).
    virtual int ShowMessage(int row, const char* extra) = 0;
    // The Status dialog of the data document's reads; null: no progress.
    virtual CStatusDisplay* GetStatusDisplay() = 0;
    virtual void ShowStatusText(const char* text) = 0;
};

// Returns the previous one; null restores the default.
CViewerFrameServices* SetViewerFrameServices(CViewerFrameServices* services);
CViewerFrameServices& ViewerFrameServices();
