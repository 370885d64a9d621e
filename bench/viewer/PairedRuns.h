// Paired timing for the viewer benchmarks: a program and its plain baseline
// run alternately, each side reporting the median wall and CPU time of the
// pairs; and the one-core side run in a child process pinned to one core, so
// that worker threads it starts are pinned too.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace viewerbench {

struct Times {
    double wall = 0; // seconds
    double cpu = 0;  // seconds of every thread of the process
};

inline double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Times one call of work.
inline Times Time(const std::function<void()>& work) {
    const double cpu0 = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    Times t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = ProcessCpuSeconds() - cpu0;
    return t;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct PairResult {
    Times program, baseline; // medians
};

// pairs alternations of program then baseline (after one unmeasured pair).
inline PairResult RunPairs(int pairs, const std::function<void()>& program,
                           const std::function<void()>& baseline) {
    program();
    baseline();
    std::vector<double> pw, pc, bw, bc;
    for (int i = 0; i < pairs; ++i) {
        const Times p = Time(program);
        const Times b = Time(baseline);
        pw.push_back(p.wall);
        pc.push_back(p.cpu);
        bw.push_back(b.wall);
        bc.push_back(b.cpu);
    }
    return {{Median(pw), Median(pc)}, {Median(bw), Median(bc)}};
}

// Runs side in a child process pinned to the first core this process may
// use; false when the child failed. Call it before any thread is started
// (the process's worker pool included): threads do not survive the fork.
inline bool OnOneCore(const std::function<bool()>& side) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        cpu_set_t all, one;
        sched_getaffinity(0, sizeof all, &all);
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
        _exit(side() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace viewerbench
