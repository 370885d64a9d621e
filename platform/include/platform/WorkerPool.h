// A few threads that run the parts of one job beside the calling thread.
// The conversion (reading, row making, formatting and writing) and the
// sync-processor's reads run on the pool kept for the process.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kq {

class WorkerPool {
public:
    // job(thread, part): thread is the index of the thread running the part,
    // 0 for the caller and 1 .. Threads() - 1 for the workers, so that a job
    // can keep scratch space per thread.
    using Job = std::function<void(unsigned, size_t)>;

    // workers threads besides the caller; 0 runs everything on the caller.
    // Fewer start when the system refuses a thread.
    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The caller and the workers.
    unsigned Threads() const { return static_cast<unsigned>(threads_.size()) + 1; }

    // Runs job(thread, 0) .. job(thread, parts - 1), each part once, on the
    // caller and the workers; returns when every part is done. One job runs
    // at a time: a second caller waits for the first job to end. A part that
    // throws does not stop the others: when all are done, Run throws
    // std::bad_alloc if a part ran out of memory, else the first other
    // exception a part threw. A job that calls Run of its own pool has those
    // parts run on the thread that calls.
    void Run(size_t parts, const Job& job);

    // Workers worth starting on this machine besides the caller.
    static unsigned DefaultWorkers();
    // Cores the process may run on now (its affinity, as taskset sets it),
    // at least 1: a job split for more threads than this only takes turns.
    static unsigned UsableCores();

    // A pool of DefaultWorkers() kept for the life of the process, so that
    // many short jobs start without creating threads.
    static WorkerPool& Shared();

private:
    struct Failures; // what the parts of one job threw

    void WorkerLoop(unsigned thread);
    // Runs parts of the job of generation until none is left.
    void TakeParts(uint32_t generation, const Job& job, size_t parts, Failures& failures,
                   unsigned thread);

    std::vector<std::thread> threads_;
    std::mutex runLock_; // held by the caller of the job that runs
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const Job* job_ = nullptr;
    Failures* failures_ = nullptr;
    size_t parts_ = 0;
    // The job's generation (high 32 bits) and its next part (low 32 bits):
    // a worker that wakes late for a finished job cannot take a part of the
    // next one.
    std::atomic<uint64_t> next_{0};
    size_t finished_ = 0;
    uint32_t generation_ = 0;
    bool stop_ = false;
};

} // namespace kq
