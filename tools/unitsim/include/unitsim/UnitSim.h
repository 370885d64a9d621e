// Simulated data acquisition unit for tests and demos.
//
// One UnitSim plays one or many units from the unit's side of both
// protocols:
//   - the calibration protocol over TCP: every unit listens on its own
//     loopback address (127.0.0.2, 127.0.0.3, ...), all at one port that
//     the simulator picks and reports;
//   - the address-setting protocol over UDP: one socket bound to the
//     loopback broadcast address 127.255.255.255 receives the requests, a
//     second socket on 127.0.0.1 at the same port sends the answers, so
//     that they come from the unit port.
//
// Contract:
//   - Describe the units (UnitDescription, in code or parsed from a text
//     file with ParseDescription / LoadDescription), then Start. Start
//     binds every socket before it returns; the endpoints are then fixed
//     until Stop. Start refuses any address outside 127.0.0.0/8 unless
//     SimOptions::insideNetns is set and the process runs in a network
//     namespace other than that of process 1.
//   - One worker thread serves every socket with a poll loop. Every public
//     call is thread-safe and may be made while the simulator runs: fault
//     switches take effect from the next request on. Switches belong to
//     the running units: Start begins with none, and a switch for a unit
//     index that does not exist is ignored.
//   - Stop (also run by the destructor) ends the worker and closes every
//     socket; it returns within about 100 ms. Log and State stay readable
//     after Stop; with SimOptions::logPath the log file is written then. A
//     stopped simulator may be started again; its log and unit state then
//     start afresh from the description.
//   - Every request that arrives (TCP frame or UDP datagram, well-formed
//     or not) is logged before it is answered. Malformed input is logged
//     and never crashes the simulator; a frame whose length word is below
//     32 or above 0x6000 ends that connection after being logged.
//   - Every wait is bounded: WaitForRequests takes a time-out.
//
// Reply values that the protocols leave open are listed in
// tools/unitsim/README.md.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace unitsim {

// TCP protocol versions (major in bits 24-31, minor in bits 16-23).
constexpr uint32_t kVersion10 = 0x01000000;
constexpr uint32_t kVersion11 = 0x01010000;
constexpr uint32_t kVersion12 = 0x01020000;
constexpr uint32_t kVersion13 = 0x01030000;

// One of the six module slots of a unit.
struct ModuleSlot {
    uint32_t code = 0;   // module code; 0 = empty slot
    uint32_t state = 0;  // module state word
    int16_t variant = 0; // module variant
    std::string serial;  // up to nine 7-bit characters
    // Calibration time per channel, seconds since 1970 UTC; negative =
    // never calibrated. Channels 0-3 are used by every kind, 0-7 by the
    // 10 V output module (module code 0x0080C010).
    std::array<int32_t, 8> calibrationTimes{-1, -1, -1, -1, -1, -1, -1, -1};
    // Counters of the 10 V output module per channel: [0] the 0 V point,
    // [1] the 10 V point.
    std::array<std::array<int32_t, 2>, 8> counters{};
};

// The unit's network-settings block (344 bytes on the wire). Addresses
// are words with the first dotted number in bits 24-31. Texts hold at
// most 71 characters.
struct NetworkSettings {
    uint32_t address = 0;
    uint32_t word8 = 0; // block word +8
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::string hostName;
    uint32_t dhcp = 0;
    uint32_t dnsAuto = 0;
    uint32_t registerName = 0;
    std::string domain;
    uint32_t dns1 = 0;
    uint32_t dns2 = 0;
    std::string suffix1;
    std::string suffix2;
};

// One simulated unit.
struct UnitDescription {
    uint32_t model = 0x00100000;           // model code of the unit information (TCP)
    uint32_t options = 0;                  // option bits
    uint32_t firmware = 0x01000000;        // firmware version
    std::string serial;                    // exactly nine characters, each 1..127
    std::array<uint8_t, 6> mac{};          // MAC address
    int32_t supplyFrequency = 50;          // Hz; 0 = not known
    uint32_t protocolVersion = kVersion13; // any word, odd values included
    std::array<ModuleSlot, 6> modules{};
    uint32_t recordWord = 0;           // UnitRecord +24, matched by set/release
    uint32_t searchModel = 0x00100000; // model code of the search answer (UDP)
    NetworkSettings network;
};

