// Combines generated measurements of four groups (one per FIFO series) of
// ten files, each file one ring FIFO (100 ms scans, PC and unit times),
// against copying the source files the combined files take in (each copy
// flushed to its disk, as the combined files are), in alternating pairs (each side in a child process, caches warm) on one core
// and on all: 32 int16 channels, 32 mixed channels (24 int16, 4 int32, 4
// float) and 128 mixed channels, the last with fewer scans so that each
// measurement is about the same size. Prints the median ratio of the two
// throughputs with its spread, the wall and CPU seconds, the peak memory and
// the source MB/s; lines starting with "goal|" are gathered by scripts/bench.
//   combine_bench [--scans-per-file N] [--pairs 5] [--cores 1,all]
//                 [--cases 32i,32m,128m] [--profile N] [--save DIR]
//   --profile N combines each case N times in this process, with no pairs
//   (printing the CPU seconds of each),
//   for a profiler to watch (perf record -g under taskset -c 0).
//   --save DIR keeps each case's combined files in DIR/<case> (to compare
//   the outputs of two builds).
//   (default 100,000 scans per file of 32 channels; every case)
// A combined file holds at most 2 GB, so a run may stop taking sets at that
// size; both sides then count only the source files it combined.
#include "LinkFileInfo.h"
#include "MergelyJob.h"

#include "BenchFile.h"
#include "BenchSource.h"
#include "PairedRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kqbench;

namespace {

constexpr int kGroups = 4;
constexpr int kFiles = 10;

std::string Name(const std::string& base, long long key, long long n) {
    return base + "g" + std::to_string(key) + "_" + std::to_string(n) + ".kqd";
}

} // namespace

int main(int argc, char** argv) {
    int scans = 100000, pairs = 5, profile = 0;
    std::string save;
    std::vector<std::string> cores = {"1", "all"};
    std::vector<std::string> only = {"32i", "32m", "128m"};
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scans-per-file")
            scans = std::max(1000, std::atoi(argv[++i]));
        else if (a == "--pairs")
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cores")
            cores = SplitList(argv[++i]);
        else if (a == "--profile")
            profile = std::max(1, std::atoi(argv[++i]));
        else if (a == "--save")
            save = argv[++i];
        else if (a == "--cases")
            only = SplitList(argv[++i]);
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("combine_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path copies = folder / "copies";
    const std::string base = folder.string() + "/";

    // The combined files and the copies go before each side runs.
    auto clear = [&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() != ".kqd") fs::remove_all(entry.path(), ec);
    };
    auto combine = [&] {
        CHeadlessViewerLink viewer;
        CHeadlessStatusDisplay status;
        return RunMergely({"/IFN=" + Name(base, 1, 1), "/TYP=1", "/SWF=0"}, viewer, status) == 0;
    };
    std::vector<std::string> combined; // the source files the combined files take in
    auto copy = [&] {
        fs::create_directories(copies);
        long long bytes = 0;
        bool ok = true;
        for (std::size_t k = 0; k < combined.size(); ++k)
            ok = CopyBytes(combined[k], (copies / std::to_string(k)).string(), &bytes) && ok;
        return ok;
    };

    struct Case {
        const char* key;
        const char* name;
        int channels;
        bool mixed;
        int scanShare; // each file holds scans / scanShare scans
    } cases[] = {{"32i", "32 int16 ch", 32, false, 1},
                 {"32m", "32 mixed ch", 32, true, 1},
                 {"128m", "128 mixed ch", 128, true, 4}};
    std::printf("%-22s %6s %7s %13s %8s %8s %8s %8s %8s %8s\n", "combine", "cores", "ratio",
                "spread", "wall s", "CPU s", "copy s", "copy CPU", "peak MB", "MB/s");
    int failures = 0;
    for (const Case& c : cases) {
        if (std::find(only.begin(), only.end(), c.key) == only.end()) continue;
        const int fileScans = std::max(1000, scans / c.scanShare);
        bool made = true;
        for (int key = 1; key <= kGroups && made; ++key)
            for (int n = 1; n <= kFiles && made; ++n) {
                SourceFile source;
                source.fileNumber = (int64_t{key} << 32) | n;
                source.first = n == 1;
                source.last = n == kFiles;
                source.unitIdentity = 1;
                source.firstScan = (n - 1LL) * fileScans;
                source.scans = fileScans;
                source.channels = c.channels;
                made = c.mixed ? convarobench::MakeMixedFile(Name(base, key, n), source)
                               : GenerateSource(Name(base, key, n), source);
            }
        // One run tells which source files the combined files take in.
        clear();
        combined.clear();
        long long sourceBytes = 0;
        if (made && combine()) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().extension() != ".kqc") continue;
                CGKQLinkFileInfo output;
                if (output.ReadHeaders(entry.path().c_str()) != 0) {
                    made = false;
                    break;
                }
                for (LONGLONG number : output.m_refFiles) {
                    combined.push_back(Name(base, (number >> 32) & 0xFFFF, number & 0xFFFFFFFF));
                    sourceBytes += static_cast<long long>(fs::file_size(combined.back()));
                }
            }
        } else {
            made = false;
        }
        if (!made || combined.empty()) {
            std::fprintf(stderr, "combine_bench: cannot make or combine the %s measurement\n",
                         c.name);
            ++failures;
        } else {
            if (!save.empty()) {
                std::error_code ec;
                const fs::path to = fs::path(save) / c.key;
                fs::create_directories(to, ec);
                for (const auto& entry : fs::directory_iterator(folder, ec))
                    if (entry.path().extension() == ".kqc")
                        fs::copy_file(entry.path(), to / entry.path().filename(),
                                      fs::copy_options::overwrite_existing, ec);
            }
            std::printf("%s: %d groups x %d files x %d scans, %zu files (%.1f MB) combined\n",
                        c.name, kGroups, kFiles, fileScans, combined.size(), sourceBytes / 1e6);
            for (int k = 0; k < profile; ++k) {
                clear();
                const std::clock_t start = std::clock();
                if (!combine()) ++failures;
                std::printf("%s: combined in %.3f CPU s\n", c.name,
                            static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
            }
            for (const std::string& coreText : profile ? std::vector<std::string>{} : cores) {
                const bool oneCore = coreText == "1";
                const PairedFigures f = RunPairs([&] { return InChild(combine, oneCore); },
                                                 [&] { return InChild(copy, oneCore); }, pairs,
                                                 clear);
                if (!f.ok) {
                    std::printf("%-22s %6s failed\n", c.name, coreText.c_str());
                    ++failures;
                    continue;
                }
                std::printf("%-22s %6s %7.3f %6.3f-%6.3f %8.3f %8.3f %8.3f %8.3f %8.1f %8.0f\n",
                            c.name, coreText.c_str(), f.median, f.low, f.high, f.wall, f.cpu,
                            f.baseWall, f.baseCpu, f.peakMB, sourceBytes / f.wall / 1e6);
                PrintGoal(std::string("MergelyE combine ") + c.name + " ÷ copy, " + coreText +
                              (oneCore ? " core" : " cores"),
                          f, oneCore ? 0.6 : 0);
            }
        }
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            fs::remove_all(entry.path(), ec);
    }
    fs::remove_all(folder);
    return failures ? 1 : 0;
}
