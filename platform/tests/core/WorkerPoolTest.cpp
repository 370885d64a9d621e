/*
 * Runs jobs on WorkerPool and checks that Run hands out each part exactly once and returns only
 * when the parts are done. The calling thread works too, so a pool of n workers has n + 1 thread
 * indexes. Parts record what they saw in atomics, and the test thread mostly checks these after
 * Run returns. The cases cover pools without workers, quick successions of jobs, parts that throw,
 * nested and concurrent callers, and the default size.
 */
#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

using kq::WorkerPool;

TEST(WorkerPool, EveryPartRunsOnceOnAThreadOfThePool) {
    for (unsigned workers : {0u, 1u, 3u, 7u}) {
        WorkerPool pool(workers);
        ASSERT_EQ(pool.Threads(), workers + 1);
        for (size_t parts : {size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
            std::vector<std::atomic<int>> runs(parts);
            std::atomic<bool> badThread{false};
            pool.Run(parts, [&](unsigned thread, size_t part) {
                // Noted in a flag and checked after the job, so that the parts need no assertion
                // of their own on a worker thread.
                if (thread >= pool.Threads()) badThread = true;
                ++runs[part];
            });
            for (size_t part = 0; part < parts; ++part)
                ASSERT_EQ(runs[part].load(), 1) << workers << " workers, part " << part;
            EXPECT_FALSE(badThread) << workers << " workers";
        }
    }
}

TEST(WorkerPool, ScratchPerThreadIsNeverSharedAtOnce) {
    WorkerPool pool(3);
    std::vector<std::atomic<int>> inUse(pool.Threads());
    std::atomic<bool> shared{false};
    std::atomic<long> sum{0};
    pool.Run(400, [&](unsigned thread, size_t part) {
        // The increment returns the old value: anything but 0 means another part is running under
        // the same thread index, and the two would share its scratch data.
        if (inUse[thread]++ != 0) shared = true;
        sum += static_cast<long>(part);
        // Gives other threads a chance to run while this index is marked as in use, which makes an
        // overlap easier to catch.
        std::this_thread::yield();
        --inUse[thread];
    });
    EXPECT_FALSE(shared);
    // The parts 0 to 399 add up to 79800, so none was skipped or repeated unnoticed.
    EXPECT_EQ(sum.load(), 399L * 400 / 2);
}

TEST(WorkerPool, ZeroWorkersRunEverythingOnTheCaller) {
    WorkerPool pool(0);
    const auto caller = std::this_thread::get_id();
    // A plain vector without a lock will do, because all the parts run on the calling thread. It
    // also records that they run in ascending order.
    std::vector<size_t> order;
    pool.Run(5, [&](unsigned thread, size_t part) {
        EXPECT_EQ(thread, 0u);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        order.push_back(part);
    });
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
    pool.Run(0, [&](unsigned, size_t) { ADD_FAILURE() << "a job of no parts ran"; });
}

TEST(WorkerPool, BackToBackJobsDoNotMixTheirParts) {
    // Each job writes its own tag; a worker that woke late for one job and
    // took a part of the next would run the old job's code on it.
    WorkerPool pool(4);
    constexpr size_t kParts = 64;
    // The tags outlive each job: a part left out would still show the number of the job before.
    std::vector<std::atomic<int>> tags(kParts);
    for (int job = 1; job <= 2000; ++job) {
        pool.Run(kParts, [&tags, job](unsigned, size_t part) { tags[part] = job; });
        for (size_t part = 0; part < kParts; ++part)
            ASSERT_EQ(tags[part].load(), job) << "part " << part;
    }
}

TEST(WorkerPool, AJobOfTwoPartsOnALargePoolRunsThemSideBySide) {
    // Each part waits for the other to start: a worker must be woken for
    // the second part of every job, also right after a job of many parts
    // and after one the caller ran alone.
    WorkerPool pool(7);
    for (int job = 0; job < 300; ++job) {
        // On jobs 0, 50, 100 and so on, a job of many parts comes first, so that the small one
        // starts right after the whole pool was busy.
        if (job % 50 == 0) pool.Run(100, [](unsigned, size_t) {});
        std::atomic<int> started{0};
        std::atomic<bool> alone{false};
        pool.Run(2, [&](unsigned, size_t) {
            ++started;
            // The time limit turns a worker that was not woken into a failure instead of a hang.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // If one thread took both parts in turn, the first would wait here for a second that
            // cannot start.
            while (started.load() < 2)
                if (std::chrono::steady_clock::now() > until) {
                    alone = true;
                    return;
                } else {
                    std::this_thread::yield();
                }
        });
        ASSERT_FALSE(alone) << "job " << job;
    }
}

TEST(WorkerPool, AFailedPartSurfacesAfterTheOthersFinish) {
    struct Case {
        const char* name;
        size_t failing;
        bool outOfMemory;
    } cases[] = {{"bad_alloc on the caller's first part", 0, true},
                 {"bad_alloc in the middle", 17, true},
                 {"other error", 30, false}};
    // Without workers the caller meets the exception itself; with three it may be thrown on
    // another thread and has to reach the caller with its type intact.
    for (unsigned workers : {0u, 3u}) {
        WorkerPool pool(workers);
        for (const Case& c : cases) {
            std::vector<std::atomic<int>> runs(40);
            auto job = [&](unsigned, size_t part) {
                if (part == c.failing) {
                    if (c.outOfMemory) throw std::bad_alloc();
                    throw std::runtime_error("part failed");
                }
                // Slows the other parts down so that some are likely to be running or waiting when
                // one fails.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++runs[part];
            };
            if (c.outOfMemory)
                EXPECT_THROW(pool.Run(runs.size(), job), std::bad_alloc) << c.name;
            else
                EXPECT_THROW(pool.Run(runs.size(), job), std::runtime_error) << c.name;
            // The failing part throws before its increment and stays at 0. The others must show 1
            // even without workers, so the caller has to go on with the remaining parts after the
            // exception.
            for (size_t part = 0; part < runs.size(); ++part)
                EXPECT_EQ(runs[part].load(), part == c.failing ? 0 : 1)
                    << c.name << ", " << workers << " workers, part " << part;
            // The pool still works after a failed job.
            std::atomic<int> count{0};
            pool.Run(10, [&](unsigned, size_t) { ++count; });
            EXPECT_EQ(count.load(), 10) << c.name;
        }
    }
}

TEST(WorkerPool, JobsFromSeveralCallersAndNestedRunsAllComplete) {
    WorkerPool pool(3);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int job = 0; job < 50; ++job)
                pool.Run(8, [&](unsigned thread, size_t) {
                    // A part that runs a job of its own pool keeps its index.
                    pool.Run(3, [&](unsigned inner, size_t) {
                        // With the index unchanged, scratch data chosen by thread index stays with
                        // the same thread in the inner job. Code that holds such data across a
                        // nested Run has to expect the inner parts to use the same slot.
                        EXPECT_EQ(inner, thread);
                        ++total;
                    });
                });
        });
    for (auto& t : callers)
        t.join();
    // 4 callers with 50 jobs of 8 parts, each running 3 inner parts, make 4800.
    EXPECT_EQ(total.load(), 4L * 50 * 8 * 3);
}

