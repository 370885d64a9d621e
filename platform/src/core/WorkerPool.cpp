#include "platform/WorkerPool.h"

#include <algorithm>
#include <exception>
#include <new>

#include <sched.h>

namespace kq {

// Collects what the parts of one job threw, so that every other part still
// runs and the caller sees the failure once all are done.
struct WorkerPool::Failures {
    std::atomic<bool> outOfMemory{false};
    std::mutex lock;
    std::exception_ptr first;

    void Run(const Job& job, unsigned thread, size_t part) {
        try {
            job(thread, part);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (...) {
            std::lock_guard guard(lock);
            if (!first) first = std::current_exception();
        }
    }
    void Rethrow() {
        if (outOfMemory) throw std::bad_alloc();
        if (first) std::rethrow_exception(first);
    }
};

namespace {
// The pool whose part the current thread runs, and the thread's index
// there: a job that calls Run of its own pool runs those parts itself
// instead of waiting for a pool that waits for it.
thread_local const WorkerPool* tCurrentPool = nullptr;
thread_local unsigned tCurrentThread = 0;

class CurrentPool {
public:
    CurrentPool(const WorkerPool* pool, unsigned thread)
        : pool_(tCurrentPool), thread_(tCurrentThread) {
        tCurrentPool = pool;
        tCurrentThread = thread;
    }
    ~CurrentPool() {
        tCurrentPool = pool_;
        tCurrentThread = thread_;
    }
    CurrentPool(const CurrentPool&) = delete;
    CurrentPool& operator=(const CurrentPool&) = delete;

private:
    const WorkerPool* pool_;
    unsigned thread_;
};

constexpr size_t kMaxParts = 0xFFFFFFFF; // parts fit the low half of next_
} // namespace

WorkerPool::WorkerPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) {
        const unsigned thread = i + 1;
        try {
            threads_.emplace_back([this, thread] { WorkerLoop(thread); });
        } catch (...) {
            break; // fewer helpers; the caller still does every part left
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

unsigned WorkerPool::DefaultWorkers() {
    // The CPUs this process may run on, not the machine's: a job kept to a
    // few of them by taskset or a container's cpuset gains nothing from
    // more threads, which would only take turns and wait for each other.
    const unsigned cores = UsableCores();
    return cores > 1 ? std::min(cores, 8u) - 1 : 0;
}

unsigned WorkerPool::UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(DefaultWorkers());
    return pool;
}

void WorkerPool::TakeParts(uint32_t generation, const Job& job, size_t parts, Failures& failures,
                           unsigned thread) {
    size_t done = 0;
    uint64_t next = next_.load();
    for (;;) {
        if (static_cast<uint32_t>(next >> 32) != generation || (next & 0xFFFFFFFF) >= parts) break;
        if (!next_.compare_exchange_weak(next, next + 1)) continue;
        failures.Run(job, thread, static_cast<size_t>(next & 0xFFFFFFFF));
        ++done;
        next = next_.load();
    }
    if (done == 0) return;
    std::lock_guard lock(mutex_);
    finished_ += done;
    if (finished_ == parts_) done_.notify_all();
}

void WorkerPool::WorkerLoop(unsigned thread) {
    CurrentPool current(this, thread);
    uint32_t seen = 0;
    for (;;) {
        const Job* job;
        Failures* failures;
        size_t parts;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            job = job_;
            failures = failures_;
            parts = parts_;
        }
        if (job) TakeParts(seen, *job, parts, *failures, thread);
    }
}

void WorkerPool::Run(size_t parts, const Job& job) {
    if (parts == 0) return;
    Failures failures;
    const bool nested = tCurrentPool == this;
    if (nested || threads_.empty() || parts == 1 || parts > kMaxParts) {
        const unsigned thread = nested ? tCurrentThread : 0;
        for (size_t part = 0; part < parts; ++part)
            failures.Run(job, thread, part);
        failures.Rethrow();
        return;
    }
    std::lock_guard one(runLock_);
    CurrentPool current(this, 0);
    uint32_t generation;
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        failures_ = &failures;
        parts_ = parts;
        finished_ = 0;
        generation = ++generation_;
        next_ = uint64_t{generation} << 32;
    }
    // Only as many workers as there are parts beyond the caller's first are
    // woken, one at a time: waking every worker for a job of two parts costs
    // each sleeper a futex round trip for nothing. A worker not woken keeps
    // waiting; one that wakes anyway finds the parts taken, or helps.
    const size_t helpers = std::min(parts - 1, threads_.size());
    for (size_t i = 0; i < helpers; ++i)
        wake_.notify_one();
    TakeParts(generation, job, parts, failures, 0);
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return finished_ == parts_; });
        job_ = nullptr;
        failures_ = nullptr;
    }
    failures.Rethrow();
}

} // namespace kq
