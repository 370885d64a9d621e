// The Statistics window's recomputation over 32 channels of 5,000,000 int16
// samples each with no cursors set (the whole recording), against a plain
// loop that sums the same sample bytes. Pairs alternate; each side reports
// the median wall and CPU time, on one core (a child process pinned to it)
// and on all. Goal: at least a quarter of the plain loop's throughput.
//   viewer_statistics_bench [--samples N] [--pairs N]
#include "GKQCalculate.h"
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"
#include "GKQGroupData.h"

#include "BenchSource.h"
#include "PairedRun.h"

#include "gadget/GSDigitals.h"
#include "platform/MessageBox.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace kqbench;

namespace {

constexpr int kChannels = 32;
volatile uint64_t g_sink;

// Every channel's buffer replaced by samples of a slow wave with noise, a
// few over states and gaps among them; every pane's count set to match.
bool FillChannels(CGKQDocument& doc, int samples) {
    for (int c = 0; c < kChannels; ++c) {
        CGKQChannel* channel = doc.GetChannelManager()->FindChannel(c);
        CGKQChannelData* data = channel ? channel->GetChannelData() : nullptr;
        if (!data || !data->AllocateSamples(samples, 2)) return false;
        BYTE* p = data->Buffer();
        uint32_t noise = 2463534242u + c;
        for (int i = 0; i < samples; ++i, p += 4) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int16_t v = static_cast<int16_t>(
                20000 * std::sin(i * 6.283185307 / (200000.0 + 37000.0 * c)) + (noise & 255) - 128);
            const uint16_t word = noise % 20011 == 0 ? 0x0100 : noise % 30011 == 0 ? 0x8300 : 0;
            std::memcpy(p, &word, 2);
            std::memcpy(p + 2, &v, 2);
        }
    }
    CGKQGroupData* group = doc.CurrentGroup();
    if (!group) return false;
    for (int p = 0; p < CGKQGroupData::kPanes; ++p)
        if (group->Pane(p)[pane::kCount] > 0) group->Pane(p)[pane::kDataCount] = samples;
    return true;
}

// The plain baseline: every sample byte of every channel summed.
uint64_t SumBytes(CGKQDocument& doc) {
    uint64_t sum = 0;
    for (int c = 0; c < kChannels; ++c) {
        CGKQChannelData* data = doc.GetChannelManager()->FindChannel(c)->GetChannelData();
        const BYTE* p = data->GetBuffer();
        const size_t n = static_cast<size_t>(data->GetSampleCount()) * data->GetSampleSize();
        for (size_t i = 0; i < n; ++i)
            sum += p[i];
    }
    return sum;
}

bool Measure(CGKQDocument& doc, int samples, int pairs, const char* cores) {
    CGKQCalculateRoot root(nullptr, nullptr);
    root.ArrangeTree();
    const PairedFigures f = RunPairs(
        [&] {
            return InProcess([&] {
                root.GetCalculate()->Recompute(&doc);
                return root.GetCalculate()->GetRowCount() == kChannels;
            });
        },
        [&] {
            return InProcess([&] {
                g_sink = SumBytes(doc);
                return true;
            });
        },
        pairs);
    if (!f.ok) return false;
    const double bytes = static_cast<double>(kChannels) * samples * 4;
    std::printf("  %s: Recompute %.1f ms wall %.1f ms CPU (%.0f MB/s); plain byte sum %.1f ms"
                " wall %.1f ms CPU (%.0f MB/s); throughput ratio %.2f (%.2f-%.2f, goal at least"
                " 0.25)\n",
                cores, f.wall * 1e3, f.cpu * 1e3, bytes / f.wall / 1e6, f.baseWall * 1e3,
                f.baseCpu * 1e3, bytes / f.baseWall / 1e6, f.median, f.low, f.high);
    PrintGoal(std::string("statistics recompute / byte sum, ") + cores, f, 0.25);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int samples = 5000000, pairs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--samples")) samples = std::max(1000, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--pairs")) pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("viewer_statistics_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "stats.kqd").string();
    CGKQDocument doc(nullptr);
    const bool made = GenerateSingleSource(path, kChannels, 100) &&
                      doc.OpenDocument(path.c_str()) && doc.LoadShownChannels(0) &&
                      FillChannels(doc, samples);
    std::filesystem::remove_all(folder);
    if (!made) {
        std::fprintf(stderr, "viewer_statistics_bench: cannot make the channels\n");
        return 1;
    }
    std::printf("viewer_statistics_bench: %d channels x %d int16 samples, median of %d pairs\n",
                kChannels, samples, pairs);
    std::fflush(stdout);
    bool ok = InChild(
                  [&] {
                      const bool done = Measure(doc, samples, pairs, "one core");
                      std::fflush(stdout);
                      return done;
                  },
                  true)
                  .ok;
    ok = Measure(doc, samples, pairs, "all cores") && ok;
    return ok ? 0 : 1;
}
