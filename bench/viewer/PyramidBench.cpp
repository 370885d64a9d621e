// The range summaries of the viewer's sample buffers against the plain scan
// of every sample, over 32 channels of 5,000,000 int16 samples in memory
// (slow signals with a little noise, over states, skipped samples and alarm
// bits sprinkled):
// - one channel's summary build against one plain scan of it (goal: the
//   build costs at most one scan);
// - the range queries of a 1920-pixel graph of the 32 channels at zooms 10,
//   100 and 1000 (one query per pixel column and channel), with the
//   summaries against the plain scan (goal at zoom 1000: 10 x faster).
// Pairs alternate; each side reports the median wall and CPU time of the
// pairs, on one core (a child process pinned to it) and on all.
//   pyramid_bench [--samples N] [--channels N] [--pairs N]
#include "BenchChannel.h"

#include "PairedRun.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kqbench;

namespace {

constexpr int kColumns = 1920;

using Channel = BenchChannel;

volatile double g_sink;

// One query per pixel column and channel, the columns of a graph scrolled
// to the middle of the samples, each channel asked for all of its columns
// at once as a waveform asks.
void Redraw(std::vector<std::unique_ptr<Channel>>& channels, int samples, long long zoom) {
    const long long columns = samples / zoom;
    const long long scroll = std::max(0LL, (columns - kColumns) / 2);
    double sum = 0;
    static double lo[kColumns], hi[kColumns];
    static int status[kColumns];
    for (auto& ch : channels) {
        ch->channel.GetMinMaxColumns(scroll * zoom, zoom, zoom, kColumns, lo, hi, status);
        for (int x = 0; x < kColumns; ++x)
            sum += lo[x] + hi[x];
    }
    g_sink = sum;
}

bool Measure(std::vector<std::unique_ptr<Channel>>& channels, int samples, int pairs,
             const char* cores) {
    std::printf("%s:\n", cores);
    // Built here, not before the one-core side forks: a worker pool started
    // before a fork does not survive into the child.
    for (auto& ch : channels)
        ch->data->BuildRangeSummaries();
    CGKQChannelData& one = *channels[0]->data;
    const PairedFigures build = RunPairs(
        [&] {
            return InProcess([&] {
                one.BuildRangeSummaries();
                return true;
            });
        },
        [&] {
            return InProcess([&] {
                CGKQChannelData::SetRangeSummariesEnabled(false);
                LONG lo = 0, hi = 0;
                int status = 0;
                one.GetMinMaxInt(0, samples - 1, &lo, &hi, &status);
                g_sink = lo + hi;
                CGKQChannelData::SetRangeSummariesEnabled(true);
                return true;
            });
        },
        pairs);
    std::printf(
        "  one channel: build %.2f ms wall %.2f ms CPU; plain scan %.2f ms wall %.2f ms CPU;"
        " build/scan %.2f wall %.2f CPU (goal at most 1)\n",
        build.wall * 1e3, build.cpu * 1e3, build.baseWall * 1e3, build.baseCpu * 1e3,
        build.wall / build.baseWall, build.cpu / std::max(build.baseCpu, 1e-6));
    for (long long zoom : {10LL, 100LL, 1000LL}) {
        const PairedFigures q = RunPairs(
            [&] {
                return InProcess([&] {
                    Redraw(channels, samples, zoom);
                    return true;
                });
            },
            [&] {
                return InProcess([&] {
                    CGKQChannelData::SetRangeSummariesEnabled(false);
                    Redraw(channels, samples, zoom);
                    CGKQChannelData::SetRangeSummariesEnabled(true);
                    return true;
                });
            },
            pairs);
        std::printf(
            "  zoom %4lld, %zu x %d queries: summaries %.3f ms wall %.3f ms CPU; plain %.3f ms"
            " wall %.3f ms CPU; plain/summaries %.1f wall%s\n",
            zoom, channels.size(), kColumns, q.wall * 1e3, q.cpu * 1e3, q.baseWall * 1e3,
            q.baseCpu * 1e3, q.median, zoom == 1000 ? " (goal at least 10)" : "");
    }
    return true;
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
        channels.push_back(MakeBenchChannel(c, samples, SampleStates::OverSkippedAndAlarms));
        if (!channels.back()) {
            std::fprintf(stderr, "pyramid_bench: no memory for the samples\n");
            return 1;
        }
    }
    std::printf("pyramid_bench: %d channels x %d int16 samples, median of %d pairs\n", count,
                samples, pairs);
    std::fflush(stdout);
    bool ok = MeasureOneCoreThenAll(
        [&](const char* cores) { return Measure(channels, samples, pairs, cores); });
    return ok ? 0 : 1;
}
