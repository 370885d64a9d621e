// Builds datagram bytes the way the units send them, independently of the
// converters under test: every number written most significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class BigEndianWriter {
public:
    explicit BigEndianWriter(size_t size, uint8_t fill = 0) : m_bytes(size, fill) {}

    BigEndianWriter& Word(size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
        return *this;
    }
    BigEndianWriter& Long(size_t offset, uint64_t value) {
        Word(offset, static_cast<uint32_t>(value >> 32));
        return Word(offset + 4, static_cast<uint32_t>(value));
    }
    BigEndianWriter& Bytes(size_t offset, const void* data, size_t length) {
        std::memcpy(&m_bytes.at(offset), data, length);
        return *this;
    }
    BigEndianWriter& Text(size_t offset, const char* text) {
        return Bytes(offset, text, std::strlen(text) + 1);
    }
    // The header every datagram starts with.
    BigEndianWriter& Header(uint32_t length, uint32_t command, uint32_t version = 0x01010000,
                            uint32_t status = 0) {
        return Word(0, length).Word(8, 16).Word(12, version).Word(16, command).Word(20, status);
    }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The serial number long of nine 7-bit characters, the first in bits 56-62.
inline uint64_t PackSerial(const char* nine) {
    uint64_t value = 0;
    for (int i = 0; i < 9; ++i)
        value = (value << 7) | (static_cast<uint64_t>(nine[i]) & 0x7F);
    return value;
}
