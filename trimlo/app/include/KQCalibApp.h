// The calibrator's application object: the gadget root master, the profile
// under the maker's key, the one document template (frame, document, view),
// the start-up password and the sockets of the program's life.
#pragma once

#include "platform/App.h"

class CGRootMaster;
class CKQCalibDoc;
class CMainFrame;

class CKQCalibApp : public CWinApp {
public:
    CKQCalibApp();
    ~CKQCalibApp() override;

    BOOL InitInstance() override;
    // Ends the sockets and the root master; non-zero when the program was
    // refused at start (wrong or cancelled password, no window).
    int ExitInstance() override;

    // The start-up password check: passes at once when none is set, else
    // asks for it (dialog 103); a wrong entry shows message 4703.
    BOOL CheckStartupPassword();

    CGRootMaster* GetRootMaster() const { return m_rootMaster; }
    CMainFrame* MainFrame() const;
    CKQCalibDoc* Document() const;

protected:
    afx_msg void OnAppAbout();

private:
    // Closes what InitInstance opened before it gave up.
    void CloseAfterRefusal();

    CGRootMaster* m_rootMaster = nullptr;
    BOOL m_refused = FALSE;

    DECLARE_MESSAGE_MAP()
};

CKQCalibApp* CalibApp();
