// libFuzzer target: the input is written to a private file and opened as a
// data file; the alarm intervals of its channels are taken once with one
// walk per FIFO and once channel by channel, and both must leave the same
// buffer, count and results whenever no read failed.
#include "Filacio.h"

#include "FuzzInputFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The input's file in the run's private folder, which the helper removes
// when the process ends.
const std::string& InputPath() {
    static const std::string path = fuzzinput::InputPath("filacio-alarm-fuzz", "input.kqd");
    return path;
}

// Channels listed at most, so that a declared channel count cannot make a
// run long.
constexpr LONG kMaxChannels = 64;

void Compare(const std::vector<KQDllAlarmChannel>& list, int capacity, int already) {
    std::vector<KQDllAlarmData> one(capacity + 1), all(capacity + 1);
    int oneCount = already, allCount = already;
    std::vector<int> results;
    bool failed = false;
    {
        CFilacio file;
        if (file.openReadFileInfo(InputPath().c_str()) != 0) return;
        for (const KQDllAlarmChannel& c : list) {
            const int rc = file.GetKqFileChAlarmData(c.unit, c.fifo, c.scanPosition, c.channel,
                                                     c.sampleSize, c.alarmSettingCount, c.settings,
                                                     one.data(), &oneCount, capacity);
            results.push_back(rc);
            failed = failed || rc == FILE_ACCESS_READ;
        }
    }
    std::vector<KQDllAlarmChannel> many = list;
    {
        CFilacio file;
        if (file.openReadFileInfo(InputPath().c_str()) != 0) return;
        file.GetKqFileChsAlarmData(static_cast<LONG>(many.size()), many.data(), all.data(),
                                   &allCount, capacity, nullptr, nullptr);
    }
    for (const KQDllAlarmChannel& c : many)
        failed = failed || c.result == FILE_ACCESS_READ;
    if (failed) return; // after a failed read the two differ in what they keep
    bool same = oneCount == allCount &&
                std::memcmp(one.data(), all.data(), sizeof(KQDllAlarmData) * (capacity + 1)) == 0;
    for (std::size_t k = 0; k < many.size(); ++k)
        same = same && many[k].result == results[k];
    if (!same) {
        std::fprintf(stderr, "one walk per FIFO differs from channel-by-channel calls\n");
        std::abort();
    }
}

void OpenAndCompare(uint8_t shape) {
    std::vector<KQFileChannelR0102> records;
    {
        CFilacio file;
        if (file.openReadFileInfo(InputPath().c_str()) != 0) return;
        KQFileFacts facts{};
        file.GetKqFileFacts(&facts);
        for (LONG i = 0; i < std::min(facts.channelCount, kMaxChannels); ++i) {
            KQFileChannelR0102 r{};
            if (file.GetKqFileChannelInfo(i, &r) == 0) records.push_back(r);
        }
    }
    std::vector<KQDllAlarmChannel> list;
    for (KQFileChannelR0102& r : records)
        list.push_back(KQDllAlarmChannel{r.unitIndex, r.fifoIndex, r.scanPosition, r.number,
                                         (r.type & 0xFF) + 2, 4, r.alarms, 0, 0, 0});
    // The list reversed now and then, so that later channels come first.
    if (shape & 1) std::reverse(list.begin(), list.end());
    const int capacity = 1 + (shape >> 1) % 24;
    Compare(list, capacity, (shape & 0x80) ? capacity / 2 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::Put(InputPath(), data, size);
    // The last byte of the input shapes the list and the buffer as well.
    OpenAndCompare(size ? data[size - 1] : 0);
    std::remove(InputPath().c_str()); // nothing is left behind, however the run ends
    return 0;
}
