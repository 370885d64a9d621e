/*
 * Runs the viewer from start to end. The constructor sets up folders, the process master and the
 * shared colours; InitInstance then lets only one viewer run, names the profile, registers
 * settings and document templates, creates the main frame and carries out the command line. The
 * order matters, because later steps read the profile and need the frame. The rest starts child
 * programs for the frame and keeps one switch, the use of a template file, in the profile.
 */
#include "KQVWApp.h"
#include "ViewerCursors.h"

#include "ChildFrm.h"
#include "ChildPrograms.h"
#include "GKQVWRootMaster.h"
#include "KQVWDoc.h"
#include "KQVWView.h"
#include "MainFrm.h"
#include "ViewerAppResource.h"
#include "ViewerResource.h"

#include "GRMCManualDocument.h"
#include "GRMCReportDocument.h"
#include "KQVWTSVDoc.h"
#include "KQVWTSVView.h"

#include "gadget/GButton.h"
#include "gadget/GHelpers.h"
#include "gadget/GSheet.h"
#include "kqproto/Messages.h"

#include "platform/Dialog.h"
#include "platform/Folders.h"
#include "platform/Mutex.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/WindowBus.h"

#include <cstdio>
#include <cstring>

namespace {
// The frame's style: an overlapped window whose title the frame sets itself.
constexpr DWORD kMainFrameStyle = 0x00CF8000;
constexpr UINT kRecentFiles = 4;
constexpr DWORD kInstanceIdleWait = 2000;

// A text longer than 259 characters is cut, and the result is terminated in any case.
void CopyText(char (&out)[260], const std::string& text) {
    std::snprintf(out, sizeof out, "%s", text.c_str());
}

// The executable's folder without its final separator (a root keeps it).
std::string ExecutableFolderText() {
    // "/a/b/" becomes "/a/b", while "/" stays as it is because of the size test.
    std::string folder = kq::ExecutableFolder();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The name of the executable without its extension: the profile's name.
std::string ProgramBaseName(const char* exeName) {
    std::string name = exeName ? exeName : "";
    // Only the last extension goes: "view.test.exe" gives "view.test". A name whose only dot comes
    // first, such as ".view", is kept.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}
} // namespace

BEGIN_MESSAGE_MAP(CKQVWApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
ON_COMMAND(ID_FILE_USE_TEMPLATE, OnUseTemplate)
ON_UPDATE_COMMAND_UI(ID_FILE_USE_TEMPLATE, OnUpdateUseTemplate)
END_MESSAGE_MAP()

CKQVWApp* ViewerApp() {
    // Gives null when the running application is of another class, so callers have to test it.
    return dynamic_cast<CKQVWApp*>(AfxGetApp());
}

CKQVWApp::CKQVWApp() {
    const std::string exeFolder = ExecutableFolderText();
    CopyText(m_exeFolder, exeFolder);
    // Composed for the File Open dialog, never created.
    CopyText(m_dataFolder, exeFolder + (exeFolder == "/" ? "" : "/") + "data/");

    m_processMaster = new CGKQVWRootMaster(nullptr, 0);
    m_processMaster->CreateManagers();

    SetSheetColours(0x02000000, 0x02FFFFFF, 0x020000FF, 0x02E1E6E8, 0x02FFFFFF,
                    DarkenColour(0x02FFFFFF));
    SetSheetHeaderColours(0x02000000, 0x02E1E6E8, 0x020000FF, 0x02E1E6E8, 0x02E1E6E8, 0x02C0C0C0);
    SetButtonColours(0x02000000, 0x02E7E7EF, 0x029C9A9C, 0x02F7F7F7, 0x029C9A9C, 0x02D6D7DE,
                     0x020000FF, 0x02E7E7EF, 0x029C9A9C, 0x02D6D7DE, 0x029C9A9C, 0x02F7F7F7);
}

CKQVWApp::~CKQVWApp() {
    // m_settings is part of this object, so the earlier settings are put back before it goes. The
    // flag skips this when InitInstance ended before the registration.
    if (m_settingsRegistered) SetViewerSettings(m_previousSettings);
    delete m_processMaster;
    m_processMaster = nullptr;
    // The next viewer may start once this one has gone.
    if (m_instanceMutex) CloseHandle(m_instanceMutex);
    m_instanceMutex = nullptr;
}

int CKQVWApp::ExitInstance() {
    const int code = CWinApp::ExitInstance();
    // The pointer is set to null after the delete, so that the destructor, which deletes it too,
    // does no harm afterwards.
    delete m_processMaster;
    m_processMaster = nullptr;
    return code;
}

BOOL CKQVWApp::InitInstance() {
    // Comes before anything else, so that a second viewer leaves without touching the profile or
    // creating a window.
    if (CheckSingleInstance()) return FALSE;

    AfxEnableControlContainer();
    Enable3dControls();
    // The value axes' drag cursors come from the program's resources.
    RegisterViewerCursors();

    CCommandLineInfo info;
    ParseCommandLine(info);

    // The profile lives in the user's configuration folder, named after the
    // executable, under the product's folder.
    const std::string product = kq::LoadStringText(IDS_PRODUCT_NAME);
    m_profileStore = kq::RegistryProfilePath(product, ProgramBaseName(m_pszExeName));
    // This points into m_profileStore, so that string must not change while the profile is in use.
    // It has to be set before LoadStdProfileSettings, which reads the recent files from the
    // profile.
    m_pszProfileName = m_profileStore.c_str();

    m_productName.LoadString(IDS_PRODUCT_NAME);
    m_productVersion.LoadString(IDS_PRODUCT_VERSION);
    m_programName.LoadString(IDS_PROGRAM_NAME);
    m_programVersion.LoadString(IDS_PROGRAM_VERSION);

    // The conversion request's work folder: private to the user.
    const std::string conv = kq::CacheFolder(product + "/Conv");
    CopyText(m_convFolder, conv);

    LoadStdProfileSettings(kRecentFiles);
    // The previous settings are remembered for the destructor to restore.
    m_previousSettings = SetViewerSettings(&m_settings);
    m_settingsRegistered = true;

    const CRuntimeClass* frame = RUNTIME_CLASS(CChildFrame);
    AddDocTemplate(new CMultiDocTemplate(IDR_KQVW_DEFAULT, RUNTIME_CLASS(CKQVWDefaultDoc), frame,
                                         RUNTIME_CLASS(CKQVWDefaultView)));
    AddDocTemplate(new CMultiDocTemplate(IDR_KQVWTYPE, RUNTIME_CLASS(CKQVWDoc), frame,
                                         RUNTIME_CLASS(CKQVWGraphView)));
    AddDocTemplate(new CMultiDocTemplate(IDR_KQVW_SYNC, RUNTIME_CLASS(CKQVWDoc), frame,
                                         RUNTIME_CLASS(CKQVWGraphView)));
    m_graphTemplate = new CMultiDocTemplate(IDR_KQVW_COMBINED, RUNTIME_CLASS(CKQVWDoc), frame,
                                            RUNTIME_CLASS(CKQVWGraphView));
    // The application takes over the templates it is given. The pointers kept in members are for
    // opening a particular kind of view later and must not be deleted here.
    AddDocTemplate(m_graphTemplate);
    m_sheetTemplate = new CMultiDocTemplate(IDR_KQVW_SHEET, RUNTIME_CLASS(CKQVWDoc), frame,
                                            RUNTIME_CLASS(CKQVWSheetView));
    AddDocTemplate(m_sheetTemplate);
    m_listTemplate = new CMultiDocTemplate(IDR_KQVW_LIST, RUNTIME_CLASS(CKQVWDoc), frame,
                                           RUNTIME_CLASS(CKQVWListView));
    AddDocTemplate(m_listTemplate);

    // Report and manual-sample files, chosen by their extensions.
    auto* reportTemplate =
        new CMultiDocTemplate(IDR_KQVW_REPORT, RUNTIME_CLASS(CKQVWTSVReportDoc), frame,
                              RUNTIME_CLASS(CKQVWTSVReportView));
    AddDocTemplate(reportTemplate);
    CGRMCReportDocument::SetReportDocTemplate(reportTemplate);
    auto* manualTemplate =
        new CMultiDocTemplate(IDR_KQVW_MANUAL, RUNTIME_CLASS(CKQVWTSVManualDoc), frame,
                              RUNTIME_CLASS(CKQVWTSVManualView));
    AddDocTemplate(manualTemplate);
    CGRMCManualDocument::SetManualDocTemplate(manualTemplate);

    auto* mainFrame = new CMainFrame;
    if (!mainFrame->LoadFrame(IDR_MAINFRAME, kMainFrameStyle)) {
        delete mainFrame;
        return FALSE;
    }
    // Set before the command line runs, because printing sends its command to this window and
    // MainFrame() reads it.
    m_pMainWnd = mainFrame;

    // Runs before the frame is shown, since a print or DDE start changes m_nCmdShow to SW_HIDE.
    // FALSE ends the program, as after printing.
    if (!RunCommandLine(info)) return FALSE;

    mainFrame->DragAcceptFiles();
    if (!mainFrame->RestoreWindowPlacement()) mainFrame->ShowWindow(m_nCmdShow);
    // The bars were placed while the frame had no size yet.
    static_cast<CFrameWnd*>(mainFrame)->RecalcLayout();
    mainFrame->UpdateWindow();

    m_openFilter.LoadString(IDS_OPEN_FILTER);
    return TRUE;
}

// TRUE means that this viewer must end: either another one holds the name or the mutex could not
// be created. On FALSE the handle stays open in m_instanceMutex, which keeps the name taken until
// the destructor closes it.
BOOL CKQVWApp::CheckSingleInstance() {
    HANDLE mutex = CreateMutex(nullptr, TRUE, kViewerInstanceName);
    if (!mutex) return TRUE;
    // The error code must be read directly after CreateMutex, as another system call could replace
    // it.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        m_instanceMutex = mutex;
        return FALSE;
    }
    // Another viewer runs: it comes to the front once its loop serves, and
    // this one ends without opening anything.
    if (HWND other = FindWindow(kViewerInstanceName, nullptr)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(other, &processId);
        if (HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId)) {
            // Zero means the other viewer is idle within 2 seconds. The message is posted, not
            // sent, so this process does not wait for it to be handled.
            if (WaitForInputIdle(process, kInstanceIdleWait) == 0)
                ::PostMessage(other, UM_BRING_TO_FRONT, 0, 0);
            CloseHandle(process);
        }
    }
    CloseHandle(mutex);
    return TRUE;
}

BOOL CKQVWApp::RunCommandLine(CCommandLineInfo& info) {
    // The whole raw command line is the file to open, so that a path with
    // blanks needs no quotes; the parsed name stays for printing, where the
    // raw line still holds the switch.
    m_parsedFileName = info.m_strFileName;
    info.m_strFileName = m_lpCmdLine ? m_lpCmdLine : "";
    return ProcessShellCommand(info);
}

// TRUE lets the start go on and FALSE ends it. A file open gives TRUE whatever OpenDocumentFile
// returns, so the viewer stays up even without a document. A start without a file opens none.
BOOL CKQVWApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
        OpenDocumentFile(info.m_strFileName);
        return TRUE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        m_nCmdShow = SW_HIDE;
        OpenDocumentFile(m_parsedFileName);
        // The print command finds the request through m_pCmdInfo. SendMessage returns only after
        // the command was handled, so the pointer can be reset right away; info belongs to
        // InitInstance and would not outlive it.
        m_pCmdInfo = &info;
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        m_pCmdInfo = nullptr;
        return FALSE;
    case CCommandLineInfo::FileDDE:
        m_nCmdShow = SW_HIDE;
        return TRUE;
    case CCommandLineInfo::AppUnregister:
        // Nothing is registered with the system, so there is nothing to undo.
        return FALSE;
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileNothing:
    default:
        return TRUE;
    }
}

