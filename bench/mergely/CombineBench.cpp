// Combines a generated measurement of four groups (one per FIFO series) of
// ten files, each file one ring FIFO of 8 int16 channels (100 ms scans, PC and
// unit times) - 32 channels in all - and copies the same source bytes in the
// same run. Prints both throughputs in MB/s and their ratio.
//   combine_bench [--scans-per-file N] [--channels-per-file C]
//   (defaults 500,000 and 8)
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

using namespace mergelybench;

namespace {

constexpr int kGroups = 4;
constexpr int kFiles = 10;
int gChannels = 8;

std::string Name(const std::string& base, int key, int n) {
    return base + "g" + std::to_string(key) + "_" + std::to_string(n) + ".kqd";
}

} // namespace

int main(int argc, char** argv) {
    int scans = 500000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--scans-per-file")) scans = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--channels-per-file")) gChannels = std::atoi(argv[i + 1]);
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("combine_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string base = folder.string() + "/";

    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n) {
            SourceFile source;
            source.fileNumber = (int64_t{key} << 32) | n;
            source.first = n == 1;
            source.last = n == kFiles;
            source.unitIdentity = 1;
            source.firstScan = (n - 1LL) * scans;
            source.scans = scans;
            source.channels = gChannels;
            if (!GenerateSource(Name(base, key, n), source)) {
                std::fprintf(stderr, "combine_bench: cannot generate the measurement\n");
                std::filesystem::remove_all(folder);
                return 1;
            }
        }

    long long sourceBytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n)
            CopyBytes(Name(base, key, n), Name(base, key, n) + ".copy", &sourceBytes);
    const double copySeconds = SecondsSince(start);
    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n)
            std::filesystem::remove(Name(base, key, n) + ".copy");

    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    start = std::chrono::steady_clock::now();
    const int result = RunMergely({"/IFN=" + Name(base, 1, 1), "/TYP=1", "/SWF=0"}, viewer, status);
    const double combineSeconds = SecondsSince(start);
    long long outputBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".kqc") outputBytes += entry.file_size();
    std::filesystem::remove_all(folder);
    if (result != 0) {
        std::fprintf(stderr, "combine_bench: combining failed with %d\n", result);
        return 1;
    }

    const double copyRate = sourceBytes / copySeconds / 1e6;
    const double combineRate = sourceBytes / combineSeconds / 1e6;
    std::printf("combine_bench: %d groups x %d files x %d channels x %d scans, %.1f MB of source, "
                "%.1f MB combined\n",
                kGroups, kFiles, gChannels, scans, sourceBytes / 1e6, outputBytes / 1e6);
    std::printf("  combine: %.2f s, %.1f MB/s of source\n", combineSeconds, combineRate);
    std::printf("  copy:    %.2f s, %.1f MB/s\n", copySeconds, copyRate);
    std::printf("  ratio: %.2f of the copy (goal 0.5)\n", combineRate / copyRate);
    return 0;
}
