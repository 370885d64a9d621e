/*
 * Listens on the given address and serves one peer from a thread of its own. The constructor binds
 * and listens before it starts the thread, so a client may connect as soon as Ready() is true.
 * Serve() then takes requests one after another until the peer leaves or the destructor sets the
 * stop flag, which both of its loops test.
 */
#include "DrippingUnit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

DrippingUnit::DrippingUnit(const char* address, std::uint16_t port, bool dripHandshake)
    : m_listener(socket(AF_INET, SOCK_STREAM, 0)), m_dripHandshake(dripHandshake) {
    int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, address, &where.sin_addr);
    m_ready = bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
              listen(m_listener, 1) == 0;
    if (m_ready) m_thread = std::thread([this] { Serve(); });
}

DrippingUnit::~DrippingUnit() {
    m_stop = true;
    // The flag is set first, then the shutdown wakes a thread still blocked in accept, so the join
    // can end.
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    if (m_thread.joinable()) m_thread.join();
}

void DrippingUnit::Serve() {
    int peer = accept(m_listener, nullptr, nullptr);
    if (peer < 0) return;
    // Short receive waits, so that the destructor is not held up.
    timeval wait{0, 100000};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    bool first = true;
    while (!m_stop) {
        unsigned char request[64];
        ssize_t got = recv(peer, request, sizeof request, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // The answer copies bytes 16 to 23 of the request, so anything shorter ends the service,
        // as does a closed connection.
        if (got < 24) break;
        unsigned char answer[32] = {};
        const std::uint32_t words[] = {32, 0, 24, 0x01030000, 0, 0};
        for (int i = 0; i < 6; ++i) {
            std::uint32_t word = htonl(words[i]);
            std::memcpy(answer + 4 * i, &word, 4);
        }
        // The request's sequence number, and its command + 0x10000.
        std::memcpy(answer + 16, request + 16, 4);
        std::memcpy(answer + 20, request + 20, 4);
        // Byte 21 holds bits 16 to 23 of the big-endian command: 1 becomes 0x00010001.
        answer[21] |= 0x01;
        const bool whole = first && !m_dripHandshake;
        first = false;
        if (whole) {
            send(peer, answer, sizeof answer, MSG_NOSIGNAL);
            continue;
        }
        for (unsigned char b : answer) {
            if (m_stop || send(peer, &b, 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    close(peer);
}