// Where the simulator listens.
struct SimOptions {
    // First unit's TCP address; unit i listens on this address + i.
    std::string tcpFirstAddress = "127.0.0.2";
    // TCP port for every unit; 0 = the simulator picks one.
    uint16_t tcpPort = 0;
    // UDP: requests are received on udpListenAddress, answers sent from
    // udpReplyAddress, both at udpPort (0 = the simulator picks one).
    std::string udpListenAddress = "127.255.255.255";
    std::string udpReplyAddress = "127.0.0.1";
    uint16_t udpPort = 0;
    // Spacing between the UDP answers of one request (search: one per unit).
    std::chrono::microseconds answerSpacing{1000};
    // Addresses outside 127.0.0.0/8 are accepted only with this set and
    // only inside a network namespace other than that of process 1.
    bool insideNetns = false;
    // When not empty, every log line is also appended to this file.
    std::string logPath;
};

// ---- Fault switches -------------------------------------------------------

// Applies to every command of the unit.
constexpr uint32_t kAnyCommand = 0xFFFFFFFF;
// A fault stays until cleared.
constexpr int kAlways = -1;

enum class TcpFault {
    None,        // clears the switch
    Silence,     // no reply; the connection stays open
    Delay,       // reply after `value` milliseconds
    ShortLength, // length word `value` (default 31, kept below 32); that many bytes sent (at least
                 // 4)
    Truncated,   // correct length word, only half the bytes; the connection stays open
    CloseMidReply,     // half the reply, then the connection is closed
    LengthTooLong,     // length word 0x6001; 0x6001 bytes sent
    LengthBeyondLimit, // length word one above the converter's limit for the reply code (within
                       // 0x6000)
    WrongSequence,     // sequence number of the request + 1
    WrongReplyCode,    // reply code `value` (default: the request's code without 0x10000)
    ForeignFamily,     // reply version 0x02000000
    Refuse,            // result word `value` (default 1)
    CloseAfterRequest, // no reply; the connection is closed
    HandshakeVersion,  // the handshake reply reports version `value`
};

enum class UdpFault {
    None,         // clears the switch
    Silence,      // no answer
    Short,        // a 4-byte datagram (the answer's length word) instead of the answer
    WrongCommand, // answer header +16 = `value` (default 0x7F)
    StrayFirst,   // a 24-byte header-only datagram from another port first, then the answer
    Duplicate,    // the answer twice
    Refuse,       // set and release answer result `value` (default 5); nothing is stored
};

// ---- Request log ----------------------------------------------------------

enum class Channel { Tcp, Udp };

struct LogEntry {
    std::chrono::system_clock::time_point arrival;
    Channel channel = Channel::Tcp;
    int unit = -1;       // TCP: the unit; UDP: -1 (received once for all units)
    uint32_t length = 0; // TCP: length word; UDP: bytes received
    uint32_t version = 0;
    uint32_t command = 0;
    uint32_t sequence = 0;               // TCP only
    std::string text;                    // the decoded request, one line, with any violations
    std::vector<std::string> violations; // broken rules of the unit's protocol family
    std::vector<uint8_t> bytes;          // the request as received (network order)
};

// One line of the log file: time, channel, unit and the decoded text.
std::string FormatLogLine(const LogEntry& entry);

// ---- Unit state -----------------------------------------------------------

struct CalibratedPoint {
    int32_t slot = 0;
    int32_t channel = 0;
    uint32_t rangeCode = 0;
    int32_t counter = 0;
    int32_t adjust = 0;
};

