#include "platform/Thread.h"

#include "ProcessBusWire.h"
#include "platform/Errors.h"
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kq {

// What the thread and its handle share; outlives the CWinThread object.
struct ThreadState : Waitable {
    std::mutex mutex;
    std::condition_variable started;
    bool resumed = false;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
    pid_t tid = 0;

    bool Poll() override {
        std::lock_guard lock(mutex);
        return ended;
    }
};

namespace {
// Linux nice steps for the lower Windows priorities, added to the process's
// own nice value (its main thread's): a lowered thread of a process that
// already runs niced must not end up above the process.
int NiceStepOf(int priority) {
    if (priority <= THREAD_PRIORITY_IDLE) return 19;
    if (priority <= THREAD_PRIORITY_LOWEST) return 10;
    if (priority == THREAD_PRIORITY_BELOW_NORMAL) return 5;
    return 0;
}

void ApplyPriority(ThreadState& s) {
    if (!s.tid) return;
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (base == -1 && errno != 0) return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(s.tid), std::min(base + NiceStepOf(s.priority), 19));
}
} // namespace
} // namespace kq

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() {
    if (m_hThread) CloseHandle(m_hThread);
}

DWORD CWinThread::ResumeThread() {
    if (!m_thread) return static_cast<DWORD>(-1);
    std::lock_guard lock(m_thread->mutex);
    if (m_thread->resumed) return 0;
    m_thread->resumed = true;
    m_thread->started.notify_all();
    return 1;
}

BOOL CWinThread::SetThreadPriority(int priority) {
    return ::SetThreadPriority(m_hThread, priority);
}

int CWinThread::GetThreadPriority() {
    return ::GetThreadPriority(m_hThread);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT, DWORD createFlags,
                           SECURITY_ATTRIBUTES*) {
    if (!proc) return nullptr;
    auto state = std::make_shared<kq::ThreadState>();
    state->priority = priority;
    state->resumed = !(createFlags & CREATE_SUSPENDED);
    auto* thread = new CWinThread;
    thread->m_thread = state;
    thread->m_hThread = kq::RegisterHandle(state);

    // The worker reports its id through a promise: the shared state it
    // signals lives as long as either side holds it, whereas a condition
    // variable on this frame could be gone while the worker still notifies.
    std::promise<void> idSet;
    std::future<void> idReady = idSet.get_future();
    std::thread worker([state, thread, proc, param, idSet = std::move(idSet)]() mutable {
        state->tid = static_cast<pid_t>(syscall(SYS_gettid));
        thread->m_nThreadID = static_cast<DWORD>(state->tid);
        kq::ApplyPriority(*state);
        idSet.set_value();
        {
            std::unique_lock lock(state->mutex);
            state->started.wait(lock, [&] { return state->resumed; });
        }
        UINT code = proc(param);
        bool autoDelete;
        {
            std::lock_guard lock(state->mutex);
            state->exitCode = code;
            state->ended = true;
            autoDelete = thread->m_bAutoDelete;
        }
        if (autoDelete) delete thread;
    });
    idReady.wait();
    worker.detach();
    return thread;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto s = kq::LookupHandleAs<kq::ThreadState>(thread);
    if (!s || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(s->mutex);
    *exitCode = s->ended ? s->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto s = kq::LookupHandleAs<kq::ThreadState>(thread);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(s->mutex);
    s->priority = priority;
    if (!s->ended) kq::ApplyPriority(*s);
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    auto s = kq::LookupHandleAs<kq::ThreadState>(thread);
    if (!s) return 0x7FFFFFFF; // THREAD_PRIORITY_ERROR_RETURN
    std::lock_guard lock(s->mutex);
    return s->priority;
}
