// The viewer's application object: one running viewer at a time, settings
// in the per-user profile, the document templates of its file kinds, the
// main frame, its own shell-command step, and the root master that holds
// the child programs it starts.
#pragma once

#include "platform/App.h"

#include <string>

class CGKQVWRootMaster;
class CMainFrame;

class CKQVWApp : public CWinApp {
public:
    CKQVWApp();
    ~CKQVWApp() override;

    BOOL InitInstance() override;
    // Non-zero when this instance must end (another one runs).
    virtual BOOL CheckSingleInstance();
    // The shell-command step for the parsed command line: the file to open
    // is the whole raw line; non-zero to continue start-up.
    BOOL RunCommandLine(CCommandLineInfo& info);
    // Continue start-up (non-zero) or end (0: after a print).
    BOOL ProcessShellCommand(CCommandLineInfo& info) override;

    int StartSyncProcess(const std::string& inputPath, std::string* outputPath);
    int StartCombineProcess(const std::string& inputPath, std::string* outputPath);

    // "<product> <version> <program> <version><suffix>", e.g. " ToolBar".
    CString SectionName(const char* suffix) const;
    // The stored "TemplateFileUse" (0 when missing or empty).
    UINT ReadTemplateUse();

    CMainFrame* MainFrame() const;
    CGKQVWRootMaster* ProcessMaster() const { return m_processMaster; }

    char m_dataFolder[260] = {};
    char m_convFolder[260] = {};
    char m_exeFolder[260] = {};
    CGKQVWRootMaster* m_processMaster = nullptr;
    CString m_productName;
    CString m_productVersion;
    CString m_programName;
    CString m_programVersion;
    HANDLE m_instanceMutex = nullptr;

    // The windows the Window commands add to a data document.
    CDocTemplate* m_graphTemplate = nullptr;
    CDocTemplate* m_sheetTemplate = nullptr;
    CDocTemplate* m_listTemplate = nullptr;
    CString m_openFilter;

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnUseTemplate();
    afx_msg void OnUpdateUseTemplate(CCmdUI* cmdUI);

    // The file name the command line named, as parsed, kept for printing:
    // the record's own name is replaced by the whole raw command line.
    CString m_parsedFileName;

private:
    std::string m_profileStore;

    DECLARE_MESSAGE_MAP()
};

// The viewer's application object.
CKQVWApp* ViewerApp();
