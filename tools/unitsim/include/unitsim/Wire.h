// The simulated unit's own codec: a big-endian writer and a bounded reader,
// the replies it builds and the requests it decodes. Shared by the
// simulator, its tests and its fuzz target; the programs under test never
// use it, so a fault in their converters cannot cancel itself out here.
#pragma once

#include "unitsim/UnitSim.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace unitsim {

// Sizes on the wire.
constexpr size_t kTcpHeaderSize = 32;      // header and the 8 bytes behind it
constexpr uint32_t kTcpMaxLength = 0x6000; // largest frame a peer accepts
constexpr size_t kUnitInfoSize = 328;
constexpr size_t kCalibrationReplySize = 4936;
constexpr size_t kCalibrationRecordSize = 816;
constexpr size_t kUnitRecordSize = 496;
constexpr size_t kNetworkSettingsSize = 344;
constexpr size_t kUdpHeaderSize = 24;
constexpr size_t kSetSize = 392;
constexpr size_t kDisplaySize = 56;
constexpr size_t kReleaseSize = 48;
constexpr uint32_t kUdpVersion = 0x01010000;

// Fixed-size big-endian buffer; writes outside it are dropped.
class BeWriter {
public:
    explicit BeWriter(size_t size) : bytes_(size, 0) {}
    void Word(size_t at, uint32_t v);
    void Half(size_t at, uint16_t v);
    void Long(size_t at, uint64_t v); // high half first
    void Byte(size_t at, uint8_t v);
    void Bytes(size_t at, const void* data, size_t n);
    // NUL-terminated text cut to room - 1 characters.
    void Text(size_t at, const std::string& text, size_t room);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    bool Fits(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    std::vector<uint8_t> bytes_;
};

// Bounded big-endian reader; reads outside the data give 0 (and Has tells).
class BeReader {
public:
    BeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Has(size_t at, size_t n) const { return at <= size_ && n <= size_ - at; }
    size_t size() const { return size_; }
    uint32_t Word(size_t at) const;
    uint16_t Half(size_t at) const;
    uint64_t Long(size_t at) const;
    uint8_t Byte(size_t at) const;
    // Text up to its NUL within `room` bytes (or the end of the data).
    std::string Text(size_t at, size_t room) const;

private:
    const uint8_t* data_;
    size_t size_;
};

// Serial number: nine 7-bit characters, the first in bits 56-62.
uint64_t PackSerial(const std::string& text);
std::string UnpackSerial(uint64_t serial);
std::string FormatAddress(uint32_t address);
std::string FormatMac(const std::array<uint8_t, 6>& mac);

// Module kind: position of the module code in the calibrator's table of 19
// module codes, -1 when absent. Kinds 0-7 calibrate.
int ModuleKind(uint32_t code);
// Range codes of a calibratable kind, by range index (empty for others).
std::vector<uint32_t> RangeCodes(int kind);

// Largest length a peer's converter accepts for a reply code in the
// family of `version` (0 when it knows no such reply in that family).
uint32_t ReplyLimit(uint32_t replyCode, uint32_t version);
// The version stamp a calibrator puts on its requests after the handshake
// with a unit of version `unitVersion`.
uint32_t ExpectedRequestVersion(uint32_t unitVersion);

// ---- TCP replies (network order) -------------------------------------------

// A reply of `length` bytes with its header and result filled in.
BeWriter ReplyFrame(uint32_t length, uint32_t version, uint32_t sequence, uint32_t code,
                    uint32_t result);
std::vector<uint8_t> EncodeHandshakeReply(uint32_t version, uint32_t sequence);
std::vector<uint8_t> EncodeUnitInfoReply(const UnitDescription& unit,
                                         const std::array<ModuleSlot, 6>& modules, uint32_t version,
                                         uint32_t sequence);
std::vector<uint8_t> EncodeCalibrationReply(const std::array<ModuleSlot, 6>& modules,
                                            uint32_t version, uint32_t sequence);

// ---- UDP datagrams (network order) -----------------------------------------

void WriteNetworkSettings(BeWriter& out, size_t at, const NetworkSettings& settings);
NetworkSettings ReadNetworkSettings(const BeReader& in, size_t at);
std::vector<uint8_t> EncodeUnitRecord(const UnitDescription& unit, const NetworkSettings& settings);

// ---- Decoding what the programs under test send ------------------------------

// One TCP request frame as received: `size` bytes, its length word first.
struct DecodedRequest {
    uint32_t length = 0;
    uint32_t version = 0;
    uint32_t command = 0;
    uint32_t sequence = 0;
    std::string text;                    // one line
    std::vector<std::string> violations; // rules of the unit's family broken
};
// `handshake`: the first frame of a connection (a 1.0 handshake expected);
// otherwise the frame is checked against what a calibrator sends a unit of
// version `unitVersion`.
DecodedRequest DecodeRequest(const uint8_t* data, size_t size, bool handshake,
                             uint32_t unitVersion);

// One address-setting request as received.
struct DecodedDatagram {
    bool complete = false; // at least the bytes its command needs
    uint32_t length = 0;   // length word (0 when fewer than 4 bytes)
    uint32_t version = 0;
    uint32_t command = 0;
    uint32_t recordWord = 0;
    uint64_t serial = 0;
    std::array<uint8_t, 6> mac{};
    std::array<uint8_t, 2> patterns{};
    uint32_t word40 = 0, word44 = 0; // display pattern: +40, +44
    NetworkSettings network;         // set request
    std::string text;
};
DecodedDatagram DecodeDatagram(const uint8_t* data, size_t size);

} // namespace unitsim
