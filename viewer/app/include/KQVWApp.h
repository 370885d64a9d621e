// The viewer's application object: one running viewer at a time, settings
// in the per-user profile, the document templates of its file kinds, the
// main frame, its own shell-command step, and the root master that holds
// the child programs it starts.
#pragma once

#include "GKQDocument.h"

#include "platform/App.h"

#include <string>

class CGKQVWRootMaster;
class CMainFrame;

class CKQVWApp : public CWinApp {
public:
    CKQVWApp();
    ~CKQVWApp() override;

    BOOL InitInstance() override;
    // The gadgets' master (its tool tip window among them) goes while the
    // window layer still runs, not among the process's exit handlers.
    int ExitInstance() override;
    // Non-zero when this instance must end (another one runs).
    virtual BOOL CheckSingleInstance();
    // The shell-command step for the parsed command line: the file to open
    // is the whole raw line; non-zero to continue start-up.
    BOOL RunCommandLine(CCommandLineInfo& info);
    // Continue start-up (non-zero) or end (0: after a print).
    BOOL ProcessShellCommand(CCommandLineInfo& info) override;

    virtual int StartSyncProcess(const std::string& inputPath, std::string* outputPath);
    virtual int StartCombineProcess(const std::string& inputPath, std::string* outputPath);

    // Every way of opening a file ends here: the path is classified, what
    // cannot be shown is refused, an open document is activated, a raw file
    // may be synchronised or combined first. The document, a non-null
    // stand-in when a job was started instead, or null.
    CDocument* OpenDocumentFile(LPCTSTR fileName) override;
    // The sync-processed word of a data file (-1 when it cannot be read,
    // after the message of the reason); its creator to `creator`.
    LONG ReadDataFileState(const char* path, LONG* creator);
    // What OpenDocumentFile answers for a started job.
    static CDocument* JobStartedResult();
    // The stored "TemplateFileUse" text, as written.
    CString ReadTemplateUseText();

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

    afx_msg void OnFileOpen();

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnUseTemplate();
    afx_msg void OnUpdateUseTemplate(CCmdUI* cmdUI);

    // The file name the command line named, as parsed, kept for printing:
    // the record's own name is replaced by the whole raw command line.
    CString m_parsedFileName;

private:
    // The application's profile values for the data document.
    class Settings : public CViewerSettings {
    public:
        explicit Settings(CKQVWApp& app) : m_app(app) {}
        std::string GetTemplateFileUse() override;
        std::string GetConversionFolder() override;

    private:
        CKQVWApp& m_app;
    };

    // Direct open through the document templates, then the stored window
    // layout; null when nothing opened.
    CDocument* OpenDirectly(const std::string& path);

    std::string m_profileStore;
    Settings m_settings{*this};
    CViewerSettings* m_previousSettings = nullptr;
    bool m_settingsRegistered = false;

    DECLARE_MESSAGE_MAP()
};

// The viewer's application object.
CKQVWApp* ViewerApp();
