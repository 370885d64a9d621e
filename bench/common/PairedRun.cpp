/*
 * Times a side either around a forked child, whose CPU time and peak memory the kernel hands over
 * when it is reaped, or around a call in this process, from two getrusage readings. RunPairs
 * repeats two such sides in alternating order and reduces the rounds to medians and a spread.
 * Pinning acts on the calling thread and is inherited by what it starts later, so it has to come
 * before the work creates its threads. A side that fails is reported through ok = false.
 */
#include "PairedRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kqbench {
namespace {

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6;
}

// One core is the first of those the benchmark was started on, so that
// `taskset -c 4-7 bench` measures on CPU 4 and leaves the others alone.
void PinToOneCore() {
    cpu_set_t allowed, set;
    CPU_ZERO(&set);
    int cpu = 0;
    // If the mask cannot be read, CPU 0 is used; the bound keeps cpu a valid index for CPU_SET.
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &allowed))
            ++cpu;
    CPU_SET(cpu, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

// Forks; the child runs child() (after pinning when oneCore) and exits with
// its code; the parent waits and takes the child's figures.
RunFigures Forked(const std::function<int()>& child, bool oneCore) {
    RunFigures f;
    // Pending stdio text would be copied into the child and printed twice if the child flushes.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return f;
    if (pid == 0) {
        // Pinning after the fork leaves the parent's CPUs as they were. _exit flushes no stdio
        // buffers, so a child that prints must flush for itself.
        if (oneCore) PinToOneCore();
        ::_exit(child());
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    // Linux gives ru_maxrss in kilobytes: 262144 becomes 256 MB.
    f.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // A child ended by a signal counts as failed, whatever it had done.
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

} // namespace

RunFigures RunProgram(const std::vector<std::string>& argv, bool oneCore) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return Forked(
        [&] {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 1);
            ::execv(args[0], args.data());
            // Reached only when execv fails; the nonzero code makes ok false.
            return 127;
        },
        oneCore);
}

RunFigures InChild(const std::function<bool()>& work, bool oneCore) {
    return Forked([&] { return work() ? 0 : 1; }, oneCore);
}

bool MeasureOneCoreThenAll(const std::function<bool(const char* cores)>& measure) {
    const bool oneCore = InChild(
                             [&] {
                                 const bool done = measure("one core");
                                 std::fflush(stdout);
                                 return done;
                             },
                             true)
                             .ok;
    // Runs even when the one-core side failed, so its results are still printed.
    const bool allCores = measure("all cores");
    return oneCore && allCores;
}

RunFigures InProcess(const std::function<bool()>& work) {
    RunFigures f;
    struct rusage before {
    }, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    f.ok = work();
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    f.cpu = Seconds(after.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_utime) -
            Seconds(before.ru_stime);
    // This is the process's high-water mark, which never falls: a later side reports at least the
    // peak of an earlier one.
    f.peakMB = static_cast<double>(after.ru_maxrss) / 1024.0;
    return f;
}

RunFigures FlushedAfter(RunFigures ran, const std::string& path) {
    if (!ran.ok) return ran;
    const RunFigures flush = InProcess([&] {
        // fsync writes out the file's dirty pages whichever descriptor wrote them, so a read-only
        // one will do.
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        const bool flushed = ::fsync(fd) == 0;
        ::close(fd);
        return flushed;
    });
    ran.ok = flush.ok;
    ran.wall += flush.wall;
    ran.cpu += flush.cpu;
    return ran;
}

CoreScope::CoreScope(bool oneCore) {
    if (!oneCore) return;
    cpu_set_t saved;
    // Without a saved mask there would be nothing to restore, so the pinning is skipped too.
    if (::sched_getaffinity(0, sizeof saved, &saved) != 0) return;
    m_saved.resize(sizeof saved);
    std::memcpy(m_saved.data(), &saved, sizeof saved);
    PinToOneCore();
    m_set = true;
}

CoreScope::~CoreScope() {
    if (!m_set) return;
    cpu_set_t saved;
    std::memcpy(&saved, m_saved.data(), sizeof saved);
    ::sched_setaffinity(0, sizeof saved, &saved);
}

PairedFigures RunPairs(const std::function<RunFigures()>& program,
                       const std::function<RunFigures()>& baseline, int pairs,
                       const std::function<void()>& before) {
    auto run = [&](const std::function<RunFigures()>& side) {
        // Not part of the figures, since each side does its own timing.
        if (before) before();
        return side();
    };
    PairedFigures out;
    // Warm-up: the caches hold the input and the program.
    run(baseline);
    run(program);
    std::vector<double> ratios, walls, cpus, baseWalls, baseCpus;
    bool ok = true;
    for (int p = 0; p < std::max(1, pairs) && ok; ++p) {
        RunFigures a, b;
        if (p % 2 == 0) {
            a = run(program);
            b = run(baseline);
        } else {
            b = run(baseline);
            a = run(program);
        }
        // The wall time is a divisor below, so zero ends the run as a failure.
        ok = a.ok && b.ok && a.wall > 0;
        if (!ok) break;
        // Above 1 the program is faster: 2.0 s against a baseline of 0.5 s gives 0.25.
        ratios.push_back(b.wall / a.wall);
        walls.push_back(a.wall);
        cpus.push_back(a.cpu);
        baseWalls.push_back(b.wall);
        baseCpus.push_back(b.cpu);
        out.peakMB = std::max(out.peakMB, a.peakMB);
        out.basePeakMB = std::max(out.basePeakMB, b.peakMB);
    }
    // One failed pair discards the medians of all the pairs before it.
    if (!ok) return out;
    out.ok = true;
    // Not the ratio of the median walls: program walls 1, 2, 3 and baseline walls 1, 4, 3 give
    // ratios 1, 2, 1 and a median of 1, while the median walls give 3 / 2 = 1.5.
    out.median = Median(ratios);
    out.low = *std::min_element(ratios.begin(), ratios.end());
    out.high = *std::max_element(ratios.begin(), ratios.end());
    out.wall = Median(walls);
    out.cpu = Median(cpus);
    out.baseWall = Median(baseWalls);
    out.baseCpu = Median(baseCpus);
    return out;
}

// Sorts its own copy; an even count takes the mean of the middle two, so 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Empty items are dropped: "1,,all" gives "1" and "all".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

bool ReadPairOption(int argc, char** argv, int& i, int& pairs, std::vector<std::string>& cores) {
    if (i + 1 >= argc) return false;
    const std::string option = argv[i];
    // On a match i ends on the value, and the caller's loop then steps past it. Text that is no
    // number reads as 0 and becomes 1 pair.
    if (option == "--pairs")
        pairs = std::max(1, std::atoi(argv[++i]));
    else if (option == "--cores")
        cores = SplitList(argv[++i]);
    else
        return false;
    return true;
}

std::string CoresName(const std::string& coreText) {
    return coreText + (coreText == "1" ? " core" : " cores");
}

void PrintGoal(const std::string& measure, const PairedFigures& f, double goal) {
    // The verdict uses the unrounded median: 0.3299 prints as 0.330 yet misses a goal of 0.33.
    if (goal > 0)
        std::printf("goal|%s|%.3f|%.3f-%.3f|%.2f|%s\n", measure.c_str(), f.median, f.low, f.high,
                    goal, f.median >= goal ? "met" : "NOT met");
    else
        std::printf("goal|%s|%.3f|%.3f-%.3f||\n", measure.c_str(), f.median, f.low, f.high);
    std::fflush(stdout);
}

} // namespace kqbench
