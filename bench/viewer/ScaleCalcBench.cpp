// Scale Calc. of the General Display Settings dialog over 32 channels of
// 5,000,000 int16 samples in memory (the smallest and largest value of
// every record of each channel) against a plain sum of the same sample
// bytes. Goal: at least a quarter of the plain loop's throughput. Pairs
// alternate; each side reports the median wall and CPU time of the pairs,
// on one core (a child process pinned to it) and on all.
//   viewer_scale_calc_bench [--samples N] [--channels N] [--pairs N]
#include "GDetailRoot.h"
#include "BenchChannel.h"

#include "PairedRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kqbench;

namespace {

using Channel = BenchChannel;

std::unique_ptr<Channel> MakeChannel(int c, int samples) {
    auto ch = MakeBenchChannel(c, samples, SampleStates::SkippedOnly);
    if (ch) ch->data->BuildRangeSummaries();
    return ch;
}

volatile double g_sink;
volatile unsigned long long g_bytes;

void ScaleCalc(std::vector<std::unique_ptr<Channel>>& channels, int samples) {
    double sum = 0;
    for (auto& ch : channels) {
        double lo = 0, hi = 0;
        ComputeScaleRange(ch->data, samples, lo, hi);
        sum += lo + hi;
    }
    g_sink = sum;
}

// The plain loop: every byte of every sample buffer added up.
void ByteSum(std::vector<std::unique_ptr<Channel>>& channels, int samples) {
    unsigned long long sum = 0;
    for (auto& ch : channels) {
        const BYTE* p = ch->data->Buffer();
        const size_t n = static_cast<size_t>(samples) * 4;
        for (size_t i = 0; i < n; ++i)
            sum += p[i];
    }
    g_bytes = sum;
}

bool Measure(std::vector<std::unique_ptr<Channel>>& channels, int samples, int pairs,
             const char* cores) {
    std::printf("%s:\n", cores);
    const PairedFigures f = RunPairs(
        [&] {
            return InProcess([&] {
                ScaleCalc(channels, samples);
                return true;
            });
        },
        [&] {
            return InProcess([&] {
                ByteSum(channels, samples);
                return true;
            });
        },
        pairs);
    const double mb = static_cast<double>(channels.size()) * samples * 4 / 1e6;
    std::printf("  Scale Calc. %.2f ms wall %.2f ms CPU (%.0f MB/s); byte sum %.2f ms wall %.2f ms"
                " CPU (%.0f MB/s); Scale Calc./byte sum throughput %.2f (goal at least 0.25)\n",
                f.wall * 1e3, f.cpu * 1e3, mb / std::max(f.wall, 1e-9), f.baseWall * 1e3,
                f.baseCpu * 1e3, mb / std::max(f.baseWall, 1e-9), f.median);
    PrintGoal(std::string("scale calc vs byte sum, ") + cores, f, 0.25);
    return f.ok;
}

} // namespace

int main(int argc, char** argv) {
    int samples = 5000000, count = 32, pairs = 7;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--samples")) samples = std::max(1000, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--channels")) count = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--pairs")) pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    std::vector<std::unique_ptr<Channel>> channels;
    for (int c = 0; c < count; ++c) {
        channels.push_back(MakeChannel(c, samples));
        if (!channels.back()) {
            std::fprintf(stderr, "viewer_scale_calc_bench: no memory for the samples\n");
            return 1;
        }
    }
    std::printf("viewer_scale_calc_bench: %d channels x %d int16 samples, median of %d pairs\n",
                count, samples, pairs);
    std::fflush(stdout);
    bool ok = InChild(
                  [&] {
                      const bool done = Measure(channels, samples, pairs, "one core");
                      std::fflush(stdout);
                      return done;
                  },
                  true)
                  .ok;
    ok = Measure(channels, samples, pairs, "all cores") && ok;
    return ok ? 0 : 1;
}
