/*
 * Measures a job on all cores and on one, first on a quiet machine and then beside a child process
 * that keeps taking CPU time and memory, and prints both with goals. MeasureUnderLoad holds the
 * CompetingLoad only for the second measurement. The load is a forked process, not threads of the
 * benchmark, so it can be killed as a whole. A pipe ties its life to the parent: the child waits
 * on the read end until the write end closes.
 */
#include "CompetingLoad.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kqbench {
namespace {

// The affinity mask comes first because a process pinned to a few CPUs should be loaded by those,
// not by the machine's total. Both ways give at least 1.
unsigned UsableCpus() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// One thread of the load: blocks taken, filled, read and given back.
void* LoadThread(void* arg) {
    // The + 1 gives thread 0 the seed 1; this xorshift generator would return zeros forever from a
    // zero seed. Seeds differ by thread, so the threads don't run in step.
    uint64_t seed = reinterpret_cast<uintptr_t>(arg) * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    const long page = ::sysconf(_SC_PAGESIZE);
    for (;;) {
        // From 4 MiB to just under 32 MiB, mapped anew each round so that the page faults recur.
        const size_t bytes = (4u << 20) + (next() % (28u << 20));
        void* block =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            ::usleep(10000);
            // When memory is short the thread waits 10 ms and tries again, so the load goes on.
            continue;
        }
        auto* words = static_cast<uint64_t*>(block);
        const size_t n = bytes / sizeof(uint64_t);
        // Filled a page at a time (each page faults in), then read back at
        // strides that defeat the prefetcher.
        for (size_t i = 0; i < n; i += static_cast<size_t>(page) / sizeof(uint64_t))
            words[i] = next();
        for (size_t i = 0; i < n; ++i)
            words[i] = words[i] * 31 + i;
        uint64_t sum = 0;
        for (int pass = 0; pass < 4; ++pass)
            for (size_t i = next() % 64; i < n; i += 64 + (next() & 63))
                sum += words[i];
        ::munmap(block, bytes);
        if (sum == 42) std::fputc('.', stderr); // keeps the reads
        // 0.2 to just under 2 ms, which lets other work in between blocks.
        const timespec pause{0, static_cast<long>(200000 + next() % 1800000)};
        ::nanosleep(&pause, nullptr);
    }
    return nullptr;
}

[[noreturn]] void RunLoad(unsigned threads, int parentPipe) {
    // The load ends with the benchmark, also when the benchmark is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (unsigned t = 0; t < threads; ++t) {
        pthread_t id;
        pthread_create(&id, nullptr, LoadThread,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(t)));
    }
    // Nothing is sent through the pipe: read returns 0 once the last write end is closed. Only an
    // interrupted read is repeated.
    char c;
    while (::read(parentPipe, &c, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

} // namespace

CompetingLoad::CompetingLoad(unsigned threads) {
    // Zero asks for twice the usable CPUs, so 8 CPUs get 16 threads and the job has to compete for
    // each core.
    m_threads = threads ? threads : 2 * UsableCpus();
    int fds[2];
    if (::pipe(fds) != 0) return;
    // Empties the stdio buffers so that the child doesn't inherit pending output.
    std::fflush(nullptr);
    // The death signal set in RunLoad follows the thread that forks here, so this object belongs
    // on a thread that outlives the load.
    const pid_t pid = ::fork();
    // The child drops its own copy of the write end; while it held one, its read would never see
    // the pipe close.
    if (pid == 0) {
        ::close(fds[1]);
        RunLoad(m_threads, fds[0]);
    }
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return;
    }
    m_child = pid;
    // The write end stays open in this process only; when it closes (Stop,
    // or this process ends) the load's read returns and it leaves.
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    m_pipe = fds[1];
    // Its threads are up and taking memory before the first measurement.
    ::usleep(300000);
}

CompetingLoad::~CompetingLoad() {
    Stop();
}

// May be called again, as the destructor does: m_child is -1 after the first call. Waiting for the
// killed child reaps it, so the load is gone when this returns.
void CompetingLoad::Stop() {
    if (m_child <= 0) return;
    ::kill(m_child, SIGKILL);
    while (::waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_child = -1;
    if (m_pipe >= 0) ::close(m_pipe);
    m_pipe = -1;
}

bool LoadModeAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--load") == 0) return true;
    return false;
}

LoadFigures MeasureUnderLoad(const std::function<RunFigures(bool oneCore)>& run, int pairs,
                             const std::function<void()>& before) {
    LoadFigures f;
    auto measure = [&] {
        return RunPairs([&] { return run(false); }, [&] { return run(true); }, pairs, before);
    };
    f.quiet = measure();
    if (!f.quiet.ok) return f;
    // Made only after the quiet figures are taken; its destructor ends the load on each return
    // below.
    CompetingLoad load;
    if (!load.Running()) return f;
    f.loaded = measure();
    return f;
}

// The column widths match those of line() in PrintLoadFigures; change them together.
void PrintLoadHeader(const char* job) {
    std::printf("%-30s %-6s %8s %8s %8s %8s %8s %8s %13s %8s\n", job, "load", "all s", "all CPU",
                "one s", "one CPU", "all÷one", "CPU÷one", "all÷one spread", "peak MB");
}

void PrintLoadFigures(const std::string& name, const LoadFigures& f, double memoryGoalMB) {
    // Inverting the ratios swaps the ends of the spread: low 2 and high 4 print as 0.250-0.500.
    // The 1e-9 floor avoids dividing by a zero CPU time.
    auto line = [&](const char* load, const PairedFigures& p) {
        // p.median is one-core wall ÷ all-cores wall; its inverse is shown.
        std::printf("%-30s %-6s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %6.3f-%6.3f %8.1f\n",
                    name.c_str(), load, p.wall, p.cpu, p.baseWall, p.baseCpu, 1 / p.median,
                    p.cpu / std::max(p.baseCpu, 1e-9), 1 / p.high, 1 / p.low,
                    std::max(p.peakMB, p.basePeakMB));
    };
    if (!f.quiet.ok || !f.loaded.ok) {
        std::printf("%-30s failed\n", name.c_str());
        return;
    }
    line("quiet", f.quiet);
    line("loaded", f.loaded);
    // Below 1 means all cores were faster under load: a median of 2 gives 0.5 and meets the goal,
    // 0.8 gives 1.25 and doesn't. The limit stands both in the printed text and in the comparison,
    // so change both.
    const double wallRatio = 1 / f.loaded.median;
    const double cpuRatio = f.loaded.cpu / std::max(f.quiet.cpu, 1e-9);
    std::printf("goal|%s loaded, all cores ÷ one core wall|%.3f|%.3f-%.3f|1.10|%s\n", name.c_str(),
                wallRatio, 1 / f.loaded.high, 1 / f.loaded.low,
                wallRatio <= 1.1 ? "met" : "NOT met");
    std::printf("goal|%s all cores CPU, loaded ÷ quiet|%.3f||1.20|%s\n", name.c_str(), cpuRatio,
                cpuRatio <= 1.2 ? "met" : "NOT met");
    const double peak =
        std::max({f.quiet.peakMB, f.quiet.basePeakMB, f.loaded.peakMB, f.loaded.basePeakMB});
    // A goal of zero or less leaves this line out. The peak is the highest of all four runs'
    // figures and must stay strictly below the goal.
    if (memoryGoalMB > 0)
        std::printf("goal|%s peak memory, all cores and one|%.1f MB||%.0f|%s\n", name.c_str(), peak,
                    memoryGoalMB, peak < memoryGoalMB ? "met" : "NOT met");
    std::fflush(stdout);
}

} // namespace kqbench
