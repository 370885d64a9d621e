// Synchronises a generated measurement of five chained files, each with one
// ring FIFO of 16 int16 channels (100 ms scans, PC and unit times), and
// copies the same source bytes in the same run. Prints the output samples
// per second, both throughputs in MB/s and their ratio.
//   mergely_bench [--scans-per-file N]   (default 1,000,000)
#include "MergelyJob.h"

#include "BenchSource.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kqbench;

namespace {

constexpr int kFiles = 5;
constexpr int kChannels = 16;

} // namespace

int main(int argc, char** argv) {
    int scans = 1000000;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--scans-per-file")) scans = std::atoi(argv[i + 1]);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mergely_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string base = folder.string() + "/";

    for (int n = 1; n <= kFiles; ++n) {
        SourceFile source;
        source.fileNumber = n;
        source.first = n == 1;
        source.last = n == kFiles;
        source.firstScan = (n - 1LL) * scans;
        source.scans = scans;
        source.channels = kChannels;
        if (!GenerateSource(base + "m" + std::to_string(n) + ".kqd", source)) {
            std::fprintf(stderr, "mergely_bench: cannot generate the measurement\n");
            return 1;
        }
    }

    long long sourceBytes = 0;
    auto start = std::chrono::steady_clock::now();
    bool copied = true;
    for (int n = 1; n <= kFiles; ++n)
        copied = CopyBytes(base + "m" + std::to_string(n) + ".kqd",
                           base + "copy" + std::to_string(n), &sourceBytes) &&
                 copied;
    const double copySeconds = SecondsSince(start);
    for (int n = 1; n <= kFiles; ++n)
        std::filesystem::remove(base + "copy" + std::to_string(n));
    if (!copied) {
        std::filesystem::remove_all(folder);
        std::fprintf(stderr, "mergely_bench: cannot copy the measurement\n");
        return 1;
    }

    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    start = std::chrono::steady_clock::now();
    const int result = RunMergely({"/IFN=" + base + "m1.kqd", "/TYP=0", "/SWF=0"}, viewer, status);
    const double syncSeconds = SecondsSince(start);
    std::filesystem::remove_all(folder);
    if (result != 0) {
        std::fprintf(stderr, "mergely_bench: synchronising failed with %d\n", result);
        return 1;
    }

    const double samples = static_cast<double>(kFiles) * scans * kChannels;
    const double copyRate = sourceBytes / copySeconds / 1e6;
    const double syncRate = sourceBytes / syncSeconds / 1e6;
    std::printf("mergely_bench: %d files x %d channels x %d scans, %.1f MB of source\n", kFiles,
                kChannels, scans, sourceBytes / 1e6);
    std::printf("  synchronise: %.2f s, %.1f M output samples/s, %.1f MB/s of source\n",
                syncSeconds, samples / syncSeconds / 1e6, syncRate);
    std::printf("  copy:        %.2f s, %.1f MB/s\n", copySeconds, copyRate);
    std::printf("  ratio: %.2f of the copy (goal 0.25)\n", syncRate / copyRate);
    return 0;
}
