// The datagrams of the address-setting protocol: the tool broadcasts a
// request to the units' UDP port and each unit answers from that port.
//
// Every number is big-endian on the wire. A word is a 32-bit integer, a long
// a 64-bit integer sent high half first; byte fields (texts, the MAC address,
// reserved bytes) pass unchanged. An IPv4 address is one word with the first
// number of its dotted form in bits 24-31, so its wire bytes are a, b, c, d.
//
// The records below hold host values once converted. Each converter works in
// place on a whole datagram and turns exactly the numeric fields of its
// layout; the header's +4 bytes never change.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

// Commands of the header's +16 word.
constexpr DWORD kUnitCommandSearch = 1;
constexpr DWORD kUnitCommandSet = 2;
constexpr DWORD kUnitCommandDisplay = 3;
constexpr DWORD kUnitCommandRelease = 4;

// The header's +8 word and the protocol version of every request.
constexpr DWORD kUnitHeaderWord = 16;
constexpr DWORD kUnitProtocolVersion = 0x01010000;

// Option bits of UnitRecord +40.
constexpr DWORD kUnitOptionF4 = 0x00010000;
constexpr DWORD kUnitOptionF7 = 0x00020000;
constexpr DWORD kUnitOptionY2 = 0x00000002;
constexpr DWORD kUnitOptionY5 = 0x00000004;

// A unit is listed only when its model code lies in this family.
constexpr DWORD kUnitModelFirst = 0x00100000;
constexpr DWORD kUnitModelLast = 0x0010FFFF;

// One search fills at most this many records.
constexpr int kUnitTableSize = 256;

constexpr int kSettingsTextSize = 72;

struct UnitDatagramHeader {
    DWORD length;      // total length of the datagram in bytes
    BYTE reserved4[4]; // 0 in requests; passed unchanged
    DWORD headerWord;  // 16
    DWORD version;     // 0x01010000 in requests
    DWORD command;     // kUnitCommand*
    DWORD status;      // 0 in requests
};

struct NetworkSettingsBlock {
    DWORD length; // 344
    DWORD address;
    DWORD word8; // the tool sends 0
    DWORD mask;
    DWORD gateway;
    BYTE reserved20[4];
    char hostName[kSettingsTextSize];
    DWORD dhcp;             // 1 = obtain the address automatically
    DWORD dnsAutomatic;     // non-zero = obtain the DNS information automatically
    DWORD registerHostName; // non-zero = register the host name with a DNS server
    BYTE reserved108[4];
    char domain[kSettingsTextSize];
    DWORD dnsServerCount; // 2
    DWORD dnsServers[2];
    DWORD suffixCount; // 2
    char suffixes[2][kSettingsTextSize];
};

// A unit's answer to a search.
struct UnitRecord {
    UnitDatagramHeader header; // length word 0: an empty slot of the search table
    DWORD recordWord;          // sent back unchanged in set and release requests
    BYTE reserved28[4];
    DWORD word32;
    DWORD modelCode;        // bits 16-31 family, bits 0-15 special version
    DWORD optionBits;       // kUnitOption*
    DWORD firmwareVersion;  // major in bits 24-31, minor in bits 16-23
    ULONGLONG serialNumber; // nine 7-bit characters, the first in bits 56-62
    BYTE macAddress[8];     // the first 6 bytes
    NetworkSettingsBlock settings;
    DWORD words408[3];
    BYTE reserved420[76];
};

struct UnitSearchRequest {
    UnitDatagramHeader header;
};

struct UnitSetRequest {
    UnitDatagramHeader header;
    DWORD recordWord;
    BYTE reserved28[4];
    ULONGLONG serialNumber;
    BYTE macAddress[6];
    BYTE reserved46[2];
    NetworkSettingsBlock settings;
};

struct UnitDisplayRequest {
    UnitDatagramHeader header;
    ULONGLONG serialNumber;
    BYTE macAddress[6];
    BYTE reserved38[2];
    DWORD word40;     // 1
    DWORD word44;     // 200
    BYTE patterns[2]; // left and right digit, bit 0 segment a to bit 6 segment g
    BYTE reserved50[6];
};

struct UnitReleaseRequest {
    UnitDatagramHeader header;
    DWORD recordWord;
    BYTE reserved28[4];
    ULONGLONG serialNumber;
    BYTE macAddress[6];
    BYTE reserved46[2];
};

struct UnitSetReply {
    UnitDatagramHeader header;
    DWORD result; // 0 = stored, otherwise the unit's error code
    BYTE reserved28[4];
    ULONGLONG long32;
    BYTE reserved40[8];
    NetworkSettingsBlock settings;
};

// Never converted: only the two echoed bytes are read.
struct UnitDisplayReply {
    UnitDatagramHeader header;
    BYTE reserved24[16];
    BYTE echo[2];
    BYTE reserved42[6];
};

struct UnitReleaseReply {
    UnitDatagramHeader header;
    DWORD result; // 0 = released
    BYTE reserved28[4];
    ULONGLONG long32;
    BYTE reserved40[8];
};

static_assert(sizeof(UnitDatagramHeader) == 24);
static_assert(sizeof(NetworkSettingsBlock) == 344);
static_assert(offsetof(NetworkSettingsBlock, hostName) == 24);
static_assert(offsetof(NetworkSettingsBlock, dhcp) == 96);
static_assert(offsetof(NetworkSettingsBlock, domain) == 112);
static_assert(offsetof(NetworkSettingsBlock, dnsServerCount) == 184);
static_assert(offsetof(NetworkSettingsBlock, suffixes) == 200);
static_assert(sizeof(UnitRecord) == 496);
static_assert(offsetof(UnitRecord, serialNumber) == 48);
static_assert(offsetof(UnitRecord, settings) == 64);
static_assert(offsetof(UnitRecord, words408) == 408);
static_assert(sizeof(UnitSearchRequest) == 24);
static_assert(sizeof(UnitSetRequest) == 392 && offsetof(UnitSetRequest, settings) == 48);
static_assert(offsetof(UnitSetRequest, serialNumber) == 32);
static_assert(sizeof(UnitDisplayRequest) == 56 && offsetof(UnitDisplayRequest, patterns) == 48);
static_assert(offsetof(UnitDisplayRequest, word40) == 40);
static_assert(sizeof(UnitReleaseRequest) == 48 && offsetof(UnitReleaseRequest, serialNumber) == 32);
static_assert(sizeof(UnitSetReply) == 392 && offsetof(UnitSetReply, settings) == 48);
static_assert(sizeof(UnitDisplayReply) == 48 && offsetof(UnitDisplayReply, echo) == 40);
static_assert(sizeof(UnitReleaseReply) == 48 && offsetof(UnitReleaseReply, long32) == 32);

// Requests, host to network order.
void SearchRequestToNetworkOrder(UnitSearchRequest* request);
void SetRequestToNetworkOrder(UnitSetRequest* request);
void DisplayRequestToNetworkOrder(UnitDisplayRequest* request);
void ReleaseRequestToNetworkOrder(UnitReleaseRequest* request);

// Replies, network to host order.
void UnitRecordToHostOrder(UnitRecord* record);
void SetReplyToHostOrder(UnitSetReply* reply);
void ReleaseReplyToHostOrder(UnitReleaseReply* reply);

// The serial number as the long of the requests: high half, low half.
inline ULONGLONG UnitSerialNumber(DWORD low, DWORD high) {
    return (static_cast<ULONGLONG>(high) << 32) | low;
}
