// Opens a generated measurement of 5,000,000 scans x 32 int16 channels (one
// ring FIFO with PC and unit times) in the viewer's data document and loads
// the channels of its first group, against reading the same file with cat
// (warm cache) in the same run. Pairs alternate; each side reports the
// median wall and CPU time of the pairs, on one core and on all, and the
// ratio of the medians (goal: at most 3).
//   viewer_open_bench [--scans N] [--pairs N]
#include "GKQDocument.h"

#include "BenchSource.h"
#include "PairedRun.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace kqbench;

namespace {

// Alternating pairs of open-and-load against cat; false when a side failed.
bool Measure(const std::string& path, int pairs, const char* cores) {
    const PairedFigures f = RunPairs(
        [&] {
            return InProcess([&] {
                CGKQDocument doc(nullptr);
                return doc.OpenDocument(path.c_str()) && doc.LoadShownChannels(0);
            });
        },
        [&] {
            return RunProgram({"/bin/cat", path}, false);
        },
        pairs);
    if (!f.ok) return false;
    // The pairs give cat's speed over the open's; the goal is the inverse.
    std::printf("  %s: cat %.3f s wall %.3f s CPU; open and load %.3f s wall %.3f s CPU;"
                " ratio %.2f wall (%.2f-%.2f) %.2f CPU (goal 3)\n",
                cores, f.baseWall, f.baseCpu, f.wall, f.cpu, 1 / f.median, 1 / f.high, 1 / f.low,
                f.cpu / std::max(f.baseCpu, 1e-6));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int scans = 5000000, pairs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--scans")) scans = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--pairs")) pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    // The open's messages (none expected) are answered at once.
    kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("viewer_open_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "open.kqd").string();
    if (!GenerateSingleSource(path, 32, scans)) {
        std::filesystem::remove_all(folder);
        std::fprintf(stderr, "viewer_open_bench: cannot generate the measurement\n");
        return 1;
    }
    std::printf("viewer_open_bench: 32 channels x %d scans, %.1f MB, median of %d pairs\n", scans,
                std::filesystem::file_size(path) / 1e6, pairs);
    std::fflush(stdout);
    bool ok = MeasureOneCoreThenAll([&](const char* cores) { return Measure(path, pairs, cores); });
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "viewer_open_bench: a read failed\n");
        return 1;
    }
    return 0;
}
