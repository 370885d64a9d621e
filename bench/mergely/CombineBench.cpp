// Combines a generated measurement of four groups (one per FIFO series) of
// ten files, each file one ring FIFO of 32 int16 channels (100 ms scans, PC
// and unit times), and copies the same source bytes in the same run. Prints
// both throughputs in MB/s and their ratio.
//   combine_bench [--scans-per-file N] [--channels-per-file C]
//   (defaults 500,000 and 32)
// A combined file holds at most 2 GB, so a run stops taking sets at that
// size; the combine's throughput counts the source files it combined.
#include "LinkFileInfo.h"
#include "MergelyJob.h"

#include "BenchSource.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace kqbench;

namespace {

constexpr int kGroups = 4;
constexpr int kFiles = 10;

std::string Name(const std::string& base, long long key, long long n) {
    return base + "g" + std::to_string(key) + "_" + std::to_string(n) + ".kqd";
}

// Bytes of one generated file: header, unit and FIFO heads, scan records.
long long FileBytesEstimate(int channels, int scans) {
    return 64 * 1024 + static_cast<long long>(scans) * (16 + 4LL * channels);
}

} // namespace

int main(int argc, char** argv) {
    int scans = 500000;
    int channels = 32;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--scans-per-file")) scans = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--channels-per-file")) channels = std::atoi(argv[i + 1]);
    }
    if (scans <= 0 || channels <= 0) {
        std::fprintf(stderr, "combine_bench: scans and channels must be positive\n");
        return 1;
    }
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    // The source and its copy are on disk together, then the source and the
    // combined file.
    const long long needed = 2LL * kGroups * kFiles * FileBytesEstimate(channels, scans);
    std::error_code spaceError;
    const auto space = std::filesystem::space(temp, spaceError);
    if (!spaceError && static_cast<long long>(space.available) < needed) {
        std::fprintf(stderr, "combine_bench: %.1f GB free in %s, the run needs about %.1f GB\n",
                     space.available / 1e9, temp.c_str(), needed / 1e9);
        return 1;
    }
    const std::filesystem::path folder = temp / ("combine_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string base = folder.string() + "/";
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "combine_bench: %s\n", what);
        std::filesystem::remove_all(folder);
        return 1;
    };

    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n) {
            SourceFile source;
            source.fileNumber = (int64_t{key} << 32) | n;
            source.first = n == 1;
            source.last = n == kFiles;
            source.unitIdentity = 1;
            source.firstScan = (n - 1LL) * scans;
            source.scans = scans;
            source.channels = channels;
            if (!GenerateSource(Name(base, key, n), source))
                return fail("cannot generate the measurement");
        }

    long long sourceBytes = 0;
    auto start = std::chrono::steady_clock::now();
    bool copied = true;
    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n)
            copied =
                CopyBytes(Name(base, key, n), Name(base, key, n) + ".copy", &sourceBytes) && copied;
    const double copySeconds = SecondsSince(start);
    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n)
            std::filesystem::remove(Name(base, key, n) + ".copy");
    if (!copied) return fail("cannot copy the measurement");

    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    start = std::chrono::steady_clock::now();
    const int result = RunMergely({"/IFN=" + Name(base, 1, 1), "/TYP=1", "/SWF=0"}, viewer, status);
    const double combineSeconds = SecondsSince(start);
    if (result != 0) {
        std::fprintf(stderr, "combine_bench: combining failed with %d\n", result);
        std::filesystem::remove_all(folder);
        return 1;
    }

    // The source files the combined file references are the bytes it read.
    long long outputBytes = 0, combinedSourceBytes = 0;
    int combinedFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".kqc") continue;
        outputBytes += static_cast<long long>(entry.file_size());
        CGKQLinkFileInfo output;
        if (output.ReadHeaders(entry.path().c_str()) != 0) return fail("cannot read the output");
        for (LONGLONG number : output.m_refFiles) {
            const auto path = Name(base, (number >> 32) & 0xFFFF, number & 0xFFFFFFFF);
            combinedSourceBytes += static_cast<long long>(std::filesystem::file_size(path));
            ++combinedFiles;
        }
    }
    std::filesystem::remove_all(folder);

    const double copyRate = sourceBytes / copySeconds / 1e6;
    const double combineRate = combinedSourceBytes / combineSeconds / 1e6;
    std::printf("combine_bench: %d groups x %d files x %d channels x %d scans, %.1f MB of source\n",
                kGroups, kFiles, channels, scans, sourceBytes / 1e6);
    std::printf("  combined %d of %d files (%.1f MB of source) into %.1f MB\n", combinedFiles,
                kGroups * kFiles, combinedSourceBytes / 1e6, outputBytes / 1e6);
    std::printf("  combine: %.2f s, %.1f MB/s of source\n", combineSeconds, combineRate);
    std::printf("  copy:    %.2f s, %.1f MB/s\n", copySeconds, copyRate);
    std::printf("  ratio: %.2f of the copy (goal 0.5)\n", combineRate / copyRate);
    return 0;
}
