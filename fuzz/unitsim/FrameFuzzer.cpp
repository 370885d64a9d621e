// Decodes the input as a calibration request frame (for a unit of the
// version the first byte picks, as a handshake or not) and as an
// address-setting datagram, and formats the log lines the simulator would
// write for them: each must stay one line.
#include "unitsim/UnitSim.h"
#include "unitsim/Wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void CheckLine(unitsim::Channel channel, const std::string& text) {
    unitsim::LogEntry entry;
    entry.channel = channel;
    entry.text = text;
    if (unitsim::FormatLogLine(entry).find('\n') != std::string::npos) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const uint32_t kVersions[4] = {unitsim::kVersion10, unitsim::kVersion11,
                                          unitsim::kVersion13, 0x01000001};
    const uint32_t version = kVersions[data[0] & 3];
    const bool handshake = (data[0] & 4) != 0;
    ++data;
    --size;
    const unitsim::DecodedRequest frame = unitsim::DecodeRequest(data, size, handshake, version);
    CheckLine(unitsim::Channel::Tcp, frame.text);
    const unitsim::DecodedDatagram datagram = unitsim::DecodeDatagram(data, size);
    CheckLine(unitsim::Channel::Udp, datagram.text);
    // A decoded set request's settings go back out in the next search.
    if (datagram.complete && datagram.command == 2) {
        unitsim::UnitDescription unit;
        const std::vector<uint8_t> record = unitsim::EncodeUnitRecord(unit, datagram.network);
        if (record.size() != unitsim::kUnitRecordSize) std::abort();
    }
    return 0;
}
