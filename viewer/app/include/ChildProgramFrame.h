// What starting a synchronise or combine job needs of the viewer's main
// frame: its window, the job-running flag, the job path, enabling, and the
// message row shown when the child cannot be started.
#pragma once

#include "platform/WinTypes.h"

#include <string>

// Message row of the viewer: "Cannot execute sync-process."
constexpr int kRowCannotExecuteSync = 11;

class IChildProgramFrame {
public:
    virtual ~IChildProgramFrame() = default;
    // The main window's handle (0: none).
    virtual HWND GetMainWindowHandle() = 0;
    virtual void SetJobRunning(bool running) = 0;
    virtual void SetJobPath(const std::string& path) = 0;
    virtual void EnableFrame(bool enable) = 0;
    virtual void ShowMessageRow(int row) = 0;
};
