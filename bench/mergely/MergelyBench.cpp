// Synchronises generated measurements of five chained files, each with one
// ring FIFO (100 ms scans, PC and unit times), against copying the same
// source bytes (each copy flushed to its disk, as the sync-processor flushes
// its outputs), in alternating pairs (each side in a child process, caches
// warm) on one core and on all: 16 int16 channels, 32 mixed channels (24
// int16, 4 int32, 4 float) and 128 mixed channels, the mixed ones with
// fewer scans so that each measurement is about the same size. Prints the
// median ratio of the two throughputs with its spread, the wall and CPU
// seconds, the peak memory and the output samples per second; lines
// starting with "goal|" are gathered by scripts/bench.
//   mergely_bench [--scans-per-file N] [--pairs 5] [--cores 1,all]
//                 [--channels 16,32,128] [--sources-only FOLDER]
//                 [--load]
//   (default 1,000,000 scans per file of 16 channels). With --load each
//   measurement is synchronised on all cores against one core instead, in
//   alternating pairs, quiet and then beside a competing load the benchmark
//   starts and stops itself (CompetingLoad.h): wall and CPU seconds of both,
//   all cores ÷ one core, loaded ÷ quiet CPU of all cores, peak memory. --sources-only
//   writes the chosen measurements to FOLDER/<channels>/m1..m5.kqd and
//   stops, to profile or compare the program on them by hand.
#include "MergelyJob.h"

#include "BenchFile.h"
#include "BenchSource.h"
#include "CompetingLoad.h"
#include "PairedRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kqbench;

namespace {

constexpr int kFiles = 5;

std::string Source(const std::string& base, int n) {
    return base + "m" + std::to_string(n) + ".kqd";
}

} // namespace

int main(int argc, char** argv) {
    int scans = 1000000, pairs = 5;
    std::vector<std::string> cores = {"1", "all"};
    std::vector<std::string> channelCounts;
    std::string sourcesOnly;
    const bool loadMode = LoadModeAsked(argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scans-per-file")
            scans = std::max(1000, std::atoi(argv[++i]));
        else if (a == "--pairs")
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cores")
            cores = SplitList(argv[++i]);
        else if (a == "--channels")
            channelCounts = SplitList(argv[++i]);
        else if (a == "--sources-only")
            sourcesOnly = argv[++i];
    }
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("mergely_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path copies = folder / "copies";
    const std::string base = folder.string() + "/";

    // Everything but the sources goes before each side runs.
    auto clear = [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (!(name.size() == 6 && name[0] == 'm' && name.substr(2) == ".kqd"))
                fs::remove_all(entry.path(), ec);
        }
    };
    auto sync = [&] {
        CHeadlessViewerLink viewer;
        CHeadlessStatusDisplay status;
        return RunMergely({"/IFN=" + Source(base, 1), "/TYP=0", "/SWF=0"}, viewer, status) == 0;
    };
    auto copy = [&] {
        fs::create_directories(copies);
        long long bytes = 0;
        bool ok = true;
        for (int n = 1; n <= kFiles; ++n)
            ok = CopyBytes(Source(base, n), (copies / std::to_string(n)).string(), &bytes) && ok;
        return ok;
    };

    struct Case {
        const char* name;
        int channels;
        bool mixed;
        int scanShare; // each file holds scans / scanShare scans
    } cases[] = {{"16 int16 ch", 16, false, 1},
                 {"32 mixed ch", 32, true, 2},
                 {"128 mixed ch", 128, true, 8}};
    if (loadMode)
        PrintLoadHeader("synchronise");
    else
        std::printf("%-22s %6s %7s %13s %8s %8s %8s %8s %8s %10s\n", "synchronise", "cores",
                    "ratio", "spread", "wall s", "CPU s", "copy s", "copy CPU", "peak MB",
                    "M samp/s");
    int failures = 0;
    for (const Case& c : cases) {
        if (!channelCounts.empty() && std::find(channelCounts.begin(), channelCounts.end(),
                                                std::to_string(c.channels)) == channelCounts.end())
            continue;
        const std::string where =
            sourcesOnly.empty() ? base : sourcesOnly + "/" + std::to_string(c.channels) + "/";
        if (!sourcesOnly.empty()) fs::create_directories(where);
        const int fileScans = std::max(1000, scans / c.scanShare);
        long long sourceBytes = 0;
        bool made = true;
        for (int n = 1; n <= kFiles && made; ++n) {
            SourceFile source;
            source.fileNumber = n;
            source.first = n == 1;
            source.last = n == kFiles;
            source.firstScan = (n - 1LL) * fileScans;
            source.scans = fileScans;
            source.channels = c.channels;
            made = c.mixed ? convarobench::MakeMixedFile(Source(where, n), source)
                           : GenerateSource(Source(where, n), source);
            if (made) sourceBytes += static_cast<long long>(fs::file_size(Source(where, n)));
        }
        if (!made) {
            std::fprintf(stderr, "mergely_bench: cannot generate the %s measurement\n", c.name);
            ++failures;
            continue;
        }
        std::printf("%s: %d files x %d scans, %.1f MB of source\n", c.name, kFiles, fileScans,
                    sourceBytes / 1e6);
        if (!sourcesOnly.empty()) continue;
        if (loadMode) {
            const LoadFigures f = MeasureUnderLoad(
                [&](bool oneCore) { return InChild(sync, oneCore); }, pairs, clear);
            PrintLoadFigures(std::string("MergelyE ") + c.name, f, 0);
            if (!f.loaded.ok) ++failures;
            for (int n = 1; n <= kFiles; ++n)
                fs::remove(Source(base, n));
            continue;
        }
        const double samples = static_cast<double>(kFiles) * fileScans * c.channels;
        for (const std::string& coreText : cores) {
            const bool oneCore = coreText == "1";
            const PairedFigures f = RunPairs([&] { return InChild(sync, oneCore); },
                                             [&] { return InChild(copy, oneCore); }, pairs, clear);
            if (!f.ok) {
                std::printf("%-22s %6s failed\n", c.name, coreText.c_str());
                ++failures;
                continue;
            }
            std::printf("%-22s %6s %7.3f %6.3f-%6.3f %8.3f %8.3f %8.3f %8.3f %8.1f %10.1f\n",
                        c.name, coreText.c_str(), f.median, f.low, f.high, f.wall, f.cpu,
                        f.baseWall, f.baseCpu, f.peakMB, samples / f.wall / 1e6);
            PrintGoal(std::string("MergelyE synchronise ") + c.name + " ÷ copy, " + coreText +
                          (oneCore ? " core" : " cores"),
                      f, oneCore ? 0.25 : 0.5);
        }
        for (int n = 1; n <= kFiles; ++n)
            fs::remove(Source(base, n));
    }
    clear();
    fs::remove_all(folder);
    return failures ? 1 : 0;
}
