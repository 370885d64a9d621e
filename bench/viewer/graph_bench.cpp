// Redraws one trend graph 1920 pixels wide (offscreen) over 32 int16
// channels of 5,000,000 samples each in memory, in four zones of eight
// channels: a full redraw at zooms 1, 10, 100 and 1000 and a strip repaint
// after a short scroll, with the channels' block summaries and with the
// plain scan of every sample, pairs alternating; the range queries the
// waveforms make are timed apart from the whole redraw. The same redraws
// run again with the alarm strips shown (four levels per channel), the
// strips asking for alarms per zoom step from the summaries or by the
// plain scan; the alarm queries of every channel's strips are timed apart
// (the groups lie one over another, so a redraw asks only the top one's). Then one channel's
// summary build against one plain scan of it. Medians of the pairs, wall and CPU time, on all cores
// and on one.
//   viewer_graph_bench [--samples N] [--pairs N]
#include "GAlarm.h"
#include "GGraphData.h"
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GLeftComboYAxis.h"
#include "GTrendAxis.h"
#include "GTrendGraph.h"

#include "gadget/GRoot.h"
#include "gadget/GRootMaster.h"
#include "gadget/GScrollBar.h"

#include "platform/Loop.h"

#include "PairedRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <sched.h>
#include <string>
#include <vector>

using kqbench::Median;

