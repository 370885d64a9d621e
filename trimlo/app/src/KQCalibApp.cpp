#include "KQCalibApp.h"

#include "CalibDialogs.h"
#include "CalibMainFrame.h"
#include "KQCalibDoc.h"
#include "KQCalibView.h"
#include "StoredPassword.h"
#include "TrimloAppResource.h"

#include "CalibDocument.h"
#include "CalibScreens.h"
#include "Sockwell.h"

#include "gadget/GRootMaster.h"

#include "platform/DocTemplate.h"

namespace {
constexpr char kRegistryKey[] = "HALVERN Vistaro";
constexpr UINT kRecentFiles = 4;
} // namespace

BEGIN_MESSAGE_MAP(CKQCalibApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CKQCalibApp* CalibApp() {
    return dynamic_cast<CKQCalibApp*>(AfxGetApp());
}

CKQCalibApp::CKQCalibApp() : m_rootMaster(new CGRootMaster(nullptr, 0)) {}

CKQCalibApp::~CKQCalibApp() {
    delete m_rootMaster;
    m_rootMaster = nullptr;
}

BOOL CKQCalibApp::InitInstance() {
    m_rootMaster->CreateManagers();
    Enable3dControls();
    SetRegistryKey(kRegistryKey);
    LoadStdProfileSettings(kRecentFiles);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CKQCalibDoc),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CKQCalibView)));

    CCommandLineInfo info;
    ParseCommandLine(info);
    // The calibrator has no files: whatever the command line names, it
    // starts with its one new document, which is what loads the profile
    // (host and password). Opening a "file" instead would skip the password
    // and then save an empty one over it.
    if (info.m_nShellCommand != CCommandLineInfo::AppUnregister)
        info.m_nShellCommand = CCommandLineInfo::FileNew;
    // The window shows nothing of the unit or its host before the password
    // has been accepted.
    m_nCmdShow = SW_HIDE;
    if (!ProcessShellCommand(info) || !m_pMainWnd || !Document()) {
        CloseAfterRefusal();
        return FALSE;
    }

    if (!CheckStartupPassword()) {
        CloseAfterRefusal();
        return FALSE;
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    // The bars were placed while the frame had no size yet; then the frame
    // grows by what the menu and the status bar take, before the first
    // paint, so that the screens get their whole size.
    MainFrame()->RecalcLayout();
    MainFrame()->FitViewTo(kRootWidth, kRootHeight);
    m_pMainWnd->UpdateWindow();
    SocketInitialize();
    return TRUE;
}

int CKQCalibApp::ExitInstance() {
    SocketTerminate();
    // The master's windows (the tool tip) go while the window layer is
    // still there: the application object itself outlives it.
    delete m_rootMaster;
    m_rootMaster = nullptr;
    const int code = CWinApp::ExitInstance();
    return m_refused ? 1 : code;
}

BOOL CKQCalibApp::CheckStartupPassword() {
    const std::string stored = GetStartupPassword();
    if (stored.empty()) return TRUE;

    CPasswordDialog dialog(m_pMainWnd);
    if (dialog.DoModal() != IDOK) return FALSE;
    CutPasswordEntry(dialog.m_password);
    std::string entry = dialog.m_password.str();
    WipeText(dialog.m_password);
    const bool matches = StoredPasswordMatches(stored, entry);
    WipeText(entry);
    if (matches) return TRUE;
    CGCalibDocument::ShowMessage(kMessagePasswordWrong);
    return FALSE;
}

void CKQCalibApp::CloseAfterRefusal() {
    m_refused = TRUE;
    CloseAllDocuments(TRUE);
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
}

CMainFrame* CKQCalibApp::MainFrame() const {
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

CKQCalibDoc* CKQCalibApp::Document() const {
    CMainFrame* frame = MainFrame();
    return frame ? dynamic_cast<CKQCalibDoc*>(frame->GetActiveDocument()) : nullptr;
}

void CKQCalibApp::OnAppAbout() {
    CAboutDialog about(m_pMainWnd);
    about.DoModal();
}
