// The calibrator's resource dialogs: About (100), the write prompt (101),
// New Password (102) and the start-up Password (103). The password dialogs
// wipe what was typed once their owner has taken it.
#pragma once

#include "platform/DDX.h"
#include "platform/Dialog.h"

class CAboutDialog : public CDialog {
public:
    explicit CAboutDialog(CWnd* parent = nullptr);
};

// YES (IDOK) writes the pending values first, NO (IDCANCEL) does not.
class CWriteConfirmDialog : public CDialog {
public:
    explicit CWriteConfirmDialog(CWnd* parent = nullptr);
};

class CNewPasswordDialog : public CDialog {
public:
    explicit CNewPasswordDialog(CWnd* parent = nullptr);
    ~CNewPasswordDialog() override;

    CString m_password;      // edit 1000
    CString m_passwordAgain; // edit 1001

protected:
    // Typing goes into the first entry at once.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

class CPasswordDialog : public CDialog {
public:
    explicit CPasswordDialog(CWnd* parent = nullptr);
    ~CPasswordDialog() override;

    CString m_password; // edit 1003

protected:
    // Typing goes into the entry at once.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
