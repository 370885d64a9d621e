// A test message written twice: in host order, and as the wire carries it,
// big-endian byte by byte. Both copies start from the same background of
// marker bytes, which stands for every byte field: a converter must turn
// one copy into the other exactly, leaving the background alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class MessageTwin {
public:
    explicit MessageTwin(std::size_t size) : host(size), wire(size) {
        for (std::size_t i = 0; i < size; ++i)
            host[i] = wire[i] = static_cast<std::uint8_t>(0x5A + i * 13);
    }

    // Numbers with a given value.
    void Half(std::size_t at, std::uint16_t value) { Put(at, value); }
    void Word(std::size_t at, std::uint32_t value) { Put(at, value); }
    void Long(std::size_t at, std::uint64_t value) { Put(at, value); }

    // Numbers with a distinct marker value of their own.
    void Half(std::size_t at) { Half(at, static_cast<std::uint16_t>(0x1200 + 3 * Next())); }
    void Word(std::size_t at) { Word(at, 0x21000010u + Next() * 0x00010203u); }
    void Long(std::size_t at) { Long(at, 0x3100000000000020ull + Next() * 0x0001020304050607ull); }
    void Words(std::size_t at, int count) {
        for (int i = 0; i < count; ++i)
            Word(at + 4 * static_cast<std::size_t>(i));
    }

    std::vector<std::uint8_t> host;
    std::vector<std::uint8_t> wire;

private:
    template <typename T> void Put(std::size_t at, T value) {
        std::memcpy(&host[at], &value, sizeof value);
        for (std::size_t i = 0; i < sizeof value; ++i)
            wire[at + i] = static_cast<std::uint8_t>(value >> (8 * (sizeof value - 1 - i)));
    }
    std::uint32_t Next() { return ++m_markers; }

    std::uint32_t m_markers = 0;
};

// The header of a request: +0 length, +8 24, +12 version, +16 sequence,
// +20 command as words, +24 a long.
inline void RequestHeader(MessageTwin& t, std::uint32_t length, std::uint32_t version,
                          std::uint32_t command) {
    t.Word(0, length);
    t.Word(8, 24);
    t.Word(12, version);
    t.Word(16);
    t.Word(20, command);
    t.Long(24);
}

// The header of a reply: words +0 to +28 but +4.
inline void ReplyHeader(MessageTwin& t, std::uint32_t length, std::uint32_t version,
                        std::uint32_t code) {
    t.Word(0, length);
    t.Word(8, 24);
    t.Word(12, version);
    t.Word(16);
    t.Word(20, code);
    t.Word(24);
    t.Word(28);
}

// -1 when equal, else the first offset that differs.
inline long FirstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return -2;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}
