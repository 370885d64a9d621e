// The sync-processor's outer interface: the command line, the job run on a
// worker thread, the result messages, the retry rules for a failed output
// and the final report to the viewer.
#pragma once

#include "SPDocument.h"
#include "ViewerLink.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The command line: /PWH= (hex window), /IFN= input, /OFN= output, /SWF=
// (hex, show messages), /TYP= (hex, 0 synchronise, 1 combine).
struct CMergelyCommandLineInfo {
    HWND m_parent = 0;
    std::string m_input;
    std::string m_output;
    LONG m_showMessages = 1;
    LONG m_mode = 0;
    // A path argument did not fit its 260-byte field.
    bool m_tooLong = false;

    // One argument as typed; only the switches above are taken, anything
    // else (an absolute path included) is ignored.
    void ParseParam(const char* param);
    void Parse(const std::vector<std::string>& arguments);
};

class CMergelyDlg {
public:
    CMergelyDlg(IViewerLink* viewer, IStatusDisplay* status);
    ~CMergelyDlg();

    // 0, or -1 for a bad argument.
    int SetupCommandLine(const char* input, const char* output, HWND parent);
    void SetMode(LONG mode) { m_mode = mode; }
    void SetShowMessages(bool show);

    // Start the worker thread for the mode; the dialog answers 1. While a
    // worker runs a start message starts nothing and leaves the mode as it is.
    LRESULT OnStartSync();
    LRESULT OnStartCombine();
    // Waits until the worker has ended.
    void WaitForWorker();
    // Whether a worker was started and not yet waited for (the dialog then
    // ignores close requests), and whether its procedure has returned.
    bool WorkerExists() const { return m_worker.joinable(); }
    bool WorkerEnded() const { return m_workerEnded.load(); }
    LONG Mode() const { return m_mode; }
    bool ShowsMessages() const { return m_showMessages; }
    HWND Parent() const { return m_parent; }

    int SyncWorker();
    int CombineWorker();
    void ShowResultMessage(int result);
    // 1 to try again with the changed output path, 0 to stop.
    int RetryOutputError(int result, int* counter);
    void ReportResultToParent(DWORD code, int result);

    const std::string& OutputPath() const { return m_document.m_outputPath; }
    const std::string& OutputBaseName() const { return m_baseName; }
    // The result word that becomes the exit code; a failure until a run
    // reports otherwise.
    int Result() const { return m_result; }

    std::string m_fallbackFolder;

private:
    void StartWorker(int (CMergelyDlg::*worker)());

    IViewerLink* m_viewer;
    HWND m_parent = 0;
    std::string m_input;
    std::string m_baseName;
    bool m_showMessages = true;
    LONG m_mode = 0;
    int m_result = SYNC_INVALID_ARGUMENT;
    CGKQSPDocument m_document;
    std::thread m_worker;
    std::atomic<bool> m_workerEnded{false};
};

// The program: parses the arguments (without the program name), runs the
// job to its end and gives the exit code.
int RunMergely(const std::vector<std::string>& arguments, IViewerLink& viewer,
               IStatusDisplay& status);
