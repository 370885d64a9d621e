// The convertor's status dialog: the window form of the job's status. It
// shows "Converting ..." and a bar of the job's progress while the worker
// runs, takes the conversion library's progress messages, and closes itself
// once the job has ended.
#pragma once

#include "ConvaroApp.h"

#include "gadget/GRoot.h"

#include "platform/Dialog.h"

#include <functional>
#include <string>

class CGKQCVRoot : public CGRoot {
    GADGET_DECLARE_CLASS()

public:
    CGKQCVRoot(CGCore* parent, CWnd* window);
};

class CConvaroDlg : public CDialog, public CConvaroStatus {
public:
    CConvaroDlg();
    ~CConvaroDlg() override;

    HWND Open(const ConversionRequest& request) override;
    void JobDone(int result) override;
    void Run(const CGKQCVDocument& document, const std::function<bool()>& jobEnded) override;

    // Sends CD_CONVERT_RESULT with the result file's path to the window the
    // request names, when that window exists and the path fits the record.
    static void NotifyParent(LONG window, const std::string& resultPath);

    CGKQCVRoot* StatusRoot() const { return m_root; }
    // The job's percentage the bar was last given.
    int ShownPercent() const { return m_shownPercent; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnDestroy() override;

private:
    void BuildStatusScreen(bool showProgress);
    LRESULT OnJobDone();
    LRESULT OnConvertProgress(LPARAM percent);

    CGKQCVRoot* m_root = nullptr;
    CProgressAccumulator m_progress;
    const CGKQCVDocument* m_document = nullptr;
    std::function<bool()> m_jobEnded;
    // From Open until the worker has been seen to end: OK, Cancel and
    // system commands are ignored meanwhile.
    bool m_working = false;
    bool m_running = false;
    int m_shownPercent = 0;
};
