// A 16-bit channel held in memory for the viewer's benchmarks: a slow wave
// of the channel's own period with noise, and now and then a sample in
// another state.
#pragma once

#include "GKQChannel.h"
#include "GKQChannelData.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kqbench {

struct BenchChannel {
    CGKQChannel channel{nullptr, 0};
    CGKQChannelData* data = nullptr;
};

// The samples' other states: only a skipped sample now and then, or also
// over states and alarm bits (every ~20,000th sample an over state or a
// skipped one, every ~5,000th an alarm bit).
enum class SampleStates { SkippedOnly, OverSkippedAndAlarms };

// Channel c of `samples` samples; null when they cannot be held.
inline std::unique_ptr<BenchChannel> MakeBenchChannel(int c, int samples, SampleStates states) {
    auto ch = std::make_unique<BenchChannel>();
    KQFileChannelR0102 r{};
    r.type = 0x0002;
    r.number = c;
    ch->channel.SetRecord(r, c);
    ch->channel.ComputeScale();
    ch->data = new CGKQChannelData(&ch->channel, 0);
    if (!ch->data->AllocateSamples(samples, 2)) return nullptr;
    BYTE* p = ch->data->Buffer();
    uint32_t noise = 2463534242u + c;
    const double period = 200000.0 + 37000.0 * c;
    for (int i = 0; i < samples; ++i, p += 4) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const int16_t v =
            static_cast<int16_t>(20000 * std::sin(i * 6.283185307 / period) + (noise & 255) - 128);
        uint16_t word = 0;
        if (states == SampleStates::SkippedOnly) {
            if (noise % 20011 == 0) word = 0x0200;
        } else {
            if (noise % 20011 == 0)
                word = (noise >> 8) % 3 == 0 ? 0x0100 : (noise >> 8) % 3 == 1 ? 0x0200 : 0x8300;
            if (noise % 5003 == 0) word |= static_cast<uint16_t>(1u << (noise >> 20) % 8);
        }
        std::memcpy(p, &word, 2);
        std::memcpy(p + 2, &v, 2);
    }
    return ch;
}

} // namespace kqbench
