/*
 * Builds request frames and datagrams field by field and exchanges them with the simulator over
 * plain sockets, so tests check the bytes that really travel. A test starts the simulator with
 * sample units, composes a request here, sends it through a client and picks the raw answer apart
 * with the word and long readers. Each client owns one descriptor from constructor to destructor.
 * Reads wait in poll with a limit, so a silent peer gives an empty or short result instead of a
 * hung test. TCP frames and UDP datagrams have different headers and therefore separate builders.
 */
#include "SimClient.h"

#include "unitsim/Wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace unitsim::test {

uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
    return BeReader(b.data(), b.size()).Word(at);
}

uint64_t LongAt(const std::vector<uint8_t>& b, size_t at) {
    return BeReader(b.data(), b.size()).Long(at);
}

// The serial ends in index % 10, so units 3 and 13 share one; the record word and the last two MAC
// bytes keep them apart. Index 300 gives serial KQZ000000, record word 400 and a MAC ending in 01
// 2C. The byte strings in the wire tests depend on these values, so a change here must be made
// there too.
UnitDescription SampleUnit(int index, uint32_t version) {
    UnitDescription u;
    u.model = 0x00100003;
    u.options = 0x00010002;
    u.firmware = 0x03010000;
    u.serial = "KQZ00000" + std::to_string(index % 10);
    u.mac = {0x00, 0x80, 0x4C, 0x10, uint8_t(index >> 8), uint8_t(index)};
    u.supplyFrequency = 60;
    u.protocolVersion = version;
    u.recordWord = 100 + uint32_t(index);
    u.searchModel = 0x00100003;
    u.modules[0].code = 0xF0000010; // kind 0
    u.modules[0].serial = "MOD000001";
    u.modules[0].calibrationTimes = {1000, 2000, -1, 4000, -1, -1, -1, -1};
    u.modules[2].code = 0x0080C010; // kind 6, the 10 V output module
    u.modules[2].variant = -2;
    u.modules[2].counters[0] = {11, 22};
    u.network.address = 0xC0A8010A;
    u.network.mask = 0xFFFFFF00;
    u.network.hostName = "UNIT" + std::to_string(index);
    return u;
}

// The length goes into the frame as given and also sizes the buffer, so 32 + 4 * words.size() must
// not exceed it: the eight words of command 24 fill its 64 bytes exactly.
std::vector<uint8_t> Request(uint32_t command, uint32_t sequence, uint32_t version, uint32_t length,
                             const std::vector<uint32_t>& words) {
    BeWriter out(length);
    out.Word(0, length);
    out.Word(8, 24);
    out.Word(12, version);
    out.Word(16, sequence);
    out.Word(20, command);
    for (size_t i = 0; i < words.size(); ++i)
        out.Word(32 + 4 * i, words[i]);
    return out.Take();
}

TcpClient::TcpClient(const Endpoint& endpoint) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(endpoint.port);
    // The tests run left to right, so connect is tried only with a valid socket and a parsed
    // dotted IPv4 address. Any failure leaves fd_ at -1, which connected() reports and the
    // destructor skips.
    if (fd_ < 0 || inet_pton(AF_INET, endpoint.address.c_str(), &sa.sin_addr) != 1 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
}

TcpClient::~TcpClient() {
    if (fd_ >= 0) close(fd_);
}

bool TcpClient::Send(const std::vector<uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE would
    // end the test process. A partial send counts as failure.
    return fd_ >= 0 && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

namespace {
// Reads up to n bytes, waiting at most `wait` for each chunk; stops at EOF.
size_t ReadSome(int fd, uint8_t* out, size_t n, std::chrono::milliseconds wait, bool* eof) {
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        // The wait starts anew for each chunk, so a peer that trickles bytes can hold the call
        // longer than one wait.
        if (poll(&p, 1, int(wait.count())) <= 0) break;
        const ssize_t r = recv(fd, out + got, n - got, 0);
        if (r <= 0) {
            if (eof) *eof = true;
            break;
        }
        got += size_t(r);
    }
    return got;
}
} // namespace

std::vector<uint8_t> TcpClient::Reply(std::chrono::milliseconds wait, size_t limit) {
    if (fd_ < 0) return {};
    std::vector<uint8_t> b(4);
    if (ReadSome(fd_, b.data(), 4, wait, nullptr) != 4) return {};
    const uint32_t length = WordAt(b, 0);
    // The length word counts itself, so a 328-byte reply has 324 bytes still to read. Checking the
    // range first keeps length - 4 from wrapping and a wild length from being allocated.
    if (length < 4 || length > limit) return {};
    b.resize(length);
    if (ReadSome(fd_, b.data() + 4, length - 4, wait, nullptr) != length - 4) return {};
    return b;
}

