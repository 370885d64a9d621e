/*
 * Ties each dialog class to its resource template. In the two password dialogs, DDX_Text copies
 * between the edits and the public members, which keep the typed text after DoModal returns; the
 * destructors wipe whatever the owner has left there.
 */
#include "CalibDialogs.h"

#include "StoredPassword.h"
#include "TrimloAppResource.h"
#include "TrimloIds.h"

CAboutDialog::CAboutDialog(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

CWriteConfirmDialog::CWriteConfirmDialog(CWnd* parent) : CDialog(IDD_WRITE_CONFIRM, parent) {}

CNewPasswordDialog::CNewPasswordDialog(CWnd* parent) : CDialog(IDD_NEW_PASSWORD, parent) {}

CNewPasswordDialog::~CNewPasswordDialog() {
    WipeText(m_password);
    WipeText(m_passwordAgain);
}

BOOL CNewPasswordDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(IDC_NEW_PASSWORD));
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
    // focus to its own default control.
    return FALSE;
}

void CNewPasswordDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NEW_PASSWORD, m_password);
    DDX_Text(dx, IDC_NEW_PASSWORD_AGAIN, m_passwordAgain);
}

CPasswordDialog::CPasswordDialog(CWnd* parent) : CDialog(IDD_PASSWORD, parent) {}

CPasswordDialog::~CPasswordDialog() {
    WipeText(m_password);
}

BOOL CPasswordDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
    return FALSE;
}

void CPasswordDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PASSWORD, m_password);
}
