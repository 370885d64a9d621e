// The address-setting program: one fixed-size window over one document.
// The application object owns the gadget root master (with the process's
// UDP object) from its construction on, so that Winsock is up before the
// program's initialisation runs, and holds the single-instance mutex while
// the program runs.
#pragma once

#include "platform/App.h"

class CGZrRootMaster;

class CAddrelApp : public CWinApp {
public:
    CAddrelApp();
    ~CAddrelApp() override;

    // One instance: ends at once (FALSE) when another runs; then the
    // profile, the single-document template, the command line and the frame.
    BOOL InitInstance() override;
    // Releases the single-instance mutex, then deletes the root master (and
    // with it the UDP object, which stops Winsock).
    int ExitInstance() override;

    // TRUE when another address-setting program holds the name (or the name
    // cannot be taken): this one must end without a window.
    BOOL IsAlreadyRunning();

    CGZrRootMaster* GetRootMaster() const { return m_rootMaster; }
    HANDLE GetInstanceMutex() const { return m_mutex; }

protected:
    afx_msg void OnAppAbout();
    void DeleteRootMaster();

    CGZrRootMaster* m_rootMaster = nullptr;
    HANDLE m_mutex = nullptr;

    DECLARE_MESSAGE_MAP()
};

// The running application object, or null.
CAddrelApp* AddrelApp();
