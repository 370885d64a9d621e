/*
 * Runs one job at a time by letting the calling thread and the waiting workers draw part numbers
 * from a shared atomic counter. Run publishes the job under the mutex, wakes the workers, takes
 * parts itself, then waits until the finished count reaches the total. Since job, count and
 * counter are shared, Run calls must not overlap.
 */
#include "WorkerPool.h"

#include <algorithm>
#include <new>

namespace sheetcvt {

WorkerPool::WorkerPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) {
        try {
            threads_.emplace_back([this] { WorkerLoop(); });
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
    unsigned cores = std::thread::hardware_concurrency();
    // The caller takes one core: 4 cores give 3 workers, 16 give 7, and an unknown count (0) gives
    // none.
    return cores > 1 ? std::min(cores, 8u) - 1 : 0;
}

void WorkerPool::TakeParts(uint32_t generation, const std::function<void(size_t)>* job,
                           size_t parts) {
    size_t done = 0;
    uint64_t next = next_.load();
    for (;;) {
        if (static_cast<uint32_t>(next >> 32) != generation || (next & 0xFFFFFFFF) >= parts) break;
        // A failed exchange reloads next, so generation and range are checked again before another
        // try.
        if (!next_.compare_exchange_weak(next, next + 1)) continue;
        try {
            (*job)(static_cast<size_t>(next & 0xFFFFFFFF));
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
        }
        ++done;
        next = next_.load();
    }
    if (done == 0) return;
    // Parts are counted once per thread, after its last one, so the lock is not taken for every
    // part.
    std::lock_guard lock(mutex_);
    finished_ += done;
    if (finished_ == parts_) done_.notify_all();
}

void WorkerPool::WorkerLoop() {
    uint32_t seen = 0;
    for (;;) {
        const std::function<void(size_t)>* job;
        size_t parts;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            // May be null if the job has already ended; then no part is left, so it is never
            // called.
            job = job_;
            parts = parts_;
        }
        TakeParts(seen, job, parts);
    }
}

void WorkerPool::Run(size_t parts, const std::function<void(size_t)>& job) {
    if (parts == 0) return;
    outOfMemory_ = false;
    // Part numbers must fit the counter's low 32 bits.
    if (threads_.empty() || parts == 1 || parts > 0xFFFFFFFF) {
        for (size_t part = 0; part < parts; ++part)
            job(part);
        return;
    }
    uint32_t generation;
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        parts_ = parts;
        finished_ = 0;
        generation = ++generation_;
        next_ = uint64_t{generation} << 32;
    }
    wake_.notify_all();
    TakeParts(generation, &job, parts);
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return finished_ == parts_; });
        job_ = nullptr;
    }
    if (outOfMemory_) throw std::bad_alloc();
}

} // namespace sheetcvt
