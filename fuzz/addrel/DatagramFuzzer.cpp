// Arbitrary bytes as a unit's search record and as its answer to a set
// request, taken the way the tool takes a received datagram.
#include "UnitReplyCheck.h"
#include "addrel/CGZrUdp.h"
#include "addrel/UnitTexts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
constexpr USHORT kPort = 34323;

// The texts of a unit-list row, in the row's field sizes.
void FormRow(const UnitRecord& record) {
    char serial[10], model[15], version[7], option[64], mac[20], address[16];
    SerialNumberText(record.serialNumber, serial, sizeof serial);
    ModelText(record.modelCode, model, sizeof model);
    FirmwareText(record.firmwareVersion, version, sizeof version);
    OptionText(record.optionBits, option, sizeof option);
    MacAddressText(record.macAddress, mac, sizeof mac);
    const NetworkSettingsBlock& b = record.settings;
    for (DWORD word : {b.address, b.mask, b.gateway, b.dnsServers[0], b.dnsServers[1]})
        AddressText(word, address, sizeof address);
    // The block's texts are C strings once ended within their fields.
    for (const char* text : {b.hostName, b.domain, b.suffixes[0], b.suffixes[1]}) {
        DWORD word;
        ParseAddressText(text, &word);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int received = static_cast<int>(std::min<size_t>(size, 65536));

    UnitRecord record;
    std::memset(&record, 0, sizeof record);
    IsUnitAnswer(data, received, kPort, kPort, {kUnitCommandSearch, sizeof record, false, 0});
    std::memcpy(&record, data, std::min(size, sizeof record));
    UnitRecordToHostOrder(&record);
    TerminateSettingsTexts(&record.settings);
    FormRow(record);
    NetworkSettingsBlock block = record.settings;
    CGZrUdp::CheckNetworkConfig(&block);

    UnitSetReply reply;
    std::memset(&reply, 0, sizeof reply);
    IsUnitAnswer(data, received, kPort, kPort,
                 {kUnitCommandSet, sizeof reply, true, record.serialNumber});
    std::memcpy(&reply, data, std::min(size, sizeof reply));
    SetReplyToHostOrder(&reply);
    CGZrUdp::CheckNetworkConfig(&reply.settings);

    // The whole input as a typed address.
    std::string typed(reinterpret_cast<const char*>(data), size);
    DWORD word;
    ParseAddressText(typed.c_str(), &word);
    return 0;
}
