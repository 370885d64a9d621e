// CWinApp: the program's one application object, its profile, the recent
// file list, opening documents through the templates, the command line and
// the message loop with idle processing.
#include "platform/App.h"
#include "platform/CommonDialogs.h"
#include "platform/Cursor.h"
#include "platform/Folders.h"
#include "platform/Loop.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/View.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstdio>

// Drives the program from its start to its end and routes commands to documents. RunApplication
// fills the object that the constructor put in g_app with the arguments, then calls InitInstance,
// and on success Run, whose message loop ends in ExitInstance. Files named on the command line, in
// the open dialog or in the recent list go through OpenDocumentFile, which asks the templates in
// m_templates for the best match. The profile calls take their file from ProfilePath, so the
// program, key and profile names have to be set before the first of them.
IMPLEMENT_DYNAMIC(CWinApp, CObject)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

namespace {
// Set by the constructor and cleared by the destructor of the object it still names. When a second
// CWinApp is made, the newer one takes its place.
CWinApp* g_app = nullptr;
kq::PrintSetupHandler g_printSetup = nullptr;
constexpr const char* kRecentSection = "Recent File List";
} // namespace

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

LPCTSTR AfxGetAppName() {
    // An empty string stands in for a missing name, so callers can pass the result on without a
    // null check.
    return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : "";
}

HINSTANCE AfxGetInstanceHandle() {
    return nullptr;
}

HINSTANCE AfxGetResourceHandle() {
    return nullptr;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    // Before there is a main window the box has no owner (0). The help id is not used.
    CWnd* main = AfxGetMainWnd();
    return ::MessageBox(main ? main->m_hWnd : 0, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT helpId) {
    return AfxMessageBox(kq::LoadStringText(idPrompt).c_str(), type, helpId);
}

namespace kq {
void SetPrintSetupHandler(PrintSetupHandler handler) {
    // Replaces the handler set before; with null, OnFilePrintSetup does nothing.
    g_printSetup = handler;
}
} // namespace kq

// ---- command line ------------------------------------------------------------

void CCommandLineInfo::ParseParam(LPCTSTR param, BOOL flag, BOOL last) {
    // A switch comes without its leading '/' or '-' and is compared without regard to case. Plain
    // words fill the first field that is still empty: "/pt a.txt P D X" sets the command, then
    // file a.txt, printer P, driver D and port X. Without /pt, plain words after the file are
    // ignored.
    std::string p = param ? param : "";
    if (flag) {
        if (_stricmp(p.c_str(), "p") == 0)
            m_nShellCommand = FilePrint;
        else if (_stricmp(p.c_str(), "pt") == 0)
            m_nShellCommand = FilePrintTo;
        else if (_stricmp(p.c_str(), "dde") == 0)
            m_nShellCommand = FileDDE;
        else if (_stricmp(p.c_str(), "unregister") == 0 || _stricmp(p.c_str(), "unregserver") == 0)
            m_nShellCommand = AppUnregister;
        else if (_stricmp(p.c_str(), "embedding") == 0)
            m_bRunEmbedded = TRUE;
        else if (_stricmp(p.c_str(), "automation") == 0)
            m_bRunAutomated = TRUE;
        else if (_stricmp(p.c_str(), "nologo") == 0)
            m_bShowSplash = FALSE;
    } else if (m_nShellCommand == FilePrintTo && !m_strFileName.IsEmpty()) {
        // After the file: printer, driver and port.
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = p;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = p;
        else if (m_strPortName.IsEmpty())
            m_strPortName = p;
    } else if (m_strFileName.IsEmpty()) {
        m_strFileName = p;
    }
    // Decided at the last word, whether that is a switch or not: "a.txt /nologo" still becomes
    // FileOpen here, while "/p a.txt" keeps FilePrint because the command is no longer FileNew.
    if (last && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}

namespace {
// The switches the framework knows; anything else (an absolute path too) is
// a parameter.
bool IsKnownSwitch(const std::string& name) {
    // Has to match the comparisons in ParseParam. A switch added only there would arrive as a
    // plain word and could be taken for the file name; one added only here would be dropped
    // without effect.
    static const char* const known[] = {"p",           "pt",        "dde",        "unregister",
                                        "unregserver", "embedding", "automation", "nologo"};
    for (const char* k : known)
        if (_stricmp(name.c_str(), k) == 0) return true;
    return false;
}
} // namespace

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    // Word 0 is the program itself. With no other words ParseParam is not called and info keeps
    // the values it came with.
    for (size_t i = 1; i < m_args.size(); ++i) {
        const std::string& arg = m_args[i];
        BOOL last = i + 1 == m_args.size();
        // "-P" is passed on as the switch "P", but "/home/a.txt" is passed whole as a parameter,
        // since "home/a.txt" is not in the list.
        if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') && IsKnownSwitch(arg.substr(1)))
            info.ParseParam(arg.c_str() + 1, TRUE, last);
        else
            info.ParseParam(arg.c_str(), FALSE, last);
    }
}

// Printing and unregistering return FALSE whatever came of them. An InitInstance that returns this
// result thus makes RunApplication skip the message loop and go straight to the cleanup.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        if (!m_templates.empty()) OnFileNew();
        // The test is for the main window, not for the document: with no templates a window made
        // earlier still counts as success.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Set before the document is opened, because opening it may create the main window. It is
        // not set back afterwards.
        m_nCmdShow = SW_HIDE;
        if (OpenDocumentFile(info.m_strFileName) && m_pMainWnd) {
            // SendMessage returns only after the handler has run, so the handler can read the
            // printer names through this pointer. It is cleared at once because info belongs to
            // the caller.
            m_pCmdInfo = &info;
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
            m_pCmdInfo = nullptr;
        }
        return FALSE;
    case CCommandLineInfo::FileDDE:
        return TRUE;
    case CCommandLineInfo::AppUnregister:
        return FALSE;
    case CCommandLineInfo::FileNothing:
    default:
        return TRUE;
    }
}

