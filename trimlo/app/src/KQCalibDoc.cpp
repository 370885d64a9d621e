/*
 * Passes the framework's document events and the two menu commands on to the gadget document,
 * which does the loading, saving and writing. Only the password change has logic of its own: ask,
 * compare, cut, hash, then hand over the stored form.
 */
#include "KQCalibDoc.h"

#include "CalibDialogs.h"
#include "KQCalibApp.h"
#include "StoredPassword.h"
#include "TrimloAppResource.h"

#include "CalibDocument.h"

#include "gadget/GRootMaster.h"

#include "platform/CmdUI.h"

IMPLEMENT_DYNCREATE(CKQCalibDoc, CDocument)

BEGIN_MESSAGE_MAP(CKQCalibDoc, CDocument)
ON_COMMAND(ID_FILE_WRITE, OnWrite)
ON_UPDATE_COMMAND_UI(ID_FILE_WRITE, OnUpdateWrite)
ON_COMMAND(ID_FILE_NEW_PASSWORD, OnNewPassword)
END_MESSAGE_MAP()

CKQCalibDoc::CKQCalibDoc() : m_passwordIterations(kPasswordIterations) {
    CKQCalibApp* app = CalibApp();
    // The gadget document gets the address of a member, so it must not outlive this object; the
    // destructor deletes it while m_link still exists.
    m_calib = new CGCalibDocument(app ? app->GetRootMaster() : nullptr, 0, &m_link);
}

CKQCalibDoc::~CKQCalibDoc() {
    delete m_calib;
    m_calib = nullptr;
}

BOOL CKQCalibDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    m_calib->LoadSettings();
    return TRUE;
}

void CKQCalibDoc::OnCloseDocument() {
    // Must come before the base call, which can delete this document and m_calib with it.
    m_calib->SaveSettings();
    CDocument::OnCloseDocument();
}

void CKQCalibDoc::OnWrite() {
    m_calib->WriteAndReport();
}

void CKQCalibDoc::OnUpdateWrite(CCmdUI* cmdUI) {
    m_calib->UpdateWriteCommand(cmdUI);
}

void CKQCalibDoc::OnNewPassword() {
    ChangePassword();
}

void CKQCalibDoc::ChangePassword() {
    CNewPasswordDialog dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK) return;
    // The whole entries are compared, so that two that differ only beyond
    // the stored length are still refused.
    if (dialog.m_password.str() != dialog.m_passwordAgain.str()) {
        CGCalibDocument::ShowMessage(kMessagePasswordMismatch);
        return;
    }
    CutPasswordEntry(dialog.m_password);
    std::string entry = dialog.m_password.str();
    std::string stored;
    const bool made = MakeStoredPassword(entry, stored, m_passwordIterations);
    WipeText(entry);
    // When no hash could be made, the previous password stays in force.
    if (made) SetStartupPassword(stored);
}
