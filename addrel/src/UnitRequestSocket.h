// The socket of one request: opened for broadcast and bound to any local
// port, one datagram sent to the units, answers awaited; closed when the
// object goes.
#pragma once

#include "UnitReplyCheck.h"
#include "platform/Winsock.h"

#include <chrono>
#include <functional>

class UnitRequestSocket {
public:
    using Clock = std::chrono::steady_clock;
    enum class Wait { Answer, TimedOut, Failed };

    UnitRequestSocket() = default;
    ~UnitRequestSocket();
    UnitRequestSocket(const UnitRequestSocket&) = delete;
    UnitRequestSocket& operator=(const UnitRequestSocket&) = delete;

    // socket, SO_BROADCAST, an optional receive buffer size (0: the
    // system's), bind to 0.0.0.0:0.
    bool Open(int receiveBuffer);
    // One sendto of the whole datagram to the broadcast address and port.
    bool Send(const void* datagram, int length);
    // Waits until the deadline for a datagram the rule accepts and copies it
    // (rule.size bytes, network order) to reply; anything else is dropped.
    Wait Receive(void* reply, const UnitReplyRule& rule, Clock::time_point deadline);

    // The deadline of a wait of waitMs from now.
    static Clock::time_point DeadlineAfter(long long waitMs);
    // What every wait calls between its polls of a few milliseconds (the
    // window's repaint); it must not start a request. Empty: nothing.
    static void SetWaitSlice(std::function<void()> slice);

private:
    SOCKET m_socket = INVALID_SOCKET;
};