// ---- the application object -------------------------------------------------

CWinApp::CWinApp(LPCTSTR appName) {
    // A program its starter asked to start hidden shows its main window
    // hidden.
    if (kq::StartedHidden()) m_nCmdShow = SW_HIDE;
    // Without a name m_pszAppName is left for SetArguments to fill. The pointer refers to the
    // buffer of m_appName and must be set again whenever that string changes.
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName.c_str();
    }
    g_app = this;
}

CWinApp::~CWinApp() {
    DeleteTemplates();
    // A newer application object may have taken over; its registration must survive the end of
    // this one.
    if (g_app == this) g_app = nullptr;
}

void CWinApp::DeleteTemplates() {
    for (CDocTemplate* tmpl : m_templates)
        delete tmpl;
    // RunApplication and the destructor both come here; the emptied list keeps the second call
    // from deleting the templates again.
    m_templates.clear();
}

void CWinApp::SetArguments(int argc, char** argv) {
    // The system's UTF-8 words become the program's code page here, once.
    m_args = kq::ArgumentsFromNative(argc, argv);
    // The words are joined with single spaces and no quotes, so a word with a space in it cannot
    // be told from two. ParseCommandLine therefore works from m_args, not from this text.
    m_cmdLine.clear();
    for (size_t i = 1; i < m_args.size(); ++i) {
        if (i > 1) m_cmdLine += ' ';
        m_cmdLine += m_args[i];
    }
    m_lpCmdLine = m_cmdLine.data();
    // Only the part after the last slash is kept: "/opt/tools/edit" gives "edit", and a name
    // without a slash stays whole.
    std::string exe = m_args.empty() ? "" : m_args[0];
    size_t slash = exe.find_last_of('/');
    if (slash != std::string::npos) exe = exe.substr(slash + 1);
    m_exeName = exe;
    m_pszExeName = m_exeName.c_str();
    // A name given to the constructor wins; next comes the title from the string resources, and
    // last the name of the executable.
    if (!m_pszAppName) {
        m_appName = kq::LoadStringText(AFX_IDS_APP_TITLE);
        if (m_appName.empty()) m_appName = m_exeName;
        m_pszAppName = m_appName.c_str();
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    // Both ways out of RunApplication end here, so the recent files are saved even when
    // InitInstance fails. An override must call this method to keep that.
    SaveStdProfileSettings();
    return m_quitCode;
}

BOOL CWinApp::OnIdle(LONG count) {
    // The bars are updated on the first idle call of a row only, and the FALSE result asks for no
    // more.
    if (count > 0) return FALSE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) {
        frame->UpdateControlBars();
        // GetActiveFrame may give the main frame itself, which has just been updated; only a
        // different frame needs its own pass.
        if (CFrameWnd* active = frame->GetActiveFrame(); active && active != frame)
            active->UpdateControlBars();
    }
    return FALSE;
}