int CKQVWApp::StartSyncProcess(const std::string& inputPath, std::string* outputPath) {
    CMainFrame* frame = MainFrame();
    if (!frame || !m_processMaster) return 0;
    // The leading :: selects the free function; without it the method's own name would be found.
    // The 0 above means that nothing was started.
    return ::StartSyncProcess(*frame, *m_processMaster, inputPath, outputPath);
}

int CKQVWApp::StartCombineProcess(const std::string& inputPath, std::string* outputPath) {
    CMainFrame* frame = MainFrame();
    if (!frame || !m_processMaster) return 0;
    return ::StartCombineProcess(*frame, *m_processMaster, inputPath, outputPath);
}

// The suffix brings its own leading blank: with "P", "1", "V", "2" and " TemplateFile" the section
// is "P 1 V 2 TemplateFile". The version texts are part of the name, so a new version reads a new
// section and starts with unset values.
CString CKQVWApp::SectionName(const char* suffix) const {
    CString name;
    name.Format("%s %s %s %s%s", m_productName.GetString(), m_productVersion.GetString(),
                m_programName.GetString(), m_programVersion.GetString(), suffix ? suffix : "");
    return name;
}

CMainFrame* CKQVWApp::MainFrame() const {
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

void CKQVWApp::OnAppAbout() {
    CDialog about(IDD_ABOUTBOX, m_pMainWnd);
    about.DoModal();
}

CString CKQVWApp::ReadTemplateUseText() {
    return GetProfileString(SectionName(" TemplateFile"), "TemplateFileUse", "");
}

std::string CKQVWApp::Settings::GetTemplateFileUse() {
    return m_app.ReadTemplateUseText().str();
}

std::string CKQVWApp::Settings::GetConversionFolder() {
    std::string folder = m_app.m_convFolder;
    // Callers can append a file name directly: "/a/Conv" becomes "/a/Conv/". An empty folder stays
    // empty, as a lone "/" would mean the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

UINT CKQVWApp::ReadTemplateUse() {
    const CString text = ReadTemplateUseText();
    unsigned value = 0;
    // A missing or unreadable entry counts as 0, which means off. Any other number counts as on.
    if (text.IsEmpty() || std::sscanf(text.GetString(), "%u", &value) != 1) return 0;
    return value;
}

void CKQVWApp::OnUseTemplate() {
    CString text;
    // Writes only "0" or "1": a stored 7 is on and turns into "0".
    text.Format("%d", ReadTemplateUse() ? 0 : 1);
    WriteProfileString(SectionName(" TemplateFile"), "TemplateFileUse", text);
}

void CKQVWApp::OnUpdateUseTemplate(CCmdUI* cmdUI) {
    // Reads the profile anew each time, so the tick follows the stored value without a copy in
    // memory.
    cmdUI->SetCheck(ReadTemplateUse() != 0);
    cmdUI->Enable(TRUE);
}
