// Worker threads: AfxBeginThread on std::thread. A worker reaches windows
// only through PostMessage (or a cross-program send to another process).
#pragma once
#include "platform/Files.h"

#include <atomic>
#include <memory>

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define CREATE_SUSPENDED 0x00000004

using AFX_THREADPROC = UINT (*)(LPVOID);
struct SECURITY_ATTRIBUTES;

namespace kq {
struct ThreadState;
}

// A running worker. m_hThread stays valid while the object lives; with
// m_bAutoDelete (the default) the object deletes itself when the thread
// function has returned, closing m_hThread. Keep m_bAutoDelete FALSE to poll
// the exit code after the end, and delete the object then.
class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

    // Starts a thread created with CREATE_SUSPENDED; answers the previous
    // suspend count (1), or 0 when it was running.
    DWORD ResumeThread();
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority();

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD,
                                      SECURITY_ATTRIBUTES*);
    std::shared_ptr<kq::ThreadState> m_thread;
};

// Starts proc(param) on a new thread with the given priority. Priorities
// below normal lower the thread's nice value; higher ones need privileges
// that a program of the suite does not have and are kept only as a value.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0,
                           SECURITY_ATTRIBUTES* attributes = nullptr);
// STILL_ACTIVE while the thread runs, then the thread function's result.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
