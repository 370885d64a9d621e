// Paired runs of a program against its plain baseline: each side is run
// once to warm the caches, then in alternating pairs (the baseline first in
// every other pair); the figures are the median ratio of the two speeds with
// its spread, the median wall and CPU seconds of both sides and the peak
// memory of the program. Sides run in a child process (a program or a
// function) or in this process. Lines starting with "goal|" are what
// scripts/bench gathers into its table.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kqbench {

struct RunFigures {
    bool ok = false;
    double wall = 0, cpu = 0; // seconds
    double peakMB = 0;        // peak resident size
};

// Runs a program (argv[0] is its path) to its end with its output to
// /dev/null, on one core alone when oneCore.
RunFigures RunProgram(const std::vector<std::string>& argv, bool oneCore);
// Runs work in a forked child, on one core alone when oneCore; ok when it
// returns true.
RunFigures InChild(const std::function<bool()>& work, bool oneCore);
// Runs work in this process on the CPUs it may use now; the peak memory is
// the process's own.
RunFigures InProcess(const std::function<bool()>& work);
// Flushes the file at path to its disk after a side that wrote it, and adds
// the time that takes to that side's figures: a baseline copy is durable
// only then, as every output of the suite is before its program ends.
RunFigures FlushedAfter(RunFigures ran, const std::string& path);
// Runs measure("one core") in a child pinned to one core, started before this
// process brings up a window system or any worker thread, then
// measure("all cores") here; true when both sides succeeded.
bool MeasureOneCoreThenAll(const std::function<bool(const char* cores)>& measure);

// Keeps this process on one core alone while it lives (when oneCore), and gives
// back the CPUs it had.
class CoreScope {
public:
    explicit CoreScope(bool oneCore);
    ~CoreScope();
    CoreScope(const CoreScope&) = delete;
    CoreScope& operator=(const CoreScope&) = delete;

private:
    bool m_set = false;
    std::vector<unsigned char> m_saved; // the cpu_set_t it had
};

struct PairedFigures {
    bool ok = false;
    double median = 0, low = 0, high = 0; // baseline wall / program wall
    double wall = 0, cpu = 0;             // the program's medians
    double baseWall = 0, baseCpu = 0;     // the baseline's medians
    double peakMB = 0;                    // the program's largest
    double basePeakMB = 0;                // the baseline's largest
};

// One side of a pair; `before` (when given) runs ahead of each side, to
// remove the outputs of the last one.
PairedFigures RunPairs(const std::function<RunFigures()>& program,
                       const std::function<RunFigures()>& baseline, int pairs,
                       const std::function<void()>& before = {});

double Median(std::vector<double> values);
std::vector<std::string> SplitList(const std::string& text); // comma-separated

// The options of every paired benchmark: --pairs N (at least 1) and
// --cores 1,all. Reads the one at argv[i] with its value and moves i past
// it; false (i unchanged) for any other option.
bool ReadPairOption(int argc, char** argv, int& i, int& pairs, std::vector<std::string>& cores);
// A --cores item as the tables name it: "1 core", "all cores".
std::string CoresName(const std::string& coreText);

// The "goal|measure|median|spread|goal|verdict" line of a ratio (goal 0:
// none, no verdict); a ratio meets its goal when at least the goal.
void PrintGoal(const std::string& measure, const PairedFigures& f, double goal);

} // namespace kqbench