int CWinApp::Run() {
    // The handler holds this object's address, so it is taken out again as soon as the loop ends,
    // before ExitInstance.
    kq::SetIdleHandler([this](long count) { return OnIdle(count) != FALSE; });
    // With no main window the loop is not entered and m_quitCode keeps its value.
    if (m_pMainWnd) m_quitCode = kq::RunMessageLoop();
    kq::SetIdleHandler(nullptr);
    return ExitInstance();
}

// ---- templates and documents ----------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
    // The application owns the template from here on and DeleteTemplates deletes it, so it must
    // come from new and be added once. The order of adding counts: OnFileNew uses the first, and
    // OpenDocumentFile prefers the earlier of two equal matches.
    if (!tmpl) return;
    tmpl->LoadTemplate();
    m_templates.push_back(tmpl);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
    // A position is the index plus one, because null has to mean the end of the list.
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    auto index = reinterpret_cast<uintptr_t>(pos);
    // With two templates, position 1 returns the first and moves to 2; position 2 returns the
    // second and moves to null. A position beyond the list, as after DeleteTemplates, ends the
    // walk as well.
    if (index == 0 || index > m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = index < m_templates.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return m_templates[index - 1];
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR fileName) {
    if (!fileName || !*fileName) return nullptr;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (CDocTemplate* tmpl : m_templates) {
        CDocument* match = nullptr;
        CDocTemplate::Confidence c = tmpl->MatchDocType(fileName, match);
        // The strict comparison leaves a tie with the earlier template, and a template that
        // answers noAttempt is never chosen.
        if (c > bestMatch) {
            bestMatch = c;
            best = tmpl;
            if (c == CDocTemplate::yesAlreadyOpen) open = match;
        }
        // An open document ends the search, so later templates are not asked.
        if (c == CDocTemplate::yesAlreadyOpen) break;
    }
    if (open) {
        // Already open: its first frame comes to the front.
        POSITION pos = open->GetFirstViewPosition();
        // A document without a view or frame is still returned, just with nothing brought to the
        // front.
        if (CView* view = open->GetNextView(pos))
            if (CFrameWnd* frame = view->GetParentFrame()) frame->ActivateFrame();
        return open;
    }
    return best ? best->OpenDocumentFile(fileName) : nullptr;
}

BOOL CWinApp::SaveAllModified() {
    // The first refusal stops the round. Documents of earlier templates may have been saved by
    // then, and that is not undone.
    for (CDocTemplate* tmpl : m_templates)
        if (!tmpl->SaveAllModified()) return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
    for (CDocTemplate* tmpl : m_templates)
        tmpl->CloseAllDocuments(endSession);
}

void CWinApp::OnFileNew() {
    // Goes to the template directly, since CWinApp::OpenDocumentFile refuses a null name. For the
    // template, null means a new document.
    if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    // The filter lists every template with a filter name and extension.
    std::string filter;
    // The filter is made of pairs of name and pattern, each ended by '|', with one more '|' at the
    // very end. The name "Text" with the extension ".txt" gives "Text|*.txt|", so the extension
    // has to bring its own dot.
    for (CDocTemplate* tmpl : m_templates) {
        CString name, ext;
        if (!tmpl->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty()) continue;
        tmpl->GetDocString(ext, CDocTemplate::filterExt);
        filter += name.str() + "|*" + ext.str() + "|";
    }
    filter += "All Files (*.*)|*.*||";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(),
                       m_pMainWnd);
    if (dialog.DoModal() != IDOK) return;
    OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnFilePrintSetup() {
    if (g_printSetup) g_printSetup(m_pMainWnd);
}

