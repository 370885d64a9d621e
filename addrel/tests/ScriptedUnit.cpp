/*
 * Plays a unit on loopback for tests that need exact control over the replies: it waits for one
 * request, then sends a prepared list of datagrams back to the sender. UseLoopbackUnitPort picks
 * the port for the process and publishes it through environment variables, so it has to run before
 * the code under test reads them. A ScriptedUnit is then built on that port, Answer starts its
 * thread, and Finish joins it and hands over the request.
 */
#include "ScriptedUnit.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int BoundSocket(const char* address, uint16_t port, bool shared) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    int on = 1;
    // On Linux, UDP sockets can share an address and port only if each of them sets this option
    // before bind.
    if (shared) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        throw std::runtime_error(std::string("bind ") + address);
    }
    return fd;
}

// The first port the kernel hands out to sockets bound to port 0.
uint16_t FirstEphemeralPort() {
    unsigned low = 32768, high = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        // A failed parse may already have overwritten low, so the default is put back.
        if (std::fscanf(f, "%u %u", &low, &high) != 2) low = 32768;
        std::fclose(f);
    }
    return uint16_t(low > 65535 ? 32768 : low);
}

// Binds without sharing and closes at once, so true only means that the port was free at that
// moment.
bool CanBind(const char* address, uint16_t port) {
    try {
        ::close(BoundSocket(address, port, false));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}
} // namespace

uint16_t UseLoopbackUnitPort(int waitMs) {
    // The units' port lies below the kernel's range for port 0, so no other
    // process's socket is handed it while this one runs; a socket that stays
    // bound for the process on an address of its own keeps other test
    // processes, which make the same choice, off it.
    static const uint16_t port = [] {
        const unsigned first = 20000;
        // Keeps at least 1000 candidates. With low at 32768 the range is 20000 to 32767; with low
        // at 1024 it is 20000 to 20999.
        const unsigned last = std::max(first + 1000u, unsigned(FirstEphemeralPort())) - 1;
        // The process id is mixed in so that processes started within the same second draw
        // different ports.
        std::mt19937 random(unsigned(::getpid()) * 2654435761u ^ unsigned(::time(nullptr)));
        for (int attempt = 0; attempt < 200; ++attempt) {
            const uint16_t candidate = uint16_t(first + random() % (last - first + 1));
            if (!CanBind("127.0.0.1", candidate) || !CanBind("127.255.255.255", candidate)) continue;
            try {
                (void)BoundSocket("127.0.0.254", candidate, false);
                // The descriptor is dropped but stays open, which holds the port. If that bind
                // throws, the next candidate is tried.
                return candidate;
            } catch (const std::runtime_error&) {
            }
        }
        // Crowded: let the kernel choose, as a last resort.
        int fd = BoundSocket("127.0.0.254", 0, false);
        sockaddr_in a{};
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin_port);
    }();
    setenv("KQ_UNIT_BROADCAST", "127.255.255.255", 1);
    setenv("KQ_UNIT_UDP_PORT", std::to_string(port).c_str(), 1);
    setenv("KQ_UNIT_UDP_WAIT_MS", std::to_string(waitMs).c_str(), 1);
    return port;
}

ScriptedUnit::ScriptedUnit(uint16_t port) {
    m_receiver = BoundSocket("127.255.255.255", port, true);
    // Port 0 gives this socket a port of its own, so its datagrams come from a source other than
    // the units' port.
    m_stray = BoundSocket("127.0.0.1", 0, false);
    if (::pipe(m_stop) != 0) throw std::runtime_error("pipe");
}

ScriptedUnit::~ScriptedUnit() {
    // Wakes a thread still waiting in poll, so that the join need not last the full waitMs. A
    // script already running finishes first, and the sockets are closed only after that.
    char stop = 1;
    (void)!::write(m_stop[1], &stop, 1);
    Finish();
    for (int fd : {m_receiver, m_stray, m_stop[0], m_stop[1]})
        ::close(fd);
}

void ScriptedUnit::Answer(std::vector<Datagram> script, int waitMs) {
    // Finish must come between two calls, because assigning to a std::thread that is still
    // joinable terminates the process.
    m_thread = std::thread([this, script = std::move(script), waitMs] {
        pollfd p[2] = {{m_receiver, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(p, 2, waitMs) < 1 || !(p[0].revents & POLLIN)) return;
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t n = ::recvfrom(m_receiver, buffer, sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return;
        m_request.assign(buffer, buffer + n);
        m_received = true;
        for (const Datagram& d : script) {
            // Each delay counts from the previous datagram, so delays of 10 and 20 send the second
            // about 30 ms after the request.
            if (d.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(d.delayMs));
            // The receiving socket answers from the units' port.
            ::sendto(d.fromStrayPort ? m_stray : m_receiver, d.bytes.data(), d.bytes.size(), 0,
                     reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
    });
}

bool ScriptedUnit::Finish(std::vector<uint8_t>* request) {
    // The join comes before the results are read, as the thread writes them without a lock. The
    // check lets the destructor call Finish again.
    if (m_thread.joinable()) m_thread.join();
    if (request) *request = m_request;
    return m_received;
}
