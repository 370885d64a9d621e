// A hostile unit on loopback for the calibrator's reply wait: it reads each
// request and answers it with a 32-byte header, one byte every 40 ms, so
// that an answer takes 1.3 s. With dripHandshake false the first request
// (the handshake) is answered whole and only the later answers drip. Plain
// POSIX sockets, apart from the Winsock layer of the code under test.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class DrippingUnit {
public:
    DrippingUnit(const char* address, std::uint16_t port, bool dripHandshake);
    ~DrippingUnit();
    DrippingUnit(const DrippingUnit&) = delete;
    DrippingUnit& operator=(const DrippingUnit&) = delete;
    // Listening since construction.
    bool Ready() const { return m_ready; }

private:
    void Serve();

    int m_listener;
    bool m_dripHandshake;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