// What a unit has been told so far (copies, taken under the lock).
struct UnitState {
    int32_t pcTime = 0; // command 16
    bool pcTimeSet = false;
    uint32_t pcAddress = 0;                          // command 3
    std::string pcHostName;                          // command 3
    std::vector<CalibratedPoint> calibrated;         // command 23 with adjust 0, not yet written
    std::vector<CalibratedPoint> adjusted;           // command 23 with adjust 1
    std::vector<std::array<uint32_t, 6>> written;    // command 24, one entry per write
    std::array<ModuleSlot, 6> modules{};             // with times and counters as flashed
    std::vector<std::array<uint8_t, 2>> tcpPatterns; // command 21 pattern pairs
    std::vector<std::array<uint8_t, 2>> udpPatterns; // display-pattern datagrams
    NetworkSettings network;                         // as last stored by a set request
    int sets = 0;                                    // set requests stored
    int releases = 0;                                // release requests answered with 0
    int connections = 0;                             // TCP connections accepted
};

struct Endpoint {
    std::string address;
    uint16_t port = 0;
};

// ---- The simulator --------------------------------------------------------

class UnitSim {
public:
    UnitSim();
    ~UnitSim();
    UnitSim(const UnitSim&) = delete;
    UnitSim& operator=(const UnitSim&) = delete;

    // Binds every socket and starts the worker. False with a reason in
    // *error (when not null) when an address is refused or a bind fails;
    // nothing is left open then. False when already running.
    bool Start(const std::vector<UnitDescription>& units, const SimOptions& options = {},
               std::string* error = nullptr);
    void Stop();
    bool IsRunning() const;

    size_t UnitCount() const;
    // TCP endpoint of unit i (empty address when i is out of range).
    Endpoint TcpEndpoint(size_t unit) const;
    std::vector<Endpoint> TcpEndpoints() const;
    // Where requests are broadcast to, and the port the answers come from.
    Endpoint UdpEndpoint() const;
    uint16_t UdpPort() const;

    // Fault switches. `times` = kAlways or the number of matching requests
    // still to be hit; `command` = kAnyCommand or one command code. A
    // switch for one command wins over the switch for kAnyCommand. Setting
    // TcpFault::None / UdpFault::None clears that switch.
    void SetTcpFault(size_t unit, uint32_t command, TcpFault fault, int times = kAlways,
                     uint32_t value = 0);
    void SetUdpFault(size_t unit, uint32_t command, UdpFault fault, int times = kAlways,
                     uint32_t value = 0);
    // The answers to the next `searches` searches go out at once, unspaced.
    void SetUdpBurst(int searches = 1);
    void ClearFaults();

    // The log, in arrival order.
    std::vector<LogEntry> Log() const;
    size_t RequestCount() const;
    void ClearLog();
    // Waits until at least n requests have been logged since the start (or
    // the last ClearLog). False on time-out.
    bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) const;

    UnitState State(size_t unit) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- Unit descriptions ----------------------------------------------------
//
// Text form: one "key value" per line; '#' starts a comment. "unit" begins
// the next unit; the keys after it describe that unit:
//   model 0x00100000          options 0x10002        firmware 0x01020000
//   serial ABC000001          mac 00:11:22:33:44:55  frequency 50
//   protocol 0x01020000       record 7               search-model 0x00100003
//   module SLOT code=0x0080C010 state=0 variant=0 serial=M00000001
//               times=T0,T1,... counters=A0/B0,A1/B1,...
//   address 192.168.1.10      mask 255.255.255.0     gateway 192.168.1.1
//   hostname UNIT01           dhcp 0                 dns-auto 0
//   register 0                domain example.org     dns 192.168.1.2 192.168.1.3
//   suffixes a.example b.example                     word8 0
//   copies N                  N - 1 more units like this one, each with the
//                             serial's last character, the MAC's last byte
//                             and the record word counted up by one.
// Every unit needs model, firmware, serial, mac and protocol; the others
// default as in UnitDescription. Numbers are decimal or 0x hexadecimal.
// On error the result is false and *error reads "FILE:LINE: what".
bool ParseDescription(const std::string& text, const std::string& fileName,
                      std::vector<UnitDescription>* units, std::string* error);
bool LoadDescription(const std::string& path, std::vector<UnitDescription>* units,
                     std::string* error);

} // namespace unitsim