TEST(WorkerPool, SharedPoolIsOneForTheProcess) {
    WorkerPool& pool = WorkerPool::Shared();
    EXPECT_EQ(&pool, &WorkerPool::Shared());
    EXPECT_LE(pool.Threads(), WorkerPool::DefaultWorkers() + 1);
    EXPECT_LE(WorkerPool::DefaultWorkers(), 7u);
    std::atomic<int> count{0};
    pool.Run(100, [&](unsigned, size_t) { ++count; });
    EXPECT_EQ(count.load(), 100);
}

// The default size follows the CPUs the caller may run on, as taskset or a
// cpuset limits them, not the machine's count.
TEST(WorkerPool, DefaultWorkersFollowTheAffinity) {
    cpu_set_t saved;
    // Process id 0 stands for the calling thread, whose mask is saved here so that it can be put
    // back at the end.
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &saved)) allowed.push_back(cpu);
    for (size_t take : {size_t{1}, size_t{2}, size_t{3}}) {
        // With fewer CPUs allowed than a step needs, the remaining steps are skipped. The CPUs are
        // picked from the saved mask, since the numbers allowed need not start at 0 or be
        // consecutive.
        if (take > allowed.size()) break;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < take; ++i)
            CPU_SET(allowed[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(WorkerPool::UsableCores(), take);
        // One less than the usable CPUs because the caller works as well: a single CPU gives no
        // workers.
        EXPECT_EQ(WorkerPool::DefaultWorkers(), take - 1);
    }
    // Threads inherit the mask of the thread that starts them, so a narrowed one would carry over
    // into later pools.
    sched_setaffinity(0, sizeof saved, &saved);
}
