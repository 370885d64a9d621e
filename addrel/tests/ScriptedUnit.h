// A stand-in unit on loopback that answers one broadcast request with the
// datagrams a test scripts: right answers, wrong ones, and answers from a
// port that is not the units'. Plain POSIX sockets, so it neither needs nor
// disturbs the Winsock start-up of the code under test.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

// Aims the requests of this test process at loopback: the broadcast address
// 127.255.255.255, a units' port of its own (kept from other processes for
// the process's life) and a short wait. Call before the first request.
uint16_t UseLoopbackUnitPort(int waitMs);

class ScriptedUnit {
public:
    struct Datagram {
        std::vector<uint8_t> bytes;
        bool fromStrayPort = false; // sent from a port other than the units'
        int delayMs = 0;            // pause before it is sent
    };

    // Listens for broadcasts to the units' port; ready when constructed.
    // Destroying it ends a wait that is still going on.
    explicit ScriptedUnit(uint16_t port);
    ~ScriptedUnit();

    // Waits in the background (up to waitMs) for one request and answers it
    // with the script, in order.
    void Answer(std::vector<Datagram> script, int waitMs = 5000);
    // Ends the background wait; true when a request came, which is then in
    // request.
    bool Finish(std::vector<uint8_t>* request = nullptr);

private:
    int m_receiver = -1;
    int m_stray = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::vector<uint8_t> m_request;
    bool m_received = false;
};
