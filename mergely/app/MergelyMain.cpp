// MergelyE / MergelyJ: synchronises the data files of one measurement, or
// combines related files into one. Started by the viewer with its window on
// the command line, it shows a status dialog, reports the result to the
// viewer and ends; started without one, it runs its job by itself. The exit
// code is the job's result.
#include "MergelyStatusDlg.h"

#include "Errdeck.h"

#include "gadget/GRootMaster.h"

#include "platform/App.h"

#include <memory>

namespace {

// The framework hands over every argument as typed; the job's own parser
// takes the switches it knows.
class CMergelyArguments : public CCommandLineInfo {
public:
    explicit CMergelyArguments(CMergelyCommandLineInfo& info) : m_info(info) {}
    void ParseParam(LPCTSTR param, BOOL, BOOL) override { m_info.ParseParam(param); }

private:
    CMergelyCommandLineInfo& m_info;
};

class CMergelyApp : public CWinApp {
public:
    BOOL InitInstance() override {
        m_master = std::make_unique<CGRootMaster>(nullptr, 0);
        m_master->CreateManagers();
        CMergelyCommandLineInfo info;
        CMergelyArguments arguments(info);
        ParseCommandLine(arguments);

        m_dialog = std::make_unique<CMergelyStatusDlg>();
        if (m_dialog->SetupCommandLine(info) != 0) {
            // Refused before any window is shown.
            if (info.m_showMessages)
                ShowMessageBox(0, 3156, MESSAGE_KIND_ERROR, MergelyString(11), 0);
            m_result = SYNC_INVALID_ARGUMENT;
            return FALSE;
        }
        m_dialog->m_quitOnDestroy = true;
        if (!m_dialog->CreateDialogWindow()) {
            m_result = SYNC_INVALID_ARGUMENT;
            return FALSE;
        }
        m_pMainWnd = m_dialog.get();
        m_started = true;
        return TRUE;
    }

    int ExitInstance() override {
        CWinApp::ExitInstance();
        m_pMainWnd = nullptr;
        if (m_started) m_result = m_dialog->Job().Result();
        m_dialog.reset();
        m_master.reset();
        return m_result;
    }

private:
    std::unique_ptr<CGRootMaster> m_master;
    std::unique_ptr<CMergelyStatusDlg> m_dialog;
    int m_result = 0;
    bool m_started = false;
};

CMergelyApp theApp;

} // namespace

KQ_IMPLEMENT_APP_MAIN()
