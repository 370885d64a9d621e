/*
 * Fills in a header description, then hands kqbench::WriteSingleFifoFile a lambda that computes
 * the scans one record at a time. Times, states and values follow from the scan number, the
 * channel and the channel count alone, so a run is repeatable and a file that begins where another
 * stopped carries the same waves on. TypeOf decides the record layout for ScanBytes, for the
 * header's channel table and for the lambda, so these three must go on asking it with the same
 * channel count.
 */
#include "BenchFile.h"

#include "BenchSource.h"
#include "Filacio.h"
#include "KqFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace convarobench {
namespace {
constexpr int32_t kStartSeconds = 1767225600;
constexpr int64_t kStartPC = int64_t{kStartSeconds} * 1000;
constexpr int kGroupSlots = 32;
constexpr int kMaxGroups = 50;

// Of every eight channels six int16, one int32, one float; of every 32 in
// files of more than 256 channels, so that a scan stays within the format's
// largest record.
int32_t TypeOf(int channel, int channels) {
    // With 16 channels, 14 % 8 = 6 makes channel 14 int32 and channel 15 float. With 300 channels
    // the same places are 30 and 31 of each 32.
    const int every = channels > 256 ? 32 : 8;
    const int at = channel % every;
    return at == every - 2   ? kqformat::kTypeInt32
           : at == every - 1 ? kqformat::kTypeFloat
                             : kqformat::kTypeInt16;
}

// The stored size includes the two-byte status, so 4 stored bytes leave 2 for the value; any other
// size is taken as a four-byte value.
int ValueBytes(int32_t type) {
    return kqformat::StoredSampleSize(type) == 4 ? 2 : 4;
}

// The status word of a sample: now and then over the range or another state.
uint16_t Status(long long k, int channel) {
    // The first match wins, so scan 0 of channel 0 (n = 0) gets 0x0100, and so does scan 159 of
    // channel 10: 159 * 31 + 70 = 4999.
    const long long n = k * 31 + channel * 7;
    if (n % 4999 == 0) return 0x0100;
    if (n % 7001 == 0) return 0x0200;
    if (n % 9973 == 0) return 0x8300;
    return 0;
}
} // namespace

int ScanBytes(int channels) {
    // PC and unit time take the first 16 bytes. Eight channels then give 16 + 6 * 4 + 2 * 6 = 52.
    int bytes = 16;
    for (int c = 0; c < channels; ++c)
        bytes += 2 + ValueBytes(TypeOf(c, channels));
    return bytes;
}

bool MakeMixedFile(const std::string& path, int channels, int records) {
    kqbench::SourceFile whole;
    whole.fileNumber = 42;
    whole.first = whole.last = true;
    whole.scans = records;
    whole.channels = channels;
    return MakeMixedFile(path, whole);
}

