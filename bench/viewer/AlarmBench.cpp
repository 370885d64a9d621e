// Reads the alarm list of a generated measurement of 5,000,000 scans x 32
// int16 channels (one ring FIFO with PC and unit times), every channel with
// alarm settings and its alarms switching now and then, against reading the
// same file with cat (warm cache) in the same run. Pairs alternate; each side
// reports the median wall and CPU time of the pairs, on one core and on all,
// and the ratio of the medians (goal: at most 4).
// With --per-channel, the same intervals taken channel by channel (one walk
// of the file per channel) are timed once as well, for comparison.
//   viewer_alarm_bench [--scans N] [--pairs N] [--per-channel]
#include "GKQAlarmDataManager.h"
#include "GKQDocument.h"

#include "BenchSource.h"
#include "KqFixture.h"
#include "PairedRun.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kqbench;

namespace {

constexpr int kChannels = 32;

// Channel c's alarm bits at scan k: level 1 on for a while every 40,000
// scans (shifted per channel), level 2 now and then inside it.
USHORT AlarmBits(long long k, int c) {
    const long long phase = (k + c * 1237LL) % 40000;
    USHORT bits = phase < 3000 ? 1 : 0;
    if (phase > 1000 && phase < 1500 && c % 3 == 0) bits |= 2;
    return bits;
}

bool GenerateAlarmFile(const std::string& path, int scans) {
    const int scanBytes = 8 + 8 + kChannels * 4;
    kqfixture::File f = kqfixture::PlainChannelFile(kqfixture::Order::Little, kChannels);
    for (kqfixture::Channel& ch : f.channels) {
        ch.alarms[0].type = 1;
        ch.alarms[1].type = 3;
        ch.alarms[2].type = 2;
    }
    f.guid.fill(5);
    f.fileNumber = 1;
    const long long firstMs = int64_t{kStartSeconds} * 1000;
    const long long lastMs = firstMs + (scans - 1) * 100LL;
    f.startPC = firstMs;
    f.endPC = lastMs;
    f.startTime[0] = static_cast<int32_t>(firstMs / 1000);
    f.endTime[0] = static_cast<int32_t>(lastMs / 1000);
    f.endTime[1] = static_cast<int32_t>(lastMs % 1000);
    auto image = kqfixture::BuildHeader(f, kqfixture::HostOrder());
    return WriteSingleFifoFile(
        path, image, 0, scans, kChannels, scanBytes, f.startTime, f.endTime,
        [&](long long k, char* p) {
            const int64_t pc = kStartPC + k * 100;
            const long long ms = firstMs + k * 100;
            const int32_t t[2] = {static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000)};
            std::memcpy(p, &pc, 8);
            std::memcpy(p + 8, t, 8);
            for (int c = 0; c < kChannels; ++c) {
                const SHORT v[2] = {static_cast<SHORT>(AlarmBits(k, c)), Value(k, c)};
                std::memcpy(p + 16 + c * 4, v, 4);
            }
        });
}

// Alternating pairs of the alarm read against cat; false when a side failed.
bool Measure(const std::string& path, int pairs, const char* cores) {
    CGKQDocument doc(nullptr);
    if (!doc.OpenDocument(path.c_str())) return false;
    int alarms = 0;
    const PairedFigures f = RunPairs(
        [&] {
            return InProcess([&] {
                auto* manager = new CGKQAlarmDataManager(&doc, 99);
                manager->SetPath(path.c_str());
                manager->ReadAlarms();
                alarms = manager->GetChildCount();
                delete manager;
                return alarms > 0;
            });
        },
        [&] {
            return RunProgram({"/bin/cat", path}, false);
        },
        pairs);
    if (!f.ok) return false;
    std::printf("  %s: cat %.3f s wall %.3f s CPU; ReadAlarms (%d alarms) %.3f s wall %.3f s CPU;"
                " ratio %.2f wall (%.2f-%.2f) %.2f CPU (goal 4)\n",
                cores, f.baseWall, f.baseCpu, alarms, f.wall, f.cpu, 1 / f.median, 1 / f.high,
                1 / f.low, f.cpu / std::max(f.baseCpu, 1e-6));
    // cat's speed over the read's: at least 1/4 meets the goal.
    PrintGoal(std::string("ReadAlarms 32 ch ÷ cat, ") + cores, f, 0.25);
    return true;
}

// The intervals of every channel, one extraction call (one walk of the
// file) per channel; the seconds it took, or -1.
double PerChannelSeconds(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    CFilacio file;
    if (file.openReadFileInfo(path.c_str()) != 0) return -1;
    std::vector<KQDllAlarmData> alarms(CGKQAlarmDataManager::kCapacity);
    int count = 0;
    for (int c = 0; c < kChannels; ++c) {
        KQFileChannelR0102 r{};
        if (file.GetKqFileChannelInfo(c, &r) != 0) return -1;
        const int rc = file.GetKqFileChAlarmData(r.unitIndex, r.fifoIndex, r.scanPosition, r.number,
                                                 (r.type & 0xFF) + 2, 4, r.alarms, alarms.data(),
                                                 &count, CGKQAlarmDataManager::kCapacity);
        if (rc != 0) return -1;
    }
    return SecondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    int scans = 5000000, pairs = 5;
    bool perChannel = false;
    for (int i = 1; i < argc; ++i)
        perChannel = perChannel || !std::strcmp(argv[i], "--per-channel");
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--scans")) scans = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--pairs")) pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("viewer_alarm_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "alarms.kqd").string();
    if (!GenerateAlarmFile(path, scans)) {
        std::filesystem::remove_all(folder);
        std::fprintf(stderr, "viewer_alarm_bench: cannot generate the measurement\n");
        return 1;
    }
    std::printf("viewer_alarm_bench: %d channels with alarm settings x %d scans, %.1f MB,"
                " median of %d pairs\n",
                kChannels, scans, std::filesystem::file_size(path) / 1e6, pairs);
    std::fflush(stdout);
    bool ok = MeasureOneCoreThenAll([&](const char* cores) { return Measure(path, pairs, cores); });
    if (ok && perChannel) {
        const double seconds = PerChannelSeconds(path);
        ok = seconds >= 0;
        std::printf("  channel by channel (all cores, once): %.3f s wall\n", seconds);
    }
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "viewer_alarm_bench: a read failed\n");
        return 1;
    }
    return 0;
}
