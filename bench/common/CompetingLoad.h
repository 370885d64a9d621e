// A competing load of the kind that slows a job of many threads on a busy
// machine: a child process with two threads per usable CPU, each taking
// blocks of 4 to 32 MB from the system, filling them (page faults, memory
// traffic that evicts the caches), reading them back and giving them up,
// with a short sleep between blocks so that the load's threads keep waking
// up beside the job, as parallel compilers and interactive programs do.
// Plain busy loops do not show the effect: they never sleep, so a job's
// threads that wake up are always favoured over them.
#pragma once

#include "PairedRun.h"

#include <functional>
#include <string>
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

// True when the command line asks for the competing-load mode ("--load").
bool LoadModeAsked(int argc, char** argv);

// A job on all cores against the same job on one core, in alternating
// pairs, first on a quiet machine and then beside a CompetingLoad.
struct LoadFigures {
    PairedFigures quiet, loaded; // program: all cores; baseline: one core
};
LoadFigures MeasureUnderLoad(const std::function<RunFigures(bool oneCore)>& run, int pairs,
                             const std::function<void()>& before = {});

// The header and one line per job: wall and CPU seconds of all cores and of
// one, quiet and loaded, all ÷ one, loaded ÷ quiet CPU of all cores and the
// peak memory; and the "goal|" lines: loaded all-cores wall at most 1.1 x
// the one-core wall, loaded all-cores CPU at most 1.2 x the quiet one, and
// peak memory (memoryGoalMB, 0 for none).
void PrintLoadHeader(const char* job);
void PrintLoadFigures(const std::string& name, const LoadFigures& f, double memoryGoalMB);

} // namespace kqbench
