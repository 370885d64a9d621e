// The sync-processor's half of the window protocol with the viewer and its
// status display, as interfaces the job calls. The headless forms serve a
// run without windows (a self-started job, the tests); the window layer
// supplies forms that post and send the real messages.
#pragma once

#include "kqproto/Messages.h"
#include "platform/WinTypes.h"

#include <string>

// The viewer window the job reports to, and the job's own dialog.
class IViewerLink {
public:
    virtual ~IViewerLink() = default;
    // Whether the handle names an existing window.
    virtual bool ParentExists(HWND parent) = 0;
    // Sends WM_COPYDATA (wParam 0) with dwData and the 260-byte path; the
    // receiver's answer.
    virtual LRESULT SendCopyData(HWND parent, DWORD dwData, const char* path) = 0;
    // Posts UM_JOB_DONE to the job's own dialog.
    virtual void PostJobDone() = 0;
    // Sends UM_CHILD_CLOSED to the parent when the dialog goes.
    virtual void SendChildClosed(HWND parent) = 0;
    // The window that owns the job's message boxes (0: none).
    virtual HWND Owner() { return 0; }
    // Whether a question in a message box reaches a user who answers it:
    // without a window to own the box nobody sees it, and the job makes no
    // choice that is the user's to make.
    virtual bool UserPresent() { return Owner() != 0; }
};

// No viewer: no window exists, nothing is sent; the job-done post is noted.
class CHeadlessViewerLink : public IViewerLink {
public:
    bool ParentExists(HWND) override { return false; }
    LRESULT SendCopyData(HWND, DWORD, const char*) override { return 0; }
    void PostJobDone() override { m_jobDone = true; }
    void SendChildClosed(HWND) override {}
    bool JobDonePosted() const { return m_jobDone; }

private:
    bool m_jobDone = false;
};

// Where the job shows its stage and per-channel progress.
class IStatusDisplay {
public:
    virtual ~IStatusDisplay() = default;
    virtual void ShowStageProgress(int percent, const std::string& text) = 0;
    virtual void ShowChannelProgress(int percent, const std::string& text) = 0;
};

// Keeps the last texts and percentages, as the gadgets of the status view
// would; shows nothing.
class CHeadlessStatusDisplay : public IStatusDisplay {
public:
    void ShowStageProgress(int percent, const std::string& text) override {
        m_stageText = percent == 100 ? "" : text;
        m_stagePercent = percent == 100 ? 0 : percent;
    }
    void ShowChannelProgress(int percent, const std::string& text) override {
        m_channelText = percent == 100 ? "" : text;
        m_channelPercent = percent == 100 ? 0 : percent;
        ++m_channelReports;
    }
    std::string m_stageText, m_channelText;
    int m_stagePercent = 0, m_channelPercent = 0, m_channelReports = 0;
};