void CWinApp::OnAppExit() {
    // Takes the same path as closing the window by hand, so the window's WM_CLOSE handler decides
    // whether the program ends.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---- recent files ------------------------------------------------------------

void CWinApp::AddToRecentFileList(LPCTSTR pathName) {
    if (m_nMaxMRU == 0 || !pathName || !*pathName) return;
    std::string path = pathName;
    // Any older entry goes first, so a path moves to the front instead of appearing twice. With a
    // maximum of 3 and the list b, a, c, adding a gives a, b, c; adding d then gives d, a, b. The
    // comparison is exact, letter case included.
    m_recent.erase(std::remove_if(m_recent.begin(), m_recent.end(),
                                  [&](const CString& p) { return p.str() == path; }),
                   m_recent.end());
    m_recent.insert(m_recent.begin(), CString(path));
    if (m_recent.size() > m_nMaxMRU) m_recent.resize(m_nMaxMRU);
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
    // The subtraction is unsigned: an id below the range wraps to a huge index, which the next
    // test turns away.
    size_t index = id - ID_FILE_MRU_FIRST;
    if (index >= m_recent.size()) return FALSE;
    // A copy, so the name stays valid if opening the document changes m_recent.
    CString path = m_recent[index];
    if (!OpenDocumentFile(path)) {
        // A file that no longer opens leaves the list.
        m_recent.erase(m_recent.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // TRUE says that the id named an entry, not that the file opened.
    return TRUE;
}

void CWinApp::OnOpenRecentFileCommand(UINT id) {
    OnOpenRecentFile(id);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI) {
    CMenu* menu = cmdUI->m_pMenu;
    QMenu* q = menu ? menu->GetQMenu() : nullptr;
    // With no Qt menu behind the command there are no items to build, only a state to set.
    if (!q) {
        cmdUI->Enable(!m_recent.empty());
        return;
    }
    // One item per recent file in place of the first; the others go.
    QAction* first = menu->FindCommand(ID_FILE_MRU_FILE1);
    // Items added by an earlier update are known by their ids and removed first, so repeated
    // updates do not pile them up. The loop runs over a copy of the action list, which makes
    // removal inside it possible.
    for (QAction* a : q->actions()) {
        UINT id = a->data().toUInt();
        if (a != first && !a->menu() && !a->isSeparator() && id > ID_FILE_MRU_FIRST &&
            id <= ID_FILE_MRU_LAST) {
            q->removeAction(a);
            a->deleteLater();
        }
    }
    if (!first) return;
    // The first item stays as a disabled placeholder, because later updates find their place in
    // the menu by it.
    if (m_recent.empty()) {
        first->setText(QStringLiteral("Recent File"));
        first->setEnabled(false);
        return;
    }
    auto label = [](size_t i, const CString& path) {
        // The '&' makes the first digit the shortcut key. The number is filled in before the path,
        // so a "%1" within a path is not replaced.
        return QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString::fromStdString(kq::ToUtf8(path.str())));
    };
    first->setText(label(0, m_recent[0]));
    first->setEnabled(true);
    QList<QAction*> actions = q->actions();
    int at = static_cast<int>(actions.indexOf(first));
    // Null when the first item is the last in the menu; insertAction then appends.
    QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    // Each item goes before the same action, which keeps the list order: b and then c inserted
    // before Exit give a, b, c, Exit.
    for (size_t i = 1; i < m_recent.size(); ++i) {
        auto* a = new QAction(label(i, m_recent[i]), q);
        // OnOpenRecentFile turns this id back into index i.
        a->setData(static_cast<UINT>(ID_FILE_MRU_FIRST + i));
        q->insertAction(before, a);
    }
}

// ---- profile -------------------------------------------------------------------

void CWinApp::SetRegistryKey(LPCTSTR key) {
    // A null key is stored as an empty string and leaves m_pszRegistryKey non-null, so ProfilePath
    // takes the registry branch after any call.
    m_registryKeyStore = key ? key : "";
    m_pszRegistryKey = m_registryKeyStore.c_str();
}

std::string CWinApp::ProfilePath() const {
    std::string app = m_pszAppName ? m_pszAppName : m_exeName;
    // A registry key takes precedence over a profile file name.
    if (m_pszRegistryKey) return kq::RegistryProfilePath(m_pszRegistryKey, app);
    std::string name = m_pszProfileName ? m_pszProfileName : m_exeName + ".ini";
    // A name with a separator of either kind is taken as a path and used unchanged.
    if (kq::FindAnyCharacter(name, "/\\") != std::string::npos) return name;
    // A bare file name lives in the per-user profile folder of the program.
    std::string stem = name;
    // Cuts the ending in any letter case: "Edit.INI" becomes "Edit". A name that is only ".ini" is
    // too short for the test and stays.
    if (stem.size() > 4 && _stricmp(stem.c_str() + stem.size() - 4, ".ini") == 0)
        stem.resize(stem.size() - 4);
    return kq::RegistryProfilePath(app, stem);
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def) {
    // Negative numbers come back as their unsigned pattern: a default of -1 returns 0xFFFFFFFF,
    // which the caller can cast back to int.
    return static_cast<UINT>(
        kq::GetProfileNumber(ProfilePath(), section ? section : "", entry ? entry : "", def));
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
    return kq::WriteProfileNumber(ProfilePath(), section ? section : "", entry ? entry : "", value);
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def) {
    return CString(kq::GetProfileText(ProfilePath(), section ? section : "", entry ? entry : "",
                                      def ? def : ""));
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
    std::string path = ProfilePath();
    // Null arguments are passed on as they are, unlike in the calls above. A null value removes
    // the entry, which SaveStdProfileSettings relies on.
    return WritePrivateProfileString(section, entry, value, path.c_str());
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
    // No more entries than there are menu ids, both ends included; otherwise the ids set in
    // OnUpdateRecentFileMenu would run past the command range. A maximum of 0 turns the list off.
    m_nMaxMRU = std::min<UINT>(maxMRU, ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1);
    m_recent.clear();
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        std::string key = "File" + std::to_string(i);
        CString path = GetProfileString(kRecentSection, key.c_str(), "");
        // Gaps close up: if File1 is empty and File2 holds b, then b becomes the first entry and
        // is saved as File1 next time.
        if (!path.IsEmpty()) m_recent.push_back(path);
    }
}

void CWinApp::SaveStdProfileSettings() {
    // With the list turned off the stored entries are left as they are.
    if (m_nMaxMRU == 0) return;
    for (UINT i = 1; i <= m_nMaxMRU; ++i) {
        std::string key = "File" + std::to_string(i);
        // Keys beyond the current list are removed, or files dropped from it would return at the
        // next start. With a maximum of 4 and two files, File3 and File4 go.
        if (i <= m_recent.size())
            WriteProfileString(kRecentSection, key.c_str(), m_recent[i - 1]);
        else
            WriteProfileString(kRecentSection, key.c_str(), nullptr);
    }
}

// ---- wait cursor ---------------------------------------------------------------

void CWinApp::BeginWaitCursor() {
    CCmdTarget::BeginWaitCursor();
}

void CWinApp::EndWaitCursor() {
    CCmdTarget::EndWaitCursor();
}

void CWinApp::RestoreWaitCursor() {
    CCmdTarget::RestoreWaitCursor();
}

// ---- program entry ---------------------------------------------------------------

namespace kq {
int RunApplication(int argc, char** argv) {
    StartGui();
    // The program's CWinApp object must exist by now, as a global one does before main runs;
    // without it the exit code is 1.
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    // Comes before everything below because it sets the program names used in the messages and the
    // arguments that InitInstance may parse.
    app->SetArguments(argc, argv);
    // Without a safe runtime folder the program could neither keep to one
    // instance nor reach the others' windows: it says why and ends.
    const std::string problem = RuntimeFolderProblem();
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", app->m_pszExeName, ToUtf8(problem).c_str());
        ::MessageBox(0, problem.c_str(), app->m_pszAppName, MB_OK | MB_ICONSTOP);
        return kRuntimeFolderRefused;
    }
    int code = 0;
    if (app->InitInstance()) {
        // Run calls ExitInstance itself, so each of the two branches reaches it once.
        code = app->Run();
    } else {
        // A start that ends early (a print from the command line) may have
        // made the main window; it goes now, with the windows and documents
        // it owns, while the program's state is still whole.
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    }
    // A menu that has been open owns a Qt window, which cannot go after
    // main when Qt's own data has gone.
    app->DeleteTemplates();
    return code;
}
} // namespace kq