namespace {

constexpr int kChannels = 32;
constexpr int kZones = 4;
constexpr int kGraphWidth = 1920;
constexpr LONG kTypeInt16 = 0x0002;
volatile int g_bits;

struct Times {
    double wall = 0, cpu = 0;
};

double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

Times Time(const std::function<void()>& work) {
    const double cpu = CpuNow();
    const auto start = std::chrono::steady_clock::now();
    work();
    Times t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = CpuNow() - cpu;
    return t;
}

// A display channel whose samples are always shown, all of its buffer.
class BenchChannel : public CGKQChannel {
public:
    BenchChannel() : CGKQChannel(nullptr, 0) {}
    int IsShownWithChannel() override { return 1; }
    LONGLONG GetSampleCount64() override { return GetSampleCount(); }
    int GetSampleCount() override {
        CGKQChannelData* data = GetChannelData();
        return data ? data->GetSampleCount() : 0;
    }
};

// Slow signals with a little noise; no-value gaps, over-range samples and
// alarm runs sprinkled.
void Fill(CGKQChannelData* data, int channel, int count) {
    BYTE* p = data->Buffer();
    unsigned noise = 2654435761u * (channel + 1);
    const double period = 20000.0 * (1 + channel % 7);
    for (int i = 0; i < count; ++i, p += 4) {
        noise = noise * 1103515245u + 12345u;
        int v = static_cast<int>(12000 * std::sin(i / period + channel) +
                                 static_cast<int>((noise >> 16) % 400) - 200);
        uint16_t status = 0;
        if (i % 50021 < 20)
            status = 0x0300; // no value
        else if (i % 100003 == 7)
            status = 0x8600; // over range
        else if (i % 70001 < 300)
            status = 1u << ((i / 300 + channel) % 4); // one of four alarm levels
        const int16_t value = static_cast<int16_t>(v);
        std::memcpy(p, &status, 2);
        std::memcpy(p + 2, &value, 2);
    }
}

struct Bench {
    std::vector<std::unique_ptr<BenchChannel>> channels;
    CGRoot* root = nullptr;
    CGTrendGraph* graph = nullptr;
    CGGraphScreen* screen = nullptr;
    CGTrendAxis* time = nullptr;
    CGAlarmGroupManager* alarms = nullptr;
};

// The queries a redraw makes: a min-max per column from zoom 10 (asked
// for all of a waveform's columns at once, as it draws them), else every
// visible sample.
void Queries(Bench& b) {
    const long long z = b.time->GetZoom();
    std::vector<double> lows, highs;
    std::vector<int> states;
    for (int i = 0; i < b.screen->GetWaveformCount(); ++i) {
        CGGraphData* wave = b.screen->GetWaveform(i);
        CGChannel* ch = wave->GetChannel();
        long long first, last;
        wave->GetDrawRange(first, last);
        double v;
        int status;
        if (z >= 10) {
            const int n = static_cast<int>((last - first) / z + 1);
            lows.resize(n);
            highs.resize(n);
            states.resize(n);
            ch->GetMinMaxColumns(first, z, z + 1, n, lows.data(), highs.data(), states.data());
        } else {
            for (long long a = first; a <= last; ++a)
                ch->GetValue(a, &v, &status);
        }
    }
}

// The alarm queries the strips make: the alarm bits of every zoom step of
// the visible range, for every channel (each channel's group asks them when
// it is drawn).
void AlarmQueries(Bench& b) {
    const long long z = std::max<long long>(1, b.time->GetZoom());
    for (int i = 0; i < b.screen->GetWaveformCount(); ++i) {
        CGGraphData* wave = b.screen->GetWaveform(i);
        CGChannel* ch = wave->GetChannel();
        long long first, last;
        wave->GetDrawRange(first, last);
        int bits = 0;
        for (long long a = first; a <= last; a += z)
            bits |= ch->GetAlarmBitsInRange(a, a + z - 1);
        g_bits = bits;
    }
}

struct Result {
    std::vector<double> wall[2], cpu[2];
    void Add(int side, const Times& t) {
        wall[side].push_back(t.wall * 1000);
        cpu[side].push_back(t.cpu * 1000);
    }
};

void Report(const char* what, Result& r) {
    const double on = Median(r.wall[0]), off = Median(r.wall[1]);
    std::printf("    %-22s summaries %8.3f ms wall %8.3f ms CPU | plain scan %8.3f ms wall %8.3f "
                "ms CPU | plain/summaries %6.1f x\n",
                what, on, Median(r.cpu[0]), off, Median(r.cpu[1]), off / std::max(on, 1e-6));
}

void Measure(Bench& b, int pairs, int samples, const char* cores) {
    std::printf("  %s:\n", cores);
    CDC* back = b.root->GetBackContext();
    double redrawAt10 = 0, worstRedraw = 0, queriesAt1000[2] = {0, 0};
    for (int zoom : {1, 10, 100, 1000}) {
        b.graph->SetZoom(zoom);
        b.graph->ScrollTo(std::max(0, samples / std::abs(zoom) / 3), 0);
        Result redraw, queries;
        for (int p = 0; p < pairs; ++p)
            for (int side = 0; side < 2; ++side) {
                CGKQChannelData::SetRangeSummariesEnabled(side == 0);
                redraw.Add(side, Time([&] { b.screen->DrawTree(back); }));
                queries.Add(side, Time([&] { Queries(b); }));
            }
        CGKQChannelData::SetRangeSummariesEnabled(true);
        char label[64];
        std::snprintf(label, sizeof label, "zoom %d redraw", zoom);
        Report(label, redraw);
        std::snprintf(label, sizeof label, "zoom %d queries", zoom);
        Report(label, queries);
        std::printf("    %-22s summaries %8.3f ms | plain scan %8.3f ms\n", "  drawing (redraw-q)",
                    Median(redraw.wall[0]) - Median(queries.wall[0]),
                    Median(redraw.wall[1]) - Median(queries.wall[1]));
        if (zoom == 10) redrawAt10 = Median(redraw.wall[0]);
        worstRedraw = std::max(worstRedraw, Median(redraw.wall[0]));
        if (zoom == 1000) {
            queriesAt1000[0] = Median(queries.wall[0]);
            queriesAt1000[1] = Median(queries.wall[1]);
        }
    }
    // A strip of 100 pixels at zoom 1000: scroll back and forth.
    Result strip;
    int x = b.screen->m_scrollX;
    for (int p = 0; p < pairs; ++p)
        for (int side = 0; side < 2; ++side) {
            CGKQChannelData::SetRangeSummariesEnabled(side == 0);
            x = x == 100 ? 200 : 100;
            strip.Add(side, Time([&] { b.graph->SetScrollX(x); }));
        }
    CGKQChannelData::SetRangeSummariesEnabled(true);
    Report("strip of 100 px", strip);
    std::printf("    goals: worst redraw / redraw at zoom 10 = %.2f (at most 3); queries at zoom "
                "1000 plain/summaries = %.1f x (at least 10); worst full redraw %.2f ms (under "
                "16)\n",
                worstRedraw / std::max(redrawAt10, 1e-6),
                queriesAt1000[1] / std::max(queriesAt1000[0], 1e-6), worstRedraw);
    const double spread = worstRedraw / std::max(redrawAt10, 1e-6);
    const double speedup = queriesAt1000[1] / std::max(queriesAt1000[0], 1e-6);
    std::printf("goal|Trend graph worst redraw ÷ zoom 10, %s|%.2f||3|%s\n", cores, spread,
                spread <= 3 ? "met" : "MISSED");
    std::printf("goal|Trend graph zoom 1000 queries plain ÷ summaries, %s|%.1f||10|%s\n", cores,
                speedup, speedup >= 10 ? "met" : "MISSED");
    std::printf("goal|Trend graph worst full redraw ms, %s|%.2f||16|%s\n", cores, worstRedraw,
                worstRedraw < 16 ? "met" : "MISSED");

    // The same redraws with the alarm strips shown.
    b.graph->ShowAlarms(1);
    b.graph->ArrangeTree();
    double alarmAt10 = 0, alarmWorst = 0, alarmQueriesAt1000[2] = {0, 0};
    for (int zoom : {1, 10, 100, 1000}) {
        b.graph->SetZoom(zoom);
        b.graph->ScrollTo(std::max(0, samples / std::abs(zoom) / 3), 0);
        Result redraw, queries;
        const int alarmPairs = zoom >= 100 ? std::max(1, pairs / 2) : pairs;
        for (int p = 0; p < alarmPairs; ++p)
            for (int side = 0; side < 2; ++side) {
                CGKQChannelData::SetRangeSummariesEnabled(side == 0);
                redraw.Add(side, Time([&] { b.screen->DrawTree(back); }));
                queries.Add(side, Time([&] { AlarmQueries(b); }));
            }
        CGKQChannelData::SetRangeSummariesEnabled(true);
        char label[64];
        std::snprintf(label, sizeof label, "zoom %d with alarms", zoom);
        Report(label, redraw);
        std::snprintf(label, sizeof label, "zoom %d alarm queries", zoom);
        Report(label, queries);
        if (zoom == 10) alarmAt10 = Median(redraw.wall[0]);
        if (zoom == 1000) {
            alarmQueriesAt1000[0] = Median(queries.wall[0]);
            alarmQueriesAt1000[1] = Median(queries.wall[1]);
        }
        alarmWorst = std::max(alarmWorst, Median(redraw.wall[0]));
    }
    b.graph->ShowAlarms(0);
    b.graph->ArrangeTree();
    const double alarmSpread = alarmWorst / std::max(alarmAt10, 1e-6);
    const double alarmSpeedup = alarmQueriesAt1000[1] / std::max(alarmQueriesAt1000[0], 1e-6);
    std::printf("goal|Trend graph with alarm strips worst redraw ÷ zoom 10, %s|%.2f||3|%s\n", cores,
                alarmSpread, alarmSpread <= 3 ? "met" : "MISSED");
    std::printf("goal|Trend graph with alarm strips worst full redraw ms, %s|%.2f||16|%s\n", cores,
                alarmWorst, alarmWorst < 16 ? "met" : "MISSED");
    std::printf(
        "goal|Trend graph alarm strip queries zoom 1000 plain ÷ summaries, %s|%.1f||10|%s\n", cores,
        alarmSpeedup, alarmSpeedup >= 10 ? "met" : "MISSED");

    // One channel's summaries against one plain scan of it.
    Result build;
    CGKQChannelData* data = b.channels[0]->GetChannelData();
    for (int p = 0; p < pairs; ++p) {
        data->Buffer(); // drops the summaries
        build.Add(0, Time([&] { data->BuildRangeSummaries(); }));
        CGKQChannelData::SetRangeSummariesEnabled(false);
        double lo, hi;
        int status;
        build.Add(1, Time([&] { b.channels[0]->GetMinMax(0, samples - 1, &lo, &hi, &status); }));
        CGKQChannelData::SetRangeSummariesEnabled(true);
    }
    std::printf("    %-22s build %8.3f ms wall %8.3f ms CPU | plain scan %8.3f ms wall %8.3f ms "
                "CPU | build/scan %.2f (at most 1)\n",
                "one channel", Median(build.wall[0]), Median(build.cpu[0]), Median(build.wall[1]),
                Median(build.cpu[1]),
                Median(build.wall[0]) / std::max(Median(build.wall[1]), 1e-6));
    const double buildRatio = Median(build.wall[0]) / std::max(Median(build.wall[1]), 1e-6);
    std::printf("goal|Channel summary build ÷ plain scan, %s|%.2f||1|%s\n", cores, buildRatio,
                buildRatio <= 1 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    int samples = 5000000, pairs = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--samples") == 0) samples = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--pairs") == 0) pairs = std::atoi(argv[i + 1]);
    }
    if (samples < 2000000 || pairs < 1) {
        std::fprintf(stderr,
                     "viewer_graph_bench: --samples at least 2000000, --pairs at least 1\n");
        return 2;
    }
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();

    Bench b;
    const auto made = std::chrono::steady_clock::now();
    for (int c = 0; c < kChannels; ++c) {
        auto ch = std::make_unique<BenchChannel>();
        KQFileChannelR0102 r{};
        r.type = kTypeInt16;
        ch->SetRecord(r, c);
        ch->ComputeScale();
        auto* data = new CGKQChannelData(ch.get(), 0);
        if (!data->AllocateSamples(samples, 2)) {
            std::fprintf(stderr, "viewer_graph_bench: no memory for the samples\n");
            return 1;
        }
        Fill(data, c, samples);
        data->BuildRangeSummaries();
        b.channels.push_back(std::move(ch));
    }
    std::printf("viewer_graph_bench: %d channels x %d int16 samples (%.0f MB) made in %.1f s; "
                "graph %d px wide; median of %d pairs\n",
                kChannels, samples, kChannels * 4.0 * samples / 1e6,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count(),
                kGraphWidth, pairs);

    b.root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x02404040, nullptr, FALSE);
    if (!b.root->AllocateBackDC(nullptr, CRect(0, 0, kGraphWidth, 720))) return 1;
    b.graph = new CGTrendGraph(b.root, 10, GS_ACTIVE, 0, 0, kGraphWidth, 720, 2, 16, 14, samples);
    b.screen = new CGGraphScreen(b.graph, 11, GS_ACTIVE, 0x808080, 0x606060, samples);
    new CGHScrollBar(b.graph, 12, 0, 0, 0, 0, 16, 20);
    b.time = new CGTrendAxis(b.graph, 13, GS_ACTIVE, 0, 0, 0, 5, 0x02FFFFFF, 151, 152);
    b.graph->SetMarkStrip(new CGPrimitive(b.graph, 14, GS_ACTIVE, 0, 0, 0, 8), nullptr);
    b.graph->SetTripArea(new CGPrimitive(b.graph, 15, GS_ACTIVE, 0, 0, 0, 0), nullptr);
    const int zoneHeight = 600 / kZones;
    std::vector<CGYAxis*> axes;
    for (int z = 0; z < kZones; ++z) {
        auto* axis = new CGLeftComboYAxis(b.graph, 20 + z, GS_ACTIVE, 0, 20 + z * zoneHeight, 5,
                                          zoneHeight, 0x02FFFFFF);
        axis->SetDoubleRange(-16000, 16000);
        axes.push_back(axis);
    }
    for (int c = 0; c < kChannels; ++c)
        new CGGraphData(b.screen, 30 + c, GS_ACTIVE, 1, b.time, axes[c % kZones],
                        b.channels[c].get(), 0x00FF00 + c * 0x040000);
    // Alarm strips of four levels per channel, hidden until their pass.
    b.alarms = new CGAlarmGroupManager(b.screen, 16, GS_ACTIVE);
    for (int c = 0; c < kChannels; ++c) {
        auto* group = new CGAlarmGroup(b.alarms, c, GS_ACTIVE);
        for (int level = 0; level < 4; ++level)
            new CGAlarm(group, level, GS_ACTIVE, 0, 0, 100, 3, 0x0200FF00 + c * 0x040000, b.time,
                        b.channels[c].get(), level);
    }
    b.graph->ShowAlarms(0);
    b.graph->SetZoneMode(4);
    b.graph->ArrangeTree();
    std::printf("  plot %d px wide\n", b.screen->GetWidth());

    Measure(b, pairs, samples, "all cores");
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) Measure(b, pairs, samples, "one core");
    delete b.root;
    return 0;
}
