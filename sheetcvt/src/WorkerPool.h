// A few threads that run the parts of one job beside the calling thread. The
// text writer formats large blocks of rows with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sheetcvt {

class WorkerPool {
public:
    // workers threads besides the caller; 0 runs everything on the caller.
    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(threads_.size()) + 1; }
    // Runs job(0) .. job(parts - 1), each once, on the caller and the
    // workers; returns when every part is done. A part that runs out of
    // memory makes Run throw std::bad_alloc after the others finished.
    void Run(size_t parts, const std::function<void(size_t)>& job);

    // Workers worth starting on this machine besides the caller.
    static unsigned DefaultWorkers();

private:
    void WorkerLoop();
    // Runs parts of the job of generation until none is left.
    void TakeParts(uint32_t generation, const std::function<void(size_t)>* job, size_t parts);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* job_ = nullptr;
    size_t parts_ = 0;
    // The job's generation (high 32 bits) and its next part (low 32 bits):
    // a worker that wakes late for a finished job cannot take a part of the
    // next one.
    std::atomic<uint64_t> next_{0};
    size_t finished_ = 0;
    uint32_t generation_ = 0;
    bool stop_ = false;
    std::atomic<bool> outOfMemory_{false};
};

} // namespace sheetcvt