bool MakeMixedFile(const std::string& path, const kqbench::SourceFile& place) {
    const int channels = place.channels;
    const int records = place.scans;
    const long long first = place.firstScan;
    kqfixture::File f = kqfixture::PlainChannelFile(kqfixture::Order::Little, channels);
    f.guid.fill(7);
    f.fileNumber = place.fileNumber;
    f.startCondition = place.first ? 1 : 0;
    f.endCondition = place.last ? 1 : 2;
    f.units[0].identity = place.unitIdentity;
    f.comment = "Benchmark measurement";
    const long long firstMs = int64_t{kStartSeconds} * 1000 + first * 100;
    // The time of the last scan itself, not the end of its interval: 10 records end 900 ms after
    // the first.
    const long long lastMs = firstMs + (records - 1) * 100LL;
    f.startPC = firstMs;
    f.endPC = lastMs;
    f.startTime[0] = static_cast<int32_t>(firstMs / 1000);
    f.startTime[1] = static_cast<int32_t>(firstMs % 1000);
    f.endTime[0] = static_cast<int32_t>(lastMs / 1000);
    f.endTime[1] = static_cast<int32_t>(lastMs % 1000);
    int scanBytes = 16;
    for (int c = 0; c < channels; ++c) {
        kqfixture::Channel& ch = f.channels[static_cast<size_t>(c)];
        ch.type = TypeOf(c, channels);
        ch.decimals = c % 4;
        ch.tag = "TAG" + std::to_string(c);
        ch.comment = c % 3 ? "Pressure" : "Temp \"inner\"";
        ch.unitText = c % 2 ? "kPa" : "degC";
        // This sum must equal the distance the lambda below moves p, because the writer sets
        // records scanBytes apart.
        scanBytes += 2 + ValueBytes(ch.type);
    }
    // With 40 channels the second group shows channels 32 to 39 and its other 24 slots get channel
    // -1. Channels from 1600 on are in no group.
    for (int g = 0; g * kGroupSlots < channels && g < kMaxGroups; ++g) {
        kqfixture::Group group;
        group.name = "Group " + std::to_string(g + 1);
        for (int s = 0; s < kGroupSlots && g * kGroupSlots + s < channels; ++s) {
            kqfixture::Slot& slot = group.slots[static_cast<size_t>(s)];
            slot.shown = 1;
            slot.channel = g * kGroupSlots + s;
            slot.notation = s % 5 == 1 ? 1 : 0;
            slot.upper = 100;
        }
        for (int s = std::min(kGroupSlots, channels - g * kGroupSlots); s < kGroupSlots; ++s)
            group.slots[static_cast<size_t>(s)].channel = -1;
        f.groups.push_back(group);
    }
    for (int m = 1; m <= 4; ++m) {
        kqfixture::Mark mark;
        mark.flags = static_cast<int16_t>(m % 2 ? 0x0001 : 0x8001);
        // The offset is a multiple of 20 ms, so adding 30 never lands on a scan's time: 101
        // records put the marks at 2030, 4030, 6030 and 8030 ms.
        mark.pcTime = firstMs + (records - 1) * 100LL * m / 5 + 30;
        mark.text = "mark " + std::to_string(m);
        f.marks.push_back(mark);
    }
    auto image = kqfixture::BuildHeader(f, kqfixture::HostOrder());

    return kqbench::WriteSingleFifoFile(
        path, image, first, records, channels, scanBytes, f.startTime, f.endTime,
        [&](long long k, char* p) {
            const int64_t pc = kStartPC + k * 100;
            const long long ms = int64_t{kStartSeconds} * 1000 + k * 100;
            const int32_t t[2] = {static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000)};
            std::memcpy(p, &pc, 8);
            std::memcpy(p + 8, t, 8);
            p += 16;
            // Samples are 4 or 6 bytes long, so p moves by the size just written and values may
            // lie unaligned; hence memcpy instead of a cast pointer.
            for (int c = 0; c < channels; ++c) {
                const uint16_t status = Status(k, c);
                std::memcpy(p, &status, 2);
                const double wave = std::sin(static_cast<double>(k) * 0.001 * (c % 13 + 1));
                switch (TypeOf(c, channels)) {
                case kqformat::kTypeInt16: {
                    const int16_t v = static_cast<int16_t>(std::lround(20000 * wave));
                    std::memcpy(p + 2, &v, 2);
                    p += 4;
                    break;
                }
                case kqformat::kTypeInt32: {
                    // The factor stays below the int32 limit of 2147483647, as 20000 does for
                    // int16, so the peaks of the wave don't overflow.
                    const int32_t v = static_cast<int32_t>(std::lround(2e9 * wave));
                    std::memcpy(p + 2, &v, 4);
                    p += 6;
                    break;
                }
                default: {
                    const float v = static_cast<float>(wave * std::pow(10.0, c % 7 - 2));
                    std::memcpy(p + 2, &v, 4);
                    p += 6;
                    break;
                }
                }
            }
        });
}

} // namespace convarobench
