// The viewer's main window: the MDI frame with the tool bar and status bar,
// its placement and bar state in the profile, the dialogs the data document
// asks for, and the answers to the private messages of the single-instance
// check and of the sync-processor.
#pragma once

#include "ChildProgramFrame.h"
#include "ConversionDetailsDialog.h"
#include "PrintoutSettingDialog.h"
#include "ViewerFrameServices.h"
#include "ViewerWindowHost.h"

#include "platform/StatusBar.h"
#include "platform/ToolBar.h"

#include <memory>
#include <string>

class CControlDialog;
class CGPrimitive;
class CMarkDialog;
class CMessageHelper;
class CStatusDialog;
class CStatisticsDialog;
class CGKQVWRootMaster;

// The window-class name of the main frame, also the single-instance mutex.
inline constexpr const char* kViewerInstanceName = "ZorvexSTD_Viewer";

class CMainFrame : public CMDIFrameWnd,
                   public CViewerFrameServices,
                   public CViewerWindowHost,
                   public IChildProgramFrame,
                   public CPrintoutSettingHost,
                   public CConversionDialogHost {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The placement stored in the profile, applied; 0 when none fits a
    // window (the caller then shows the window itself).
    BOOL RestoreWindowPlacement();
    void SaveWindowPlacement();
    // The frame, or the modal dialog that disables it, to the foreground.
    void BringToFront();
    // While a job runs: the sync-processor's window to the foreground.
    void BringJobWindowToFront();

    // Services for the data document.
    int DoMarkDialog(const char* mark, int groupScope, int kind, int displayTime, int editable);
    CString GetMarkText() const;
    int GetMarkGroupOnDisplay() const;
    int GetMarkKind() const;
    int GetMarkDisplayTime() const;
    // The Printout Setting dialog, kept from its first use: true on OK, with
    // the values copied back only then.
    bool DoPrintoutSettingDialog(int firstTab, KQPrintSettings& graph, KQPrintSettings& sheet,
                                 KQPrintSettings& list, CString& comment) override;
    // The Conversion Details dialog, kept from its first use: set up for the
    // document and kind, then run; the DoModal result.
    int DoConversionDetailsDialog(CGKQDocument* document, int kind) override;
    CConversionDetailsDialog* ConversionDialog() override { return m_conversionDialog.get(); }
    void ShowStatusDialog(UINT stringId);
    void SetStatusProgress(int percent);
    void CloseStatusDialog();
    void SetStatusText(const char* text);
    BOOL SetStatusPaneText(int index, const char* text, BOOL update);

    // CViewerFrameServices
    int ShowMessage(int row, const char* extra) override;
    CStatusDisplay* GetStatusDisplay() override;
    void ShowStatusText(const char* text) override { SetStatusText(text); }

    // IChildProgramFrame
    HWND GetMainWindowHandle() override { return m_hWnd; }
    void SetJobRunning(bool running) override { m_jobRunning = running ? 1 : 0; }
    void SetJobPath(const std::string& path) override { m_jobPath = path; }
    void EnableFrame(bool enable) override { EnableWindow(enable); }
    void ShowMessageRow(int row) override { ShowMessage(row, nullptr); }

    // A WM_COPYDATA record from the process senderPid (0: this process).
    LRESULT HandleCopyData(DWORD senderPid, COPYDATASTRUCT* data);
    // The open data document of that file (the same file, not the same
    // text), other than `excluded`; none.
    virtual CDocument* FindOpenDocument(const char* path, CDocument* excluded = nullptr);
    // The frame and the first window of the data document of that file to
    // the front.
    void ActivateOpenDocument(const char* path);
    // The data document of the active child window, or none.
    CGKQDocument* GetActiveDataDocument();

    // CViewerWindowHost
    void GetDocumentWindowPlacements(CGKQDocument& document, KQWindowLayout& out) override;
    void CloseWindowsNotInLayout(CGKQDocument& document, const KQWindowLayout& stored) override;
    void CreateDocumentWindow(CGKQDocument& document, int kind,
                              const WINDOWPLACEMENT& placement) override;

    // The Window commands: the data document's window of the kind to the
    // front, made when it has none.
    afx_msg void OnWindowGraph();
    afx_msg void OnWindowSheet();
    afx_msg void OnWindowAlarmMark();
    afx_msg void OnUpdateWindowCommand(CCmdUI* cmdUI);
    // The Control window shown (once) and filled from the active data
    // document.
    afx_msg void OnWindowControl();
    // The Control window's root, the target of every data document's relay;
    // null before the window exists.
    CGPrimitive* GetControlRoot() const;
    CControlDialog* GetControlDialog() const { return m_controlDialog.get(); }

    // The Statistics window (32772): shown and handed the active data
    // document; enabled for a data document. While shown, the idle update
    // recomputes it when the active document, its cursors, group or label
    // mode changed.
    afx_msg void OnWindowStatistics();
    afx_msg void OnUpdateWindowStatistics(CCmdUI* cmdUI);
    // The shown Statistics window recomputed for the document (a change of
    // its cursors or group); nothing while the window is hidden.
    void RefreshStatistics(CGKQDocument* document);
    CStatisticsDialog* GetStatisticsDialog() const { return m_statisticsDialog.get(); }

    CToolBar& ToolBar() { return m_wndToolBar; }
    CStatusBar& StatusBar() { return m_wndStatusBar; }
    const std::string& JobPath() const { return m_jobPath; }
    LONG IsJobRunning() const { return m_jobRunning; }

    LONG m_controlShown = 0;
    LONG m_statisticsShown = 0;
    // What message 0x70A opens; nothing in the viewer fills it.
    char m_openRequestPath[260] = {};

    // Set while a report or manual-sample view shows its print dialog or
    // its print preview.
    LONG m_printing = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnDropFiles(HDROP drop) override;
    BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data) override;

    afx_msg LRESULT OnProbeMainWindow(WPARAM, LPARAM);
    afx_msg LRESULT OnActivateInstance(WPARAM, LPARAM);
    afx_msg LRESULT OnOpenStoredPath(WPARAM, LPARAM);
    afx_msg LRESULT OnOpenProcessResult(WPARAM, LPARAM);
    afx_msg LRESULT OnProcessMessage(WPARAM, LPARAM);

private:
    CGKQVWRootMaster* ProcessMaster() const;
    // The window of that kind of the active data document to the front, or
    // a new one.
    void ShowWindowOfKind(int kind);
    // A new frame of the template of that kind for the document; null when
    // it could not be made.
    CFrameWnd* NewDocumentFrame(CGKQDocument& document, int kind);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    std::unique_ptr<CMarkDialog> m_markDialog;
    std::unique_ptr<CControlDialog> m_controlDialog;
    std::unique_ptr<CMessageHelper> m_messageHelper;
    std::unique_ptr<CStatusDialog> m_statusDialog;
    std::unique_ptr<CPrintoutSettingDialog> m_printoutDialog;
    std::unique_ptr<CConversionDetailsDialog> m_conversionDialog;
    std::unique_ptr<CStatisticsDialog> m_statisticsDialog;
    std::string m_jobPath;
    LONG m_jobRunning = 0;

    DECLARE_MESSAGE_MAP()
};
