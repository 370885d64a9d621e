#include "addrelapp/AddrelApp.h"

#include "addrelapp/AddrelAppResource.h"
#include "addrelapp/AddrelDoc.h"
#include "addrelapp/AddrelView.h"
#include "addrelapp/MainFrm.h"

#include "addrel/CGZrRootMaster.h"

#include "platform/Dialog.h"
#include "platform/Mutex.h"
#include "platform/Resources.h"

namespace {
// The per-user profile's key: maker and product.
constexpr char kRegistryKey[] = "HALVERN ZorvexStandard";
constexpr UINT kRecentFiles = 4;
} // namespace

BEGIN_MESSAGE_MAP(CAddrelApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CAddrelApp* AddrelApp() {
    return dynamic_cast<CAddrelApp*>(AfxGetApp());
}

CAddrelApp::CAddrelApp() {
    m_rootMaster = new CGZrRootMaster(nullptr, 0);
    m_rootMaster->CreateManagers();
    m_rootMaster->CreateUdp();
}

CAddrelApp::~CAddrelApp() {
    DeleteRootMaster();
    if (m_mutex) CloseHandle(m_mutex);
    m_mutex = nullptr;
}

void CAddrelApp::DeleteRootMaster() {
    // The UDP object goes with the master, and with it Winsock.
    delete m_rootMaster;
    m_rootMaster = nullptr;
}

BOOL CAddrelApp::IsAlreadyRunning() {
    const std::string name = kq::LoadStringText(IDS_APP_TITLE);
    if (HANDLE other = OpenMutex(MUTEX_ALL_ACCESS, FALSE, name.c_str())) {
        CloseHandle(other);
        return TRUE;
    }
    // The lock file is the process's own: there is no handle to inherit.
    HANDLE mutex = CreateMutex(nullptr, TRUE, name.c_str());
    if (!mutex) return TRUE;
    // Two programs started together may both have found no name; the one
    // that did not make it gives way.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return TRUE;
    }
    m_mutex = mutex;
    return FALSE;
}

BOOL CAddrelApp::InitInstance() {
    if (IsAlreadyRunning()) return FALSE;

    Enable3dControls();
    SetRegistryKey(kRegistryKey);
    LoadStdProfileSettings(kRecentFiles);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CAddrelDoc),
                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CAddrelView)));

    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    if (!m_pMainWnd) return FALSE;

    m_pMainWnd->ShowWindow(SW_SHOW);
    // The bars were placed before the frame had its size; the root's first
    // paint measures the view between them.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->RecalcLayout();
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

int CAddrelApp::ExitInstance() {
    if (m_mutex) {
        CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
    // The master's fonts, pictures and tool tip window are Qt's: they go
    // while the GUI still runs, not with the static application object
    // after it has ended.
    DeleteRootMaster();
    return CWinApp::ExitInstance();
}

void CAddrelApp::OnAppAbout() {
    CDialog about(IDD_ABOUTBOX, m_pMainWnd);
    about.DoModal();
}
