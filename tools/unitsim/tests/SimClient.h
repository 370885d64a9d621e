// Raw POSIX peers for the simulator's tests: a TCP client that reads
// whatever comes back within a bounded wait, and a UDP client that
// broadcasts on loopback.
#pragma once

#include "unitsim/UnitSim.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace unitsim::test {

using namespace std::chrono_literals;

uint32_t WordAt(const std::vector<uint8_t>& b, size_t at);
uint64_t LongAt(const std::vector<uint8_t>& b, size_t at);

// A unit with one module of each interesting kind.
UnitDescription SampleUnit(int index = 0, uint32_t version = kVersion12);

// A request frame in network order (header filled, payload words from +32).
std::vector<uint8_t> Request(uint32_t command, uint32_t sequence, uint32_t version, uint32_t length,
                             const std::vector<uint32_t>& words = {});

class TcpClient {
public:
    explicit TcpClient(const Endpoint& endpoint);
    ~TcpClient();
    bool connected() const { return fd_ >= 0; }
    bool Send(const std::vector<uint8_t>& bytes);
    // Reads one reply by its length word (at most `limit` bytes); empty
    // when nothing whole arrived within the wait.
    std::vector<uint8_t> Reply(std::chrono::milliseconds wait = 5000ms, size_t limit = 0x8000);
    // Whatever arrives until the peer is quiet for `quiet` (for the first
    // byte: `first`, when given) or closes.
    std::vector<uint8_t> Drain(std::chrono::milliseconds quiet = 300ms,
                               std::chrono::milliseconds first = 0ms);
    // True once the peer has closed (within the wait).
    bool PeerClosed(std::chrono::milliseconds wait = 5000ms);
    // The handshake in the 1.0 form; returns the reply.
    std::vector<uint8_t> Handshake(uint32_t sequence = 0);

private:
    int fd_ = -1;
};

class UdpClient {
public:
    UdpClient();
    ~UdpClient();
    bool Broadcast(const std::vector<uint8_t>& datagram, uint16_t port);
    // One datagram and the port it came from; empty on time-out.
    std::vector<uint8_t> Receive(std::chrono::milliseconds wait = 3000ms,
                                 uint16_t* fromPort = nullptr);

private:
    int fd_ = -1;
};

std::vector<uint8_t> SearchDatagram();
std::vector<uint8_t> SetDatagram(const UnitDescription& unit, const NetworkSettings& settings);
std::vector<uint8_t> ReleaseDatagram(const UnitDescription& unit);
std::vector<uint8_t> DisplayDatagram(const UnitDescription& unit, uint8_t left, uint8_t right);

} // namespace unitsim::test
