// Install: the menu window of an installation medium. It reads
// "InstallWindow.ini" in the current folder and starts the programs that
// the user chooses there.
#include "install/InstallApp.h"

CInstallApp theApp;

KQ_IMPLEMENT_APP_MAIN()
