// The launcher's application: sets the build flavour from the user's
// language, creates the gadget root master and runs the launcher window.
#pragma once

#include "platform/App.h"

#include <memory>

class CGRootMaster;

class CInstallApp : public CWinApp {
public:
    CInstallApp();
    ~CInstallApp() override;
    BOOL InitInstance() override;

private:
    std::unique_ptr<CGRootMaster> m_master;
};

// The flavour of the user's language: Japanese (code page 932, the Gothic
// face, the Japanese resources) for Japanese, else English (1252, Arial).
void SetLauncherFlavour();
// Lets the window layer find the launcher's icon and cursor resources.
void UseLauncherResourceImages();
