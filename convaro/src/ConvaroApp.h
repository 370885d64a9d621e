// The convertor program: reads the request named on the command line, runs
// the job on a worker thread and ends with the job's result.
#pragma once

#include "CvDocument.h"

#include "platform/WinTypes.h"

#include <functional>

// The status window of the job. The window layer supplies one that shows
// "Converting ..." and a progress bar; the plain one shows nothing, so the
// program runs without a display.
class CConvaroStatus {
public:
    virtual ~CConvaroStatus() = default;
    // Built once the request is read; returns the window that receives the
    // conversion library's progress messages (none: 0).
    virtual HWND Open(const ConversionRequest& request) { return 0; }
    // Called on the worker thread when the job has ended.
    virtual void JobDone(int result) {}
    // Runs the window's message loop on the program's thread until the
    // window has closed itself after the job; jobEnded tells whether the
    // worker has returned, the document how many files the job plans. The
    // plain status has no window and returns at once.
    virtual void Run(const CGKQCVDocument& document, const std::function<bool()>& jobEnded) {}
};

// Progress over a whole job: each file's percent ends with 100, so the
// hundreds of the accumulator count the finished files.
class CProgressAccumulator {
public:
    // The job's percent after a file reported `percent`.
    int Add(int percent, int plannedFiles) {
        m_accumulator = percent + (m_accumulator / 100) * 100;
        return plannedFiles > 0 ? m_accumulator / plannedFiles : 0;
    }

private:
    int m_accumulator = 0;
};

// The request path of the command line: the first argument that is not an
// option (RequestPathFromArguments).
std::string RequestPathFromCommandLine(int argc, char** argv);

// The whole program; returns the exit code. status and notifier may be null.
int RunConvaro(int argc, char** argv, CConvaroStatus* status = nullptr,
               ParentNotifier notifier = nullptr);

// main of every ConvaroE build: the allocator set up for conversions, the
// command line taken from UTF-8 into the program's code page, then
// RunConvaro.
int RunConvaroMain(int argc, char** argv, CConvaroStatus* status = nullptr,
                   ParentNotifier notifier = nullptr);
