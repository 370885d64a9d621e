// The root master of a program that starts child programs: the base
// managers and the process manager.
#pragma once

#include "GProcessManager.h"

#include "gadget/GRootMaster.h"

class CGProcessMaster : public CGRootMaster {
    GADGET_DECLARE_CLASS()

public:
    using CGRootMaster::CGRootMaster;

    void CreateManagers() override;
    // Starts the child hidden; unless noShow, asks it to show itself.
    CGProcess* StartProcess(const std::string& commandLine, BOOL noShow, LONG value);
    CGProcess* FindProcess(const char* programName);
    // The main frame calls this for UM_CHILD_CLOSED.
    void OnChildClosed(HWND window);

    CGProcessManager* m_processManager = nullptr;
};
