// The application object: one global CWinApp-derived object per program.
// The program entry (KQ_IMPLEMENT_APP_MAIN, or linking platform_appmain)
// starts the GUI, runs InitInstance, then the message loop with idle
// processing while InitInstance returned TRUE, and ends with the value of
// ExitInstance as the process exit code.
#pragma once

#include "platform/DocTemplate.h"

#include <memory>
#include <string>
#include <vector>

class CDocTemplate;

class CCommandLineInfo {
public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

    virtual ~CCommandLineInfo() = default;
    // One argument: flag TRUE for a switch (without its '/' or '-').
    virtual void ParseParam(LPCTSTR param, BOOL flag, BOOL last);
};

namespace kq {
// The exit status of a program that refuses to start on a runtime folder it
// cannot trust (RuntimeFolderProblem); it has said why on stderr and in a
// message box.
inline constexpr int kRuntimeFolderRefused = 1;
int RunApplication(int argc, char** argv);
} // namespace kq

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The process exit code.
    virtual int ExitInstance();
    // The message loop; answers ExitInstance's value.
    virtual int Run();
    // Idle work: update-UI of the main frame's bars. TRUE asks for more.
    virtual BOOL OnIdle(LONG count);

    // Splits the command line into arguments; an argument is a switch only
    // when it starts with '/' or '-' and is one this framework knows (so an
    // absolute path is a file name).
    void ParseCommandLine(CCommandLineInfo& info);
    // Open, print, print-to, new or nothing; FALSE ends the program.
    virtual BOOL ProcessShellCommand(CCommandLineInfo& info);

    void AddDocTemplate(CDocTemplate* tmpl);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    // Activates an open document of the path, else opens it with the
    // template whose extension fits best. Null when nothing was opened.
    virtual CDocument* OpenDocumentFile(LPCTSTR fileName);
    virtual void AddToRecentFileList(LPCTSTR pathName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);

    // The profile: the INI file m_pszProfileName, or with SetRegistryKey
    // the per-user profile of the key and the application name.
    void SetRegistryKey(LPCTSTR key);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int def);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def = nullptr);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    // The recent-file list of maxMRU entries from the profile.
    void LoadStdProfileSettings(UINT maxMRU = 4);
    void SaveStdProfileSettings();
    const std::vector<CString>& RecentFiles() const { return m_recent; }
    // The file the profile functions use.
    std::string ProfilePath() const;

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Enable3dControls and friends: nothing to do here.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    void AfxEnableControlContainer() {}

    CWnd* m_pMainWnd = nullptr;
    // SW_HIDE when the program was started hidden (STARTF_USESHOWWINDOW).
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CCommandLineInfo* m_pCmdInfo = nullptr;
    UINT m_nMaxMRU = 0;

    // The arguments of the program (set by the program entry).
    void SetArguments(int argc, char** argv);

protected:
    afx_msg void OnFileOpen();
    afx_msg void OnFileNew();
    afx_msg void OnFilePrintSetup();
    afx_msg void OnAppExit();
    afx_msg BOOL OnOpenRecentFile(UINT id);
    afx_msg void OnOpenRecentFileCommand(UINT id);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* cmdUI);

private:
    // Deletes the templates (and their menus) while Qt is still there; the
    // application object itself goes only after main.
    void DeleteTemplates();
    friend int kq::RunApplication(int argc, char** argv);

    std::vector<CDocTemplate*> m_templates;
    std::vector<CString> m_recent;
    std::vector<std::string> m_args;
    std::string m_cmdLine;
    std::string m_appName;
    std::string m_exeName;
    std::string m_profileStore;
    std::string m_registryKeyStore;
    int m_quitCode = 0;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
int AfxMessageBox(LPCTSTR text, UINT type = 0, UINT helpId = 0);
int AfxMessageBox(UINT idPrompt, UINT type = 0, UINT helpId = 0);

namespace kq {
// The body of the program entry: starts the GUI layer, runs the global
// application object and answers the exit code.
int RunApplication(int argc, char** argv);
// Waiting for no one: the print-setup dialog seam (answered by the printing
// layer once it is there); TRUE when settings were chosen.
using PrintSetupHandler = BOOL (*)(CWnd* owner);
void SetPrintSetupHandler(PrintSetupHandler handler);
} // namespace kq

// A program's main(): use once in the file that defines the application
// object, or link platform_appmain instead.
#define KQ_IMPLEMENT_APP_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                              \
        return kq::RunApplication(argc, argv);                                                     \
    }
