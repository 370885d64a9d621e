// A competing load of the kind that slows a job of many threads on a busy
// machine: a child process with two threads per usable CPU, each taking
// blocks of 4 to 32 MB from the system, filling them (page faults, memory
// traffic that evicts the caches), reading them back and giving them up,
// with a short sleep between blocks so that the load's threads keep waking
// up beside the job, as parallel compilers and interactive programs do.
// Plain busy loops do not show the effect: they never sleep, so a job's
// threads that wake up are always favoured over them.
#pragma once

#include <sys/types.h>

namespace kqbench {

class CompetingLoad {
public:
    // threads 0: two per CPU the benchmark may run on.
    explicit CompetingLoad(unsigned threads = 0);
    ~CompetingLoad(); // stops the load
    CompetingLoad(const CompetingLoad&) = delete;
    CompetingLoad& operator=(const CompetingLoad&) = delete;

    bool Running() const { return m_child > 0; }
    unsigned Threads() const { return m_threads; }
    void Stop();

private:
    pid_t m_child = -1;
    int m_pipe = -1; // closed when the benchmark ends, which ends the load
    unsigned m_threads = 0;
};

// The load mode named on a benchmark's command line: "--load none" (the
// default), "--load competing" (every measurement beside the load) or
// "--load both" (quiet, then with the load).
enum class LoadMode { kNone, kCompeting, kBoth };
LoadMode LoadModeFromArguments(int argc, char** argv);

} // namespace kqbench
