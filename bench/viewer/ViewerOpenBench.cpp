// Opens a generated measurement of 5,000,000 scans x 32 int16 channels (one
// ring FIFO with PC and unit times) in the viewer's data document and loads
// the channels of its first group, against reading the same file with cat
// (warm cache) in the same run. Pairs alternate; each side reports the
// median wall and CPU time of the pairs, on one core and on all, and the
// ratio of the medians (goal: at most 3).
//   viewer_open_bench [--scans N] [--pairs N]
#include "GKQDocument.h"

#include "BenchSource.h"
#include "PairedRuns.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kqbench;
using viewerbench::OnOneCore;

namespace {

struct Times {
    double wall = 0;
    double cpu = 0;
};

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// cat file > /dev/null, without a shell.
bool Cat(const std::string& path, Times* t) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"cat", path.c_str(), nullptr};
    const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int rc =
        posix_spawnp(&child, "cat", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    t->wall = SecondsSince(start);
    t->cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Open(const std::string& path, Times* t) {
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    bool ok;
    {
        CGKQDocument doc(nullptr);
        ok = doc.OpenDocument(path.c_str()) && doc.LoadShownChannels(0);
    }
    t->wall = SecondsSince(start);
    t->cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    return ok;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Alternating pairs; false when a side failed.
bool Measure(const std::string& path, int pairs, const char* cores) {
    std::vector<double> catWall, catCpu, openWall, openCpu;
    Times t;
    if (!Cat(path, &t)) return false; // warms the cache
    for (int i = 0; i < pairs; ++i) {
        if (!Cat(path, &t)) return false;
        catWall.push_back(t.wall);
        catCpu.push_back(t.cpu);
        if (!Open(path, &t)) return false;
        openWall.push_back(t.wall);
        openCpu.push_back(t.cpu);
    }
    std::printf("  %s: cat %.3f s wall %.3f s CPU; open and load %.3f s wall %.3f s CPU;"
                " ratio %.2f wall %.2f CPU (goal 3)\n",
                cores, Median(catWall), Median(catCpu), Median(openWall), Median(openCpu),
                Median(openWall) / Median(catWall),
                Median(openCpu) / std::max(Median(catCpu), 1e-6));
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
    SourceFile source;
    source.fileNumber = 1;
    source.first = source.last = true;
    source.scans = scans;
    source.channels = 32;
    if (!GenerateSource(path, source)) {
        std::filesystem::remove_all(folder);
        std::fprintf(stderr, "viewer_open_bench: cannot generate the measurement\n");
        return 1;
    }
    std::printf("viewer_open_bench: 32 channels x %d scans, %.1f MB, median of %d pairs\n", scans,
                std::filesystem::file_size(path) / 1e6, pairs);
    std::fflush(stdout);
    // The one-core side first, in a child pinned to one core before this
    // process starts any worker thread (the load's threads are pinned too).
    bool ok = OnOneCore([&] {
        const bool done = Measure(path, pairs, "one core");
        std::fflush(stdout);
        return done;
    });
    ok = ok && Measure(path, pairs, "all cores");
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "viewer_open_bench: a read failed\n");
        return 1;
    }
    return 0;
}