std::vector<uint8_t> TcpClient::Drain(std::chrono::milliseconds quiet,
                                      std::chrono::milliseconds first) {
    std::vector<uint8_t> all;
    uint8_t chunk[4096];
    for (;;) {
        bool eof = false;
        // Zero for `first` means no separate wait, so the quiet time applies to the first byte
        // too.
        const auto wait = all.empty() && first.count() ? first : quiet;
        // One byte is read with the long wait, then whatever is already queued is taken without
        // blocking; after that the quiet time starts over.
        const size_t n = ReadSome(fd_, chunk, 1, wait, &eof);
        if (n == 0) break;
        all.push_back(chunk[0]);
        pollfd p{fd_, POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            const ssize_t r = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (r <= 0) return all;
            all.insert(all.end(), chunk, chunk + r);
        }
    }
    return all;
}

// Bytes that still arrive are read and dropped, since the close only shows once the queue is
// empty. A reset counts as closed, and so does a client that never connected.
bool TcpClient::PeerClosed(std::chrono::milliseconds wait) {
    if (fd_ < 0) return true;
    const auto end = std::chrono::steady_clock::now() + wait;
    uint8_t chunk[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t r = recv(fd_, chunk, sizeof chunk, 0);
        if (r <= 0) return true;
    }
    return false;
}

std::vector<uint8_t> TcpClient::Handshake(uint32_t sequence) {
    if (!Send(Request(1, sequence, kVersion10, 32))) return {};
    return Reply();
}

UdpClient::UdpClient() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Without SO_BROADCAST the kernel refuses a sendto to a broadcast address.
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero, so the kernel picks a free one, and answers come back to this
    // socket rather than to the unit port.
    bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

UdpClient::~UdpClient() {
    if (fd_ >= 0) close(fd_);
}

bool UdpClient::Broadcast(const std::vector<uint8_t>& datagram, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(0x7FFFFFFF); // 127.255.255.255
    return sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&sa),
                  sizeof sa) == ssize_t(datagram.size());
}

std::vector<uint8_t> UdpClient::Receive(std::chrono::milliseconds wait, uint16_t* fromPort) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, int(wait.count())) <= 0) return {};
    // A longer datagram would be cut to 2048 bytes; the largest answer the tests expect has 496. A
    // datagram of no bytes looks the same to the caller as a time-out.
    std::vector<uint8_t> b(2048);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n =
        recvfrom(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return {};
    b.resize(size_t(n));
    if (fromPort) *fromPort = ntohs(from.sin_port);
    return b;
}

namespace {
// Unlike a TCP frame, a datagram has no sequence number: the command sits at +16 and the word at
// +8 is 16, not 24.
BeWriter DatagramHeader(size_t length, uint32_t command) {
    BeWriter out(length);
    out.Word(0, uint32_t(length));
    out.Word(8, 16);
    out.Word(12, kUdpVersion);
    out.Word(16, command);
    return out;
}
} // namespace

std::vector<uint8_t> SearchDatagram() {
    return DatagramHeader(kUdpHeaderSize, 1).Take();
}

// The record word, serial and MAC name the unit meant, because every unit hears the broadcast.
std::vector<uint8_t> SetDatagram(const UnitDescription& unit, const NetworkSettings& settings) {
    BeWriter out = DatagramHeader(kSetSize, 2);
    out.Word(24, unit.recordWord);
    out.Long(32, PackSerial(unit.serial));
    out.Bytes(40, unit.mac.data(), 6);
    WriteNetworkSettings(out, 48, settings);
    return out.Take();
}

std::vector<uint8_t> ReleaseDatagram(const UnitDescription& unit) {
    BeWriter out = DatagramHeader(kReleaseSize, 4);
    out.Word(24, unit.recordWord);
    out.Long(32, PackSerial(unit.serial));
    out.Bytes(40, unit.mac.data(), 6);
    return out.Take();
}

// This request carries no record word, so the serial moves up to +24 and the MAC to +32, against
// +32 and +40 in the set and release requests.
std::vector<uint8_t> DisplayDatagram(const UnitDescription& unit, uint8_t left, uint8_t right) {
    BeWriter out = DatagramHeader(kDisplaySize, 3);
    out.Long(24, PackSerial(unit.serial));
    out.Bytes(32, unit.mac.data(), 6);
    out.Word(40, 1);
    out.Word(44, 200);
    out.Byte(48, left);
    out.Byte(49, right);
    return out.Take();
}

} // namespace unitsim::test
