// The sync-processor's status dialog: the window of the job (CMergelyDlg).
// It answers the viewer's messages, starts the job's worker, shows the
// job's progress in its gadget view and closes when the job is done.
#pragma once

#include "MergelyJob.h"
#include "SPStatusView.h"
#include "WindowViewerLink.h"

#include "platform/Dialog.h"
#include "platform/MessageBox.h"

class CMergelyStatusDlg : public CDialog {
public:
    // The dialog's own messages: the status display has news; a message box
    // the worker asks for (lParam: its request), shown on this thread.
    static constexpr UINT kStatusChanged = WM_APP + 1;
    static constexpr UINT kShowBox = WM_APP + 2;

    CMergelyStatusDlg();
    ~CMergelyStatusDlg() override;

    // Takes the parsed command line into the job: 0, or -1 for a bad one.
    int SetupCommandLine(const CMergelyCommandLineInfo& info);
    // Builds the (modeless) window; the program's loop then runs it until it
    // closes itself.
    BOOL CreateDialogWindow();

    CMergelyDlg& Job() { return m_job; }
    CGKQSPRoot* StatusRoot() const { return m_root; }
    CWindowStatusDisplay& StatusDisplay() { return m_status; }
    // Quits the thread's message loop when the window goes (the program's
    // main window).
    bool m_quitOnDestroy = false;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnDestroy() override;

private:
    LRESULT OnJobDone();
    void BringToFront();
    void BuildStatusView();
    void RouteWorkerBoxes();

    CWindowViewerLink m_link;
    CWindowStatusDisplay m_status;
    CMergelyDlg m_job;
    CGKQSPRoot* m_root = nullptr;
    kq::MessageBoxHandler m_previousBackend;
    bool m_boxesRouted = false;
    DWORD m_guiThread = 0;
};
